// Test rig of the bitmap band renderers: a device record in plain memory
// with one band of bit planes, byte planes or the colour band, source
// bitmaps of the stand-in engine, their translations, and a call of a
// renderer with the row-order flags set as the blit entry sets them.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/nt/engine_objects.h"
#include "render/pdev.h"
#include "render/raster/bmpsrc.h"

struct BltRig {
    PDEV* pdev;
    std::vector<BYTE> planes[4];
    std::vector<ULONG> rgb;

    // A band of cx x cy pixels at (left, top) of the page. uses 1 with
    // dithering 257 gives byte planes, uses 1 otherwise bit planes, uses 0 the
    // colour band. ColorAdjustMode 3 (no tone tables), adjustments at 50,
    // the threshold 127 everywhere.
    BltRig(WORD uses, WORD dithering, WORD method, LONG cx, LONG cy, LONG left = 0, LONG top = 0)
    {
        pdev = (PDEV*)std::calloc(1, sizeof(PDEV));
        pdev->dwSignature = pdev->dwSignatureEnd = PDEV_SIGNATURE;
        DRIVEREXTRA& x = pdev->dm.dmExtra;
        x.DriverUses = uses;
        x.Dithering = dithering;
        x.PrintMethod = method;
        x.ColorAdjustMode = 3;
        x.Brightness = x.Contrast = x.Lightness = x.Saturation = 50;
        pdev->cPlanes = method == 0 ? 4 : 1;
        pdev->cxBand = cx;
        pdev->cyBand = cy;
        pdev->rclBand = RECTL{left, top, left + cx, top + cy};
        std::memset(pdev->DitherMatrix, 127, sizeof pdev->DitherMatrix);
        if (uses == 0) {
            pdev->cjBandRow = cx;
            rgb.assign((size_t)cx * cy, 0x00FFFFFFu);
            pdev->pulRgbBand = rgb.data();
        } else {
            bool bits = dithering != 257;
            pdev->cjBandRow = bits ? (cx + 7) / 8 : cx;
            for (int p = 0; p < pdev->cPlanes; p++) {
                planes[p].assign((size_t)pdev->cjBandRow * cy, bits ? 0 : 255);
                pdev->pjPlane[p] = planes[p].data();
            }
        }
        pdev->cjPlane = pdev->cjBandRow * cy;
    }
    ~BltRig() { std::free(pdev); }
    BltRig(const BltRig&) = delete;

    // Band pixel (x, y) in band coordinates.
    int Bit(int p, LONG x, LONG y) const
    {
        return (planes[p][(size_t)(y * pdev->cjBandRow + x / 8)] >> (7 - x % 8)) & 1;
    }
    BYTE Byte(int p, LONG x, LONG y) const { return planes[p][(size_t)(y * pdev->cjBandRow + x)]; }
    const BYTE* Rgb(LONG x, LONG y) const { return (const BYTE*)&rgb[(size_t)(y * pdev->cjBandRow + x)]; }
};

// A translation: a table of entries of the given palette type, or trivial.
struct BltXlate {
    XLATEOBJ xo = {};
    ULONG colours[256] = {};
    explicit BltXlate(std::initializer_list<ULONG> entries, USHORT type = PAL_RGB)
    {
        xo.flXlate = XO_TABLE;
        xo.iSrcType = type;
        xo.pulXlate = colours;
        for (ULONG e : entries) colours[xo.cEntries++] = e;
    }
    BltXlate() { xo.flXlate = XO_TRIVIAL; }
    BltXlate(const BltXlate& o) : xo(o.xo)
    {
        std::memcpy(colours, o.colours, sizeof colours);
        xo.pulXlate = colours;
    }
    // A grey palette of n entries: entry i = grey (i x 255 / (n - 1)), 0x00RRGGBB.
    static BltXlate Grey(ULONG n)
    {
        BltXlate x({});
        for (ULONG i = 0; i < n; i++) {
            ULONG g = n > 1 ? i * 255 / (n - 1) : 0;
            x.colours[i] = g << 16 | g << 8 | g;
        }
        x.xo.cEntries = n;
        return x;
    }
};

typedef LONG (*BANDRENDERER)(PDEV*, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, const void*, const void*, ULONG,
                             LONG, LONG, const RECTL*, const XLATEOBJ*, ULONG, ULONG, const BYTE*, const BMPEXTENT*);

struct BltCall {
    RECTL dst;  // page raster dots
    RECTL src;  // source pixels
    const RECTL* clip = nullptr;
    const XLATEOBJ* xlate = nullptr;
    ULONG rop1 = 0x00CC0020u, rop2 = 0x00CC0020u;
    KVENG_BITMAP* mask = nullptr;
    POINTL ptlMask = {0, 0};
    const BYTE* colour = nullptr;
    ULONG flags = 0;  // flState bits besides the row orders
};

// Calls the renderer as doBmpRect does: row-order bits from the bitmaps.
inline LONG BltDraw(BANDRENDERER f, BltRig& rig, KVENG_BITMAP* src, const BltCall& c)
{
    PDEV* pdev = rig.pdev;
    LONG cy = c.dst.bottom - c.dst.top;
    pdev->flState |= c.flags;
    const SURFOBJ* so = &src->so;
    if ((so->lDelta < 0 && cy >= 0) || (so->fjBitmap & BMF_TOPDOWN)) pdev->flState |= FS_SRCROWORDER;
    if (c.mask && ((c.mask->so.lDelta < 0 && cy >= 0) || (c.mask->so.fjBitmap & BMF_TOPDOWN)))
        pdev->flState |= FS_MASKROWORDER;
    POINTL ptlSrc = {c.src.left, c.src.top};
    BMPEXTENT ext;
    BmpExtentOf(&ext, so, c.mask ? &c.mask->so : nullptr, &ptlSrc, &c.ptlMask);
    LONG r =
        f(pdev, c.dst.left, c.dst.top, c.dst.right - c.dst.left, cy, c.src.left, c.src.top, c.src.right - c.src.left,
          c.src.bottom - c.src.top, so->pvScan0, c.mask ? c.mask->so.pvScan0 : nullptr, so->iBitmapFormat, so->lDelta,
          c.mask ? c.mask->so.lDelta : 0, c.clip, c.xlate, c.rop1, c.rop2, c.colour, &ext);
    pdev->flState &= ~c.flags;
    return r;
}

// A bitmap of one pixel format from rows given top row first (each row padded by the engine).
inline KVENG_BITMAP* BltBitmap(ULONG format, LONG cx, LONG cy, const std::vector<std::vector<BYTE>>& rows,
                               BOOL bTopDown = FALSE)
{
    LONG pitch = KvEngBitmapPitch(format, cx);
    std::vector<BYTE> bits((size_t)pitch * cy, 0);
    for (LONG y = 0; y < cy && y < (LONG)rows.size(); y++)
        std::memcpy(&bits[(size_t)y * pitch], rows[y].data(), std::min<size_t>(rows[y].size(), (size_t)pitch));
    return KvEngCreateBitmap(format, cx, cy, bTopDown, bits.data(), (ULONG)bits.size());
}
