// Graphics > Spacetime Diagram: the window beside the picture follows the
// running time, a drag in it sets the local time, and F1 in it shows its
// help panel. The window's own pixels (the picture the program gave it)
// are compared with where the diagram module puts the "now" bar for the
// time the picture shows.
#include "scenario.h"

#include "Quarvel-SR.h"
#include "diagram.h"
#include "diagram_window.h"

#include <algorithm>
#include <cmath>

using namespace scenario;

namespace {

ui::SideWindow *diagramWindow() { return app.windows.diagram.window; }
const viewSettings &shownView() { return app.screen.shown; }

// What the window shows: RGBA rows from the top.
struct DiagramPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};
DiagramPicture shownDiagram()
{
    DiagramPicture s;
    if (diagramWindow()) s.rgba = ui::test::sidePicture(*diagramWindow(), &s.width, &s.height);
    return s;
}

bool dark(const DiagramPicture &img, int x, int y)
{
    const unsigned char *p = &img.rgba[(std::size_t(y) * img.width + x) * 4];
    return 3 * 255 - p[0] - p[1] - p[2] > 500;
}

// The middle row (window pixels from the top) of the dark run inside the
// plot (rows top to bottom) in column `column`, a little to the right of the
// eye's world line, that stops before column `beyond`: the short thick
// "now" bar, not a line across.
int nowBarRow(const DiagramPicture &img, int column, int beyond, int top, int bottom)
{
    int first = -1, last = -1;
    if (column < 0 || beyond < 0 || column >= img.width || beyond >= img.width) return -1;
    for (int y = std::max(0, top); y < std::min(img.height, bottom); ++y) {
        if (!dark(img, column, y) || dark(img, beyond, y)) continue;
        if (first < 0) first = y;
        last = y;
    }
    return first < 0 ? -1 : (first + last) / 2;
}

struct Placed {
    diagramDrawing drawing;
    diagramFit fit;
    int width, height;
};

Placed placedForShownView(const DiagramPicture &img)
{
    Placed p;
    p.width = img.width;
    p.height = img.height;
    p.drawing = diagramLayout(diagramCompute(shownView()));
    p.fit = diagramFitTo(p.drawing, p.width, p.height);
    return p;
}

// Where the bar of ct = now is drawn, and the column to look in.
double rowOfTime(const Placed &p, double ct) { return (-ct - p.drawing.y) * p.fit.scale + p.fit.top; }
// The column `sizes` text heights right of the eye (the bar reaches 1.2).
int barColumn(const Placed &p, double sizes)
{
    return int(std::lround((sizes * p.drawing.textSize - p.drawing.x) * p.fit.scale + p.fit.left));
}

// The left button in the window at (x, row from the top), in its device
// pixels; the events count y up from the bottom.
void mouse(ui::Pointer::Kind kind, const Placed &p, double x, double row, bool held)
{
    ui::Pointer e;
    e.kind = kind;
    e.x = int(std::lround(x));
    e.y = int(std::lround(p.height - row));
    e.button = kind == ui::Pointer::Move ? 0u : unsigned(ui::LeftButton);
    e.buttons = held ? unsigned(ui::LeftButton) : 0u;
    ui::test::sidePointer(*diagramWindow(), e);
}

bool diagramShown() { return diagramWindow() && diagramWindow()->shown(); }

} // namespace

SCENARIO(DiagramWindow, FollowsTheRunningTime)
{
    ASSERT_TRUE(settle());
    view.speed = 0.6;
    RequestPaint();
    command(IDM_DIAGRAM);
    ASSERT_TRUE(diagramShown());
    ASSERT_TRUE(settle());
    ASSERT_GT(shownDiagram().width, 200);
    for (int round = 0; round < 2; ++round) {
        const DiagramPicture img = shownDiagram();
        const Placed p = placedForShownView(img);
        const int row = nowBarRow(img, barColumn(p, 0.7), barColumn(p, 2.0), int(rowOfTime(p, p.drawing.ctMax)) + 3,
                                  int(rowOfTime(p, p.drawing.ctMin)) - 3);
        EXPECT_NEAR(row, rowOfTime(p, shownView().localTime), 2.0) << "ct = " << shownView().localTime;
        if (round == 1) break;
        // A second of the animation: ten ticks of one unit each.
        command(IDM_FREEZE);
        passTimerTime(1000);
        command(IDM_FREEZE);
        ASSERT_TRUE(settle());
        EXPECT_EQ(shownView().localTime, 10.0);
    }
    // The window hides with its close button and comes back with the command.
    ui::test::closeSide(*diagramWindow());
    EXPECT_FALSE(diagramShown());
    command(IDM_DIAGRAM);
    EXPECT_TRUE(diagramShown());
}

SCENARIO(DiagramWindow, DraggingSetsTheLocalTime)
{
    ASSERT_TRUE(settle());
    view.speed = 0.6;
    view.localTime = 30.0;
    RequestPaint();
    command(IDM_DIAGRAM);
    ASSERT_TRUE(diagramShown());
    ASSERT_TRUE(settle());
    const Placed p = placedForShownView(shownDiagram());
    ASSERT_GT(p.width, 200);
    const double x = (p.drawing.zMin + 0.5 * (p.drawing.zMax - p.drawing.zMin) - p.drawing.x) * p.fit.scale + p.fit.left;
    // Down at ct = 25, dragged to ct = 18: the time follows the pointer.
    const double perPixel = 1.0 / p.fit.scale;
    mouse(ui::Pointer::Press, p, x, rowOfTime(p, 25.0), true);
    EXPECT_NEAR(view.localTime, 25.0, 2.0 * perPixel);
    mouse(ui::Pointer::Move, p, x, rowOfTime(p, 18.0), true);
    mouse(ui::Pointer::Release, p, x, rowOfTime(p, 18.0), false);
    ASSERT_TRUE(settle());
    EXPECT_NEAR(view.localTime, 18.0, 2.0 * perPixel);
    EXPECT_NEAR(shownView().localTime, view.localTime, 0.0) << "the picture shows the time set";
    // Moves without the button held set nothing.
    const double set = view.localTime;
    mouse(ui::Pointer::Move, p, x, rowOfTime(p, 28.0), false);
    EXPECT_EQ(view.localTime, set);
}

SCENARIO(DiagramWindow, F1ShowsItsHelpPanel)
{
    ASSERT_TRUE(settle());
    command(IDM_DIAGRAM);
    ASSERT_TRUE(diagramShown());
    EXPECT_EQ(ui::test::contextHelpPanel(IDW_DIAGRAM, 0), unsigned(PANEL_DIAGRAM));
    ui::test::pressHelp(*diagramWindow());
    EXPECT_EQ(ui::test::lastHelpPanel(), unsigned(PANEL_DIAGRAM));
}
