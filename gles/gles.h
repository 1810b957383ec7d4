// gles: the scene drawn through OpenGL ES 3.0 (WebGL 2), for the browser.
//
// The same arrays as arrays/ (mubo's emitters, tarvTransformArrays), lit by
// a GLSL ES 3.00 port of arrays/'s lighting program, with the positions
// handed over in float after tarv's double arithmetic, as Mesa converts the
// desktop's double arrays itself. What the fixed pipeline keeps for the
// desktop (the projection, the view rotation, the light, fog and texture
// state, GLU's reduced texture images) is rebuilt here in float in the order
// Mesa computes it, so that a picture's pixels equal quarvel-render's.
//
// Order of use, on the thread of a current ES 3.0 context:
//   glesInit(objectImage, groundImage)  once per context (128 x 128 RGB each, may be null)
//   glesPaint(&view, width, height)     per picture; returns the time it ends with
//   glesProbeAt(&view, ct, ...)         at any time after glesInit (a framebuffer of its own)
//
// State: the programs, textures and buffers of the current context, the
// built arrays. Not thread-safe.
#pragma once

#include "picture.h"
#include "probe.h"

#include <string>

// Compiles the programs and makes the two textures with their reduced
// levels; false, with one line in why, when the context cannot draw so.
bool glesInit(const unsigned char *objectImage, const unsigned char *groundImage, std::string &why);
// One picture of view at width x height pixels: the frame at rest at speed
// 0, the moving frame at view->speed, then what the record draws over it
// (rest shape, clocks, the probe's mark, readout, legend, probe's panel,
// Compare's labels and divider) as picture/ draws them; the local time the scene ends with
// (the time loop may wind it back) goes back into view->localTime.
void glesPaint(viewSettings *view, int width, int height);
// The float matrices Mesa derives for a picture: the projection of
// camera.h's field of view for width x height, the modelview of the view
// rotation, their product and the modelview's inverse, column-major.
struct GlesMatrices {
    float projection[16], modelview[16], modelviewProjection[16], modelviewInverse[16];
};
GlesMatrices glesMatrices(const viewSettings &view, int width, int height);
// The matrices of the picture (or Compare's half) last drawn, which the
// overlays over it project with.
const GlesMatrices &glesCurrentMatrices();

// What the pixel (x, y), from the top left, of the picture of view at
// width x height painted at local time ct shows, found as probe.h's
// pictureProbeAt finds it on the desktop: each frame drawn alone, unlit,
// the nearer one's depth there turned back into the place it is seen
// (GLU's arithmetic), then its material colours as set and as seen. The
// passes go into a framebuffer of their own, so the canvas keeps its
// picture; tarv's settings are as they were.
void glesProbeAt(const viewSettings *view, double ct, int width, int height, int x, int y, pictureProbe *out);
