// Why this exists: to show what a model costs per picture and per vertex
// beside the lattice, and where the time of a picture goes. Headless on Mesa
// (EGL surfaceless, llvmpipe, 640 x 480), each level is drawn the way the
// program draws a picture: the ground at rest, the object at speed 0.5 - the
// lattice at detail 50 and 100, or a model: the unit cube fitted and split
// to about 100 000, 200 000 and 500 000 vertices, and the three samples at
// the program's start detail 50. For every model level the same picture is
// also sent without tarv, from a capture of its exact OpenGL calls (as
// bench/mubo does), then without the three colours per vertex, then as
// vertex arrays in one call: the differences say what tarv, the colours per
// vertex, immediate mode and the driver's own work (transform, lighting,
// rasterisation) each cost. Target: at least 10 pictures per second at
// 200 000 vertices.
//
// The ratio to the lattice is measured side by side: pictures of the model
// and of the lattice at detail 100 one after the other, the order swapped
// every pair; the median of the pairs' ratios of time per vertex.
//
// --smoke: one short run of every benchmark and the checks, for CTest.
// Other arguments go to Google Benchmark (e.g. --benchmark_filter=cube).
#include "capture_child.h"
#include "gl_stream.h"
#include "headless_gl.h"
#include "model.h"
#include "mubo.h"
#include "picture.h"
#include "tarv.h"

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

const char *const kUnitCube = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 0 0 1\nv 1 0 1\nv 0 1 1\nv 1 1 1\n"
                              "f 1 5 7 3\nf 2 4 8 6\nf 1 2 6 5\nf 3 7 8 4\nf 1 3 4 2\nf 5 6 8 7\n";

struct Level {
    Level(std::string n, std::string f, int d) : name(std::move(n)), file(std::move(f)), detail(d) {}
    std::string name;
    std::string file; // "" for the lattice, "cube" for the unit cube from memory, else a sample
    int detail;
    Stream stream;              // the picture's calls, captured
    std::vector<GLdouble> pos;  // the model's vertices as drawn: 4 each
    std::vector<GLdouble> nrm;  // and the normal current at each
    GLfloat colours[3][4] = {}; // one vertex's colours, for the arrays
    std::size_t vertices = 0;   // the object's vertices per picture
};

std::vector<Level> levels()
{
    const std::string models = std::string(QUARVEL_SOURCE_DATA_DIR) + "/models/";
    return {{"lattice_d50", "", 50},          {"lattice_d100", "", 100},
            {"cube_100k", "cube", 32},        {"cube_200k", "cube", 45},
            {"cube_500k", "cube", 71},        {"bars_cube_d50", models + "bars-cube.obj", 50},
            {"torus_d50", models + "torus.ply", 50}, {"train_d50", models + "train.glb", 50}};
}

std::string openedFile;

// The settings of the level being measured, from the start camera.
viewSettings benchView;

// The level's object and detail, as the program's commands would set them.
void selectLevel(const Level &l)
{
    viewSettingsInit(&benchView);
    benchView.readout = 0; // the scene alone
    benchView.speed = benchSpeed;
    benchView.localTime = 0.0; // frozen, as at start-up: every picture the same
    benchView.drawing = VIEW_DRAW_IMMEDIATE; // the reference, whose calls are captured and replayed
    benchView.detail = l.detail;
    if (l.file.empty()) {
        benchView.object = VIEW_LATTICE;
        return;
    }
    benchView.object = VIEW_MODEL;
    benchView.model = 1;
    if (openedFile != l.file) {
        modelClose();
        modelSetDetail(l.detail);
        const bool ok = l.file == "cube" ? modelOpenMemory("cube.obj", kUnitCube, std::strlen(kUnitCube))
                                         : modelOpen(l.file.c_str());
        if (!ok) {
            std::fprintf(stderr, "model_bench: %s\n", modelLastError());
            std::exit(1);
        }
        openedFile = l.file;
    }
    if (!modelSetDetail(l.detail)) {
        std::fprintf(stderr, "model_bench: %s\n", modelLastError());
        std::exit(1);
    }
}

std::size_t objectVertices(const Level &l)
{
    return l.file.empty() ? std::size_t(864 * (l.detail + 1)) : std::size_t(3 * modelTriangleCount());
}

// The program's picture, with glFinish standing in for the buffer swap so
// that the time includes llvmpipe's rasterisation.
void picture()
{
    picturePaint(&benchView);
    glFinish();
}

void begin()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glRotated(0.0, 0.0, 9.0, 0.0);
}

// The same calls, straight to libGL.
void replayPicture(const Level &l)
{
    begin();
    glstream::replay(l.stream);
    glFinish();
}

// The same primitives without the three colours per vertex: what the
// driver's immediate mode costs for positions and normals alone.
void replayWithoutColours(const Level &l)
{
    begin();
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, l.colours[0]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, l.colours[1]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, l.colours[2]);
    std::size_t i = 0, n = 0, t = 0, v = 0;
    for (glstream::Op op : l.stream.ops) {
        switch (op) {
        case glstream::Op::CallList: glCallList(l.stream.ints[i++]); break;
        case glstream::Op::Begin: glBegin(l.stream.ints[i++]); break;
        case glstream::Op::End: glEnd(); break;
        case glstream::Op::Normal: glNormal3dv(&l.stream.normals[3 * n++]); break;
        case glstream::Op::TexCoord2f:
        case glstream::Op::TexCoord2fv: glTexCoord2fv(&l.stream.texcoords[2 * t++]); break;
        case glstream::Op::Vertex: glVertex4dv(l.stream.vertices[v++].pos); break;
        }
    }
    glFinish();
}

// The model's triangles from arrays in one call: transform, lighting and
// rasterisation alone.
void arraysPicture(const Level &l)
{
    begin();
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, l.colours[0]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, l.colours[1]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, l.colours[2]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(4, GL_DOUBLE, 0, l.pos.data());
    glNormalPointer(GL_DOUBLE, 0, l.nrm.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(l.pos.size() / 4));
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
}

// The model's GL_TRIANGLES out of the captured stream.
void extractTriangles(Level &l)
{
    std::size_t i = 0, n = 0, v = 0;
    GLenum mode = 0;
    const GLdouble *normal = nullptr;
    for (glstream::Op op : l.stream.ops) {
        switch (op) {
        case glstream::Op::CallList: ++i; break;
        case glstream::Op::Begin: mode = l.stream.ints[i++]; break;
        case glstream::Op::End: mode = 0; break;
        case glstream::Op::Normal: normal = &l.stream.normals[3 * n++]; break;
        case glstream::Op::TexCoord2f:
        case glstream::Op::TexCoord2fv: break;
        case glstream::Op::Vertex: {
            const glstream::VertexRec &r = l.stream.vertices[v++];
            if (mode != GL_TRIANGLES || !normal) break;
            if (l.pos.empty())
                for (int k = 0; k < 3; ++k) std::memcpy(l.colours[k], r.rgba[k], sizeof l.colours[k]);
            l.pos.insert(l.pos.end(), r.pos, r.pos + 4);
            l.nrm.insert(l.nrm.end(), normal, normal + 3);
            break;
        }
        }
    }
}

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

// The child: one picture of the level, its calls saved to path.
int captureRun(const std::string &name, const std::string &path)
{
    auto start = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "muboBenchCaptureBegin"));
    auto end = reinterpret_cast<int (*)(const char *)>(dlsym(RTLD_DEFAULT, "muboBenchCaptureEnd"));
    if (!start || !end) {
        std::fprintf(stderr, "model_bench --capture: capture_gl is not preloaded\n");
        return 1;
    }
    HeadlessGL gl(width, height);
    if (!gl.ok()) {
        std::fprintf(stderr, "model_bench --capture: %s\n", gl.error().c_str());
        return 1;
    }
    setUpScene();
    for (const Level &l : levels()) {
        if (l.name != name) continue;
        selectLevel(l);
        start();
        picture();
        const int rc = end(path.c_str());
        if (rc) std::fprintf(stderr, "model_bench --capture %s: %s\n", name.c_str(),
                             rc == 1 ? "the calls do not have tarv's per-vertex shape" : "cannot save");
        modelClose();
        pictureFree();
        return rc;
    }
    return 1;
}

bool capture(const Level &l, Stream &out) { return glstream::captureInChild(l.name, MUBO_BENCH_CAPTURE_LIB, out); }

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}
    std::map<std::string, std::vector<double>> seconds; // per picture, by run name
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
                seconds[r.run_name.function_name].push_back(r.real_accumulated_time / double(r.iterations));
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

// Time per vertex of the level over that of the lattice at detail 100, from
// pictures of the two one after the other, the order swapped every pair.
double pairedRatio(const Level &l, const Level &lattice, double seconds)
{
    using clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    const auto until = clock::now() + std::chrono::duration<double>(seconds);
    for (int pair = 0; pair < 6 || clock::now() < until; ++pair) {
        double t[2];
        for (int k = 0; k < 2; ++k) {
            const int side = (pair + k) % 2;
            selectLevel(side == 0 ? l : lattice);
            const auto t0 = clock::now();
            picture();
            t[side] = std::chrono::duration<double>(clock::now() - t0).count();
        }
        ratios.push_back((t[0] / double(l.vertices)) / (t[1] / double(lattice.vertices)));
    }
    return median(ratios);
}

enum Variant { Picture, Replay, NoColours, Arrays };
const char *const variantNames[] = {"picture", "no_tarv", "no_colours", "arrays"};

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
    static char smokeTime[] = "--benchmark_min_time=0.01";
    static char smokeReps[] = "--benchmark_repetitions=1";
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
        std::fprintf(stderr, "model_bench: no headless OpenGL: %s\n", gl.error().c_str());
        return 1;
    }
    std::printf("OpenGL: %s, %s\n", reinterpret_cast<const char *>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char *>(glGetString(GL_VERSION)));
    setUpScene();

    std::vector<Level> levels = ::levels();
    bool same = true;
    for (Level &l : levels) {
        selectLevel(l);
        l.vertices = objectVertices(l);
        if (l.file.empty()) continue;
        if (!capture(l, l.stream)) {
            std::fprintf(stderr, "model_bench: capturing %s failed\n", l.name.c_str());
            return 1;
        }
        extractTriangles(l);
        // The replay must give OpenGL what the program gives it.
        selectLevel(l);
        picture();
        const auto mine = gl.readPixels();
        replayPicture(l);
        const auto theirs = gl.readPixels();
        const bool equal = mine == theirs;
        same = same && equal && l.pos.size() / 4 == l.vertices;
        std::printf("%-14s %7zu vertices of the object per picture, replay pixels %s\n", l.name.c_str(), l.vertices,
                    equal ? "identical" : "DIFFERENT");
    }
    if (!same) {
        std::fprintf(stderr, "model_bench: the replay does not reproduce the picture\n");
        return 1;
    }

    for (Level &l : levels) {
        const Level *lp = &l;
        for (int v = Picture; v <= Arrays; ++v) {
            if (l.file.empty() && v != Picture) continue;
            const std::string name = std::string(variantNames[v]) + "/" + l.name;
            auto *b = benchmark::RegisterBenchmark(name.c_str(), [lp, v](benchmark::State &state) {
                selectLevel(*lp);
                for (auto _ : state) {
                    switch (v) {
                    case Picture: picture(); break;
                    case Replay: replayPicture(*lp); break;
                    case NoColours: replayWithoutColours(*lp); break;
                    default: arraysPicture(*lp); break;
                    }
                }
                state.counters["vertices/s"] =
                    benchmark::Counter(double(lp->vertices), benchmark::Counter::kIsIterationInvariantRate);
            });
            b->UseRealTime()->Unit(benchmark::kMillisecond);
            if (!smoke) b->Repetitions(3)->MinTime(0.3);
        }
    }
    SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout.flush();

    const Level *lattice = nullptr;
    for (const Level &l : levels)
        if (l.name == "lattice_d100") lattice = &l;
    std::printf("\nSummary at %dx%d, speed %.1f: median time per picture; pictures/s; ns per vertex of the\n"
                "object; ratio = time per vertex over the lattice's at detail 100, median of back-to-back\n"
                "pairs. Then where a model picture's time goes: tarv = picture - no_tarv, colours = no_tarv -\n"
                "no_colours, immediate mode = no_colours - arrays, driver = arrays (transform, light, raster).\n",
                width, height, benchSpeed);
    std::printf("%-14s %8s %8s %7s %8s %6s | %7s %7s %7s %7s\n", "level", "vertices", "ms", "pics/s", "ns/vert",
                "ratio", "tarv", "colours", "immed.", "driver");
    bool met = true, judged = false;
    for (const Level &l : levels) {
        const double t = median(reporter.seconds[std::string("picture/") + l.name]);
        if (t == 0.0) continue; // filtered out
        const double n = double(l.vertices);
        const double ratio = lattice ? pairedRatio(l, *lattice, smoke ? 0.05 : 2.0) : 0.0;
        std::printf("%-14s %8.0f %8.2f %7.1f %8.1f %6.2f", l.name.c_str(), n, t * 1e3, 1.0 / t, t / n * 1e9, ratio);
        if (!l.file.empty()) {
            const double r = median(reporter.seconds["no_tarv/" + l.name]);
            const double c = median(reporter.seconds["no_colours/" + l.name]);
            const double a = median(reporter.seconds["arrays/" + l.name]);
            std::printf(" | %5.1fms %5.1fms %5.1fms %5.1fms", (t - r) * 1e3, (r - c) * 1e3, (c - a) * 1e3, a * 1e3);
        }
        std::printf("\n");
        if (l.name == "cube_200k") {
            judged = true;
            met = 1.0 / t >= 10.0;
        }
        std::fflush(stdout);
    }
    if (judged)
        std::printf("Target, at least 10 pictures/s at 200 000 vertices (cube_200k): %s\n", met ? "met" : "MISSED");
    modelClose();
    pictureFree();
    return 0; // timing never fails the run; the checks above do
}
