// Path objects of the stand-in engine: enumeration records, chunking, bounds,
// flattening and the region path of a clip.
#include <gtest/gtest.h>

#include <vector>

#include "platform/nt/engine_objects.h"

namespace {

// Builds paths through the KvEng calls, walks them with the enumeration calls a driver uses and
// compares the records, bounds and live counts that come out. Enumerate turns a path into a vector
// of RECORD, which owns copies of the points, so a test can look at all records at once after the
// walk is over. Coordinates are 28.4 fixed point; P and LTOFX make them from whole dots. Paths
// made by a test are released by it, and several tests then check the count of live paths.
struct RECORD {
    FLONG flags;
    std::vector<POINTFIX> pts;
};

// Rewinds first, so it can be called again on the same path. PATHOBJ_bEnum returns whether more
// records follow, so the record filled by the call that returns FALSE still counts and the loop
// tests at its end. An empty path therefore gives one record without points, not an empty vector.
std::vector<RECORD> Enumerate(KVENG_PATH* p)
{
    std::vector<RECORD> out;
    PATHOBJ_vEnumStart(&p->po);
    PATHDATA pd;
    BOOL more;
    do {
        more = PATHOBJ_bEnum(&p->po, &pd);
        RECORD r{pd.flags, {}};
        // The points lie in memory of the path object, so they are copied out before the next call
        // can reuse it.
        for (ULONG i = 0; i < pd.count; i++) r.pts.push_back(pd.pptfx[i]);
        out.push_back(r);
        // An enumeration that never returns FALSE stops here after 1001 records, and the caller's
        // size check fails instead of the test hanging.
        if (out.size() > 1000) break;
    } while (more);
    return out;
}

// Dots to 28.4, that is times 16: P(10, 0) is {160, 0}.
POINTFIX P(LONG x, LONG y) { return POINTFIX{LTOFX(x), LTOFX(y)}; }

// A closed triangle, then an open figure that opens with a curve and goes on with lines.
KVENG_PATH* TwoFigures()
{
    KVENG_PATH* p = KvEngCreatePath();
    KvEngPathMoveTo(p, LTOFX(0), LTOFX(0));
    KvEngPathLineTo(p, LTOFX(10), LTOFX(0));
    KvEngPathLineTo(p, LTOFX(10), LTOFX(10));
    KvEngPathClose(p);
    KvEngPathMoveTo(p, LTOFX(20), LTOFX(20));
    POINTFIX bz[3] = {P(21, 25), P(25, 25), P(30, 20)};
    KvEngPathBezierTo(p, bz);
    KvEngPathLineTo(p, LTOFX(40), LTOFX(20));
    KvEngPathLineTo(p, LTOFX(40), LTOFX(30));
    return p;
}

TEST(EnginePath, RecordsCarryFigureFlagsAndWholeCurves)
{
    KVENG_PATH* p = TwoFigures();
    std::vector<RECORD> recs = Enumerate(p);
    ASSERT_EQ(recs.size(), 4u);
    // A figure of lines only that fits one record bears the begin and the end flags together. The
    // closing edge is told by PD_CLOSEFIGURE alone, so there are three points and not four.
    EXPECT_EQ(recs[0].flags, PD_BEGINSUBPATH | PD_RESETSTYLE | PD_ENDSUBPATH | PD_CLOSEFIGURE);
    ASSERT_EQ(recs[0].pts.size(), 3u);
    EXPECT_EQ(recs[0].pts[1].x, LTOFX(10));
    // the curve's start point comes alone, then the curve, then the lines
    EXPECT_EQ(recs[1].flags, PD_BEGINSUBPATH | PD_RESETSTYLE);
    ASSERT_EQ(recs[1].pts.size(), 1u);
    EXPECT_EQ(recs[1].pts[0].x, LTOFX(20));
    EXPECT_EQ(recs[2].flags, PD_BEZIERS);
    EXPECT_EQ(recs[2].pts.size(), 3u);
    // The second figure was never closed, so its last record ends the subpath without
    // PD_CLOSEFIGURE.
    EXPECT_EQ(recs[3].flags, PD_ENDSUBPATH);
    EXPECT_EQ(recs[3].pts.size(), 2u);
    EXPECT_TRUE(p->po.fl & PO_BEZIERS);
    // Two lines, one curve, two lines; the closing edge of the triangle is not counted.
    EXPECT_EQ(p->po.cCurves, 2u + 1u + 2u);
    // enumeration restarts from the top
    EXPECT_EQ(Enumerate(p).size(), 4u);
    KvEngReleasePath(p);
}

TEST(EnginePath, ChunkSizeSplitsRunsKeepingFlagsAtTheEnds)
{
    // A chunk of 0 means no splitting. With chunk 4, one line and three curves, the start point
    // and the line's end make a record of 2, then each curve takes a record of its own 3 points.
    struct CASE {
        ULONG chunk, lines, curves;
        std::vector<ULONG> counts;  // points per record
    };
    // a figure of a start point, `lines` lines, then `curves` curves
    const CASE cases[] = {
        {0, 5, 0, {6}},       {2, 5, 0, {2, 2, 2}},    {4, 5, 0, {4, 2}},
        {6, 5, 0, {6}},       {4, 1, 3, {2, 3, 3, 3}},  // Bezier records hold whole curves: 4 becomes 3
        {2, 0, 2, {1, 3, 3}},                           // never less than one curve a record
    };
    for (const CASE& c : cases) {
        KVENG_PATH* p = KvEngCreatePath();
        KvEngPathSetChunk(p, c.chunk);
        KvEngPathMoveTo(p, 0, 0);
        for (ULONG i = 0; i < c.lines; i++) KvEngPathLineTo(p, LTOFX((LONG)i + 1), 0);
        for (ULONG i = 0; i < c.curves; i++) {
            POINTFIX bz[3] = {P(50, 1), P(51, 1), P(52, (LONG)i)};
            KvEngPathBezierTo(p, bz);
        }
        std::vector<RECORD> recs = Enumerate(p);
        ASSERT_EQ(recs.size(), c.counts.size()) << "chunk " << c.chunk;
        ULONG total = 0;
        for (size_t i = 0; i < recs.size(); i++) {
            EXPECT_EQ(recs[i].pts.size(), c.counts[i]) << "chunk " << c.chunk << " record " << i;
            EXPECT_EQ((recs[i].flags & PD_BEGINSUBPATH) != 0, i == 0);
            EXPECT_EQ((recs[i].flags & PD_ENDSUBPATH) != 0, i + 1 == recs.size());
            if (recs[i].flags & PD_BEZIERS) {
                EXPECT_EQ(recs[i].pts.size() % 3, 0u);
            }
            total += (ULONG)recs[i].pts.size();
        }
        // The split may neither lose nor repeat a point: for chunk 4, one line and three curves
        // that is 1 + 1 + 9 = 11, the sum of 2, 3, 3 and 3.
        EXPECT_EQ(total, 1 + c.lines + 3 * c.curves);
        KvEngReleasePath(p);
    }
}

TEST(EnginePath, EmptyPathEnumeratesNothing)
{
    KVENG_PATH* p = KvEngCreatePath();
    PATHDATA pd;
    PATHOBJ_vEnumStart(&p->po);
    EXPECT_FALSE(PATHOBJ_bEnum(&p->po, &pd));
    // FALSE alone does not mean that nothing was delivered, as it also comes with the last record;
    // only the count of 0 tells.
    EXPECT_EQ(pd.count, 0u);
    RECTFX r;
    PATHOBJ_vGetBounds(&p->po, &r);
    // The OR is zero only if all four edges are zero.
    EXPECT_EQ(r.xLeft | r.yTop | r.xRight | r.yBottom, 0);
    KvEngReleasePath(p);
}

TEST(EnginePath, BoundsIncludeControlPointsAndFractions)
{
    KVENG_PATH* p = KvEngCreatePath();
    // These are raw 28.4 units, so 5 is 5/16 of a dot; bounds rounded to whole dots would fail the
    // checks below.
    KvEngPathMoveTo(p, 5, -3);
    POINTFIX bz[3] = {{-40, 100}, {200, 90}, {33, 7}};
    KvEngPathBezierTo(p, bz);
    RECTFX r;
    PATHOBJ_vGetBounds(&p->po, &r);
    // The left, right and bottom edges come from the two inner control points, which the curve
    // itself does not reach.
    EXPECT_EQ(r.xLeft, -40);
    EXPECT_EQ(r.yTop, -3);
    EXPECT_EQ(r.xRight, 200);
    EXPECT_EQ(r.yBottom, 100);
    KvEngReleasePath(p);
}

TEST(EnginePath, FlatteningEndsOnTheCurveAndStaysNearIt)
{
    KVENG_PATH* p = KvEngCreatePath();
    KvEngPathMoveTo(p, 0, 0);
    // The height of this curve is 300 * t * (1 - t), which peaks at 75 for t = 0.5.
    POINTFIX bz[3] = {P(0, 100), P(100, 100), P(100, 0)};
    KvEngPathBezierTo(p, bz);
    KVENG_PATH* f = KvEngPathFlattened(p);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(KvEngPathHasCurves(f));
    std::vector<RECORD> recs = Enumerate(f);
    ASSERT_EQ(recs.size(), 1u);
    const std::vector<POINTFIX>& pts = recs[0].pts;
    // A single chord from start to end would have two points; more than 8 shows that the curve was
    // really divided.
    ASSERT_GT(pts.size(), 8u);
    EXPECT_EQ(pts.back().x, LTOFX(100));
    EXPECT_EQ(pts.back().y, 0);
    // the curve's top lies at y = 75 dots; no point goes beyond it
    for (const POINTFIX& pt : pts) EXPECT_LE(pt.y, LTOFX(75) + 1);
    // The second call gives the same pointer, and the flattened path goes away with its owner, so
    // only p is released.
    EXPECT_EQ(KvEngPathFlattened(p), f);  // kept with the path
    KvEngReleasePath(p);
    EXPECT_EQ(KvEngPathsLive(), 0);
}

TEST(EnginePath, ClipRegionPathHasOneClosedFigurePerRectangle)
{
    RECTL rc[2] = {{0, 0, 10, 5}, {20, 5, 30, 8}};
    KVENG_CLIP* c = KvEngCreateClip(rc, 2);
    PATHOBJ* ppo = CLIPOBJ_ppoGetPath(&c->co);
    ASSERT_NE(ppo, nullptr);
    // The cast needs the PATHOBJ to lie at the very start of its KVENG_PATH.
    std::vector<RECORD> recs = Enumerate((KVENG_PATH*)ppo);
    ASSERT_EQ(recs.size(), 2u);
    for (const RECORD& r : recs) {
        EXPECT_EQ(r.flags, PD_BEGINSUBPATH | PD_RESETSTYLE | PD_ENDSUBPATH | PD_CLOSEFIGURE);
        EXPECT_EQ(r.pts.size(), 4u);
    }
    // The third corner is the one opposite the start: right 30, bottom 8 of the second rectangle.
    EXPECT_EQ(recs[1].pts[2].x, LTOFX(30));
    EXPECT_EQ(recs[1].pts[2].y, LTOFX(8));
    // The path got from the clip belongs to the caller and is deleted apart from the clip.
    EngDeletePath(ppo);
    KvEngReleaseClip(c);
    EXPECT_EQ(KvEngPathsLive(), 0);
}

TEST(EnginePath, EngDeletePathIgnoresHostPaths)
{
    KVENG_PATH* p = KvEngCreatePath();
    // A path made by the host stays live through this call and goes only with KvEngReleasePath.
    EngDeletePath(&p->po);
    EXPECT_EQ(KvEngPathsLive(), 1);
    KvEngReleasePath(p);
}

TEST(EnginePath, LineAfterCloseOpensAFigureAtTheStart)
{
    KVENG_PATH* p = KvEngCreatePath();
    KvEngPathMoveTo(p, LTOFX(1), LTOFX(2));
    KvEngPathLineTo(p, LTOFX(5), LTOFX(2));
    KvEngPathClose(p);
    // Closing puts the current point back to the figure's start, so this line runs from (1, 2) and
    // begins a second, open figure there.
    KvEngPathLineTo(p, LTOFX(1), LTOFX(9));
    std::vector<RECORD> recs = Enumerate(p);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_TRUE(recs[0].flags & PD_CLOSEFIGURE);
    EXPECT_EQ(recs[1].flags, PD_BEGINSUBPATH | PD_RESETSTYLE | PD_ENDSUBPATH);
    ASSERT_EQ(recs[1].pts.size(), 2u);
    EXPECT_EQ(recs[1].pts[0].x, LTOFX(1));
    EXPECT_EQ(recs[1].pts[0].y, LTOFX(2));
    KvEngReleasePath(p);
}

TEST(EnginePath, DefaultChunkReachesEveryNewPath)
{
    // The default is shared by paths made later, including those the engine makes itself for a
    // clip, so it goes back to 0 at the end.
    KvEngSetDefaultChunk(2);
    RECTL r = {0, 0, 4, 4};
    KVENG_CLIP* c = KvEngCreateClip(&r, 1);
    PATHOBJ* ppo = CLIPOBJ_ppoGetPath(&c->co);
    std::vector<RECORD> recs = Enumerate((KVENG_PATH*)ppo);
    ASSERT_EQ(recs.size(), 2u);  // four corners, two a record
    // The begin flags went out with the first record; the second has only the closing ones.
    EXPECT_EQ(recs[1].flags, PD_ENDSUBPATH | PD_CLOSEFIGURE);
    EngDeletePath(ppo);
    KvEngReleaseClip(c);
    KvEngSetDefaultChunk(0);
}

}  // namespace
