// offscreen: the File menu's pictures, drawn apart from the window's own.
//
// Save Picture, Copy Picture and Record Video draw the scene from a record
// of settings at a size of their own, whatever covers the window just then.
// A Canvas is one such size for a run of pictures:
//   Canvas canvas(width, height, Canvas::WindowAtItsSize);
//   if (!canvas.ready()) say why (sizeText(width, height));
//   canvas.paint(settings, rgba)...   each picture painted afresh and read
//                                     back as RGBA rows, top row first
//   (end of scope)                    the window's framebuffer and size again
// At the window's own size a canvas may draw into the window's back buffer,
// which shows nothing until the next picture is swapped in and so has the
// screen's very pixels; any other size, or a canvas that must not touch the
// back buffer, draws into a framebuffer of its own in the window's context.
// picturePaint applies the whole record at each picture, so the window's
// next picture is drawn exactly as without the canvas: nothing else needs
// putting back.
//
// A canvas shows the scene, its spacetime diagram (diagram.h) for the same
// record at the same size, or both side by side in one image of the
// picture's height, the picture on the left and the diagram on the right at
// diagramBesideWidth; a recording keeps that layout in every frame. The
// scene is drawn for the diagram alone too: drawing applies the record to
// the scene, whose extents the diagram reads, and winds the time as the
// picture's loop does, so the diagram is of the very picture it stands for.
//
// Beside it, what the dialogs of those pictures share: the sizes the
// program draws, the size as text, the radio buttons of what a picture
// shows, and the error box that names a file and a reason.
//
// State: none beyond a canvas's own; on the thread of the window's context.
#pragma once

#include "picture.h"
#include "ui.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace offscreen {

// The largest picture the program draws, and its smallest side.
constexpr int largestWidth = 3840, largestHeight = 2160, smallestSide = 16;

// What a canvas shows.
enum class Shows { Picture, Diagram, Both };

// The diagram's width beside a picture `height` pixels high: 1.2 times the
// height (room for its axes and legend), made even so that a clip of both
// stays as even as its picture.
int diagramBesideWidth(int height);
// The width of the image that shows `shows` for a picture of width x height.
int imageWidth(Shows shows, int width, int height);
// Puts `picture` (pictureWidth x height) and `diagram` (diagramWidth x
// height), RGBA rows top first, side by side into `image`, the picture on
// the left: (pictureWidth + diagramWidth) x height.
void placeSideBySide(const std::uint8_t *picture, int pictureWidth, const std::uint8_t *diagram, int diagramWidth,
                     int height, std::uint8_t *image);

class Canvas {
public:
    enum Where { WindowAtItsSize, OwnFramebuffer };
    // `width` x `height` is the picture's size; the image is
    // imageWidth(shows, width, height) wide.
    Canvas(int width, int height, Where where, Shows shows = Shows::Picture);
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    // False when the context cannot draw a picture this large.
    bool ready() const { return ready_; }
    // Paints `settings` (which keep the local time the scene ends with, as
    // picturePaint leaves it) and reads the image into `rgba`
    // (imageWidth * height * 4 bytes). False when it could not be read.
    bool paint(viewSettings &settings, std::uint8_t *rgba);
    // The diagram of `settings` as this canvas's image shows it (alone at
    // the picture's size, or beside it at diagramBesideWidth), RGBA rows top
    // first; for the settings just painted (the scene's extents).
    std::vector<std::uint8_t> diagram(const viewSettings &settings) const;

private:
    int width_, height_;
    Shows shows_;
    std::vector<std::uint8_t> picture_; // the scene's pixels when the image holds more
    std::unique_ptr<ui::Offscreen> off_; // null: the window's back buffer
    bool ready_ = false;
};

// "W × H".
std::string sizeText(int width, int height);
// The reason in media's "cannot write \"PATH\": REASON", which the
// program's messages say in their own words.
std::string writerReason(const std::string &error, const std::string &path);

// Which of the three radio buttons `buttons` (in the order of Shows) is
// checked.
Shows checkedShows(const ui::Dialog &dlg, const unsigned (&buttons)[3]);
// The radio button `id` reads "As shown (W × H)" with the picture's size now.
void nameShownSize(ui::Dialog &dlg, unsigned id);
// The size to draw: the picture's now (it may have changed while the
// dialogs were up) or the one chosen.
void chosenSize(bool asShown, int chosenWidth, int chosenHeight, int *width, int *height);

} // namespace offscreen
