// Brushes and colour translation of the stand-in graphics engine: solid,
// hatch and pattern brushes, their realization by the driver on first use
// (DrvRealizeBrush through the driver's own table), the engine memory a
// realization lives in, and XLATEOBJ tables of device colours.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/ledger.h"
#include "platform/nt/engine_job.h"
#include "platform/nt/engine_log.h"
#include "platform/nt/engine_objects.h"

#define KVENG_RBRUSH_MAX 0x04000000u  // largest realization a driver may ask for

namespace {

std::unordered_set<KVENG_BRUSH*> g_live;
LONG g_cRealizations = 0;  // blocks of BRUSHOBJ_pvAllocRbrush alive
ULONG g_iUniqXlate = 1;

long BrushLive(char* desc, size_t cb)
{
    if (cb) snprintf(desc, cb, "%zu brush(es), %ld realization(s)", g_live.size(), (long)g_cRealizations);
    return (long)g_live.size() + g_cRealizations;
}

void FreeBrushParts(KVENG_BRUSH* p)
{
    if (p->pvAlloc) {
        free(p->pvAlloc);
        g_cRealizations--;
    }
    p->pvAlloc = nullptr;
    p->bo.pvRbrush = nullptr;
}

void BrushReset()
{
    for (KVENG_BRUSH* p : g_live) {
        free(p->pvAlloc);
        free(p);  // pattern bitmaps are freed by the bitmap ledger
    }
    g_live.clear();
    g_cRealizations = 0;
}

KvLedgerAutoRegister g_reg("nt.engine.brushes", BrushLive, BrushReset);

BOOL IsBrush(const KVENG_BRUSH* p) { return p && p->tag == KVENG_TAG_BRUSH; }

// Rows of the standard 8 x 8 hatches, one byte a row, leftmost dot in the top bit.
const BYTE s_ajHatch[HS_DDI_MAX][KVENG_HATCH_SIZE] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

KVENG_BRUSH* NewBrush(ULONG iKind)
{
    KVENG_BRUSH* p = (KVENG_BRUSH*)calloc(1, sizeof(KVENG_BRUSH));
    if (!p) return nullptr;
    p->tag = KVENG_TAG_BRUSH;
    p->cRef = 1;
    p->iKind = iKind;
    p->bo.iSolidColor = KV_NONSOLID_COLOR;
    KvEngXlateInit(&p->xlate, nullptr, 0);
    g_live.insert(p);
    return p;
}

}  // namespace

void KvEngXlateInit(KVENG_XLATE* px, const ULONG* aulColors, ULONG c)
{
    memset(px, 0, sizeof *px);
    px->xo.iUniq = g_iUniqXlate++;
    px->xo.iSrcType = PAL_INDEXED;
    px->xo.iDstType = PAL_BGR;
    if (!aulColors || c == 0) {
        px->xo.flXlate = XO_TRIVIAL;
        return;
    }
    if (c > KVENG_XLATE_MAX) c = KVENG_XLATE_MAX;
    memcpy(px->aul, aulColors, c * sizeof(ULONG));
    px->xo.flXlate = XO_TABLE;
    px->xo.iSrcType = PAL_RGB;  // entries 0x00RRGGBB: blue, green, red in memory
    px->xo.cEntries = c;
    px->xo.pulXlate = px->aul;
}

void KvEngXlateSetType(KVENG_XLATE* px, USHORT iSrcType) { px->xo.iSrcType = iSrcType; }

ULONG KvEngDeviceColor(COLORREF cr) { return ((cr & 0xFF) << 16) | (cr & 0xFF00) | ((cr >> 16) & 0xFF); }

ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor)
{
    if (!pxlo || !(pxlo->flXlate & XO_TABLE)) return iColor;
    return iColor < pxlo->cEntries && pxlo->pulXlate ? pxlo->pulXlate[iColor] : 0;
}

KVENG_BRUSH* KvEngCreateSolidBrush(ULONG iColor)
{
    KVENG_BRUSH* p = NewBrush(KVENG_BRUSH_SOLID);
    if (p) p->bo.iSolidColor = iColor & 0x00FFFFFF;
    return p;
}

KVENG_BRUSH* KvEngCreateHatchBrush(ULONG iHatch, ULONG iColorHatch, ULONG iColorBack)
{
    if (iHatch >= HS_DDI_MAX) return nullptr;
    BYTE aj[KVENG_HATCH_SIZE * 4] = {};
    for (int y = 0; y < KVENG_HATCH_SIZE; y++) aj[y * 4] = s_ajHatch[iHatch][y];
    KVENG_BITMAP* pbm = KvEngCreateBitmap(BMF_1BPP, KVENG_HATCH_SIZE, KVENG_HATCH_SIZE, TRUE, aj, sizeof aj);
    if (!pbm) return nullptr;
    KVENG_BRUSH* p = NewBrush(KVENG_BRUSH_HATCH);
    if (!p) {
        KvEngReleaseBitmap(pbm);
        return nullptr;
    }
    p->iHatch = iHatch;
    p->pbmPattern = pbm;
    ULONG aul[2] = {iColorBack & 0x00FFFFFF, iColorHatch & 0x00FFFFFF};
    KvEngXlateInit(&p->xlate, aul, 2);
    return p;
}

KVENG_BRUSH* KvEngCreatePatternBrush(KVENG_BITMAP* pbm, const ULONG* aulColors, ULONG cColors)
{
    if (!pbm || pbm->tag != KVENG_TAG_BITMAP) return nullptr;
    KVENG_BRUSH* p = NewBrush(KVENG_BRUSH_PATTERN);
    if (!p) return nullptr;
    p->iHatch = HS_DDI_MAX;
    p->pbmPattern = KvEngRetainBitmap(pbm);
    ULONG fmt = pbm->so.iBitmapFormat;
    BOOL bTable = fmt == BMF_1BPP || fmt == BMF_4BPP || fmt == BMF_8BPP;
    KvEngXlateInit(&p->xlate, bTable ? aulColors : nullptr, bTable ? cColors : 0);
    return p;
}

KVENG_BRUSH* KvEngRetainBrush(KVENG_BRUSH* pbr)
{
    if (IsBrush(pbr)) pbr->cRef++;
    return pbr;
}

void KvEngReleaseBrush(KVENG_BRUSH* pbr)
{
    if (!IsBrush(pbr) || --pbr->cRef > 0) return;
    FreeBrushParts(pbr);
    KvEngReleaseBitmap(pbr->pbmPattern);
    g_live.erase(pbr);
    pbr->tag = 0;
    free(pbr);
}

void KvEngBrushSetDevice(KVENG_BRUSH* pbr, KVENG_DEVICE* pdev)
{
    if (IsBrush(pbr)) pbr->pdev = pdev;
}

LONG KvEngBrushesLive() { return (LONG)g_live.size(); }

PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj)
{
    KVENG_BRUSH* p = (KVENG_BRUSH*)pbo;
    if (!IsBrush(p) || cj == 0 || cj > KVENG_RBRUSH_MAX || KvEngShouldFail(KVENG_SVC_ALLOCRBRUSH)) {
        KvEngLog("BRUSHOBJ_pvAllocRbrush %u -> null", cj);
        return nullptr;
    }
    PVOID pv = calloc(1, cj);
    if (!pv) return nullptr;
    if (p->pvAlloc) {
        free(p->pvAlloc);
        g_cRealizations--;
    }
    p->pvAlloc = pv;
    g_cRealizations++;
    KvEngLog("BRUSHOBJ_pvAllocRbrush %u", cj);
    return pv;
}

PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo)
{
    KVENG_BRUSH* p = (KVENG_BRUSH*)pbo;
    if (!IsBrush(p)) return nullptr;
    if (p->bo.pvRbrush) return p->bo.pvRbrush;
    if (p->iKind == KVENG_BRUSH_SOLID) {
        KvEngLog("BRUSHOBJ_pvGetRbrush solid -> null");
        return nullptr;
    }
    PFN_DrvRealizeBrush pfn = p->pdev ? (PFN_DrvRealizeBrush)KvEngEntry(p->pdev, INDEX_DrvRealizeBrush) : nullptr;
    if (!pfn) {
        KvEngLog("BRUSHOBJ_pvGetRbrush no DrvRealizeBrush -> null");
        return nullptr;
    }
    p->cRealize++;
    KvEngLog("DrvRealizeBrush hatch=%u", p->iHatch);
    BOOL ok = pfn(&p->bo, p->pdev->pso, &p->pbmPattern->so, nullptr, &p->xlate.xo, p->iHatch);
    if (!ok || !p->pvAlloc) {
        KvEngLog("DrvRealizeBrush -> FALSE");
        FreeBrushParts(p);
        return nullptr;
    }
    p->bo.pvRbrush = p->pvAlloc;
    return p->bo.pvRbrush;
}
