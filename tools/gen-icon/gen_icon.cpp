// gen-icon: draws the program's icon, a lattice cube seen in perspective whose
// rods run through the Doppler colours, blue on the side that comes towards
// the viewer and red on the side that goes away, on a dark rounded square.
//
//   gen-icon OUTDIR          writes quarvel-sr.png (128 x 128) and
//                            quarvel-sr-16.png, -32, -48 and -64.png
//   gen-icon --check DIR     exits 0 when the PNGs in DIR show what this
//                            program draws (each channel within 2 of 255)
//   gen-icon --include FILE  writes the same images, PNG-encoded, as C arrays
//                            for the program to build in (see below)
//
// The PNGs are committed in PGL-SR/icon for the desktop entry; rerun this
// after changing the art. The program's own copy is drawn when it is built:
// FILE defines one `static const unsigned char` array per size and the macro
// QUARVEL_ICON_IMAGES, the list {bytes, count} of all of them, smallest
// first, to initialise a table of {pointer, size} records with.
// Every size is drawn afresh rather than scaled down, so the small ones get
// fewer and relatively thicker rods. Shapes are box-filtered with 8 x 8
// samples per pixel and blended in linear light, then stored as sRGB.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Vec3 {
    double x, y, z;
};
struct Vec2 {
    double x, y;
};
struct Rgb {
    double r, g, b;
};

double srgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double linearToSrgb(double c)
{
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}
Rgb hex(unsigned v)
{
    return {srgbToLinear(((v >> 16) & 255) / 255.0), srgbToLinear(((v >> 8) & 255) / 255.0),
            srgbToLinear((v & 255) / 255.0)};
}
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The Doppler ramp across the icon, from blue (approaching, left) through the
// spectrum to red (receding, right).
Rgb dopplerColour(double t)
{
    static const std::array<Rgb, 6> stops = {hex(0x3B5BFF), hex(0x18B4FF), hex(0x2EE6A0),
                                             hex(0xF5E64A), hex(0xFF9A2E), hex(0xFF3B3B)};
    t = std::clamp(t, 0.0, 1.0) * double(stops.size() - 1);
    std::size_t i = std::min<std::size_t>(std::size_t(t), stops.size() - 2);
    return mix(stops[i], stops[i + 1], t - double(i));
}

// Premultiplied linear RGBA canvas.
struct Canvas {
    int size;
    std::vector<std::array<double, 4>> px;
    explicit Canvas(int n) : size(n), px(std::size_t(n) * n, {0, 0, 0, 0}) {}
    void over(int x, int y, Rgb c, double alpha)
    {
        auto &p = px[std::size_t(y) * size + x];
        p[0] = c.r * alpha + p[0] * (1 - alpha);
        p[1] = c.g * alpha + p[1] * (1 - alpha);
        p[2] = c.b * alpha + p[2] * (1 - alpha);
        p[3] = alpha + p[3] * (1 - alpha);
    }
};

constexpr int samples = 8; // per pixel and axis

// Coverage of one pixel by a shape given as an inside test in icon units
// (0 to 1 across the icon).
template <class Inside>
double coverage(int size, int x, int y, Inside inside)
{
    int hits = 0;
    for (int sy = 0; sy < samples; ++sy)
        for (int sx = 0; sx < samples; ++sx) {
            double u = (x + (sx + 0.5) / samples) / size, v = (y + (sy + 0.5) / samples) / size;
            hits += inside(u, v);
        }
    return double(hits) / (samples * samples);
}

double segmentDistance(Vec2 p, Vec2 a, Vec2 b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

bool insideRoundedSquare(double u, double v, double margin, double radius)
{
    double lo = margin + radius, hi = 1 - margin - radius;
    double dx = std::max({lo - u, u - hi, 0.0}), dy = std::max({lo - v, v - hi, 0.0});
    return u >= margin && u <= 1 - margin && v >= margin && v <= 1 - margin && dx * dx + dy * dy <= radius * radius;
}

// The cube [-1, 1]^3 turned towards the viewer and seen in perspective, in
// camera units: x to the right, y up, `depth` larger nearer the viewer.
Vec2 projectRaw(Vec3 p, double &depth)
{
    const double yaw = -0.62, pitch = 0.45, eye = 5.0;
    double x = p.x * std::cos(yaw) + p.z * std::sin(yaw);
    double z = -p.x * std::sin(yaw) + p.z * std::cos(yaw);
    double y = p.y * std::cos(pitch) - z * std::sin(pitch);
    z = p.y * std::sin(pitch) + z * std::cos(pitch);
    depth = z;
    double f = eye / (eye - z);
    return {x * f, y * f};
}

// The same, fitted so that the whole cube fills the middle of the icon.
Vec2 project(Vec3 p, double &depth)
{
    static const std::array<double, 4> box = [] {
        std::array<double, 4> b = {1e9, 1e9, -1e9, -1e9}; // min x, min y, max x, max y
        for (int c = 0; c < 8; ++c) {
            double d;
            Vec2 q = projectRaw({c & 1 ? 1.0 : -1.0, c & 2 ? 1.0 : -1.0, c & 4 ? 1.0 : -1.0}, d);
            b = {std::min(b[0], q.x), std::min(b[1], q.y), std::max(b[2], q.x), std::max(b[3], q.y)};
        }
        return b;
    }();
    const double span = 0.70; // of the icon, for the larger of width and height
    double k = span / std::max(box[2] - box[0], box[3] - box[1]);
    Vec2 q = projectRaw(p, depth);
    return {0.5 + (q.x - (box[0] + box[2]) / 2) * k, 0.5 - (q.y - (box[1] + box[3]) / 2) * k};
}

struct Rod {
    Vec2 a, b;
    double depth;  // mean depth, for drawing back to front
    double farEnd; // depth of its farther end
};

Canvas drawIcon(int size)
{
    Canvas canvas(size);
    const double px = 1.0 / size; // one pixel in icon units

    // Background: a dark rounded square with a faint lighter rim.
    const double margin = size <= 16 ? 0.0 : 0.5 * px + 0.02, radius = 0.2;
    const Rgb top = hex(0x1B2748), bottom = hex(0x0B1024), rim = hex(0x3A4A7A);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double outer = coverage(size, x, y, [&](double u, double v) { return insideRoundedSquare(u, v, margin, radius); });
            if (outer <= 0) continue;
            double inner = coverage(size, x, y, [&](double u, double v) {
                return insideRoundedSquare(u, v, margin + std::max(px, 0.012), radius - std::max(px, 0.012));
            });
            double v = (y + 0.5) / size;
            canvas.over(x, y, rim, outer);
            if (inner > 0) canvas.over(x, y, mix(top, bottom, v), inner);
        }

    // The lattice: n points per edge (2 draws only the cube's edges).
    const int n = size <= 32 ? 2 : 3;
    std::vector<Rod> rods;
    auto coord = [&](int k) { return -1.0 + 2.0 * k / (n - 1); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int axis = 0; axis < 3; ++axis) {
                Vec3 a, b;
                if (axis == 0) { a = {-1, coord(i), coord(j)}; b = {1, coord(i), coord(j)}; }
                if (axis == 1) { a = {coord(i), -1, coord(j)}; b = {coord(i), 1, coord(j)}; }
                if (axis == 2) { a = {coord(i), coord(j), -1}; b = {coord(i), coord(j), 1}; }
                double da, db;
                Vec2 pa = project(a, da), pb = project(b, db);
                rods.push_back({pa, pb, (da + db) / 2, std::min(da, db)});
            }
    std::sort(rods.begin(), rods.end(), [](const Rod &l, const Rod &r) { return l.depth < r.depth; });
    double dmin = rods.front().depth, dmax = rods.back().depth;
    // On the small sizes the three edges that meet at the hidden far corner
    // are only hinted, so that the cube reads as a solid shape.
    double farCorner = 1e9;
    for (const Rod &r : rods) farCorner = std::min(farCorner, r.farEnd);

    // Rod widths in pixels, back to front; small icons get bolder lines.
    const double widthFront = size <= 16 ? 1.45 : size <= 32 ? 2.2 : size <= 48 ? 2.6 : size * 0.045;
    const double widthBack = widthFront * (size <= 32 ? 0.8 : 0.55);
    double left = 1, right = 0;
    for (const Rod &r : rods) left = std::min({left, r.a.x, r.b.x}), right = std::max({right, r.a.x, r.b.x});

    for (const Rod &r : rods) {
        double nearness = dmax > dmin ? (r.depth - dmin) / (dmax - dmin) : 1;
        double half = (widthBack + (widthFront - widthBack) * nearness) * px / 2;
        double bright = 0.45 + 0.55 * nearness;
        const double rodAlpha = (n == 2 && r.farEnd <= farCorner + 1e-9) ? 0.4 : 1.0;
        // A soft halo first on the larger sizes, then the rod itself.
        for (int pass = size >= 48 ? 0 : 1; pass < 2; ++pass) {
            double h = pass == 0 ? half * 2.2 : half;
            double alpha = pass == 0 ? 0.12 * nearness : rodAlpha;
            int x0 = std::max(0, int((std::min(r.a.x, r.b.x) - h) * size) - 1);
            int x1 = std::min(size - 1, int((std::max(r.a.x, r.b.x) + h) * size) + 1);
            int y0 = std::max(0, int((std::min(r.a.y, r.b.y) - h) * size) - 1);
            int y1 = std::min(size - 1, int((std::max(r.a.y, r.b.y) + h) * size) + 1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    double c = coverage(size, x, y, [&](double u, double v) { return segmentDistance({u, v}, r.a, r.b) <= h; });
                    if (c <= 0) continue;
                    double t = ((x + 0.5) / size - left) / (right - left);
                    Rgb col = dopplerColour(t);
                    col = {col.r * bright, col.g * bright, col.b * bright};
                    canvas.over(x, y, col, c * alpha);
                }
        }
    }
    return canvas;
}

std::vector<unsigned char> toSrgba(const Canvas &c)
{
    std::vector<unsigned char> out(std::size_t(c.size) * c.size * 4);
    for (std::size_t i = 0; i < c.px.size(); ++i) {
        const auto &p = c.px[i];
        double a = p[3];
        for (int k = 0; k < 3; ++k)
            out[i * 4 + k] = (unsigned char)std::lround(255 * linearToSrgb(a > 0 ? p[k] / a : 0));
        out[i * 4 + 3] = (unsigned char)std::lround(255 * std::clamp(a, 0.0, 1.0));
    }
    return out;
}

void appendBytes(png_structp png, png_bytep data, png_size_t n)
{
    auto *out = static_cast<std::vector<unsigned char> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// The PNG file's bytes into `file`, or into `memory` when `file` is null.
bool encodePng(std::FILE *file, std::vector<unsigned char> *memory, int size, const std::vector<unsigned char> &rgba)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (file) png_init_io(png, file);
    else png_set_write_fn(png, memory, appendBytes, nullptr);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB_gAMA_and_cHRM(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) png_write_row(png, rgba.data() + std::size_t(y) * size * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePng(const std::string &path, int size, const std::vector<unsigned char> &rgba)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool encoded = encodePng(f, nullptr, size, rgba);
    return std::fclose(f) == 0 && encoded;
}

bool readPng(const std::string &path, int &size, std::vector<unsigned char> &rgba)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    if (image.width != image.height) { png_image_free(&image); return false; }
    size = int(image.width);
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

struct Output {
    int size;
    const char *name;
};
const Output outputs[] = {{128, "quarvel-sr.png"},
                          {16, "quarvel-sr-16.png"},
                          {32, "quarvel-sr-32.png"},
                          {48, "quarvel-sr-48.png"},
                          {64, "quarvel-sr-64.png"}};

} // namespace

// The C arrays of --include, written beside `path` and renamed onto it
// once complete, so that a failed run leaves no half file for the build.
int writeInclude(const std::string &path)
{
    std::vector<Output> sizes(std::begin(outputs), std::end(outputs));
    std::sort(sizes.begin(), sizes.end(), [](const Output &a, const Output &b) { return a.size < b.size; });
    std::string text = "/* The program's icon, drawn by tools/gen-icon when the program was built. */\n";
    std::string list;
    for (const Output &o : sizes) {
        std::vector<unsigned char> png;
        if (!encodePng(nullptr, &png, o.size, toSrgba(drawIcon(o.size)))) {
            std::fprintf(stderr, "cannot encode the %d x %d image\n", o.size, o.size);
            return 1;
        }
        const std::string name = "quarvel_icon_" + std::to_string(o.size);
        text += "static const unsigned char " + name + "[] = {";
        for (std::size_t i = 0; i < png.size(); ++i) {
            text += i % 16 ? " " : "\n    ";
            text += std::to_string(png[i]) + ",";
        }
        text += "\n};\n";
        list += (list.empty() ? "" : ", ") + std::string("{") + name + ", sizeof " + name + "}";
    }
    text += "#define QUARVEL_ICON_IMAGES " + list + "\n";
    const std::string partial = path + ".partial";
    std::FILE *f = std::fopen(partial.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", partial.c_str());
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !written || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--include") return writeInclude(argv[2]);
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (!(argc == 2 || check)) {
        std::fprintf(stderr, "usage: gen-icon OUTDIR | gen-icon --check DIR | gen-icon --include FILE\n");
        return 2;
    }
    const std::string dir = argv[argc - 1];
    int failures = 0;
    for (const Output &o : outputs) {
        const std::string path = dir + "/" + o.name;
        const std::vector<unsigned char> drawn = toSrgba(drawIcon(o.size));
        if (!check) {
            if (!writePng(path, o.size, drawn)) { std::fprintf(stderr, "cannot write %s\n", path.c_str()); return 1; }
            std::printf("wrote %s (%d x %d)\n", path.c_str(), o.size, o.size);
            continue;
        }
        int size = 0;
        std::vector<unsigned char> stored;
        if (!readPng(path, size, stored) || size != o.size) {
            std::printf("%s: missing, unreadable or not %d x %d\n", path.c_str(), o.size, o.size);
            ++failures;
            continue;
        }
        int worst = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i) worst = std::max(worst, std::abs(int(drawn[i]) - int(stored[i])));
        std::printf("%s: largest difference %d\n", path.c_str(), worst);
        if (worst > 2) ++failures;
    }
    if (check) std::printf("%d passed, %d failed\n", int(std::size(outputs)) - failures, failures);
    return failures ? 1 : 0;
}
