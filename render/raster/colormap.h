// Colour mapping of the raster engine: the user's picture adjustments of a
// triple, the plane values of CAD/text output for one colour or for a whole
// source palette, and a source palette as colour triples for the photo/CG
// band. Triples are blue, green, red in memory (MapBGR takes red, green,
// blue); plane values are 0 for full ink and 255 for none.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"
#include "render/cgs.h"

struct PDEV;

#ifndef CGS_FLDRAW_GLYPH
#define CGS_FLDRAW_GLYPH 0x4  // flDraw: a glyph is being drawn into the band
#endif

#define MAP_PLANES 4         // values MapRGB writes at most (K, C, M, Y)
#define MAP_PALETTE_MAX 256  // palette entries of an 8-bit source
#define MAP_WHITE 255        // plane value of no ink

// The user's picture adjustments applied to a triple blue, green, red in place.
void rgb_convert(PDEV* pdev, BYTE* bgr);
// cPlanes plane values of a triple blue, green, red (MapRGB) or red, green, blue (MapBGR).
void MapRGB(PDEV* pdev, const BYTE* bgr, BYTE* out);
void MapBGR(PDEV* pdev, const BYTE* rgb, BYTE* out);
// table[256 p + i] = plane value p of palette entry i of the translation
// (pulXlate), for min(cEntries, 2^bpp) entries; the others are white.
void BuildGrayMap(PDEV* pdev, const XLATEOBJ* pxlo, ULONG bpp, BYTE* table);
// rgb[3 i .. 3 i + 2] = palette entry i as blue, green, red; the others white.
void BuildRgbMap(PDEV* pdev, const XLATEOBJ* pxlo, ULONG bpp, BYTE* rgb);
