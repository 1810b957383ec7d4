// Soak of the animation: TICKS ticks (default 10,000) of the real paint path
// on headless Mesa (EGL surfaceless, 640 x 480, no X server), each as the
// program's timer makes it: one unit more of local time, then one picture by
// picturePaint from the viewer's settings, finished by the driver. The
// settings keep every part of the paint path busy: the lattice moving at
// 0.6 c with its texture, the time loop (so the scene winds back to 0 every
// hundred ticks), the readout and the colour legend. Prints the memory (RSS
// and heap in use) after the first picture, after every tenth of the run
// and at the end, and the time per picture in the first and the last
// thousand ticks. Mesa's drawing takes and gives back buffers of a few MiB,
// so a single reading can be off by that much either way: growth shows as a
// trend down the column, not as the difference of two readings.
//
//   build/bench/soak/animation_soak [TICKS]
//
// Run by hand; the test suite only builds it.
#include "LoadBitmap.h"
#include "headless_gl.h"
#include "mubo.h"
#include "picture.h"
#include "soak_support.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct Reading {
    long rssKiB, heapKiB;
};
Reading read() { return {residentKiB(), heapInUseKiB()}; }

} // namespace

int main(int argc, char **argv)
{
    const long ticks = argc > 1 ? std::max(1L, std::atol(argv[1])) : 10000;
    HeadlessGL gl(640, 480);
    if (!gl.ok()) {
        std::fprintf(stderr, "animation_soak: no headless OpenGL: %s\n", gl.error().c_str());
        return 1;
    }
    const std::string data = QUARVEL_DATA_DIR;
    pictureInit(LoadBitmap((data + "/object.tex").c_str()), LoadBitmap((data + "/grass.tex").c_str()), gl.width(),
                gl.height());
    viewSettings view;
    viewSettingsInit(&view);
    view.speed = 0.6;
    view.texture = 1;
    view.loop = 1;
    view.readout = 1;
    view.legend = 1;

    picturePaint(&view);
    glFinish();
    const Reading start = read();
    const long window = std::min(ticks, 1000L);
    Clock::duration first{}, last{};
    unsigned wraps = 0;
    std::printf("%10s %12s %12s\n", "ticks", "RSS (MiB)", "heap (MiB)");
    std::printf("%10d %12.1f %12.1f\n", 0, start.rssKiB / 1024.0, start.heapKiB / 1024.0);
    for (long t = 0; t < ticks; ++t) {
        const auto t0 = Clock::now();
        view.localTime = view.localTime + 1.0; // the timer's tick
        const double before = view.localTime;
        picturePaint(&view);
        glFinish();
        const auto took = Clock::now() - t0;
        if (view.localTime < before) ++wraps;
        if (t < window) first += took;
        if (t >= ticks - window) last += took;
        if ((t + 1) % std::max(1L, ticks / 10) == 0 && t + 1 < ticks) {
            const Reading r = read();
            std::printf("%10ld %12.1f %12.1f\n", t + 1, r.rssKiB / 1024.0, r.heapKiB / 1024.0);
        }
    }
    const Reading end = read();
    std::printf("%10ld %12.1f %12.1f\n", ticks, end.rssKiB / 1024.0, end.heapKiB / 1024.0);
    const GLenum error = glGetError();
    pictureFree();

    auto ms = [&](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / double(window); };
    std::printf("Animation soak: %ld ticks of picturePaint on headless Mesa (640 x 480), the time wound back %u times\n",
                ticks, wraps);
    std::printf("%-22s %12s %12s %12s %14s\n", "", "start", "end", "change", "per tick");
    std::printf("%-22s %12.1f %12.1f %+12.1f %10.1f bytes\n", "resident memory (MiB)", start.rssKiB / 1024.0,
                end.rssKiB / 1024.0, (end.rssKiB - start.rssKiB) / 1024.0,
                1024.0 * double(end.rssKiB - start.rssKiB) / double(ticks));
    std::printf("%-22s %12.1f %12.1f %+12.1f %10.1f bytes\n", "heap in use (MiB)", start.heapKiB / 1024.0,
                end.heapKiB / 1024.0, (end.heapKiB - start.heapKiB) / 1024.0,
                1024.0 * double(end.heapKiB - start.heapKiB) / double(ticks));
    std::printf("time per picture: %.2f ms in the first %ld ticks, %.2f ms in the last %ld (ratio %.2f)\n", ms(first),
                window, ms(last), window, ms(last) / ms(first));
    if (error != GL_NO_ERROR) std::printf("OpenGL error 0x%04x at the end\n", error);
    return error == GL_NO_ERROR ? 0 : 1;
}
