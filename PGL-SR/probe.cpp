// A point of the picture probed with Ctrl and a click: the picture shown is
// drawn again into the back buffer (which shows nothing until the next
// swap), the probe reads what lies under the pointer, and the record keeps
// the point, so that its mark and numbers follow the clock from then on.
#include "program.h"

#include "probe.h"

void ProbeAt(int x, int yFromTop)
{
    const viewSettings &onScreen = app.screen.shown;
    viewSettings shown = onScreen;
    const double ct = shown.localTime;
    picturePaint(&shown);
    pictureProbe p;
    pictureProbeAt(&onScreen, ct, app.screen.width, app.screen.height, x, yFromTop, &p);
    view.probe = p.what;
    if (p.what != PROBE_NOTHING) {
        // The point in its own frame: the camera may move on.
        for (int i = 0; i < 3; ++i) {
            view.probePoint[i] = p.event.rest[i] - onScreen.pos[i];
            view.probeColour[i] = p.restColour[i];
        }
    }
    // The back buffer holds the probe's passes until the next picture, which
    // draws it afresh before it is shown.
    ViewChanged();
}
