// The NT side of the raster back end: the context record filled from the
// PDEV in one place, the page's raster header in the binary, RTL, TIFF and
// native forms, and the band table's row count of a band by its index.
#include "render/raster/raster_nt.h"

#include <cstdint>
#include <cstring>

#include "lib/family.h"
#include "render/pdev.h"
#include "render/raster/encoders.h"
#include "render/raster/pageout.h"
#include "render/raster/rasterio.h"

#define ROW_SLOTS_CAD 2  // row-buffer bytes per plane and 16 dots: two slots in CAD/text use

// OptionFlags bits and the context bits they become.
static const struct {
    ULONG of;
    ULONG rcf;
} OptionBits[] = {
    {OF_Binary, RCF_BINARY},   {OF_HPGL2, RCF_HPGL2},
    {OF_TiffOutput, RCF_TIFF}, {OF_VectorRaster, RCF_VECTORRASTER},
    {OF_Feed, RCF_FEED},       {OF_LongPlot, RCF_LONGPLOT},
    {OF_Raster, RCF_RASTER},   {OF_PaperCut, RCF_PAPERCUT},
};

// Size of a buffer the raster set-up took, 0 when it took none.
static ULONG cjTaken(const void* pv, int64_t cb) { return pv && cb > 0 ? (ULONG)cb : 0; }

void FillRasterCtx(PDEV* pdev, RASTERCTX* ctx, RASTERWRITE pfnWrite, void* pvWriter)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    std::memset(ctx, 0, sizeof *ctx);
    ctx->wCompression = px->Compression;
    ctx->wFamily = (WORD)px->DeviceFamily;
    for (const auto& b : OptionBits)
        if (px->OptionFlags & b.of) ctx->flOptions |= b.rcf;
    ctx->DriverUses = px->DriverUses;
    ctx->Dithering = px->Dithering;
    ctx->PrintMethod = px->PrintMethod;
    ctx->Mirror = px->Mirror;
    ctx->OutputMode = px->OutputMode;
    ctx->SaveMedia = px->SaveMedia;
    ctx->cPage = pdev->cPage;

    ctx->cxRaster = pdev->cxRaster;
    ctx->cyRaster = pdev->cyRaster;
    ctx->cPlanes = pdev->cPlanes;
    ctx->sRasterRotation = pdev->sRasterRotation;
    ctx->RasterDpi = pdev->RasterDpi;

    for (int p = 0; p < RASTER_PLANES_MAX; p++) ctx->pjPlane[p] = pdev->pjPlane[p];
    ctx->cjBandRow = pdev->cjBandRow;
    ctx->rclBand = pdev->rclBand;

    // The buffers with the sizes the raster set-up gave them.
    int64_t b16 = ((int64_t)pdev->cxRaster + 15) / 16;
    int64_t row = px->DriverUses == RASTER_USES_CAD ? (int64_t)pdev->cPlanes * b16 * 16 * ROW_SLOTS_CAD
                                                    : ((int64_t)pdev->cPlanes + 1) * b16 * 16;
    ctx->pRowBuffer = pdev->pRowBuffer;
    ctx->cjRowBuffer = cjTaken(pdev->pRowBuffer, row);
    WORD comp = px->Compression;
    int64_t code = comp == 4 || comp == 5                ? MMRBufferSize(pdev->cxRaster)
                   : comp == 3 || comp == 6 || comp == 7 ? PackBitsBufferSize(pdev->cxRaster)
                                                         : 0;
    ctx->pCompressBuffer = pdev->pCompressBuffer;
    ctx->cjCompressBuffer = cjTaken(pdev->pCompressBuffer, code);
    for (int p = 0; p < RASTER_PLANES_MAX; p++) {
        ctx->pRotateRow[p] = pdev->pRotateRow[p];
        ctx->pErrorLine[p] = pdev->pErrorLine[p];
    }
    ctx->pMmrLine[0] = pdev->pMmrLine[0];
    ctx->pMmrLine[1] = pdev->pMmrLine[1];
    ctx->cjMmrLine =
        pdev->pMmrLine[0] && pdev->pMmrLine[1] ? cjTaken(pdev->pMmrLine[0], MMRBufferSize(pdev->cxRaster)) : 0;

    ctx->pcRowsSent = &pdev->cRowsSent;
    ctx->pcBlankRows = &pdev->cgs.cBlankRows;
    ctx->ppMmrReference = &pdev->pMmrReference;
    ctx->ppMmrCoding = &pdev->pMmrCoding;
    ctx->pjMmrPending = &pdev->jMmrPending;
    ctx->pcMmrBits = &pdev->cMmrBits;
    ctx->plRandSeed = &pdev->cgs.lRandSeed;
    ctx->pcRandSteps = &pdev->cgs.cRandSteps;

    ctx->pfnWrite = pfnWrite;
    ctx->pvWriter = pvWriter;
}

// Writes v big-endian in cb bytes (its low bits).
static void vPutBe(BYTE* pb, uint64_t v, int cb)
{
    for (int i = cb - 1; i >= 0; i--, v >>= 8) pb[i] = (BYTE)v;
}

// The kind byte of the binary and native headers.
static BYTE jRowKind(WORD comp) { return comp == 1 ? 0x18 : comp == 2 ? 0x08 : 0; }

// The binary raster packet.
static void vBinaryPacket(const RASTERCTX* ctx)
{
    BYTE h[24] = {0xA0, 0, 0, 0, 0, 0, 0, 0xA1};
    vPutBe(h + 8, (uint32_t)ctx->cyRaster, 3);
    vPutBe(h + 11, (uint32_t)ctx->cxRaster, 2);
    static const BYTE Fixed[] = {0x0F, 0xA0, 0x08, 0x00, 0xA2};
    std::memcpy(h + 13, Fixed, sizeof Fixed);
    h[18] = jRowKind(ctx->wCompression);
    h[21] = 0xA7;
    h[22] = 0x00;
    h[23] = 0xFF;
    RasterWrite(ctx, h, sizeof h);
}

// One RTL setting of family 6.
static void vSetting(const RASTERCTX* ctx, const char* psz)
{
    RasterWrite(ctx, "\x1B", 1);
    RasterPuts(ctx, psz);
}

// The RTL settings of family 6 behind its reset.
static void vFamily6Settings(const PDEV* pdev, const RASTERCTX* ctx)
{
    static const char* const Quality[] = {"*t5698r25p1V", "*t5698r25p2V", "*t5698r25p3V",
                                          "*t5698r25p4V", nullptr,        "*t5698r25p0V"};
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    RasterPuts(ctx, "\x1B"
                    "E"
                    "\x1B%0B\x1B%0A");
    if (px->PrintQuality < sizeof Quality / sizeof Quality[0] && Quality[px->PrintQuality])
        vSetting(ctx, Quality[px->PrintQuality]);
    if (px->PrintQuality <= 3) vSetting(ctx, "*t5698r5p0V");
    vSetting(ctx, px->PaperMargin == 1 || px->PaperMargin == 2 ? "*t5698r13p1V" : "*t5698r13p0V");
    vSetting(ctx, px->PaperSource == SOURCE_CUT      ? "*t5698r21p0V"
                  : px->PaperSource == SOURCE_TAKEUP ? "*t5698r21p2V"
                                                     : "*t5698r21p1V");
    vSetting(ctx, "*t5698r24p1V");
    vSetting(ctx, (px->OptionFlags & OF_PaperCut) ? "*t5698r16p1V" : "*t5698r16p0V");
    RasterEscNum(ctx, "*t5698r6p", px->DryTime, 'V');
}

// The RTL raster start; FALSE when a long raster plot goes on from an earlier page and writes nothing.
static BOOL bRtlStart(const PDEV* pdev, const RASTERCTX* ctx)
{
    ULONG fl = pdev->dm.dmExtra.OptionFlags;
    DWORD fam = pdev->dm.dmExtra.DeviceFamily;
    BOOL longRaster = (fl & OF_Raster) && (fl & OF_LongPlot);
    if (longRaster && pdev->cPage > 1) return FALSE;
    if (IsPenless(fam) && ctx->sRasterRotation != 0) RasterPuts(ctx, "RO0;");
    if (fam == FAMILY_RTL)
        vFamily6Settings(pdev, ctx);
    else
        RasterPuts(ctx, "\x1B%0A");
    RasterEscNum(ctx, "*t", ctx->RasterDpi, 'R');
    RasterEscNum(ctx, "*r", ctx->cxRaster, 'S');
    BOOL pjl = fam == FAMILY_PJL7 || fam == FAMILY_PJL10 || fam == FAMILY_PJL16;
    BOOL feedless = (fam == FAMILY_SOLVANE || fam == FAMILY_PJL16 || fam == FAMILY_PRINTCUT19) && !(fl & OF_Feed);
    if (!longRaster && !(pjl && ctx->cyRaster > RASTER_RTL_ROWS_MAX) && !feedless)
        RasterEscNum(ctx, "*r", ctx->cyRaster, 'T');
    RasterPuts(ctx, ctx->wCompression == 3 ? "\x1B*b2M" : "\x1B*b0M");
    if (pjl || fam == FAMILY_SOLVANE) {
        if (pdev->dm.dmExtra.PrintMethod != 0 && fam != FAMILY_SOLVANE) {
            static const BYTE Mono[] = {0x1B, '*', 'v', '6', 'W', 0, 0, 1, 1, 1, 1};
            RasterWrite(ctx, Mono, sizeof Mono);
        } else {
            RasterPuts(ctx, "\x1B*r-4U");
        }
    }
    RasterPuts(ctx, "\x1B*r0A");
    return TRUE;
}

// Writes the native command lead, a, the comma, b and the comma ("Z12,0,").
static void vNativePair(const RASTERCTX* ctx, const char* pszLead, LONG a, LONG b)
{
    char line[2 * RASTER_DECIMAL_MAX + 8];
    size_t c = std::strlen(pszLead);
    std::memcpy(line, pszLead, c);
    c += (size_t)RasterFormatDecimal(line + c, a);
    line[c++] = ',';
    c += (size_t)RasterFormatDecimal(line + c, b);
    line[c++] = ',';
    RasterWrite(ctx, line, (ULONG)c);
}

// The native raster header, behind the plot window of a vector pass.
static void vNativeHeader(const PDEV* pdev, const RASTERCTX* ctx)
{
    if (pdev->dm.dmExtra.OptionFlags & OF_VectorRaster) {
        if (pdev->cgs.sRotation != 0) {
            vNativePair(ctx, "\\", 0, pdev->cyPageRaster);
            vNativePair(ctx, "Z", pdev->cxPageRaster, 0);
            RasterPuts(ctx, "^0,0,/0,0,0,");
        }
        RasterPuts(ctx, "&1,1,1,");
    }
    BYTE h[28] = {'K', 'O', 'R', 'V', 'A', 'N', 'T', 'A', 0x01, jRowKind(ctx->wCompression)};
    if (ctx->cyRaster <= RASTER_NATIVE_SHORT_MAX) {
        vPutBe(h + 10, (uint32_t)ctx->cyRaster, 2);
        vPutBe(h + 12, (uint32_t)ctx->cxRaster, 2);
        RasterWrite(ctx, h, 16);
        return;
    }
    static const BYTE Long[] = {0x00, 0x0C, 0x04, 0x00, 0x00, 0xFF, 0x02, 0x00, 0x00, 0x00};
    vPutBe(h + 12, (uint32_t)ctx->cxRaster, 2);
    std::memcpy(h + 14, Long, sizeof Long);
    vPutBe(h + 24, (uint32_t)ctx->cyRaster, 4);
    RasterWrite(ctx, h, sizeof h);
}

void PlotStartRasterNT(PDEV* pdev, const RASTERCTX* ctx)
{
    switch (RasterForm(ctx)) {
    case RASTER_FORM_BINARY:
        vBinaryPacket(ctx);
        break;
    case RASTER_FORM_RTL:
        if (!bRtlStart(pdev, ctx)) return;
        break;
    case RASTER_FORM_TIFF:
        PlotTiffHeader(ctx);
        break;
    default:
        vNativeHeader(pdev, ctx);
        break;
    }
    PlotRasterTail(ctx);
    // Every image of Group 4 rows starts from a white reference line.
    if (ctx->wCompression == 4 || ctx->wCompression == 5) InitializeMMRStatus(ctx);
}

LONG BandRowsAt(const PDEV* pdev, LONG iBand)
{
    LONG rot = pdev->sRasterRotation;
    BOOL turned = rot == 90 || rot == 270;
    int64_t extent = turned ? pdev->cxPageRaster : pdev->cyPageRaster;
    int64_t band = turned ? pdev->cxBand : pdev->cyBand;
    if (band <= 0 || iBand < 0) return 0;
    // The far end of the page comes first at 90 and 180 degrees: the first
    // band is the remainder strip there.
    int64_t start = (rot == 90 || rot == 180) ? extent - iBand * band - extent % band : iBand * band;
    if (start < 0 || start >= extent) return 0;  // past the page
    int64_t end = start + band < extent ? start + band : extent;
    return (LONG)(end - start);
}
