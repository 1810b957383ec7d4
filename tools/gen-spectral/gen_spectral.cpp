// gen-spectral: the tables behind tarv's spectral colours, made at build
// time from the CIE 1931 2-degree observer (Debian's colord-data), as a C++
// source that libtarv is built with.
//
//   gen-spectral OBSERVER.cmf OUT.cpp
//
// A colour (r, g, b) of linear sRGB is read as the reflectance
//   R(lambda) = r br(lambda) + g bg(lambda) + b bb(lambda)
// of three smooth basis spectra that are each between 0 and 1 and add up to
// 1 at every wavelength (so a grey is a flat reflectance, and every colour of
// the sRGB cube a reflectance between 0 and 1). Red is a logistic edge
// rising from a flat floor, blue one falling to a flat floor, green what is
// left between them:
//   br = fr + (1 - fr - fb) s((lambda - er) / wr),  bb = fb + (1 - fr - fb) (1 - s((lambda - eb) / wb)),
// so that a red reflects no more of the blue than of the green and yellow:
// no lobe that a red shift would carry into the green. The display's red
// lies at the very edge of what a reflectance that only rises can make (a
// sharp step at 591 nm over a floor of 1.8 %); with a smooth edge of width
// wr = 4 nm it is reached in hue, within 5 % of its luminance. The floors,
// the edges and blue's width are fitted by Newton's method so that, lit by
// a black body at 6500 K and white-balanced, br gives (rho, 0, 0) and bb
// (0, 0, 1) exactly; tarv gives the colours back as set at D = 1 itself.
// Beyond the observer's ends (360 and 830 nm) each is held at its end value.
//
// Seen at Doppler factor D the light is D^5 I(lambda D): the reflectance at
// lambda D under a black body at D * 6500 K. That is linear in (r, g, b), so
// what the library needs is one 3x3 matrix per factor, from rest colour to
// white-balanced linear sRGB, at factors 2^p for p = -4 .. 4 in steps of
// 1/64 of the float's exponent-and-mantissa reading of log2 (see
// tarv/spectral.h).
#include "spectral.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double restKelvin = 6500.0;
constexpr double c2 = 1.438776877e7; // second radiation constant hc/k, nm K

// XYZ to linear sRGB, IEC 61966-2-1.
constexpr double xyzToRgb[3][3] = {
    {3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.2040, 1.0570}};

struct Observer {
    double start = 0, step = 0;
    std::vector<double> cmf[3]; // xbar, ybar, zbar
};

Observer readObserver(const char *path)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "gen-spectral: cannot read %s\n", path);
        std::exit(1);
    }
    Observer o;
    double end = 0;
    int bands = 0, row = -1;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "SPECTRAL_START_NM") s >> o.start;
        else if (key == "SPECTRAL_END_NM") s >> end;
        else if (key == "SPECTRAL_BANDS") s >> bands;
        else if (key == "BEGIN_DATA") row = 0;
        else if (key == "END_DATA") row = -1;
        else if (row >= 0 && row < 3 && !key.empty()) {
            std::istringstream all(line);
            double v;
            while (all >> v) o.cmf[row].push_back(v);
            ++row;
        }
    }
    if (bands < 2 || o.cmf[0].size() != size_t(bands) || o.cmf[1].size() != size_t(bands) ||
        o.cmf[2].size() != size_t(bands) || !(end > o.start)) {
        std::fprintf(stderr, "gen-spectral: %s is not a CIE observer table\n", path);
        std::exit(1);
    }
    o.step = (end - o.start) / (bands - 1);
    return o;
}

// Black body spectral radiance per unit wavelength, up to a constant.
double planck(double nm, double kelvin) { return std::pow(nm, -5.0) / std::expm1(c2 / (nm * kelvin)); }

// The basis: red a smooth edge rising from a flat floor, blue one falling to
// a flat floor, green what lies between the two edges. Monotone by
// construction: a saturated red reflects a little of all the shorter light,
// as red paints do, but has no lobe in the blue that a red shift would carry
// into the green. The logistic edges' widths in nm: red's is fixed (a rise
// from 10 to 90 % over 4.4 times it), sharp enough for the red of sRGB
// within a few per cent of its luminance, which no smooth monotone
// reflectance reaches; blue's is fitted.
constexpr double redEdgeWidth = 4.0;
double logistic(double t) { return 1.0 / (1.0 + std::exp(-t)); }

struct Basis {
    double lo, hi; // held constant outside
    // log of red's floor, red's edge (nm), log of blue's floor, blue's
    // edge (nm), log of blue's edge width (nm): floors and width stay positive
    double p[5];
    void at(double nm, double b[3]) const
    {
        nm = nm < lo ? lo : nm > hi ? hi : nm;
        const double floorRed = std::exp(p[0]), floorBlue = std::exp(p[2]), span = 1.0 - floorRed - floorBlue;
        const double r = logistic((nm - p[1]) / redEdgeWidth), u = logistic((nm - p[3]) / std::exp(p[4]));
        b[0] = floorRed + span * r;
        b[1] = span * std::fmax(0.0, u - r); // blue's edge lies before red's
        b[2] = 1.0 - b[0] - b[1];            // falls, as the larger of u and r rises
    }
};

// Solves the n x n system a x = y in place (partial pivoting).
void solve(std::vector<double> a, std::vector<double> &y, int n)
{
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r * n + c]) > std::fabs(a[p * n + c])) p = r;
        for (int k = 0; k < n; ++k) std::swap(a[c * n + k], a[p * n + k]);
        std::swap(y[c], y[p]);
        for (int r = c + 1; r < n; ++r) {
            const double f = a[r * n + c] / a[c * n + c];
            for (int k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
            y[r] -= f * y[c];
        }
    }
    for (int c = n - 1; c >= 0; --c) {
        for (int k = c + 1; k < n; ++k) y[c] -= a[c * n + k] * y[k];
        y[c] /= a[c * n + c];
    }
}

struct Fit {
    const Observer &o;
    std::vector<double> nm;
    std::vector<double> weight[3]; // white-balanced sRGB channel per unit reflectance at each wavelength

    explicit Fit(const Observer &obs) : o(obs)
    {
        const size_t n = o.cmf[0].size();
        double white[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) weight[i].resize(n);
        for (size_t k = 0; k < n; ++k) {
            nm.push_back(o.start + k * o.step);
            const double e = planck(nm[k], restKelvin);
            for (int i = 0; i < 3; ++i) {
                double w = 0;
                for (int j = 0; j < 3; ++j) w += xyzToRgb[i][j] * o.cmf[j][k];
                weight[i][k] = w * e;
                white[i] += w * e;
            }
        }
        for (int i = 0; i < 3; ++i)
            for (double &w : weight[i]) w /= white[i];
    }

    // What basis j gives at rest, lit and white-balanced.
    void restColour(const Basis &b, int j, double c[3]) const
    {
        c[0] = c[1] = c[2] = 0;
        for (size_t k = 0; k < nm.size(); ++k) {
            double v[3];
            b.at(nm[k], v);
            for (int i = 0; i < 3; ++i) c[i] += weight[i][k] * v[j];
        }
    }

    // The five conditions: red without green or blue, blue exactly (0, 0, 1).
    // Red's own channel is what is left free; white, and so green, follow.
    void residual(const Basis &b, double F[5]) const
    {
        double r[3], u[3];
        restColour(b, 0, r);
        restColour(b, 2, u);
        F[0] = r[1];
        F[1] = r[2];
        F[2] = u[0];
        F[3] = u[1];
        F[4] = u[2] - 1.0;
    }

    // Newton's method on the five conditions, halving a step until it helps.
    Basis solveBasis() const
    {
        Basis b;
        b.lo = nm.front();
        b.hi = nm.back();
        // Start: floors of 2 %, red rising at 595 nm, blue falling at 490 nm.
        b.p[0] = std::log(0.02);
        b.p[1] = 595.0;
        b.p[2] = std::log(0.02);
        b.p[3] = 490.0;
        b.p[4] = std::log(5.0);
        constexpr int nv = 5;
        auto normOf = [](const double *F) {
            double s = 0;
            for (int i = 0; i < nv; ++i) s += F[i] * F[i];
            return s;
        };
        for (int iter = 0; iter < 100; ++iter) {
            double F[nv];
            residual(b, F);
            const double norm = normOf(F);
            if (norm < 1e-26) break;
            std::vector<double> J(nv * nv), y(F, F + nv);
            for (int v = 0; v < nv; ++v) {
                double &t = b.p[v];
                const double h = 1e-6, keep = t;
                double Fp[nv], Fm[nv];
                t = keep + h;
                residual(b, Fp);
                t = keep - h;
                residual(b, Fm);
                t = keep;
                for (int i = 0; i < nv; ++i) J[i * nv + v] = (Fp[i] - Fm[i]) / (2 * h);
            }
            solve(J, y, nv);
            const Basis keep = b;
            for (double scale = 1.0; scale > 1e-4; scale *= 0.5) {
                b = keep;
                for (int v = 0; v < nv; ++v) b.p[v] -= scale * y[v];
                double G[nv];
                residual(b, G);
                if (normOf(G) < norm) break;
            }
        }
        double F[nv], worst = 0, red[3];
        residual(b, F);
        for (double f : F) worst = std::fmax(worst, std::fabs(f));
        restColour(b, 0, red);
        if (!(worst <= 1e-9) || !(red[0] > 0.9 && red[0] <= 1.0)) {
            std::fprintf(stderr, "gen-spectral: the basis does not give red and blue back (%g, red %g)\n", worst,
                         red[0]);
            std::exit(1);
        }
        return b;
    }

    // Rest colour -> white-balanced linear sRGB seen at factor D: column j
    // is basis j's reflectance at lambda D under a black body at D * 6500 K.
    void matrixAt(const Basis &b, double D, double M[3][3]) const
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) M[i][j] = 0;
        for (size_t k = 0; k < nm.size(); ++k) {
            double v[3];
            b.at(nm[k] * D, v);
            // weight holds the 6500 K black body; swap it for D * 6500 K.
            const double e = planck(nm[k], D * restKelvin) / planck(nm[k], restKelvin);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) M[i][j] += weight[i][k] * e * v[j];
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen-spectral OBSERVER.cmf OUT.cpp\n");
        return 2;
    }
    const Observer o = readObserver(argv[1]);
    const Fit fit(o);
    const Basis basis = fit.solveBasis();

    const std::string tmp = std::string(argv[2]) + ".tmp";
    std::FILE *out = std::fopen(tmp.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "gen-spectral: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Made by tools/gen-spectral from %s; do not edit.\n", argv[1]);
    std::fprintf(out, "#include \"spectral.h\"\n\n");
    double red[3];
    fit.restColour(basis, 0, red);
    std::fprintf(out, "// Red: a floor of %.4f, its edge at %.2f nm (width %.1f nm); blue: a floor of %.4f,\n",
                 std::exp(basis.p[0]), basis.p[1], redEdgeWidth, std::exp(basis.p[2]));
    std::fprintf(out, "// its edge at %.2f nm (width %.2f nm). At rest red gives (%.4f, 0, 0), blue (0, 0, 1).\n",
                 basis.p[3], std::exp(basis.p[4]), red[0]);
    std::fprintf(out, "// The basis reflectances (red, green, blue) at the observer's wavelengths:\n");
    for (size_t k = 0; k < fit.nm.size(); k += 2) {
        double v[3];
        basis.at(fit.nm[k], v);
        std::fprintf(out, "//   %5.1f nm  %.4f %.4f %.4f\n", fit.nm[k], v[0], v[1], v[2]);
    }
    std::fprintf(out, "\nextern \"C\" __attribute__((visibility(\"hidden\")))\n");
    std::fprintf(out, "const float tarvSpectralMatrix[TARV_SPECTRAL_SAMPLES][3][3] = {\n");
    for (int n = 0; n < TARV_SPECTRAL_SAMPLES; ++n) {
        // The factor whose float has exponent-and-mantissa log2 reading p.
        const double p = double(n) / TARV_SPECTRAL_STEPS_PER_OCTAVE - TARV_SPECTRAL_OCTAVES / 2, e = std::floor(p);
        const double D = std::ldexp(1.0 + (p - e), int(e));
        double M[3][3];
        fit.matrixAt(basis, D, M);
        std::fprintf(out, "    {{%.9g, %.9g, %.9g}, {%.9g, %.9g, %.9g}, {%.9g, %.9g, %.9g}}, // D = %.6f\n",
                     M[0][0], M[0][1], M[0][2], M[1][0], M[1][1], M[1][2], M[2][0], M[2][1], M[2][2], D);
    }
    std::fprintf(out, "};\n");
    if (std::fclose(out) != 0 || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "gen-spectral: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
