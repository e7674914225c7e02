// Colour mapping: rgb_convert (lightness, contrast, brightness and
// saturation on a triple), MapRGB and MapBGR (one colour into the grey value
// or the K, C, M, Y plane values of CAD/text output, through the tone tables
// unless colour adjustment is off), and the palette builders of the band
// renderers, with the two chosen colours of two-colour bitmaps.
#include "render/raster/colormap.h"

#include <cstring>

#include "render/pdev.h"

#define ADJUST_NEUTRAL 50   // every picture adjustment leaves the colour at 50
#define ADJUST_MAX 100      // highest contrast the formula divides by (100 - c)
#define ADJUST_NONE_MODE 3  // ColorAdjustMode: no colour adjustment

static inline int64_t Clamp255(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

void rgb_convert(PDEV* pdev, BYTE* bgr)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    int64_t contrast = px->Contrast > ADJUST_MAX ? ADJUST_MAX : px->Contrast;
    int64_t l = (((int64_t)px->Lightness - ADJUST_NEUTRAL) * 128) / ADJUST_NEUTRAL;
    int64_t c = contrast / 2 + 25;
    int64_t b = px->Brightness;
    int64_t s = (px->DriverUses == 1 || px->PrintMethod != 0) ? ADJUST_NEUTRAL : px->Saturation;
    int64_t R = bgr[2], G = bgr[1], B = bgr[0];
    if (l != 0) {
        R = Clamp255(R + l);
        G = Clamp255(G + l);
        B = Clamp255(B + l);
    }
    if (c != ADJUST_NEUTRAL) {
        R = Clamp255((R - 128) * c / (100 - c) + 128);
        G = Clamp255((G - 128) * c / (100 - c) + 128);
        B = Clamp255((B - 128) * c / (100 - c) + 128);
    }
    if (b != ADJUST_NEUTRAL || s != ADJUST_NEUTRAL) {
        int64_t Y = ((R + 2 * G) * 38 + 14 * B + 64) / 128;
        int64_t cr = R - Y, cb = B - Y;
        if (b != ADJUST_NEUTRAL) Y = (b * Y + 25) / 50;
        if (s != ADJUST_NEUTRAL) {
            cr = (s * cr + 25) / 50;
            cb = (s * cb + 25) / 50;
        }
        if (cr == 0 && cb == 0) {
            R = G = B = Clamp255(Y);
        } else {
            R = Clamp255(cr + Y);
            G = Clamp255((-39 * cr - 14 * cb - 38) / 76 + Y);
            B = Clamp255(cb + Y);
        }
    }
    bgr[0] = (BYTE)B;
    bgr[1] = (BYTE)G;
    bgr[2] = (BYTE)R;
}

// The plane values of a triple blue, green, red.
static void vMapBgr(PDEV* pdev, BYTE b, BYTE g, BYTE r, BYTE* out)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    BYTE bgr[3] = {b, g, r};
    if (pdev->flState & FS_ROPSRCINVERT)
        for (BYTE& v : bgr) v = (BYTE)~v;
    rgb_convert(pdev, bgr);
    int R = bgr[2], G = bgr[1], B = bgr[0];
    if (px->PrintMethod != 0) {
        out[0] = (BYTE)((2 * B + 5 * R + 9 * G) >> 4);
        return;
    }
    int mx = R > G ? R : G;
    mx = mx > B ? mx : B;
    if (px->ColorAdjustMode == ADJUST_NONE_MODE) {
        out[0] = (BYTE)mx;
        out[1] = (BYTE)(R - mx - 1);
        out[2] = (BYTE)(G - mx - 1);
        out[3] = (BYTE)(B - mx - 1);
        return;
    }
    // A blit that combines source and destination prints black with all four inks.
    BOOL full = (pdev->flState & FS_ROPSRCDEST) != 0;
    out[0] = pdev->ToneTable[0][255 - mx];
    out[1] = pdev->ToneTable[1][full && R == 0 ? 255 : mx - R];
    out[2] = pdev->ToneTable[2][full && G == 0 ? 255 : mx - G];
    out[3] = pdev->ToneTable[3][full && B == 0 ? 255 : mx - B];
}

void MapRGB(PDEV* pdev, const BYTE* bgr, BYTE* out) { vMapBgr(pdev, bgr[0], bgr[1], bgr[2], out); }

void MapBGR(PDEV* pdev, const BYTE* rgb, BYTE* out) { vMapBgr(pdev, rgb[2], rgb[1], rgb[0], out); }

// Entries of the palette read: min(cEntries, 2^bpp), none without a table.
static ULONG cPaletteEntries(const XLATEOBJ* pxlo, ULONG bpp)
{
    if (!pxlo || !pxlo->pulXlate || !(pxlo->flXlate & XO_TABLE)) return 0;
    ULONG n = bpp >= 8 ? MAP_PALETTE_MAX : 1u << bpp;
    return pxlo->cEntries < n ? pxlo->cEntries : n;
}

// TRUE when a two-entry palette takes the two MonoBmpColor colours.
static BOOL bMonoColours(const PDEV* pdev, ULONG cEntries)
{
    return cEntries == 2 && pdev->dm.dmExtra.MonoBmpColor.Mode != 0 && !(pdev->cgs.flDraw & CGS_FLDRAW_GLYPH);
}

// Palette entry i as blue, green, red by the translation's source palette type.
static void vEntryBgr(const PDEV* pdev, const XLATEOBJ* pxlo, ULONG cEntries, ULONG i, BYTE* bgr)
{
    if (bMonoColours(pdev, cEntries)) {
        const MONOBMPCOLOR* mono = &pdev->dm.dmExtra.MonoBmpColor;
        COLORREF cr = i == 0 ? mono->Color0 : mono->Color1;  // 0x00BBGGRR
        bgr[0] = (BYTE)(cr >> 16);
        bgr[1] = (BYTE)(cr >> 8);
        bgr[2] = (BYTE)cr;
        return;
    }
    ULONG v = pxlo->pulXlate[i];
    BYTE j[3] = {(BYTE)v, (BYTE)(v >> 8), (BYTE)(v >> 16)};  // the entry's bytes in memory
    if (pxlo->iSrcType == PAL_BGR) {
        bgr[0] = j[2];
        bgr[1] = j[1];
        bgr[2] = j[0];
    } else {
        bgr[0] = j[0];
        bgr[1] = j[1];
        bgr[2] = j[2];
    }
}

// Indexed and bit-field palettes give no entries of their own.
static BOOL bBuiltType(const XLATEOBJ* pxlo)
{
    return pxlo->iSrcType != PAL_INDEXED && pxlo->iSrcType != PAL_BITFIELDS;
}

void BuildGrayMap(PDEV* pdev, const XLATEOBJ* pxlo, ULONG bpp, BYTE* table)
{
    std::memset(table, MAP_WHITE, MAP_PLANES * MAP_PALETTE_MAX);
    ULONG n = cPaletteEntries(pxlo, bpp);
    if (n == 0 || !bBuiltType(pxlo)) return;
    int planes = pdev->cPlanes >= 1 && pdev->cPlanes <= MAP_PLANES ? pdev->cPlanes : 1;
    for (ULONG i = 0; i < n; i++) {
        BYTE bgr[3], out[MAP_PLANES];
        vEntryBgr(pdev, pxlo, n, i, bgr);
        MapRGB(pdev, bgr, out);
        for (int p = 0; p < planes; p++) table[MAP_PALETTE_MAX * p + i] = out[p];
    }
}

void BuildRgbMap(PDEV* pdev, const XLATEOBJ* pxlo, ULONG bpp, BYTE* rgb)
{
    std::memset(rgb, MAP_WHITE, 3 * MAP_PALETTE_MAX);
    ULONG n = cPaletteEntries(pxlo, bpp);
    if (n == 0 || !bBuiltType(pxlo)) return;
    for (ULONG i = 0; i < n; i++) vEntryBgr(pdev, pxlo, n, i, rgb + 3 * i);
}
