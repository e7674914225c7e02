// Strokes into the band of the NT driver (beside the command generator it picks its pen with): the engine's path, line attributes
// and clip turned into band dots, line types and the 1-dot, narrow and
// outlined drawers.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"
#include "render/raster/bandfill.h"
#include "render/raster/pointlist.h"

struct PDEV;

#define STROKE_OUTLINE_WIDTH 6  // strokes this wide and wider are outlined and filled
#define STROKE_TYPE_ENGINE 10   // line type: the engine's own style applies
#define STROKE_MITER_DEFAULT 50000

// The band of the device record as a drawing target.
void BandTargetOf(PDEV* pdev, BANDTARGET* t);
// Draws the stroke into the current band; prclClip and prclBounds in page raster dots (both null without a clip).
BOOL OutputRasterrize(PDEV* pdev, SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, LINEATTRS* pla,
                      RECTL* prclClip, RECTL* prclBounds, ULONG color);
// Width (in: the pen's, out: the stroke's), join, cap, miter value, line type and pitch of the attributes.
BOOL bGetLineAttrs(PDEV* pdev, XFORMOBJ* pxo, LINEATTRS* pla, LONG* width, USHORT* join, USHORT* cap, LONG* miter,
                   USHORT* type, LONG* pitch);
// A line-type pitch in dots.
LONG LineAutoCalc(PDEV* pdev, LONG pitch, LONG width100);
// A polyline into the planes or the colour band: 1-dot (doubled with bDouble) or wide lines.
void doPolyline(PDEV* pdev, const BANDTARGET* t, LONG count, const POINTL* points, const BYTE* color, LONG width,
                const RECTL* clip1, const RECTL* clip2, const RECTL* clip3, BOOL bDouble);
// The engine's style of the attributes applied to a polyline into the point list.
BOOL bGetGeometricOrCosmeticLines(PDEV* pdev, XFORMOBJ* pxo, LINEATTRS* pla, LONG count, const POINTL* points,
                                  POINTLIST* out);
