// The engine side of a print job: binding a driver's function table, the
// device, surface, document and page calls by function index, the dispatch
// of drawing calls by the associated hooks (curves flattened for drivers
// without GCAPS_BEZIERS, fills the driver does not do painted as regions),
// and the band journal that replays a banded page in every band.
#include "platform/nt/engine_job.h"

#include <chrono>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "platform/nt/engine_journal.h"
#include "platform/nt/engine_log.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"

// Casts a driver table slot to its typed function pointer, pasting the same name into the PFN_
// type and the INDEX_ constant. The slot stays null when the driver supplied no such entry, so
// test it first, directly or through Hooked, before calling through the macro.
#define DRV(pdev, name) ((PFN_##name)(pdev)->apfn[INDEX_##name])

namespace {

typedef KVENG_CALL CALL;

// Indexed by the call's kind, so the order here must follow the KVENG_CALLKIND values. A hosted
// call is logged under the name in its own operations table instead.
const char* const s_apszCall[] = {"StrokePath", "FillPath", "StrokeAndFillPath", "Paint",
                                  "BitBlt",     "CopyBits", "hosted call"};

// The name a call is logged under.
const char* CallName(const CALL* pc) { return pc->kind == CALL_HOSTED ? pc->pops->pszName : s_apszCall[pc->kind]; }

// Devices between KvEngDeviceInit and KvEngDeviceFree. KvEngDeviceFromHdev looks a handle up here
// before it reads through it, so a handle to a freed device is rejected without touching its
// memory.
std::unordered_set<KVENG_DEVICE*> g_devices;
WCHAR s_wszEmpty[1] = {0};

// The steady clock does not jump when the system time is set. Its start is arbitrary, so only the
// difference of two readings means anything.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void ReleaseCall(CALL* pc) { KvEngReleaseCall(pc); }

void ClearJournal(KVENG_DEVICE* pdev)
{
    if (pdev->pjournal) KvEngJournalClear(pdev->pjournal);
}

// Keeps just the first failing entry point in pszFailed, so follow-on failures do not hide the
// cause. The name is stored as a pointer, not copied, and must outlive the device; callers pass
// string literals. The constant FALSE lets a caller return the result directly.
BOOL Failed(KVENG_DEVICE* pdev, const char* pszEntry)
{
    if (!pdev->pszFailed) pdev->pszFailed = pszEntry;
    KvEngLog("FAILED %s (last error %u)", pszEntry, EngGetLastError());
    return FALSE;
}

BOOL Missing(KVENG_DEVICE* pdev, const char* pszEntry)
{
    KvEngLog("MISSING %s", pszEntry);
    if (!pdev->pszFailed) pdev->pszFailed = pszEntry;
    return FALSE;
}

// The clip a call is played with: its own (or the trivial one) cut to the
// band; null when nothing of it is left. *pbOwned tells whether it is new.
KVENG_CLIP* BandClip(KVENG_DEVICE* pdev, KVENG_CLIP* pclip, const RECTL* prclBand, BOOL* pbOwned)
{
    *pbOwned = FALSE;
    // A call without a clip gets the trivial clip built by KvEngEnableSurface, so before a surface
    // exists such a call has nothing to play with and is skipped.
    KVENG_CLIP* pc = pclip ? pclip : pdev->pclipTrivial;
    if (!pc) return nullptr;
    SIZEL sizl = pdev->pso ? pdev->pso->sizlBitmap : SIZEL{0, 0};
    // Cutting is needed only when the band does not cover the surface. With a 2400 by 1000
    // surface, the band at (0,0) is {0,0,2400,1000} and the clip passes unchanged; the band at
    // (0,1000) is {0,1000,2400,2000}, whose top is above 0, so a new clip is made.
    BOOL bWhole = !prclBand || (prclBand->left <= 0 && prclBand->top <= 0 && prclBand->right >= sizl.cx &&
                                prclBand->bottom >= sizl.cy);
    if (!bWhole) {
        pc = KvEngClipIntersect(pc, prclBand, sizl);
        if (!pc) return nullptr;
        *pbOwned = TRUE;
    }
    // An empty result is released here, because the caller sees null and has nothing left to
    // release.
    if (pc->co.iDComplexity != DC_TRIVIAL && KvEngClipIsEmpty(pc)) {
        if (*pbOwned) KvEngReleaseClip(pc);
        *pbOwned = FALSE;
        return nullptr;
    }
    return pc;
}

// The path a driver receives: its curves flattened unless it takes Beziers.
PATHOBJ* DriverPath(KVENG_DEVICE* pdev, KVENG_PATH* ppath)
{
    // Callers do not release the result: it is either the path itself or the flattened path
    // obtained from it. Null means there was no path or flattening failed, and they report that as
    // FALSE.
    if (!ppath) return nullptr;
    if (pdev->devinfo.flGraphicsCaps & GCAPS_BEZIERS) return &ppath->po;
    KVENG_PATH* p = KvEngPathFlattened(ppath);
    return p ? &p->po : nullptr;
}

// Both conditions count: the surface must have been associated with the hook flag, and the table
// must hold the function. A function without its flag is never called for drawing, and a flag
// without its function cannot lead to a null call.
BOOL Hooked(const KVENG_DEVICE* pdev, FLONG flHook, ULONG iFunc)
{
    return (pdev->flHooks & flHook) && pdev->apfn[iFunc] != nullptr;
}

BOOL DoStroke(KVENG_DEVICE* pdev, CALL* pc, KVENG_CLIP* pclip, KVENG_BRUSH* pbr)
{
    // A stroke has no engine substitute, unlike a fill. An unhooked one is dropped and still
    // counts as success, so the page goes on.
    if (!Hooked(pdev, HOOK_STROKEPATH, INDEX_DrvStrokePath)) {
        KvEngLog("engine: StrokePath not hooked, dropped");
        return TRUE;
    }
    PATHOBJ* ppo = DriverPath(pdev, pc->ppath);
    if (!ppo) return FALSE;
    KvEngBrushSetDevice(pbr, pdev);
    KvEngLog("DrvStrokePath mix=0x%04X", pc->mix);
    // A missing transform is replaced by the device's identity transform, while a missing brush or
    // missing line attributes reach the driver as null.
    BOOL ok =
        DRV(pdev, DrvStrokePath)(pdev->pso, ppo, &pclip->co, pc->pxf ? &pc->pxf->xo : &pdev->pxoIdentity->xo,
                                 pbr ? &pbr->bo : nullptr, &pc->ptlBrushOrg, pc->pla ? &pc->pla->la : nullptr, pc->mix);
    if (!ok) KvEngLog("  DrvStrokePath -> FALSE (not retried)");
    return ok;
}

// The fill the engine does itself: the path's region painted with DrvPaint.
BOOL PaintRegion(KVENG_DEVICE* pdev, CALL* pc, KVENG_CLIP* pclip, KVENG_BRUSH* pbr)
{
    if (!Hooked(pdev, HOOK_PAINT, INDEX_DrvPaint)) {
        KvEngLog("engine: fill not hooked and paint not hooked, dropped");
        return TRUE;
    }
    // The winding flag decides overlaps. For two nested squares drawn in the same direction, a row
    // through both crosses edges with directions +1, +1, -1, -1. Winding counts 1, 2, 1 and fills
    // the middle; the alternate rule counts 1, 2, 3, where the even 2 leaves it open.
    KVENG_CLIP* prgn = KvEngPathRegion(pc->ppath, (pc->flOptions & FP_WINDINGMODE) != 0, pclip);
    if (!prgn) return FALSE;
    BOOL ok = TRUE;
    // The region is already cut to pclip, so it takes the place of the clip in DrvPaint. An empty
    // region is a success with no driver call; a null one, tested above, is a failure.
    if (!KvEngClipIsEmpty(prgn)) {
        KvEngBrushSetDevice(pbr, pdev);
        KvEngLog("DrvPaint region rects=%u", prgn->crcl);
        ok = DRV(pdev, DrvPaint)(pdev->pso, &prgn->co, pbr ? &pbr->bo : nullptr, &pc->ptlBrushOrg, pc->mix);
        if (!ok) KvEngLog("  DrvPaint -> FALSE");
    }
    KvEngReleaseClip(prgn);
    return ok;
}

BOOL DoFill(KVENG_DEVICE* pdev, CALL* pc, KVENG_CLIP* pclip, KVENG_BRUSH* pbr)
{
    // A driver may refuse a fill by returning FALSE, and control then falls through to
    // PaintRegion. A path that cannot be prepared returns at once instead, without trying the
    // region.
    if (Hooked(pdev, HOOK_FILLPATH, INDEX_DrvFillPath)) {
        PATHOBJ* ppo = DriverPath(pdev, pc->ppath);
        if (!ppo) return FALSE;
        KvEngBrushSetDevice(pbr, pdev);
        KvEngLog("DrvFillPath mix=0x%04X fl=%u", pc->mix, pc->flOptions);
        if (DRV(pdev, DrvFillPath)(pdev->pso, ppo, &pclip->co, pbr ? &pbr->bo : nullptr, &pc->ptlBrushOrg, pc->mix,
                                   pc->flOptions))
            return TRUE;
        KvEngLog("  DrvFillPath -> FALSE, engine paints the region");
    }
    return PaintRegion(pdev, pc, pclip, pbr);
}

BOOL Dispatch(KVENG_DEVICE* pdev, CALL* pc, const RECTL* prclBand)
{
    BOOL bOwned;
    KVENG_CLIP* pclip = BandClip(pdev, pc->pclip, prclBand, &bOwned);
    // Null means that nothing of the call is visible in this band. This is the usual case for most
    // bands of a small object, so it is reported as success.
    if (!pclip) {
        KvEngLog("engine: %s outside the clip, skipped", CallName(pc));
        return TRUE;
    }
    BOOL ok = TRUE;
    switch (pc->kind) {
    case CALL_STROKE:
        ok = DoStroke(pdev, pc, pclip, pc->pbr);
        break;
    case CALL_FILL:
        ok = DoFill(pdev, pc, pclip, pc->pbr);
        break;
    case CALL_STROKEFILL:
        if (Hooked(pdev, HOOK_STROKEANDFILLPATH, INDEX_DrvStrokeAndFillPath)) {
            PATHOBJ* ppo = DriverPath(pdev, pc->ppath);
            if (!ppo) {
                ok = FALSE;
                break;
            }
            KvEngBrushSetDevice(pc->pbr, pdev);
            KvEngBrushSetDevice(pc->pbrFill, pdev);
            KvEngLog("DrvStrokeAndFillPath mix=0x%04X fl=%u", pc->mix, pc->flOptions);
            ok = DRV(pdev, DrvStrokeAndFillPath)(
                pdev->pso, ppo, &pclip->co, pc->pxf ? &pc->pxf->xo : &pdev->pxoIdentity->xo,
                pc->pbr ? &pc->pbr->bo : nullptr, pc->pla ? &pc->pla->la : nullptr,
                pc->pbrFill ? &pc->pbrFill->bo : nullptr, &pc->ptlBrushOrg, pc->mix, pc->flOptions);
            // On refusal the result is discarded and replaced by that of the two separate steps
            // below, so a successful fallback makes the whole call succeed.
            if (ok) break;
            KvEngLog("  DrvStrokeAndFillPath -> FALSE, engine fills then strokes");
        }
        ok = DoFill(pdev, pc, pclip, pc->pbrFill);
        // The stroke comes after the fill so that the line lies on top of it. DoStroke stands
        // before the && so that it runs even when the fill failed; the other way round, a failed
        // fill would suppress the outline.
        ok = DoStroke(pdev, pc, pclip, pc->pbr) && ok;
        break;
    case CALL_PAINT:
        if (!Hooked(pdev, HOOK_PAINT, INDEX_DrvPaint)) {
            KvEngLog("engine: Paint not hooked, dropped");
            break;
        }
        KvEngBrushSetDevice(pc->pbr, pdev);
        KvEngLog("DrvPaint mix=0x%04X", pc->mix);
        ok = DRV(pdev, DrvPaint)(pdev->pso, &pclip->co, pc->pbr ? &pc->pbr->bo : nullptr, &pc->ptlBrushOrg, pc->mix);
        break;
    case CALL_BITBLT:
        if (!Hooked(pdev, HOOK_BITBLT, INDEX_DrvBitBlt)) {
            KvEngLog("engine: BitBlt not hooked, dropped");
            break;
        }
        KvEngBrushSetDevice(pc->pbr, pdev);
        KvEngLog("DrvBitBlt rop=0x%04X", pc->rop4);
        // Without a source bitmap the source surface and source point are both null, as for a blit
        // that uses only the brush. The mask surface and its origin are null in each case.
        ok = DRV(pdev, DrvBitBlt)(pdev->pso, pc->pbm ? &pc->pbm->so : nullptr, nullptr, &pclip->co,
                                  pc->pxlate ? &pc->pxlate->xo : nullptr, &pc->rclTrg, pc->pbm ? &pc->ptlSrc : nullptr,
                                  nullptr, pc->pbr ? &pc->pbr->bo : nullptr, &pc->ptlBrushOrg, pc->rop4);
        break;
    case CALL_COPYBITS:
        if (!Hooked(pdev, HOOK_COPYBITS, INDEX_DrvCopyBits)) {
            KvEngLog("engine: CopyBits not hooked, dropped");
            break;
        }
        KvEngLog("DrvCopyBits");
        ok = DRV(pdev, DrvCopyBits)(pdev->pso, pc->pbm ? &pc->pbm->so : nullptr, &pclip->co,
                                    pc->pxlate ? &pc->pxlate->xo : nullptr, &pc->rclTrg, &pc->ptlSrc);
        break;
    case CALL_HOSTED:
        ok = pc->pops->pfnPlay(pdev, pc->pvHosted, pclip);
        break;
    }
    if (!ok) KvEngLog("  %s -> FALSE", CallName(pc));
    // Only a clip made for this band is released. The call's own clip and the device's trivial
    // clip are still needed for later bands or calls.
    if (bOwned) KvEngReleaseClip(pclip);
    return ok;
}

// Plays a call, timed for the host's counters.
BOOL TimedDispatch(KVENG_DEVICE* pdev, CALL* pc, const RECTL* prclBand)
{
    double t0 = Now();
    BOOL ok = Dispatch(pdev, pc, prclBand);
    // The time covers the engine's own work, such as flattening and region building, as well as
    // the driver's. Calls skipped by the clip are counted too, and a banded call counts once per
    // band.
    pdev->counters.dDrawSeconds += Now() - t0;
    pdev->counters.cCalls++;
    return ok;
}

// Plays kept call i in a band, its path through a view of the kept points.
BOOL Replay(KVENG_DEVICE* pdev, size_t i, const RECTL* prclBand)
{
    CALL c;
    KVENG_JVIEW view;
    // The call is filled in from the journal and is not released here, since the same entry is
    // played again in the next band; ClearJournal drops the entries at the end of the page.
    BOOL bPath = KvEngJournalCall(pdev->pjournal, i, &c, &view);
    BOOL ok = TimedDispatch(pdev, &c, prclBand);
    // The view is ended only after the dispatch, because the driver reads the path through it
    // during the call.
    if (bPath) KvEngPathViewEnd(&view.path);
    return ok;
}

// Plays a call now or keeps it for the bands; takes over the call's references.
BOOL Submit(KVENG_DEVICE* pdev, CALL* pc)
{
    // The references taken by the callers belong to this function from here on, so a rejected call
    // must be released before returning. A missing pso means that no surface is enabled.
    if (!pdev || pdev->tag != KVENG_TAG_DEVICE || !pdev->pso) {
        ReleaseCall(pc);
        return FALSE;
    }
    // Kept calls are played only by KvEngEndPage and KvEngStartPage empties the journal, so a call
    // made between pages would be lost later; it is refused here instead. A surface that does not
    // band takes drawing calls without this page test.
    if (pdev->bBanding && !pdev->bPageOpen) {
        KvEngLog("engine: %s outside a page of a banding surface, dropped", CallName(pc));
        ReleaseCall(pc);
        return FALSE;
    }
    if (pdev->bBanding) {
        // The name is fetched before KvEngJournalAdd takes the call over, so pc need not be read
        // afterwards.
        const char* pszName = CallName(pc);
        if (!KvEngJournalAdd(pdev->pjournal, pc)) {
            KvEngLog("engine: no memory to keep %s, dropped", pszName);
            return FALSE;
        }
        KvEngLog("journal %s #%zu", pszName, pdev->pjournal->calls.size());
        size_t cb = KvEngJournalSize(pdev->pjournal);
        if (cb > pdev->counters.cbJournalPeak) pdev->counters.cbJournalPeak = cb;
        // TRUE means that the call was kept, not that it was drawn. A failure during replay
        // appears only in the log, since KvEngEndPage ignores the result of each replayed call.
        return TRUE;
    }
    BOOL ok = TimedDispatch(pdev, pc, nullptr);
    ReleaseCall(pc);
    return ok;
}

CALL NewCall(KVENG_CALLKIND kind, KVENG_CLIP* pclip, KVENG_BRUSH* pbr, const POINTL* pptlBrushOrg, MIX mix)
{
    CALL c;
    // Zeroing leaves each field that the caller does not set null, which Dispatch relies on for
    // optional objects such as the transform and the bitmap. The clip and brush are retained here;
    // callers retain whatever else they add before handing the call to Submit.
    memset(&c, 0, sizeof c);
    c.kind = kind;
    c.pclip = KvEngRetainClip(pclip);
    c.pbr = KvEngRetainBrush(pbr);
    c.ptlBrushOrg = pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0};
    c.mix = mix;
    return c;
}

}  // namespace

// ---------------------------------------------------------------- device record

void KvEngDeviceInit(KVENG_DEVICE* pdev)
{
    // This overwrites the whole record, so it must not be used on a live device: the journal, clip
    // and transform would be lost without being released.
    memset(pdev, 0, sizeof *pdev);
    pdev->tag = KVENG_TAG_DEVICE;
    pdev->iEngineVersion = KV_ENGINE_VERSION;
    pdev->cjCaps = GDIINFO_SIZE;
    pdev->cjDevInfo = sizeof(DEVINFO);
    pdev->pjournal = new KVENG_JOURNAL();
    g_devices.insert(pdev);
}

void KvEngDeviceFree(KVENG_DEVICE* pdev)
{
    // Clearing the tag at the end makes a second call return here. The record itself belongs to
    // the caller and is not deleted, and no driver function is called, so the surface and PDEV
    // have to be disabled beforehand.
    if (!pdev || pdev->tag != KVENG_TAG_DEVICE) return;
    ClearJournal(pdev);
    delete pdev->pjournal;
    pdev->pjournal = nullptr;
    KvEngReleaseClip(pdev->pclipTrivial);
    KvEngReleaseXform(pdev->pxoIdentity);
    pdev->pclipTrivial = nullptr;
    pdev->pxoIdentity = nullptr;
    g_devices.erase(pdev);
    pdev->tag = 0;
}

KVENG_DEVICE* KvEngDeviceFromHdev(HDEV hdev)
{
    KVENG_DEVICE* p = (KVENG_DEVICE*)hdev;
    return p && g_devices.count(p) && p->tag == KVENG_TAG_DEVICE ? p : nullptr;
}

// ---------------------------------------------------------------- the driver

BOOL KvEngBindDriver(KVENG_DEVICE* pdev, const DRVENABLEDATA* pded)
{
    // A null table is accepted only when it has no rows.
    if (!pdev || !pded || (!pded->pdrvfn && pded->c)) return FALSE;
    pdev->ded = *pded;
    memset(pdev->apfn, 0, sizeof pdev->apfn);
    for (ULONG i = 0; i < pded->c; i++) {
        ULONG iFunc = pded->pdrvfn[i].iFunc;
        if (iFunc >= INDEX_LAST) {
            KvEngLog("engine: table row %u has index %u, ignored", i, iFunc);
            continue;
        }
        // Rows are applied in order, so when an index occurs twice the last row wins. Entries that
        // the table does not mention stay null from the memset above.
        pdev->apfn[iFunc] = pded->pdrvfn[i].pfn;
    }
    KvEngLog("engine: bound %u entries, driver version 0x%X", pded->c, pded->iDriverVersion);
    return TRUE;
}

BOOL KvEngEnableDriver(KVENG_DEVICE* pdev, PFN_DrvEnableDriver pfnEnable)
{
    if (!pdev || !pfnEnable) return FALSE;
    DRVENABLEDATA ded;
    memset(&ded, 0, sizeof ded);
    KvEngLog("DrvEnableDriver 0x%X", pdev->iEngineVersion);
    if (!pfnEnable(pdev->iEngineVersion, sizeof ded, &ded)) return Failed(pdev, "DrvEnableDriver");
    return KvEngBindDriver(pdev, &ded);
}

PFN KvEngEntry(const KVENG_DEVICE* pdev, ULONG iFunc)
{
    return pdev && iFunc < INDEX_LAST ? pdev->apfn[iFunc] : nullptr;
}

// ---------------------------------------------------------------- device and surface

BOOL KvEngEnablePDEV(KVENG_DEVICE* pdev, DEVMODEW* pdm, LPWSTR pwszDeviceName, HANDLE hPrinter)
{
    if (!DRV(pdev, DrvEnablePDEV)) return Missing(pdev, "DrvEnablePDEV");
    // The capability buffer is filled with a known byte, so whatever the driver leaves unwritten
    // still holds that byte when the buffer is copied to gdiinfo below. The copy happens only
    // after the driver has returned a PDEV.
    memset(pdev->abCaps, KVENG_CAPS_FILL, sizeof pdev->abCaps);
    memset(&pdev->devinfo, 0, sizeof pdev->devinfo);
    // The pattern slots start as the non-null values 1 to HS_DDI_MAX, so a slot that the driver
    // leaves alone remains recognisable.
    for (int i = 0; i < HS_DDI_MAX; i++) pdev->ahsurfPatterns[i] = (HSURF)(ULONG_PTR)(i + 1);
    // The sizes in the device record can be set smaller to present the driver with shorter
    // structures. Larger values are cut down, since the driver may write as many bytes as it is
    // told.
    ULONG cjCaps = pdev->cjCaps > KVENG_CAPS_BUFFER ? KVENG_CAPS_BUFFER : pdev->cjCaps;
    ULONG cjDevInfo = pdev->cjDevInfo > sizeof(DEVINFO) ? (ULONG)sizeof(DEVINFO) : pdev->cjDevInfo;
    KvEngLog("DrvEnablePDEV caps=%u devinfo=%u", cjCaps, cjDevInfo);
    pdev->dhpdev =
        DRV(pdev, DrvEnablePDEV)(pdm, s_wszEmpty, HS_DDI_MAX, pdev->ahsurfPatterns, cjCaps, (ULONG*)pdev->abCaps,
                                 cjDevInfo, &pdev->devinfo, (HDEV)pdev, pwszDeviceName, hPrinter);
    if (!pdev->dhpdev) return Failed(pdev, "DrvEnablePDEV");
    memcpy(&pdev->gdiinfo, pdev->abCaps, sizeof pdev->gdiinfo);
    return TRUE;
}

BOOL KvEngCompletePDEV(KVENG_DEVICE* pdev)
{
    if (!DRV(pdev, DrvCompletePDEV)) return Missing(pdev, "DrvCompletePDEV");
    KvEngLog("DrvCompletePDEV");
    DRV(pdev, DrvCompletePDEV)(pdev->dhpdev, (HDEV)pdev);
    return TRUE;
}

BOOL KvEngEnableSurface(KVENG_DEVICE* pdev)
{
    if (!DRV(pdev, DrvEnableSurface)) return Missing(pdev, "DrvEnableSurface");
    KvEngLog("DrvEnableSurface");
    HSURF hsurf = DRV(pdev, DrvEnableSurface)(pdev->dhpdev);
    if (!hsurf) return Failed(pdev, "DrvEnableSurface");
    // The driver returns a bare handle, which must resolve to a known surface. Nothing is stored
    // in the device until it does.
    KVENG_SURFACE* ps = KvEngSurfaceFromHandle(hsurf);
    if (!ps) {
        KvEngLog("engine: DrvEnableSurface returned an unknown surface");
        return Failed(pdev, "DrvEnableSurface");
    }
    if (!ps->bAssociated) KvEngLog("engine: surface was never associated");
    pdev->hsurf = hsurf;
    pdev->pso = &ps->so;
    // The hooks and the banding state are copied once here. Later changes to the surface do not
    // reach Hooked or Submit until the surface is enabled again.
    pdev->flHooks = ps->flHooks;
    pdev->bBanding = ps->bBanding;
    KvEngReleaseClip(pdev->pclipTrivial);
    KvEngReleaseXform(pdev->pxoIdentity);
    pdev->pclipTrivial = KvEngCreateClipTrivial(ps->so.sizlBitmap);
    pdev->pxoIdentity = KvEngCreateXform(nullptr);
    return pdev->pclipTrivial && pdev->pxoIdentity;
}

void KvEngDisableSurface(KVENG_DEVICE* pdev)
{
    // Calls still in the journal are discarded without being played. Afterwards the null pso makes
    // Submit refuse further drawing.
    ClearJournal(pdev);
    pdev->bPageOpen = FALSE;
    if (DRV(pdev, DrvDisableSurface)) {
        KvEngLog("DrvDisableSurface");
        DRV(pdev, DrvDisableSurface)(pdev->dhpdev);
    }
    if (pdev->hsurf && KvEngSurfaceFromHandle(pdev->hsurf)) KvEngLog("engine: surface left alive by DrvDisableSurface");
    pdev->hsurf = nullptr;
    pdev->pso = nullptr;
    KvEngReleaseClip(pdev->pclipTrivial);
    KvEngReleaseXform(pdev->pxoIdentity);
    pdev->pclipTrivial = nullptr;
    pdev->pxoIdentity = nullptr;
}

void KvEngDisablePDEV(KVENG_DEVICE* pdev)
{
    // The handle is cleared after the driver call, so disabling twice is harmless to the driver.
    if (!pdev->dhpdev || !DRV(pdev, DrvDisablePDEV)) return;
    KvEngLog("DrvDisablePDEV");
    DRV(pdev, DrvDisablePDEV)(pdev->dhpdev);
    pdev->dhpdev = nullptr;
}

BOOL KvEngResetDC(KVENG_DEVICE* pdevOld, KVENG_DEVICE* pdevNew, DEVMODEW* pdm, LPWSTR pwszDeviceName, HANDLE hPrinter,
                  LPWSTR pwszDocName, DWORD dwJobId)
{
    // The new PDEV is enabled while the old one is still alive, because DrvResetPDEV takes both to
    // carry state across. If enabling fails, the old device is left untouched.
    if (!KvEngEnablePDEV(pdevNew, pdm, pwszDeviceName, hPrinter)) return FALSE;
    BOOL ok = TRUE;
    if (DRV(pdevNew, DrvResetPDEV)) {
        KvEngLog("DrvResetPDEV");
        ok = DRV(pdevNew, DrvResetPDEV)(pdevOld->dhpdev, pdevNew->dhpdev);
        if (!ok) Failed(pdevNew, "DrvResetPDEV");
    }
    // Read before the old device is torn down and its flag cleared, to decide whether the document
    // has to be started again on the new surface. If DrvResetPDEV refused, both devices end up
    // disabled.
    BOOL bDoc = pdevOld->bDocStarted;
    KvEngDisableSurface(pdevOld);
    KvEngDisablePDEV(pdevOld);
    pdevOld->bDocStarted = FALSE;
    if (!ok) {
        KvEngDisablePDEV(pdevNew);
        return FALSE;
    }
    if (!KvEngCompletePDEV(pdevNew) || !KvEngEnableSurface(pdevNew)) return FALSE;
    return bDoc ? KvEngStartDoc(pdevNew, pwszDocName, dwJobId) : TRUE;
}

// ---------------------------------------------------------------- document and pages

BOOL KvEngStartDoc(KVENG_DEVICE* pdev, LPWSTR pwszDocName, DWORD dwJobId)
{
    if (!DRV(pdev, DrvStartDoc)) return Missing(pdev, "DrvStartDoc");
    KvEngLog("DrvStartDoc job=%u", dwJobId);
    if (!DRV(pdev, DrvStartDoc)(pdev->pso, pwszDocName, dwJobId)) return Failed(pdev, "DrvStartDoc");
    pdev->bDocStarted = TRUE;
    return TRUE;
}

BOOL KvEngStartPage(KVENG_DEVICE* pdev)
{
    if (!DRV(pdev, DrvStartPage)) return Missing(pdev, "DrvStartPage");
    // Emptied before the driver is called, so the page begins without calls from an earlier one.
    // The page counts as open only once the driver has accepted it.
    ClearJournal(pdev);
    KvEngLog("DrvStartPage");
    if (!DRV(pdev, DrvStartPage)(pdev->pso)) return Failed(pdev, "DrvStartPage");
    pdev->bPageOpen = TRUE;
    return TRUE;
}

BOOL KvEngEndPage(KVENG_DEVICE* pdev)
{
    BOOL ok = TRUE;
    if (!pdev->bPageOpen) {
        KvEngLog("engine: no page to end");
        return FALSE;
    }
    if (pdev->bBanding) {
        pdev->cBandsLast = 0;
        POINTL ptl = {0, 0};
        if (!DRV(pdev, DrvStartBanding) || !DRV(pdev, DrvNextBand)) {
            ok = Missing(pdev, "DrvStartBanding");
        } else {
            KvEngLog("DrvStartBanding");
            double t0 = Now();
            ok = DRV(pdev, DrvStartBanding)(pdev->pso, &ptl);
            pdev->counters.dBandSeconds += Now() - t0;
            KvEngLog("  -> (%d,%d)", ptl.x, ptl.y);
            if (!ok) Failed(pdev, "DrvStartBanding");
            SIZEL sizl = pdev->pso->sizlBitmap;
            // The driver writes the next band's origin into ptl, and (-1,-1) ends the page. If
            // DrvStartBanding already returns that, no band is played.
            while (ok && !(ptl.x == -1 && ptl.y == -1)) {
                // Stops a driver that never reports the end position, which would otherwise keep
                // this loop running forever.
                if (pdev->cBandsLast >= KVENG_MAX_BANDS) {
                    KvEngLog("engine: more than %u bands, page abandoned", KVENG_MAX_BANDS);
                    ok = Failed(pdev, "DrvNextBand");
                    break;
                }
                // Each band has the size of the surface and is placed at the origin the driver
                // gave. Every kept call is played in each band, in the order submitted, and
                // BandClip skips those with nothing visible there.
                RECTL rclBand = {ptl.x, ptl.y, ptl.x + sizl.cx, ptl.y + sizl.cy};
                KvEngLog("band %u at (%d,%d)", pdev->cBandsLast, ptl.x, ptl.y);
                for (size_t i = 0; i < pdev->pjournal->calls.size(); i++) Replay(pdev, i, &rclBand);
                pdev->cBandsLast++;
                pdev->counters.cBands++;
                KvEngLog("DrvNextBand");
                t0 = Now();
                BOOL bNext = DRV(pdev, DrvNextBand)(pdev->pso, &ptl);
                pdev->counters.dBandSeconds += Now() - t0;
                if (!bNext) {
                    ok = Failed(pdev, "DrvNextBand");
                    break;
                }
                KvEngLog("  -> (%d,%d)", ptl.x, ptl.y);
            }
        }
        ClearJournal(pdev);
    }
    // Reached after a banding failure too, so the driver still gets DrvSendPage and can finish its
    // page; the earlier failure stays in ok. The page is closed first and counted even if sending
    // fails.
    pdev->bPageOpen = FALSE;
    if (!DRV(pdev, DrvSendPage)) return Missing(pdev, "DrvSendPage");
    KvEngLog("DrvSendPage");
    double t0 = Now();
    BOOL bSent = DRV(pdev, DrvSendPage)(pdev->pso);
    pdev->counters.dBandSeconds += Now() - t0;
    if (!bSent) ok = Failed(pdev, "DrvSendPage");
    pdev->cPages++;
    return ok;
}

BOOL KvEngEndDoc(KVENG_DEVICE* pdev, FLONG fl)
{
    BOOL ok = TRUE;
    // A page left open is ended first, so its kept calls are not lost. Its failure is remembered
    // in ok, but DrvEndDoc is still called, and the document counts as ended whatever the driver
    // returns.
    if (pdev->bPageOpen) ok = KvEngEndPage(pdev);
    if (!DRV(pdev, DrvEndDoc)) return Missing(pdev, "DrvEndDoc");
    KvEngLog("DrvEndDoc fl=%u", fl);
    if (!DRV(pdev, DrvEndDoc)(pdev->pso, fl)) ok = Failed(pdev, "DrvEndDoc");
    pdev->bDocStarted = FALSE;
    return ok;
}

ULONG KvEngEscape(KVENG_DEVICE* pdev, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut)
{
    // A missing entry returns 0, the same value a driver may return itself; only the log and
    // pszFailed tell them apart.
    if (!DRV(pdev, DrvEscape)) {
        Missing(pdev, "DrvEscape");
        return 0;
    }
    KvEngLog("DrvEscape %u in=%u out=%u", iEsc, cjIn, cjOut);
    ULONG r = DRV(pdev, DrvEscape)(pdev->pso, iEsc, cjIn, pvIn, cjOut, pvOut);
    KvEngLog("  -> %d", (LONG)r);
    return r;
}

// ---------------------------------------------------------------- drawing calls

BOOL KvEngStrokePath(KVENG_DEVICE* pdev, KVENG_PATH* ppath, KVENG_CLIP* pclip, KVENG_XFORM* pxf, KVENG_BRUSH* pbr,
                     const POINTL* pptlBrushOrg, const LINEATTRS* pla, MIX mix)
{
    CALL c = NewCall(CALL_STROKE, pclip, pbr, pptlBrushOrg, mix);
    c.ppath = KvEngRetainPath(ppath);
    c.pxf = KvEngRetainXform(pxf);
    KVENG_LINEATTRS kla;
    if (pla)
        KvEngLineAttrsCopy(&kla, pla);
    else
        KvEngLineAttrsInit(&kla, KVENG_PEN_SOLID, 0);
    // The attributes live in this stack frame, so the pointer is good only until Submit returns.
    // Without attributes from the caller, a solid pen of width 0 is used.
    c.pla = &kla;
    return Submit(pdev, &c);
}

BOOL KvEngFillPath(KVENG_DEVICE* pdev, KVENG_PATH* ppath, KVENG_CLIP* pclip, KVENG_BRUSH* pbr,
                   const POINTL* pptlBrushOrg, MIX mix, FLONG flOptions)
{
    CALL c = NewCall(CALL_FILL, pclip, pbr, pptlBrushOrg, mix);
    c.ppath = KvEngRetainPath(ppath);
    c.flOptions = flOptions;
    return Submit(pdev, &c);
}

BOOL KvEngStrokeAndFillPath(KVENG_DEVICE* pdev, KVENG_PATH* ppath, KVENG_CLIP* pclip, KVENG_XFORM* pxf,
                            KVENG_BRUSH* pbrStroke, const LINEATTRS* pla, KVENG_BRUSH* pbrFill,
                            const POINTL* pptlBrushOrg, MIX mix, FLONG flOptions)
{
    CALL c = NewCall(CALL_STROKEFILL, pclip, pbrStroke, pptlBrushOrg, mix);
    c.ppath = KvEngRetainPath(ppath);
    c.pxf = KvEngRetainXform(pxf);
    c.pbrFill = KvEngRetainBrush(pbrFill);
    c.flOptions = flOptions;
    KVENG_LINEATTRS kla;
    if (pla)
        KvEngLineAttrsCopy(&kla, pla);
    else
        KvEngLineAttrsInit(&kla, KVENG_PEN_SOLID, 0);
    c.pla = &kla;
    return Submit(pdev, &c);
}

BOOL KvEngPaint(KVENG_DEVICE* pdev, KVENG_CLIP* pclip, KVENG_BRUSH* pbr, const POINTL* pptlBrushOrg, MIX mix)
{
    CALL c = NewCall(CALL_PAINT, pclip, pbr, pptlBrushOrg, mix);
    return Submit(pdev, &c);
}

// The source bitmap, colour table (copied into *pxlateCopy), target and source point of a blit call.
static void SetBlitSource(CALL* pc, KVENG_BITMAP* pbmSrc, const KVENG_XLATE* pxlate, KVENG_XLATE* pxlateCopy,
                          const RECTL* prclTrg, const POINTL* pptlSrc)
{
    pc->pbm = KvEngRetainBitmap(pbmSrc);
    if (pxlate) {
        *pxlateCopy = *pxlate;
        // The structure copy still carries the pointer of the original, so it is redirected to the
        // copy's own table, or to null when the flags name no table.
        pxlateCopy->xo.pulXlate = (pxlateCopy->xo.flXlate & XO_TABLE) ? pxlateCopy->aul : nullptr;
        pc->pxlate = pxlateCopy;
    }
    pc->rclTrg = *prclTrg;
    pc->ptlSrc = pptlSrc ? *pptlSrc : POINTL{0, 0};
}

BOOL KvEngBitBlt(KVENG_DEVICE* pdev, KVENG_BITMAP* pbmSrc, KVENG_CLIP* pclip, const KVENG_XLATE* pxlate,
                 const RECTL* prclTrg, const POINTL* pptlSrc, KVENG_BRUSH* pbr, const POINTL* pptlBrushOrg, ROP4 rop4)
{
    // Tested before NewCall, so no references have been taken that would need releasing.
    if (!prclTrg) return FALSE;
    CALL c = NewCall(CALL_BITBLT, pclip, pbr, pptlBrushOrg, 0);
    KVENG_XLATE xlate;
    SetBlitSource(&c, pbmSrc, pxlate, &xlate, prclTrg, pptlSrc);
    c.rop4 = rop4;
    // The cut changes the call's own target and source point, not the caller's. If nothing of the
    // source remains there is nothing to draw, which is a success, but the references must be
    // given back because Submit is not reached.
    if (pbmSrc && !KvEngCutBlitSource(pbmSrc, &c.rclTrg, &c.ptlSrc)) {
        KvEngLog("engine: blit source outside its bitmap, dropped");
        ReleaseCall(&c);
        return TRUE;
    }
    return Submit(pdev, &c);
}

BOOL KvEngCopyBits(KVENG_DEVICE* pdev, KVENG_BITMAP* pbmSrc, KVENG_CLIP* pclip, const KVENG_XLATE* pxlate,
                   const RECTL* prclTrg, const POINTL* pptlSrc)
{
    if (!prclTrg) return FALSE;
    CALL c = NewCall(CALL_COPYBITS, pclip, nullptr, nullptr, 0);
    KVENG_XLATE xlate;
    SetBlitSource(&c, pbmSrc, pxlate, &xlate, prclTrg, pptlSrc);
    if (pbmSrc && !KvEngCutBlitSource(pbmSrc, &c.rclTrg, &c.ptlSrc)) {
        KvEngLog("engine: copy source outside its bitmap, dropped");
        ReleaseCall(&c);
        return TRUE;
    }
    return Submit(pdev, &c);
}

BOOL KvEngSubmitHosted(KVENG_DEVICE* pdev, const KVENG_CALLOPS* pops, void* pv, KVENG_CLIP* pclip)
{
    if (!pops || !pops->pfnPlay) return FALSE;
    CALL c = NewCall(CALL_HOSTED, pclip, nullptr, nullptr, 0);
    c.pops = pops;
    c.pvHosted = pv;
    return Submit(pdev, &c);
}

ULONG KvEngJournalCount(const KVENG_DEVICE* pdev)
{
    // Stays 0 on a surface that does not band, and returns to 0 once a banded page has ended.
    return pdev && pdev->pjournal ? (ULONG)pdev->pjournal->calls.size() : 0;
}

size_t KvEngJournalBytes(const KVENG_DEVICE* pdev)
{
    return pdev && pdev->pjournal ? KvEngJournalSize(pdev->pjournal) : 0;
}

void KvEngCounters(const KVENG_DEVICE* pdev, KVENG_COUNTERS* pc)
{
    memset(pc, 0, sizeof *pc);
    if (pdev) *pc = pdev->counters;
    // This peak comes from the memory module, not from the device, so it is reported even for a
    // null device. KvEngCountersReset resets it for other devices as well.
    pc->cbEnginePeak = KvMemEnginePeakBytes();
}

void KvEngCountersReset(KVENG_DEVICE* pdev)
{
    if (pdev) memset(&pdev->counters, 0, sizeof pdev->counters);
    KvMemEnginePeakReset();
}
