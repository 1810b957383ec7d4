/* probe panel: the probed point marked where it is seen, and its numbers in
 * a panel at the picture's top right, found anew for every picture so that
 * they follow the clock. Internal to the picture module: picturePaint draws
 * it after the scene when the record holds a probe. */
#pragma once

#include "picture.h"

#include <string>
#include <vector>

/* The panel's lines for the record's probe. */
std::vector<std::string> probeLines(const viewSettings &view);

/* Draws the mark and the panel, with the picture's projection current. */
void drawProbe(const viewSettings &view);
