// Why this exists: to show what writing costs when quarvel-render records.
// Pictures per second of recording a 1280 x 720 clip of the default scene
// (the lattice at Medium detail, 50 segments per rod, moving at 0.5 c so
// that every picture differs; the local time advances by 1 per picture and
// loops after 100), drawn headless on Mesa (EGL surfaceless, llvmpipe):
//
//   draw            drawing and reading back only: the ceiling for the rest
//   png/before      PNG sequence as quarvel-render wrote it before media:
//                   png_image_write_to_stdio with libpng's defaults, on the
//                   drawing thread, straight into the target file
//   png/after_sync  media's PNG encoding (zlib level 2, Up filter) through
//                   a SafeFile, on the drawing thread
//   png/after       the same on PngSequenceWriter's worker threads while the
//                   next picture is drawn (what quarvel-render does now)
//   video/mp4       VideoWriter, H.264 (libx264)
//   video/webm      VideoWriter, VP9 (libvpx-vp9)
//   video/*_pipe    the same as quarvel-render records a clip now: each
//                   picture read back through pixel buffers while the next
//                   is drawn, turned upright by the encoder's thread
//
// One iteration is a whole clip of 30 pictures (3 s at the default 10
// pictures a second), opened, drawn and finished, so the figures include
// starting and completing the files. Beside them, one picture encoded to
// PNG in memory both ways. Before timing, both PNG encodings of a picture
// are decoded and must give the same pixels as the picture itself.
//
// Last, the program's memory across recordings: resident memory before and
// after six MP4 clips at 3840 x 2160, once without giving the encoders'
// freed memory back and once as the program records (mediaReturnFreedMemory
// after each clip). Printed, not judged.
//
// --smoke: a short run of everything at 320 x 180 with clips of 3, for
// CTest (the memory figure with clips of 2). Other arguments go to Google
// Benchmark.
#include "headless_gl.h"
#include "media.h"
#include "picture.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

int width = 1280, height = 720, clipLength = 30;
constexpr double benchSpeed = 0.5;
std::string folder;

// The settings of the pictures: the start view, moving, looping.
viewSettings benchView;

// The program's picture, painted as its paint handler paints it, then read
// back.
std::vector<std::uint8_t> drawPicture(HeadlessGL &gl)
{
    picturePaint(&benchView);
    std::vector<std::uint8_t> pixels = gl.readPixels();
    benchView.localTime += 1.0;  // the animation timer's tick
    return pixels;
}

void setUpScene()
{
    viewSettingsInit(&benchView);
    benchView.detail = 50;
    benchView.object = VIEW_LATTICE;
    benchView.speed = benchSpeed;
    benchView.loop = 1;
    pictureInit(std::calloc(128 * 128 * 3, 1), std::calloc(128 * 128 * 3, 1), width, height);
}

// The process's resident memory, in MB (from /proc/self/statm).
double residentMB()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0.0;
    unsigned long size = 0, resident = 0;
    const int n = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return n == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0.0;
}

// Six MP4 clips of `pictures` pictures at 3840 x 2160, as the program
// records them (a picture buffer of the recording, the writer's own
// copies); with `giveBack`, the freed memory is given back after each.
bool sixLargeClips(int pictures, bool giveBack)
{
    constexpr int w = 3840, h = 2160;
    for (int clip = 0; clip < 6; ++clip) {
        std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
        VideoWriter video;
        bool ok = video.open(folder + "/large.mp4", w, h, 10.0);
        for (int i = 0; i < pictures && ok; ++i) {
            // A picture that moves, so the encoder works as on a scene.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    std::uint8_t *p = &rgba[(std::size_t(y) * w + x) * 4];
                    p[0] = std::uint8_t(x + 7 * i);
                    p[1] = std::uint8_t(y - 5 * i);
                    p[2] = std::uint8_t((x ^ y) + clip);
                    p[3] = 255;
                }
            ok = video.addPicture(rgba.data());
        }
        ok = ok && video.finish();
        if (!ok) {
            std::fprintf(stderr, "media_bench: %s\n", video.error().c_str());
            return false;
        }
        rgba = {};
        if (giveBack) mediaReturnFreedMemory();
    }
    fs::remove(folder + "/large.mp4");
    return true;
}

// quarvel-render's PNG writing before media, unchanged: RGBA to RGB, then
// libpng's simplified writer with its defaults into the opened target.
bool writePngBefore(const std::string &name, const std::vector<std::uint8_t> &rgba)
{
    FILE *file = std::fopen(name.c_str(), "wb");
    if (!file) return false;
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0, n = std::size_t(width) * height; i < n; ++i) std::memcpy(&rgb[3 * i], &rgba[4 * i], 3);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_RGB;
    bool ok = png_image_write_to_stdio(&png, file, 0, rgb.data(), 0, nullptr) != 0;
    return std::fclose(file) == 0 && ok;
}

std::vector<std::uint8_t> encodeBefore(const std::vector<std::uint8_t> &rgba)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0, n = std::size_t(width) * height; i < n; ++i) std::memcpy(&rgb[3 * i], &rgba[4 * i], 3);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_RGB;
    // Room for the largest result, so that libpng encodes once.
    std::vector<std::uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(png));
    png_alloc_size_t size = out.size();
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> decodeRgb(const std::vector<std::uint8_t> &file)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) return {};
    img.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
    return rgb;
}

std::string frameName(const char *stem, int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "/%s-%04d.png", stem, i);
    return folder + name;
}

// One clip per iteration, written by `kind`.
enum class Kind { Draw, PngBefore, PngAfterSync, PngAfter, Mp4, WebM, Mp4Pipe, WebMPipe };

void recordClips(benchmark::State &state, HeadlessGL *gl, Kind kind)
{
    for (auto _ : state) {
        bool ok = true;
        switch (kind) {
        case Kind::Draw:
            for (int i = 0; i < clipLength; ++i) benchmark::DoNotOptimize(drawPicture(*gl).data());
            break;
        case Kind::PngBefore:
            for (int i = 0; i < clipLength && ok; ++i) ok = writePngBefore(frameName("before", i), drawPicture(*gl));
            break;
        case Kind::PngAfterSync:
            for (int i = 0; i < clipLength && ok; ++i) {
                std::string error;
                const std::vector<std::uint8_t> pixels = drawPicture(*gl);
                ok = mediaWritePng(frameName("sync", i), pixels.data(), width, height, error);
            }
            break;
        case Kind::PngAfter: {
            PngSequenceWriter pngs;
            for (int i = 0; i < clipLength; ++i) pngs.submit(frameName("after", i), drawPicture(*gl), width, height);
            pngs.waitAll();
            for (const auto &r : pngs.takeFinished()) ok = ok && r.ok;
            break;
        }
        case Kind::Mp4:
        case Kind::WebM: {
            VideoWriter video;
            ok = video.open(folder + (kind == Kind::Mp4 ? "/clip.mp4" : "/clip.webm"), width, height, 10.0);
            for (int i = 0; i < clipLength && ok; ++i) ok = video.addPicture(drawPicture(*gl).data());
            ok = ok && video.finish();
            if (!ok) std::fprintf(stderr, "media_bench: %s\n", video.error().c_str());
            break;
        }
        case Kind::Mp4Pipe:
        case Kind::WebMPipe: {
            VideoWriter video;
            ok = video.open(folder + (kind == Kind::Mp4Pipe ? "/pipe.mp4" : "/pipe.webm"), width, height, 10.0);
            {
                ClipReadback readback(video);
                for (int i = 0; i < clipLength && ok; ++i) {
                    picturePaint(&benchView);
                    ok = readback.add();
                    benchView.localTime += 1.0;
                }
                ok = ok && readback.flush();
            }
            ok = ok && video.finish();
            if (!ok) std::fprintf(stderr, "media_bench: %s\n", video.error().c_str());
            break;
        }
        }
        if (!ok) {
            state.SkipWithError("writing failed");
            break;
        }
    }
    state.counters["pictures/s"] = benchmark::Counter(clipLength, benchmark::Counter::kIsIterationInvariantRate);
}

// Collects every run for the summary while the console shows them as usual.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}
    std::map<std::string, std::vector<double>> secondsPerIteration;  // by run name, all repetitions
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
                secondsPerIteration[r.run_name.function_name].push_back(r.real_accumulated_time / double(r.iterations));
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

} // namespace

int main(int argc, char **argv)
{
    bool smoke = false;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else args.push_back(argv[i]);
    }
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char smokeTime[] = "--benchmark_min_time=0.001";
    static char smokeReps[] = "--benchmark_repetitions=1";
    args.insert(args.begin() + 1, interleave);
    if (smoke) {
        width = 320;
        height = 180;
        clipLength = 3;
        args.push_back(smokeTime);
        args.push_back(smokeReps);
    }
    int bargc = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&bargc, args.data());
    if (benchmark::ReportUnrecognizedArguments(bargc, args.data())) return 1;

    std::string tmpl = (fs::temp_directory_path() / "media-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("media_bench: mkdtemp");
        return 1;
    }
    folder = tmpl;
    HeadlessGL gl(width, height);
    if (!gl.ok()) {
        std::fprintf(stderr, "media_bench: no headless OpenGL: %s\n", gl.error().c_str());
        return 1;
    }
    std::printf("OpenGL: %s; %u processors\n", reinterpret_cast<const char *>(glGetString(GL_RENDERER)),
                std::max(1u, std::thread::hardware_concurrency()));
    setUpScene();

    // The faster encoding must not change a pixel.
    const std::vector<std::uint8_t> picture = drawPicture(gl);
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < picture.size(); i += 4) rgb.insert(rgb.end(), &picture[i], &picture[i] + 3);
    std::string why;
    const std::vector<std::uint8_t> before = encodeBefore(picture);
    const std::vector<std::uint8_t> after = mediaEncodePng(picture.data(), width, height, why);
    const bool same = decodeRgb(before) == rgb && decodeRgb(after) == rgb;
    std::printf("PNG of one picture: %zu bytes before, %zu after (%.2fx); decoded pixels %s\n", before.size(),
                after.size(), double(after.size()) / double(before.size()), same ? "identical" : "DIFFERENT");
    if (!same) {
        std::fprintf(stderr, "media_bench: the encodings do not give back the picture\n");
        fs::remove_all(folder);
        return 1;
    }

    const struct {
        const char *name;
        Kind kind;
    } clips[] = {{"draw", Kind::Draw},         {"png/before", Kind::PngBefore}, {"png/after_sync", Kind::PngAfterSync},
                 {"png/after", Kind::PngAfter}, {"video/mp4", Kind::Mp4},       {"video/webm", Kind::WebM},
                 {"video/mp4_pipe", Kind::Mp4Pipe}, {"video/webm_pipe", Kind::WebMPipe}};
    for (const auto &c : clips) {
        const Kind kind = c.kind;
        auto *b = benchmark::RegisterBenchmark(c.name, [&gl, kind](benchmark::State &s) { recordClips(s, &gl, kind); });
        b->UseRealTime()->Unit(benchmark::kMillisecond);
        if (!smoke) b->Repetitions(3)->MinTime(1.0);
    }
    for (int side = 0; side < 2; ++side) {
        auto *b = benchmark::RegisterBenchmark(side ? "encode/after" : "encode/before", [&picture, side](benchmark::State &s) {
            std::string error;
            for (auto _ : s) {
                auto out = side ? mediaEncodePng(picture.data(), width, height, error) : encodeBefore(picture);
                benchmark::DoNotOptimize(out.data());
            }
            s.counters["pictures/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
        });
        b->UseRealTime()->Unit(benchmark::kMillisecond);
        if (!smoke) b->Repetitions(3)->MinTime(0.5);
    }

    SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout.flush();

    auto rate = [&](const std::string &name, double perIteration) {
        const double t = median(reporter.secondsPerIteration[name]);
        return t > 0 ? perIteration / t : 0.0;
    };
    std::printf("\nSummary at %dx%d, clips of %d pictures (median over the repetitions):\n", width, height,
                clipLength);
    const double drawRate = rate("draw", clipLength);
    for (const auto &c : clips) {
        const double r = rate(c.name, clipLength);
        if (r > 0)
            std::printf("  %-15s %7.1f pictures/s %6.1f ms a picture  %5.0f%% of drawing alone%s\n", c.name, r,
                        1e3 / r, 100 * r / drawRate,
                        c.kind == Kind::Mp4Pipe && width == 1280 && height == 720 ? "  (aim <= 20 ms on 4 cores)" : "");
    }
    const double pngBefore = rate("png/before", clipLength), pngAfter = rate("png/after", clipLength);
    const double pngSync = rate("png/after_sync", clipLength);
    const double encBefore = rate("encode/before", 1), encAfter = rate("encode/after", 1);
    if (pngBefore > 0 && pngAfter > 0)
        std::printf("  PNG sequence after / before: %.2fx (%.2fx from the encoding alone, on one thread)\n",
                    pngAfter / pngBefore, pngSync / pngBefore);
    if (encBefore > 0 && encAfter > 0)
        std::printf("  PNG encoding of one picture: %.1f ms before, %.1f ms after: %.2fx\n", 1e3 / encBefore,
                    1e3 / encAfter, encAfter / encBefore);

    // Memory across large recordings, side by side in this run.
    const int largePictures = smoke ? 2 : 10;
    const double start = residentMB();
    if (!sixLargeClips(largePictures, false)) return 1;
    const double kept = residentMB();
    mediaReturnFreedMemory();
    const double givenBack = residentMB();
    if (!sixLargeClips(largePictures, true)) return 1;
    const double asProgram = residentMB();
    std::printf("\nResident memory, six 3840x2160 MP4 clips of %d pictures:\n"
                "  before %.0f MB; after, freed memory kept %.0f MB; given back then %.0f MB;\n"
                "  six more, given back after each clip (as the program records) %.0f MB\n",
                largePictures, start, kept, givenBack, asProgram);
    pictureFree();
    fs::remove_all(folder);
    return 0;
}
