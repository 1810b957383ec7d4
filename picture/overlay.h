/* overlay: the readout and the colour legend drawn over a picture, from the
 * same settings the picture is painted from. Internal to the picture module:
 * picturePaint calls these after the scene when the settings ask for them. */
#pragma once

#include "picture.h"

#include <string>
#include <vector>

/* The readout's lines for `view`: speed and direction, gamma, local time,
 * frame at rest, camera position and view direction, effects switched off. */
std::vector<std::string> readoutLines(const viewSettings &view);
/* Draws the readout in the top-left corner. */
void drawReadout(const viewSettings &view);
