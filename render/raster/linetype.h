// The line-type engine of the raster stroke path: the device's line-type
// tables, the pattern state and the stepping that cuts a stroke into drawn
// pieces and gaps, collected in a point list.
#pragma once
#include "render/cgs.h"
#include "render/raster/pointlist.h"

#define LT_TYPES 8             // line types 1 to 8; 0 is solid
#define LT_DRAWN 0x8000u       // list entry: a drawn piece (clear: a gap)
#define LT_SHARE_MASK 0x7FFFu  // list entry: the piece's share of the pattern
#define LT_END 0xFFFFFFFFu     // end of a list
#define LT_NO_POINT (-9999)    // no last point drawn

extern const ULONG SENTBL_GL[LT_TYPES][CGS_STYLE_LIST_MAX];
extern const ULONG SENTBL_HL[LT_TYPES][CGS_STYLE_LIST_MAX];

// What the line-type engine works on: its state, the colour and width it was
// made for, the table family and the style window of the point list.
struct LSCTX {
    CGS_LINESTYLE* ls;
    ULONG* pulColor;         // colour the state was made for
    LONG* plWidth;           // width the state was made for
    BOOL bHpgl2;             // HP-GL/2 table (shares of 100), else native (shares of 64)
    const RECTL* prclStyle;  // style window, or null
};

// 1 when the running pattern continues at (x, y), 0 when it was restarted.
LONG InitLineStyled(LSCTX* c, LONG x, LONG y, SHORT type, LONG pitch, ULONG color, LONG width);
// Length of the next piece: MODIN starts a repetition, modecsub takes one piece;
// modein restarts the pattern, modec goes on (both only for a non-zero type).
LONG MODIN(LSCTX* c);
LONG modecsub(LSCTX* c);
LONG modein(LSCTX* c);
LONG modec(LSCTX* c);
// Length of the segment from the current point to (x, y); sets dx, dy and the length.
LONG llset(LSCTX* c, LONG x, LONG y);
// A step of the stroke to (x, y), cut by the line type into the point list; returns x.
LONG plotc(LSCTX* c, POINTLIST* pl, LONG x, LONG y, BOOL penDown, BOOL clip);
