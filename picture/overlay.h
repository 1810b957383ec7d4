/* overlay: the readout, the colour legend and the probe's panel drawn over
 * a picture, from the same settings the picture is painted from. Internal to
 * the picture module: picturePaint calls drawOverlays after the scene.
 *
 * Size and place. The words are laid out in logical pixels - 12 high, or a
 * 44th of the picture's height where that is more (a 58th of its width if
 * that is less), times the record's overlayScale - and drawn times the
 * device pixel ratio (pictureSetPixelRatio). The readout stands in the
 * top-left corner, the probe's panel in the top-right one and the legend in
 * the bottom-left one, unless the bottom-right corner for either lets them
 * all be larger.
 * They share one budget: together with the clocks' labels they cover at most
 * overlayBudgetShare of the picture. Where the full forms would take more,
 * or their words would get small, they take shorter forms in turn (the
 * readout in two lines; the legend without its line about the angle; the
 * legend as one row and the probe's panel in four lines); what still does
 * not fit the budget, or the picture without overlapping, shrinks together
 * until it does, so no word is ever cut off at the edge. */
#pragma once

#include "overlay_sheet.h"
#include "picture.h"

#include <string>
#include <vector>

/* The readout's lines for `view`: speed and direction, gamma, local time,
 * frame at rest, the model's file name when a model is shown, camera
 * position and view direction, the colour model and Doppler factor in use;
 * then, only when the effects are not tarv's defaults, "Effects off: ..."
 * naming the default steps switched off and "Extra effects on: ..." naming
 * the refinements switched on (exact Doppler factor, searchlight
 * brightness). */
std::vector<std::string> readoutLines(const viewSettings &view);
/* The readout's colour line alone: "Colours: spectral, exact Doppler
 * factor", "Colours: hue shift, visible band, stated Doppler factor",
 * "Colours: no colour shift" and so on. */
std::string readoutColours(const viewSettings &view);
/* The readout's motion line alone: "Motion: uniform", "Motion: spinning,
 * rim at +0.500 c", "Motion: accelerating at a = +0.040 from ct = +0.00
 * for τ = +20.00" and so on. */
std::string readoutMotion(const viewSettings &view);

/* Whether the picture shows the open model as the object, as pictureApply decides. */
bool overlayShowsModel(const viewSettings &view);

/* What the legend shows for `view`. The places are the columns: at rest,
 * approaching, at right angles, receding at the current speed. The rows are
 * the colours of what moves: the object's (a model's own materials, up to
 * legendMaterialsShown of them, the largest first), or the grass's when the
 * world moves. Computing it hands tarv the record's effects and band, as
 * pictureApply does. */
struct legendSwatch {
    float rgba[4];    /* as the scene draws the colour there */
    bool outsideBand; /* hue shift only: the colour left the band and is drawn white */
    bool clipped;     /* searchlight: brighter than the screen can show */
};
struct legendPlace {
    const char *where;      /* "at rest", "approaching", "at right angles", "receding" */
    const char *shortWhere; /* the same in the one-row legend: "at rest", "ahead", "across", "behind" */
    double factor;          /* the Doppler factor there */
    double brightness;      /* searchlight: what the brightness is multiplied by there */
};
enum { LEGEND_NO_SHIFT = 0, LEGEND_HUE_SHIFT = 1, LEGEND_SPECTRAL = 2 };
enum { legendMaterialsShown = 4 };
struct legendContent {
    int colourModel;                    /* LEGEND_* */
    bool searchlight;
    std::string title;                  /* the colour model in words */
    std::string whose;                  /* whose colours the rows are, at which speed */
    std::vector<legendPlace> places;    /* four */
    std::vector<std::vector<legendSwatch>> rows; /* per material, one swatch per place */
    int moreMaterials;                  /* materials left out */
    std::string formula;                /* the factor's formula, or "" */
};
legendContent legendFor(const viewSettings &view);
/* The text the legend gives its illuminant at factor D (spectral colours:
 * daylight at 6500 K is seen as a black body at D x 6500 K), e.g. "8850 K". */
std::string legendTemperature(double factor);

/* The object's diffuse colour at the three moving places (approaching, at
 * right angles, receding): the legend's first row without its first place. */
struct legendEntry {
    const char *where;   /* "approaching", "at right angles", "receding" */
    double factor;       /* the Doppler factor there */
    float rgba[4];       /* the object's diffuse colour as drawn there */
};
std::vector<legendEntry> legendEntries(const viewSettings &view);
/* The formula of the factor in use, as text; with neither the colour shift
 * nor the searchlight, that every colour stays as at rest. */
const char *legendFormula(const viewSettings &view);
/* The legend's words as the picture's legend writes them: the line that
 * says what theta is, a Doppler factor, a brightness factor (with " clipped"
 * where the screen cannot show it) and the count of materials left out. */
extern const char *const legendThetaLine;
std::string legendFactorText(double factor);
std::string legendBrightnessText(double brightness, bool clipped);
std::string legendMoreText(int more);

/* The share of the picture that the overlays and the clocks' labels may
 * cover together. */
constexpr float overlayBudgetShare = 0.25f;

/* The readout's two-line form: the motion, gamma and the local time (its
 * first two lines). */
std::vector<std::string> readoutCompactLines(const viewSettings &view);

/* The legend's forms: whole, without the line about the angle, one row. */
enum { LEGEND_FORM_FULL = 0, LEGEND_FORM_NO_THETA = 1, LEGEND_FORM_ONE_ROW = 2 };

/* The overlays laid out for a picture of width x height device pixels at
 * device pixel ratio `ratio`: where each stands and at which scale, and the
 * size its words have there. Boxes are empty (w = 0) when not shown. */
struct overlayBox {
    float x, y, w, h;  /* device pixels, from the top-left */
    float textSize;    /* the height of its main words, device pixels */
};
struct overlayPlacement {
    overlayBox readout, legend, probe;
    int legendForm;      /* LEGEND_FORM_* */
    bool compactReadout; /* the readout in two lines */
    bool compactProbe;   /* the probe's panel in four lines */
    float budgetLeft;    /* of the budget, the device pixels the boxes leave to the clocks' labels */
};
/* `reservedTop` device pixels at the top right are kept for a comparison's
 * label: a panel there stands below them. */
overlayPlacement placeOverlays(const viewSettings &view, int width, int height, double ratio, float reservedTop = 0.0f);
/* The sheets themselves at main text size `size`. */
OverlaySheet readoutSheet(const viewSettings &view, float size, bool compact);
OverlaySheet legendSheet(const viewSettings &view, float size, int form);
/* Where the legend's swatch of row `row` at place `place` lies in its sheet
 * at size `size` (for tests that read the swatches' pixels). */
void legendSwatchBox(const viewSettings &view, float size, int form, int row, int place, float box[4]);

/* The overlays' size as drawn: the record's overlayScale (0 counts as 1),
 * and while it is presenting at least 2. Derived, never stored back. */
double overlayScaleShown(const viewSettings &view);
/* The height of the words over a picture of width x height device pixels at
 * the current pixel ratio and overlayScaleShown, before any
 * shrinking to fit: the readout's and the legend's, and the clocks' labels. */
float overlayWordSize(const viewSettings &view, int width, int height);
/* The device pixel ratio last given to pictureSetPixelRatio. */
double overlayPixelRatio();
/* A comparison's half of width x height device pixels: the box of its
 * label (at its top right, clear of the divider on the side `dividerRight`
 * says, and below its own readout where they would share columns), and the
 * divider's width. */
overlayBox compareLabelBox(const viewSettings &half, int width, int height, const char *label, bool dividerRight);
float compareDividerWidth();
/* Draws a half's label on its solid backing in the box compareLabelBox gave. */
void drawCompareLabel(const overlayBox &box, const char *label);
/* The divider over the seam at x of a picture at device pixel ratio
 * `ratio`: a light bar with a dark edge each side, so that it reads over the
 * black sky and over the white rods alike; bars[0] the dark, drawn first,
 * bars[1] the light over it, each the picture's whole height. No OpenGL, so
 * that every edition draws the same divider. */
struct compareDividerBar {
    float x, w; /* device pixels from the left */
    float rgba[4];
};
float compareDividerWidthAt(double ratio);
void compareDividerBars(int x, double ratio, compareDividerBar bars[2]);
/* Draws the readout, the legend and the probe's panel the record asks for,
 * in the current viewport, the panel below `reservedTop`. */
void drawOverlays(const viewSettings &view, float reservedTop = 0.0f);
