// Why this exists: to show what the relativistic path costs per picture.
// Each scene level (lattice at detail 10, 25, 50, 75, 100, and the sphere)
// is drawn headless on Mesa (EGL surfaceless, llvmpipe, 640 x 480) the way
// the program draws a picture, and beside it a baseline sends the very same
// OpenGL calls - same primitives, normals, texture coordinates, three
// glMaterialfv and one glVertex4dv per vertex, bit for bit - straight from
// memory, without tarv or mubo. Targets: mubo / baseline <= 1.15 at every
// level, and detail 100 within 100 ms per picture.
//
// The baseline's calls are captured once per level by a child run of this
// program (--capture) with capture_gl preloaded in front of libGL; this
// process never loads it, so mubo's calls here go straight to libGL. Before
// timing, one picture of each side is read back: the pixels must agree.
//
// Beside them, the cost of what the program draws over its picture: the
// lattice at Very High detail (d100) plain, with the readout, with the
// colour legend and with both, each through picturePaint as the program
// paints it; the summary gives each one's time, the extra time and the
// ratio to the plain picture over back-to-back pairs.
//
// --smoke: one short run of every benchmark and the checks, for CTest.
// Other arguments go to Google Benchmark (e.g. --benchmark_filter=d100).
#include "capture_child.h"
#include "gl_stream.h"
#include "headless_gl.h"
#include "picture.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

extern char **environ;

using glstream::Stream;

namespace {

constexpr int width = 640, height = 480;
constexpr double benchSpeed = 0.5;

struct Level {
    std::string name;
    int object; // VIEW_LATTICE or VIEW_SPHERE
    int detail;
    Stream stream;
};

// The settings of the level being measured, from the start camera.
viewSettings benchView;

// The program's picture, with glFinish standing in for the
// buffer swap so that the time includes llvmpipe's rasterisation.
void muboPicture()
{
    picturePaint(&benchView);
    glFinish();
}

void baselinePicture(const Stream &s)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glRotated(0.0, 0.0, 9.0, 0.0);
    glstream::replay(s);
    glFinish();
}

void selectLevel(const Level &l)
{
    viewSettingsInit(&benchView);
    benchView.readout = 0; // the scene alone; the overlay cases add it
    benchView.object = l.object;
    benchView.detail = l.detail;
    benchView.speed = benchSpeed;
    benchView.localTime = 0.0; // frozen, as at start-up: every picture the same
    benchView.drawing = VIEW_DRAW_IMMEDIATE; // the reference, whose calls the baseline replays
}

// What is drawn over the picture, for the overlay cases.
struct Overlay {
    const char *name;
    int readout, legend;
};
const Overlay overlays[] = {
    {"plain", 0, 0}, {"readout", 1, 0}, {"legend", 0, 1}, {"readout+legend", 1, 1},
};

void selectOverlay(const Level &l, const Overlay &o)
{
    selectLevel(l);
    benchView.readout = o.readout;
    benchView.legend = o.legend;
}

// Texture buffers as the program hands them over: calloc'd, ours no more.
void setUpScene()
{
    void *images[2];
    for (int t = 0; t < 2; ++t) {
        auto *image = static_cast<unsigned char *>(std::calloc(128 * 128 * 3, 1));
        for (int i = 0; i < 128 * 128 * 3; ++i) image[i] = (unsigned char)((i * (t ? 7 : 13)) ^ (i >> 7));
        images[t] = image;
    }
    pictureInit(images[0], images[1], width, height);
}

std::vector<Level> levels()
{
    return {{"lattice_d10", VIEW_LATTICE, 10, {}},  {"lattice_d25", VIEW_LATTICE, 25, {}},
            {"lattice_d50", VIEW_LATTICE, 50, {}},  {"lattice_d75", VIEW_LATTICE, 75, {}},
            {"lattice_d100", VIEW_LATTICE, 100, {}}, {"sphere", VIEW_SPHERE, 50, {}}};
}

// The child: a context of its own (so the list names are the parent's too),
// one picture of the level, its calls saved to path.
int captureRun(const std::string &name, const std::string &path)
{
    auto begin = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "muboBenchCaptureBegin"));
    auto end = reinterpret_cast<int (*)(const char *)>(dlsym(RTLD_DEFAULT, "muboBenchCaptureEnd"));
    if (!begin || !end) {
        std::fprintf(stderr, "mubo_bench --capture: capture_gl is not preloaded\n");
        return 1;
    }
    HeadlessGL gl(width, height);
    if (!gl.ok()) {
        std::fprintf(stderr, "mubo_bench --capture: %s\n", gl.error().c_str());
        return 1;
    }
    setUpScene();
    for (const Level &l : levels()) {
        if (l.name != name) continue;
        selectLevel(l);
        begin();
        muboPicture();
        const int rc = end(path.c_str());
        if (rc) std::fprintf(stderr, "mubo_bench --capture %s: %s\n", name.c_str(),
                             rc == 1 ? "the calls do not have tarv's per-vertex shape" : "cannot save");
        return rc;
    }
    return 1;
}

bool capture(const Level &l, Stream &out) { return glstream::captureInChild(l.name, MUBO_BENCH_CAPTURE_LIB, out); }

// Collects every run for the summary while the console shows them as usual.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}
    std::map<std::string, std::vector<double>> secondsPerPicture; // by run name, all repetitions
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
                secondsPerPicture[r.run_name.function_name].push_back(r.real_accumulated_time /
                                                                       double(r.iterations));
        ConsoleReporter::ReportRuns(runs);
    }
};

double median(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Pictures of the two sides one after the other, the order swapped every
// pair, for at least `seconds`: the median of the pairs' time ratios. Each
// pair sees nearly the same load on the machine, so this ratio holds still
// where the separate medians drift with other work on a shared machine.
double pairedRatio(const Level &l, double seconds)
{
    using clock = std::chrono::steady_clock;
    selectLevel(l);
    std::vector<double> ratios;
    const auto until = clock::now() + std::chrono::duration<double>(seconds);
    for (int pair = 0; pair < 10 || clock::now() < until; ++pair) {
        double t[2];
        for (int k = 0; k < 2; ++k) {
            const int side = (pair + k) % 2;
            const auto t0 = clock::now();
            if (side == 0) muboPicture();
            else baselinePicture(l.stream);
            t[side] = std::chrono::duration<double>(clock::now() - t0).count();
        }
        ratios.push_back(t[0] / t[1]);
    }
    return median(ratios);
}

// As pairedRatio, for an overlay against the plain picture of the same level.
double pairedOverlayRatio(const Level &l, const Overlay &o, double seconds)
{
    using clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    const auto until = clock::now() + std::chrono::duration<double>(seconds);
    for (int pair = 0; pair < 10 || clock::now() < until; ++pair) {
        double t[2];
        for (int k = 0; k < 2; ++k) {
            const int side = (pair + k) % 2;
            selectOverlay(l, side == 0 ? o : overlays[0]);
            const auto t0 = clock::now();
            muboPicture();
            t[side] = std::chrono::duration<double>(clock::now() - t0).count();
        }
        ratios.push_back(t[0] / t[1]);
    }
    return median(ratios);
}

const Level *overlayLevel(const std::vector<Level> &levels)
{
    for (const Level &l : levels)
        if (l.name == "lattice_d100") return &l;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--capture") == 0) return captureRun(argv[2], argv[3]);
    bool smoke = false;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else args.push_back(argv[i]);
    }
    // Interleave the runs so that a drift of the machine hits both sides.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char smokeTime[] = "--benchmark_min_time=0.01";
    static char smokeReps[] = "--benchmark_repetitions=1";
    args.insert(args.begin() + 1, interleave);
    if (smoke) {
        args.push_back(smokeTime);
        args.push_back(smokeReps);
    }
    int bargc = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&bargc, args.data());
    if (benchmark::ReportUnrecognizedArguments(bargc, args.data())) return 1;

    HeadlessGL gl(width, height);
    if (!gl.ok()) {
        std::fprintf(stderr, "mubo_bench: no headless OpenGL: %s\n", gl.error().c_str());
        return 1;
    }
    std::printf("OpenGL: %s, %s\n", reinterpret_cast<const char *>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char *>(glGetString(GL_VERSION)));
    setUpScene();

    std::vector<Level> levels = ::levels();
    bool same = true;
    for (Level &l : levels) {
        if (!capture(l, l.stream)) {
            std::fprintf(stderr, "mubo_bench: capturing %s failed\n", l.name.c_str());
            return 1;
        }
        // The replay must give OpenGL what mubo gives it: compare the pixels.
        selectLevel(l);
        muboPicture();
        const auto muboPixels = gl.readPixels();
        baselinePicture(l.stream);
        const auto basePixels = gl.readPixels();
        std::size_t lit = 0;
        for (std::size_t i = 0; i < muboPixels.size(); i += 4) lit += muboPixels[i] | muboPixels[i + 1] | muboPixels[i + 2] ? 1 : 0;
        const bool equal = muboPixels == basePixels;
        same = same && equal && lit > 0;
        std::printf("%-13s %6zu vertices per picture, %6zu pixels drawn, baseline pixels %s\n", l.name.c_str(),
                    l.stream.vertices.size(), lit, equal ? "identical" : "DIFFERENT");
    }
    if (!same) {
        std::fprintf(stderr, "mubo_bench: the baseline does not reproduce mubo's picture\n");
        return 1;
    }
    // Each overlay must really draw: its picture differs from the plain one.
    const Level *d100 = overlayLevel(levels);
    if (!d100) return 1;
    selectOverlay(*d100, overlays[0]);
    muboPicture();
    const auto plainPixels = gl.readPixels();
    for (const Overlay &o : overlays) {
        if (!o.readout && !o.legend) continue;
        selectOverlay(*d100, o);
        muboPicture();
        const auto pixels = gl.readPixels();
        std::size_t changed = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) changed += pixels[i] != plainPixels[i] ? 1 : 0;
        std::printf("overlay %-15s changes %6zu pixel bytes of the plain picture\n", o.name, changed);
        if (changed == 0) {
            std::fprintf(stderr, "mubo_bench: the %s overlay draws nothing\n", o.name);
            return 1;
        }
    }

    for (Level &l : levels) {
        const double vertices = double(l.stream.vertices.size());
        const Level *lp = &l;
        for (int side = 0; side < 2; ++side) {
            const std::string name = (side == 0 ? "mubo/" : "baseline/") + l.name;
            auto *b = benchmark::RegisterBenchmark(name.c_str(), [lp, side, vertices](benchmark::State &state) {
                selectLevel(*lp);
                for (auto _ : state) {
                    if (side == 0) muboPicture();
                    else baselinePicture(lp->stream);
                }
                state.counters["vertices/s"] =
                    benchmark::Counter(vertices, benchmark::Counter::kIsIterationInvariantRate);
            });
            b->UseRealTime()->Unit(benchmark::kMillisecond);
            if (!smoke) b->Repetitions(5)->MinTime(0.4);
        }
    }
    for (const Overlay &o : overlays) {
        const Overlay *op = &o;
        const std::string name = std::string("overlay/") + o.name;
        auto *b = benchmark::RegisterBenchmark(name.c_str(), [d100, op](benchmark::State &state) {
            selectOverlay(*d100, *op);
            for (auto _ : state) muboPicture();
        });
        b->UseRealTime()->Unit(benchmark::kMillisecond);
        if (!smoke) b->Repetitions(5)->MinTime(0.4);
    }
    SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout.flush();
    std::cerr.flush();

    std::printf("\nSummary at %dx%d, speed %.1f: median real time per picture over the repetitions;\n"
                "ratio = median of mubo/baseline over back-to-back picture pairs (robust to other load).\n"
                "Targets: ratio <= 1.15 at every level, lattice_d100 <= 100 ms per picture.\n",
                width, height, benchSpeed);
    std::printf("%-13s %9s %9s %12s %13s %13s %7s  %s\n", "level", "vertices", "mubo ms", "baseline ms",
                "mubo Mvert/s", "base Mvert/s", "ratio", "target");
    bool allMet = true;
    for (const Level &l : levels) {
        const double m = median(reporter.secondsPerPicture["mubo/" + l.name]);
        const double b = median(reporter.secondsPerPicture["baseline/" + l.name]);
        if (m == 0.0 || b == 0.0) continue; // filtered out
        const double n = double(l.stream.vertices.size());
        const double ratio = pairedRatio(l, smoke ? 0.05 : 3.0);
        bool met = ratio <= 1.15;
        if (l.name == "lattice_d100") met = met && m <= 0.100;
        allMet = allMet && met;
        std::printf("%-13s %9.0f %9.3f %12.3f %13.2f %13.2f %7.3f  %s\n", l.name.c_str(), n, m * 1e3, b * 1e3,
                    n / m / 1e6, n / b / 1e6, ratio, met ? "met" : "MISSED");
        std::fflush(stdout);
    }
    std::printf("%s\n", allMet ? "All targets met." : "Some targets missed.");

    std::printf("\nWhat is drawn over the picture, lattice at Very High detail (d100), %dx%d, speed %.1f:\n"
                "ms = median real time per picture; extra = over the plain picture; ratio = median of\n"
                "overlay/plain over back-to-back picture pairs.\n",
                width, height, benchSpeed);
    std::printf("%-15s %9s %9s %7s\n", "overlay", "ms", "extra ms", "ratio");
    const double plainMs = median(reporter.secondsPerPicture["overlay/plain"]) * 1e3;
    for (const Overlay &o : overlays) {
        const double ms = median(reporter.secondsPerPicture[std::string("overlay/") + o.name]) * 1e3;
        if (ms == 0.0 || plainMs == 0.0) continue; // filtered out
        const double ratio = (o.readout || o.legend) ? pairedOverlayRatio(*d100, o, smoke ? 0.05 : 3.0) : 1.0;
        std::printf("%-15s %9.3f %9.3f %7.3f\n", o.name, ms, ms - plainMs, ratio);
        std::fflush(stdout);
    }
    pictureFree();
    // Timing never fails the run (a loaded machine is not a defect); the
    // checks above do.
    return 0;
}
