// vector_bench: plays one page whose stroke has 1,000,000 line segments
// through the rendering driver in each vector command form (native text,
// native binary, HP-GL/2) and reports segments and bytes per second, next to
// the time one plain buffered fwrite of the same bytes takes (the limit).
// Then, in the same run, the same zig-zag in HP-GL/2 through whole
// processes: kvprint on a job of one `line` and on a job of one `line` a
// segment, and GNU plotutils' `graph -T hpgl` on the same points when it is
// installed, with their peak memory (from wait4).
//   vector_bench [--segments N] [--runs N] [--kvprint PATH] [PATH/TO/KVRD.so]
// In-process only the drawing entry and the page and document end are timed;
// every run is repeated (three times unless told) and the best is reported.
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nt/engine_job.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/spooler.h"
#include "tools/kvprint/kvprint.h"

#define BENCH_SEGMENTS 1000000  // segments unless --segments says otherwise
#define BENCH_RUNS 3            // runs of each measurement unless --runs says otherwise
#define BENCH_HPGL2_FORM 2      // the form of kForms the whole processes write
#define BENCH_JOB_CHUNK 65536   // bytes a job or points file is written in
#define BENCH_STEP_X 8          // dots the zig-zag moves right (or left) per segment
#define BENCH_MARGIN_DIV 8      // the zig-zag keeps 1/8 of the page free on each side

struct BenchForm {
    const char* label;
    const char16_t* model;
};

static const BenchForm kForms[] = {
    {"native text", u"Korvanta Plotter"},
    {"native binary", u"Korvanta YB2585/4310(BINARY)"},
    {"HP-GL/2", u"Korvanta HV2962/1920(HP-GL/2)"},
};

// One run of one form: the time of the timed calls, the bytes the spooler received and the page.
struct BenchRun {
    double seconds;
    std::string bytes;
    SIZEL sizl;
};

static ULONG g_cSegments = BENCH_SEGMENTS;
static int g_cRuns = BENCH_RUNS;

static double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static FIX Fx(LONG v) { return (FIX)(v * 16); }

// A zig-zag of segments inside a page of sizl dots: y alternates between two
// rows, x walks right and back between the margins, so every point differs
// from the one before in both coordinates. Point 0 is the start; point i
// (from 1) ends segment i.
static void ZigZagPoints(SIZEL sizl, ULONG cSegments, std::vector<POINTL>* papt)
{
    LONG x0 = sizl.cx / BENCH_MARGIN_DIV, x1 = sizl.cx - sizl.cx / BENCH_MARGIN_DIV;
    LONG y0 = sizl.cy / BENCH_MARGIN_DIV, y1 = sizl.cy - sizl.cy / BENCH_MARGIN_DIV;
    papt->resize((size_t)cSegments + 1);
    (*papt)[0] = {x0, y0};
    // The first point goes to the other row.
    LONG x = x0, dx = BENCH_STEP_X;
    for (ULONG i = 0; i < cSegments; i++) {
        if (x + dx > x1 || x + dx < x0) dx = -dx;
        x += dx;
        (*papt)[i + 1] = {x, (i & 1) ? y0 : y1};
    }
}

static KVENG_PATH* ZigZag(SIZEL sizl, ULONG cSegments)
{
    std::vector<POINTL> apt;
    ZigZagPoints(sizl, cSegments, &apt);
    std::vector<POINTFIX> aptfx(cSegments);
    for (ULONG i = 0; i < cSegments; i++) aptfx[i] = {Fx(apt[i + 1].x), Fx(apt[i + 1].y)};
    KVENG_PATH* ppath = KvEngCreatePath();
    if (!ppath) return nullptr;
    if (!KvEngPathMoveTo(ppath, Fx(apt[0].x), Fx(apt[0].y)) || !KvEngPathLinesTo(ppath, cSegments, aptfx.data())) {
        KvEngReleasePath(ppath);
        return nullptr;
    }
    return ppath;
}

// The stream of the runs, written through by the spooler: kept from run to
// run, so after the first run it takes the bytes without growing, as a
// device or file would.
static std::string g_capture;

static BOOL Capture(PVOID pv, const BYTE* pb, DWORD cb)
{
    ((std::string*)pv)->append((const char*)pb, cb);
    return TRUE;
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
    g_capture.clear();
    KvSpoolerSinkWriteThrough(model, Capture, &g_capture);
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
    } else if (!(ppath = ZigZag(dev.pso->sizlBitmap, g_cSegments))) {
        *err = "cannot build the path";
    } else {
        prun->sizl = dev.pso->sizlBitmap;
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
    KvSpoolerSinkWriteThrough(model, nullptr, nullptr);
    if (!ok) return FALSE;
    prun->bytes = g_capture;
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
    for (int i = 0; i < g_cRuns; i++) {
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
    SIZEL sizl;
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
    BenchRun best = {-1, {}, {0, 0}};
    BOOL ok = TRUE;
    for (int i = 0; ok && i < g_cRuns; i++) {
        BenchRun run = {0, {}, {0, 0}};
        ok = PlayOnce(pform->model, hPrinter, pfnEnable, &run, err);
        if (ok && (best.seconds < 0 || run.seconds < best.seconds)) best = std::move(run);
    }
    ClosePrinter(hPrinter);
    RemoveSandbox();
    if (!ok) return FALSE;
    prow->pform = pform;
    prow->seconds = best.seconds;
    prow->cBytes = best.bytes.size();
    prow->sizl = best.sizl;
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
    std::printf("%lu line segments in one stroke, best of %d runs; limit = one fwrite of the same bytes\n\n",
                (unsigned long)g_cSegments, g_cRuns);
    std::printf("%-14s %10s %12s %10s %8s %10s %12s %12s %12s %10s\n", "form", "driver s", "segments/s", "bytes",
                "B/seg", "MB/s", "tmpfile s", "tmpfile MB/s", "devnull s", "÷ fwrite");
    for (size_t i = 0; i < c; i++) {
        const BenchRow* r = &arow[i];
        std::printf("%-14s %10.4f %12.0f %10zu %8.2f %10.1f %12.5f %12.1f %12.6f %10.2f\n", r->pform->label, r->seconds,
                    g_cSegments / r->seconds, r->cBytes, (double)r->cBytes / g_cSegments, r->cBytes / r->seconds / 1e6,
                    r->fileSeconds, r->cBytes / r->fileSeconds / 1e6, r->nullSeconds, r->seconds / r->fileSeconds);
    }
}

// ---- whole processes ----

// A file written in chunks; FALSE when a write fails.
struct ChunkFile {
    FILE* f;
    std::string buf;
    BOOL ok;
};

static void ChunkPut(ChunkFile* pcf, const char* pc, size_t cb)
{
    pcf->buf.append(pc, cb);
    if (pcf->buf.size() >= BENCH_JOB_CHUNK) {
        pcf->ok = pcf->ok && std::fwrite(pcf->buf.data(), 1, pcf->buf.size(), pcf->f) == pcf->buf.size();
        pcf->buf.clear();
    }
}

static void ChunkNumber(ChunkFile* pcf, LONG v, char after)
{
    char num[16];
    char* end = std::to_chars(num, num + sizeof num - 1, v).ptr;
    *end++ = after;
    ChunkPut(pcf, num, (size_t)(end - num));
}

static BOOL ChunkClose(ChunkFile* pcf)
{
    pcf->ok = pcf->ok && std::fwrite(pcf->buf.data(), 1, pcf->buf.size(), pcf->f) == pcf->buf.size();
    return std::fclose(pcf->f) == 0 && pcf->ok;
}

// The kvprint job of the zig-zag: all points in one `line`, or one `line` a segment.
static BOOL WriteJob(const char* path, const std::vector<POINTL>& apt, BOOL bLineEach)
{
    ChunkFile cf = {std::fopen(path, "w"), {}, TRUE};
    if (!cf.f) return FALSE;
    const char head[] = "pen 0 0 0\nmove ";
    ChunkPut(&cf, head, sizeof head - 1);
    ChunkNumber(&cf, apt[0].x, ' ');
    ChunkNumber(&cf, apt[0].y, '\n');
    if (!bLineEach) ChunkPut(&cf, "line", 4);
    for (size_t i = 1; i < apt.size(); i++) {
        if (bLineEach) ChunkPut(&cf, "line", 4);
        ChunkPut(&cf, " ", 1);
        ChunkNumber(&cf, apt[i].x, ' ');
        ChunkNumber(&cf, apt[i].y, bLineEach ? '\n' : ' ');
    }
    ChunkPut(&cf, "\nstroke\n", 8);
    return ChunkClose(&cf);
}

// The points for graph: "x y" a line, y up as graph counts it.
static BOOL WritePoints(const char* path, const std::vector<POINTL>& apt, SIZEL sizl)
{
    ChunkFile cf = {std::fopen(path, "w"), {}, TRUE};
    if (!cf.f) return FALSE;
    for (const POINTL& pt : apt) {
        ChunkNumber(&cf, pt.x, ' ');
        ChunkNumber(&cf, sizl.cy - pt.y, '\n');
    }
    return ChunkClose(&cf);
}

// One whole-process run: wall time, peak resident memory and exit status.
struct ProcRun {
    double seconds;
    long maxrssKiB;
    int status;  // exit status, or -1 when it did not exit normally or could not start
};

// Runs argv with standard output to outPath and standard error discarded.
static ProcRun RunProcess(const std::vector<std::string>& args, const char* outPath)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    ProcRun r = {0, 0, -1};
    std::fflush(stdout);
    malloc_trim(0);  // the child starts from this process's resident memory
    double t0 = Now();
    pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_WRONLY);
        if (out < 0 || null < 0) _exit(127);
        dup2(out, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage ru;
    if (wait4(pid, &status, 0, &ru) != pid) return r;
    r.seconds = Now() - t0;
    r.maxrssKiB = ru.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The best of the runs (the largest peak memory of them); the status of the first that failed.
static ProcRun BestProcess(const std::vector<std::string>& args, const char* outPath)
{
    ProcRun best = {-1, 0, 0};
    for (int i = 0; i < g_cRuns; i++) {
        ProcRun r = RunProcess(args, outPath);
        if (r.status != 0) return r;
        if (best.seconds < 0 || r.seconds < best.seconds) best.seconds = r.seconds;
        if (r.maxrssKiB > best.maxrssKiB) best.maxrssKiB = r.maxrssKiB;
    }
    return best;
}

// The bytes of a file, or an empty string.
static std::string FileBytes(const char* path)
{
    std::string s;
    FILE* f = std::fopen(path, "rb");
    if (!f) return s;
    char buf[BENCH_JOB_CHUNK];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

// The full path of a program found on PATH, or "".
static std::string OnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string full = (end > at ? dirs.substr(at, end - at) : ".") + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return full;
        at = end + 1;
    }
    return "";
}

static double MiB(long kib) { return kib / 1024.0; }

// Plays the zig-zag through kvprint (two jobs) and graph; prints their table; FALSE on a failure.
static BOOL RunProcesses(const char* kvprint, const char* driver, const BenchRow* prow, std::string* err)
{
    std::vector<POINTL> apt;
    ZigZagPoints(prow->sizl, g_cSegments, &apt);
    std::string dir = "/tmp/vector_bench.XXXXXX";
    if (!mkdtemp(dir.data())) {
        *err = "cannot make a temporary folder";
        return FALSE;
    }
    std::string oneJob = dir + "/one_line.job", eachJob = dir + "/line_each.job", points = dir + "/points.txt";
    std::string out = dir + "/out.plt";
    BOOL ok = WriteJob(oneJob.c_str(), apt, FALSE) && WriteJob(eachJob.c_str(), apt, TRUE) &&
              WritePoints(points.c_str(), apt, prow->sizl);
    if (!ok) *err = "cannot write the jobs in " + dir;
    // A forked child's peak memory starts from what this process holds, so the
    // points go and the heap gives back what it can before the runs.
    std::vector<POINTL>().swap(apt);
    malloc_trim(0);
    std::string model = Narrow(prow->pform->model);
    ProcRun one = {0, 0, 0}, each = {0, 0, 0}, graph = {0, 0, 0};
    size_t cbKvprint = 0, cbGraph = 0;
    double fwriteKvprint = -1;
    if (ok) {
        one = BestProcess({kvprint, "--driver", driver, "--model", model, "-o", out, oneJob}, "/dev/null");
        cbKvprint = FileBytes(out.c_str()).size();
        fwriteKvprint = BestFwrite((dir + "/fwrite.plt").c_str(), FileBytes(out.c_str()));
        each = BestProcess({kvprint, "--driver", driver, "--model", model, "-o", out, eachJob}, "/dev/null");
        if (one.status != 0 || each.status != 0) {
            *err = std::string("kvprint failed (exit ") + std::to_string(one.status ? one.status : each.status) + ")";
            ok = FALSE;
        }
    }
    std::string graphPath = OnPath("graph");
    BOOL bGraph = ok && !graphPath.empty();
    if (bGraph) {
        // The same page in dots and no frame, so graph draws only the zig-zag.
        graph = BestProcess({graphPath, "-T", "hpgl", "-g", "0", "-x", "0", std::to_string(prow->sizl.cx), "-y", "0",
                             std::to_string(prow->sizl.cy), points},
                            out.c_str());
        cbGraph = FileBytes(out.c_str()).size();
        if (graph.status != 0) {
            *err = "graph -T hpgl failed (exit " + std::to_string(graph.status) + ")";
            ok = FALSE;
        }
    }
    for (const std::string& f : {oneJob, eachJob, points, out, dir + "/fwrite.plt"}) unlink(f.c_str());
    rmdir(dir.c_str());
    if (!ok) return FALSE;

    std::printf("\nwhole processes, the same %lu segments as %s (\"%s\"), best of %d runs, peak memory from wait4\n\n",
                (unsigned long)g_cSegments, prow->pform->label, model.c_str(), g_cRuns);
    std::printf("%-34s %10s %12s %12s %10s\n", "run", "seconds", "segments/s", "bytes", "peak MiB");
    std::printf("%-34s %10.4f %12.0f %12zu %10.1f\n", "kvprint, one `line`", one.seconds, g_cSegments / one.seconds,
                cbKvprint, MiB(one.maxrssKiB));
    std::printf("%-34s %10.4f %12.0f %12zu %10.1f\n", "kvprint, one `line` a segment", each.seconds,
                g_cSegments / each.seconds, cbKvprint, MiB(each.maxrssKiB));
    std::printf("%-34s %10.4f %12s %12zu %10s\n", "one fwrite of kvprint's output", fwriteKvprint, "", cbKvprint, "");
    if (bGraph)
        std::printf("%-34s %10.4f %12.0f %12zu %10.1f\n", "graph -T hpgl", graph.seconds, g_cSegments / graph.seconds,
                    cbGraph, MiB(graph.maxrssKiB));
    else
        std::printf("%-34s (not installed: Debian's plotutils)\n", "graph -T hpgl");
    std::printf("\n%-50s %8.2f\n", "kvprint one `line` ÷ one fwrite of its output", one.seconds / fwriteKvprint);
    std::printf("%-50s %8.2f\n", "kvprint a `line` a segment ÷ one `line`", each.seconds / one.seconds);
    if (bGraph) {
        std::printf("%-50s %8.2f\n", "graph ÷ kvprint one `line` (speed-up)", graph.seconds / one.seconds);
        std::printf("%-50s %8.2f\n", "graph ÷ kvprint a `line` a segment", graph.seconds / each.seconds);
        std::printf("%-50s %8.2f\n", "kvprint peak ÷ graph peak (one `line`)", (double)one.maxrssKiB / graph.maxrssKiB);
    }
    return TRUE;
}

static int Usage()
{
    std::fprintf(stderr, "usage: vector_bench [--segments N] [--runs N] [--kvprint PATH] [PATH/TO/KVRD.so]\n");
    return 2;
}

// A count option's value: 1 to max; 0 when it is not one.
static unsigned long CountArg(const char* v, unsigned long max)
{
    char* end = nullptr;
    unsigned long n = std::strtoul(v, &end, 10);
    return (*v >= '0' && *v <= '9' && *end == 0 && n >= 1 && n <= max) ? n : 0;
}

int main(int argc, char** argv)
{
    const char* driver = KVRD_DEFAULT_PATH;
    const char* kvprint = KVPRINT_DEFAULT_PATH;
    BOOL bDriverGiven = FALSE;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if ((a == "--segments" || a == "--runs" || a == "--kvprint") && i + 1 < argc) {
            const char* v = argv[++i];
            if (a == "--kvprint") {
                kvprint = v;
            } else if (a == "--runs") {
                if (!(g_cRuns = (int)CountArg(v, 100))) return Usage();
            } else if (!(g_cSegments = (ULONG)CountArg(v, 100000000))) {
                return Usage();
            }
        } else if (!bDriverGiven && a.compare(0, 2, "--") != 0) {
            driver = argv[i];
            bDriverGiven = TRUE;
        } else {
            return Usage();
        }
    }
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
    std::string err;
    if (rc == 0 && !RunProcesses(kvprint, driver, &arow[BENCH_HPGL2_FORM], &err)) {
        std::fprintf(stderr, "vector_bench: whole processes: %s\n", err.c_str());
        rc = 1;
    }
    dlclose(image);
    return rc;
}
