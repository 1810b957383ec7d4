// The object's motion inside the picture module: its extent, and its
// drawing function with the motion set around it (picture.h has the rest).
#pragma once

#include "clocks.h"
#include "mubo.h"
#include "picture.h"

// The object's box in its own coordinates (before the camera).
void viewObjectBounds(const viewSettings &view, double lo[3], double hi[3]);

// `object` itself for uniform motion, else a drawing function that draws it
// with the motion of `view` set in tarv (and puts tarv's motion back).
muboDrawProc pictureInMotion(const viewSettings &view, muboDrawProc object);

// The event of the object's point at `rest` (tarv's coordinates of the
// frame that viewFramePlacement places) that the eye sees at the record's
// time, on the object's own world line (the frame moving at beta), in
// clocks.h's terms, its clock the frame's own. pictureEventOfPart (probe.h)
// takes the point in its own coordinates.
void motionEventOfRest(const viewSettings &view, double beta, const double rest[3], clockEvent *out);
// The same found from where the point is seen (a probed pixel's position).
void motionEventOfSeen(const viewSettings &view, double beta, const double seen[3], clockEvent *out);
