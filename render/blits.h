// Blits: the vector forms of bit-block transfers (pattern fills, black and
// white boxes, frames of copied bitmaps) and the rectangle intersection the
// blit and paint entries share. The brushes they fill with are in
// render/brushes.h, which comes with this header for the blits' callers.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"
#include "render/brushes.h"
#include "render/entries.h"
#include "render/rect.h"

struct PDEV;

// A pattern fill of a rectangle as vector commands; TRUE.
BOOL DoPatCopy(PDEV* pdev, SURFOBJ* pso, CLIPOBJ* pco, const RECTL* prcl, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
