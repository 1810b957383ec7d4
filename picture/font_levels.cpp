#include "font_levels.h"

#include <cstddef>

namespace {

// The half of a and b as Mesa's software rasteriser filters 8-bit texels
// at the midpoint between two: the weight 128 of 256, rounded, shifted.
int halfway(int a, int b) { return a + (((b - a) * 128 + 128) >> 8); }

} // namespace

std::vector<std::uint8_t> fontReducedLevel(const std::vector<std::uint8_t> &image, int w, int h)
{
    const int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
    std::vector<std::uint8_t> out(std::size_t(nw) * std::size_t(nh));
    for (int y = 0; y < nh; ++y) {
        const std::uint8_t *top = &image[std::size_t(h > 1 ? 2 * y : y) * std::size_t(w)];
        const std::uint8_t *bottom = &image[std::size_t(h > 1 ? 2 * y + 1 : y) * std::size_t(w)];
        for (int x = 0; x < nw; ++x) {
            const int x0 = w > 1 ? 2 * x : x, x1 = w > 1 ? 2 * x + 1 : x;
            out[std::size_t(y) * std::size_t(nw) + std::size_t(x)] =
                std::uint8_t(halfway(halfway(top[x0], top[x1]), halfway(bottom[x0], bottom[x1])));
        }
    }
    return out;
}
