// Line types, the point list and the wide-line outliner: dash positions and
// their phase across strokes, adaptive pitches, list steps, joins and caps.
#include <gtest/gtest.h>

#include <vector>

#include "render/raster/linetype.h"
#include "render/raster/outline.h"
#include "tests/render/raster/band_rig.h"

static const BYTE kInk[BAND_PLANES_MAX] = {0, 0, 0, 0};

struct StyleRig {
    CGS_LINESTYLE ls = {};
    ULONG color = 0;
    LONG width = 0;
    LSCTX c = {};
    POINTLIST pl = {};
    StyleRig(BOOL hpgl2)
    {
        c.ls = &ls;
        c.pulColor = &color;
        c.plWidth = &width;
        c.bHpgl2 = hpgl2;
        ls.ptlLast.x = ls.ptlLast.y = LT_NO_POINT;
    }
    ~StyleRig() { PointPoly(&pl, 0, 0, PP_FREE); }
    // Sub-paths as {first x, last x} of horizontal strokes.
    std::vector<std::pair<LONG, LONG>> Runs()
    {
        std::vector<std::pair<LONG, LONG>> r;
        LONG i = 0;
        for (LONG s = 0; s < pl.cPoly; s++) {
            r.push_back({pl.pptl[i].x, pl.pptl[i + pl.pcPoly[s] - 1].x});
            i += pl.pcPoly[s];
        }
        return r;
    }
    // A horizontal stroke from x0 to x1 on row 0, started as a stroke of the raster path starts.
    void Stroke(SHORT type, LONG pitch, LONG x0, LONG x1)
    {
        if (!InitLineStyled(&c, x0, 0, type, pitch, 1, 1))
            plotc(&c, &pl, x0, 0, FALSE, FALSE);
        else
            plotd(&pl, x0, 0, FALSE, nullptr);
        plotc(&c, &pl, x1, 0, TRUE, FALSE);
    }
};

TEST(BandLineType, Hpgl2TypeTwoHalvesThePitchAndKeepsItsPhase)
{
    StyleRig r(TRUE);
    r.Stroke(2, 100, 0, 230);
    r.Stroke(2, 100, 230, 400);  // starts at the last point: the pattern goes on
    closeplotd(&r.pl);
    // The dash across the two strokes is two sub-paths that meet at 230.
    std::vector<std::pair<LONG, LONG>> want = {{0, 50}, {100, 150}, {200, 230}, {230, 250}, {300, 350}};
    EXPECT_EQ(r.Runs(), want);
}

TEST(BandLineType, RestartedWhenTheStrokeStartsElsewhere)
{
    StyleRig r(TRUE);
    r.Stroke(2, 100, 0, 230);
    r.Stroke(2, 100, 240, 400);
    closeplotd(&r.pl);
    std::vector<std::pair<LONG, LONG>> want = {{0, 50}, {100, 150}, {200, 230}, {240, 290}, {340, 390}};
    EXPECT_EQ(r.Runs(), want);
}

TEST(BandLineType, AdaptiveTypeFitsWholeRepetitions)
{
    // 250 dots at pitch 100: three repetitions of 83, the first dash halved.
    StyleRig r(TRUE);
    r.Stroke(-2, 100, 0, 250);
    closeplotd(&r.pl);
    std::vector<std::pair<LONG, LONG>> want = {{0, 21}, {62, 104}, {145, 187}, {228, 250}};
    EXPECT_EQ(r.Runs(), want);
    // A zero-length segment takes no repetition count.
    StyleRig z(TRUE);
    z.Stroke(-2, 100, 5, 5);
    closeplotd(&z.pl);
    EXPECT_EQ(z.pl.cPoly, 0);
}

TEST(BandLineType, TypesOutsideOneToEightDrawSolid)
{
    for (SHORT type : {(SHORT)0, (SHORT)9, (SHORT)-9, (SHORT)-32768, (SHORT)100}) {
        StyleRig r(FALSE);
        r.Stroke(type, 64, 0, 300);
        closeplotd(&r.pl);
        std::vector<std::pair<LONG, LONG>> want = {{0, 300}};
        EXPECT_EQ(r.Runs(), want) << type;
    }
}

TEST(BandLineType, NativeTablesShareSixtyFour)
{
    for (int t = 0; t < LT_TYPES; t++) {
        LONG gl = 0, hl = 0;
        for (int i = 0; SENTBL_GL[t][i] != LT_END; i++) gl += SENTBL_GL[t][i] & LT_SHARE_MASK;
        for (int i = 0; SENTBL_HL[t][i] != LT_END; i++) hl += SENTBL_HL[t][i] & LT_SHARE_MASK;
        EXPECT_EQ(gl, 64) << t;
        EXPECT_EQ(hl, 100) << t;
    }
}

TEST(BandPointList, StepsOfTheList)
{
    POINTLIST pl = {};
    PointPoly(&pl, 1, 1, PP_START);
    PointPoly(&pl, 1, 1, PP_LINE);
    PointPoly(&pl, 1, 1, PP_LINE);
    EXPECT_EQ(pl.cPoints, 1);       // three equal points leave one
    PointPoly(&pl, 5, 5, PP_MOVE);  // the one-point sub-path is dropped
    EXPECT_EQ(pl.cPoly, 1);
    EXPECT_EQ(pl.cPoints, 1);
    PointPoly(&pl, 9, 5, PP_LINE);
    PointPoly(&pl, 0, 0, PP_MOVE);
    PointPoly(&pl, 3, 0, PP_LINE);
    PointPoly(&pl, 5, 5, PP_LINE);  // ends on the very first point: the first sub-path moves behind
    PointPoly(&pl, 0, 0, PP_CLOSE);
    ASSERT_EQ(pl.cPoly, 2);
    EXPECT_EQ(pl.pcPoly[0], 3);
    EXPECT_EQ(pl.pptl[0].x, 0);
    EXPECT_EQ(pl.pptl[3].x, 5);
    EXPECT_EQ(pl.pptl[4].x, 9);
    PointPoly(&pl, 0, 0, PP_FREE);
    EXPECT_EQ(pl.pptl, nullptr);
}

TEST(BandPointList, GrowsPastOneBlock)
{
    POINTLIST pl = {};
    PointPoly(&pl, 0, 0, PP_START);
    for (LONG i = 1; i < 3000; i++) PointPoly(&pl, i, i & 1, PP_LINE);
    EXPECT_EQ(pl.cPoints, 3000);
    EXPECT_EQ(pl.pptl[2999].x, 2999);
    PointPoly(&pl, 0, 0, PP_FREE);
}

TEST(BandPointList, StyleWindowDropsStepsBeyondOneEdge)
{
    POINTLIST pl = {};
    RECTL win = {0, 0, 100, 100};
    plotd(&pl, -50, 10, FALSE, &win);
    plotd(&pl, -20, 10, TRUE, &win);  // both left of the window: only moves
    plotd(&pl, 50, 10, TRUE, &win);   // crosses in: a move to the previous point and a line
    plotd(&pl, 60, 10, TRUE, &win);
    closeplotd(&pl);
    ASSERT_EQ(pl.cPoly, 1);
    EXPECT_EQ(pl.pcPoly[0], 3);
    EXPECT_EQ(pl.pptl[0].x, -20);
    PointPoly(&pl, 0, 0, PP_FREE);
}

TEST(BandOutline, IntegerTrigonometry)
{
    EXPECT_EQ(IATAN2(100, 100), 45000);
    EXPECT_EQ(IATAN2(0, -100), 180000);
    EXPECT_EQ(IATAN2(-100, 0), -90000);
    EXPECT_EQ(ISQRT32(1000), 31622);
    EXPECT_EQ(SIN_CAL(100000, 45000), 70711);
    EXPECT_EQ(COS_CAL(1000, 60000), 500);
}

// A right-angle corner of a 10-dot line: right along y 30, then up along x 30.
static BandRig Corner(USHORT join, LONG miter)
{
    BandRig r;
    RigPlanes(&r, 60, 60, 1, true);
    OUTLINE o = {};
    RECTL clip = {0, 0, 60, 60};
    EXPECT_TRUE(InitLineAttribute(&o, &r.t, 1000, OL_CAP_BUTT, join, miter, FALSE));
    POINTL pts[3] = {{1000, 3000}, {3000, 3000}, {3000, 1000}};
    OutlinePolyline(&o, 3, pts, &clip, kInk);
    CloseDisp(&o, &clip, kInk, FALSE);
    EXPECT_TRUE(RigGuardsIntact(&r));
    return r;
}

TEST(BandOutline, MiterCutAndBevelAtARightAngle)
{
    struct Case {
        USHORT join;
        LONG miter;
        bool tip;  // (34, 34): inside only the sharp corner
        bool cut;  // (34, 32): inside the sharp and the cut corner
    } cases[] = {
        {OL_JOIN_MITER, 1414, true, true},        {OL_JOIN_MITER, 5000, true, true},
        {OL_JOIN_MITER, 1200, false, true},       {OL_JOIN_MITER, 1050, false, false},
        {OL_JOIN_MITERBEVEL, 1200, false, false}, {OL_JOIN_BEVEL, 5000, false, false},
    };
    for (const Case& c : cases) {
        BandRig r = Corner(c.join, c.miter);
        EXPECT_EQ(RigInk(&r, 34, 34), c.tip) << c.join << " " << c.miter;
        EXPECT_EQ(RigInk(&r, 34, 32), c.cut) << c.join << " " << c.miter;
        EXPECT_TRUE(RigInk(&r, 31, 31));  // the bevel's triangle is always there
        EXPECT_TRUE(RigInk(&r, 20, 32));  // body of the first segment
        EXPECT_TRUE(RigInk(&r, 32, 20));  // body of the second
        EXPECT_FALSE(RigInk(&r, 20, 36));
    }
}

TEST(BandOutline, ClosedSquareHasFourSharpCornersFilledOnce)
{
    BandRig r;
    RigPlanes(&r, 60, 60, 1, false);
    OUTLINE o = {};
    RECTL clip = {0, 0, 60, 60};
    ASSERT_TRUE(InitLineAttribute(&o, &r.t, 1000, OL_CAP_ROUND, OL_JOIN_MITER, 100000, TRUE));
    POINTL pts[5] = {{1500, 1500}, {4500, 1500}, {4500, 4500}, {1500, 4500}, {1500, 1500}};
    // Invert mode would show a double fill; the square's ring is checked instead.
    OutlinePolyline(&o, 5, pts, &clip, kInk);
    CloseDisp(&o, &clip, kInk, TRUE);
    for (POINTL p : {POINTL{10, 10}, POINTL{49, 10}, POINTL{49, 49}, POINTL{10, 49}})
        EXPECT_TRUE(RigInk(&r, p.x, p.y)) << p.x << "," << p.y;
    for (POINTL p : {POINTL{9, 9}, POINTL{50, 50}, POINTL{30, 30}, POINTL{20, 20}})
        EXPECT_FALSE(RigInk(&r, p.x, p.y)) << p.x << "," << p.y;
    EXPECT_TRUE(RigGuardsIntact(&r));
}

TEST(BandOutline, ReversalIsBevelledFlat)
{
    BandRig r;
    RigPlanes(&r, 60, 40, 1, true);
    OUTLINE o = {};
    RECTL clip = {0, 0, 60, 40};
    ASSERT_TRUE(InitLineAttribute(&o, &r.t, 1000, OL_CAP_BUTT, OL_JOIN_MITER, 1000000, FALSE));
    POINTL pts[3] = {{1000, 2000}, {4000, 2000}, {2000, 2000}};
    OutlinePolyline(&o, 3, pts, &clip, kInk);
    CloseDisp(&o, &clip, kInk, FALSE);
    EXPECT_TRUE(RigInk(&r, 39, 20));
    EXPECT_FALSE(RigInk(&r, 41, 20));  // no spike beyond the turning point
    EXPECT_TRUE(RigGuardsIntact(&r));
}

// Ink dots in a square around (cx, cy).
static int DotsNear(const BandRig* r, LONG cx, LONG cy, LONG reach)
{
    int n = 0;
    for (LONG y = cy - reach; y <= cy + reach; y++)
        for (LONG x = cx - reach; x <= cx + reach; x++) n += RigInk(r, x, y);
    return n;
}

TEST(BandOutline, ZeroLengthButtSegmentAfterAMove)
{
    struct Case {
        POINTL b;
        int lo, hi;
    } cases[] = {{{3000, 3000}, 8, 14}, {{3000, 1000}, 0, 0}};
    for (const Case& c : cases) {
        BandRig r;
        RigPlanes(&r, 80, 40, 1, true);
        OUTLINE o = {};
        RECTL clip = {0, 0, 80, 40};
        ASSERT_TRUE(InitLineAttribute(&o, &r.t, 1000, OL_CAP_BUTT, OL_JOIN_ROUND, 5000, FALSE));
        plotd2(&o, 1000, 1000, FALSE, &clip, kInk);
        plotd2(&o, c.b.x, c.b.y, TRUE, &clip, kInk);
        plotd2(&o, 6000, 2000, FALSE, &clip, kInk);
        plotd2(&o, 6000, 2000, TRUE, &clip, kInk);
        CloseDisp(&o, &clip, kInk, FALSE);
        int n = DotsNear(&r, 60, 20, 8);
        EXPECT_GE(n, c.lo);
        EXPECT_LE(n, c.hi);
    }
}

TEST(BandOutline, RoundCapsMakeADiscAndPiecesOutsideTheBandAreSkipped)
{
    BandRig r;
    RigPlanes(&r, 40, 40, 1, true);
    OUTLINE o = {};
    RECTL clip = {0, 0, 40, 40};
    ASSERT_TRUE(InitLineAttribute(&o, &r.t, 1000, OL_CAP_ROUND, OL_JOIN_ROUND, 5000, FALSE));
    POINTL one[1] = {{2000, 2000}};
    OutlinePolyline(&o, 1, one, &clip, kInk);
    POINTL far[3] = {{-900000000, -900000000}, {-800000000, 500}, {900000000, -7000}};
    OutlinePolyline(&o, 3, far, &clip, kInk);
    CloseDisp(&o, &clip, kInk, FALSE);
    EXPECT_TRUE(RigInk(&r, 20, 20));
    EXPECT_TRUE(RigInk(&r, 16, 20));
    EXPECT_FALSE(RigInk(&r, 16, 16));  // a disc, not a square
    EXPECT_TRUE(RigGuardsIntact(&r));
}
