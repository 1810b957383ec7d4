/* overlay_sheet: one overlay (the readout or the legend) as flat shapes and
 * words, laid out first and drawn afterwards at a place.
 *
 * Laying out before drawing lets the picture measure both overlays, shrink
 * them together until they fit the window, lay them out again at that size
 * and draw them, so that no word is ever cut off at the picture's edge.
 * Coordinates are pixels from the sheet's top-left corner; the sheet's
 * extent includes its backing, a near-opaque dark panel under everything,
 * so that the white words read on a white scene as on a black one.
 * Internal to the picture module. */
#pragma once

#include <string>
#include <vector>

struct OverlaySheet {
    enum Kind { Fill, Gradient, Hatch, Words };
    struct Item {
        Kind kind;
        float x, y, w, h;   /* Words: h is the text size, w its width */
        float rgba[4];      /* Fill, Words: the colour; Gradient: the left edge's */
        float right[4];     /* Gradient: the right edge's colour */
        std::string text;   /* Words */
    };
    std::vector<Item> items;
    float width = 0.0f, height = 0.0f; /* the backing's size */

    void fill(float x, float y, float w, float h, const float rgba[4]);
    void gradient(float x, float y, float w, float h, const float left[4], const float right[4]);
    /* White crossed by dark diagonal stripes: the mark of a colour that no
     * swatch can show (shifted outside the band, drawn white in the scene). */
    void hatch(float x, float y, float w, float h);
    /* Words with their top-left at (x, y); returns the x after them. */
    float words(float x, float y, float size, const float rgba[4], const std::string &text);
    /* Grows the extent to hold everything laid out so far, with `pad` beyond it. */
    void close(float pad);

    /* Draws the backing and the items with the sheet's top-left at (x, y);
     * between textBegin and textEnd. */
    void draw(float x, float y) const;
};

/* The backing's colour and the words' colour: white on 90 % black keeps a
 * contrast above 12:1 whatever lies behind. */
extern const float overlayBacking[4];
extern const float overlayInk[4];
