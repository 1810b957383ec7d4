// The probe's numbers without OpenGL: a probed point followed as the clock
// runs, and its JSON line, for every edition that probes (the desktop's
// depth passes in probe.cpp, the browser's in gles/).
#include "probe.h"

#include "motion.h"

#include "tarv.h"

#include <cstdio>

extern "C" {

void pictureProbeFollow(const viewSettings *view, pictureProbe *out)
{
    *out = pictureProbe{};
    if (view->probe == PROBE_NOTHING) return;
    // Whether the object or the ground moves follows the frame chosen now.
    const bool objectRests = view->restFrame == VIEW_OBJECT_AT_REST;
    out->what = view->probe == PROBE_GROUND ? PROBE_GROUND : objectRests ? PROBE_REST : PROBE_MOVING;
    pictureEventOfPart(view, out->what, view->probePoint, &out->event);
    const float set[4] = {view->probeColour[0], view->probeColour[1], view->probeColour[2], 1.0f};
    float seen[4];
    tarvShiftRGBA(set, out->event.D, seen);
    for (int i = 0; i < 3; ++i) {
        out->restColour[i] = set[i];
        out->seenColour[i] = seen[i];
    }
}

int pictureProbeJson(const pictureProbe *p, char *out, int size)
{
    if (p->what == PROBE_NOTHING) return std::snprintf(out, size_t(size), "{\"hit\": false}");
    static const char *const names[] = {"", "moving", "rest", "ground"};
    const clockEvent &e = p->event;
    return std::snprintf(
        out, size_t(size),
        "{\"hit\": true, \"object\": \"%s\", \"rest\": [%.9g, %.9g, %.9g], \"now\": [%.9g, %.9g, %.9g], "
        "\"seen\": [%.9g, %.9g, %.9g], \"emission_ct\": %.9g, \"light_time\": %.9g, \"theta_deg\": %.9g, "
        "\"D\": %.9g, \"proper_time\": %.9g, \"velocity\": [%.9g, %.9g, %.9g], "
        "\"rest_colour\": [%.4f, %.4f, %.4f], "
        "\"seen_colour\": [%.4f, %.4f, %.4f]}",
        names[p->what], e.rest[0], e.rest[1], e.rest[2], e.now[0], e.now[1], e.now[2], e.seen[0], e.seen[1],
        e.seen[2], e.emissionCt, e.lightTime, e.thetaDeg, e.D, e.properTime, e.velocity[0], e.velocity[1],
        e.velocity[2], p->restColour[0], p->restColour[1],
        p->restColour[2], p->seenColour[0], p->seenColour[1], p->seenColour[2]);
}

} // extern "C"
