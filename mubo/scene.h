// What the renderer's source files share among themselves; not installed.
#pragma once

#include <GL/gl.h>

namespace mubo {

// Display lists made by muboInit: the object's and the ground's texture
// image and shininess. grass_mat is always object_mat + 1. Both are 0 (the
// list name OpenGL ignores) until muboInit has run.
extern GLuint object_mat __attribute__((visibility("hidden")));
extern GLuint grass_mat __attribute__((visibility("hidden")));

// The planes across the motion of each part, for muboGetPlanes (from +z
// down; the count written).
int latticePlanes(float *z) __attribute__((visibility("hidden")));
int spherePlanes(float *z) __attribute__((visibility("hidden")));
int groundPlanes(float *z) __attribute__((visibility("hidden")));

} // namespace mubo
