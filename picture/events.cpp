// The events of a frame's points where the picture puts the frame: no
// OpenGL, so that every edition of the picture (and the diagram) shares them.
#include "probe.h"

#include "motion.h"
#include "picture.h"

namespace {

// clocks.h's event in tarv's coordinates of the placed frame, told in the
// frame's own terms: the rest position as its own coordinates plus pos,
// its clock its own time.
void ownTerms(const viewSettings &view, const viewPlacement &placed, clockEvent *e)
{
    for (int i = 0; i < 3; ++i) e->rest[i] -= placed.translation[i] - view.pos[i];
    e->properTime += placed.clockOffset;
}

// The object on a motion beyond uniform goes by its own world line, in
// either role; the ground, and the object in uniform motion, by clocks.h's.
bool onOwnWorldLine(const viewSettings &view, int what)
{
    return what != PROBE_GROUND && view.motion != VIEW_MOTION_UNIFORM;
}

// tarv's event of a point of the object's placed frame told as ownTerms
// tells it; its clock is the frame's own already (the motion carries the
// placement's offset).
void ownMotionTerms(const viewSettings &view, const viewPlacement &placed, clockEvent *e)
{
    for (int i = 0; i < 3; ++i) e->rest[i] -= placed.translation[i] - view.pos[i];
}

} // namespace

extern "C" {

void pictureEventOfOwn(const viewSettings *view, double beta, const double own[3], clockEvent *out)
{
    viewPlacement placed;
    viewFramePlacement(view, beta, &placed);
    double rest[3];
    for (int i = 0; i < 3; ++i) rest[i] = own[i] + placed.translation[i];
    clockEventOfRest(beta, view->localTime, view->effects, rest, out);
    ownTerms(*view, placed, out);
}

void pictureEventOfSeen(const viewSettings *view, double beta, const double seen[3], clockEvent *out)
{
    viewPlacement placed;
    viewFramePlacement(view, beta, &placed);
    clockEventOfSeen(beta, view->localTime, view->effects, seen, out);
    ownTerms(*view, placed, out);
}

double pictureProbeSpeed(const viewSettings *view, int what)
{
    const bool objectRests = view->restFrame == VIEW_OBJECT_AT_REST;
    const bool moves = what == PROBE_GROUND ? objectRests : !objectRests;
    return moves ? view->speed : 0.0;
}

void pictureEventOfPart(const viewSettings *view, int what, const double own[3], clockEvent *out)
{
    const double beta = pictureProbeSpeed(view, what);
    if (!onOwnWorldLine(*view, what)) {
        pictureEventOfOwn(view, beta, own, out);
        return;
    }
    viewPlacement placed;
    viewFramePlacement(view, beta, &placed);
    double rest[3];
    for (int i = 0; i < 3; ++i) rest[i] = own[i] + placed.translation[i];
    motionEventOfRest(*view, beta, rest, out);
    ownMotionTerms(*view, placed, out);
}

void pictureEventOfPartSeen(const viewSettings *view, int what, const double seen[3], clockEvent *out)
{
    const double beta = pictureProbeSpeed(view, what);
    if (!onOwnWorldLine(*view, what)) {
        pictureEventOfSeen(view, beta, seen, out);
        return;
    }
    viewPlacement placed;
    viewFramePlacement(view, beta, &placed);
    motionEventOfSeen(*view, beta, seen, out);
    ownMotionTerms(*view, placed, out);
}

} // extern "C"
