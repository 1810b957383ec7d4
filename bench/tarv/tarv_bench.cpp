// tarvVertex3f per vertex, with three materials set and OpenGL going to a
// no-op sink, against the least any vertex path pays: one 4x4 double
// matrix-vector product. Prints both in ns/vertex and their ratio:
//   tarvVertex3f: X ns/vertex, bare 4x4 product: Y ns/vertex, ratio Z
// and the spectral colours (with the exact factor, as the programs start)
// beside the library's default hue shift, measured in the same run; and a
// vertex of the array kernel on each world line beside a uniform one, the
// spinning and rolling ones also as the kernel was before its searches
// were made cheaper (a module of that kernel loaded beside the library).
#include "gl_recorder.h"
#include "tarv.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kBatch = 1024; // vertices per benchmark iteration

// Vertices of a lattice-sized scene in front of the observer, varied so
// that neither the library nor the compiler sees the same input twice in a
// row.
const std::vector<std::array<float, 3>> &vertices()
{
    static const std::vector<std::array<float, 3>> v = [] {
        std::vector<std::array<float, 3>> out(kBatch);
        std::uint32_t s = 2463534242u;
        auto next = [&s] {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            return float(s >> 8) / float(1u << 24);
        };
        for (auto &p : out) p = {next() * 20 - 10, next() * 6 - 1, -next() * 40 - 1};
        return out;
    }();
    return v;
}

// The library's state as the renderer leaves it for a moving frame: a
// camera translation, speed 0.9, some local time, the narrow band.
void setState(bool distinctMaterials)
{
    tarvLoadIdentity();
    tarvTranslated(0.5, -1.5, -12.0);
    tarvSetSpeed(0.9);
    tarvSetLocalTime(10.0);
    tarvSetDoppler(1);
    const GLfloat specular[4] = {0.9f, 0.8f, 0.7f, 1.0f};
    const GLfloat amb[4] = {0.1f, 0.6f, 0.1f, 1.0f};
    const GLfloat diff[4] = {0.8f, 0.5f, 0.3f, 1.0f};
    tarvMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    if (distinctMaterials) {
        tarvMaterialfv(GL_FRONT, GL_AMBIENT, amb);
        tarvMaterialfv(GL_FRONT, GL_DIFFUSE, diff);
    } else {
        tarvMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, diff); // as the renderer does
    }
}

void BM_tarvVertex3f(benchmark::State &state)
{
    setState(state.range(0) != 0);
    tarvSetEffects(TARV_DEFAULT_EFFECTS);
    const auto &v = vertices();
    for (auto _ : state) {
        for (const auto &p : v) tarvVertex3f(p[0], p[1], p[2]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    // seconds per vertex, shown with an SI prefix ("60ns")
    state.counters["per_vertex"] = benchmark::Counter(
        double(kBatch), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_tarvVertex3f)->ArgName("distinct_materials")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same vertices with the spectral colours and the exact factor.
void BM_tarvVertex3fSpectral(benchmark::State &state)
{
    setState(state.range(0) != 0);
    tarvSetEffects(TARV_DEFAULT_EFFECTS | TARV_EXACT_DOPPLER | TARV_SPECTRAL);
    const auto &v = vertices();
    for (auto _ : state) {
        for (const auto &p : v) tarvVertex3f(p[0], p[1], p[2]);
        benchmark::ClobberMemory();
    }
    tarvSetEffects(TARV_DEFAULT_EFFECTS);
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["per_vertex"] = benchmark::Counter(
        double(kBatch), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_tarvVertex3fSpectral)->ArgName("distinct_materials")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The array kernel on one thread, as the programs start (spectral colours,
// exact factor), for each motion: 0 uniform, 1 accelerating (the picture's
// time in the middle of the acceleration), 2 spinning at rim speed 0.9, 3
// rolling at the frame's speed 0.9 (rims of 25 round all the vertices).
void BM_arrayMotion(benchmark::State &state)
{
    setState(false);
    tarvSetEffects(TARV_DEFAULT_EFFECTS | TARV_EXACT_DOPPLER | TARV_SPECTRAL);
    tarvSetArrayThreads(1);
    tarvMotion m{};
    m.kind = int(state.range(0));
    m.acceleration = 0.05;
    m.accelerateAt = 0.0;
    m.accelerateFor = 20.0;
    m.extent[0] = -15.0;
    m.extent[1] = 15.0;
    // The axis through the middle of the vertices (after the camera), the
    // rim beyond the farthest of them: every vertex turns slower than the
    // rim, none beyond the light's reach.
    m.centre[0] = 0.0;
    m.centre[1] = 0.5;
    m.centre[2] = -33.0;
    m.axis[1] = 1.0;
    m.radius = 25.0;
    m.rimSpeed = 0.9;
    tarvSetMotion(&m);
    const auto &v = vertices();
    std::vector<GLdouble> pos(4 * kBatch);
    std::vector<GLfloat> amb(4 * kBatch), diff(4 * kBatch), spec(4 * kBatch);
    for (auto _ : state) {
        tarvTransformArrays(kBatch, v[0].data(), nullptr, pos.data(), nullptr, amb.data(), diff.data(), spec.data());
        benchmark::ClobberMemory();
    }
    const tarvMotion uniform{};
    tarvSetMotion(&uniform);
    tarvSetArrayThreads(0);
    tarvSetEffects(TARV_DEFAULT_EFFECTS);
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["per_vertex"] = benchmark::Counter(
        double(kBatch), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_arrayMotion)->ArgName("motion")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
// The array kernel (as the program draws) over the same vertices, the hue
// shift beside the spectral colours (exact factor), with one material and
// with three: the four take turns in short batches, and each keeps its
// fastest batch, which a machine busy with other work disturbs least.
void spectralCost()
{
    const auto &v = vertices();
    std::vector<GLdouble> pos(4 * kBatch);
    std::vector<GLfloat> amb(4 * kBatch), diff(4 * kBatch), spec(4 * kBatch);
    double best[2][2] = {{1e9, 1e9}, {1e9, 1e9}}; // [spectral][three materials], s per vertex
    for (int round = 0; round < 300; ++round)
        for (int k = 0; k < 4; ++k) {
            const int spectral = k & 1, three = k >> 1;
            setState(three != 0);
            tarvSetEffects(spectral ? TARV_DEFAULT_EFFECTS | TARV_EXACT_DOPPLER | TARV_SPECTRAL
                                    : TARV_DEFAULT_EFFECTS | TARV_EXACT_DOPPLER);
            const auto t0 = std::chrono::steady_clock::now();
            for (int r = 0; r < 20; ++r) {
                tarvTransformArrays(kBatch, v[0].data(), nullptr, pos.data(), nullptr, amb.data(), diff.data(),
                                    spec.data());
                benchmark::ClobberMemory();
            }
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / (20.0 * kBatch);
            best[spectral][three] = std::min(best[spectral][three], t);
        }
    tarvSetEffects(TARV_DEFAULT_EFFECTS);
    for (int three = 0; three < 2; ++three)
        std::printf("arrays, spectral colours with %s: %.2f ns/vertex beside the hue shift's %.2f, ratio %.3f%s\n",
                    three ? "three materials" : "one material", 1e9 * best[1][three], 1e9 * best[0][three],
                    best[1][three] / best[0][three], three ? " (aim <= 1.15)" : "");
}

// The calls of a tarv library that the motion benchmark makes, so that the
// library and the kernel before can be driven alike.
struct TarvCalls {
    void (*loadIdentity)(void);
    void (*translated)(GLdouble, GLdouble, GLdouble);
    void (*setSpeed)(GLdouble);
    void (*setLocalTime)(GLdouble);
    void (*setDoppler)(GLint);
    void (*materialfv)(int, int, const GLfloat *);
    void (*setEffects)(GLbitfield);
    void (*setArrayThreads)(int);
    const char *(*setMotion)(const tarvMotion *);
    void (*transformArrays)(GLsizei, const GLfloat *, const GLfloat *, GLdouble *, GLfloat *, GLfloat *, GLfloat *,
                            GLfloat *);
};

const TarvCalls linkedTarv = {tarvLoadIdentity, tarvTranslated,  tarvSetSpeed,      tarvSetLocalTime,
                              tarvSetDoppler,   tarvMaterialfv,  tarvSetEffects,    tarvSetArrayThreads,
                              tarvSetMotion,    tarvTransformArrays};

// The kernel before, from its module; false when it cannot be loaded.
bool loadTarvBefore(TarvCalls &out)
{
    void *lib = dlopen(TARV_MOTION_BEFORE, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    auto get = [lib](auto &fn, const char *name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        return fn != nullptr;
    };
    return get(out.loadIdentity, "tarvLoadIdentity") && get(out.translated, "tarvTranslated") &&
           get(out.setSpeed, "tarvSetSpeed") && get(out.setLocalTime, "tarvSetLocalTime") &&
           get(out.setDoppler, "tarvSetDoppler") && get(out.materialfv, "tarvMaterialfv") &&
           get(out.setEffects, "tarvSetEffects") && get(out.setArrayThreads, "tarvSetArrayThreads") &&
           get(out.setMotion, "tarvSetMotion") && get(out.transformArrays, "tarvTransformArrays");
}

// The state of setState and BM_arrayMotion (one thread) in a library.
void setMotionState(const TarvCalls &t, int kind)
{
    t.loadIdentity();
    t.translated(0.5, -1.5, -12.0);
    t.setSpeed(0.9);
    t.setLocalTime(10.0);
    t.setDoppler(1);
    const GLfloat specular[4] = {0.9f, 0.8f, 0.7f, 1.0f};
    const GLfloat diff[4] = {0.8f, 0.5f, 0.3f, 1.0f};
    t.materialfv(GL_FRONT, GL_SPECULAR, specular);
    t.materialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, diff);
    t.setEffects(TARV_DEFAULT_EFFECTS | TARV_EXACT_DOPPLER | TARV_SPECTRAL);
    t.setArrayThreads(1);
    tarvMotion m{};
    m.kind = kind;
    m.centre[1] = 0.5;
    m.centre[2] = -33.0;
    m.axis[1] = 1.0;
    m.radius = 25.0;
    m.rimSpeed = 0.9;
    t.setMotion(&m);
}

// Spinning and rolling vertices of the array kernel before and after, and
// uniform ones, taking turns in short batches, each keeping its fastest;
// and the largest difference between the positions the two kernels give,
// relative to the vertex's distance.
void motionCostBeforeAndAfter()
{
    TarvCalls before;
    if (!loadTarvBefore(before)) {
        std::printf("array kernel before: %s\n", dlerror());
        return;
    }
    const auto &v = vertices();
    std::vector<GLdouble> pos(4 * kBatch), posBefore(4 * kBatch);
    std::vector<GLfloat> amb(4 * kBatch), diff(4 * kBatch), spec(4 * kBatch);
    // [0] uniform, [1] spinning, [2] rolling; after and before.
    const int kinds[3] = {TARV_MOTION_UNIFORM, TARV_MOTION_SPIN, TARV_MOTION_ROLL};
    double best[3][2] = {{1e9, 1e9}, {1e9, 1e9}, {1e9, 1e9}}, deviation[3] = {0, 0, 0};
    for (int round = 0; round < 100; ++round)
        for (int k = 0; k < 3; ++k)
            for (int which = 0; which < (k ? 2 : 1); ++which) {
                const TarvCalls &t = which ? before : linkedTarv;
                std::vector<GLdouble> &out = which ? posBefore : pos;
                setMotionState(t, kinds[k]);
                const auto t0 = std::chrono::steady_clock::now();
                for (int r = 0; r < 10; ++r) {
                    t.transformArrays(kBatch, v[0].data(), nullptr, out.data(), nullptr, amb.data(), diff.data(),
                                      spec.data());
                    benchmark::ClobberMemory();
                }
                const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                best[k][which] = std::min(best[k][which], s / (10.0 * kBatch));
                if (which && round == 0)
                    for (int i = 0; i < kBatch; ++i) {
                        const double *a = &pos[4 * i], *b = &posBefore[4 * i];
                        const double r = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
                        for (int c = 0; c < 3; ++c) deviation[k] = std::max(deviation[k], std::fabs(a[c] - b[c]) / r);
                    }
            }
    setMotionState(linkedTarv, TARV_MOTION_UNIFORM);
    tarvSetArrayThreads(0);
    tarvSetEffects(TARV_DEFAULT_EFFECTS);
    static const char *const names[3] = {"", "spinning", "rolling"};
    for (int k = 1; k < 3; ++k)
        std::printf("array kernel, %s: %.2f ns/vertex after, %.2f before, beside uniform's %.2f: ratio %.2f after, "
                    "%.2f before (aim <= 3); positions differ by %.2g of their distance at most\n",
                    names[k], 1e9 * best[k][0], 1e9 * best[k][1], 1e9 * best[0][0], best[k][0] / best[0][0],
                    best[k][1] / best[0][0], deviation[k]);
}

// The bare product: out = M x (x, y, z, 1), all four rows, double precision.
void BM_bare4x4(benchmark::State &state)
{
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, -1.5, -12.0, 1};
    benchmark::DoNotOptimize(m); // the compiler may not fold the matrix in
    // w = 1 comes through a volatile read, so that the products with it stay
    // in. (DoNotOptimize on a lone double lets GCC 12 skip the store: w was
    // then a denormal from the stack and every product with it ~30x slower.)
    static volatile double wSource = 1.0;
    const double one = wSource;
    const auto &v = vertices();
    for (auto _ : state) {
        for (const auto &p : v) {
            const double x = p[0], y = p[1], z = p[2], w = one;
            double out[4];
            for (int i = 0; i < 4; ++i) out[i] = ((m[i] * x + m[4 + i] * y) + m[8 + i] * z) + m[12 + i] * w;
            benchmark::DoNotOptimize(out);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    // seconds per vertex, shown with an SI prefix ("60ns")
    state.counters["per_vertex"] = benchmark::Counter(
        double(kBatch), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_bare4x4)->Unit(benchmark::kMicrosecond);

// Console output as usual, and the fastest ns/vertex of each benchmark kept
// for the summary line.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            const double ns = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9 / kBatch;
            auto it = best.find(r.benchmark_name());
            if (it == best.end() || ns < it->second) best[r.benchmark_name()] = ns;
        }
    }
    std::map<std::string, double> best;
};

// The sink must really be in front of libGL, or we would time the driver's
// no-context dispatch instead.
bool sinkInterposes()
{
    setState(false);
    glrec::start();
    tarvVertex3f(1, 2, -3);
    const bool ok = glrec::count("glMaterialfv") == 3 && glrec::count("glVertex4dv") == 1;
    glrec::stop();
    glrec::clear();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!sinkInterposes()) {
        std::fprintf(stderr, "tarv_bench: the OpenGL sink does not interpose libGL\n");
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto v = reporter.best.find("BM_tarvVertex3f/distinct_materials:0");
    const auto d = reporter.best.find("BM_tarvVertex3f/distinct_materials:1");
    const auto b = reporter.best.find("BM_bare4x4");
    if (v != reporter.best.end() && b != reporter.best.end()) {
        std::printf("\ntarvVertex3f: %.2f ns/vertex, bare 4x4 product: %.2f ns/vertex, ratio %.1f\n",
                    v->second, b->second, v->second / b->second);
        if (d != reporter.best.end())
            std::printf("tarvVertex3f, three distinct materials: %.2f ns/vertex, ratio %.1f\n", d->second,
                        d->second / b->second);
    }
    const auto sv = reporter.best.find("BM_tarvVertex3fSpectral/distinct_materials:0");
    const auto sd = reporter.best.find("BM_tarvVertex3fSpectral/distinct_materials:1");
    if (v != reporter.best.end() && sv != reporter.best.end())
        std::printf("spectral colours: %.2f ns/vertex beside the hue shift's %.2f, ratio %.3f\n", sv->second,
                    v->second, sv->second / v->second);
    if (d != reporter.best.end() && sd != reporter.best.end())
        std::printf("spectral colours, three distinct materials: %.2f ns/vertex beside %.2f, ratio %.3f\n",
                    sd->second, d->second, sd->second / d->second);
    const auto u = reporter.best.find("BM_arrayMotion/motion:0");
    static const char *const motionNames[] = {"", "accelerating", "spinning", "rolling"};
    for (int k = 1; k <= 3 && u != reporter.best.end(); ++k) {
        const auto w = reporter.best.find("BM_arrayMotion/motion:" + std::to_string(k));
        if (w != reporter.best.end())
            std::printf("array kernel, %s: %.2f ns/vertex beside uniform's %.2f, ratio %.2f\n", motionNames[k],
                        w->second, u->second, w->second / u->second);
    }
    spectralCost();
    motionCostBeforeAndAfter();
    return 0;
}
