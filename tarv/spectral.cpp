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

} // extern "C"
