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
// the sRGB cube a reflectance between 0 and 1). They are
//   bj = exp(uj) / (exp(ur) + exp(ug) + exp(ub)),  ug = 0,
// ur and ub each a sum of broad Gaussians in the wavelength, fitted by
// Gauss-Newton steps of least norm so that, lit by a black body at 6500 K
// and white-balanced, br gives (1, 0, 0) and bb (0, 0, 1) exactly (bg then
// gives (0, 1, 0)): every colour comes back as it was at rest. Beyond the
// observer's ends (360 and 830 nm) each is held at its end value.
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

// The basis: two smooth exponents of a softmax, Gaussians every 40 nm.
constexpr int nGauss = 14;
constexpr double gaussFirst = 340.0, gaussStep = 40.0, gaussWidth = 45.0;
double gauss(int m, double nm)
{
    const double t = (nm - (gaussFirst + m * gaussStep)) / gaussWidth;
    return std::exp(-0.5 * t * t);
}

struct Basis {
    double lo, hi;         // held constant outside
    double theta[2][nGauss]; // exponents of red and blue
    void at(double nm, double b[3]) const
    {
        nm = nm < lo ? lo : nm > hi ? hi : nm;
        double ur = 0, ub = 0;
        for (int m = 0; m < nGauss; ++m) {
            ur += theta[0][m] * gauss(m, nm);
            ub += theta[1][m] * gauss(m, nm);
        }
        // softmax of (ur, 0, ub), scaled by its largest so nothing overflows
        const double top = std::fmax(0.0, std::fmax(ur, ub));
        const double er = std::exp(ur - top), eg = std::exp(-top), eb = std::exp(ub - top);
        const double sum = er + eg + eb;
        b[0] = er / sum;
        b[1] = eg / sum;
        b[2] = eb / sum;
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

    // The six residuals: what br and bb give at rest, less (1,0,0) and (0,0,1).
    void residual(const Basis &b, double F[6]) const
    {
        for (int i = 0; i < 6; ++i) F[i] = 0;
        for (size_t k = 0; k < nm.size(); ++k) {
            double v[3];
            b.at(nm[k], v);
            for (int i = 0; i < 3; ++i) {
                F[i] += weight[i][k] * v[0];
                F[3 + i] += weight[i][k] * v[2];
            }
        }
        F[0] -= 1.0;
        F[5] -= 1.0;
    }

    // Red's reflectance below redFloorNm, which the fit keeps small: a red
    // surface that reflected the blue-green would look orange when its red
    // is shifted out of view.
    static constexpr double redFloorNm = 560.0;

    // The residuals of the first stage: the six, heavily weighted, and
    // red's reflectance at the shorter wavelengths.
    std::vector<double> shapedResidual(const Basis &b) const
    {
        std::vector<double> r(6);
        residual(b, r.data());
        for (double &x : r) x *= 1e3;
        for (double w : nm)
            if (w < redFloorNm) {
                double v[3];
                b.at(w, v);
                r.push_back(v[0]);
            }
        // and a little on the exponents' steps, which keeps them smooth and finite
        for (int j = 0; j < 2; ++j)
            for (int m = 0; m + 1 < nGauss; ++m) r.push_back(1e-2 * (b.theta[j][m + 1] - b.theta[j][m]));
        return r;
    }

    // Damped Gauss-Newton (Levenberg-Marquardt) on shapedResidual.
    void shape(Basis &b) const
    {
        constexpr int nv = 2 * nGauss;
        double lambda = 1e-3;
        auto cost = [](const std::vector<double> &r) {
            double s = 0;
            for (double x : r) s += x * x;
            return s;
        };
        for (int iter = 0; iter < 300; ++iter) {
            const std::vector<double> r = shapedResidual(b);
            const size_t m = r.size();
            std::vector<double> J(m * nv);
            for (int v = 0; v < nv; ++v) {
                double &t = b.theta[v / nGauss][v % nGauss];
                const double h = 1e-6, keep = t;
                t = keep + h;
                const std::vector<double> rp = shapedResidual(b);
                t = keep - h;
                const std::vector<double> rm = shapedResidual(b);
                t = keep;
                for (size_t i = 0; i < m; ++i) J[i * nv + v] = (rp[i] - rm[i]) / (2 * h);
            }
            std::vector<double> JtJ(nv * nv), g(nv);
            for (int a = 0; a < nv; ++a) {
                for (int c = 0; c < nv; ++c) {
                    double s = 0;
                    for (size_t i = 0; i < m; ++i) s += J[i * nv + a] * J[i * nv + c];
                    JtJ[a * nv + c] = s;
                }
                double s = 0;
                for (size_t i = 0; i < m; ++i) s += J[i * nv + a] * r[i];
                g[a] = -s;
            }
            const double now = cost(r);
            bool better = false;
            for (int tries = 0; tries < 20 && !better; ++tries) {
                std::vector<double> A = JtJ, y = g;
                for (int a = 0; a < nv; ++a) A[a * nv + a] *= 1.0 + lambda;
                for (int a = 0; a < nv; ++a) A[a * nv + a] += 1e-12;
                solve(A, y, nv);
                Basis trial = b;
                for (int v = 0; v < nv; ++v) trial.theta[v / nGauss][v % nGauss] += y[v];
                if (cost(shapedResidual(trial)) < now) {
                    b = trial;
                    lambda *= 0.3;
                    better = true;
                } else {
                    lambda *= 10;
                }
            }
            if (!better) break;
        }
    }

    Basis solveBasis() const
    {
        Basis b;
        b.lo = nm.front();
        b.hi = nm.back();
        // Start: red rising and blue falling with the wavelength.
        for (int m = 0; m < nGauss; ++m) {
            const double c = (gaussFirst + m * gaussStep - 560.0) / 60.0;
            b.theta[0][m] = c;
            b.theta[1][m] = -c;
        }
        shape(b);
        // Then exactly onto the primaries by steps of least norm.
        constexpr int nv = 2 * nGauss;
        for (int iter = 0; iter < 200; ++iter) {
            double F[6];
            residual(b, F);
            double norm = 0;
            for (double f : F) norm += f * f;
            if (norm < 1e-26) break;
            // Jacobian by central differences.
            std::vector<double> J(6 * nv);
            for (int v = 0; v < nv; ++v) {
                double &t = b.theta[v / nGauss][v % nGauss];
                const double h = 1e-6, keep = t;
                double Fp[6], Fm[6];
                t = keep + h;
                residual(b, Fp);
                t = keep - h;
                residual(b, Fm);
                t = keep;
                for (int i = 0; i < 6; ++i) J[i * nv + v] = (Fp[i] - Fm[i]) / (2 * h);
            }
            // Step of least norm: -J^T (J J^T)^-1 F, halved until it helps.
            std::vector<double> JJ(36), y(F, F + 6);
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 6; ++j) {
                    double s = 0;
                    for (int v = 0; v < nv; ++v) s += J[i * nv + v] * J[j * nv + v];
                    JJ[i * 6 + j] = s + (i == j ? 1e-12 : 0.0);
                }
            solve(JJ, y, 6);
            Basis keep = b;
            for (double scale = 1.0; scale > 1e-4; scale *= 0.5) {
                b = keep;
                for (int v = 0; v < nv; ++v) {
                    double s = 0;
                    for (int i = 0; i < 6; ++i) s += J[i * nv + v] * y[i];
                    b.theta[v / nGauss][v % nGauss] -= scale * s;
                }
                double G[6], g = 0;
                residual(b, G);
                for (double x : G) g += x * x;
                if (g < norm) break;
            }
        }
        double F[6], worst = 0;
        residual(b, F);
        for (double f : F) worst = std::fmax(worst, std::fabs(f));
        if (!(worst <= 1e-9)) {
            std::fprintf(stderr, "gen-spectral: the basis does not give the primaries back (%g)\n", worst);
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
