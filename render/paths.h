// Helpers of the path drawing entries: the path walk, thinning, the thin-strip
// cut line of the print-and-cut families, plot windows for rectangular clips,
// merging, and the walk of clipped lines for complex clip regions.
#pragma once
#include <cstdint>

#include "lib/units.h"
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"

struct PDEV;
struct SUBPATHBOX;

// TRUE when d2 is 0 or the points lie farther apart than its root.
BOOL bPolygoonCheck(LONG x1, LONG y1, LONG x2, LONG y2, int64_t d2);
// The model's PolygonLimit.
LONG lGetDevicePolygonLimit(PDEV* pdev);
// One further point: a bare area point of a native fill, else a clipped draw.
void vPathPlotPoint(PDEV* pdev, LONG x, LONG y, BOOL fill);
// Draws a thin subpath (box no wider or higher than d) as one line along its diagonal; TRUE when it did.
BOOL CheckPathCutline(PDEV* pdev, const SUBPATHBOX* pbox, LONG dx, LONG dy, LONG d, int64_t d2);
// Sends the plot window of a rectangular clip that cuts the bounds; TRUE when the caller must reset it.
BOOL bDoClipObj(PDEV* pdev, CLIPOBJ* pco, RECTL* prclOut, const RECTL* pBounds);
// HP-GL/2 families 10 and 16: transparency on for a mask-pen operation; TRUE when switched on.
BOOL bMergeControl(PDEV* pdev, LONG rop, BOOL on);
// Draws the visible runs of a path under a complex clip region.
BOOL DrvClipLinesPath(PDEV* pdev, SURFOBJ* pso, CLIPOBJ* pco, PATHOBJ* ppo, LINEATTRS* pla);
// Walks the path into commands; the bounds are not read.
BOOL DrvCommonPath(PDEV* pdev, PATHOBJ* ppo, const RECTL* prclBounds, BOOL fill, BOOL winding);
