// Graphics > Spacetime Diagram on the real window system: the window beside
// the picture follows the running time, a drag in it sets the local time,
// and F1 in it shows its help panel. The window's own pixels are read back
// from its Qt widget and compared with where the diagram module puts the
// "now" bar for the time the picture shows.
#include "scenario.h"

#include "Quarvel-SR.h"
#include "diagram.h"
#include "diagram_window.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

using namespace scenario;

namespace {

QWidget *diagramWidget() { return static_cast<QWidget *>(wsTestNativeObject(DiagramWindow())); }

bool dark(const QImage &img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return 3 * 255 - qRed(p) - qGreen(p) - qBlue(p) > 500;
}

// The middle row (window pixels from the top) of the dark run inside the
// plot (rows top to bottom) in column `column`, a little to the right of the
// eye's world line, that stops before column `beyond`: the short thick
// "now" bar, not a line across.
int nowBarRow(const QImage &img, int column, int beyond, int top, int bottom)
{
    int first = -1, last = -1;
    for (int y = std::max(0, top); y < std::min(img.height(), bottom); ++y) {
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

Placed placedForShownView(const QWidget *w)
{
    Placed p;
    p.width = int(std::lround(w->width() * w->devicePixelRatioF()));
    p.height = int(std::lround(w->height() * w->devicePixelRatioF()));
    p.drawing = diagramLayout(diagramCompute(shownView));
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

void mouse(QWidget *w, QEvent::Type type, QPointF at, Qt::MouseButtons held)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

SCENARIO(DiagramWindow, FollowsTheRunningTime)
{
    ASSERT_TRUE(settle());
    view.speed = 0.6;
    RequestPaint();
    command(IDM_DIAGRAM);
    ASSERT_NE(DiagramWindow(), nullptr);
    ASSERT_TRUE(waitUntil([] { return wsTestIsVisible(DiagramWindow()) && diagramWidget()->width() > 200; }));
    ASSERT_TRUE(settle());
    for (int round = 0; round < 2; ++round) {
        QWidget *w = diagramWidget();
        const Placed p = placedForShownView(w);
        const QImage img = w->grab().toImage().scaled(p.width, p.height);
        const int row = nowBarRow(img, barColumn(p, 0.7), barColumn(p, 2.0), int(rowOfTime(p, p.drawing.ctMax)) + 3,
                                  int(rowOfTime(p, p.drawing.ctMin)) - 3);
        EXPECT_NEAR(row, rowOfTime(p, shownView.localTime), 2.0) << "ct = " << shownView.localTime;
        if (round == 1) break;
        // A second of the animation: ten ticks of one unit each.
        command(IDM_FREEZE);
        passTimerTime(1000);
        command(IDM_FREEZE);
        ASSERT_TRUE(settle());
        EXPECT_EQ(shownView.localTime, 10.0);
    }
    // The window hides with its close button and comes back with the command.
    diagramWidget()->close();
    wsTestDrainQueue(5000);
    EXPECT_FALSE(wsTestIsVisible(DiagramWindow()));
    command(IDM_DIAGRAM);
    EXPECT_TRUE(wsTestIsVisible(DiagramWindow()));
}

SCENARIO(DiagramWindow, DraggingSetsTheLocalTime)
{
    ASSERT_TRUE(settle());
    view.speed = 0.6;
    view.localTime = 30.0;
    RequestPaint();
    command(IDM_DIAGRAM);
    ASSERT_TRUE(waitUntil([] { return wsTestIsVisible(DiagramWindow()) && diagramWidget()->width() > 200; }));
    ASSERT_TRUE(settle());
    QWidget *w = diagramWidget();
    const Placed p = placedForShownView(w);
    const double dpr = w->devicePixelRatioF();
    const double x = (p.drawing.zMin + 0.5 * (p.drawing.zMax - p.drawing.zMin) - p.drawing.x) * p.fit.scale + p.fit.left;
    // Down at ct = 25, dragged to ct = 18: the time follows the pointer.
    const double perPixel = 1.0 / p.fit.scale;
    mouse(w, QEvent::MouseButtonPress, QPointF(x, rowOfTime(p, 25.0)) / dpr, Qt::LeftButton);
    wsTestDrainQueue(5000);
    EXPECT_NEAR(view.localTime, 25.0, 2.0 * perPixel);
    mouse(w, QEvent::MouseMove, QPointF(x, rowOfTime(p, 18.0)) / dpr, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, QPointF(x, rowOfTime(p, 18.0)) / dpr, Qt::NoButton);
    ASSERT_TRUE(settle());
    EXPECT_NEAR(view.localTime, 18.0, 2.0 * perPixel);
    EXPECT_NEAR(shownView.localTime, view.localTime, 0.0) << "the picture shows the time set";
    // Moves without the button held set nothing.
    const double set = view.localTime;
    mouse(w, QEvent::MouseMove, QPointF(x, rowOfTime(p, 28.0)) / dpr, Qt::NoButton);
    wsTestDrainQueue(5000);
    EXPECT_EQ(view.localTime, set);
}

SCENARIO(DiagramWindow, F1ShowsItsHelpPanel)
{
    ASSERT_TRUE(settle());
    command(IDM_DIAGRAM);
    ASSERT_TRUE(waitUntil([] { return wsTestIsVisible(DiagramWindow()); }));
    EXPECT_EQ(wsTestContextHelpPanel(hwndHelp, IDW_DIAGRAM, 0), PANEL_DIAGRAM);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(diagramWidget(), &press);
    wsTestDrainQueue(5000);
    EXPECT_EQ(wsTestLastHelpPanel(), PANEL_DIAGRAM);
}
