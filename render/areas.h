// Areas, hatching and fills: the hatch state of a fill, polygon mode with its
// fill commands, the native hatch-fill command, the rectangle primitive and
// the HP-GL/2 fill patterns of pattern brushes and user hatches.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;
struct DEVBRUSH;

#define AREA_START 30      // ps_defsolidarea: start a polygon
#define AREA_NEXT 31       // close the sub-polygon and start another
#define AREA_END 32        // end the polygon, fill with the current hatch
#define AREA_END_SOLID 43  // end the polygon, fill solid
#define HATCH_SOLID 6      // iHatch of a solid fill
#define HATCH_SPACE_RESET 1000
#define FLDRAW_RF_USERHATCH 0x100  // flDraw: the fill pattern defined last is a user hatch
#define PATTERN_ROWS 8             // rows of a pattern brush's fill pattern
#define PATTERN_ROW_BYTES 4        // bytes per row handed to ps_setpattern

// Resets the hatch state (no rectangle) or sets the box hatch of a rectangle and, with use_hatch,
// the hatch of the brush's hatch slot. Writes nothing.
void ps_sethatching(PDEV* pdev, const RECTL* prect, const DEVBRUSH* pbrush, BOOL use_hatch);
// Polygon-mode steps: kinds AREA_START, AREA_NEXT, AREA_END, AREA_END_SOLID.
void ps_defsolidarea(PDEV* pdev, const POINTL* ppt, LONG kind, BOOL winding);
// Starts an area at its first vertex.
void ps_fill(PDEV* pdev, const POINTL* ppt);
// A rectangle outline (fill 0) or filled rectangle. The rectangle is inclusive: its right and bottom
// are the last dots drawn (the callers have taken the one-dot inset already).
BOOL ps_box(PDEV* pdev, const RECTL* prect, BOOL fill);
// An 8 x 8 pattern: eight rows of four bytes, the first byte of each row holds the pixels, MSB first.
void ps_setpattern(PDEV* pdev, const BYTE* pbrushbits);
// A 16 x 16 user hatch pattern (32 bytes), HP-GL/2 only.
void ps_setuserhatch(PDEV* pdev, const BYTE* pattern);
// HP-GL/2 move to the start of a polygon, clamped to the printable area.
void ps_areaonmove(PDEV* pdev, const POINTL* ppt);
