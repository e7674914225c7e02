// The engine side of a print job, as the host (kvprint, tests) drives it: a
// device bound to the function table a driver returned from DrvEnableDriver,
// the device, surface, document and page calls made by function index, the
// drawing calls dispatched by the hooks the driver associated (with the
// engine's own break-down of what is not hooked), and the band journal that
// replays a banded page's calls in every band; and what the engine measures
// for the host (time in drawing calls and in band output, bands, memory).
#pragma once
#include "platform/nt/engine_objects.h"
#include "platform/nt/winddi.h"

#define KVENG_TAG_DEVICE 0x44455654u  // "TVED"
#define KVENG_CAPS_BUFFER 512         // bytes offered for GDIINFO (the driver writes at most cjCaps)
#define KVENG_CAPS_FILL 0xCD          // what the caps buffer holds before DrvEnablePDEV
#define KVENG_MAX_BANDS 1000000       // bands of one page before the engine gives up on DrvNextBand

struct KVENG_JOURNAL;  // the page's recorded calls (engine_journal.cpp)

// What the engine measures for the host (KvEngCounters); stand-in only, no driver sees it.
struct KVENG_COUNTERS {
    double dDrawSeconds;   // inside drawing calls, played at once or replayed in a band
    double dBandSeconds;   // inside DrvStartBanding, DrvNextBand and DrvSendPage
    ULONG cBands;          // bands played
    ULONG cCalls;          // drawing calls played (a kept call once in every band)
    size_t cbJournalPeak;  // most bytes the band journal held
    size_t cbEnginePeak;   // peak of live engine memory (EngAllocMem), filled in by KvEngCounters
};

// What hdev points to: one device of one driver.
struct KVENG_DEVICE {
    ULONG tag;
    // set before enabling
    ULONG iEngineVersion;  // passed to DrvEnableDriver
    ULONG cjCaps;          // caps size passed to DrvEnablePDEV (GDIINFO_SIZE by default)
    ULONG cjDevInfo;       // devinfo size passed to DrvEnablePDEV (sizeof(DEVINFO) by default)
    // the driver
    DRVENABLEDATA ded;
    PFN apfn[INDEX_LAST];  // entries by function index, null where the table has none
    // what the driver reported
    DHPDEV dhpdev;
    BYTE abCaps[KVENG_CAPS_BUFFER];
    GDIINFO gdiinfo;  // copy of the first GDIINFO_SIZE bytes of abCaps
    DEVINFO devinfo;
    HSURF ahsurfPatterns[HS_DDI_MAX];
    HSURF hsurf;    // the surface DrvEnableSurface returned
    SURFOBJ* pso;   // its SURFOBJ
    FLONG flHooks;  // hooks associated with it
    BOOL bBanding;  // marked as a banding surface
    // job state
    BOOL bDocStarted;
    BOOL bPageOpen;
    ULONG cPages;              // pages ended
    ULONG cBandsLast;          // bands played in the last banded page
    KVENG_CLIP* pclipTrivial;  // trivial clip of the whole surface
    KVENG_XFORM* pxoIdentity;  // identity transform
    KVENG_JOURNAL* pjournal;
    const char* pszFailed;  // first driver entry that failed, or null
    KVENG_COUNTERS counters;
};

// Prepares a device record with the defaults (engine version, sizes). The
// names EngGetDriverName and EngGetPrinterDataFileName report for it come from
// the spooler: KvSpoolerBindDevice((HDEV)pdev, printer name).
KV_PLATFORM_API void KvEngDeviceInit(KVENG_DEVICE* pdev);
// Frees what the engine keeps for the device (journal, clip, transform). Does not call the driver.
KV_PLATFORM_API void KvEngDeviceFree(KVENG_DEVICE* pdev);
// The device an hdev stands for, or null.
KV_PLATFORM_API KVENG_DEVICE* KvEngDeviceFromHdev(HDEV hdev);

// Calls DrvEnableDriver with the device's engine version and binds the table it returns.
KV_PLATFORM_API BOOL KvEngEnableDriver(KVENG_DEVICE* pdev, PFN_DrvEnableDriver pfnEnable);
// Binds a table a driver has returned: from now on the driver is reached only through it.
KV_PLATFORM_API BOOL KvEngBindDriver(KVENG_DEVICE* pdev, const DRVENABLEDATA* pded);
// The entry of a function index, or null.
KV_PLATFORM_API PFN KvEngEntry(const KVENG_DEVICE* pdev, ULONG iFunc);

// Device and surface.
KV_PLATFORM_API BOOL KvEngEnablePDEV(KVENG_DEVICE* pdev, DEVMODEW* pdm, LPWSTR pwszDeviceName, HANDLE hPrinter);
KV_PLATFORM_API BOOL KvEngCompletePDEV(KVENG_DEVICE* pdev);
KV_PLATFORM_API BOOL KvEngEnableSurface(KVENG_DEVICE* pdev);
KV_PLATFORM_API void KvEngDisableSurface(KVENG_DEVICE* pdev);
KV_PLATFORM_API void KvEngDisablePDEV(KVENG_DEVICE* pdev);
// ResetDC in the middle of a job: enables pdevNew (bound to the printer and its
// driver table already) for pdm, resets from pdevOld, disables the old surface
// and device, completes the new one, enables its surface and starts its document.
KV_PLATFORM_API BOOL KvEngResetDC(KVENG_DEVICE* pdevOld, KVENG_DEVICE* pdevNew, DEVMODEW* pdm, LPWSTR pwszDeviceName,
                                  HANDLE hPrinter, LPWSTR pwszDocName, DWORD dwJobId);

// Document and pages.
KV_PLATFORM_API BOOL KvEngStartDoc(KVENG_DEVICE* pdev, LPWSTR pwszDocName, DWORD dwJobId);
// Starts a page: DrvStartPage; on a banding surface the page's calls are journaled from now on.
KV_PLATFORM_API BOOL KvEngStartPage(KVENG_DEVICE* pdev);
// Ends a page: on a banding surface DrvStartBanding, then every journaled call
// replayed in every band with DrvNextBand after each band until it reports
// (-1, -1); then DrvSendPage, banded or not. FALSE without a call when no
// page is open (DrvStartPage failed or was never called).
KV_PLATFORM_API BOOL KvEngEndPage(KVENG_DEVICE* pdev);
KV_PLATFORM_API BOOL KvEngEndDoc(KVENG_DEVICE* pdev, FLONG fl);
// An escape goes straight to DrvEscape (not journaled).
KV_PLATFORM_API ULONG KvEngEscape(KVENG_DEVICE* pdev, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

// Drawing calls. A null clip is the trivial clip of the whole surface, a null
// transform the identity, a null brush origin (0, 0), null line attributes
// cosmetic solid one-dot lines. On a banding surface
// each call is journaled and TRUE returned (FALSE, and dropped, outside a
// page); its result at replay is logged.
KV_PLATFORM_API BOOL KvEngStrokePath(KVENG_DEVICE* pdev, KVENG_PATH* ppath, KVENG_CLIP* pclip, KVENG_XFORM* pxf,
                                     KVENG_BRUSH* pbr, const POINTL* pptlBrushOrg, const LINEATTRS* pla, MIX mix);
KV_PLATFORM_API BOOL KvEngFillPath(KVENG_DEVICE* pdev, KVENG_PATH* ppath, KVENG_CLIP* pclip, KVENG_BRUSH* pbr,
                                   const POINTL* pptlBrushOrg, MIX mix, FLONG flOptions);
KV_PLATFORM_API BOOL KvEngStrokeAndFillPath(KVENG_DEVICE* pdev, KVENG_PATH* ppath, KVENG_CLIP* pclip, KVENG_XFORM* pxf,
                                            KVENG_BRUSH* pbrStroke, const LINEATTRS* pla, KVENG_BRUSH* pbrFill,
                                            const POINTL* pptlBrushOrg, MIX mix, FLONG flOptions);
KV_PLATFORM_API BOOL KvEngPaint(KVENG_DEVICE* pdev, KVENG_CLIP* pclip, KVENG_BRUSH* pbr, const POINTL* pptlBrushOrg,
                                MIX mix);
KV_PLATFORM_API BOOL KvEngBitBlt(KVENG_DEVICE* pdev, KVENG_BITMAP* pbmSrc, KVENG_CLIP* pclip, const KVENG_XLATE* pxlate,
                                 const RECTL* prclTrg, const POINTL* pptlSrc, KVENG_BRUSH* pbr,
                                 const POINTL* pptlBrushOrg, ROP4 rop4);
KV_PLATFORM_API BOOL KvEngCopyBits(KVENG_DEVICE* pdev, KVENG_BITMAP* pbmSrc, KVENG_CLIP* pclip,
                                   const KVENG_XLATE* pxlate, const RECTL* prclTrg, const POINTL* pptlSrc);

// A blit with a mask bitmap (1 bpp) whose pixel ptlMask goes with the source
// point, and StretchBlt with its source rectangle and mode (BLACKONWHITE ..
// HALFTONE). Both are journaled like the other drawing calls; not hooked,
// they are logged and dropped.
KV_PLATFORM_API BOOL KvEngBitBltMasked(KVENG_DEVICE* pdev, KVENG_BITMAP* pbmSrc, KVENG_BITMAP* pbmMask,
                                       const POINTL* pptlMask, KVENG_CLIP* pclip, const KVENG_XLATE* pxlate,
                                       const RECTL* prclTrg, const POINTL* pptlSrc, KVENG_BRUSH* pbr,
                                       const POINTL* pptlBrushOrg, ROP4 rop4);
KV_PLATFORM_API BOOL KvEngStretchBlt(KVENG_DEVICE* pdev, KVENG_BITMAP* pbmSrc, KVENG_CLIP* pclip,
                                     const KVENG_XLATE* pxlate, const RECTL* prclTrg, const RECTL* prclSrc,
                                     ULONG iMode);
// The cut every blit gets before the driver sees it: a source rectangle
// (the source point and the target's size, or the stretch source) that
// reaches outside the source bitmap is cut to it, and the target with it;
// FALSE when nothing is left.
KV_PLATFORM_API BOOL KvEngCutBlitSource(const KVENG_BITMAP* pbmSrc, RECTL* prclTrg, POINTL* pptlSrc);
KV_PLATFORM_API BOOL KvEngCutStretchSource(const KVENG_BITMAP* pbmSrc, RECTL* prclTrg, RECTL* prclSrc);

// A drawing call that another engine file builds and plays (text): played at
// once, or kept in the journal and played in every band with the call's clip
// cut to the band (null when nothing of it is left, the call is then skipped).
// The call owns pv: pfnRelease frees it when the call is done or dropped.
struct KVENG_CALLOPS {
    const char* pszName;
    BOOL (*pfnPlay)(KVENG_DEVICE* pdev, void* pv, KVENG_CLIP* pclip);
    void (*pfnRelease)(void* pv);
};
KV_PLATFORM_API BOOL KvEngSubmitHosted(KVENG_DEVICE* pdev, const KVENG_CALLOPS* pops, void* pv, KVENG_CLIP* pclip);

// Number of calls journaled for the open page.
KV_PLATFORM_API ULONG KvEngJournalCount(const KVENG_DEVICE* pdev);
// Bytes the journal holds for the open page: its call records and the
// blocks that hold the kept points, line attributes and colour tables.
KV_PLATFORM_API size_t KvEngJournalBytes(const KVENG_DEVICE* pdev);

// The device's counters since it was made or its counters were reset, with
// the peak of live engine memory since the last reset (KvMemEnginePeakReset).
KV_PLATFORM_API void KvEngCounters(const KVENG_DEVICE* pdev, KVENG_COUNTERS* pc);
// Zeroes the device's counters and starts the engine memory peak again from what is live.
KV_PLATFORM_API void KvEngCountersReset(KVENG_DEVICE* pdev);
