// quarvel-gen-textures: makes the two texture files that Quarvel - SR ships,
// data/object.tex and data/grass.tex, from nothing but a fixed seed.
//
// Usage: quarvel-gen-textures OUTDIR [--preview PNGDIR]
//
// The file format is LoadBitmap's: a 20-byte header (ours holds an ASCII tag,
// zero-padded), then 128 rows of 128 pixels, 3 bytes each in the order blue,
// green, red, the first row at texture coordinate t = 0.
//
// Determinism: the only randomness is an integer hash of a fixed seed, and
// the arithmetic is +, -, *, / and sqrt on doubles (all correctly rounded in
// IEEE 754, and the project builds with -ffp-contract=off), so every build on
// every machine writes the same bytes. tests/texture checks that the output
// still equals the committed files.
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 128;        // texels per side, fixed by the format
constexpr int kHeaderBytes = 20;  // uninterpreted by the reader
constexpr std::uint32_t kSeed = 0x51A7E5u;

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
int wrap(int v) { return ((v % kSize) + kSize) % kSize; }

// An image of kSize x kSize colours in 0..1, row y = texture row y.
struct Image {
    std::vector<Rgb> px = std::vector<Rgb>(kSize * kSize, Rgb{0, 0, 0});
    Rgb &at(int x, int y) { return px[wrap(y) * kSize + wrap(x)]; }
    // "Over" blend with coverage alpha; coordinates wrap so the image tiles.
    void blend(int x, int y, Rgb c, double alpha)
    {
        Rgb &d = at(x, y);
        d = mix(d, c, clamp01(alpha));
    }
};

// lowbias32 (Chris Wellons): a well-mixed 32-bit integer hash.
std::uint32_t hash32(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

std::uint32_t hash3(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    return hash32(a ^ hash32(b ^ hash32(c ^ kSeed)));
}

// Uniform in [0, 1) from a hash.
double unit(std::uint32_t h) { return double(h >> 8) * (1.0 / 16777216.0); }

// A sequential generator for the strokes, seeded from the same seed.
class Rng {
public:
    explicit Rng(std::uint32_t stream) : state_(hash32(stream ^ kSeed)) {}
    double next() { return unit(hash32(state_++ * 0x9E3779B9u + 0x632BE5ABu)); }
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }

private:
    std::uint32_t state_;
};

// Value noise on a period x period lattice over the whole image, so it tiles.
double tileNoise(double x, double y, int period, std::uint32_t layer)
{
    const double cell = double(kSize) / period;
    double u = x / cell, v = y / cell;
    int i0 = int(u), j0 = int(v);
    double fu = u - i0, fv = v - j0;
    int i1 = (i0 + 1) % period, j1 = (j0 + 1) % period;
    i0 %= period;
    j0 %= period;
    auto corner = [&](int i, int j) { return unit(hash3(layer, std::uint32_t(i), std::uint32_t(j))); };
    double su = fu * fu * (3.0 - 2.0 * fu), sv = fv * fv * (3.0 - 2.0 * fv);
    double top = corner(i0, j0) + (corner(i1, j0) - corner(i0, j0)) * su;
    double bot = corner(i0, j1) + (corner(i1, j1) - corner(i0, j1)) * su;
    return top + (bot - top) * sv;
}

// Fractal sum of tiling noise, roughly 0..1.
double fbm(double x, double y, std::uint32_t layer)
{
    return 0.45 * tileNoise(x, y, 4, layer) + 0.28 * tileNoise(x, y, 8, layer + 1) +
           0.17 * tileNoise(x, y, 16, layer + 2) + 0.10 * tileNoise(x, y, 32, layer + 3);
}

// --- Grass ----------------------------------------------------------------
// The ground shows the image once across a 12.5-unit strip and four times
// along its 200 units, seen at a grazing angle from 12.5 units up, so on the
// screen a texel is about as tall as it is wide and the t axis points away
// from the camera. Blades therefore run along t, root at the lower t.

void drawBlade(Image &img, double x0, double y0, double length, double slant, double bend, double width,
               Rgb root, Rgb tip, double opacity)
{
    const int rows = int(length);
    for (int j = 0; j <= rows; ++j) {
        double t = double(j) / length;
        double cx = x0 + (slant * t + bend * t * t) * length;
        double hw = 0.5 * width * (1.0 - 0.75 * t);  // tapers to a point
        Rgb c = mix(root, tip, t);
        int y = int(y0) + j;
        for (int ix = int(cx - hw) - 2; ix <= int(cx + hw) + 2; ++ix) {
            double d = (ix + 0.5) - cx;
            if (d < 0) d = -d;
            double coverage = clamp01(hw + 0.5 - d);
            if (coverage > 0.0) img.blend(ix, y, c, coverage * opacity);
        }
    }
}

Image makeGrass()
{
    Image img;
    // Soil and matted undergrowth: dark greens with patches of a warmer,
    // drier tone and of a bluer, lusher one.
    const Rgb deep{0.13, 0.30, 0.07}, mid{0.30, 0.55, 0.14}, dry{0.52, 0.58, 0.20}, lush{0.12, 0.46, 0.20};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double n = fbm(x, y, 10);
            double dryness = clamp01((fbm(x, y, 20) - 0.52) * 4.0);
            double lushness = clamp01((fbm(x, y, 30) - 0.55) * 4.0);
            Rgb c = mix(deep, mid, clamp01((n - 0.25) * 2.0));
            c = mix(c, dry, 0.55 * dryness);
            c = mix(c, lush, 0.5 * lushness);
            img.at(x, y) = c;
        }

    // Blades: each with a soft shadow one texel beside it, then the blade
    // itself, darker at the root and lit at the tip.
    const Rgb bladeTips[] = {{0.55, 0.86, 0.30}, {0.42, 0.78, 0.22}, {0.66, 0.88, 0.36},
                             {0.36, 0.70, 0.26}, {0.74, 0.82, 0.34}};
    Rng rng(1);
    for (int i = 0; i < 1500; ++i) {
        double x0 = rng.range(0, kSize), y0 = rng.range(0, kSize);
        double length = rng.range(5.0, 15.0);
        double slant = rng.range(-0.30, 0.30);
        double bend = rng.range(-0.25, 0.25);
        double width = rng.range(1.0, 2.2);
        Rgb tip = bladeTips[int(rng.next() * 5.0)];
        double light = rng.range(0.75, 1.1);
        tip = scale(tip, light);
        // Dry blades sit where the ground beneath them is dry.
        double dryness = clamp01((fbm(x0, y0, 20) - 0.5) * 3.0);
        tip = mix(tip, Rgb{0.80, 0.78, 0.40}, 0.6 * dryness * rng.next());
        Rgb root = scale(tip, 0.45);
        drawBlade(img, x0 + 1.0, y0 - 0.5, length, slant, bend, width + 0.6, Rgb{0.05, 0.14, 0.03},
                  Rgb{0.10, 0.24, 0.06}, 0.35);
        drawBlade(img, x0, y0, length, slant, bend, width, root, tip, 0.9);
    }

    // A sprinkle of tiny pale clover heads, few enough to stay grass.
    Rng flowers(2);
    for (int i = 0; i < 14; ++i) {
        double fx = flowers.range(0, kSize), fy = flowers.range(0, kSize);
        Rgb petal = flowers.next() < 0.5 ? Rgb{0.92, 0.92, 0.80} : Rgb{0.95, 0.86, 0.45};
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                double ddx = (int(fx) + dx + 0.5) - fx, ddy = (int(fy) + dy + 0.5) - fy;
                double r = std::sqrt(ddx * ddx + ddy * ddy);
                img.blend(int(fx) + dx, int(fy) + dy, petal, clamp01(1.6 - r) * 0.85);
            }
    }
    // The image multiplies the lit green material (GL_MODULATE), so it is
    // kept bright: a natural-looking but dark grass would turn the ground
    // nearly black on the screen.
    for (Rgb &c : img.px) c = scale(c, 1.45);
    return img;
}

// --- Object ---------------------------------------------------------------
// Each rod carries the texture at one repeat per scene unit along it and
// once across each face (s or t, depending on the rod's family), and the
// image multiplies the Doppler-shifted material colour (GL_MODULATE). So the
// image is neutral grey, never dark: it changes brightness, not hue, and the
// Doppler colours stay readable. A 2 x 2 checkerboard puts two bold bands on
// every unit of rod whichever axis runs along it, which makes the motion and
// the Lorentz contraction of the z rods plain to see.

Image makeObject()
{
    Image img;
    const int half = kSize / 2;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            bool light = ((x / half) + (y / half)) % 2 == 0;
            int cx = x % half, cy = y % half;
            double v = light ? 0.95 : 0.44;
            // A bevel three texels deep: lit on the low-s/low-t sides, shaded
            // on the others, the same amount, so averages stay put.
            int lo = cx < cy ? cx : cy;
            int hi = (half - 1 - cx) < (half - 1 - cy) ? (half - 1 - cx) : (half - 1 - cy);
            if (lo < 3 && lo <= hi) v += 0.05;
            else if (hi < 3) v -= 0.08;
            // Faint brushed grain along both axes.
            double grain = tileNoise(x, y, 32, 40) - 0.5;
            v += 0.05 * grain;
            img.at(x, y) = Rgb{v, v, v};
        }
    return img;
}

// --- Output ---------------------------------------------------------------

std::uint8_t toByte(double v) { return std::uint8_t(clamp01(v) * 255.0 + 0.5); }

bool writeTex(const std::string &path, const Image &img, const char *tag)
{
    std::vector<std::uint8_t> bytes(kHeaderBytes + kSize * kSize * 3, 0);
    std::strncpy(reinterpret_cast<char *>(bytes.data()), tag, kHeaderBytes);
    for (int k = 0; k < kSize * kSize; ++k) {
        const Rgb &c = img.px[k];
        bytes[kHeaderBytes + 3 * k + 0] = toByte(c.b);
        bytes[kHeaderBytes + 3 * k + 1] = toByte(c.g);
        bytes[kHeaderBytes + 3 * k + 2] = toByte(c.r);
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::fprintf(stderr, "quarvel-gen-textures: cannot write %s\n", path.c_str());
    return ok;
}

// Preview: the image repeated `tiles` x `tiles` times, each texel blown up to
// `zoom` x `zoom` pixels, row 0 at the top.
bool writePreview(const std::string &path, Image img, int tiles, int zoom)
{
    const int w = kSize * tiles * zoom;
    std::vector<std::uint8_t> rgb(std::size_t(w) * w * 3);
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb &c = img.at(x / zoom, y / zoom);
            std::uint8_t *p = &rgb[(std::size_t(y) * w + x) * 3];
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
        }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = w;
    png.height = w;
    png.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "quarvel-gen-textures: cannot write %s: %s\n", path.c_str(), png.message);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::string outDir, previewDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--preview" && i + 1 < argc) previewDir = argv[++i];
        else if (a == "-h" || a == "--help") {
            std::printf("Usage: %s OUTDIR [--preview PNGDIR]\n"
                        "Writes OUTDIR/object.tex and OUTDIR/grass.tex; with --preview also PNG views.\n",
                        argv[0]);
            return 0;
        } else if (outDir.empty() && a.rfind("-", 0) != 0) outDir = a;
        else {
            std::fprintf(stderr, "quarvel-gen-textures: unexpected argument \"%s\" (try --help)\n", a.c_str());
            return 2;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "quarvel-gen-textures: no output folder given (try --help)\n");
        return 2;
    }
    Image object = makeObject(), grass = makeGrass();
    bool ok = writeTex(outDir + "/object.tex", object, "QTEX1 object 128 BGR");
    ok = writeTex(outDir + "/grass.tex", grass, "QTEX1 grass 128 BGR") && ok;
    if (!previewDir.empty()) {
        ok = writePreview(previewDir + "/object.png", object, 1, 4) && ok;
        ok = writePreview(previewDir + "/grass.png", grass, 1, 4) && ok;
        ok = writePreview(previewDir + "/grass-tiled.png", grass, 3, 2) && ok;
        ok = writePreview(previewDir + "/object-tiled.png", object, 3, 1) && ok;
    }
    return ok ? 0 : 1;
}
