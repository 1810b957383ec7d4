// The overlay font's reduced levels, made on the CPU with the texels that
// Mesa's own mipmap generation gives, so that the desktop and the browser
// edition sample the very same levels (and no process compiles Mesa's blit
// program for them at its start).
#pragma once

#include <cstdint>
#include <vector>

// The next level of a w x h alpha image (both powers of two): each texel
// the bilinear sample at the centre of the four below it, across and then
// down, as llvmpipe filters 8-bit texels halfway between two.
std::vector<std::uint8_t> fontReducedLevel(const std::vector<std::uint8_t> &image, int w, int h);
