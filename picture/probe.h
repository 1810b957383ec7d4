/* probe: what one pixel of a picture shows, in numbers.
 *
 * After picturePaint has drawn a picture into the current framebuffer (and
 * the caller has read or shown it), pictureProbeAt names the thing drawn at a
 * pixel and gives, in the observer's frame with the eye at the origin and in
 * the scene's axes, the event whose light the eye receives there: the
 * point's rest position, where it is now, where it is seen, when its light
 * left, the angle and Doppler factor of that light, the point's own clock
 * (clocks/clocks.h), and its colour at rest and as seen (the material colour
 * tarv sends for that point, without the light's shading).
 *
 * It draws each frame of the scene again, alone, into the framebuffer's
 * depth and colour buffers, which it leaves changed; OpenGL's other state
 * and tarv's settings are as they were.
 */
#ifndef PROBE_H
#define PROBE_H

#include "clocks.h"
#include "picture.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What is drawn at the pixel: the object moving with the moving frame, the
 * object at rest (the world moves), or the ground of either frame. */
enum { PROBE_NOTHING = 0, PROBE_MOVING = 1, PROBE_REST = 2, PROBE_GROUND = 3 };

typedef struct pictureProbe {
    int what;              /* PROBE_*: PROBE_NOTHING where nothing is drawn */
    clockEvent event;      /* the event seen there (beta 0 for the frame at rest) */
    float restColour[3];   /* the material colour there as set */
    float seenColour[3];   /* the same as tarv sends it: shifted, brightened */
} pictureProbe;

/* The pixel (x, y), counted from the top left of a framebuffer of width x
 * height, of the picture of `view` painted at local time ct (the time the
 * picture shows, before the scene's loop winds it back). */
void pictureProbeAt(const viewSettings *view, double ct, int width, int height, int x, int y, pictureProbe *out);

/* The record's probed point (view->probe, probePoint, probeColour) as the
 * picture of `view` shows it now: the same event found anew for the
 * record's time, speed and switches, so its numbers follow the clock. The
 * seen colour is tarv's shift of the colour as set, under tarv's current
 * band and switches (those of the picture, inside picturePaint). */
void pictureProbeFollow(const viewSettings *view, pictureProbe *out);

/* The event that the eye sees now of the point `own` (its coordinates in
 * its own frame, before the camera) of the frame drawn at speed `beta`, for
 * the picture of `view`: clocks.h's event for the point where
 * viewFramePlacement puts it, with its rest position told from the eye as
 * its own coordinates moved by pos (where it stands in the picture of the
 * same view at speed 0) and its clock the frame's own time. */
void pictureEventOfOwn(const viewSettings *view, double beta, const double own[3], clockEvent *out);
/* The same found from where the point is seen (relative to the eye). */
void pictureEventOfSeen(const viewSettings *view, double beta, const double seen[3], clockEvent *out);

/* Which frame a probed thing moves with: the speed it is drawn at. */
double pictureProbeSpeed(const viewSettings *view, int what);

/* The event that the eye sees now of the point `own` (its coordinates in its
 * own frame, before the camera) of `what` (PROBE_MOVING, PROBE_REST or
 * PROBE_GROUND), in the terms of pictureEventOfOwn, for every motion: the
 * object on a motion beyond uniform (in either role) on its own world line
 * as tarv draws it, under the same placement; else pictureEventOfOwn's for
 * the frame it moves with. */
void pictureEventOfPart(const viewSettings *view, int what, const double own[3], clockEvent *out);
/* The same found from where the point is seen (relative to the eye). */
void pictureEventOfPartSeen(const viewSettings *view, int what, const double seen[3], clockEvent *out);

/* One line of JSON for the probe: {"hit": false} or {"hit": true, "object":
 * "moving"|"rest"|"ground", "rest": [x,y,z], "now": ..., "seen": ...,
 * "emission_ct", "light_time", "theta_deg", "D", "proper_time", "velocity": [vx,vy,vz],
 * "rest_colour": [r,g,b], "seen_colour": [r,g,b]}, no newline; returns the
 * characters it would write, as snprintf. */
int pictureProbeJson(const pictureProbe *probe, char *out, int size);

#ifdef __cplusplus
}
#endif

#endif /* PROBE_H */
