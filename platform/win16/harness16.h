// The job harness of the stand-in 16-bit GDI (host side): loads a driver
// module and finds its entries by name, and plays a job through them as GDI
// does: ENABLE to inquire and to build the device record, the physical pens
// and brushes, SETABORTPROC and STARTDOC, each page's escapes at once and its
// drawing calls at the page end (once and NEWFRAME, or for every band NEXTBAND
// hands out, clipped to the band), ENDDOC or ABORTDOC, the objects' deletion
// and DISABLE. It reports the driver's answer to every call and the bytes the
// job spooled.
#pragma once
#include "platform/win16/driverapi16.h"

// Loads a driver module, finds its entries and runs LibMain; FALSE with the
// loader's message in err (cb bytes) when the module or ENABLE is missing.
KV_W16_API BOOL KvW16LoadDriver(const char* path, KVW16_DRIVER* pDrv, char* err, size_t cb);
// Gives a table a test filled its module instance and runs its LibMain.
KV_W16_API BOOL KvW16AttachDriver(KVW16_DRIVER* pDrv);
// Unloads the module (if any) and frees the instance.
KV_W16_API void KvW16UnloadDriver(KVW16_DRIVER* pDrv);

// Items of a page.
#define KVW16_ITEM_OUTPUT 1  // an OUTPUT call, replayed at the page end
#define KVW16_ITEM_BITBLT 2  // a DEVBITBLT call, replayed at the page end
#define KVW16_ITEM_ESCAPE 3  // a CONTROL escape, made at once

struct KVW16_ITEM {
    UINT16 kind;
    // OUTPUT: the style, the points, the pen and brush (indexes of the job's, -1 none)
    INT16 style;
    const POINT16* points;
    INT16 count;
    INT16 pen;
    INT16 brush;
    // OUTPUT and BITBLT: the call's clip rectangle, and the drawing mode's logical values
    BOOL hasClip;
    RECT16 clip;
    DWORD textColor;
    DWORD bkColor;
    INT16 bkMode;
    INT16 rop2;
    // BITBLT: destination, extent, source bitmap and origin, raster operation
    INT16 x, y, cx, cy;
    const BITMAP16* src;
    INT16 srcX, srcY;
    DWORD rop;
    // ESCAPE
    INT16 escape;
    void* in;
    void* out;
};

struct KVW16_PAGE {
    const KVW16_ITEM* items;
    ULONG count;
};

// Points at which a job's inspector is called.
#define KVW16_AT_ENABLED 1   // the device record is built
#define KVW16_AT_BAND 2      // NEXTBAND handed out a band (rect: the band)
#define KVW16_AT_PAGE_END 3  // a page is ended
#define KVW16_AT_DISABLE 4   // DISABLE comes next
typedef void (*PFN_KVW16_INSPECT)(void* ctx, UINT16 at, void* pdev, const RECT16* rect);

struct KVW16_JOB {
    const char* device;   // device name handed to ENABLE
    const char* port;     // output port or file handed to ENABLE
    void* appRecord;      // the application's settings record, or null
    UINT16 enableStyle;   // ENABLE_STYLE_DEVICE or ENABLE_STYLE_INFO_DC
    const char* docName;  // STARTDOC's input
    BOOL docInfo;         // hand a DOCINFO16 with docOutput (null allowed)
    const char* docOutput;
    const LOGPEN16* pens;
    UINT16 penCount;
    const LOGBRUSH16* brushes;
    UINT16 brushCount;
    const KVW16_PAGE* pages;
    ULONG pageCount;
    BOOL abortDoc;  // end with ABORTDOC instead of ENDDOC
    PFN_KVW16_INSPECT inspect;
    void* inspectCtx;
};

// One call the harness made (or skipped because the driver lacks the entry).
struct KVW16_DRVCALL {
    const char* entry;  // export name
    INT16 code;         // CONTROL: the escape; REALIZEOBJECT: the kind; OUTPUT: the style
    LONG result;
    BOOL skipped;
};

#define KVW16_MAX_BANDS 100000  // a page abandoned after this many bands

struct KVW16_RUN {
    BOOL completed;  // STARTDOC succeeded and every page was played to its end
    INT16 infoResult;
    INT16 deviceResult;
    INT16 startDocResult;
    INT16 endDocResult;  // ENDDOC's or ABORTDOC's answer
    GDIINFO16 gdiInfo;
    ULONG bands;  // non-empty bands handed out over the job
    ULONG pages;  // pages ended
    const KVW16_DRVCALL* calls;
    ULONG callCount;
    ULONG skipped;
    LONG job;  // the spool job this run opened (index of the spool's list), -1
    const BYTE* data;
    DWORD cbData;
};

// Plays the job; the run's lists stay valid until the next run or the reset.
// FALSE when ENABLE failed (no job could start).
KV_W16_API BOOL KvW16PlayJob(const KVW16_DRIVER* pDrv, const KVW16_JOB* pJob, KVW16_RUN* pRun);
// Forgets the last run.
KV_W16_API void KvW16HarnessReset();
