// The memory estimate of quarvel-render; see render_memory.h.
#include "render_memory.h"

#include "media.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

constexpr double kBase = 128.0 * 1024 * 1024;
constexpr double kDrawPerPixel = 16; // framebuffer, depth, the read-back copy
constexpr double kPngPerPixel = 4;   // one picture waiting or being encoded
constexpr double kMp4PerPixel = 30;
constexpr double kWebMPerPixel = 140;

double pixels(const RenderOptions &o) { return double(o.width) * double(o.height); }

bool writesPngs(const RenderOptions &o) { return o.video.empty() || o.outputGiven; }

double clipPerPixel(const RenderOptions &o)
{
    switch (mediaVideoFormatOf(o.video)) {
    case VideoFormat::Mp4: return kMp4PerPixel;
    case VideoFormat::WebM: return kWebMPerPixel;
    case VideoFormat::None: return 0;
    }
    return 0;
}

// Pictures in hand with `threads` writers: twice the threads wait, one more
// is drawn meanwhile; never more than the sequence has.
double pngPictures(const RenderOptions &o, int threads) { return std::min<double>(o.frames, 2.0 * threads + 1); }

double estimateWith(const RenderOptions &o, int threads)
{
    double perPixel = kDrawPerPixel + clipPerPixel(o);
    if (writesPngs(o)) perPixel += kPngPerPixel * pngPictures(o, threads);
    return kBase + perPixel * pixels(o);
}

// The writer's own choice of threads: one per processor, at most 8.
int defaultThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return int(std::clamp(n, 1u, 8u));
}

} // namespace

int renderPngThreads(const RenderOptions &opts)
{
    int threads = defaultThreads();
    while (threads > 1 && estimateWith(opts, threads) > kRenderMemoryLimit) --threads;
    return threads;
}

double renderMemoryEstimate(const RenderOptions &opts) { return estimateWith(opts, renderPngThreads(opts)); }

std::string renderMemoryRefusal(const RenderOptions &opts)
{
    const double need = renderMemoryEstimate(opts);
    if (need <= kRenderMemoryLimit) return "";
    const char *what = opts.video.empty() ? "PNG pictures"
                       : mediaVideoFormatOf(opts.video) == VideoFormat::WebM ? "a WebM clip"
                                                                              : "an MP4 clip";
    char line[256];
    std::snprintf(line, sizeof line,
                  "--size %dx%d: %s of this size would need about %.1f GiB of memory, more than the %.0f GiB "
                  "that quarvel-render takes at most",
                  opts.width, opts.height, what, need / (1024.0 * 1024 * 1024), kRenderMemoryLimit / (1024.0 * 1024 * 1024));
    return line;
}
