// ClipReadback against the synchronous read-back it replaces, on Mesa
// through EGL: the pictures drawn into a framebuffer object, read back with
// glReadPixels, turned upright with an opaque alpha and given to
// VideoWriter::addPicture, must make the very clip that the pixel buffers
// make, for a picture alone and one beside another image, in one run of
// pictures or in several readers one after another, each in a framebuffer
// object of its own (as the program draws a clip in chunks, each through an
// off-screen canvas of its own), in both formats.
// OpenGL 2.1 and later entry points, as libOpenGL exports them.
#define GL_GLEXT_PROTOTYPES 1
#include "clip_reader.h"
#include "headless_gl.h"
#include "media.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (fs::temp_directory_path() / "quarvel-readback-test-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr int kHeight = 48, kPictures = 7;

// Picture `i` drawn into the bound framebuffer, `width` wide: bands and a
// gradient that move from picture to picture, in every row a different
// one (a clip upside down differs), and an alpha that is not opaque (the
// window's framebuffer keeps whatever the drawing left there).
void drawPicture(int width, int i)
{
    std::vector<std::uint8_t> rgba(std::size_t(width) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t *p = &rgba[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t(5 * y + 11 * i);
            p[1] = std::uint8_t(((x + 3 * i) / 8) % 2 ? 220 : 30);
            p[2] = std::uint8_t(x * y + 23 * i);
            p[3] = std::uint8_t(x + y);
        }
    glClearColor(0.1f, 0.2f, 0.3f, 0.25f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glWindowPos2i(0, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(width, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

// The image beside picture `i`, rows top first.
std::vector<std::uint8_t> besideImage(int width, int i)
{
    std::vector<std::uint8_t> rgba(std::size_t(width) * kHeight * 4);
    for (std::size_t k = 0; k < rgba.size(); ++k) rgba[k] = std::uint8_t(k * 7 / 5 + 17 * i);
    return rgba;
}

// The synchronous read-back: glReadPixels, the rows turned upright, the
// alpha made opaque, the image beside put on the right.
std::vector<std::uint8_t> readSynchronously(int pictureWidth, const std::vector<std::uint8_t> &beside)
{
    std::vector<std::uint8_t> bottomUp(std::size_t(pictureWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pictureWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const std::size_t left = std::size_t(pictureWidth) * 4, right = beside.size() / kHeight;
    std::vector<std::uint8_t> image((left + right) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t *row = &image[std::size_t(y) * (left + right)];
        std::memcpy(row, &bottomUp[std::size_t(kHeight - 1 - y) * left], left);
        for (std::size_t x = 3; x < left; x += 4) row[x] = 255;
        if (right) std::memcpy(row + left, &beside[std::size_t(y) * right], right);
    }
    return image;
}

// A framebuffer object of its own, bound while it lives (as the program's
// off-screen canvas); deleting it leaves none bound.
class OwnFramebuffer {
public:
    OwnFramebuffer(int width, int height)
    {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~OwnFramebuffer()
    {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(2, rb_);
    }
    bool complete() const { return complete_; }

private:
    GLuint fbo_ = 0, rb_[2] = {0, 0};
    bool complete_ = false;
};

struct Case {
    const char *name;
    const char *extension;
    int besideWidth;  // 0: the picture alone
    int readers;      // runs of pictures, each with a reader (and, if more than one, a framebuffer) of its own
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class ReadbackClip : public testing::TestWithParam<Case> {};

TEST_P(ReadbackClip, GivesTheClipOfTheSynchronousReadBack)
{
    const Case &c = GetParam();
    const int pictureWidth = 64, width = pictureWidth + c.besideWidth;
    HeadlessGL gl(width, kHeight);
    ASSERT_TRUE(gl.ok()) << gl.error();
    TempDir dir;

    const std::string before = dir / (std::string("before") + c.extension);
    VideoWriter sync;
    ASSERT_TRUE(sync.open(before, width, kHeight, 25)) << sync.error();
    for (int i = 0; i < kPictures; ++i) {
        drawPicture(pictureWidth, i);
        ASSERT_TRUE(sync.addPicture(readSynchronously(pictureWidth, besideImage(c.besideWidth, i)).data()))
            << sync.error();
    }
    ASSERT_TRUE(sync.finish()) << sync.error();

    const std::string after = dir / (std::string("after") + c.extension);
    VideoWriter v;
    ASSERT_TRUE(v.open(after, width, kHeight, 25)) << v.error();
    EXPECT_EQ(v.width(), width);
    EXPECT_EQ(v.height(), kHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    const int perReader = (kPictures + c.readers - 1) / c.readers;
    for (int i = 0; i < kPictures;) {
        std::unique_ptr<OwnFramebuffer> own;
        if (c.readers > 1) own = std::make_unique<OwnFramebuffer>(width, kHeight);
        ASSERT_TRUE(!own || own->complete());
        ClipReadback r(v); // after the framebuffer, so gone before it
        for (int k = 0; k < perReader && i < kPictures; ++k, ++i) {
            drawPicture(pictureWidth, i);
            ASSERT_TRUE(c.besideWidth ? r.addBeside(pictureWidth, besideImage(c.besideWidth, i).data()) : r.add())
                << v.error();
            EXPECT_LE(r.waiting(), 2);
            GLint bound = -1, alignment = 0;
            glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
            glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
            EXPECT_EQ(bound, 0) << "no pixel buffer left bound";
            EXPECT_EQ(alignment, 8) << "the packing as it was";
        }
        if (i == kPictures) {
            EXPECT_GT(r.waiting(), 0) << "the last pictures are still with the driver";
        }
    } // each reader hands its waiting pictures over
    EXPECT_EQ(v.pictures(), kPictures);
    ASSERT_TRUE(v.finish()) << v.error();

    const Clip a = readClip(before, true), b = readClip(after, true);
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(b.error, "");
    ASSERT_EQ(a.everyRgb.size(), std::size_t(kPictures));
    EXPECT_TRUE(a.everyRgb == b.everyRgb) << "the same pictures, decoded bit for bit";
    for (int i = 1; i < kPictures; ++i) EXPECT_FALSE(a.everyRgb[i] == a.everyRgb[i - 1]) << "pictures differ";
    // H.264's stream has no random identifiers: the files are the same bytes.
    if (std::string(c.extension) == ".mp4") {
        EXPECT_TRUE(slurp(before) == slurp(after)) << "the same file";
    }
}

const Case kCases[] = {
    {"Mp4Alone", ".mp4", 0, 1},          {"WebMAlone", ".webm", 0, 1},
    {"Mp4InChunks", ".mp4", 0, 3},       {"WebMBesideInChunks", ".webm", 40, 3},
    {"Mp4Beside", ".mp4", 40, 1},        {"Mp4OnePerReader", ".mp4", 0, kPictures},
};

INSTANTIATE_TEST_SUITE_P(Table, ReadbackClip, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

TEST(ClipReadback, WithoutAnOpenClipSaysSo)
{
    HeadlessGL gl(32, 32);
    ASSERT_TRUE(gl.ok()) << gl.error();
    VideoWriter v;
    ClipReadback r(v);
    EXPECT_FALSE(r.add());
    EXPECT_NE(v.error().find("not open"), std::string::npos) << v.error();
    EXPECT_EQ(r.waiting(), 0);
}

} // namespace
