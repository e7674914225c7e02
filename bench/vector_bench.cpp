// vector_bench: plays one page whose stroke has 1,000,000 line segments
// through the rendering driver in each vector command form (native text,
// native binary, HP-GL/2) and reports segments and bytes per second, next to
// the time one plain buffered fwrite of the same bytes takes (the limit).
//   vector_bench [PATH/TO/KVRD.so]
// Only the drawing entry and the page and document end are timed; each form
// runs three times and the best run is reported.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/nt/engine_job.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/spooler.h"
#include "tools/kvprint/kvprint.h"

#define BENCH_SEGMENTS 1000000
#define BENCH_RUNS 3
#define BENCH_STEP_X 8      // dots the zig-zag moves right (or left) per segment
#define BENCH_MARGIN_DIV 8  // the zig-zag keeps 1/8 of the page free on each side

struct BenchForm {
    const char* label;
    const char16_t* model;
};

static const BenchForm kForms[] = {
    {"native text", u"Korvanta Plotter"},
    {"native binary", u"Korvanta YB2585/4310(BINARY)"},
    {"HP-GL/2", u"Korvanta HV2962/1920(HP-GL/2)"},
};

// One run of one form: the time of the timed calls and the bytes the spooler received.
struct BenchRun {
    double seconds;
    std::string bytes;
};

static double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static FIX Fx(LONG v) { return (FIX)(v * 16); }

// A zig-zag of segments inside a page of sizl dots: y alternates between two
// rows, x walks right and back between the margins, so every point differs
// from the one before in both coordinates.
static KVENG_PATH* ZigZag(SIZEL sizl, ULONG cSegments)
{
    LONG x0 = sizl.cx / BENCH_MARGIN_DIV, x1 = sizl.cx - sizl.cx / BENCH_MARGIN_DIV;
    LONG y0 = sizl.cy / BENCH_MARGIN_DIV, y1 = sizl.cy - sizl.cy / BENCH_MARGIN_DIV;
    std::vector<POINTFIX> apt(cSegments);
    // The figure starts at (x0, y0); the first point goes to the other row.
    LONG x = x0, dx = BENCH_STEP_X;
    for (ULONG i = 0; i < cSegments; i++) {
        if (x + dx > x1 || x + dx < x0) dx = -dx;
        x += dx;
        apt[i].x = Fx(x);
        apt[i].y = Fx((i & 1) ? y0 : y1);
    }
    KVENG_PATH* ppath = KvEngCreatePath();
    if (!ppath) return nullptr;
    if (!KvEngPathMoveTo(ppath, Fx(x0), Fx(y0)) || !KvEngPathLinesTo(ppath, cSegments, apt.data())) {
        KvEngReleasePath(ppath);
        return nullptr;
    }
    return ppath;
}

static BOOL Failed(const char* what, std::string* err)
{
    *err = std::string(what) + " failed (last error " + std::to_string(EngGetLastError()) + ")";
    return FALSE;
}

// Enables a device, opens a document and a page, and then times the stroke of
// the zig-zag, the page end and the document end.
static BOOL PlayOnce(const char16_t* model, HANDLE hPrinter, PFN_DrvEnableDriver pfnEnable, BenchRun* prun,
                     std::string* err)
{
    KVENG_DEVICE dev;
    KvEngDeviceInit(&dev);
    KvSpoolerBindDevice((HDEV)&dev, model);
    KvSpoolerSinkClear(model);
    KVENG_PATH* ppath = nullptr;
    KVENG_BRUSH* pen = nullptr;
    BOOL ok = FALSE;
    if (!KvEngEnableDriver(&dev, pfnEnable)) {
        Failed("DrvEnableDriver", err);
    } else if (!KvEngEnablePDEV(&dev, nullptr, (LPWSTR)model, hPrinter)) {
        Failed("DrvEnablePDEV", err);
    } else if (!KvEngCompletePDEV(&dev)) {
        Failed("DrvCompletePDEV", err);
    } else if (!KvEngEnableSurface(&dev)) {
        Failed("DrvEnableSurface", err);
    } else if (!KvEngStartDoc(&dev, (LPWSTR)u"vector_bench", 1)) {
        Failed("DrvStartDoc", err);
    } else if (!KvEngStartPage(&dev)) {
        Failed("DrvStartPage", err);
    } else if (!(ppath = ZigZag(dev.pso->sizlBitmap, BENCH_SEGMENTS))) {
        *err = "cannot build the path";
    } else {
        pen = KvEngCreateSolidBrush(KvEngDeviceColor(RGB(0, 0, 0)));
        KvEngBrushSetDevice(pen, &dev);
        KVENG_LINEATTRS kla;
        KvEngLineAttrsInit(&kla, KVENG_PEN_SOLID, 0);
        double t0 = Now();
        if (!KvEngStrokePath(&dev, ppath, nullptr, nullptr, pen, nullptr, &kla.la, MIX_COPYPEN)) {
            Failed("DrvStrokePath", err);
        } else if (!KvEngEndPage(&dev)) {
            Failed("the page end", err);
        } else if (!KvEngEndDoc(&dev, 0)) {
            Failed("DrvEndDoc", err);
        } else {
            prun->seconds = Now() - t0;
            ok = TRUE;
        }
    }
    if (pen) KvEngReleaseBrush(pen);
    if (ppath) KvEngReleasePath(ppath);
    if (dev.hsurf) KvEngDisableSurface(&dev);
    if (dev.dhpdev) KvEngDisablePDEV(&dev);
    KvEngDeviceFree(&dev);
    if (!ok) return FALSE;
    LONG n = KvSpoolerSinkGet(model, nullptr, 0);
    prun->bytes.assign(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0) KvSpoolerSinkGet(model, prun->bytes.data(), prun->bytes.size());
    KvSpoolerSinkClear(model);
    return TRUE;
}

// The time of opening a file, one fwrite of the bytes and closing it; a negative time on failure.
static double FwriteSeconds(const char* path, const std::string& bytes)
{
    double t0 = Now();
    FILE* f = std::fopen(path, "wb");
    if (!f) return -1;
    BOOL ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    double t = Now() - t0;
    return ok ? t : -1;
}

// The best of BENCH_RUNS plain writes of the bytes to a path.
static double BestFwrite(const char* path, const std::string& bytes)
{
    double best = -1;
    for (int i = 0; i < BENCH_RUNS; i++) {
        double t = FwriteSeconds(path, bytes);
        if (t < 0) return -1;
        if (best < 0 || t < best) best = t;
    }
    return best;
}

// Result of one form: the best run and the two limits.
struct BenchRow {
    const BenchForm* pform;
    double seconds;
    size_t cBytes;
    double fileSeconds;
    double nullSeconds;
};

// Installs the form's printer and plays the job BENCH_RUNS times.
static BOOL RunForm(const BenchForm* pform, PFN_DrvEnableDriver pfnEnable, const char* tmpPath, BenchRow* prow,
                    std::string* err)
{
    HANDLE hPrinter = nullptr;
    if (!InstallPrinter(pform->model, &hPrinter, err)) {
        RemoveSandbox();
        return FALSE;
    }
    BenchRun best = {-1, {}};
    BOOL ok = TRUE;
    for (int i = 0; ok && i < BENCH_RUNS; i++) {
        BenchRun run = {0, {}};
        ok = PlayOnce(pform->model, hPrinter, pfnEnable, &run, err);
        if (ok && (best.seconds < 0 || run.seconds < best.seconds)) best = std::move(run);
    }
    ClosePrinter(hPrinter);
    RemoveSandbox();
    if (!ok) return FALSE;
    prow->pform = pform;
    prow->seconds = best.seconds;
    prow->cBytes = best.bytes.size();
    prow->fileSeconds = BestFwrite(tmpPath, best.bytes);
    prow->nullSeconds = BestFwrite("/dev/null", best.bytes);
    if (prow->fileSeconds < 0 || prow->nullSeconds < 0) {
        *err = std::string("cannot write ") + tmpPath + " or /dev/null";
        return FALSE;
    }
    return TRUE;
}

static void PrintTable(const BenchRow* arow, size_t c)
{
    std::printf("%d line segments in one stroke, best of %d runs; limit = one fwrite of the same bytes\n\n",
                BENCH_SEGMENTS, BENCH_RUNS);
    std::printf("%-14s %10s %12s %10s %8s %10s %12s %12s %12s\n", "form", "driver s", "segments/s", "bytes", "B/seg",
                "MB/s", "tmpfile s", "tmpfile MB/s", "devnull s");
    for (size_t i = 0; i < c; i++) {
        const BenchRow* r = &arow[i];
        std::printf("%-14s %10.4f %12.0f %10zu %8.2f %10.1f %12.5f %12.1f %12.6f\n", r->pform->label, r->seconds,
                    BENCH_SEGMENTS / r->seconds, r->cBytes, (double)r->cBytes / BENCH_SEGMENTS,
                    r->cBytes / r->seconds / 1e6, r->fileSeconds, r->cBytes / r->fileSeconds / 1e6, r->nullSeconds);
    }
}

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: vector_bench [PATH/TO/KVRD.so]\n");
        return 2;
    }
    const char* driver = argc > 1 ? argv[1] : KVRD_DEFAULT_PATH;
    void* image = dlopen(driver, RTLD_NOW | RTLD_LOCAL);
    if (!image) {
        std::fprintf(stderr, "vector_bench: cannot load %s: %s\n", driver, dlerror());
        return 1;
    }
    PFN_DrvEnableDriver pfnEnable = (PFN_DrvEnableDriver)dlsym(image, "DrvEnableDriver");
    if (!pfnEnable) {
        std::fprintf(stderr, "vector_bench: %s has no DrvEnableDriver\n", driver);
        dlclose(image);
        return 1;
    }
    char tmpPath[] = "/tmp/vector_bench.XXXXXX";
    int fd = mkstemp(tmpPath);
    if (fd < 0) {
        std::fprintf(stderr, "vector_bench: cannot make a temporary file\n");
        dlclose(image);
        return 1;
    }
    close(fd);

    const size_t cForms = sizeof kForms / sizeof kForms[0];
    BenchRow arow[cForms];
    int rc = 0;
    for (size_t i = 0; i < cForms && rc == 0; i++) {
        std::string err;
        if (!RunForm(&kForms[i], pfnEnable, tmpPath, &arow[i], &err)) {
            std::fprintf(stderr, "vector_bench: %s (%s): %s\n", kForms[i].label, Narrow(kForms[i].model).c_str(),
                         err.c_str());
            rc = 1;
        }
    }
    unlink(tmpPath);
    if (rc == 0) PrintTable(arow, cForms);
    dlclose(image);
    return rc;
}
