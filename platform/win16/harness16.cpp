// The job harness of the 16-bit stand-in: plays a job description through a
// driver's entry table the way the 16-bit GDI does, and keeps the answers.
#include "platform/win16/harness16.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/ledger.h"
#include "platform/win16/kernel16.h"
#include "platform/win16/spool16.h"

namespace {

// Drives a printer driver through a whole job: it asks for the capabilities, enables a device
// record, realizes pens and brushes, starts the document, plays the pages, then undoes those steps
// in reverse. The driver calls of a play go into one shared log, where an entry point the driver
// lacks is noted as skipped instead of stopping the job. A driver must be loaded or attached
// before it is played and unloaded afterwards. The run record points into the shared log, so its
// call list holds only until the next play or reset.
constexpr UINT16 kDataSegment = 1;
constexpr UINT16 kHeapSize = 0x0400;  // what a driver's module definition asks for
constexpr HDC16 kDeviceContext = 0x4000;
constexpr DWORD kMaxObjectSize = 0xFFFF;  // physical objects live in one segment

std::recursive_mutex g_lock;
std::vector<KVW16_DRVCALL> g_calls;

// The driver call is an argument here, so it has already returned when its record is added; the
// result passes through for the caller to test.
LONG Note(const char* entry, INT16 code, LONG result)
{
    g_calls.push_back({entry, code, result, FALSE});
    return result;
}

void Skip(const char* entry, INT16 code) { g_calls.push_back({entry, code, 0, TRUE}); }

// Inverted rectangles count as empty too. Intersect relies on this: spans 0-10 and 20-30 give left
// 20 and right 10, which must be tested here before use.
BOOL IsEmpty(const RECT16& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT16 Intersect(const RECT16& a, const RECT16& b)
{
    RECT16 r;
    r.left = a.left > b.left ? a.left : b.left;
    r.top = a.top > b.top ? a.top : b.top;
    r.right = a.right < b.right ? a.right : b.right;
    r.bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    return r;
}

// What one play of a job holds while it runs.
struct Play {
    const KVW16_DRIVER* drv;
    const KVW16_JOB* job;
    KVW16_RUN* run;
    void* pdev;
    std::vector<void*> pens;
    std::vector<void*> brushes;
    RECT16 page;
};

// A missing entry answers 0, which STARTDOC, NEWFRAME and NEXTBAND all treat as a refusal.
INT16 Control(Play& p, INT16 escape, void* in, void* out)
{
    if (!p.drv->Control) {
        Skip(KV_W16_EXPORT_CONTROL, escape);
        return 0;
    }
    return (INT16)Note(KV_W16_EXPORT_CONTROL, escape, p.drv->Control(p.pdev, escape, in, out));
}

// Realizes one logical object; the physical object or null.
void* Realize(Play& p, INT16 kind, const void* logical)
{
    if (!p.drv->RealizeObject) {
        Skip(KV_W16_EXPORT_REALIZEOBJECT, kind);
        return nullptr;
    }
    void* in = const_cast<void*>(logical);
    DWORD size =
        (DWORD)Note(KV_W16_EXPORT_REALIZEOBJECT, kind, (LONG)p.drv->RealizeObject(p.pdev, kind, in, nullptr, nullptr));
    if (size == 0 || size > kMaxObjectSize) return nullptr;
    void* phys = std::calloc(1, size);
    if (!phys) return nullptr;
    if (Note(KV_W16_EXPORT_REALIZEOBJECT, kind, (LONG)p.drv->RealizeObject(p.pdev, kind, in, phys, nullptr)) == 0) {
        std::free(phys);
        return nullptr;
    }
    return phys;
}

// The driver sees each object under the negative kind, -1 for a pen, before its memory is freed.
// The emptied slot keeps a repeated call from freeing it twice.
void Unrealize(Play& p, INT16 kind, std::vector<void*>& objs)
{
    for (void*& phys : objs) {
        if (!phys) continue;
        if (p.drv->RealizeObject)
            Note(KV_W16_EXPORT_REALIZEOBJECT, (INT16)-kind,
                 (LONG)p.drv->RealizeObject(p.pdev, (INT16)-kind, phys, nullptr, nullptr));
        std::free(phys);
        phys = nullptr;
    }
}

// The physical colour of a logical one: the driver's COLORINFO, else the RGB value itself.
DWORD Physical(Play& p, DWORD logical)
{
    if (!p.drv->ColorInfo) return logical;
    // Preset to the logical colour, so a driver that writes nothing back still leaves a usable
    // value.
    DWORD phys = logical;
    Note(KV_W16_EXPORT_COLORINFO, 0, (LONG)p.drv->ColorInfo(p.pdev, logical, &phys));
    return phys;
}

// A zero rop2 or bkMode in the item selects copy pen or opaque. With a COLORINFO entry, each call
// also logs two colour lookups, background first, ahead of the drawing call itself.
DRAWMODE16 DrawMode(Play& p, const KVW16_ITEM& it)
{
    DRAWMODE16 dm = {};
    dm.Rop2 = it.rop2 ? it.rop2 : R2_COPYPEN;
    dm.bkMode = it.bkMode ? it.bkMode : OPAQUE;
    dm.LbkColor = it.bkColor;
    dm.LTextColor = it.textColor;
    dm.bkColor = Physical(p, it.bkColor);
    dm.TextColor = Physical(p, it.textColor);
    return dm;
}

// An index outside the list, such as -1, means no object and gives null.
void* Object(const std::vector<void*>& objs, INT16 i) { return i >= 0 && (size_t)i < objs.size() ? objs[i] : nullptr; }

// Plays one drawing item inside the band (the whole page when not banding).
void Replay(Play& p, const KVW16_ITEM& it, const RECT16& band)
{
    RECT16 clip = it.hasClip ? Intersect(it.clip, band) : band;
    // An item wholly outside the band makes no driver call and leaves no record, not even a
    // skipped one.
    if (IsEmpty(clip)) return;
    if (it.kind == KVW16_ITEM_OUTPUT) {
        if (!p.drv->Output) {
            Skip(KV_W16_EXPORT_OUTPUT, it.style);
            return;
        }
        // The driver gets a copy of the points, so changes it makes do not reach the next band's
        // replay of the same item.
        std::vector<POINT16> pts(it.points, it.points + (it.count > 0 ? it.count : 0));
        DRAWMODE16 dm = DrawMode(p, it);
        Note(KV_W16_EXPORT_OUTPUT, it.style,
             p.drv->Output(p.pdev, it.style, it.count, pts.empty() ? nullptr : pts.data(), Object(p.pens, it.pen),
                           Object(p.brushes, it.brush), &dm, &clip));
        return;
    }
    if (!p.drv->DevBitBlt) {
        Skip(KV_W16_EXPORT_DEVBITBLT, 0);
        return;
    }
    // GDI hands the driver only the part of the blit inside the clip.
    RECT16 dst = {it.x, it.y, (INT16)(it.x + it.cx), (INT16)(it.y + it.cy)};
    RECT16 part = Intersect(dst, clip);
    if (IsEmpty(part)) return;
    DRAWMODE16 dm = DrawMode(p, it);
    // The source origin moves with the cut: an item at x 10, 100 wide with srcX 0, clipped to
    // 50-80, is sent with x 50, source x 40 and width 30.
    Note(KV_W16_EXPORT_DEVBITBLT, 0,
         p.drv->DevBitBlt(p.pdev, part.left, part.top, const_cast<BITMAP16*>(it.src),
                          (INT16)(it.srcX + part.left - it.x), (INT16)(it.srcY + part.top - it.y),
                          (INT16)(part.right - part.left), (INT16)(part.bottom - part.top), it.rop,
                          Object(p.brushes, it.brush), &dm));
}

void Inspect(Play& p, UINT16 at, const RECT16* rect)
{
    if (p.job->inspect) p.job->inspect(p.job->inspectCtx, at, p.pdev, rect);
}

// Plays one page; FALSE when the driver stopped it.
BOOL PlayPage(Play& p, const KVW16_PAGE& page)
{
    // Escapes run once, in item order, before any drawing; only the drawing items are kept,
    // because a banding device needs them replayed for each band.
    std::vector<const KVW16_ITEM*> drawing;
    for (ULONG i = 0; i < page.count; i++) {
        const KVW16_ITEM& it = page.items[i];
        if (it.kind == KVW16_ITEM_ESCAPE)
            Control(p, it.escape, it.in, it.out);
        else
            drawing.push_back(&it);
    }
    // Without banding the page is drawn once in full and NEWFRAME ends it; a banding page gets no
    // NEWFRAME and ends with an empty band.
    if (!(p.run->gdiInfo.dpRaster & RC_BANDING)) {
        for (const KVW16_ITEM* it : drawing) Replay(p, *it, p.page);
        if (Control(p, NEWFRAME, nullptr, nullptr) <= 0) return FALSE;
        return TRUE;
    }
    for (ULONG n = 0;; n++) {
        // Stops a driver that never returns an empty band; the page then counts as refused.
        if (n >= KVW16_MAX_BANDS) return FALSE;
        // Zeroed for each call, so a driver that succeeds without writing a band ends the page.
        RECT16 band = {};
        if (Control(p, NEXTBAND, nullptr, &band) <= 0) return FALSE;
        if (IsEmpty(band)) return TRUE;
        p.run->bands++;
        Inspect(p, KVW16_AT_BAND, &band);
        for (const KVW16_ITEM* it : drawing) Replay(p, *it, band);
    }
}

long Live(char* desc, size_t cb)
{
    if (cb) desc[0] = 0;
    return 0;
}

KvLedgerAutoRegister g_register("win16 job harness", Live, KvW16HarnessReset);

}  // namespace

BOOL KvW16LoadDriver(const char* path, KVW16_DRIVER* pDrv, char* err, size_t cb)
{
    std::memset(pDrv, 0, sizeof *pDrv);
    if (err && cb) err[0] = 0;
    // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a job, and
    // RTLD_LOCAL keeps the driver's entry names out of the lookups of libraries loaded later.
    void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        if (err && cb) std::snprintf(err, cb, "%s", dlerror());
        return FALSE;
    }
    pDrv->hModule = h;
    pDrv->LibMain = (PFN16_LIBMAIN)dlsym(h, KV_W16_EXPORT_LIBMAIN);
    pDrv->Enable = (PFN16_ENABLE)dlsym(h, KV_W16_EXPORT_ENABLE);
    pDrv->Disable = (PFN16_DISABLE)dlsym(h, KV_W16_EXPORT_DISABLE);
    pDrv->Control = (PFN16_CONTROL)dlsym(h, KV_W16_EXPORT_CONTROL);
    pDrv->RealizeObject = (PFN16_REALIZEOBJECT)dlsym(h, KV_W16_EXPORT_REALIZEOBJECT);
    pDrv->ColorInfo = (PFN16_COLORINFO)dlsym(h, KV_W16_EXPORT_COLORINFO);
    pDrv->Output = (PFN16_OUTPUT)dlsym(h, KV_W16_EXPORT_OUTPUT);
    pDrv->DevBitBlt = (PFN16_DEVBITBLT)dlsym(h, KV_W16_EXPORT_DEVBITBLT);
    // ENABLE is the one required entry; the others may stay null. Clearing the record after
    // dlclose keeps a later unload from closing the module again.
    if (!pDrv->Enable) {
        if (err && cb) std::snprintf(err, cb, "%s has no ENABLE entry", path);
        dlclose(h);
        std::memset(pDrv, 0, sizeof *pDrv);
        return FALSE;
    }
    return KvW16AttachDriver(pDrv);
}

// Also serves a table filled in by hand, without a module. A missing LibMain counts as success,
// and a present one's result is only stored for the caller to check.
BOOL KvW16AttachDriver(KVW16_DRIVER* pDrv)
{
    pDrv->hInstance = KvW16CreateInstance();
    if (!pDrv->hInstance) return FALSE;
    pDrv->libMainResult = pDrv->LibMain ? pDrv->LibMain(pDrv->hInstance, kDataSegment, kHeapSize, "") : 1;
    return TRUE;
}

void KvW16UnloadDriver(KVW16_DRIVER* pDrv)
{
    // The instance goes first, while the driver's code is still mapped.
    if (pDrv->hInstance) KvW16FreeInstance(pDrv->hInstance);
    if (pDrv->hModule) dlclose(pDrv->hModule);
    std::memset(pDrv, 0, sizeof *pDrv);
}

// Returns FALSE when the driver could not be enabled and TRUE otherwise, even if the document was
// refused or stopped; startDocResult, completed and endDocResult tell those cases apart. The lock
// is held for the whole play, so plays on different threads run one after another.
BOOL KvW16PlayJob(const KVW16_DRIVER* pDrv, const KVW16_JOB* pJob, KVW16_RUN* pRun)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_calls.clear();
    std::memset(pRun, 0, sizeof *pRun);
    pRun->job = -1;
    if (!pDrv || !pJob || !pDrv->Enable) return FALSE;
    const LONG jobsBefore = KvW16SpoolJobCount();

    Play p{pDrv, pJob, pRun, nullptr, {}, {}, {}};
    GDIINFO16 gi = {};
    pRun->infoResult = (INT16)Note(KV_W16_EXPORT_ENABLE, ENABLE_STYLE_INQUIRE,
                                   pDrv->Enable(&gi, ENABLE_STYLE_INQUIRE, pJob->device, pJob->port, pJob->appRecord));
    pRun->gdiInfo = gi;
    BOOL enabled = FALSE;
    // The size of the device record comes from the driver's own capabilities, so the inquire call
    // must come first; without a positive size nothing is enabled.
    if (pRun->infoResult > 0 && gi.dpDEVICEsize > 0) p.pdev = std::calloc(1, gi.dpDEVICEsize);
    if (p.pdev) {
        pRun->deviceResult =
            (INT16)Note(KV_W16_EXPORT_ENABLE, (INT16)pJob->enableStyle,
                        pDrv->Enable(p.pdev, pJob->enableStyle, pJob->device, pJob->port, pJob->appRecord));
        enabled = pRun->deviceResult > 0;
    }
    if (!enabled) {
        std::free(p.pdev);
        pRun->calls = g_calls.data();
        pRun->callCount = (ULONG)g_calls.size();
        return FALSE;
    }
    p.page = {0, 0, gi.dpHorzRes, gi.dpVertRes};
    Inspect(p, KVW16_AT_ENABLED, nullptr);

    for (UINT16 i = 0; i < pJob->penCount; i++) p.pens.push_back(Realize(p, OBJ_PEN, &pJob->pens[i]));
    for (UINT16 i = 0; i < pJob->brushCount; i++) p.brushes.push_back(Realize(p, OBJ_BRUSH, &pJob->brushes[i]));

    HDC16 hdc = kDeviceContext;
    Control(p, SETABORTPROC, &hdc, nullptr);
    DOCINFO16 di = {(INT16)sizeof(DOCINFO16), pJob->docName, pJob->docOutput};
    pRun->startDocResult = Control(p, STARTDOC, const_cast<char*>(pJob->docName), pJob->docInfo ? &di : nullptr);
    // A refused STARTDOC skips the pages and the closing escape, but the objects and the device
    // are still released below.
    if (pRun->startDocResult > 0) {
        BOOL ok = TRUE;
        for (ULONG i = 0; ok && i < pJob->pageCount; i++) {
            ok = PlayPage(p, pJob->pages[i]);
            if (ok) {
                pRun->pages++;
                Inspect(p, KVW16_AT_PAGE_END, nullptr);
            }
        }
        // A page the driver stopped makes the application abort the document.
        const BOOL abort = pJob->abortDoc || !ok;
        pRun->endDocResult = Control(p, abort ? ABORTDOC : ENDDOC, nullptr, nullptr);
        pRun->completed = ok;
    }
    Unrealize(p, OBJ_PEN, p.pens);
    Unrealize(p, OBJ_BRUSH, p.brushes);
    // The last look at the device record, before DISABLE and the free below.
    Inspect(p, KVW16_AT_DISABLE, nullptr);
    if (pDrv->Disable) {
        pDrv->Disable(p.pdev);
        Note(KV_W16_EXPORT_DISABLE, 0, 0);
    } else {
        Skip(KV_W16_EXPORT_DISABLE, 0);
    }
    std::free(p.pdev);

    for (const KVW16_DRVCALL& c : g_calls) pRun->skipped += c.skipped ? 1 : 0;
    // Taken after the last record is added, since growing the vector could move its storage.
    pRun->calls = g_calls.data();
    pRun->callCount = (ULONG)g_calls.size();
    if (KvW16SpoolJobCount() > jobsBefore) {
        // Job numbers start at 0, so the count from before the play is the index of the first job
        // it added; job stays -1 if none was.
        pRun->job = jobsBefore;
        pRun->data = KvW16SpoolJobData(jobsBefore, &pRun->cbData);
    }
    return TRUE;
}

void KvW16HarnessReset()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_calls.clear();
}
