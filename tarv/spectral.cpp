// Spectral colours: each material's colours at every tabulated Doppler
// factor, made when the material is stored, and the look-up a vertex does.
#include "spectral.h"

#include <cmath>
#include <cstring>

namespace {

// The tabulated factor 1: the rest light, so the colour as it was set.
constexpr int restSample = TARV_SPECTRAL_STEPS_PER_OCTAVE * TARV_SPECTRAL_OCTAVES / 2;

// Luminance of linear sRGB, the Y row of IEC 61966-2-1.
inline double luminance(const double *c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

// A material colour is a display value: the sRGB transfer curve of IEC
// 61966-2-1 gives the light it stands for, and takes light back to a value.
double decoded(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
// A material takes thousands of encodings: from a table in u = sqrt(v),
// where the curve is smooth enough that straight lines between 4096 steps
// are within 1e-6 of it (well below a step of 1/255).
double encoded(double v)
{
    constexpr int steps = 4096;
    struct Table {
        double at[steps + 2];
        Table()
        {
            for (int i = 0; i <= steps + 1; ++i) {
                const double u = double(i) / steps, w = u * u;
                at[i] = w <= 0.0031308 ? 12.92 * w : 1.055 * std::pow(w, 1.0 / 2.4) - 0.055;
            }
        }
    };
    static const Table table;
    if (v <= 0.0031308) return 12.92 * v;
    if (!(v < 1.0)) return v == 1.0 ? 1.0 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    const double x = std::sqrt(v) * steps;
    const int i = int(x);
    return table.at[i] + (x - i) * (table.at[i + 1] - table.at[i]);
}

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

// The light of the display colour rgba seen at sample n, white-balanced
// linear sRGB as it arrives.
void seenAt(int n, const double *light, double *seen)
{
    const float(*M)[3] = tarvSpectralMatrix[n];
    for (int i = 0; i < 3; ++i) seen[i] = (M[i][0] * light[0] + M[i][1] * light[1]) + M[i][2] * light[2];
}

// The eye's adaptation at sample n: the one factor that brings a perfect
// white (reflectance 1 everywhere) back to its rest luminance, 1. The same
// for every material, so worked out once.
struct Exposures {
    double k[TARV_SPECTRAL_SAMPLES];
    Exposures()
    {
        const double white[3] = {1.0, 1.0, 1.0};
        for (int n = 0; n < TARV_SPECTRAL_SAMPLES; ++n) {
            double seen[3];
            seenAt(n, white, seen);
            const double Y = luminance(seen);
            k[n] = Y > 0.0 ? 1.0 / Y : 0.0;
        }
    }
};
double exposureAt(int n)
{
    static const Exposures exposures;
    return exposures.k[n];
}

// The factor D as a position in the tables, as tarvSpectrumAt reads it.
void sampleOf(double D, int &n, double &w)
{
    const double p = std::log2(D);
    const double e = std::floor(p), q = e + (D / std::ldexp(1.0, int(e)) - 1.0); // exponent and mantissa
    double x = (q + TARV_SPECTRAL_OCTAVES / 2) * TARV_SPECTRAL_STEPS_PER_OCTAVE;
    if (x < 0) x = 0;
    if (x > TARV_SPECTRAL_SAMPLES - 1) x = TARV_SPECTRAL_SAMPLES - 1;
    n = int(x);
    if (n > TARV_SPECTRAL_SAMPLES - 2) n = TARV_SPECTRAL_SAMPLES - 2;
    w = x - n;
}

} // namespace

extern "C" {

void tarvSpectrumTabulate(tarvSpectrum *s, const GLfloat *rgba)
{
    const double light[3] = {decoded(rgba[0]), decoded(rgba[1]), decoded(rgba[2])};
    for (int n = 0; n < TARV_SPECTRAL_SAMPLES; ++n) {
        double seen[3], kept[3];
        seenAt(n, light, seen);
        // Without the searchlight the eye is adapted to the light: every
        // colour at this factor by the one exposure, so surfaces keep their
        // brightness against each other.
        const double k = exposureAt(n);
        for (int i = 0; i < 3; ++i) kept[i] = seen[i] * k;
        intoGamut(seen);
        intoGamut(kept);
        for (int i = 0; i < 3; ++i) {
            s->rgb[0][n][i] = n == restSample ? rgba[i] : (GLfloat)encoded(kept[i]);
            s->rgb[1][n][i] = n == restSample ? rgba[i] : (GLfloat)encoded(seen[i]);
        }
        s->rgb[0][n][3] = s->rgb[1][n][3] = 0.0f;
    }
}

double tarvSpectrumBrightness(const GLfloat *rgba, GLdouble D, int searchlight, int *clipped)
{
    const double light[3] = {decoded(rgba[0]), decoded(rgba[1]), decoded(rgba[2])};
    const double restY = luminance(light);
    int n;
    double w;
    sampleOf(D, n, w);
    double a[3], b[3], seen[3];
    seenAt(n, light, a);
    seenAt(n + 1, light, b);
    // The row of factor 1 is the colour as set, as in the tables: the basis
    // gives a saturated red a little dimmer than the display's.
    for (int i = 0; i < 3; ++i) {
        if (n == restSample) a[i] = light[i];
        if (n + 1 == restSample) b[i] = light[i];
    }
    const double k = searchlight ? 1.0 : (1.0 - w) * exposureAt(n) + w * exposureAt(n + 1);
    for (int i = 0; i < 3; ++i) seen[i] = k * (a[i] + w * (b[i] - a[i]));
    const double top = seen[0] > seen[1] ? (seen[0] > seen[2] ? seen[0] : seen[2]) : (seen[1] > seen[2] ? seen[1] : seen[2]);
    if (clipped) *clipped = top > 1.0 + 1e-6;
    return restY > 0.0 ? luminance(seen) / restY : 1.0;
}

} // extern "C"
