// How much memory a render takes, before it begins: the options are refused
// when the estimate passes kRenderMemoryLimit, and PNG sequences of large
// pictures are encoded on fewer threads, so that the pictures waiting to be
// written stay within it. Measured on Mesa's llvmpipe with this build's
// encoders (peak resident memory, bytes per pixel of one picture): drawing
// and reading back 16, each PNG picture in hand 4, an H.264 clip 30, a VP9
// (WebM) clip 140; about 128 MiB besides.
#pragma once

#include "render_options.h"

#include <string>

// The most memory a render may take: 2 GiB.
constexpr double kRenderMemoryLimit = 2.0 * 1024 * 1024 * 1024;

// The PNG writer's threads for these options: as many as the processors
// allow (0: the writer's own choice) while every picture in hand fits.
int renderPngThreads(const RenderOptions &opts);

// Bytes the render is expected to take at most, with renderPngThreads.
double renderMemoryEstimate(const RenderOptions &opts);

// "" when the render fits in kRenderMemoryLimit, else why not (one line).
std::string renderMemoryRefusal(const RenderOptions &opts);
