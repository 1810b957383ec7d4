// libFuzzer harness for the model reader: it exists so that no model file,
// however damaged or hostile, can make the reader, the placement, the split
// or the drawing crash, read out of bounds, hang, or leak. The first byte
// picks the format (.obj, .gltf, .glb, .stl, .ply) and the details; the rest
// is the file, read from memory, so no other file can be reached. A model
// that opens is split at a second detail and drawn: without an OpenGL
// context every GL call is a no-op, but the draw loop walks all the arrays
// the split made.
//
// Two builds of it. fuzz_model reads as the program does, Assimp in a child
// process whose aborts and crashes cost only that process: the precheck, the
// child's answer, the placement, the split and the drawing are fuzzed, with
// leak checking, in the few seconds of the test command. fuzz_model_in_process
// (labelled long, for scripts/fuzz.sh) reads in the fuzzer's own process, so
// that the fuzzer sees and covers Assimp too; Assimp 5.2.5 itself still
// aborts on damaged files within seconds (its triangulation asserts). Known
// abort of Assimp 5.2.5 itself: its triangulation asserts on an ASCII PLY
// with a stray character before a face's count (tests/model,
// AbortsAssimpsReader), so such files are left out below. (Damaged PLY
// headers and binary lists longer than their data, on which Assimp's reader
// read past its buffer, asserted or looped for minutes, are refused before
// it runs.) Assimp's own leaks are suppressed (fuzz/model_lsan.supp), the
// model library's are not.
//
// Links: quarvel_model (model/, and its internal header for the switch
// below), mubo, tarv, Assimp (assimp::assimp), OpenGL and GLU; built with
// -fsanitize=fuzzer,address,undefined. Seeds: fuzz/corpus/model/, one file
// per format and kind, format byte first.
#include "model.h"
#include "model_internal.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// An ASCII PLY whose data holds anything but numbers and blanks: Assimp
// 5.2.5's triangulation asserts on some of them and aborts (the program
// survives that in its reader's child process, AbortsAssimpsReader). They
// are left out here, so that a short run finds only faults of ours.
bool abortsAssimpItself(std::string_view name, std::string_view file)
{
    if (name.substr(name.size() - 4) != ".ply" || file.find("format ascii") == std::string_view::npos) return false;
    const std::size_t end = file.find("end_header\n");
    if (end == std::string_view::npos) return false;
    for (char c : file.substr(end + 11))
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E' || c == ' ' ||
              c == '\t' || c == '\n' || c == '\r'))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const char *const names[] = {"fuzz.obj", "fuzz.gltf", "fuzz.glb", "fuzz.stl", "fuzz.ply"};
    if (size < 1) return 0;
    const unsigned pick = data[0];
    const char *name = names[(pick & 0x7f) % 5];
#ifdef QUARVEL_MODEL_FUZZ_IN_PROCESS
    model::setReadInProcess(true);
    if (abortsAssimpItself(name, std::string_view(reinterpret_cast<const char *>(data + 1), size - 1))) return 0;
#else
    model::setReadInProcess(false); // as the program reads: Assimp in a child process
#endif
    // Fitted, so the split stays near the size of the lattice's cube; low
    // details, so that a run is quick.
    modelSetPlacement(MODEL_PLACE_FIT);
    modelSetDetail(pick & 0x80 ? 10 : 1);
    if (modelOpenMemory(name, data + 1, size - 1)) {
        modelSetDetail(pick & 0x80 ? 1 : 5);
        if (modelTriangleCount() < 200000) modelDraw();
        modelClose();
    }
    return 0;
}
