// Ghostscript as the geometry peer of the raster stroke and area paths: one
// drawing played by kvprint and written as PostScript; the driver's stream,
// decoded by the stream peers, agrees with Ghostscript's pbmraw page of the
// same size exactly for rectangles on whole dots, and within one dot of every
// edge for slanted wide lines and polygons (each picture inside the other
// grown by one dot), in every stream form and raster angle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/render/raster/raster_job.h"
#include "tests/render/raster/band_scene.h"
#include "tests/tools/kvprint_host.h"

namespace {

using scene::Item;
using scene::Picture;

// Paper of 25 x 25 mm (393 dots square on the TIFF model, which has no
// margins); 40 x 40 mm, and 70 x 70 mm for the RTL model's wide margins.
const char* const kSmall = "--set papersize=250,250";
const char* const kLarger = "--set papersize=400,400";
const char* const kWideMargins = "--set papersize=700,700";

// Rectangles on whole dots: painted ones (DrvPaint) and filled rectangular paths.
std::vector<Item> Rectangles()
{
    return {
        {scene::RECT, {{10, 10}, {100, 60}}},
        {scene::RECT, {{120, 10}, {121, 200}}},   // one column
        {scene::RECT, {{130, 15}, {300, 16}}},    // one row
        {scene::RECT, {{0, 250}, {40, 393}}},     // on the page's left and bottom edges
        {scene::RECT, {{300, 300}, {393, 393}}},  // on its right and bottom edges
        {scene::POLYGON, {{50, 100}, {110, 100}, {110, 180}, {50, 180}}},
        {scene::POLYGON, {{150, 220}, {260, 220}, {260, 221}, {150, 221}}},
        {scene::POLYGON, {{200, 40}, {280, 40}, {280, 120}, {200, 120}, {200, 60}, {260, 60}, {260, 100}, {200, 100}}},
    };
}

// Slanted lines of widths 2 to 20 with every join and cap, closed outlines
// (one whose path runs straight through its start point), and polygons.
std::vector<Item> LinesAndPolygons()
{
    std::vector<Item> v;
    long widths[] = {2, 3, 4, 5};
    for (int i = 0; i < 4; i++) {
        Item it{scene::STROKE, {{20 + 12L * i, 20}, {60 + 12L * i, 150}, {90 + 12L * i, 160}}};
        it.width = widths[i];
        v.push_back(it);
    }
    struct Wide {
        long w;
        const char* join;
        const char* cap;
        long x, y;
    } wide[] = {{6, "miter", "flat", 150, 20},    {9, "bevel", "square", 200, 20}, {12, "round", "round", 250, 20},
                {20, "miter", "square", 300, 30}, {7, "round", "flat", 150, 110},  {14, "bevel", "round", 220, 110}};
    for (const Wide& w : wide) {
        Item it{scene::STROKE, {{w.x, w.y}, {w.x + 30, w.y + 60}, {w.x + 5, w.y + 80}}};
        it.width = w.w, it.join = w.join, it.cap = w.cap;
        v.push_back(it);
    }
    Item square{scene::STROKE, {{40, 200}, {110, 200}, {110, 260}, {40, 260}}};
    square.width = 10, square.join = "miter", square.closed = true;
    v.push_back(square);
    // Starts halfway along its top edge, so the closing corner is not at the start.
    Item through{scene::STROKE, {{170, 200}, {210, 200}, {210, 260}, {130, 260}, {130, 200}}};
    through.width = 12, through.join = "miter", through.closed = true;
    v.push_back(through);
    Item slanted{scene::STROKE, {{250, 200}, {330, 230}, {280, 290}}};
    slanted.width = 8, slanted.join = "bevel", slanted.closed = true;
    v.push_back(slanted);
    v.push_back({scene::POLYGON, {{20, 300}, {100, 290}, {60, 380}}});
    v.push_back({scene::POLYGON, {{130, 300}, {200, 310}, {170, 330}, {210, 380}, {120, 360}}});
    // A star: its middle is outside by the even-odd rule.
    v.push_back({scene::POLYGON, {{300, 300}, {330, 385}, {255, 330}, {345, 330}, {270, 385}}});
    return v;
}

struct FormCase {
    const char* model;
    const char* sets;
    const char* form;
    const char* code;
    int angle;  // the raster angle of the model and settings
    const char* paper = kLarger;
};

// Ghostscript's resolution: one dot a point, so that user space is in dots.
const int kGsDpi = 72;

class BandGeometryTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!GsPresent()) GTEST_SKIP() << "Ghostscript is not installed";
        ASSERT_TRUE(MakePeerDir(&dir));
    }
    void TearDown() override { RemovePeerDir(&dir); }

    // Plays the items as a kvprint job; the decoded first plane, turned back
    // to the page by the angle, and the other planes' ink in *otherInk.
    bool Driver(const FormCase& c, const char* paper, const std::vector<Item>& items, Picture* page, size_t* otherInk)
    {
        std::string job = dir.path + "/scene.job", out = dir.path + "/out.bin";
        if (!WriteBytes(job, scene::Job(items))) return false;
        std::remove(out.c_str());
        KvRun r = RunKvprint(dir.path, std::string("--model '") + c.model + "' " + paper + " " + c.sets + " -o '" +
                                           out + "' '" + job + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        std::string stream;
        if (r.status != 0 || !ReadBytes(out, &stream)) return false;
        int planes = 1;
        if (std::string(c.form) == "rtl") {
            std::vector<rstream::RtlToken> toks;
            std::vector<rstream::RtlRow> rows;
            if (rstream::TokenizeRtl(stream, &toks) && rstream::RtlRows(toks, &rows) && !rows.empty())
                planes = (int)rows[0].planes.size();
        }
        rjob::Decoded d;
        std::string why;
        EXPECT_TRUE(rjob::DecodeRasterJob(stream, planes, &d, &dir, &why)) << why;
        if (!why.empty() || d.plane.empty()) return false;
        EXPECT_EQ(d.form, c.form);
        EXPECT_EQ(d.code, c.code);
        EXPECT_FALSE(d.peers.empty());
        *otherInk = 0;
        for (size_t p = 1; p < d.plane.size(); p++) *otherInk += scene::Dots({d.cx, d.cy, d.plane[p]});
        Picture raster{d.cx, d.cy, d.plane[0]};
        // Back to the page: three more quarter turns undo one.
        *page = scene::Turn(raster, (360 - c.angle) % 360);
        return true;
    }
    bool Peer(const std::vector<Item>& items, long w, long h, bool withCut, Picture* page)
    {
        page->cx = w, page->cy = h;
        return scene::GsRender(&dir, scene::PostScript(items, w, h, kGsDpi, withCut), w, h, kGsDpi, &page->rows);
    }
    // Plays the items through the driver and through Ghostscript on a page of
    // cx x cy dots and expects each picture inside the other grown by one dot;
    // Ghostscript's page must hold at least minDots dots, and the driver's
    // other planes' ink goes to *otherInk when asked for.
    void ExpectWithinOneDot(const FormCase& c, const char* paper, const std::vector<Item>& items, long cx, long cy,
                            size_t minDots = 0, size_t* otherInk = nullptr)
    {
        Picture drv, gs;
        size_t other = 0;
        ASSERT_TRUE(Driver(c, paper, items, &drv, &other));
        ASSERT_EQ(drv.cx, cx);
        ASSERT_EQ(drv.cy, cy);
        if (otherInk) *otherInk = other;
        ASSERT_TRUE(Peer(items, drv.cx, drv.cy, true, &gs));
        ASSERT_GE(scene::Dots(gs), minDots);
        std::string a, b;
        EXPECT_EQ(scene::Outside(drv, gs, &a), 0u) << "driver dots away from Ghostscript's:" << a;
        EXPECT_EQ(scene::Outside(gs, drv, &b), 0u) << "Ghostscript's dots away from the driver's:" << b;
    }
    PeerDir dir;
};

const FormCase kTiff = {"Korvanta TIFF", "", "tiff", "group4", 0};

TEST_F(BandGeometryTest, RectanglesOnWholeDotsAgreeExactly)
{
    std::vector<Item> items = Rectangles();
    Picture drv, gs;
    size_t other = 0;
    ASSERT_TRUE(Driver(kTiff, kSmall, items, &drv, &other));
    ASSERT_EQ(drv.cx, 393);
    ASSERT_EQ(drv.cy, 393);
    ASSERT_TRUE(Peer(items, drv.cx, drv.cy, true, &gs));
    ASSERT_GT(scene::Dots(gs), 20000u);
    std::string where;
    EXPECT_EQ(scene::Differ(drv, gs, &where), 0u) << where;
}

TEST_F(BandGeometryTest, WideLinesAndPolygonsAgreeWithinOneDotOfEveryEdge)
{
    ExpectWithinOneDot(kTiff, kSmall, LinesAndPolygons(), 393, 393, 20001);
}

TEST_F(BandGeometryTest, EveryStreamFormDecodesIntoThePageGhostscriptDraws)
{
    const FormCase cases[] = {
        {"Korvanta HV5454-RAS", "--set binary=1", "binary", "pcx", 270},
        {"Korvanta WM7549/6904", "", "rtl", "packbits", 270, kWideMargins},
        {"Korvanta WM7549/6904", "--set rotate=90", "rtl", "packbits", 0, kWideMargins},
        {"Korvanta TIFF", "", "tiff", "group4", 0},
        {"Korvanta TIFF", "--set compression=5 --set rotate=180", "tiff", "group4", 180},
        {"Korvanta TIFF", "--set compression=6", "tiff", "packbits", 0},
        {"Korvanta YB2585/4310(RASTER)", "", "native", "pcx", 270},
        {"Korvanta YB2585/4310(RASTER)", "--set compression=2", "native", "kva", 270},
        {"Korvanta YB2585/4310(RASTER)", "--set compression=2 --set rotate=90", "native", "kva", 0},
    };
    std::vector<Item> items = LinesAndPolygons();
    for (const Item& it : Rectangles()) items.push_back(it);
    for (const FormCase& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.sets);
        // The whole printable area: 40 mm at 400 dpi, or 70 mm less the margins at 300 dpi.
        long side = std::string(c.form) == "rtl" ? 472 : 629;
        size_t other = 0;
        ExpectWithinOneDot(c, c.paper, items, side, side, 0, &other);
        EXPECT_EQ(other, 0u) << "black ink only";
    }
}

// The items moved by (dx, dy).
std::vector<Item> Shifted(std::vector<Item> items, long dx, long dy)
{
    for (Item& it : items)
        for (scene::Pt& p : it.pts) p.x += dx, p.y += dy;
    return items;
}

TEST_F(BandGeometryTest, LinesAndPolygonsAcrossBandSeamsAgreeWithinOneDot)
{
    // Photo use on a page of 1,574 x 629 dots: a quarter of 2 MB holds 336
    // rows of 1,584 pixels, or turned, strips of 832 columns of 640 pixels;
    // the drawing crosses the seams. Error diffusion in CAD use (a byte a
    // pixel, the whole 2 MB) holds the page in one band of byte planes.
    const char* const paper = "--set papersize=400,1000";
    const FormCase cases[] = {
        {"Korvanta TIFF", "--set uses=photo", "tiff", "group4", 0, paper},
        {"Korvanta TIFF", "--set uses=photo --set rotate=90", "tiff", "group4", 90, paper},
        {"Korvanta TIFF", "--set uses=photo --set rotate=270 --set compression=6", "tiff", "packbits", 270, paper},
        {"Korvanta TIFF", "--set dithering=diffusion --set rotate=180", "tiff", "group4", 180, paper},
    };
    std::vector<Item> items = LinesAndPolygons();
    for (const Item& it : Shifted(LinesAndPolygons(), 650, 200)) items.push_back(it);
    for (const Item& it : Shifted(Rectangles(), 1100, 150)) items.push_back(it);
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.sets);
        ExpectWithinOneDot(c, c.paper, items, 1574, 629);
    }
}

// Single segments in sixteen directions from a centre, for each width, and
// polylines turning by 30 to 180 degrees (miters from 60 to 150), so every octant of the wide-line drawer and every join of
// the outliner is met.
std::vector<Item> Fans(long width, const char* join, const char* cap)
{
    static const long dirs[16][2] = {{40, 0},   {37, 15},  {28, 28},  {15, 37},   {0, 40},    {-15, 37},
                                     {-28, 28}, {-37, 15}, {-40, 0},  {-37, -15}, {-28, -28}, {-15, -37},
                                     {0, -40},  {15, -37}, {28, -28}, {37, -15}};
    std::vector<Item> v;
    for (int i = 0; i < 16; i++) {
        // Each spoke starts a little away from the centre, so the ends show.
        Item it{scene::STROKE,
                {{100 + dirs[i][0] / 4, 100 + dirs[i][1] / 4}, {100 + dirs[i][0] * 2, 100 + dirs[i][1] * 2}}};
        it.width = width, it.join = join, it.cap = cap;
        v.push_back(it);
    }
    long turns[] = {30, 60, 90, 120, 150, 180};
    for (int i = 0; i < 6; i++) {
        // A miter's spike at 30 degrees runs thinner than a dot for many rows,
        // where sampling decides whether a dot is inked; at 180 it has no end.
        if ((turns[i] == 30 || turns[i] == 180) && std::string(join) == "miter") continue;
        double a = turns[i] * 3.14159265358979 / 180;
        long x0 = 220 + 30 * (i % 3), y0 = 40 + 120 * (i / 3);
        Item it{
            scene::STROKE,
            {{x0, y0}, {x0, y0 + 50}, {x0 + std::lround(50 * std::sin(a)), y0 + 50 - std::lround(50 * std::cos(a))}}};
        it.width = width, it.join = join, it.cap = cap;
        v.push_back(it);
    }
    return v;
}

TEST_F(BandGeometryTest, EveryDirectionAndTurnAgreesWithinOneDot)
{
    const struct Case {
        long width;
        const char* join;
        const char* cap;
    } cases[] = {{2, "round", "round"}, {3, "round", "round"},  {4, "round", "round"},  {5, "round", "round"},
                 {6, "miter", "flat"},  {7, "bevel", "square"}, {10, "round", "round"}, {11, "miter", "square"},
                 {16, "bevel", "flat"}, {23, "round", "flat"},  {30, "miter", "round"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " " << c.join << " " << c.cap);
        ExpectWithinOneDot(kTiff, kSmall, Fans(c.width, c.join, c.cap), 393, 393);
    }
}

// Lines and polygons crossing the edges of a clip rectangle, then more
// without the clip, among them a polygon of curves. (A stroked curve is not
// compared: the engine flattens it to points between whole dots, which the
// stroke path takes to the whole dot above and left.)
std::vector<Item> Clipped()
{
    std::vector<Item> v;
    v.push_back({scene::CLIP, {{60, 50}, {250, 200}}});
    long widths[] = {1, 3, 4, 8, 15};
    for (int i = 0; i < 5; i++) {
        Item it{scene::STROKE, {{20 + 30L * i, 20}, {120 + 40L * i, 240}}};
        it.width = widths[i];
        v.push_back(it);
    }
    Item across{scene::STROKE, {{30, 120}, {300, 150}}};
    across.width = 12, across.cap = "square";
    v.push_back(across);
    v.push_back({scene::POLYGON, {{200, 20}, {300, 80}, {230, 240}}});
    v.push_back({scene::CLIP, {}});
    Item tail{scene::STROKE, {{20, 260}, {60, 200}, {120, 380}, {180, 260}}};
    tail.width = 5;
    v.push_back(tail);
    Item blob{scene::POLYGON, {{220, 260}, {380, 240}, {200, 420}, {330, 330}}};
    blob.curves = true;
    v.push_back(blob);
    return v;
}

TEST_F(BandGeometryTest, ClippedStrokesAndPolygonsAgreeWithinOneDot)
{
    ExpectWithinOneDot(kTiff, kSmall, Clipped(), 393, 393);
}

// Wide strokes along the axes in a style of the application's own (ten
// entries, so that no device line type stands in for it): the dashes lie
// where Ghostscript's do, on straight runs and round corners, with each
// end's cap.
TEST_F(BandGeometryTest, DashedWideStrokesAlongTheAxesAgreeWithinOneDot)
{
    const std::vector<long> style = {30, 10, 20, 10, 5, 12, 30, 10, 20, 10};
    std::vector<Item> items;
    const struct {
        long width;
        const char* join;
        const char* cap;
    } pens[] = {{6, "miter", "flat"}, {9, "round", "round"}, {14, "bevel", "flat"}, {7, "miter", "square"}};
    for (int i = 0; i < 4; i++) {
        Item h{scene::STROKE, {{20, 25 + 30L * i}, {370, 25 + 30L * i}}};
        Item corner{scene::STROKE, {{30 + 50L * i, 150}, {30 + 50L * i, 250 + 35L * i}, {370, 250 + 35L * i}}};
        for (Item* it : {&h, &corner}) {
            it->width = pens[i].width, it->join = pens[i].join, it->cap = pens[i].cap, it->dashes = style;
            items.push_back(*it);
        }
    }
    ExpectWithinOneDot(kTiff, kSmall, items, 393, 393);
}

}  // namespace
