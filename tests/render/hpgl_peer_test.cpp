// The HP-GL/2 streams of every HP-GL/2 model checked by an independent
// reader, hp2xx: the PJL blocks, the printer reset and the maker's commands
// (which hp2xx does not know, and some of which it misreads) are cut out
// first; hp2xx must then accept the rest without an error, ignore nothing but
// the commands it is known not to support, report the page set up by PS/IP,
// and draw the job's lines at the coordinates the driver meant.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/render/vector_fixture.h"

namespace {

#define HP2XX_TIMEOUT "20"  // seconds hp2xx may take for one stream

const std::string kUel = "\x1B%-12345X";
const std::string kEnterHpgl2 = "\x1B%0B";

// The stream without PJL blocks, ESC E, ESC %0B and the maker's commands qm, ZP, NP (4 numbers) and NP3,n, ETX.
std::string StripForHp2xx(const std::string& in)
{
    std::string s;
    size_t i = 0;
    while (i < in.size()) {
        if (in.compare(i, kUel.size(), kUel) == 0) {
            size_t e = in.find(kEnterHpgl2, i);
            i = e == std::string::npos ? in.size() : e + kEnterHpgl2.size();
            continue;
        }
        if (in.compare(i, 2,
                       "\x1B"
                       "E") == 0) {
            i += 2;
            continue;
        }
        if (in.compare(i, kEnterHpgl2.size(), kEnterHpgl2) == 0) {
            i += kEnterHpgl2.size();
            continue;
        }
        if (in.compare(i, 2, "qm") == 0) {
            size_t e = in.find(';', i);
            i = e == std::string::npos ? in.size() : e + 1;
            continue;
        }
        if (in.compare(i, 2, "ZP") == 0 ||
            (in.compare(i, 2, "NP") == 0 && i + 2 < in.size() && isdigit((unsigned char)in[i + 2]))) {
            bool paperSource = in.compare(i, 4, "NP3,") == 0 && in.find('\x03', i) != std::string::npos &&
                               in.find('\x03', i) < in.find(';', i);
            size_t e = i;
            if (paperSource) {
                e = in.find('\x03', i) + 1;
            } else {
                int commas = in.compare(i, 2, "ZP") == 0 ? 2 : 4;
                for (int c = 0; c < commas && e != std::string::npos; c++) e = in.find(',', e + 1);
                e = e == std::string::npos ? in.size() : e + 1;
            }
            i = e;
            continue;
        }
        s += in[i++];
    }
    return s;
}

struct Hp2xxResult {
    int rc = -1;
    std::string log;      // stderr of hp2xx
    std::string drawing;  // its own HP-GL rendering of what it drew
};

bool Hp2xxPresent() { return access("/usr/bin/hp2xx", X_OK) == 0 || system("command -v hp2xx >/dev/null 2>&1") == 0; }

// Runs hp2xx under a timeout on the stream; width and height in mm (0: from the data).
Hp2xxResult RunHp2xx(const std::string& hpgl, double wmm, double hmm)
{
    Hp2xxResult r;
    char dir[] = "/tmp/kvhp2xxXXXXXX";
    if (!mkdtemp(dir)) return r;
    std::string in = std::string(dir) + "/in.hpgl", out = std::string(dir) + "/out.hpgl",
                err = std::string(dir) + "/err.txt";
    std::ofstream(in, std::ios::binary) << hpgl;
    std::string size;
    if (wmm > 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " -w %.3f -h %.3f", wmm, hmm);
        size = buf;
    }
    std::string cmd =
        "timeout " HP2XX_TIMEOUT " hp2xx -m hpgl" + size + " -f " + out + " " + in + " </dev/null >/dev/null 2>" + err;
    int st = system(cmd.c_str());
    r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::stringstream a;
    a << std::ifstream(err).rdbuf();
    r.log = a.str();
    // hp2xx writes page 1 to the named file and page k + 1 to out.k.hpgl.
    for (int page = 0;; page++) {
        std::string name = page == 0 ? out : std::string(dir) + "/out." + std::to_string(page) + ".hpgl";
        std::ifstream f(name, std::ios::binary);
        if (!f) break;
        std::stringstream b;
        b << f.rdbuf();
        r.drawing += b.str();
        unlink(name.c_str());
    }
    unlink(in.c_str());
    unlink(err.c_str());
    rmdir(dir);
    return r;
}

// The mnemonics hp2xx reported as ignored.
std::set<std::string> Ignored(const std::string& log)
{
    std::set<std::string> names;
    for (size_t i = log.find(": ignored"); i != std::string::npos; i = log.find(": ignored", i + 1))
        if (i >= 2) names.insert(log.substr(i - 2, 2));
    return names;
}

// The pen-up and pen-down points of hp2xx's own rendering, rounded to whole units.
std::vector<std::string> DrawnPoints(const std::string& drawing)
{
    std::vector<std::string> pts;
    size_t i = 0;
    while ((i = drawing.find_first_of("UD", i)) != std::string::npos) {
        char kind = drawing[i];
        if (i == 0 || drawing[i - 1] != 'P') {
            i++;
            continue;
        }
        size_t e = drawing.find(';', i);
        std::string args = drawing.substr(i + 1, e - i - 1);
        std::stringstream ss(args);
        std::string x, y;
        while (std::getline(ss, x, ',') && std::getline(ss, y, ',')) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%c%ld,%ld", kind, std::lround(std::atof(x.c_str())),
                          std::lround(std::atof(y.c_str())));
            pts.push_back(buf);
        }
        i = e;
    }
    return pts;
}

class HpglPeerTest : public VecTest {};

TEST_F(HpglPeerTest, EveryHpgl2ModelPassesHp2xx)
{
    if (!Hp2xxPresent()) GTEST_SKIP() << "hp2xx is not installed";
    const std::set<std::string> allowed = {"LM", "MC", "TR", "RF", "FR", "RP"};
    int models = 0;
    for (int row = 0; row < KV_MODEL_COUNT; row++) {
        if (!(DeviceInfo[row].OptionFlags & OF_HPGL2)) continue;
        models++;
        SCOPED_TRACE(testing::Message() << "row " << row << " family " << DeviceInfo[row].DeviceFamily);
        VecSpec s;
        s.row = row;
        s.copies = 2;
        Setup(s);
        DrvStartDoc(&so, nullptr, 1);
        DrvStartPage(&so);
        Stroke(Path({{100, 200}, {300, 400}, {700, 250}}));
        Stroke(Path({{1000, 1000}, {1500, 1000}, {1500, 1500}}, true), 0x000000);
        DrvSendPage(&so);
        DrvEndDoc(&so, 0);
        std::string stream = StripForHp2xx(Out());
        ASSERT_EQ(stream.find('\x1B'), std::string::npos) << Show(stream);

        // Every model but the RTL family sets the page up with PS/IP/SC: hp2xx then draws in plotter units.
        bool setup = DeviceInfo[row].DeviceFamily != 6;
        const double unit = 0.025;  // mm per plotter unit
        Hp2xxResult r = setup ? RunHp2xx(stream, 11880 * unit, 8400 * unit) : RunHp2xx(stream, 0, 0);
        EXPECT_EQ(r.rc, 0) << r.log;
        EXPECT_EQ(r.log.find("Error in command"), std::string::npos) << r.log;
        for (const std::string& name : Ignored(r.log)) EXPECT_TRUE(allowed.count(name)) << name << " ignored";
        std::vector<std::string> pts = DrawnPoints(r.drawing);
        if (setup) {
            EXPECT_NE(r.log.find("Coordinate range: (0, 0) ... (11880, 8400)"), std::string::npos) << r.log;
            // User units of 1 dot map onto 4 plotter units; device y = 2100 - y.
            std::vector<std::string> want = {"U400,7600",  "D1200,6800", "D2800,7400", "U4000,4400",
                                             "D6000,4400", "D6000,2400", "D4000,4400"};
            EXPECT_EQ(testing::PrintToString(pts), testing::PrintToString(want)) << r.drawing;
        } else {
            // Without a page set-up hp2xx scales the data to its own range: the range is the drawn one.
            EXPECT_NE(r.log.find("Coordinate range: (100, 600) ... (1500, 1900)"), std::string::npos) << r.log;
            EXPECT_EQ(pts.size(), 7u) << r.drawing;
        }
        KvSpoolerSinkClear(UnitPrinter());
    }
    EXPECT_GE(models, 10);
}

TEST_F(HpglPeerTest, FilledAreasAreFilledInsideTheirOutline)
{
    if (!Hp2xxPresent()) GTEST_SKIP() << "hp2xx is not installed";
    for (int row = 0; row < KV_MODEL_COUNT; row++) {
        // The RTL family has no page set-up; the print-and-cut families fill nothing as vectors.
        ULONG family = DeviceInfo[row].DeviceFamily;
        if (!(DeviceInfo[row].OptionFlags & OF_HPGL2) || family == 6 || family == 19 || family == 20) continue;
        SCOPED_TRACE(testing::Message() << "row " << row << " family " << family);
        VecSpec s;
        s.row = row;
        Setup(s);
        DrvStartDoc(&so, nullptr, 1);
        DrvStartPage(&so);
        EXPECT_TRUE(DrvFillPath(&so, Path({{1000, 1000}, {1500, 1000}, {1500, 1500}, {1000, 1500}}, true), nullptr,
                                Solid(0x000000), nullptr, 0x0D0D, FP_ALTERNATEMODE));
        DrvSendPage(&so);
        DrvEndDoc(&so, 0);
        std::string stream = StripForHp2xx(Out());
        Hp2xxResult r = RunHp2xx(stream, 11880 * 0.025, 8400 * 0.025);
        EXPECT_EQ(r.rc, 0) << r.log;
        EXPECT_EQ(r.log.find("Error in command"), std::string::npos) << r.log;
        // hp2xx fills with scan lines: every one lies in the square (plotter units 4000-6000 x 2400-4400).
        std::vector<std::string> pts = DrawnPoints(r.drawing);
        EXPECT_GT(pts.size(), 100u) << Show(stream);
        for (const std::string& p : pts) {
            long x = 0, y = 0;
            ASSERT_EQ(std::sscanf(p.c_str() + 1, "%ld,%ld", &x, &y), 2) << p;
            EXPECT_TRUE(x >= 4000 && x <= 6000 && y >= 2400 && y <= 4400) << p;
        }
        KvSpoolerSinkClear(UnitPrinter());
    }
}

TEST_F(HpglPeerTest, StrippingRemovesOnlyTheMakersCommands)
{
    std::string in = kUel + "@PJL SET X=1\n" + kEnterHpgl2 + "BP4,1INPS10,20;" +
                     "\x1B"
                     "Eqm,5698,6,0;BPINPS;" +
                     "NP0,1,1,1,ZP2970,2100,NP3,2,\x03PUSP0AF;" + kUel + "@PJL EOJ\n";
    EXPECT_EQ(StripForHp2xx(in), "BP4,1INPS10,20;BPINPS;PUSP0AF;");
}

}  // namespace
