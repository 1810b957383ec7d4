// The browser edition's own model readers (web/model_formats.cpp: STL, PLY,
// and glTF through tinygltf) on any bytes; the first byte chooses the
// reader. Their promises: a model read has triangles whose corners and
// bounds are finite, the bounds holding every corner, its unit normals and
// its count the corners' third; a file refused gives one line of reason;
// nothing outside the bytes is touched (the sanitizers watch that).
#include "fuzz_check.h"
#include "model_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A glTF may name no file beside it here.
const std::vector<unsigned char> *noFile(const std::string &, const std::string &) { return nullptr; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) return 0;
    const int reader = data[0] % 4;
    const std::vector<unsigned char> bytes(data + 1, data + size);
    model::Source src;
    for (int r = 0; r < 3; ++r) {
        src.min[r] = HUGE_VAL;
        src.max[r] = -HUGE_VAL;
    }
    std::string error;
    const bool ok = reader == 0   ? readStl(bytes, src, error)
                    : reader == 1 ? readPly(bytes, src, error)
                                  : readGltf("fuzz.gltf", bytes, reader == 3, noFile, src, error);
    if (!ok) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos, "a refusal is one line: " + error);
        return 0;
    }
    std::size_t corners = 0;
    for (const model::Group &g : src.groups) {
        FUZZ_CHECK(g.corners.size() % 3 == 0, "a group holds whole triangles");
        corners += g.corners.size();
        for (const model::Corner &c : g.corners) {
            double length = 0.0;
            for (int r = 0; r < 3; ++r) {
                FUZZ_CHECK(std::isfinite(c.p[r]) && std::isfinite(c.n[r]), "every corner is finite");
                FUZZ_CHECK(c.p[r] >= src.min[r] && c.p[r] <= src.max[r], "the bounds hold every corner");
                length += double(c.n[r]) * c.n[r];
            }
            FUZZ_CHECK(std::fabs(length - 1.0) < 1e-4, "every normal is a unit vector");
        }
    }
    FUZZ_CHECK(corners == 3 * src.triangles, "the count is the corners' third");
    return 0;
}
