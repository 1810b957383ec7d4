// ClipReadback: a clip's pictures read from the framebuffer through two
// pixel buffer objects, the read of a picture asked for as soon as it is
// drawn and collected once the next one is drawn, so that the driver copies
// the one while the other is drawn.
// OpenGL 2.1 and later entry points, as libOpenGL exports them.
#define GL_GLEXT_PROTOTYPES 1
#include "media.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

struct ClipReadback::State {
    VideoWriter &writer;
    int width, height;
    GLuint buffers[2] = {0, 0};
    int next = 0, waiting = 0;  // the buffer the next read goes to
    // Per waiting picture, oldest first: the width read from the
    // framebuffer and what goes beside it (empty: nothing).
    struct Asked {
        int pictureWidth = 0;
        std::vector<std::uint8_t> beside;
    };
    Asked asked[2];
    std::vector<std::uint8_t> composed;  // a picture with its neighbour, rows top first

    explicit State(VideoWriter &w) : writer(w), width(w.width()), height(w.height()) {}

    std::size_t bytes() const { return std::size_t(width) * std::size_t(height) * 4; }

    bool read(int pictureWidth, const std::uint8_t *beside)
    {
        if (waiting == 2 && !collect()) return false;
        if (!buffers[0]) {
            glGenBuffers(2, buffers);
            for (GLuint b : buffers) {
                glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
                glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes()), nullptr, GL_STREAM_READ);
            }
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[next]);
        GLint alignment = 4, rowLength = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, pictureWidth, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        Asked &a = asked[waiting];
        a.pictureWidth = pictureWidth;
        if (beside) a.beside.assign(beside, beside + std::size_t(width - pictureWidth) * height * 4);
        else a.beside.clear();
        next = 1 - next;
        ++waiting;
        return true;
    }

    // Hands the oldest waiting picture to the writer.
    bool collect()
    {
        const GLuint b = buffers[waiting == 2 ? next : 1 - next];
        glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
        const auto *rows = static_cast<const std::uint8_t *>(
            glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes()), GL_MAP_READ_BIT));
        bool ok = rows != nullptr;
        const Asked &a = asked[0];
        if (ok && a.beside.empty()) {
            ok = writer.addPictureBottomUp(rows);
        } else if (ok) {
            // The picture's rows turned upright beside its neighbour's.
            const std::size_t left = std::size_t(a.pictureWidth) * 4, right = std::size_t(width - a.pictureWidth) * 4;
            composed.resize(bytes());
            for (int y = 0; y < height; ++y) {
                std::uint8_t *row = composed.data() + std::size_t(y) * (left + right);
                std::memcpy(row, rows + std::size_t(height - 1 - y) * left, left);
                std::memcpy(row + left, a.beside.data() + std::size_t(y) * right, right);
            }
            ok = writer.addPicture(composed.data());
        }
        if (rows) glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        asked[0] = std::move(asked[1]);
        asked[1] = Asked{};
        --waiting;
        if (!rows) writer.fail("the picture could not be read back from OpenGL");
        return ok;
    }
};

ClipReadback::ClipReadback(VideoWriter &writer) : s_(new State(writer)) {}

ClipReadback::~ClipReadback()
{
    flush();
    if (s_->buffers[0]) glDeleteBuffers(2, s_->buffers);
}

bool ClipReadback::add() { return addBeside(s_->width, nullptr); }

bool ClipReadback::addBeside(int pictureWidth, const std::uint8_t *beside)
{
    if (s_->width <= 0) return s_->writer.addPicture(nullptr);  // says that no clip is open
    if (pictureWidth <= 0 || pictureWidth > s_->width || (pictureWidth < s_->width && !beside))
        return s_->writer.fail("the picture does not fit the clip's width");
    return s_->read(pictureWidth, pictureWidth < s_->width ? beside : nullptr);
}

bool ClipReadback::flush()
{
    bool ok = true;
    while (s_->waiting > 0) ok = s_->collect() && ok;
    return ok;
}

int ClipReadback::waiting() const { return s_->waiting; }
