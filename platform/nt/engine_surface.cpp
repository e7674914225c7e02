// Device surfaces and palettes of the stand-in graphics engine, and the
// drawing a driver hands back to the engine (EngBitBlt, EngEraseSurface),
// which the engine records; it has no bits of its own to draw into.
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "platform/ledger.h"
#include "platform/nt/engine_job.h"
#include "platform/nt/engine_log.h"
#include "platform/nt/engine_objects.h"

// Creates device surfaces and palettes as heap records whose address doubles as the handle, and
// keeps the live ones in two sets. A surface or palette handle is looked up in its set before the
// record is touched, so a null or deleted one is refused. A surface is created first, can then be
// associated with a device and marked for banding, and leaves the set when deleted. The drawing
// calls only log their arguments and report success or failure. Every service but EngDeletePalette
// can be made to fail through KvEngShouldFail.
#define KVENG_TAG_PALETTE 0x50415654u  // "TVAP"

namespace {

struct KVENG_PALETTE {
    ULONG tag;
    ULONG iMode;
};

std::unordered_set<KVENG_SURFACE*> g_surfaces;
std::unordered_set<KVENG_PALETTE*> g_palettes;
ULONG g_iUniq = 1;

long SurfaceLive(char* desc, size_t cb)
{
    // A size of 0 skips the text, so the count can be asked for without a buffer.
    if (cb) snprintf(desc, cb, "%zu surface(s), %zu palette(s)", g_surfaces.size(), g_palettes.size());
    return (long)(g_surfaces.size() + g_palettes.size());
}

void SurfaceReset()
{
    // The sets are the only list of what to free, so they are cleared after the records. Handles
    // still held from before a reset then fail the lookup.
    for (KVENG_SURFACE* p : g_surfaces) free(p);
    for (KVENG_PALETTE* p : g_palettes) free(p);
    g_surfaces.clear();
    g_palettes.clear();
}

KvLedgerAutoRegister g_reg("nt.engine.surfaces", SurfaceLive, SurfaceReset);

}  // namespace

KVENG_SURFACE* KvEngSurfaceFromHandle(HSURF hsurf)
{
    KVENG_SURFACE* p = (KVENG_SURFACE*)hsurf;
    // The set compares the address by value without reading through it, which is what makes a
    // check of an already freed record possible.
    return p && g_surfaces.count(p) ? p : nullptr;
}

LONG KvEngSurfacesLive() { return (LONG)g_surfaces.size(); }
LONG KvEngPalettesLive() { return (LONG)g_palettes.size(); }

HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat)
{
    if (KvEngShouldFail(KVENG_SVC_CREATESURFACE) || sizl.cx <= 0 || sizl.cy <= 0) {
        KvEngLog("EngCreateDeviceSurface %d x %d fmt=%u -> 0", sizl.cx, sizl.cy, iFormatCompat);
        return nullptr;
    }
    KVENG_SURFACE* p = (KVENG_SURFACE*)calloc(1, sizeof(KVENG_SURFACE));
    if (!p) return nullptr;
    p->tag = KVENG_TAG_SURFACE;
    p->so.dhsurf = dhsurf;
    // Until the surface is associated, the driver's own surface handle fills dhpdev.
    // EngAssociateSurface replaces it once the device has a dhpdev.
    p->so.dhpdev = (DHPDEV)dhsurf;
    p->so.hsurf = (HSURF)p;
    p->so.sizlBitmap = sizl;
    p->so.iBitmapFormat = iFormatCompat;
    p->so.iType = STYPE_DEVICE;
    // A reset does not restart this counter, so a surface created afterwards still differs in
    // number from the earlier ones.
    p->so.iUniq = g_iUniq++;
    g_surfaces.insert(p);
    KvEngLog("EngCreateDeviceSurface %d x %d fmt=%u", sizl.cx, sizl.cy, iFormatCompat);
    return (HSURF)p;
}

BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks)
{
    KVENG_SURFACE* p = KvEngSurfaceFromHandle(hsurf);
    // The handle is tested first, so a bad handle returns FALSE without consulting the failure
    // switch. A refused call leaves the surface as it was.
    if (!p || KvEngShouldFail(KVENG_SVC_ASSOCIATE)) {
        KvEngLog("EngAssociateSurface hooks=0x%X -> FALSE", flHooks);
        return FALSE;
    }
    p->so.hdev = hdev;
    KVENG_DEVICE* pdev = KvEngDeviceFromHdev(hdev);
    if (pdev && pdev->dhpdev) p->so.dhpdev = pdev->dhpdev;  // the device the surface now belongs to
    p->flHooks = flHooks;
    p->bAssociated = TRUE;
    KvEngLog("EngAssociateSurface hooks=0x%X", flHooks);
    return TRUE;
}

BOOL EngMarkBandingSurface(HSURF hsurf)
{
    KVENG_SURFACE* p = KvEngSurfaceFromHandle(hsurf);
    if (!p || KvEngShouldFail(KVENG_SVC_MARKBANDING)) {
        KvEngLog("EngMarkBandingSurface -> FALSE");
        return FALSE;
    }
    p->bBanding = TRUE;
    KvEngLog("EngMarkBandingSurface");
    return TRUE;
}

BOOL EngDeleteSurface(HSURF hsurf)
{
    KVENG_SURFACE* p = KvEngSurfaceFromHandle(hsurf);
    if (!p || KvEngShouldFail(KVENG_SVC_DELETESURFACE)) {
        KvEngLog("EngDeleteSurface -> FALSE");
        return FALSE;
    }
    g_surfaces.erase(p);
    p->tag = 0;
    free(p);
    KvEngLog("EngDeleteSurface");
    return TRUE;
}

HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen, FLONG flBlue)
{
    (void)cColors;
    (void)pulColors;
    (void)flRed;
    (void)flGreen;
    (void)flBlue;
    if (KvEngShouldFail(KVENG_SVC_PALETTE)) {
        KvEngLog("EngCreatePalette mode=0x%X -> 0", iMode);
        return nullptr;
    }
    KVENG_PALETTE* p = (KVENG_PALETTE*)calloc(1, sizeof(KVENG_PALETTE));
    if (!p) return nullptr;
    p->tag = KVENG_TAG_PALETTE;
    // The mode is the only thing kept of the request; the colours and masks are not stored.
    p->iMode = iMode;
    g_palettes.insert(p);
    KvEngLog("EngCreatePalette mode=0x%X", iMode);
    return (HPALETTE)p;
}

BOOL EngDeletePalette(HPALETTE hpal)
{
    KVENG_PALETTE* p = (KVENG_PALETTE*)hpal;
    if (!p || !g_palettes.count(p)) {
        KvEngLog("EngDeletePalette -> FALSE");
        return FALSE;
    }
    g_palettes.erase(p);
    p->tag = 0;
    free(p);
    KvEngLog("EngDeletePalette");
    return TRUE;
}

BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4)
{
    (void)psoTrg;
    (void)psoMask;
    (void)pco;
    (void)pxlo;
    (void)pptlSrc;
    (void)pptlMask;
    (void)pbo;
    (void)pptlBrush;
    // The outcome is fetched before logging because the log line carries it; the call is recorded
    // whether it succeeds or fails.
    BOOL ok = !KvEngShouldFail(KVENG_SVC_BITBLT);
    // A null rectangle is logged as (0,0)-(0,0) instead of being read.
    RECTL r = prclTrg ? *prclTrg : RECTL{0, 0, 0, 0};
    KvEngLog("EngBitBlt rop=0x%04X (%d,%d)-(%d,%d) src=%s%s", rop4, r.left, r.top, r.right, r.bottom,
             psoSrc ? "yes" : "no", ok ? "" : " -> FALSE");
    return ok;
}

BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor)
{
    (void)pso;
    BOOL ok = !KvEngShouldFail(KVENG_SVC_ERASE);
    RECTL r = prcl ? *prcl : RECTL{0, 0, 0, 0};
    KvEngLog("EngEraseSurface (%d,%d)-(%d,%d) color=0x%06X%s", r.left, r.top, r.right, r.bottom, iColor,
             ok ? "" : " -> FALSE");
    return ok;
}
