// Brushes: the driver's realization of engine brushes (DrvRealizeBrush), the
// colours and hatch slot of a fill's brush, the HP-GL/2 fill pattern it sends,
// and the brush rules the fill entries share (opaque hatch background, merging,
// the colour of a stroke).
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"
#include "render/devbrush.h"

struct PDEV;

#define BRUSH_BYTES_MAX 0x01000000u  // largest realization asked of the engine
#define BRUSH_PATTERN_MAX 32         // largest 1-bit pattern that becomes a device fill pattern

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

// TRUE for an HP-GL/2 built-in hatch on an opaque background (not penless): the area is first
// filled in the background colour with pen 0.
BOOL bOpaqueHatchBackground(const PDEV* pdev, const FILLBRUSH* pfb, BOOL bBackNop);
// TRUE when a hatch fill of a blit or paint merges (mask pen) instead of covering: a user hatch
// over a transparent background, or a built-in hatch on family 10.
BOOL bMergeFill(const PDEV* pdev, const FILLBRUSH* pfb, BOOL bBackNop);
// The raster operation a paint fill merges with: mask pen where bMergeFill holds for the mix's
// background, else the mix's foreground operation.
LONG FillMergeRop(const PDEV* pdev, const FILLBRUSH* pfb, MIX mix);

// The colour a stroke draws with: the solid colour, or of a realized brush the first colour of a
// pattern and the second of a hatch (black and white where the brush has no colour table).
// FALSE when there is no brush or it cannot be realized.
BOOL bBrushStrokeColor(BRUSHOBJ* pbo, ULONG* pcolor);
