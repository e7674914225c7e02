// The PHOTO/CG band writers of the NT driver: every raster row of the colour
// band, fetched by the mapping table, converted pixel by pixel into inks K,
// C, M, Y (grey formula, largest-component formula or the conversion tables
// with their interpolation), dithered against the threshold matrix or kept as
// ink bytes for the error diffusion, and sent plane by plane.
#include <bit>
#include <cstring>

#include "render/pdev.h"
#include "render/raster/pageout.h"
#include "render/raster/pending.h"
#include "render/raster/planeout.h"
#include "render/raster/raster_nt.h"

#define RGB_KIND_NONE 0      // nothing drawn
#define RGB_KIND_IMAGE 1     // image pixel
#define RGB_LEVEL_SHIFT 5    // red and green levels of the tables: value >> 5
#define RGB_TABLE_RED 2304   // entries per red level
#define RGB_TABLE_GREEN 256  // entries per green level
#define RGB_TABLE_GREY 2560  // entries per level along the grey diagonal (red, green and blue)
#define RGB_WEIGHT 1057      // (value & 31) x 1057 / 32768: the place between two levels
#define RGB_WEIGHT_ONE 32768
#define RGB_MONO_SHIFT 6       // the monochrome table holds ink x 64
#define RGB_MONO_ROUND_MAX 64  // inks below this get the random rounding
#define RGB_SEED_MASK 0x7FFF
#define RGB_SCAN_WORDS 16  // pixels of a blank test between two looks at the kinds

// The kind byte (the fourth byte) of a band pixel read as one word.
static_assert(std::endian::native == std::endian::little, "band pixels are read as little-endian words");
static constexpr ULONG RGB_KIND_MASK = 0xFF000000u;

// What the band's conversion uses, decided once per band.
struct RGBSETUP {
    BOOL useTables;     // the conversion tables
    BOOL monoTable;     // family 16's monochrome table
    BOOL greyTone;      // family 19's monochrome tone curve
    BOOL bitmapTables;  // tables for image pixels only
};

static RGBSETUP SetUp(const PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    DWORD fam = px->DeviceFamily;
    WORD mode = px->ColorAdjustMode, method = px->PrintMethod;
    BOOL tables = pdev->bColorTablesMade;
    for (const USHORT* t : pdev->pConvertTable) tables = tables && t != nullptr;
    RGBSETUP s;
    s.monoTable = fam == FAMILY_PJL16 && method != 0 && mode == 1;
    s.useTables = tables && (mode == 2 || (mode == 1 && method == 0) || s.monoTable);
    if (mode == 2 &&
        ((fam == FAMILY_SOLVANE && px->PrintQuality == 0) || (fam == FAMILY_PRINTCUT19 && px->PrintQuality == 4)))
        s.useTables = FALSE;
    s.greyTone = fam == FAMILY_PRINTCUT19 && method != 0 && mode == 2;
    s.bitmapTables = (fam == FAMILY_PJL16 || fam == FAMILY_PRINTCUT19) && method == 0 && mode == 4 && tables;
    return s;
}

// One ink from conversion table t for the colour (value 0 none to 255 full).
static BYTE jTableInk(const PDEV* pdev, int p, int R, int G, int B)
{
    const USHORT* t = pdev->pConvertTable[p];
    if (R == 255 && G == 255 && B == 255) return 0;
    if (R == 0 && G == 0 && B == 0) return (BYTE)(pdev->BlackPoint[p] & 0xFF);
    int64_t value;
    if (R == G && G == B) {
        // Along the grey diagonal, towards the next level of all three.
        LONG i = (R >> RGB_LEVEL_SHIFT) * RGB_TABLE_GREY + R;
        int64_t w = (int64_t)(R & 31) * RGB_WEIGHT;
        value = t[i] + ((int64_t)t[i + RGB_TABLE_GREY + 1] - t[i]) * w / RGB_WEIGHT_ONE;
    } else {
        // Bilinear in red and green at the exact blue.
        LONG i = (R >> RGB_LEVEL_SHIFT) * RGB_TABLE_RED + (G >> RGB_LEVEL_SHIFT) * RGB_TABLE_GREEN + B;
        int64_t f = (int64_t)(R & 31) * RGB_WEIGHT, g = (int64_t)(G & 31) * RGB_WEIGHT;
        int64_t e0 = t[i], e256 = t[i + RGB_TABLE_GREEN], e2304 = t[i + RGB_TABLE_RED],
                e2560 = t[i + RGB_TABLE_RED + RGB_TABLE_GREEN];
        int64_t a = e0 + (e256 - e0) * g / RGB_WEIGHT_ONE;
        int64_t b = e2304 + (e2560 - e2304) * g / RGB_WEIGHT_ONE;
        value = a + (b - a) * f / RGB_WEIGHT_ONE;
    }
    int64_t ink = (value + 128) >> 8;
    return (BYTE)(ink > 255 ? 255 : ink < 0 ? 0 : ink);
}

// The inks of a drawn pixel (bytes red, green, blue, kind).
static void vConvert(PDEV* pdev, const RASTERCTX* ctx, const RGBSETUP& s, const BYTE* pix, BYTE ink[RASTER_PLANES])
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    DWORD fam = px->DeviceFamily;
    WORD mode = px->ColorAdjustMode;
    BOOL mono = px->PrintMethod != 0;
    BOOL curves16 = fam == FAMILY_PJL16 || fam == FAMILY_PRINTCUT19;
    // The colour routines take the triple blue, green, red.
    BYTE bgr[3] = {pix[2], pix[1], pix[0]};
    rgb_convert(pdev, bgr);
    int R = bgr[2], G = bgr[1], B = bgr[0];
    std::memset(ink, 0, RASTER_PLANES);
    if (s.greyTone) {
        ink[0] = pdev->ToneTable[0][255 - ((2 * B + 5 * R + 9 * G) >> 4)];
        return;
    }
    if (s.monoTable && s.useTables) {
        USHORT v = pdev->pConvertTable[0][5 * R + 9 * G + 2 * B];
        LONG k = v >> RGB_MONO_SHIFT;
        if (k < RGB_MONO_ROUND_MAX) {
            LONG* seed = ctx->plRandSeed;
            *seed = (*seed * 173 + 5531) & RGB_SEED_MASK;
            if ((*seed & 63) < (v & 63)) k++;
        }
        ink[0] = (BYTE)(k > 255 ? 255 : k);
        return;
    }
    if (mode != 2 || !s.useTables) {
        if (mono) {
            ink[0] = (BYTE)(255 - ((2 * B + 5 * R + 9 * G) >> 4));
            return;
        }
        if (!s.useTables && !(s.bitmapTables && pix[3] == RGB_KIND_IMAGE)) {
            int m = R > G ? R : G;
            m = m > B ? m : B;
            ink[0] = (BYTE)(255 - m);
            ink[1] = (BYTE)(m - R);
            ink[2] = (BYTE)(m - G);
            ink[3] = (BYTE)(m - B);
            if (curves16)
                for (int p = 0; p < RASTER_PLANES; p++) ink[p] = pdev->ToneTable[p][ink[p]];
            return;
        }
    }
    int planes = mono ? 1 : ctx->cPlanes;
    for (int p = 0; p < planes && p < RASTER_PLANES; p++) {
        ink[p] = jTableInk(pdev, p, R, G, B);
        if (mode != 2 && mode != 4) ink[p] = pdev->ToneTable[p][ink[p]];
    }
}

// Step between the band pixels of neighbouring raster pixels along one row:
// +1 or -1 band line (pitch cjBandRow), or +1 or -1 position, by table row.
static int64_t PixelStep(const PLANEMAP* map, LONG cjBandRow)
{
    int64_t line = map->jLine == MAP_X ? 1 : map->jLine == MAP_LAST_X ? -1 : 0;
    int64_t pos = map->jPos == MAP_X ? 1 : map->jPos == MAP_LAST_X ? -1 : 0;
    return line * cjBandRow + pos;
}

// TRUE when nothing is drawn on any of the cx pixels from pix on by step:
// their kind bytes are all RGB_KIND_NONE, tested a word at a time where the
// pixels lie side by side.
static BOOL bBlankPixels(const ULONG* pix, int64_t step, LONG cx)
{
    if (step == -1) {
        pix -= cx - 1;
        step = 1;
    }
    if (step == 1) {
        ULONG any = 0;
        LONG x = 0;
        for (; x + RGB_SCAN_WORDS <= cx; x += RGB_SCAN_WORDS) {
            for (int k = 0; k < RGB_SCAN_WORDS; k++) any |= pix[x + k];
            if (any & RGB_KIND_MASK) return FALSE;
        }
        for (; x < cx; x++) any |= pix[x];
        return (any & RGB_KIND_MASK) == 0;
    }
    for (LONG x = 0; x < cx; x++, pix += step)
        if (*pix & RGB_KIND_MASK) return FALSE;
    return TRUE;
}

// Writes the rows of the colour band by one row of the mapping table. A pixel
// with nothing drawn has no ink on any plane, so a row without drawing is
// only cleared, and such pixels inside a row are passed over; the error
// diffusion still sees every byte of the row.
static void vPlotColourBand(PDEV* pdev, const RASTERCTX* ctx, const PLANEMAP* map)
{
    const ULONG* band = pdev->pulRgbBand;
    int planes = ctx->cPlanes;
    if (!band || planes < 1 || planes > RASTER_PLANES || ctx->cxRaster < 1) return;
    BYTE* rows[RASTER_PLANES];
    for (int p = 0; p < planes; p++)
        if (!(rows[p] = RowSlot(ctx, 1 + p))) return;
    BOOL diffuse = ctx->Dithering == RASTER_DITHER_DIFFUSION;
    RGBSETUP s = SetUp(pdev);
    int mode = BlankRowMode(ctx, TRUE);
    LONG E = BandExtent(ctx), cx = ctx->cxRaster, cj = RasterRowBytes(ctx);
    size_t clear = (size_t)(diffuse ? cx : cj);
    int64_t step = PixelStep(map, ctx->cjBandRow);
    BYTE last[4] = {}, lastInk[RASTER_PLANES] = {};
    BOOL haveLast = FALSE;
    for (LONG r = 0; r < E; r++) {
        for (int p = 0; p < planes; p++) std::memset(rows[p], 0, clear);
        LONG line0 = PlaneMapIndex(map->jLine, r, 0, E, cx);
        LONG pos0 = PlaneMapIndex(map->jPos, r, 0, E, cx);
        const ULONG* first = band + (int64_t)line0 * ctx->cjBandRow + pos0;
        if (bBlankPixels(first, step, cx)) {
            PlotPlaneRow(ctx, rows, diffuse, 0, mode);
            continue;
        }
        const BYTE* threshold = pdev->DitherMatrix[r % 16];
        const ULONG* at = first;
        for (LONG x = 0; x < cx; x++, at += step) {
            const BYTE* pix = (const BYTE*)at;
            if (pix[3] == RGB_KIND_NONE) continue;
            BYTE ink[RASTER_PLANES] = {};
            if (haveLast && !s.monoTable && std::memcmp(pix, last, 4) == 0) {
                std::memcpy(ink, lastInk, sizeof ink);
            } else {
                vConvert(pdev, ctx, s, pix, ink);
                std::memcpy(last, pix, 4);
                std::memcpy(lastInk, ink, sizeof ink);
                haveLast = TRUE;
            }
            for (int p = 0; p < planes; p++) {
                if (diffuse)
                    rows[p][x] = ink[p];
                else if (255 - ink[p] < threshold[x % 16])
                    rows[p][x >> 3] |= (BYTE)(0x80 >> (x & 7));
            }
        }
        PlotPlaneRow(ctx, rows, diffuse, 0, mode);
    }
}

void PlotRGB(void* pvPdev, const RASTERCTX* ctx)
{
    vPlotColourBand((PDEV*)pvPdev, ctx, FindPlaneMap(ctx->sRasterRotation, 0));
}

void PlotMirrorRGB(void* pvPdev, const RASTERCTX* ctx)
{
    vPlotColourBand((PDEV*)pvPdev, ctx, FindPlaneMap(ctx->sRasterRotation, ctx->Mirror));
}
