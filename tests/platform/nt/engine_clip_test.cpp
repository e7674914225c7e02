// Clip regions of the stand-in engine: complexity, enumeration limits and
// order, the band cut, clipped-line runs and the region of a path.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/nt/engine_objects.h"

namespace {

// Checks clip objects through the calls a driver makes and reads their variable-length records
// from raw buffers. EnumAll and ClipLines start an enumeration, drain it in as many calls as the
// buffer size forces and join the pieces. Both stop after a fixed number of calls, so an
// enumeration that never ends cannot hang the test. Area reduces a region to its pixel count,
// which lets the fill tests ignore how the region is split into rectangles. The tests release the
// clips and paths they create.
std::vector<RECTL> EnumAll(CLIPOBJ* pco, ULONG cj, ULONG iDir, ULONG* pcCalls)
{
    // ULONG elements keep the record aligned, and the extra one covers a size that is no multiple
    // of four: 35 bytes get nine elements, 36 bytes.
    std::vector<ULONG> buf(cj / 4 + 1);
    std::vector<RECTL> out;
    CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, iDir, 0);
    BOOL more;
    *pcCalls = 0;
    do {
        more = CLIPOBJ_bEnum(pco, cj, buf.data());
        ENUMRECTS* per = (ENUMRECTS*)buf.data();
        // A record is a 4-byte count followed by 16-byte rectangles, so 36 bytes hold (36 - 4) /
        // 16 = 2.
        EXPECT_LE(per->c, (cj - 4) / 16);
        const RECTL* arcl = (const RECTL*)((BYTE*)buf.data() + 4);
        out.insert(out.end(), arcl, arcl + per->c);
        ++*pcCalls;
    } while (more && *pcCalls < 100);
    return out;
}

TEST(EngineClip, ComplexityFollowsTheRectangleCount)
{
    RECTL rc[6] = {{0, 0, 1, 1}, {2, 0, 3, 1}, {4, 0, 5, 1}, {6, 0, 7, 1}, {8, 0, 9, 1}, {5, 5, 5, 9}};
    // FC_RECT4 covers two to four rectangles, while iDComplexity is already DC_COMPLEX from two.
    // The row with 6 equals the row with 5 because the last rectangle has left equal to right and
    // does not count.
    struct CASE {
        ULONG c;
        BYTE dc, fc;
    } cases[] = {{1, DC_RECT, FC_RECT},
                 {2, DC_COMPLEX, FC_RECT4},
                 {4, DC_COMPLEX, FC_RECT4},
                 {5, DC_COMPLEX, FC_COMPLEX},
                 {6, DC_COMPLEX, FC_COMPLEX}};
    for (const CASE& k : cases) {
        KVENG_CLIP* c = KvEngCreateClip(rc, k.c);
        EXPECT_EQ(c->co.iDComplexity, k.dc) << k.c;
        EXPECT_EQ(c->co.iFComplexity, k.fc) << k.c;
        EXPECT_EQ(c->co.iMode, TC_RECTANGLES);
        KvEngReleaseClip(c);
    }
    KVENG_CLIP* c = KvEngCreateClip(rc, 6);  // the empty sixth rectangle is dropped
    EXPECT_EQ(c->crcl, 5u);
    EXPECT_EQ(c->co.rclBounds.right, 9);
    KvEngReleaseClip(c);
}

TEST(EngineClip, TrivialClipBoundsAreTheWholeSurface)
{
    KVENG_CLIP* c = KvEngCreateClipTrivial(SIZEL{640, 480});
    EXPECT_EQ(c->co.iDComplexity, DC_TRIVIAL);
    EXPECT_EQ(c->co.rclBounds.right, 640);
    EXPECT_EQ(c->co.rclBounds.bottom, 480);
    ULONG calls;
    // A trivial clip still enumerates, as one rectangle of the surface's size; 20 bytes are
    // exactly a count and one rectangle.
    std::vector<RECTL> r = EnumAll(&c->co, 20, CD_ANY, &calls);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].right, 640);
    KvEngReleaseClip(c);
}

TEST(EngineClip, EnumerationHonoursTheBufferSize)
{
    std::vector<RECTL> rc;
    for (LONG i = 0; i < 10; i++) rc.push_back(RECTL{i * 10, 0, i * 10 + 5, 5});
    KVENG_CLIP* c = KvEngCreateClip(rc.data(), (ULONG)rc.size());
    // The last argument limits the count and 0 sets no limit. With ten rectangles and a limit of 4
    // the answer is 0xFFFFFFFF instead of a count.
    EXPECT_EQ(CLIPOBJ_cEnumStart(&c->co, TRUE, CT_RECTANGLES, CD_ANY, 0), 10u);
    EXPECT_EQ(CLIPOBJ_cEnumStart(&c->co, TRUE, CT_RECTANGLES, CD_ANY, 4), 0xFFFFFFFFu);
    // 35 bytes are one short of a second rectangle, so ten calls are needed; 36 bytes halve that.
    // 52 bytes hold three, giving 3 + 3 + 3 + 1 in four calls. The call that delivers the last
    // rectangle already returns FALSE, so no empty call follows.
    struct CASE {
        ULONG cj, calls;
    } cases[] = {{20, 10}, {35, 10}, {36, 5}, {4 + 16 * 3, 4}, {4 + 16 * 10, 1}, {4 + 16 * 64, 1}};
    for (const CASE& k : cases) {
        ULONG calls;
        std::vector<RECTL> got = EnumAll(&c->co, k.cj, CD_ANY, &calls);
        EXPECT_EQ(calls, k.calls) << "cj " << k.cj;
        ASSERT_EQ(got.size(), 10u);
        for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i].left, rc[i].left);
    }
    // a buffer without room for one rectangle ends the enumeration
    ULONG buf[4];
    CLIPOBJ_cEnumStart(&c->co, TRUE, CT_RECTANGLES, CD_ANY, 0);
    EXPECT_FALSE(CLIPOBJ_bEnum(&c->co, 16, buf));
    EXPECT_EQ(buf[0], 0u);
    KvEngReleaseClip(c);
}

TEST(EngineClip, DirectionsOrderRowsThenColumns)
{
    RECTL rc[4] = {{10, 10, 20, 20}, {0, 0, 5, 5}, {30, 0, 40, 5}, {0, 10, 5, 20}};
    KVENG_CLIP* c = KvEngCreateClip(rc, 4);
    ULONG calls;
    std::vector<RECTL> rd = EnumAll(&c->co, 100, CD_RIGHTDOWN, &calls);
    std::vector<LONG> lefts;
    // Packs a corner into one number, left * 100 + top, so (30, 0) reads 3000 and (10, 10) reads
    // 1010. Right-down lists the row at y 0 first and goes left to right within it; left-up is the
    // exact reverse.
    for (const RECTL& r : rd) lefts.push_back(r.left * 100 + r.top);
    EXPECT_EQ(lefts, (std::vector<LONG>{0, 3000, 10, 1010}));
    std::vector<RECTL> lu = EnumAll(&c->co, 100, CD_LEFTUP, &calls);
    lefts.clear();
    for (const RECTL& r : lu) lefts.push_back(r.left * 100 + r.top);
    EXPECT_EQ(lefts, (std::vector<LONG>{1010, 10, 3000, 0}));
    KvEngReleaseClip(c);
}

TEST(EngineClip, BandCutKeepsTrivialForTheWholeSurface)
{
    SIZEL s = {100, 200};
    KVENG_CLIP* t = KvEngCreateClipTrivial(s);
    // half reaches down to 300, past the surface's 200, so the cut must also respect the surface
    // size.
    RECTL whole = {0, 0, 100, 200}, half = {0, 100, 100, 300};
    KVENG_CLIP* a = KvEngClipIntersect(t, &whole, s);
    EXPECT_EQ(a->co.iDComplexity, DC_TRIVIAL);
    KVENG_CLIP* b = KvEngClipIntersect(t, &half, s);
    EXPECT_EQ(b->co.iDComplexity, DC_RECT);
    EXPECT_EQ(b->co.rclBounds.top, 100);
    EXPECT_EQ(b->co.rclBounds.bottom, 200);
    // Only the second rectangle lies below 100, so the result drops from complex to a single
    // rectangle.
    RECTL rc[2] = {{0, 0, 10, 50}, {0, 150, 10, 160}};
    KVENG_CLIP* x = KvEngCreateClip(rc, 2);
    KVENG_CLIP* y = KvEngClipIntersect(x, &half, s);
    EXPECT_EQ(y->crcl, 1u);
    EXPECT_EQ(y->co.iDComplexity, DC_RECT);
    RECTL none = {50, 0, 60, 10};
    // No overlap gives an empty clip object, not null, and it has to be released like the others.
    KVENG_CLIP* z = KvEngClipIntersect(x, &none, s);
    EXPECT_TRUE(KvEngClipIsEmpty(z));
    for (KVENG_CLIP* k : {t, a, b, x, y, z}) KvEngReleaseClip(k);
    EXPECT_EQ(KvEngClipsLive(), 0);
}

// ---------------------------------------------------------------- clipped lines

struct LINERUNS {
    // Ends of the line in 28.4 fixed point; the runs of all its records are joined under them.
    POINTFIX a, b;
    std::vector<RUN> runs;
};

// Collects the runs of each line over all records. The runs begin at byte 24, after two points of
// 8 bytes, the style state and the count. A run is 8 bytes, so 544 bytes hold (544 - 24) / 8 = 65
// of them.
std::vector<LINERUNS> ClipLines(KVENG_PATH* p, KVENG_CLIP* c, ULONG cb)
{
    std::vector<LINERUNS> out;
    std::vector<BYTE> buf(cb);
    CLIPLINE* pcl = (CLIPLINE*)buf.data();
    PATHOBJ_vEnumStartClipLines(&p->po, &c->co, nullptr, nullptr);
    BOOL more;
    int guard = 0;
    do {
        more = PATHOBJ_bEnumClipLines(&p->po, cb, pcl);
        EXPECT_LE(pcl->c, (cb - 24) / 8);
        // A record with the same ends as the last one continues that line. Two successive lines
        // with equal ends would therefore be merged.
        if (out.empty() || out.back().a.x != pcl->ptfxA.x || out.back().a.y != pcl->ptfxA.y ||
            out.back().b.x != pcl->ptfxB.x || out.back().b.y != pcl->ptfxB.y)
            out.push_back(LINERUNS{pcl->ptfxA, pcl->ptfxB, {}});
        const RUN* arun = (const RUN*)(buf.data() + 24);
        out.back().runs.insert(out.back().runs.end(), arun, arun + pcl->c);
    } while (more && ++guard < 1000);
    return out;
}

TEST(EngineClipLines, RunsAreVisiblePixelsAlongTheMajorAxis)
{
    // two windows on the row y = 2: dots 2-4 and 8-9 (right edges exclusive)
    RECTL rc[2] = {{2, 0, 5, 5}, {8, 0, 10, 5}};
    KVENG_CLIP* c = KvEngCreateClip(rc, 2);
    // Both ends of a run are inclusive and count pixels from the line's start. From 12 leftwards,
    // x 9 to 8 are pixels 3 to 4, and x 4 to 2 are pixels 8 to 10.
    struct CASE {
        LONG x0, y0, x1, y1;
        std::vector<RUN> runs;
    } cases[] = {
        {0, 2, 12, 2, {{2, 4}, {8, 9}}},   // left to right
        {12, 2, 0, 2, {{3, 4}, {8, 10}}},  // right to left: pixel i is at x = 12 - i
        {3, 0, 3, 9, {{0, 4}}},            // vertical through the first window
        {6, 0, 6, 4, {}},                  // between the windows
        {0, 0, 4, 4, {{2, 4}}},            // diagonal, x major by tie
        {3, 3, 3, 3, {{0, 0}}},            // a single dot
    };
    for (const CASE& k : cases) {
        KVENG_PATH* p = KvEngCreatePath();
        KvEngPathMoveTo(p, LTOFX(k.x0), LTOFX(k.y0));
        KvEngPathLineTo(p, LTOFX(k.x1), LTOFX(k.y1));
        std::vector<LINERUNS> got = ClipLines(p, c, 544);
        // A line that misses every window still yields one record, with no runs in it.
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].runs.size(), k.runs.size()) << k.x0 << "," << k.y0 << " " << k.x1 << "," << k.y1;
        for (size_t i = 0; i < k.runs.size(); i++) {
            EXPECT_EQ(got[0].runs[i].iStart, k.runs[i].iStart);
            EXPECT_EQ(got[0].runs[i].iStop, k.runs[i].iStop);
        }
        KvEngReleasePath(p);
    }
    KvEngReleaseClip(c);
}

TEST(EngineClipLines, ClosedFigureAddsItsClosingEdge)
{
    RECTL rc[2] = {{0, 0, 100, 100}, {200, 0, 300, 100}};
    KVENG_CLIP* c = KvEngCreateClip(rc, 2);
    KVENG_PATH* p = KvEngCreatePath();
    KvEngPathMoveTo(p, LTOFX(10), LTOFX(10));
    KvEngPathLineTo(p, LTOFX(50), LTOFX(10));
    KvEngPathLineTo(p, LTOFX(50), LTOFX(50));
    KvEngPathClose(p);
    std::vector<LINERUNS> got = ClipLines(p, c, 544);
    // Two drawn lines and the closing edge, which runs from (50, 50) back to (10, 10) and so
    // covers pixels 0 to 40.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].a.x, LTOFX(50));
    EXPECT_EQ(got[2].b.x, LTOFX(10));
    ASSERT_EQ(got[2].runs.size(), 1u);
    EXPECT_EQ(got[2].runs[0].iStop, 40);
    KvEngReleasePath(p);
    KvEngReleaseClip(c);
}

TEST(EngineClipLines, ManyRunsContinueInTheNextRecord)
{
    // 80 one-dot windows on a row: 80 runs, more than the 65 a 544-byte record holds
    std::vector<RECTL> rc;
    for (LONG i = 0; i < 80; i++) rc.push_back(RECTL{2 * i, 0, 2 * i + 1, 1});
    KVENG_CLIP* c = KvEngCreateClip(rc.data(), (ULONG)rc.size());
    KVENG_PATH* p = KvEngCreatePath();
    KvEngPathMoveTo(p, 0, 0);
    KvEngPathLineTo(p, LTOFX(200), 0);
    std::vector<BYTE> buf(544);
    CLIPLINE* pcl = (CLIPLINE*)buf.data();
    PATHOBJ_vEnumStartClipLines(&p->po, &c->co, nullptr, nullptr);
    // The first record is full and reports more; the second carries the remaining 80 - 65 = 15
    // runs and repeats the line's ends.
    EXPECT_TRUE(PATHOBJ_bEnumClipLines(&p->po, 544, pcl));
    EXPECT_EQ(pcl->c, 65u);
    EXPECT_FALSE(PATHOBJ_bEnumClipLines(&p->po, 544, pcl));
    EXPECT_EQ(pcl->c, 15u);
    EXPECT_EQ(pcl->ptfxB.x, LTOFX(200));
    const RUN* arun = (const RUN*)(buf.data() + 24);
    // Entry 14 of the second record is run 79 overall, in the window at x = 2 * 79.
    EXPECT_EQ(arun[14].iStart, 158);
    KvEngReleasePath(p);
    KvEngReleaseClip(c);
}

TEST(EngineClipLines, FarEndsOnlyCostThePixelsNearTheRegion)
{
    RECTL r = {100, 0, 110, 10};
    KVENG_CLIP* c = KvEngCreateClip(&r, 1);
    KVENG_PATH* p = KvEngCreatePath();
    // Pixel 0 lies at x = -100000000, so the window's columns 100 to 109 are pixels 100000100 to
    // 100000109. Walking the 200 million pixels one by one would be far too slow.
    KvEngPathMoveTo(p, LTOFX(-100000000), LTOFX(5));
    KvEngPathLineTo(p, LTOFX(100000000), LTOFX(5));
    std::vector<LINERUNS> got = ClipLines(p, c, 544);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].runs.size(), 1u);
    EXPECT_EQ(got[0].runs[0].iStart, 100000100);
    EXPECT_EQ(got[0].runs[0].iStop, 100000109);
    KvEngReleasePath(p);
    KvEngReleaseClip(c);
}

// ---------------------------------------------------------------- region of a path

LONG Area(const KVENG_CLIP* c)
{
    LONG a = 0;
    // arcl is read only for complex clips; the other kinds are measured by their bounds. The sum
    // is right only while the rectangles do not overlap.
    if (c->co.iDComplexity == DC_COMPLEX) {
        for (ULONG i = 0; i < c->crcl; i++)
            a += (c->arcl[i].right - c->arcl[i].left) * (c->arcl[i].bottom - c->arcl[i].top);
    } else if (!KvEngClipIsEmpty(c)) {
        a = (c->co.rclBounds.right - c->co.rclBounds.left) * (c->co.rclBounds.bottom - c->co.rclBounds.top);
    }
    return a;
}

TEST(EngineFillRegion, EvenOddAndWindingDifferOnANestedSquare)
{
    KVENG_PATH* p = KvEngCreatePath();
    // outer 0-10 clockwise, inner 3-7 clockwise too
    KvEngPathMoveTo(p, 0, 0);
    // Neither square is closed explicitly; the fill supplies the missing left side itself.
    KvEngPathLineTo(p, LTOFX(10), 0);
    KvEngPathLineTo(p, LTOFX(10), LTOFX(10));
    KvEngPathLineTo(p, 0, LTOFX(10));
    KvEngPathMoveTo(p, LTOFX(3), LTOFX(3));
    KvEngPathLineTo(p, LTOFX(7), LTOFX(3));
    KvEngPathLineTo(p, LTOFX(7), LTOFX(7));
    KvEngPathLineTo(p, LTOFX(3), LTOFX(7));
    KVENG_CLIP* t = KvEngCreateClipTrivial(SIZEL{100, 100});
    KVENG_CLIP* eo = KvEngPathRegion(p, FALSE, t);
    KVENG_CLIP* nz = KvEngPathRegion(p, TRUE, t);
    // Inside the inner square a ray crosses two edges, an even number, so the alternate rule
    // leaves a hole of 4 * 4. Both squares turn the same way, so the winding count there is 2 and
    // the square is filled.
    EXPECT_EQ(Area(eo), 100 - 16);
    EXPECT_EQ(Area(nz), 100);
    EXPECT_EQ(nz->co.iDComplexity, DC_RECT);  // one rectangle
    RECTL cut = {0, 0, 5, 100};
    KVENG_CLIP* half = KvEngCreateClip(&cut, 1);
    KVENG_CLIP* eoh = KvEngPathRegion(p, FALSE, half);
    // The cut keeps columns 0 to 4: 5 * 10 pixels, less hole columns 3 and 4 over four rows.
    EXPECT_EQ(Area(eoh), 50 - 8);
    for (KVENG_CLIP* k : {t, eo, nz, half, eoh}) KvEngReleaseClip(k);
    KvEngReleasePath(p);
}

}  // namespace

namespace {

TEST(EngineFillRegion, FarVerticesOfTheFixRangeFillWithoutOverflow)
{
    // A triangle whose edges span nearly the whole 28.4 range: the edge
    // arithmetic is done wide, so the rows 5 to 19 of the clip are full.
    const LONG far = 134217727;
    KVENG_PATH* p = KvEngCreatePath();
    KvEngPathMoveTo(p, LTOFX(far), 0);
    KvEngPathLineTo(p, LTOFX(-far), LTOFX(10));
    KvEngPathLineTo(p, 0, LTOFX(20));
    KvEngPathClose(p);
    KVENG_CLIP* t = KvEngCreateClipTrivial(SIZEL{100, 30});
    KVENG_CLIP* r = KvEngPathRegion(p, FALSE, t);
    ASSERT_NE(r, nullptr);
    // The first edge crosses x = 0 at y = 5. Above that the shape lies far right of the clip; from
    // row 5 to the tip at 20 it spans all 100 columns.
    EXPECT_EQ(Area(r), 15 * 100);
    EXPECT_EQ(r->co.rclBounds.top, 5);
    EXPECT_EQ(r->co.rclBounds.bottom, 20);
    KvEngReleaseClip(r);
    KvEngReleaseClip(t);
    KvEngReleasePath(p);
}

}  // namespace
