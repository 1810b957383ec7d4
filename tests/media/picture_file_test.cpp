// Save Picture's files, as the program writes them through media: a picture
// file is complete or not there at all, an older file is replaced only by a
// complete one, and a failure says why and leaves the folder as it was.
// Read back with libpng's own reader.
#include "media.h"

#include <gtest/gtest.h>

#include <png.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Folder {
    std::string path;
    Folder()
    {
        std::string tmpl = (fs::temp_directory_path() / "quarvel-picture-file-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~Folder()
    {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string operator/(const std::string &name) const { return path + "/" + name; }
};

std::set<std::string> entries(const std::string &dir)
{
    std::set<std::string> names;
    for (auto &e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture of its own: a diagonal gradient in red and green, noise in blue
// (so that it does not compress to nothing), a fourth byte that is no alpha.
std::vector<std::uint8_t> pattern(int w, int h)
{
    std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
    std::uint32_t noise = 2463534242u; // xorshift32
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t *p = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            p[0] = std::uint8_t(x * 255 / std::max(1, w - 1));
            p[1] = std::uint8_t(y * 255 / std::max(1, h - 1));
            p[2] = std::uint8_t(noise >> 24);
            p[3] = 255;
        }
    return rgba;
}

// The file as RGBA through libpng's reader; empty when it is no PNG.
std::vector<std::uint8_t> readBack(const std::string &path, int *w, int *h)
{
    const std::string bytes = slurp(path);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return {};
    img.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) return {};
    *w = int(img.width);
    *h = int(img.height);
    return rgba;
}

} // namespace

TEST(PictureFile, IsWrittenCompleteAsPng)
{
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir / "picture.png";
    const std::vector<std::uint8_t> rgba = pattern(37, 23); // odd widths: rows are not padded
    std::string error;
    ASSERT_TRUE(mediaWritePng(path, rgba.data(), 37, 23, error)) << error;
    EXPECT_EQ(slurp(path).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    int w = 0, h = 0;
    EXPECT_TRUE(readBack(path, &w, &h) == rgba);
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(entries(dir.path), std::set<std::string>{"picture.png"}) << "something else was left beside it";
}

TEST(PictureFile, ReplacesAnOldFileOnlyWhenComplete)
{
    Folder dir;
    const std::string path = dir / "old.png";
    const std::vector<std::uint8_t> first = pattern(20, 10), second = pattern(11, 30);
    std::string error;
    ASSERT_TRUE(mediaWritePng(path, first.data(), 20, 10, error)) << error;
    ASSERT_TRUE(mediaWritePng(path, second.data(), 11, 30, error)) << error;
    int w = 0, h = 0;
    EXPECT_TRUE(readBack(path, &w, &h) == second);
    EXPECT_EQ(entries(dir.path), std::set<std::string>{"old.png"});
}

namespace {

struct BadTarget {
    const char *name;
    const char *path;      // inside the test's folder
    const char *reasonHas; // in the reason given
};
void PrintTo(const BadTarget &b, std::ostream *os) { *os << b.name; }

class PictureFileFailure : public ::testing::TestWithParam<BadTarget> {};

} // namespace

TEST_P(PictureFileFailure, LeavesNothingBehindAndSaysWhy)
{
    const BadTarget &b = GetParam();
    Folder dir;
    std::ofstream(dir / "plain-file") << "not a folder";
    fs::create_directory(dir / "a-folder");
    std::ofstream(dir / "a-folder/keep.txt");
    const std::set<std::string> before = entries(dir.path), beforeInside = entries(dir / "a-folder");
    const std::vector<std::uint8_t> rgba = pattern(16, 16);
    std::string error;
    const std::string target = *b.path ? dir / b.path : std::string();
    EXPECT_FALSE(mediaWritePng(target, rgba.data(), 16, 16, error));
    EXPECT_NE(error.find(b.reasonHas), std::string::npos) << "reason: " << error;
    EXPECT_EQ(entries(dir.path), before);
    EXPECT_EQ(entries(dir / "a-folder"), beforeInside);
    EXPECT_EQ(slurp(dir / "plain-file"), "not a folder");
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureFileFailure,
                         ::testing::Values(BadTarget{"NoSuchFolder", "missing/picture.png", "No such file"},
                                           BadTarget{"FolderIsAFile", "plain-file/picture.png", "Not a directory"},
                                           BadTarget{"TargetIsAFolder", "a-folder", "directory"},
                                           BadTarget{"NoName", "", "empty file name"}),
                         [](const ::testing::TestParamInfo<BadTarget> &i) { return std::string(i.param.name); });

TEST(PictureFile, AFullDiskLeavesNothingBehindAndTheOldFileAsItWas)
{
    // A file size limit stands in for a full disk: writes beyond it fail.
    Folder dir;
    const std::string path = dir / "picture.png";
    const std::vector<std::uint8_t> small = pattern(4, 4), big = pattern(400, 300);
    std::string error;
    ASSERT_TRUE(mediaWritePng(path, small.data(), 4, 4, error)) << error;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    tight.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const bool saved = mediaWritePng(path, big.data(), 400, 300, error);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("too large"), std::string::npos) << "reason: " << error;
    EXPECT_EQ(entries(dir.path), std::set<std::string>{"picture.png"});
    int w = 0, h = 0;
    EXPECT_TRUE(readBack(path, &w, &h) == small) << "the old file was touched";
}
