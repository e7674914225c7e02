// raster_bench: one scene description written as a kvprint job and as an
// equivalent PostScript page; each page played as a whole kvprint run on an
// A0 sheet at 600 dpi and rendered by Ghostscript at the same resolution and
// size on one thread, timed with their peak resident sizes (wait4). Modes:
// monochrome PackBits and Group 4 (the TIFF model), and colour dithered
// PackBits (an RTL model). Figures only; nothing here is timed by CI.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifndef KVPRINT_DEFAULT_PATH
#define KVPRINT_DEFAULT_PATH "kvprint"
#endif
#ifndef KVRD_DEFAULT_PATH
#define KVRD_DEFAULT_PATH "KVRD.so"
#endif

namespace {

const long kDpi = 600;
const long kA0Width = 8410, kA0Length = 11890;  // 0.1 mm
const long kSegmentsDefault = 200000;
const long kAreasDefault = 2000;

long Dots(long mm01) { return mm01 * kDpi / 254; }

struct Scene {
    std::string job, ps;
};

// The dense CAD drawing: polylines of widths 1 to 12 dots, solid and dashed, and filled rectangles.
Scene CadScene(long W, long H, long segments, long areas)
{
    std::mt19937 rng(15);
    std::string job, ps;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%%!PS\n<< /PageSize [%g %g] >> setpagedevice\n0 %g translate %g %g scale\n",
                  W * 72.0 / kDpi, H * 72.0 / kDpi, H * 72.0 / kDpi, 72.0 / kDpi, -72.0 / kDpi);
    ps += buf;
    ps += "1 setlinejoin 1 setlinecap\n";
    long done = 0;
    while (done < segments) {
        long width = 1 + (long)(rng() % 12);
        bool dashed = rng() % 4 == 0;
        std::snprintf(buf, sizeof buf, "pen 0 0 0 %ld\nstyle %s\n", width, dashed ? "dash" : "solid");
        job += buf;
        std::snprintf(buf, sizeof buf, "%ld setlinewidth %s\n", width, dashed ? "[60 20] 0 setdash" : "[] 0 setdash");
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
    job += "brush solid 0 0 0\n";
    for (long i = 0; i < areas; i++) {
        long x = (long)(rng() % W), y = (long)(rng() % H), w = 20 + (long)(rng() % 400), h = 20 + (long)(rng() % 400);
        std::snprintf(buf, sizeof buf, "rect %ld %ld %ld %ld\nfill\n", x, y, x + w, y + h);
        job += buf;
        std::snprintf(buf, sizeof buf, "%ld %ld %ld %ld rectfill\n", x, y, w, h);
        ps += buf;
    }
    ps += "showpage\n";
    return {job, ps};
}

struct Run {
    double seconds = 0;
    long rssKb = 0;
    long bytes = 0;
    int status = -1;
};

Run Spawn(const std::vector<std::string>& argv, const std::string& out)
{
    Run r;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> a;
        for (const std::string& s : argv) a.push_back((char*)s.c_str());
        a.push_back(nullptr);
        if (!freopen("/dev/null", "w", stderr)) _exit(127);
        execvp(a[0], a.data());
        _exit(127);
    }
    int st = 0;
    struct rusage ru = {};
    wait4(pid, &st, 0, &ru);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.rssKb = ru.ru_maxrss;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream f(out, std::ios::binary | std::ios::ate);
    r.bytes = f ? (long)f.tellg() : -1;
    return r;
}

struct Mode {
    const char* name;
    const char* model;
    std::vector<std::string> sets;
    const char* gsDevice;
    std::vector<std::string> gsExtra;
};

}  // namespace

int main(int argc, char** argv)
{
    long segments = argc > 1 ? std::atol(argv[1]) : kSegmentsDefault;
    long areas = argc > 2 ? std::atol(argv[2]) : kAreasDefault;
    const char* kvprint = std::getenv("KVPRINT") ? std::getenv("KVPRINT") : KVPRINT_DEFAULT_PATH;
    setenv("KVRD_MODULE", std::getenv("KVRD_MODULE") ? std::getenv("KVRD_MODULE") : KVRD_DEFAULT_PATH, 1);
    char dirTemplate[] = "/tmp/raster_bench.XXXXXX";
    std::string dir = mkdtemp(dirTemplate);
    long W = Dots(kA0Width), H = Dots(kA0Length);
    std::string paper = "papersize=" + std::to_string(kA0Width) + "," + std::to_string(kA0Length);
    std::string res = "resolution=" + std::to_string(kDpi);
    std::vector<Mode> modes = {
        {"mono PackBits", "Korvanta TIFF", {"compression=6"}, "tiffpack", {}},
        {"mono Group 4", "Korvanta TIFF", {"compression=4"}, "tiffg4", {}},
        {"colour dithered PackBits",
         "Korvanta WM7549/6904",
         {"quality=4", "adjust=3"},
         "bitcmyk",
         {"-dBitsPerPixel=4"}},
    };
    struct SceneCase {
        const char* name;
        Scene s;
    };
    std::vector<SceneCase> scenes = {{"CAD", CadScene(W, H, segments, areas)},
                                     {"empty",
                                      {"brush solid 255 255 255\nrect 0 0 1 1\nfill\n",
                                       "%!PS\n<< /PageSize [" + std::to_string(W * 72.0 / kDpi) + " " +
                                           std::to_string(H * 72.0 / kDpi) + "] >> setpagedevice showpage\n"}}};
    std::printf("A0 %ld x %ld dots at %ld dpi; CAD scene: %ld segments, %ld rectangles\n", W, H, kDpi, segments, areas);
    std::printf("%-7s %-26s %9s %9s %7s %12s %10s %10s\n", "scene", "mode", "kvprint s", "gs s", "ratio", "bytes",
                "kv RSS KB", "gs RSS KB");
    for (const SceneCase& sc : scenes) {
        std::string job = dir + "/scene.job", ps = dir + "/scene.ps";
        std::ofstream(job) << sc.s.job;
        std::ofstream(ps) << sc.s.ps;
        for (const Mode& m : modes) {
            std::vector<std::string> a = {kvprint, "--model", m.model, "--set", paper, "--set", res};
            for (const std::string& s : m.sets) a.insert(a.end(), {"--set", s});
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
                                          "-g" + std::to_string(W) + "x" + std::to_string(H),
                                          "-sDEVICE=" + std::string(m.gsDevice),
                                          "-sOutputFile=" + gout};
            g.insert(g.end(), m.gsExtra.begin(), m.gsExtra.end());
            g.push_back(ps);
            Run gs = Spawn(g, gout);
            std::printf("%-7s %-26s %9.3f %9.3f %7.2f %12ld %10ld %10ld%s\n", sc.name, m.name, k.seconds, gs.seconds,
                        gs.seconds > 0 ? k.seconds / gs.seconds : 0.0, k.bytes, k.rssKb, gs.rssKb,
                        k.status != 0    ? "  (kvprint failed)"
                        : gs.status != 0 ? "  (gs failed)"
                                         : "");
            std::fflush(stdout);
        }
    }
    std::string rm = "rm -rf '" + dir + "'";
    return std::system(rm.c_str()) == 0 ? 0 : 1;
}
