// quarvel-render: draws Quarvel - SR's scene without a window and writes PNG
// files. It exists so that pictures of the real renderer on the real driver
// can be made and checked by tests, scripts and people without a display.
//
// It does what the program does: the same start-up (both texture files
// read with LoadBitmap and handed to pictureInit), the settings that the
// program's commands make, and each picture painted by picturePaint, as
// the program's paint handler paints it. Only the surface
// differs: an EGL surfaceless context drawing into a framebuffer object
// (HeadlessGL) instead of a window, and a PNG file or a picture of a video
// clip instead of a swap. Files are written through media (safe writing:
// complete or not at all), PNG sequences on worker threads while the next
// picture is drawn.
#include "render_options.h"
#include "render_progress.h"

#include "LoadBitmap.h"
#include "diagram.h"
#include "outside_text.h"
#include "render_memory.h"
#include "headless_gl.h"
#include "media.h"
#include "model.h"
#include "picture.h"
#include "probe.h"

#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

const char *kProgram = "quarvel-render";

// The folder that holds this executable, "" if it cannot be told.
std::string executableDir()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = '\0';
    std::string path = buf;
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Where a texture file is read from: in --data-dir if given; else the
// current folder, as the program does, then the data folder staged beside
// the build's bin/ or installed beside bin/ (both <exe>/../share/quarvel-sr).
// If the file is in none of them, the current folder's name is used, so
// LoadBitmap's message names the place the program itself would read.
std::string texturePath(const RenderOptions &opts, const char *name)
{
    if (!opts.dataDir.empty()) return opts.dataDir + "/" + name;
    if (exists(name)) return name;
    std::string exeDir = executableDir();
    if (!exeDir.empty()) {
        std::string staged = exeDir + "/../share/quarvel-sr/" + name;
        if (exists(staged)) return staged;
    }
    return name;
}

// The spacetime diagram of `view` into `path`, SVG or PNG by its name, with
// the probed pixels' points highlighted.
bool writeDiagram(const std::string &path, const viewSettings &view, const std::vector<pictureProbe> &probes,
                  int width, int height, std::string &error)
{
    diagramGeometry geometry = diagramCompute(view);
    for (const pictureProbe &p : probes) {
        if (p.what == PROBE_NOTHING) continue;
        // The ground moves when the object rests.
        const bool moving = p.what == PROBE_MOVING || (p.what == PROBE_GROUND && view.restFrame == VIEW_OBJECT_AT_REST);
        diagramAddProbe(geometry, p.event, moving ? view.speed : 0.0);
    }
    const diagramDrawing drawing = diagramLayout(geometry);
    if (diagramFormatOf(path) == DiagramFormat::Png) {
        const std::vector<std::uint8_t> rgba = diagramRaster(drawing, width, height);
        return mediaWritePng(path, rgba.data(), width, height, error);
    }
    const std::string svg = diagramSvg(drawing);
    SafeFile file;
    if (file.open(path) && file.write(svg.data(), svg.size()) && file.commit()) return true;
    error = file.error();
    return false;
}

// Whether the folder that `target` is written into is still there: one
// removed under a long render is noticed at the next picture, not when the
// last one is written.
bool folderThere(const std::string &target)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int main(int argc, char **argv)
{
    RenderOptions opts;
    std::string error;
    switch (parseRenderOptions(argc, argv, opts, error)) {
    case ParseResult::Help:
        std::fputs(renderUsage(kProgram).c_str(), stdout);
        return 0;
    case ParseResult::Version:
        std::fputs(renderVersion(kProgram).c_str(), stdout);
        return 0;
    case ParseResult::Error:
        std::fprintf(stderr, "%s: %s (try --help)\n", kProgram, terminalLine(error).c_str());
        return 2;
    case ParseResult::Ok:
        break;
    }
    if (const std::string refused = renderMemoryRefusal(opts); !refused.empty()) {
        std::fprintf(stderr, "%s: %s (try --help)\n", kProgram, refused.c_str());
        return 2;
    }

    for (const std::string &w : opts.warnings) std::fprintf(stderr, "%s: %s\n", kProgram, terminalLine(w).c_str());

    // A signal (Ctrl+C, kill) removes the files being written.
    mediaRemoveTemporariesOnSignal();

    // A model that cannot be read is refused before any file is begun.
    if (!opts.model.empty()) {
        modelSetDetail(opts.detail);
        modelSetPlacement(opts.realSize ? MODEL_PLACE_REAL_SIZE : MODEL_PLACE_FIT);
        if (!modelOpen(opts.model.c_str())) {
            // A model a scene named is told as that scene's field.
            const std::string from = opts.modelScene.empty() ? "" : "scene \"" + shownName(opts.modelScene) + "\": model: ";
            std::fprintf(stderr, "%s: %s%s\n", kProgram, terminalLine(from).c_str(), terminalLine(modelLastError()).c_str());
            return 1;
        }
    }

    // A motion the object cannot make (its horizon, a rim at c) is refused
    // before any file is begun.
    if (const viewSettings asked = renderViewSettings(opts); const char *why = viewMotionWhyNot(&asked)) {
        if (why[0]) {
            std::fprintf(stderr, "%s: %s\n", kProgram, why);
            modelClose();
            return 2;
        }
    }

    // Find out that the output cannot be written before spending time on
    // drawing: the clip is started now, and the first PNG file is created
    // beside its place and removed again.
    const bool recording = !opts.video.empty();
    // The diagram alone replaces the picture; with -o or --video it goes beside.
    const bool writingPngs = opts.outputGiven || (!recording && opts.diagram.empty());
    VideoWriter video;
    if (recording && !video.open(opts.video, opts.width, opts.height, opts.fps)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, video.error().c_str());
        return 1;
    }
    if (writingPngs) {
        SafeFile probe;
        if (!probe.open(frameFileName(opts.output, 0, opts.frames))) {
            std::fprintf(stderr, "%s: %s\n", kProgram, probe.error().c_str());
            return 1;
        }
    }

    // The diagram of the first picture's settings; with probes, once the
    // first picture is drawn and probed, so it can show their points.
    auto diagram = [&](const std::vector<pictureProbe> &probes) {
        if (!writeDiagram(opts.diagram, renderViewSettings(opts), probes, opts.width, opts.height, error)) {
            std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
            return false;
        }
        std::printf("%s: wrote %s (diagram, ct = %g)\n", kProgram, opts.diagram.c_str(), opts.time);
        return true;
    };
    if (!opts.diagram.empty() && opts.probes.empty()) {
        if (!diagram({})) return 1;
        if (!writingPngs && !recording) {
            modelClose();
            return 0;
        }
    }

    HeadlessGL gl(opts.width, opts.height);
    if (!gl.ok()) {
        std::fprintf(stderr, "%s: no OpenGL: %s\n", kProgram, gl.error().c_str());
        return 1;
    }
    // The program's start-up from the reading of the textures on.
    pictureInit(LoadBitmap(texturePath(opts, "object.tex").c_str()),
                LoadBitmap(texturePath(opts, "grass.tex").c_str()), opts.width, opts.height);
    viewSettings view = renderViewSettings(opts);
    // A drawing the context cannot give is said, not silently replaced.
    if (const char *why = pictureDrawingWhyNotFor(&view); why[0]) {
        std::fprintf(stderr, "%s: cannot draw so: %s\n", kProgram, why);
        return 1;
    }

    int status = 0;
    RenderProgress progress(kProgram, opts.frames, isatty(STDERR_FILENO));
    PngSequenceWriter pngs(renderPngThreads(opts));
    std::deque<double> pngTimes;  // ct of each PNG not yet reported, in order
    int written = 0;
    // Reports the PNG files finished so far, in order; false at a failure.
    auto reportPngs = [&](bool wait) {
        if (wait) pngs.waitAll();
        for (const PngSequenceWriter::Result &r : pngs.takeFinished()) {
            const double ct = pngTimes.front();
            pngTimes.pop_front();
            if (!r.ok) {
                if (status == 0) progress.say(std::string(kProgram) + ": " + r.error, stderr);
                status = 1;
                continue;
            }
            char line[64];
            std::snprintf(line, sizeof line, " (ct = %g)", ct);
            progress.say(std::string(kProgram) + ": wrote " + r.path + line);
            ++written;
        }
        return status == 0;
    };
    // A clip alone is read back through buffers while the next picture is
    // drawn; beside PNG files each picture is read at once, for both.
    std::unique_ptr<ClipReadback> readback;
    if (recording && !writingPngs) readback = std::make_unique<ClipReadback>(video);
    auto readbackFailed = [&] {
        progress.say(std::string(kProgram) + ": " + video.error(), stderr);
        status = 1;
    };
    const double firstCt = view.localTime;
    double lastCt = firstCt;
    for (int i = 0; i < opts.frames && status == 0; ++i) {
        for (const std::string *out : {writingPngs ? &opts.output : nullptr, recording ? &opts.video : nullptr})
            if (out && !folderThere(*out)) {
                progress.say(std::string(kProgram) + ": the folder of \"" + terminalLine(*out) +
                                 "\" is gone: stopped at picture " + std::to_string(i + 1) + " of " +
                                 std::to_string(opts.frames),
                             stderr);
                status = 1;
            }
        if (status != 0) break;
        const double ct = view.localTime;
        lastCt = ct;
        picturePaint(&view);
        std::vector<std::uint8_t> pixels;
        if (readback) {
            if (!readback->add()) {
                readbackFailed();
                break;
            }
        } else {
            pixels = gl.readPixels();
        }
        // The picture is read: the probes may draw over it.
        std::vector<pictureProbe> probed;
        for (const RenderOptions::Pixel &p : opts.probes) {
            pictureProbe probe;
            pictureProbeAt(&view, ct, opts.width, opts.height, p.x, p.y, &probe);
            char line[1024];
            pictureProbeJson(&probe, line, sizeof line);
            progress.say(line);
            probed.push_back(probe);
        }
        if (i == 0 && !opts.diagram.empty() && !opts.probes.empty() && !diagram(probed)) {
            status = 1;
            break;
        }
        if (recording && !readback && !video.addPicture(pixels.data())) {
            progress.say(std::string(kProgram) + ": " + video.error(), stderr);
            status = 1;
            break;
        }
        if (writingPngs) {
            pngTimes.push_back(ct);
            pngs.submit(frameFileName(opts.output, i, opts.frames), std::move(pixels), opts.width, opts.height);
            if (!reportPngs(false)) break;
        }
        progress.update(writingPngs ? written : i + 1);
        // The animation timer's tick, with --step in place of 1.0.
        view.localTime = view.localTime + opts.step;
    }
    if (readback && status == 0 && !readback->flush()) readbackFailed();
    readback.reset();
    if (status != 0) pngs.cancel();
    reportPngs(true);
    if (recording) {
        if (status == 0 && video.finish()) {
            char line[96];
            std::snprintf(line, sizeof line, " (%d picture%s, ct = %g to %g)", video.pictures(),
                          video.pictures() == 1 ? "" : "s", firstCt, lastCt);
            progress.say(std::string(kProgram) + ": wrote " + opts.video + line);
        } else {
            if (status == 0) progress.say(std::string(kProgram) + ": " + video.error(), stderr);
            video.cancel();
            status = 1;
        }
    }
    if (status == 0) progress.update(opts.frames);
    pictureFree();
    modelClose();
    return status;
}
