// An independent HP-GL/2 reader, hp2xx, checks what the driver clips and
// dashes: segments the driver clips to its plot window draw the same picture
// as hp2xx's own window clipping of the unclipped segments, and the line types
// of every class (reversed ones too) are accepted and drawn dashed.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "render/areas.h"
#include "render/blits.h"
#include "render/clipcmd.h"
#include "render/lineattrs.h"
#include "render/lines.h"
#include "render/pdevheap.h"
#include "tests/render/vector_fixture.h"

namespace {

// Seconds, kept as a string literal so that it can be joined into the command text. A reader that
// hangs is stopped with a failing exit status, which Hp2xxDraw reports as an empty picture.
#define HP2XX_TIMEOUT "20"

bool Hp2xxPresent() { return system("command -v hp2xx >/dev/null 2>&1") == 0; }

// hp2xx's own HP-GL rendering of a stream (empty on failure), its log in *plog.
std::string Hp2xxDraw(const std::string& hpgl, std::string* plog)
{
    // mkdtemp writes the unique name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/kvclipXXXXXX";
    if (!mkdtemp(dir)) return "";
    std::string in = std::string(dir) + "/in.hgl", out = std::string(dir) + "/out.hgl", log = std::string(dir) + "/log";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before hp2xx opens it.
    std::ofstream(in, std::ios::binary) << hpgl;
    std::string cmd = "timeout " HP2XX_TIMEOUT " hp2xx -m hpgl -f " + out + " " + in + " >" + log + " 2>&1";
    int rc = system(cmd.c_str());
    std::stringstream ss, sl;
    ss << std::ifstream(out, std::ios::binary).rdbuf();
    sl << std::ifstream(log).rdbuf();
    *plog = sl.str();
    std::string rm = std::string("rm -rf ") + dir;
    if (system(rm.c_str()) != 0) {}
    // A signal or a non-zero status yields an empty string even if part of a picture was written.
    // The log has been handed over by then, so the caller can print the reason.
    return WIFEXITED(rc) && WEXITSTATUS(rc) == 0 ? ss.str() : "";
}

class ClipPeerTest : public VecTest {};

struct Seg {
    POINTL a, b;  // device points
};

// The driver gets the points and clips them itself, while the reference stream holds the whole
// segments under the same window and leaves the clipping to hp2xx. Both streams are then redrawn
// by hp2xx and the results compared as text, so the driver may word its commands differently as
// long as the picture is the same.
TEST_F(ClipPeerTest, DriverClippingDrawsWhatTheWindowClipDraws)
{
    if (!Hp2xxPresent()) GTEST_SKIP() << "hp2xx not installed";
    VecSpec s;
    s.row = 1;
    Setup(s);
    // The driver's y runs down from the top and the plotter's runs up, so each y is turned over
    // with H - y. The window's top H - 2000 becomes the device y 2000 and its bottom H - 1700
    // becomes 1700, as in the IW command of the reference.
    LONG H = pdev->cgs.lDevHeight;
    RECTL win = {100, H - 2000, 500, H - 1700};  // device window x 100..500, y 1700..2000
    // Drops what the set-up wrote, so that the window command is the first thing in the output, as
    // checked below.
    ClearOut();
    ps_clip(pdev, &win);
    const Seg segs[] = {
        {{0, 1850}, {600, 1850}}, {{300, 1600}, {300, 2100}}, {{0, 1600}, {600, 2200}},   {{0, 2300}, {700, 1600}},
        {{0, 1710}, {800, 2110}}, {{600, 1600}, {700, 2100}}, {{200, 1800}, {200, 2500}}, {{250, 1750}, {450, 1950}},
    };
    std::string ref = "IW100,1700,500,2000;";
    char buf[96];
    for (const Seg& g : segs) {
        POINTL a = {g.a.x, H - g.a.y}, b = {g.b.x, H - g.b.y};
        ps_clipmoveto(pdev, &a);
        ps_cliplineto(pdev, &b);
        snprintf(buf, sizeof buf, "PU%ld,%ld;PD%ld,%ld;", (long)g.a.x, (long)g.a.y, (long)g.b.x, (long)g.b.y);
        ref += buf;
    }
    // A polyline that leaves the window and comes back.
    const POINTL poly[] = {{0, 1900}, {200, 1900}, {200, 2200}, {400, 2200}, {400, 1800}, {800, 1800}};
    ref += "PU0,1900;PD";
    for (size_t i = 0; i < sizeof poly / sizeof poly[0]; i++) {
        POINTL p = {poly[i].x, H - poly[i].y};
        if (i == 0)
            ps_clipmoveto(pdev, &p);
        else
            ps_cliplineto(pdev, &p);
        // The first point is already in the reference as the PU move, so only later points are
        // added, with a comma from the second of them on.
        if (i) {
            snprintf(buf, sizeof buf, "%s%ld,%ld", i > 1 ? "," : "", (long)poly[i].x, (long)poly[i].y);
            ref += buf;
        }
    }
    ref += ";";
    std::string drv = Out();
    ASSERT_EQ(drv.find("IW100,1700,500,2000;"), 0u) << drv;
    std::string logRef, logDrv;
    std::string picRef = Hp2xxDraw("IN;SP1;" + ref, &logRef);
    std::string picDrv = Hp2xxDraw("IN;SP1;" + drv, &logDrv);
    ASSERT_FALSE(picRef.empty()) << logRef;
    ASSERT_FALSE(picDrv.empty()) << logDrv;
    EXPECT_EQ(logDrv.find("Error"), std::string::npos) << logDrv;
    EXPECT_EQ(picDrv, picRef) << "driver: " << drv << "\nreference: " << ref;
}

TEST_F(ClipPeerTest, LineTypesAreDrawnDashed)
{
    if (!Hp2xxPresent()) GTEST_SKIP() << "hp2xx not installed";
    FLOAT_LONG style[8];
    for (int i = 0; i < 8; i++) style[i].l = 3;
    struct {
        ULONG cstyle;
        SHORT scale;
        DWORD autoLen;
    } cases[] = {{8, 4, 0}, {2, 4, 0}, {4, 12, 0}, {6, 12, 0}, {8, -4, 0}, {4, 12, 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cstyle << " " << c.scale << " " << c.autoLen);
        VecSpec s;
        s.row = 1;
        Setup(s);
        pdev->pHeap = HEAPCREATE();
        DRIVEREXTRA* px = &pdev->dm.dmExtra;
        // All four classes get the same type and scale, so the result does not depend on which one
        // the line falls into.
        for (int i = 0; i < 4; i++) px->LineType[i] = 2, px->LineScale[i] = c.scale;
        px->LineScaleAuto = c.autoLen;
        ClearOut();
        LINEATTRS la{};
        la.elWidth.l = 1;
        la.cstyle = c.cstyle;
        la.pstyle = style;
        POINTL a = {100, 1000}, b = {2500, 1100};
        ASSERT_TRUE(ps_setlineattrs(pdev, &la, nullptr, &a));
        ps_clipwindow(pdev, nullptr);
        ps_clipmoveto(pdev, &a);
        ps_cliplineto(pdev, &b);
        std::string drv = Out(), log;
        // The output has been collected, so the heap can go. The remembered line style is cleared
        // with it, so that no later call follows a pointer into freed memory.
        HEAPDESTROY(pdev->pHeap);
        pdev->pHeap = nullptr;
        pdev->cgs.laLast.pstyle = nullptr;
        std::string pic = Hp2xxDraw("IN;SP1;" + drv, &log);
        ASSERT_FALSE(pic.empty()) << log;
        EXPECT_EQ(log.find("Illegal"), std::string::npos) << log;
        EXPECT_EQ(log.find("Error"), std::string::npos) << log;
        // hp2xx writes the dashes out as separate strokes, each reached by a pen-up move. A solid
        // line would need only a few, so more than five shows that the pattern was applied.
        size_t dashes = 0;
        for (size_t p = pic.find("PU"); p != std::string::npos; p = pic.find("PU", p + 1)) dashes++;
        EXPECT_GT(dashes, 5u) << drv << "\n" << pic.substr(0, 200);
    }
}

TEST_F(ClipPeerTest, FillsAreReadAndFilled)
{
    if (!Hp2xxPresent()) GTEST_SKIP() << "hp2xx not installed";
    struct {
        ULONG slot;
        bool pattern;
        const char* fill;
    } cases[] = {
        {6, false, "FT;FP;"}, {0, false, "FT3,30,0;FP;"}, {5, false, "FT4,21,45;FP;"}, {6, true, "FT11,2;FP;"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.fill);
        VecSpec s;
        s.row = 1;
        Setup(s);
        ps_clipwindow(pdev, nullptr);
        DEVBRUSH brush{};
        brush.iHatchSlot = c.slot;
        RECTL rc = {100, 100, 600, 400};
        // Slots below 6 are hatches; slot 6 passes FALSE here and ends up as the plain FT fill.
        ps_sethatching(pdev, &rc, &brush, c.slot < 6);
        if (c.pattern) {
            BYTE rows[32] = {0x81, 0, 0, 0, 0x42, 0, 0, 0, 0x24, 0, 0, 0, 0x18};
            // This case uses the same slot as the plain fill; the flag and the pattern set here,
            // before the box is drawn, are what turn FT into FT11,2.
            pdev->cgs.flDraw |= CGS_FLDRAW_PATTERN;
            ps_setpattern(pdev, rows);
        }
        ps_box(pdev, &rc, TRUE);
        std::string drv = Out(), log;
        ASSERT_NE(drv.find(c.fill), std::string::npos) << drv;
        std::string pic = Hp2xxDraw("IN;SP1;" + drv, &log);
        ASSERT_FALSE(pic.empty()) << log;
        EXPECT_EQ(log.find("Error"), std::string::npos) << log;
        size_t strokes = 0;
        for (size_t p = pic.find("PD"); p != std::string::npos; p = pic.find("PD", p + 1)) strokes++;
        // The outline has four sides, so even with one pen-down for each of them a fifth must come
        // from the filling.
        EXPECT_GT(strokes, 4u) << pic.substr(0, 300);  // the outline and the lines of its filling
    }
}

}  // namespace
