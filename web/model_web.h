// The page's model (model_web.cpp): opened from its reader module's bytes,
// split for the view before it is drawn.
#pragma once

#include <cstddef>
#include <string>

// The model read by the reader module (model_internal.h's encodeSource) as
// the one open, named `name` (the file's name alone); false with one line.
bool webModelOpen(const char *name, const unsigned char *bytes, std::size_t size, std::string &why);
// The open model split at `detail` and placement (MODEL_PLACE_*), unless it
// already is; false with one line, the split before kept.
bool webModelPrepare(int detail, int placement, std::string &why);
