// A print-and-cut job of family 19 played in-process: the raster pass prints
// the page's lines, polygons and rectangles (the cut lines too only with
// CutLineDraw), and its RTL raster decodes into the page Ghostscript draws,
// within one dot of every edge; the cut pass writes only the cut lines, as
// HP-GL/2 that hp2xx reads and draws point for point.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/defaults.h"
#include "lib/ppdobj.h"
#include "platform/ledger.h"
#include "platform/nt/engine_objects.h"
#include "render/driver.h"
#include "render/pdev.h"
#include "tests/render/raster/band_scene.h"
#include "tests/render/raster/raster_job.h"
#include "tests/render/render_support.h"

namespace {

using scene::Item;
using scene::Picture;

const char16_t* const kModel = u"Korvanta WZ7392/3552";
const ULONG kCutColour = 0xFF0000;  // pure red, 0x00RRGGBB
const int kGsDpi = 72;              // one dot a point

// Printed items, and cut lines in the cut colour (one dot wide, solid).
std::vector<Item> Items()
{
    std::vector<Item> v;
    v.push_back({scene::RECT, {{20, 20}, {120, 80}}});
    v.push_back({scene::POLYGON, {{150, 30}, {260, 50}, {190, 140}}});
    Item wide{scene::STROKE, {{30, 150}, {200, 210}, {120, 280}}};
    wide.width = 9, wide.join = "miter", wide.cap = "square";
    v.push_back(wide);
    Item thin{scene::STROKE, {{230, 180}, {300, 300}}};  // a black one-dot line is printed
    v.push_back(thin);
    Item square{scene::STROKE, {{10, 10}, {320, 10}, {320, 320}, {10, 320}}};
    square.cut = true, square.closed = true;
    v.push_back(square);
    Item open{scene::STROKE, {{140, 100}, {280, 120}, {250, 260}}};
    open.cut = true;
    v.push_back(open);
    return v;
}

KVENG_PATH* MakePath(const Item& it)
{
    KVENG_PATH* p = KvEngCreatePath();
    for (size_t i = 0; i < it.pts.size(); i++) {
        if (i == 0)
            KvEngPathMoveTo(p, LTOFX(it.pts[i].x), LTOFX(it.pts[i].y));
        else
            KvEngPathLineTo(p, LTOFX(it.pts[i].x), LTOFX(it.pts[i].y));
    }
    if (it.kind == scene::POLYGON || it.closed) KvEngPathClose(p);
    return p;
}

// Plays the items as an application's drawing calls.
bool PlayItems(KVENG_DEVICE* dev, const std::vector<Item>& items)
{
    bool ok = true;
    for (const Item& it : items) {
        KVENG_BRUSH* br = KvEngCreateSolidBrush(it.cut ? kCutColour : 0);
        KvEngBrushSetDevice(br, dev);
        if (it.kind == scene::RECT) {
            RECTL r = {(LONG)it.pts[0].x, (LONG)it.pts[0].y, (LONG)it.pts[1].x, (LONG)it.pts[1].y};
            KVENG_CLIP* clip = KvEngCreateClip(&r, 1);
            ok = KvEngPaint(dev, clip, br, nullptr, 0x0D0D) && ok;
            KvEngReleaseClip(clip);
        } else {
            KVENG_PATH* p = MakePath(it);
            if (it.kind == scene::POLYGON) {
                ok = KvEngFillPath(dev, p, nullptr, br, nullptr, 0x0D0D, FP_ALTERNATEMODE) && ok;
            } else {
                KVENG_LINEATTRS la;
                KvEngLineAttrsInit(&la, KVENG_PEN_SOLID, it.width);
                if (it.width > 1) {
                    std::string j = it.join, c = it.cap;
                    la.la.iJoin = j == "miter" ? JOIN_MITER : j == "bevel" ? JOIN_BEVEL : JOIN_ROUND;
                    la.la.iEndCap = c == "flat" ? ENDCAP_BUTT : c == "square" ? ENDCAP_SQUARE : ENDCAP_ROUND;
                }
                ok = KvEngStrokePath(dev, p, nullptr, nullptr, br, nullptr, &la.la, 0x0D0D) && ok;
            }
            KvEngReleasePath(p);
        }
        KvEngReleaseBrush(br);
    }
    return ok;
}

// The HP-GL/2 of the cut pass: behind the PJL block that starts it, from its
// ESC%0B to the next UEL.
std::string CutCommands(const std::string& s)
{
    size_t at = s.find("MODE = CUT");
    if (at == std::string::npos) return "";
    size_t b = s.find("\x1B%0B", at);
    if (b == std::string::npos) return "";
    b += 4;
    size_t e = s.find("\x1B%-12345X", b);
    return s.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

// The numbers after the first occurrence of a mnemonic, up to its ';'.
std::vector<double> Args(const std::string& s, const std::string& name)
{
    std::vector<double> v;
    size_t at = s.find(name);
    if (at == std::string::npos) return v;
    std::string a = s.substr(at + name.size(), s.find(';', at) - at - name.size());
    for (char* p = a.data(); *p;) {
        char* e;
        double d = std::strtod(p, &e);
        if (e == p) break;
        v.push_back(d);
        p = *e == ',' ? e + 1 : e;
    }
    return v;
}

// hp2xx's own simple HP-GL rendering of the commands, in plotter units; false when it fails or reports an error.
bool Hp2xx(PeerDir* dir, const std::string& hpgl, double wmm, double hmm, std::string* drawing, std::string* log)
{
    std::string in = dir->path + "/cut.hpgl", out = dir->path + "/drawn.hpgl", err = dir->path + "/hp2xx.log";
    char size[64];
    std::snprintf(size, sizeof size, " -w %.3f -h %.3f", wmm, hmm);
    if (!WriteBytes(in, hpgl)) return false;
    bool ran = RunCommand("timeout 20 hp2xx -m hpgl" + std::string(size) + " -f '" + out + "' '" + in +
                          "' </dev/null >/dev/null 2>'" + err + "'");
    ReadBytes(err, log);
    return ran && ReadBytes(out, drawing) && log->find("Error") == std::string::npos;
}

// The segments hp2xx drew, in its order: each pen-down move from the pen's point, x0, y0, x1, y1.
std::vector<std::array<double, 4>> Segments(const std::string& drawing)
{
    std::vector<std::array<double, 4>> segs;
    double x = 0, y = 0;
    for (size_t i = drawing.find('P'); i != std::string::npos; i = drawing.find('P', i + 1)) {
        if (i + 1 >= drawing.size() || (drawing[i + 1] != 'U' && drawing[i + 1] != 'D')) continue;
        bool down = drawing[i + 1] == 'D';
        std::vector<double> a = Args(drawing.substr(i), down ? "PD" : "PU");
        for (size_t k = 0; k + 1 < a.size(); k += 2) {
            if (down) segs.push_back({x, y, a[k], a[k + 1]});
            x = a[k], y = a[k + 1];
        }
    }
    return segs;
}

class PrintCutJobTest : public testing::Test {
protected:
    void SetUp() override
    {
        hPpdSemaphore = nullptr;
        ASSERT_TRUE(MakePeerDir(&dir));
    }
    void TearDown() override
    {
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
        RemovePeerDir(&dir);
    }
    // One page of the items on the print-and-cut model; the stream, or "" when a call failed.
    std::string Play(WORD cutLineDraw)
    {
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
        KvLedgerResetAll();
        tp = TestPrinter{};
        PPDDATA* ppd = PpdCreate(u"C:\\KVRD.PPD", kModel);
        DRIVERDEVMODE dm;
        SetDefaultDevMode(&dm, kModel, ppd);
        PpdDelete(ppd);
        dm.dmPublic.dmPaperSize = PAPER_APPLICATION;
        dm.dmPublic.dmPaperWidth = 700;
        dm.dmPublic.dmPaperLength = 700;
        dm.dmPublic.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
        dm.dmExtra.PrintQuality = 4;  // the plotter's own quality: no print setting file
        dm.dmExtra.ColorAdjustMode = 3;
        dm.dmExtra.CutLineColor = RGB(0xFF, 0, 0);
        dm.dmExtra.CutLineDraw = cutLineDraw;
        if (!SetupPrinter(tp, kModel) || !EnableAll(tp, &dm.dmPublic)) return "";
        bool ok = KvEngStartDoc(&tp.dev, (LPWSTR)u"doc", 1) && KvEngStartPage(&tp.dev) && PlayItems(&tp.dev, Items()) &&
                  KvEngEndPage(&tp.dev) && KvEngEndDoc(&tp.dev, 0);
        return ok ? SinkBytes(tp.name.c_str()) : "";
    }
    TestPrinter tp{};
    PeerDir dir;
};

TEST_F(PrintCutJobTest, RasterPassPrintsThePictureAndTheCutPassOnlyTheCutLines)
{
    if (!GsPresent()) GTEST_SKIP() << "Ghostscript is not installed";
    for (WORD draw : {0, 1}) {
        SCOPED_TRACE(draw ? "CutLineDraw" : "no CutLineDraw");
        std::string stream = Play(draw);
        ASSERT_FALSE(stream.empty());
        PDEV* pdev = Pdev(tp);
        LONG W = pdev->cxPageRaster, H = pdev->cyPageRaster;
        ASSERT_EQ(pdev->RasterScale % 100, 0);  // whole page dots a job dot
        int angle = pdev->sRasterRotation;

        // The print: every plane's ink together, turned back to the page.
        std::string raster = stream.substr(0, stream.find("MODE = CUT"));
        rjob::Decoded d;
        std::string why;
        ASSERT_TRUE(rjob::DecodeRasterJob(raster, pdev->cPlanes, &d, &dir, &why)) << why;
        EXPECT_EQ(d.form, "rtl");
        ASSERT_EQ(d.plane.size(), (size_t)pdev->cPlanes);
        // The RTL raster ends at its last row with ink: the rest of the page is blank.
        ASSERT_EQ(d.cx, pdev->cxRaster);
        ASSERT_LE(d.cy, pdev->cyRaster);
        Picture ink = scene::Blank(pdev->cxRaster, pdev->cyRaster);
        for (const std::string& p : d.plane)
            for (size_t i = 0; i < p.size(); i++) ink.rows[i] = (char)(ink.rows[i] | p[i]);
        Picture page = scene::Turn(ink, (360 - angle) % 360);
        ASSERT_EQ(page.cx, W);
        ASSERT_EQ(page.cy, H);
        Picture gs{W, H, ""};
        ASSERT_TRUE(scene::GsRender(&dir, scene::PostScript(Items(), W, H, kGsDpi, draw != 0, pdev->RasterScale / 100),
                                    W, H, kGsDpi, &gs.rows));
        std::string a, b;
        EXPECT_EQ(scene::Outside(page, gs, &a), 0u) << "printed dots away from Ghostscript's:" << a;
        EXPECT_EQ(scene::Outside(gs, page, &b), 0u) << "Ghostscript's dots away from the print:" << b;

        // The cut: hp2xx reads the commands and draws the two cut lines, nothing else.
        std::string cut = CutCommands(stream);
        ASSERT_FALSE(cut.empty());
        if (std::system("command -v hp2xx >/dev/null 2>&1") != 0) continue;
        std::vector<double> ip = Args(cut, "IP"), sc = Args(cut, "SC");
        ASSERT_EQ(ip.size(), 4u) << cut;
        ASSERT_EQ(sc.size(), 4u) << cut;
        std::string drawing, log;
        ASSERT_TRUE(Hp2xx(&dir, cut, ip[2] * 0.025, ip[3] * 0.025, &drawing, &log)) << log;
        // Job dots to plotter units of 0.025 mm (1016 an inch), y upwards from
        // the page's bottom: the cut lies where the print put the line, give or
        // take the page's width in dots made whole (0.05 mm on this page).
        double k = 1016.0 / pdev->dm.dmPublic.dmPrintQuality;
        std::vector<std::array<double, 4>> want;
        for (const Item& it : Items()) {
            if (!it.cut) continue;
            std::vector<scene::Pt> pts = it.pts;
            if (it.closed) pts.push_back(pts.front());
            for (size_t i = 0; i + 1 < pts.size(); i++)
                want.push_back({pts[i].x * k, (sc[3] - pts[i].y) * k, pts[i + 1].x * k, (sc[3] - pts[i + 1].y) * k});
        }
        std::vector<std::array<double, 4>> got = Segments(drawing);
        ASSERT_EQ(got.size(), want.size()) << drawing;
        for (size_t i = 0; i < got.size(); i++)
            for (int c = 0; c < 4; c++) EXPECT_NEAR(got[i][c], want[i][c], 2.0) << "segment " << i << "\n" << drawing;
    }
}

}  // namespace
