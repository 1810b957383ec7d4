// diagramwindow: Graphics > Spacetime Diagram, the Minkowski diagram of the
// picture's moment in a window of its own beside the picture.
//
// OpenDiagram() shows the window (made at the first call, to the right of
// the main window, 720 x 520 pixels, sized by the user) and raises it.
// While it is shown, DiagramFollowView() (program.h, part of the follow
// pass) draws the diagram anew whenever the settings of the picture on
// screen (app.screen.shown) are others than it shows, so it follows every
// change of time, speed, frame, object and effects, and the running time at
// the animation's rate. The
// geometry and the drawing are the Qt-free diagram module's (diagram.h);
// the window draws the very raster quarvel-render --diagram writes, at the
// window's size, and the window layer shows it (ui::SideWindow).
//
// Pressing the left button in the diagram and dragging up or down sets the
// local time to the ct under the pointer, and one picture follows; the
// axes hold still until the button comes up, so the pointer stays on "now". Closing
// the window hides it; F1 in it shows the "Spacetime Diagram" help panel.
//
// State (app.windows.diagram): the window, its size, the drawing shown (for
// the pointer's ct) and the settings it was drawn for.
#pragma once

void OpenDiagram();
