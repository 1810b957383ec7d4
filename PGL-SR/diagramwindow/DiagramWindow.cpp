// The spacetime diagram's window: drawn from the settings of the picture on
// screen, at the window's size; a drag in it sets the local time.
#include "diagram_window.h"

#include "Quarvel-SR.h"
#include "diagram.h"
#include "program.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

void draw(DiagramState &d)
{
    const viewSettings &onScreen = app.screen.shown;
    diagramGeometry g = diagramCompute(onScreen);
    // While the pointer sets the time the axes hold still under it.
    if (d.dragging) {
        g.zMin = d.drawing.zMin;
        g.zMax = d.drawing.zMax;
        g.ctMin = d.drawing.ctMin;
        g.ctMax = d.drawing.ctMax;
    }
    d.drawing = diagramLayout(g);
    const std::vector<std::uint8_t> rgba = diagramRaster(d.drawing, d.width, d.height);
    d.window->setPicture(d.width, d.height, rgba.data());
    d.drawnFor = onScreen;
    d.drawn = true;
}

// The local time under pointer row y (from the bottom), and a picture.
void setTimeAt(int y)
{
    const DiagramState &d = app.windows.diagram;
    const double row = d.height - 1 - y + 0.5;
    view.localTime = std::clamp(diagramTimeAtPixel(d.drawing, d.width, d.height, row), d.drawing.ctMin, d.drawing.ctMax);
    ViewChanged(ViewChange::Burst);
}

ui::SideEvents events()
{
    ui::SideEvents e;
    e.resized = [](int width, int height) {
        DiagramState &d = app.windows.diagram;
        d.width = width;
        d.height = height;
        d.drawn = false;
        show(app);
    };
    e.pointer = [](const ui::Pointer &p) {
        DiagramState &d = app.windows.diagram;
        switch (p.kind) {
        case ui::Pointer::Press:
            if (p.button != ui::LeftButton) return false;
            d.dragging = true;
            EndBurst(); // a new drag is a change of its own
            setTimeAt(p.y);
            return true;
        case ui::Pointer::Move:
            if (d.dragging && (p.buttons & ui::LeftButton)) setTimeAt(p.y);
            return true;
        case ui::Pointer::Release:
            if (p.button == ui::LeftButton) d.dragging = false;
            EndBurst();
            return true;
        default: return false;
        }
    };
    e.closed = [] { app.windows.diagram.dragging = false; };
    return e;
}

} // namespace

void OpenDiagram()
{
    DiagramState &d = app.windows.diagram;
    if (!d.window)
        d.window = ui::openSideWindow(IDW_DIAGRAM, "Spacetime Diagram - Quarvel - SR", d.width, d.height, events());
    if (!d.window) return;
    d.window->show(true);
    d.drawn = false;
    show(app);
}

void DiagramFollowView()
{
    DiagramState &d = app.windows.diagram;
    if (!d.window || !d.window->shown() || d.width <= 0 || d.height <= 0) return;
    // A drawing of the picture on screen at the window's size stands.
    if (d.drawn && viewShowsSame(&d.drawnFor, &app.screen.shown) && d.drawnFor.localTime == app.screen.shown.localTime)
        return;
    draw(d);
}
