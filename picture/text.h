/* text: words and flat shapes drawn over a picture, for its readout and
 * legend, so that a picture saved or recorded carries them as shown.
 *
 * Coordinates are window pixels with the origin at the top left; sizes are
 * the text height in pixels (the glyphs are rendered once, at build time,
 * and scaled). Text is UTF-8; glyphs the atlas lacks are drawn as '?'.
 *
 * Order of use, inside a picture, after the scene:
 *   textBegin();          saves the OpenGL state, sets up window pixels
 *   textRect(...), textDraw(...) as often as needed
 *   textEnd();            restores every state textBegin changed
 * textWidth may be called at any time. The atlas becomes a texture object
 * of the current context at the first textBegin after textForgetContext
 * (pictureInit calls it: a new context has no such texture).
 *
 * Nothing here touches tarv or mubo; the scene's texture list state is left
 * as it was (the texture binding goes back to 0).
 */
#ifndef PICTURE_TEXT_H
#define PICTURE_TEXT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Saves the attributes and both matrices and sets an orthographic window-pixel
 * projection from the current viewport, without lighting, fog, depth test or
 * the scene's texturing; blending on. */
void textBegin(void);
/* Restores what textBegin saved. */
void textEnd(void);
/* A filled rectangle in one colour (alpha blends). */
void textRect(float x, float y, float w, float h, const float rgba[4]);
/* A rectangle whose colour runs from `left` at its left edge to `right` at its right edge. */
void textGradient(float x, float y, float w, float h, const float left[4], const float right[4]);
/* A square of `white` crossed by diagonal stripes of `stripeColour`, kept inside
 * it and inside any scissor box already set. */
void textHatch(float x, float y, float w, float h, const float white[4], const float stripeColour[4]);
/* Draws `utf8` with its top-left at (x, y), `size` pixels high; returns the pen's x after it. */
float textDraw(float x, float y, float size, const float rgba[4], const char *utf8);
/* The width `utf8` would take at `size`. */
float textWidth(float size, const char *utf8);
/* The same text without OpenGL, for painters of their own (the spacetime
 * diagram's raster): the glyph atlas, an alpha image of atlasWidth x
 * atlasHeight bytes, rows top first, rendered with an em of `em` atlas
 * pixels in lines `lineHeight` pixels apart (a text `size` high is the atlas
 * scaled by size / lineHeight); and the glyphs of `utf8` at `size` with the
 * pen starting at (x, baseline), as textDraw places them. */
typedef struct textGlyph {
    int ax, ay, aw, ah;  /* the glyph's pixels in the atlas */
    float x, y;          /* where the atlas pixel (ax, ay) lands */
    float scale;         /* window units per atlas pixel */
} textGlyph;
const unsigned char *textAtlas(int *atlasWidth, int *atlasHeight, int *em, int *lineHeight);
/* Writes at most `max` glyphs (those with pixels) and returns how many the text has. */
int textGlyphs(float x, float baseline, float size, const char *utf8, textGlyph *out, int max);
/* The next textBegin makes the atlas texture anew (a new context). */
void textForgetContext(void);

#ifdef __cplusplus
}
#endif

#endif
