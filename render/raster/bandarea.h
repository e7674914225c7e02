// Rectangles into the band: a fore and a back colour, a bit pattern or a
// colour pattern repeated from the brush origin, and an operation pair.
#pragma once
#include "render/raster/bandfill.h"

#define AREA_PATTERN_MAX 16       // side of a bit pattern at most
#define AREA_COLOR_PATTERN_MAX 8  // side of a colour pattern at most
#define AREA_HATCH_SIZE 16
#define AREA_ROW_PERIOD_MAX 1024  // pixels of a row's repeat kept while a row is filled

// Fills rect (band dots, right and bottom excluded) cut to clip (band dots,
// same form). With colorPattern the pattern is size x size colour entries
// (cPlanes ink bytes each for planes, blue, green, red for the colour band),
// row by row, each counting as fore; otherwise a bit pattern of
// ceil(size / 8) bytes a row, a set bit fore. Pattern rows and columns are
// (y - origin y) mod size and (x - origin x) mod size, never negative.
BOOL doRect(const BANDTARGET* t, const RECTL* rect, const BYTE* fore, const BYTE* back, BOOL colorPattern,
            const RECTL* clip, const POINTL* origin, const BYTE* pattern, LONG size, ULONG op);
// The same on the colour band.
BOOL doRgbRect(const BANDTARGET* t, const RECTL* rect, const BYTE* fore, const BYTE* back, BOOL colorPattern,
               const RECTL* clip, const POINTL* origin, const BYTE* pattern, LONG size, ULONG op);
// doRect with a pattern of cx x cy (a mask's rows repeat by its own height).
BOOL doRectWH(const BANDTARGET* t, const RECTL* rect, const BYTE* fore, const BYTE* back, BOOL colorPattern,
              const RECTL* clip, const POINTL* origin, const BYTE* pattern, LONG cx, LONG cy, ULONG op);
