// Spectral colours: each material's colours at every tabulated Doppler
// factor, made when the material is stored, and the look-up a vertex does.
#include "spectral.h"

#include <cstring>

namespace {

// Luminance of linear sRGB, the Y row of IEC 61966-2-1.
inline double luminance(const double *c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

// Into the sRGB gamut without changing the hue: a negative part is lifted by
// mixing with the white of the same luminance, then all three are divided by
// the largest if it exceeds 1. Nothing of luminance (almost) zero has a hue:
// black.
void intoGamut(double *c)
{
    const double Y = luminance(c);
    int low = c[0] < c[1] ? 0 : 1;
    if (c[2] < c[low]) low = 2;
    const double lo = c[low];
    if (lo < 0.0) {
        if (!(Y > 1e-30)) {
            c[0] = c[1] = c[2] = 0.0;
            return;
        }
        const double t = -lo / (Y - lo); // share of white that makes lo zero
        for (int i = 0; i < 3; ++i) c[i] = c[i] + t * (Y - c[i]);
        c[low] = 0.0; // exactly, not -1e-17
    }
    double hi = c[0] > c[1] ? c[0] : c[1];
    if (c[2] > hi) hi = c[2];
    if (hi > 1.0)
        for (int i = 0; i < 3; ++i) c[i] /= hi;
}

// The float's exponent and mantissa as a position in the tables, in
// units of 2^-23 of an octave, from D = 1/16 (bits of 0x3D800000).
constexpr unsigned firstBits = 0x3D800000u;
constexpr unsigned bitsPerStep = (1u << 23) / TARV_SPECTRAL_STEPS_PER_OCTAVE;
constexpr unsigned lastPosition = bitsPerStep * (TARV_SPECTRAL_SAMPLES - 1);

} // namespace

extern "C" {

void tarvSpectrumTabulate(tarvSpectrum *s, const GLfloat *rgba)
{
    const double rest[3] = {rgba[0], rgba[1], rgba[2]};
    const double restY = luminance(rest);
    for (int n = 0; n < TARV_SPECTRAL_SAMPLES; ++n) {
        const float (*M)[3] = tarvSpectralMatrix[n];
        double seen[3], kept[3];
        for (int i = 0; i < 3; ++i) seen[i] = (M[i][0] * rest[0] + M[i][1] * rest[1]) + M[i][2] * rest[2];
        // Without the searchlight: the rest luminance, the hue and
        // saturation as seen.
        const double Y = luminance(seen), k = Y > 0.0 ? restY / Y : 0.0;
        for (int i = 0; i < 3; ++i) kept[i] = seen[i] * k;
        intoGamut(seen);
        intoGamut(kept);
        for (int i = 0; i < 3; ++i) {
            s->rgb[0][n][i] = (GLfloat)kept[i];
            s->rgb[1][n][i] = (GLfloat)seen[i];
        }
        s->rgb[0][n][3] = s->rgb[1][n][3] = 0.0f;
    }
}

void tarvSpectrumAt(const tarvSpectrum *s, GLdouble D, int searchlight, GLfloat *out)
{
    const float f = (float)D;
    if (!(f > 0.0f)) {
        out[0] = out[1] = out[2] = 1.0f;
        return;
    }
    unsigned bits;
    std::memcpy(&bits, &f, sizeof bits);
    const unsigned pos = bits <= firstBits ? 0u : bits - firstBits >= lastPosition ? lastPosition : bits - firstBits;
    const unsigned n = pos / bitsPerStep;
    const GLfloat (*t)[4] = s->rgb[searchlight ? 1 : 0];
    if (n == TARV_SPECTRAL_SAMPLES - 1) {
        out[0] = t[n][0];
        out[1] = t[n][1];
        out[2] = t[n][2];
        return;
    }
    const GLfloat w = (GLfloat)(pos % bitsPerStep) * (1.0f / (GLfloat)bitsPerStep);
    for (int i = 0; i < 3; ++i) out[i] = t[n][i] + w * (t[n + 1][i] - t[n][i]);
}

} // extern "C"
