// quarvel-render: draws Quarvel - SR's scene without a window and writes PNG
// files. It exists so that pictures of the real renderer on the real driver
// can be made and checked by tests, scripts and people without a display.
//
// It does what the program does: the same start-up (both texture files
// read with LoadBitmap and handed to pictureInit), the settings that the
// program's commands make, and each picture painted by picturePaint, as
// the program's paint handler paints it. Only the surface
// differs: an EGL surfaceless context drawing into a framebuffer object
// (HeadlessGL) instead of a window, and a PNG file instead of a swap.
#include "render_options.h"

#include "LoadBitmap.h"
#include "headless_gl.h"
#include "picture.h"

#include <GL/gl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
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

// Writes the top-down RGBA picture as an RGB PNG to an open file, which it
// closes. The window shows no alpha, so none is written.
bool writePng(FILE *file, const std::string &name, const std::vector<std::uint8_t> &rgba, int w, int h)
{
    std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
    for (std::size_t i = 0, n = std::size_t(w) * h; i < n; ++i) std::memcpy(&rgb[3 * i], &rgba[4 * i], 3);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(w);
    png.height = png_uint_32(h);
    png.format = PNG_FORMAT_RGB;
    bool ok = png_image_write_to_stdio(&png, file, 0, rgb.data(), 0, nullptr) != 0;
    if (!ok) std::fprintf(stderr, "%s: cannot write \"%s\": %s\n", kProgram, name.c_str(), png.message);
    if (std::fclose(file) != 0 && ok) {
        std::fprintf(stderr, "%s: cannot write \"%s\": %s\n", kProgram, name.c_str(), std::strerror(errno));
        ok = false;
    }
    return ok;
}

FILE *openOutput(const std::string &name)
{
    FILE *f = std::fopen(name.c_str(), "wb");
    if (!f) std::fprintf(stderr, "%s: cannot write \"%s\": %s\n", kProgram, name.c_str(), std::strerror(errno));
    return f;
}

// The settings the program's menu and dialogs would have made. The Speed
// Control sets the speed with the world at rest; choosing the object as the
// frame at rest then swaps the roles and negates it.
viewSettings viewFromOptions(const RenderOptions &opts)
{
    viewSettings view;
    viewSettingsInit(&view);
    for (int i = 0; i < 3; ++i) {
        view.pos[i] = opts.pos[i];
        view.rotAxis[i] = opts.axis[i];
    }
    view.angle = opts.angle;
    view.restFrame = opts.objectAtRest ? VIEW_OBJECT_AT_REST : VIEW_WORLD_AT_REST;
    view.object = opts.sphere ? VIEW_SPHERE : VIEW_LATTICE;
    view.detail = opts.detail;
    view.fog = opts.fog;
    view.texture = opts.texture;
    view.narrowDoppler = opts.narrowDoppler;
    view.speed = opts.objectAtRest ? -opts.speed : opts.speed;
    view.localTime = opts.time;
    view.loop = opts.loop;
    view.readout = opts.readout;
    view.legend = opts.legend;
    view.restShape = opts.restShape;
    view.effects = opts.effects;
    return view;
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
        std::fprintf(stderr, "%s: %s (try --help)\n", kProgram, error.c_str());
        return 2;
    case ParseResult::Ok:
        break;
    }

    // Find out that the output cannot be written before spending time on
    // drawing: the first file is opened now and written when its picture is.
    const std::string first = frameFileName(opts.output, 0, opts.frames);
    FILE *out = openOutput(first);
    if (!out) return 1;

    HeadlessGL gl(opts.width, opts.height);
    if (!gl.ok()) {
        std::fprintf(stderr, "%s: no OpenGL: %s\n", kProgram, gl.error().c_str());
        std::fclose(out);
        std::remove(first.c_str());
        return 1;
    }
    // The program's start-up from the reading of the textures on.
    pictureInit(LoadBitmap(texturePath(opts, "object.tex").c_str()),
                LoadBitmap(texturePath(opts, "grass.tex").c_str()), opts.width, opts.height);
    viewSettings view = viewFromOptions(opts);

    int status = 0;
    for (int i = 0; i < opts.frames; ++i) {
        const std::string name = frameFileName(opts.output, i, opts.frames);
        if (i > 0 && !(out = openOutput(name))) {
            status = 1;
            break;
        }
        const double ct = view.localTime;
        picturePaint(&view);
        if (!writePng(out, name, gl.readPixels(), opts.width, opts.height)) {
            status = 1;
            break;
        }
        std::printf("%s: wrote %s (ct = %g)\n", kProgram, name.c_str(), ct);
        // The animation timer's tick, with --step in place of 1.0.
        view.localTime = view.localTime + opts.step;
    }
    pictureFree();
    return status;
}
