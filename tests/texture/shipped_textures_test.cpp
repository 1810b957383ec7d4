// The texture files that ship in data/: both load, and they are what the
// generator in tools/gen-textures makes (so the artwork can be remade and
// changed from source), and each looks like what it is meant to be.
#include "LoadBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kDataDir = QUARVEL_SOURCE_DATA_DIR;

std::vector<char> slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Mean {
    double r = 0, g = 0, b = 0;
};

Mean meanColour(const std::uint8_t *texels)
{
    Mean m;
    for (int k = 0; k < 128 * 128; ++k) {
        m.r += texels[3 * k];
        m.g += texels[3 * k + 1];
        m.b += texels[3 * k + 2];
    }
    m.r /= 16384.0;
    m.g /= 16384.0;
    m.b /= 16384.0;
    return m;
}

TEST(ShippedTextures, BothFilesLoadWithoutAMessage)
{
    for (const char *name : {"object.tex", "grass.tex"}) {
        std::string path = kDataDir + "/" + name;
        EXPECT_EQ(fs::file_size(path), 49172u) << path;
        testing::internal::CaptureStderr();
        void *p = LoadBitmap(path.c_str());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(p, nullptr) << path;
        EXPECT_EQ(err, "");
        std::free(p);
    }
}

TEST(ShippedTextures, GrassIsGreenAndVaried)
{
    auto *t = static_cast<std::uint8_t *>(LoadBitmap((kDataDir + "/grass.tex").c_str()));
    ASSERT_NE(t, nullptr);
    Mean m = meanColour(t);
    EXPECT_GT(m.g, 1.3 * m.r);
    EXPECT_GT(m.g, 1.8 * m.b);
    // Bright enough that, multiplied by the lit green material, the ground
    // does not turn black.
    EXPECT_GT(m.g, 100.0);
    double var = 0;
    for (int k = 0; k < 16384; ++k) var += (t[3 * k + 1] - m.g) * (t[3 * k + 1] - m.g);
    EXPECT_GT(var / 16384.0, 15.0 * 15.0) << "blades and patches, not a flat colour";
    std::free(t);
}

TEST(ShippedTextures, ObjectIsNeutralAndLightWithBoldContrast)
{
    auto *t = static_cast<std::uint8_t *>(LoadBitmap((kDataDir + "/object.tex").c_str()));
    ASSERT_NE(t, nullptr);
    int darkest = 255, lightest = 0;
    for (int k = 0; k < 16384; ++k) {
        // Grey only: under GL_MODULATE it scales the Doppler colour, never
        // changes its hue.
        ASSERT_EQ(t[3 * k], t[3 * k + 1]) << "texel " << k;
        ASSERT_EQ(t[3 * k], t[3 * k + 2]) << "texel " << k;
        darkest = std::min<int>(darkest, t[3 * k]);
        lightest = std::max<int>(lightest, t[3 * k]);
    }
    EXPECT_GE(darkest, 80) << "light enough to keep the material colour";
    EXPECT_GE(lightest - darkest, 100) << "bands bold enough to see";
    // Two bands per unit along either axis: a light texel half a repeat from
    // a dark one, in s and in t.
    auto grey = [&](int s, int tt) { return int(t[3 * (tt * 128 + s)]); };
    EXPECT_GT(grey(32, 32) - grey(96, 32), 80);
    EXPECT_GT(grey(32, 32) - grey(32, 96), 80);
    std::free(t);
}

#ifdef QUARVEL_GEN_TEXTURES
TEST(ShippedTextures, GeneratorRemakesTheShippedFilesByteForByte)
{
    std::string tmpl = (fs::temp_directory_path() / "quarvel-gen-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    std::string cmd = std::string("'") + QUARVEL_GEN_TEXTURES + "' '" + tmpl + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const char *name : {"object.tex", "grass.tex"}) {
        auto made = slurp(tmpl + "/" + name), shipped = slurp(kDataDir + "/" + name);
        EXPECT_EQ(made.size(), 49172u) << name;
        EXPECT_TRUE(made == shipped) << name << " differs from what the generator makes now; "
                                     << "rerun quarvel-gen-textures data/ if the change is meant";
    }
    fs::remove_all(tmpl);
}
#endif

} // namespace
