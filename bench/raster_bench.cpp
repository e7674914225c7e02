// raster_bench: scenes written as a kvprint job and as an equivalent
// PostScript page, each played on an A0 sheet at 600 dpi (and the CAD drawing
// on a 10 m roll) in three raster modes: in-process (the driver loaded as
// kvprint loads it, its printer installed, the spooler into a sink that
// counts bytes) with the engine's split into drawing calls and band output,
// its bands and its peak engine memory; as a whole kvprint run; and rendered
// by Ghostscript at the same resolution and size on one thread. Whole runs
// are timed with their peak resident sizes (wait4). Figures only; nothing
// here is timed by CI.
//   raster_bench [SEGMENTS [AREAS]]  (scratch files in $TMPDIR, else /tmp)
// (raster_bench --spawn RESULT PROGRAM ARGS... is the spawner the bench uses.)
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/nt/engine_job.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/spooler.h"
#include "tools/kvprint/kvprint.h"

#ifndef KVPRINT_DEFAULT_PATH
#define KVPRINT_DEFAULT_PATH "kvprint"
#endif
#ifndef KVRD_DEFAULT_PATH
#define KVRD_DEFAULT_PATH "KVRD.so"
#endif
#ifndef KVRDUI_DEFAULT_PATH
#define KVRDUI_DEFAULT_PATH "KVRDUI.so"
#endif

namespace {

const long kDpi = 600;
const long kA0Width = 8410, kA0Length = 11890;  // 0.1 mm
const long kRollLength = 100000;                // 0.1 mm: a 10 m roll page
const long kSegmentsDefault = 200000;
const long kAreasDefault = 2000;  // half filled rectangles, half hatched polygons
const int kEmptyPages = 100;
const long kPhotoWidth = 3960, kPhotoHeight = 5600;  // 24 bpp, under kvprint's 64 MB image limit
const int kHatches = 6;                              // standard hatch styles
const int kPolygonCorners = 6;
const double kMiB = 1024.0 * 1024.0;
const long kRollPeakSlack = 65536;  // bytes the roll page's peak engine memory may differ from the A0 page's

long Dots(long mm01) { return mm01 * kDpi / 254; }

// A scene as a job and a PostScript page of the same sheet.
struct Scene {
    std::string name;
    long paperLength;  // 0.1 mm
    std::string job, ps;
};

// The PostScript prologue of a page of W x H dots, y downwards, one unit a dot.
std::string PsPage(long W, long H)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "<< /PageSize [%g %g] >> setpagedevice\n0 %g translate %g %g scale\n",
                  W * 72.0 / kDpi, H * 72.0 / kDpi, H * 72.0 / kDpi, 72.0 / kDpi, -72.0 / kDpi);
    return buf;
}

// The six hatch patterns (horizontal, vertical, both diagonals, cross,
// diagonal cross) as 8-dot PostScript patterns on white, /H0 .. /H5.
std::string PsHatches()
{
    const char* const lines[kHatches] = {
        "0 3 8 1 rectfill",
        "3 0 1 8 rectfill",
        "0 1 7 {dup 1 1 rectfill} for",
        "0 1 7 {dup 7 exch sub exch 1 1 rectfill} for",
        "0 3 8 1 rectfill 3 0 1 8 rectfill",
        "0 1 7 {dup 1 1 rectfill} for 0 1 7 {dup 7 exch sub exch 1 1 rectfill} for",
    };
    std::string s;
    for (int i = 0; i < kHatches; i++)
        s += "/H" + std::to_string(i) +
             " << /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 /PaintProc { pop 1 "
             "setgray 0 0 8 8 rectfill 0 setgray " +
             lines[i] + " } >> matrix makepattern def\n";
    return s;
}

// The dense CAD drawing inside W x H dots on a page H dots long (the roll
// page carries the A0 drawing): polylines of widths 1 to 12 dots, solid and
// dashed, round and miter joins, filled rectangles and hatched polygons.
Scene CadScene(const std::string& name, long W, long H, long pageLength, long segments, long areas)
{
    std::mt19937 rng(15);
    Scene sc{name, pageLength, "", "%!PS\n" + PsPage(W, Dots(pageLength)) + PsHatches()};
    std::string &job = sc.job, &ps = sc.ps;
    char buf[256];
    long done = 0;
    while (done < segments) {
        long width = 1 + (long)(rng() % 12);
        bool dashed = rng() % 4 == 0, miter = rng() % 2 == 0;
        std::snprintf(buf, sizeof buf, "pen 0 0 0 %ld%s\nstyle %s\n", width, width > 1 && miter ? " miter" : "",
                      dashed ? "dash" : "solid");
        job += buf;
        std::snprintf(buf, sizeof buf, "%ld setlinewidth %d setlinejoin %s\n", width, miter ? 0 : 1,
                      dashed ? "[60 20] 0 setdash" : "[] 0 setdash");
        ps += buf;
        long x = (long)(rng() % W), y = (long)(rng() % H);
        std::snprintf(buf, sizeof buf, "move %ld %ld\n", x, y);
        job += buf;
        std::snprintf(buf, sizeof buf, "newpath %ld %ld moveto\n", x, y);
        ps += buf;
        for (int k = 0; k < 20 && done < segments; k++, done++) {
            x += (long)(rng() % 401) - 200;
            y += (long)(rng() % 401) - 200;
            x = x < 0 ? 0 : x >= W ? W - 1 : x;
            y = y < 0 ? 0 : y >= H ? H - 1 : y;
            std::snprintf(buf, sizeof buf, "line %ld %ld\n", x, y);
            job += buf;
            std::snprintf(buf, sizeof buf, "%ld %ld lineto\n", x, y);
            ps += buf;
        }
        job += "stroke\n";
        ps += "stroke\n";
    }
    ps += "1 setlinecap\n";
    job += "brush solid 0 0 0\n";
    ps += "0 setgray\n";
    for (long i = 0; i < areas / 2; i++) {
        long x = (long)(rng() % W), y = (long)(rng() % H), w = 20 + (long)(rng() % 400), h = 20 + (long)(rng() % 400);
        std::snprintf(buf, sizeof buf, "rect %ld %ld %ld %ld\n", x, y, x + w, y + h);
        job += buf;
        std::snprintf(buf, sizeof buf, "%ld %ld %ld %ld rectfill\n", x, y, w, h);
        ps += buf;
    }
    for (long i = areas / 2; i < areas; i++) {
        int hatch = (int)(rng() % kHatches);
        long cx = (long)(rng() % W), cy = (long)(rng() % H), r = 40 + (long)(rng() % 300);
        std::snprintf(buf, sizeof buf, "brush hatch %d 0 0 0\n", hatch);
        job += buf;
        std::snprintf(buf, sizeof buf, "/Pattern setcolorspace H%d setcolor newpath\n", hatch);
        ps += buf;
        for (int k = 0; k < kPolygonCorners; k++) {
            long px = cx + (long)(rng() % (2 * r + 1)) - r, py = cy + (long)(rng() % (2 * r + 1)) - r;
            std::snprintf(buf, sizeof buf, "%s %ld %ld\n", k ? "line" : "move", px, py);
            job += buf;
            std::snprintf(buf, sizeof buf, "%ld %ld %s\n", px, py, k ? "lineto" : "moveto");
            ps += buf;
        }
        job += "close\nfill\n";
        ps += "closepath eofill\n";
    }
    ps += "showpage\n";
    return sc;
}

// The photo page: one 24-bpp picture of gradients and noise stretched over
// the sheet; its pixels go to photoPath (binary PPM) and inline into the
// PostScript page.
Scene PhotoScene(long W, long H, const std::string& photoPath)
{
    std::mt19937 rng(7);
    std::string pixels((size_t)kPhotoWidth * kPhotoHeight * 3, '\0');
    size_t at = 0;
    for (long y = 0; y < kPhotoHeight; y++)
        for (long x = 0; x < kPhotoWidth; x++) {
            int noise = (int)(rng() % 64) - 32;
            int r = (int)(255 * x / kPhotoWidth) + noise, g = (int)(255 * y / kPhotoHeight) + noise,
                b = (int)(255 - 255 * (x + y) / (kPhotoWidth + kPhotoHeight)) + noise;
            pixels[at++] = (char)(r < 0 ? 0 : r > 255 ? 255 : r);
            pixels[at++] = (char)(g < 0 ? 0 : g > 255 ? 255 : g);
            pixels[at++] = (char)(b < 0 ? 0 : b > 255 ? 255 : b);
        }
    std::ofstream(photoPath, std::ios::binary) << "P6\n" << kPhotoWidth << " " << kPhotoHeight << "\n255\n" << pixels;
    Scene sc{"photo", kA0Length, "", "%!PS\n" + PsPage(W, H)};
    std::string file = photoPath.substr(photoPath.find_last_of('/') + 1);
    sc.job = "image 0 0 " + std::to_string(W) + " " + std::to_string(H) + " " + file + "\n";
    sc.ps += "/DeviceRGB setcolorspace " + std::to_string(W) + " " + std::to_string(H) +
             " scale\n<< /ImageType 1 /Width " + std::to_string(kPhotoWidth) + " /Height " +
             std::to_string(kPhotoHeight) + " /BitsPerComponent 8 /Decode [0 1 0 1 0 1] /ImageMatrix [" +
             std::to_string(kPhotoWidth) + " 0 0 " + std::to_string(kPhotoHeight) +
             " 0 0] /DataSource currentfile >> image\n";
    sc.ps += pixels;
    sc.ps += "\nshowpage\n";
    return sc;
}

// Empty pages: a white dot on each, so that every page is a page of the job.
Scene EmptyScene(const std::string& name, long W, long H, int pages)
{
    Scene sc{name, kA0Length, "brush solid 255 255 255\n", "%!PS\n" + PsPage(W, H)};
    for (int i = 0; i < pages; i++) {
        sc.job += (i ? "page\n" : "") + std::string("rect 0 0 1 1\n");
        sc.ps += "showpage\n";
    }
    return sc;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// A whole-process run: wall time, peak resident size, bytes written and exit status.
struct Run {
    double seconds = 0;
    long rssKb = 0;
    long bytes = 0;
    int status = -1;
};

// The spawner: runs argv with standard error discarded and writes its wall
// time, peak resident size (KiB) and exit status to resultPath. The bench
// starts the runs through a new image of itself, because a child forked from
// the bench would start its peak from the bench's own resident size.
int SpawnerMain(const char* resultPath, char** argv)
{
    double t0 = Now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stderr)) _exit(127);
        execvp(argv[0], argv);
        _exit(127);
    }
    int st = 0;
    struct rusage ru = {};
    if (pid < 0 || wait4(pid, &st, 0, &ru) != pid) return 1;
    double seconds = Now() - t0;
    FILE* f = std::fopen(resultPath, "w");
    if (!f) return 1;
    std::fprintf(f, "%.6f %ld %d\n", seconds, (long)ru.ru_maxrss, WIFEXITED(st) ? WEXITSTATUS(st) : -1);
    return std::fclose(f) == 0 ? 0 : 1;
}

std::string g_self;        // this program, for the spawner
std::string g_resultPath;  // where the spawner writes its figures

Run Spawn(const std::vector<std::string>& argv, const std::string& out)
{
    Run r;
    std::vector<std::string> all = {g_self, "--spawn", g_resultPath};
    all.insert(all.end(), argv.begin(), argv.end());
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> a;
        for (const std::string& s : all) a.push_back((char*)s.c_str());
        a.push_back(nullptr);
        execv(a[0], a.data());
        _exit(127);
    }
    int st = 0;
    if (pid < 0 || waitpid(pid, &st, 0) != pid || !WIFEXITED(st) || WEXITSTATUS(st) != 0) return r;
    FILE* f = std::fopen(g_resultPath.c_str(), "r");
    if (!f) return r;
    if (std::fscanf(f, "%lf %ld %d", &r.seconds, &r.rssKb, &r.status) != 3) r.status = -1;
    std::fclose(f);
    std::ifstream o(out, std::ios::binary | std::ios::ate);
    r.bytes = o ? (long)o.tellg() : -1;
    return r;
}

// The in-process run of one job: the engine's counters and the bytes the spooler took.
struct InProc {
    double seconds = 0;  // from DrvEnablePDEV to the end of DrvEndDoc
    KVENG_COUNTERS counters = {};
    long long bytes = 0;
    std::string err;  // empty when the job ran
};

BOOL CountBytes(PVOID pv, const BYTE*, DWORD cb)
{
    *(long long*)pv += cb;
    return TRUE;
}

// Installs the model's printer, reads the job and plays it through the driver as kvprint does.
InProc PlayInProcess(const std::string& model8, const std::vector<std::string>& sets, const std::string& jobPath,
                     PFN_DrvEnableDriver pfnEnable)
{
    InProc r;
    std::u16string model = Widen(model8);
    KvSpoolerReset();  // each run starts with the spooler of a new process
    HANDLE hPrinter = nullptr;
    std::vector<JobCommand> cmds;
    DRIVERDEVMODE dm;
    if (!InstallPrinter(model, &hPrinter, &r.err)) {
        RemoveSandbox();
        return r;
    }
    if (!ReadJobFile(jobPath.c_str(), &cmds, &r.err) || !BuildCallerRecord(model, sets, &dm, &r.err)) {
        ClosePrinter(hPrinter);
        RemoveSandbox();
        if (r.err.empty()) r.err = "the job or the record";
        return r;
    }
    KVENG_DEVICE dev;
    KvEngDeviceInit(&dev);
    KvSpoolerBindDevice((HDEV)&dev, model.c_str());
    KvSpoolerSinkWriteThrough(model.c_str(), CountBytes, &r.bytes);
    KvEngCountersReset(&dev);
    double t0 = Now();
    std::string failure;
    if (!KvEngEnableDriver(&dev, pfnEnable) || !KvEngEnablePDEV(&dev, &dm.dmPublic, (LPWSTR)model.c_str(), hPrinter) ||
        !KvEngCompletePDEV(&dev) || !KvEngEnableSurface(&dev) || !KvEngStartDoc(&dev, (LPWSTR)u"raster_bench", 1) ||
        !KvEngStartPage(&dev)) {
        failure = std::string("enabling the device (") + (dev.pszFailed ? dev.pszFailed : "?") + ")";
    } else if (!PlayJob(&dev, cmds, &failure)) {
        // failure names the entry
    } else if (!KvEngEndPage(&dev) || !KvEngEndDoc(&dev, 0)) {
        failure = "the page or document end";
    }
    r.seconds = Now() - t0;
    KvEngCounters(&dev, &r.counters);
    if (dev.hsurf) KvEngDisableSurface(&dev);
    if (dev.dhpdev) KvEngDisablePDEV(&dev);
    KvEngDeviceFree(&dev);
    KvSpoolerSinkWriteThrough(model.c_str(), nullptr, nullptr);
    ClosePrinter(hPrinter);
    RemoveSandbox();
    if (!failure.empty()) r.err = failure + " (last error " + std::to_string(EngGetLastError()) + ")";
    return r;
}

struct Mode {
    const char* name;
    const char* model;
    std::vector<std::string> sets;
    BOOL bMono;  // monochrome CAD: the band takes the whole budget, others a quarter
    const char* gsDevice;
    std::vector<std::string> gsExtra;
};

// The raster memory budget of RasterUseMem (2 MB for 1 and any other value,
// 4, 8, 16, 32 or 38 MB for 2 to 6), a quarter of it for all but monochrome CAD.
double BudgetMiB(const std::vector<std::string>& sets, BOOL bMono)
{
    int use = 2;  // the default RasterUseMem
    for (const std::string& s : sets)
        if (s.compare(0, 7, "memory=") == 0) use = std::atoi(s.c_str() + 7);
    const double mib[] = {2, 4, 8, 16, 32, 38};
    double m = use >= 2 && use <= 6 ? mib[use - 1] : 2;
    return bMono ? m : m / 4;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 3 && std::strcmp(argv[1], "--spawn") == 0) return SpawnerMain(argv[2], argv + 3);
    long segments = argc > 1 ? std::atol(argv[1]) : kSegmentsDefault;
    long areas = argc > 2 ? std::atol(argv[2]) : kAreasDefault;
    const char* kvprint = std::getenv("KVPRINT") ? std::getenv("KVPRINT") : KVPRINT_DEFAULT_PATH;
    setenv("KVRD_MODULE", std::getenv("KVRD_MODULE") ? std::getenv("KVRD_MODULE") : KVRD_DEFAULT_PATH, 1);
    setenv("KVRDUI_MODULE", std::getenv("KVRDUI_MODULE") ? std::getenv("KVRDUI_MODULE") : KVRDUI_DEFAULT_PATH, 1);
    std::string driver = DriverPath(nullptr);
    void* image = dlopen(driver.c_str(), RTLD_NOW | RTLD_LOCAL);
    PFN_DrvEnableDriver pfnEnable = image ? (PFN_DrvEnableDriver)dlsym(image, "DrvEnableDriver") : nullptr;
    if (!pfnEnable) {
        std::fprintf(stderr, "raster_bench: cannot load %s\n", driver.c_str());
        return 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/raster_bench.XXXXXX";
    if (!mkdtemp(dir.data())) {
        std::fprintf(stderr, "raster_bench: cannot make a folder in %s\n", tmp && *tmp ? tmp : "/tmp");
        return 1;
    }
    g_resultPath = dir + "/spawn.txt";
    char self[4096];
    ssize_t cch = readlink("/proc/self/exe", self, sizeof self - 1);
    if (cch <= 0) return 1;
    g_self.assign(self, (size_t)cch);
    long W = Dots(kA0Width), H = Dots(kA0Length);
    std::string res = "resolution=" + std::to_string(kDpi);
    std::vector<Mode> modes = {
        {"mono PackBits", "Korvanta TIFF", {"compression=6"}, TRUE, "tiffpack", {}},
        {"mono Group 4", "Korvanta TIFF", {"compression=4"}, TRUE, "tiffg4", {}},
        {"colour dithered PackBits",
         "Korvanta WZ7392/3552",
         {"quality=4", "adjust=3"},
         FALSE,
         "bitcmyk",
         {"-dBitsPerPixel=4"}},
    };
    std::vector<Scene> scenes;
    scenes.push_back(CadScene("CAD", W, H, kA0Length, segments, areas));
    scenes.push_back(PhotoScene(W, H, dir + "/photo.ppm"));
    scenes.push_back(EmptyScene("empty", W, H, 1));
    scenes.push_back(EmptyScene("100 empty", W, H, kEmptyPages));
    scenes.push_back(CadScene("roll CAD", W, H, kRollLength, segments, areas));

    std::printf("A0 %ld x %ld dots at %ld dpi, rows across the sheet; CAD: %ld segments, %ld areas (half hatched "
                "polygons); photo: %ld x %ld, 24 bpp; roll: the CAD drawing on a %ld mm page (%ld rows)\n",
                W, H, kDpi, segments, areas, kPhotoWidth, kPhotoHeight, kRollLength / 10, Dots(kRollLength));
    std::printf("in = in-process (draw = drawing calls, band = DrvStartBanding/DrvNextBand/DrvSendPage), kv = whole "
                "kvprint, gs = Ghostscript; seconds, MiB\n");
    std::printf("%-9s %-24s %7s %7s %7s %7s %7s %6s %6s %11s %6s %6s %8s %7s %7s\n", "scene", "mode", "in s", "draw s",
                "band s", "kv s", "gs s", "in/gs", "kv/gs", "bytes", "bands", "budget", "peak eng", "kv RSS", "gs RSS");
    int rc = 0;
    std::vector<size_t> peakA0(modes.size()), peakRoll(modes.size());  // engine memory of the CAD pages
    for (const Scene& sc : scenes) {
        std::string job = dir + "/scene.job", ps = dir + "/scene.ps";
        std::ofstream(job, std::ios::binary) << sc.job;
        std::ofstream(ps, std::ios::binary) << sc.ps;
        std::string paper = "papersize=" + std::to_string(kA0Width) + "," + std::to_string(sc.paperLength);
        for (size_t im = 0; im < modes.size(); im++) {
            const Mode& m = modes[im];
            std::vector<std::string> sets = {paper, "orientation=portrait", res};
            sets.insert(sets.end(), m.sets.begin(), m.sets.end());
            InProc in = PlayInProcess(m.model, sets, job, pfnEnable);
            std::vector<std::string> a = {kvprint, "--model", m.model};
            for (const std::string& s : sets) a.insert(a.end(), {"--set", s});
            std::string out = dir + "/out.bin";
            a.insert(a.end(), {"-o", out, job});
            Run k = Spawn(a, out);
            std::string gout = dir + "/gs.out";
            std::vector<std::string> g = {"gs",
                                          "-q",
                                          "-dNOPAUSE",
                                          "-dBATCH",
                                          "-dSAFER",
                                          "-dNumRenderingThreads=1",
                                          "-r600",
                                          "-g" + std::to_string(W) + "x" + std::to_string(Dots(sc.paperLength)),
                                          "-sDEVICE=" + std::string(m.gsDevice),
                                          "-sOutputFile=" + gout};
            g.insert(g.end(), m.gsExtra.begin(), m.gsExtra.end());
            g.push_back(ps);
            Run gs = Spawn(g, gout);
            const KVENG_COUNTERS& c = in.counters;
            std::printf("%-9s %-24s %7.3f %7.3f %7.3f %7.3f %7.3f %6.2f %6.2f %11lld %6u %6.1f %8.2f %7.1f %7.1f%s%s\n",
                        sc.name.c_str(), m.name, in.seconds, c.dDrawSeconds, c.dBandSeconds, k.seconds, gs.seconds,
                        gs.seconds > 0 ? in.seconds / gs.seconds : 0.0, gs.seconds > 0 ? k.seconds / gs.seconds : 0.0,
                        in.bytes, c.cBands, BudgetMiB(sets, m.bMono), c.cbEnginePeak / kMiB, k.rssKb / 1024.0,
                        gs.rssKb / 1024.0,
                        k.status != 0    ? "  (kvprint failed)"
                        : gs.status != 0 ? "  (gs failed)"
                                         : "",
                        in.err.empty() ? "" : ("  (in-process: " + in.err + ")").c_str());
            if (k.status != 0 || !in.err.empty()) rc = 1;
            if (sc.name == "CAD") peakA0[im] = c.cbEnginePeak;
            if (sc.name == "roll CAD") peakRoll[im] = c.cbEnginePeak;
            if (in.err.empty() && k.status == 0 && k.bytes != in.bytes)
                std::printf("  kvprint wrote %ld bytes, the in-process run %lld\n", k.bytes, in.bytes);
        }
    }
    std::printf("\npeak engine memory of the roll page less the A0 page's (rows across the roll, within %ld KiB?)\n",
                (long)(kRollPeakSlack / 1024));
    for (size_t im = 0; im < modes.size(); im++) {
        long long d = (long long)peakRoll[im] - (long long)peakA0[im];
        std::printf("  %-24s %10zu - %10zu = %+lld bytes%s\n", modes[im].name, peakRoll[im], peakA0[im], d,
                    d <= kRollPeakSlack && d >= -kRollPeakSlack ? "" : "  (over)");
    }
    dlclose(image);
    std::string rm = "rm -rf '" + dir + "'";
    return std::system(rm.c_str()) == 0 ? rc : 1;
}
