// The picture: each request one paint, in order with the queued work; the
// picture read back pixel for pixel as drawn and as the screen shows it;
// pictures off screen in the same context; sizes, pixel ratio and the
// pointer in device pixels from the lower-left corner.
#include "fixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

using namespace fx;
using namespace demo;

namespace {

std::vector<std::string> pictureEvents()
{
    std::vector<std::string> out;
    for (const std::string &h : heard())
        if (h == "paint" || h == "painted" || h.rfind("later", 0) == 0) out.push_back(h);
    return out;
}

// A picture of rectangles of exact colours (scissored clears: no edge to
// fall either way): the background and three rectangles, in GL pixels.
struct Rect {
    int x, y, w, h; // from the lower-left corner
    unsigned char r, g, b;
};
std::vector<Rect> rectsFor(int width, int height)
{
    return {
        {0, 0, width, height, 20, 40, 60},
        {0, 0, width / 3, height / 4, 250, 10, 10},                       // lower left
        {width / 2, height / 2, width / 2, height / 2, 10, 240, 30},      // upper right
        {width / 4, height / 3, 7, 5, 200, 200, 255},                     // a small one
    };
}

void drawRects(int width, int height)
{
    glViewport(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    for (const Rect &r : rectsFor(width, height)) {
        glScissor(r.x, r.y, r.w, r.h);
        glClearColor(r.r / 255.0f, r.g / 255.0f, r.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

// The colour each pixel must have, rows from the top, found from the
// rectangles alone (the last one over a pixel wins).
std::vector<unsigned char> expectedRgb(int width, int height)
{
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const int y = height - 1 - row;
            unsigned char *p = &rgb[(std::size_t(row) * width + x) * 3];
            for (const Rect &r : rectsFor(width, height))
                if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) {
                    p[0] = r.r;
                    p[1] = r.g;
                    p[2] = r.b;
                }
        }
    return rgb;
}

std::size_t differing(const std::vector<unsigned char> &rgba, const std::vector<unsigned char> &rgb)
{
    std::size_t n = 0;
    for (std::size_t p = 0; p < rgb.size() / 3; ++p)
        n += rgba[4 * p] != rgb[3 * p] || rgba[4 * p + 1] != rgb[3 * p + 1] || rgba[4 * p + 2] != rgb[3 * p + 2];
    return n;
}

} // namespace

TEST_F(UiQt, EachRequestIsOnePaintInOrderWithTheQueuedWork)
{
    ui::later([] { heard().push_back("later A"); });
    ui::requestPicture();
    ui::requestPicture();
    ui::later([] { heard().push_back("later B"); });
    ui::requestPicture();
    settle();
    const std::vector<std::string> expected = {"later A", "paint", "painted", "paint", "painted",
                                               "later B", "paint", "painted"};
    EXPECT_EQ(pictureEvents(), expected);
}

TEST_F(UiQt, ThePictureReadBackIsWhatWasDrawnAndWhatTheScreenShows)
{
    const int w = ui::pictureWidth(), h = ui::pictureHeight();
    ASSERT_GT(w, 16);
    ASSERT_GT(h, 16);
    const std::vector<unsigned char> expected = expectedRgb(w, h);
    std::vector<unsigned char> inPaint(std::size_t(w) * h * 4), inPainted(inPaint.size());
    bool readInPaint = false, readInPainted = false;
    demo::draw = [&] {
        drawRects(w, h);
        readInPaint = ui::readPicture(inPaint.data());
    };
    demo::afterPaint = [&] { readInPainted = ui::readPicture(inPainted.data()); };
    ui::requestPicture();
    settle();
    ASSERT_TRUE(readInPaint);
    ASSERT_TRUE(readInPainted);
    EXPECT_EQ(differing(inPaint, expected), 0u);
    EXPECT_EQ(differing(inPainted, expected), 0u);
    demo::afterPaint = nullptr;
    demo::draw = [&] { drawRects(w, h); };
    ui::requestPicture();
    settle();
    // What the X server shows where the picture is.
    glFinish();
    QWindow *s = surface();
    const QPoint origin = s->mapToGlobal(QPoint(0, 0));
    QImage shot;
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::processEvents();
        shot = QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), s->width(), s->height()).toImage();
        return !shot.isNull() && shot.pixelColor(2, 2) == QColor(20, 40, 60) &&
               shot.pixelColor(2, shot.height() - 3) == QColor(250, 10, 10);
    }));
    ASSERT_EQ(shot.size(), QSize(w, h)) << "at a pixel ratio of 1";
    std::size_t off = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QColor c = shot.pixelColor(x, y);
            const unsigned char *p = &expected[(std::size_t(y) * w + x) * 3];
            off += c.red() != p[0] || c.green() != p[1] || c.blue() != p[2];
        }
    EXPECT_EQ(off, 0u);
}

TEST_F(UiQt, APictureOffScreenIsDrawnInTheSameContext)
{
    ui::makeCurrent();
    const int w = ui::pictureWidth(), h = ui::pictureHeight();
    for (QSize size : {QSize(w, h), QSize(3840, 2160), QSize(64, 48)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        ui::Offscreen off(size.width(), size.height());
        ASSERT_TRUE(off.ready());
        drawRects(size.width(), size.height());
        std::vector<unsigned char> rgba(std::size_t(size.width()) * size.height() * 4);
        ASSERT_TRUE(off.read(rgba.data()));
        EXPECT_EQ(differing(rgba, expectedRgb(size.width(), size.height())), 0u);
    }
    EXPECT_FALSE(ui::Offscreen(1 << 20, 8).ready());
    EXPECT_FALSE(ui::Offscreen(0, 10).ready());
    // Gone, drawing goes to the window again.
    {
        ui::Offscreen off(32, 32);
        ASSERT_TRUE(off.ready());
    }
    glViewport(0, 0, w, h);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<unsigned char> window(std::size_t(w) * h * 4);
    ASSERT_TRUE(ui::readPicture(window.data()));
    const std::size_t middle = (std::size_t(h / 2) * w + w / 2) * 4;
    EXPECT_EQ(window[middle], 0);
    EXPECT_EQ(window[middle + 1], 255);
    EXPECT_EQ(window[middle + 2], 0);
}

TEST_F(UiQt, TheSizeIsToldInDevicePixels)
{
    const double ratio = ui::pixelRatio();
    auto expectSize = [ratio] {
        EXPECT_EQ(ui::pictureWidth(), int(std::lround(container()->width() * ratio)));
        EXPECT_EQ(ui::pictureHeight(), int(std::lround(container()->height() * ratio)));
    };
    expectSize();
    EXPECT_DOUBLE_EQ(ratio, QGuiApplication::primaryScreen()->devicePixelRatio());
    // Run again with QT_SCALE_FACTOR set: the screen of that density.
    if (const char *scale = std::getenv("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(ratio, std::atof(scale));
    }
    mainWidget()->resize(mainWidget()->width() + 40, mainWidget()->height() + 30);
    const std::string told = "resized " + std::to_string(int(std::lround((container()->width()) * ratio))) + "x" +
                             std::to_string(int(std::lround(container()->height() * ratio)));
    ASSERT_TRUE(waitFor([&] { return demo::countOf(told) == 1; })) << told;
    settle();
    expectSize();
    EXPECT_GE(demo::countOf("paint"), 1) << "a new size is painted";
}

TEST_F(UiQt, ThePointerIsInDevicePixelsFromTheLowerLeftCorner)
{
    const double ratio = ui::pixelRatio();
    const int h = ui::pictureHeight();
    auto at = [&](int x, int y) {
        return std::to_string(int(std::floor(x * ratio))) + "," + std::to_string(h - 1 - int(std::floor(y * ratio)));
    };
    QWindow *s = surface();
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    QTest::mouseMove(s, QPoint(30, 25));
    QTest::mouseRelease(s, Qt::LeftButton, Qt::ShiftModifier, QPoint(31, 26));
    QTest::mousePress(s, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 6));
    QWheelEvent wheel(QPointF(12, 14), s->mapToGlobal(QPointF(12, 14)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(s, &wheel);
    settle();
    // Presses, releases and turns as they came; among the moves (Qt's test
    // hand moves the pointer before each press) the one with the button held.
    std::vector<std::string> pointer, moves;
    for (const std::string &e : heard()) {
        if (e.rfind("pointer move", 0) == 0) moves.push_back(e);
        else if (e.rfind("pointer", 0) == 0) pointer.push_back(e);
    }
    const std::vector<std::string> expected = {
        "pointer press 1 held 1 at " + at(10, 20) + " wheel 0 mods 0",
        "pointer release 1 held 0 at " + at(31, 26) + " wheel 0 mods 1",
        "pointer press 4 held 4 at " + at(5, 6) + " wheel 0 mods 0",
        "pointer wheel 0 held 0 at " + at(12, 14) + " wheel 120 mods 2",
    };
    EXPECT_EQ(pointer, expected);
    EXPECT_NE(std::find(moves.begin(), moves.end(), "pointer move 0 held 1 at " + at(30, 25) + " wheel 0 mods 0"), moves.end());
    QTest::mouseRelease(s, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 6)); // Qt's test hand lets go
}

TEST_F(UiQt, AResizeBringsOnePictureAfterTheQueuedWork)
{
    ui::later([] { heard().push_back("later A"); });
    mainWidget()->resize(mainWidget()->width() - 30, mainWidget()->height() - 20);
    ui::later([] { heard().push_back("later B"); });
    ASSERT_TRUE(waitFor([] { return demo::countOf("resized") == 1 && demo::countOf("painted") >= 1; }));
    settle();
    const std::vector<std::string> expected = {"later A", "later B", "paint", "painted"};
    EXPECT_EQ(pictureEvents(), expected) << "however many expose and resize events came";
}
