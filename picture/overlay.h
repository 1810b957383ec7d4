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

/* The colour legend for `view`: the band as a colour bar with its
 * wavelengths, white for "shifted outside the band", and where the object's
 * own colour lands approaching, at right angles and receding at the current
 * speed, with the factor's formula. */
struct legendEntry {
    const char *where;   /* "approaching", "at right angles", "receding" */
    double factor;       /* the Doppler factor there */
    float rgba[4];       /* the object's diffuse colour as drawn there */
};
std::vector<legendEntry> legendEntries(const viewSettings &view);
/* The formula of the factor in use, as text. */
const char *legendFormula(const viewSettings &view);
/* Draws the legend in the bottom-left corner. */
void drawLegend(const viewSettings &view);
