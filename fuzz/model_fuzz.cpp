// libFuzzer harness for the model reader: it exists so that no model file,
// however damaged or hostile, can make the reader, the placement, the split
// or the drawing crash, read out of bounds, hang, or leak. The first byte
// picks the format (.obj, .gltf, .glb, .stl, .ply) and the details; the rest
// is the file, read from memory, so no other file can be reached. A model
// that opens is split at a second detail and drawn: without an OpenGL
// context every GL call is a no-op, but the draw loop walks all the arrays
// the split made.
//
// The program reads a file in a child process, so that Assimp aborting or
// crashing on it costs only that process; here the reading happens in the
// fuzzer's own process, so that the fuzzer sees (and covers) all of it. Known
// abort of Assimp 5.2.5 itself: its triangulation asserts on an ASCII PLY
// with a stray character before a face's count (tests/model,
// AbortsAssimpsReader); run with -fork=N -ignore_crashes=1 to go on past
// Assimp's own aborts. (Damaged PLY headers, on which Assimp's reader read
// past its buffer or looped for minutes, are refused before it runs.)
//
// Links: quarvel_model (model/, and its internal header for the switch
// below), mubo, tarv, Assimp (assimp::assimp), OpenGL and GLU; built with
// -fsanitize=fuzzer,address,undefined. Seeds: fuzz/corpus/model/, one file
// per format and kind, format byte first.
#include "model.h"
#include "model_internal.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const char *const names[] = {"fuzz.obj", "fuzz.gltf", "fuzz.glb", "fuzz.stl", "fuzz.ply"};
    if (size < 1) return 0;
    model::setReadInProcess(true);
    const unsigned pick = data[0];
    // Fitted, so the split stays near the size of the lattice's cube; low
    // details, so that a run is quick.
    modelSetPlacement(MODEL_PLACE_FIT);
    modelSetDetail(pick & 0x80 ? 10 : 1);
    if (modelOpenMemory(names[(pick & 0x7f) % 5], data + 1, size - 1)) {
        modelSetDetail(pick & 0x80 ? 1 : 5);
        if (modelTriangleCount() < 200000) modelDraw();
        modelClose();
    }
    return 0;
}
