// DrvPaint: a clip region filled with a brush, as a filled box or the
// region's path on a vector page.
#pragma once
#define DrvPaint DrvPaint_w
#include "render/entries.h"

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
