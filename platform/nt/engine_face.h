// The stand-in engine's one built-in font face: each glyph's character,
// advance and outline in design units (y up from the baseline, KVFONT_EM to
// the em), written as a list of figure operations.
#pragma once
#include "platform/nt/windef.h"

// Outline operations of a glyph, each followed by its coordinates.
#define GE 0  // end of the outline
#define GM 1  // start a figure at x, y
#define GL 2  // line to x, y
#define GC 3  // cubic Bezier through x1, y1, x2, y2 to x3, y3
#define GZ 4  // close the figure

struct KVFACEGLYPH {
    WCHAR wc;                // the character (0 for the box of missing characters)
    SHORT sAdvance;          // design units
    const SHORT* psOutline;  // operations, GE-terminated; an empty outline draws nothing
};

// The face's glyphs; glyph handle i is entry i, 0 the box of missing characters.
extern const KVFACEGLYPH g_aFaceGlyphs[];
extern const ULONG g_cFaceGlyphs;
