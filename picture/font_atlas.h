/* The glyph atlas that tools/gen-font makes at build time: one alpha image
 * of every glyph the picture's text uses, and where each glyph lies in it.
 * Internal to the picture module. */
#ifndef FONT_ATLAS_H
#define FONT_ATLAS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct fontGlyph {
    unsigned code;      /* Unicode code point */
    int x, y, w, h;     /* the glyph's pixels in the atlas, rows top-down */
    int left, top;      /* from the pen to the glyph's left edge, and up from the baseline to its top */
    int advance;        /* pen advance, pixels */
} fontGlyph;

extern const int fontAtlasWidth, fontAtlasHeight;
extern const int fontPixels, fontAscender, fontLineHeight;
extern const unsigned char fontAtlas[];
extern const int fontGlyphCount;
extern const fontGlyph fontGlyphs[];

#ifdef __cplusplus
}
#endif

#endif
