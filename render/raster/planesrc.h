// Plane values of source pixels for the CAD/text renderers (halftone bit
// planes and the byte planes of error diffusion): palette pixels through the
// call's 4 x 256 table, true-colour pixels mapped one by one. The pixel
// classes are the template arguments of the renderers' row bodies.
#pragma once
#include <cstring>

#include "render/pdev.h"
#include "render/raster/bmpsrc.h"
#include "render/raster/colormap.h"

#define PIX_ONE 1    // 1 bpp, bit 7 first
#define PIX_FOUR 2   // 4 bpp and 4-bit run-length, high nibble first
#define PIX_EIGHT 3  // 8 bpp and 8-bit run-length
#define PIX_TRUE 4   // 16, 24 and 32 bpp

struct PLANESRC {
    PDEV* pdev;
    ULONG format;
    int planes;    // cPlanes
    BOOL trivial;  // 24-bit bytes are blue, green, red (XO_TRIVIAL or no translation)
    BYTE table[MAP_PLANES * MAP_PALETTE_MAX];
};

// The pixel class of a renderer format.
inline int PixelClass(ULONG format)
{
    switch (format) {
    case BMF_1BPP:
        return PIX_ONE;
    case BMF_4BPP:
    case BMF_4RLE:
        return PIX_FOUR;
    case BMF_8BPP:
    case BMF_8RLE:
        return PIX_EIGHT;
    default:
        return PIX_TRUE;
    }
}

// Sets the values up; FALSE for a palette source without a translation table.
inline BOOL OpenPlaneSrc(PLANESRC* src, PDEV* pdev, ULONG format, const XLATEOBJ* pxlo)
{
    src->pdev = pdev;
    src->format = format;
    src->planes = pdev->cPlanes >= 1 && pdev->cPlanes <= MAP_PLANES ? pdev->cPlanes : 1;
    src->trivial = !pxlo || (pxlo->flXlate & XO_TRIVIAL);
    if (PixelClass(format) == PIX_TRUE) return TRUE;
    if (!pxlo || !(pxlo->flXlate & XO_TABLE) || !pxlo->pulXlate) return FALSE;
    BuildGrayMap(pdev, pxlo, BmpFormatBits(format), src->table);
    return TRUE;
}

// The palette index of a pixel, or the source bit of a 1-bpp pixel.
template <int CLASS> inline int PaletteIndex(const BYTE* row, LONG col)
{
    if (CLASS == PIX_ONE) return (row[col >> 3] >> (7 - (col & 7))) & 1;
    if (CLASS == PIX_FOUR) return (col & 1) ? row[col >> 1] & 0x0F : row[col >> 1] >> 4;
    return row[col];
}

// Plane values u of source column col; *bit is the source bit of 1-bpp pixels.
template <int CLASS> inline void PlaneValues(PLANESRC* src, const BYTE* row, LONG col, BYTE* u, int* bit)
{
    if (CLASS != PIX_TRUE) {
        int i = PaletteIndex<CLASS>(row, col);
        *bit = i;
        for (int p = 0; p < src->planes; p++) u[p] = src->table[MAP_PALETTE_MAX * p + i];
        return;
    }
    *bit = 0;
    BYTE c[3];
    switch (src->format) {
    case BMF_16BPP:
        Get16RGB555((USHORT)(row[2 * col] | (row[2 * col + 1] << 8)), c);
        MapRGB(src->pdev, c, u);
        break;
    case BMF_24BPP:
        if (src->trivial)
            MapRGB(src->pdev, row + 3 * (int64_t)col, u);
        else
            MapBGR(src->pdev, row + 3 * (int64_t)col, u);
        break;
    default:
        Get32RGB888(row + 4 * (int64_t)col, c);
        MapRGB(src->pdev, c, u);
        break;
    }
}

// The pattern bytes of every plane: the brush colour mapped, or 255 without one.
inline void PatternValues(PDEV* pdev, const BYTE* pColor, BYTE* pattern)
{
    std::memset(pattern, MAP_WHITE, MAP_PLANES);
    if (pColor) MapRGB(pdev, pColor, pattern);
}
