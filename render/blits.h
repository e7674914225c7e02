// Blits and brushes: the driver's realization of engine brushes, the brush
// colours and hatch slot of a fill, the vector forms of bit-block transfers
// (pattern fills, black and white boxes, frames of copied bitmaps) and the
// rectangle intersection the blit and paint entries share.
#pragma once
#include <cstddef>

#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"
#include "render/entries.h"

struct PDEV;

#define BRUSH_HEADER_SIZE 32         // bytes before the pattern bits
#define BRUSH_BYTES_MAX 0x01000000u  // largest realization asked of the engine
#define BRUSH_PATTERN_HATCH 6        // hatch index from which a brush is a pattern brush
#define BRUSH_PATTERN_MAX 32         // largest 1-bit pattern that becomes a device fill pattern
#define COLOR_BLACK 0x000000u

// A brush as the driver realizes it: the header words, then the pattern bits
// (rows top first, padded to whole 32-bit words; none for a hatch), then the
// colour table (one 0x00RRGGBB per entry of a translation table, else none).
struct DEVBRUSH {
    LONG cx, cy;          // pattern width and height
    ULONG iBitmapFormat;  // BMF_ format of the pattern
    ULONG fjBitmap;       // bitmap flags (BMF_TOPDOWN: rows are stored top first)
    ULONG cColors;        // colour table entries
    ULONG offColors;      // colour table offset from the brush's start
    ULONG iHatch;         // 0-5 a standard hatch, 6 or more a pattern brush
    ULONG iHatchSlot;     // hatch slot of the current use (a user slot is 6 + its index)
};
static_assert(sizeof(DEVBRUSH) == BRUSH_HEADER_SIZE, "pattern bits follow a 32-byte header");
static_assert(offsetof(DEVBRUSH, iHatch) == 24, "hatch index is the seventh word");

// The colours and kind of the brush of one fill.
struct FILLBRUSH {
    DEVBRUSH* prb;            // the realization, null for a solid brush
    BOOL bPattern;            // pattern brush
    BOOL bHatch;              // hatch brush
    ULONG ulFore, ulBack;     // 0x00RRGGBB
    const BYTE* pjUserHatch;  // the user slot's 16 x 16 pattern when the slot is 6 or more
};

// Realizes, when needed, and reads the brush of a fill; sets the foreground (ps_setrgbcolor) and the
// background (ps_setbkcolor). bBackWhite makes a pattern or hatch background white. FALSE when
// nothing is to be drawn: a brush that cannot be realized or a refused colour.
BOOL bSetFillBrush(PDEV* pdev, BRUSHOBJ* pbo, BOOL bBackWhite, FILLBRUSH* pfb);
// Sends the HP-GL/2 fill pattern of a 1-bit pattern brush (at most cMax x cMax, exactly cMax when
// bExact) or of a user hatch slot, and marks the area as pattern-filled.
void SendFillPattern(PDEV* pdev, const FILLBRUSH* pfb, LONG cMax, BOOL bExact);
// Puts the background colour back to white after a pattern or hatch fill.
void ResetFillBackground(PDEV* pdev, const FILLBRUSH* pfb);

// The raster operation a fill merges with: mask pen (9) for a user hatch over a transparent background
// or for a built-in hatch on family 10, else the mix's foreground operation.
LONG FillMergeRop(const PDEV* pdev, const FILLBRUSH* pfb, MIX mix);

// out = a n b when they overlap (TRUE), else out zeroed (FALSE); out may be a.
BOOL IntersectRect(RECTL* out, const RECTL* a, const RECTL* b);
// A pattern fill of a rectangle as vector commands; TRUE.
BOOL DoPatCopy(PDEV* pdev, SURFOBJ* pso, CLIPOBJ* pco, const RECTL* prcl, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
// The origin offset of the job in dots.
void GetOriginOffset(const PDEV* pdev, LONG* pdx, LONG* pdy);
