// The band's shared pieces and the wide-line drawer: the segment clipper,
// 1-dot lines, span operations and the span lists of wide segments.
#include <gtest/gtest.h>

#include <map>

#include "render/raster/wideline.h"
#include "tests/render/raster/band_rig.h"

// By the threshold rule (a dot where ink < threshold), ink 0 gives a dot at every threshold above
// 0, so in bit planes the shape tests don't depend on the matrix values. In byte planes the 0
// itself is stored.
static const BYTE kInk[BAND_PLANES_MAX] = {0, 0, 0, 0};

// The far edges count as inside: with a clip of 0 to 20, the segment (5,-10)-(5,30) ends at y =
// 20, not 19. The segment from (-5,-5) to (-1,30) crosses the clip's rows but stays left of x = 0,
// so it is rejected.
TEST(BandClip, SegmentsMovedOntoTheEdges)
{
    struct Case {
        POINTL p0, p1;
        BOOL visible;
        POINTL q0, q1;
    } cases[] = {
        {{-10, 5}, {10, 5}, TRUE, {0, 5}, {10, 5}},     {{5, -10}, {5, 30}, TRUE, {5, 0}, {5, 20}},
        {{-10, -10}, {30, 30}, TRUE, {0, 0}, {20, 20}}, {{-5, -5}, {-1, 30}, FALSE, {0, 0}, {0, 0}},
        {{25, 0}, {30, 10}, FALSE, {0, 0}, {0, 0}},     {{3, 4}, {7, 8}, TRUE, {3, 4}, {7, 8}},
    };
    RECTL clip = {0, 0, 20, 20};
    for (const Case& c : cases) {
        // doClip moves the end points in place, so it gets copies and the table keeps the inputs.
        POINTL a = c.p0, b = c.p1;
        EXPECT_EQ(doClip(&clip, &a, &b), c.visible);
        // For a rejected segment q0 and q1 are only fillers; what doClip leaves in the points is
        // not checked.
        if (!c.visible) continue;
        EXPECT_EQ(a.x, c.q0.x);
        EXPECT_EQ(a.y, c.q0.y);
        EXPECT_EQ(b.x, c.q1.x);
        EXPECT_EQ(b.y, c.q1.y);
    }
}

// The 4 by 2 line fixes the tie rule: at x = 1 the exact y is 0.5 and the dot stays on row 0, at x
// = 3 it is 1.5 and the dot stays on row 1.
TEST(BandOneDot, ErrorRuleSteps)
{
    struct Case {
        LONG x1, y1;
        std::vector<POINTL> dots;
    } cases[] = {
        {4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
    };
    for (const Case& c : cases) {
        for (bool bytes : {true, false}) {
            BandRig r;
            RigPlanes(&r, 8, 8, 1, bytes);
            do1line(&r.t, c.x1, c.y1, 0, 0, c.x1, c.y1, kInk);
            int n = 0;
            for (LONG y = 0; y < 8; y++)
                for (LONG x = 0; x < 8; x++) n += RigInk(&r, x, y);
            // The count together with the check of each listed dot proves the exact set: a stray
            // dot raises the count, a misplaced one fails its own check.
            EXPECT_EQ(n, (int)c.dots.size());
            for (POINTL p : c.dots) EXPECT_TRUE(RigInk(&r, p.x, p.y)) << p.x << "," << p.y;
        }
    }
}

TEST(BandOneDot, PixelsOutsideTheBandSkipped)
{
    BandRig r;
    RigPlanes(&r, 10, 4, 1, false);
    // The first two numbers are the signed deltas of the end points that follow: 20 - (-20) = 40
    // and 20 - (-10) = 30. This line misses the band altogether, since on rows 0 to 3 its x is
    // still negative.
    do1line(&r.t, 40, 30, -20, -10, 20, 20, kInk);
    // Runs right to left, so the x delta is negative (-5 - 25 = -30). It starts right of the band,
    // crosses it and leaves on the left.
    do1line(&r.t, -30, 3, 25, 0, -5, 3, kInk);
    EXPECT_TRUE(RigGuardsIntact(&r));
    BandRig c;
    RigRgb(&c, 10, 4);
    const BYTE bgr[3] = {1, 2, 3};
    doRgb1line(&c.t, 40, 30, -20, -10, 20, 20, bgr);
    EXPECT_TRUE(RigGuardsIntact(&c));
}

TEST(BandOneDot, ColourBandGetsRgbAndKind)
{
    BandRig r;
    RigRgb(&r, 4, 4);
    const BYTE bgr[3] = {0x10, 0x20, 0x30};
    doRgb1line(&r.t, 3, 0, 0, 1, 3, 1, bgr);
    // Index 4 + 2 is row 1, x 2 in a band 4 wide. The first ink byte, 0x10, lands in bits 16-23,
    // and the top byte becomes 2, where an untouched pixel has 0.
    EXPECT_EQ(r.t.pulRgb[4 + 2], 0x02102030u);
    EXPECT_EQ(r.t.pulRgb[0], 0x00FFFFFFu);
}

TEST(BandSpans, BitPlaneOperations)
{
    // Ink 0 always a dot, 255 never; mid inks follow the thresholds.
    struct Case {
        // Pixels 2 to 5 are the bits 0x3C. Adding ink ORs dots in (0x81 becomes 0xBD), lightening
        // only clears (0xFF becomes 0xC3, while 0x24 under ink 0 stays), and copying does both.
        ULONG rop;
        BYTE ink;
        BYTE before;
        BYTE after;  // first byte of the row; span covers pixels 2..5
    } cases[] = {
        {BOP_COPY, 0, 0x00, 0x3C},   {BOP_COPY, 255, 0xFF, 0xC3},    {BOP_ADDINK, 255, 0x81, 0x81},
        {BOP_ADDINK, 0, 0x81, 0xBD}, {BOP_LIGHTEN, 255, 0xFF, 0xC3}, {BOP_LIGHTEN, 0, 0x24, 0x24},
        {BOP_NOP, 0, 0x81, 0x81},    {BOP_MASK, 0, 0x81, 0xBD},
    };
    for (const Case& c : cases) {
        BandRig r;
        RigPlanes(&r, 16, 2, 1, false);
        r.t.pjPlane[0][0] = c.before;
        // The list opens with a pair whose second value is the row; the x pairs follow, with the
        // end exclusive. The count passed is in pairs and includes the opening one, hence 2 for a
        // single span.
        LONG spans[4] = {0, 0, 2, 6};
        BYTE ink[1] = {c.ink};
        doScanline(&r.t, ink, 2, spans, c.rop);
        EXPECT_EQ(r.t.pjPlane[0][0], c.after) << "rop " << c.rop << " ink " << (int)c.ink;
        EXPECT_EQ(r.t.pjPlane[0][1], 0);
    }
}

TEST(BandSpans, BytePlaneOperations)
{
    struct Case {
        ULONG rop;
        // Byte planes hold low values for ink, so adding ink is an AND (0xF0 & 0x3C = 0x30) and
        // lightening is an OR (0xF0 | 0x0F = 0xFF), the reverse of the bit planes.
        BYTE before, ink, after;
    } cases[] = {{BOP_COPY, 10, 200, 200},
                 {BOP_ADDINK, 0xF0, 0x3C, 0x30},
                 {BOP_LIGHTEN, 0xF0, 0x0F, 0xFF},
                 {BOP_NOP, 7, 0, 7},
                 {BOP_MASK, 0xF0, 0x3C, 0x30}};
    for (const Case& c : cases) {
        BandRig r;
        RigPlanes(&r, 8, 1, 1, true);
        r.t.pjPlane[0][3] = c.before;
        LONG spans[4] = {0, 0, 3, 4};
        BYTE ink[1] = {c.ink};
        doScanline(&r.t, ink, 2, spans, c.rop);
        EXPECT_EQ(r.t.pjPlane[0][3], c.after);
        EXPECT_EQ(r.t.pjPlane[0][4], BAND_WHITE);
    }
}

TEST(BandSpans, ColourBandOperationsPerByte)
{
    // Codes 1 to 16 give the results of the GDI binary raster operations, with P as pen and D as
    // destination: code 2 is ~(0x50 | 0x0A) = 0xA5. Of the higher codes, 19 acts as AND, 20 as OR
    // and 30 as a copy of P.
    struct Case {
        ULONG op;
        BYTE P, D, out;
    } cases[] = {{1, 0x5A, 0x33, 0x00},  {2, 0x50, 0x0A, 0xA5},  {3, 0x0F, 0x3C, 0x30},  {4, 0x0F, 0, 0xF0},
                 {5, 0x3C, 0x0F, 0x30},  {6, 0, 0x0F, 0xF0},     {7, 0x3C, 0x0F, 0x33},  {8, 0xF0, 0x3C, 0xCF},
                 {9, 0xF0, 0x3C, 0x30},  {10, 0x3C, 0x0F, 0xCC}, {11, 0x12, 0x34, 0x34}, {12, 0xF0, 0x03, 0x0F},
                 {13, 0x12, 0x34, 0x12}, {14, 0xF0, 0x0F, 0xF0}, {15, 0xF0, 0x0F, 0xFF}, {16, 0, 0, 0xFF},
                 {19, 0xF0, 0x3C, 0x30}, {20, 0xF0, 0x0F, 0xFF}, {30, 0x12, 0x34, 0x12}};
    for (const Case& c : cases) EXPECT_EQ(BandRgbOp(c.op, c.P, c.D), c.out) << "op " << c.op;
}

TEST(BandSpans, PatternRowsAndSpansOutsideTheBand)
{
    BandRig r;
    RigPlanes(&r, 20, 3, 1, true);
    // 16-wide pattern: row 0 left byte set, row 1 right byte set.
    BYTE pat[32] = {0xFF, 0x00, 0x00, 0xFF};
    BYTE fore[1] = {0}, back[1] = {BAND_WHITE};
    // The span is cut to 0-19, but the pattern stays aligned to x = 0 rather than to the span's
    // start at -5, so its set byte covers 0-7 and repeats at 16-19.
    LONG spans0[4] = {0, 0, -5, 40};
    doLines(&r.t, 2, spans0, fore, back, pat, 16, BOP_COPY);
    LONG spans1[4] = {0, 1, 0, 20};
    doLines(&r.t, 2, spans1, fore, back, pat, 16, BOP_COPY);
    // Row 5 lies below the three-row band and must be dropped whole.
    LONG spans5[4] = {0, 5, 0, 20};
    doLines(&r.t, 2, spans5, fore, back, pat, 16, BOP_COPY);
    EXPECT_EQ(RigRow(&r, 0), "0-7 16-19");
    EXPECT_EQ(RigRow(&r, 1), "8-15");
    EXPECT_EQ(RigRow(&r, 2), "");
    EXPECT_TRUE(RigGuardsIntact(&r));
}

// Rows of a wide segment as run lists, for the rows that carry ink.
static std::map<LONG, std::string> WideRows(POINTL a, POINTL b, LONG width)
{
    BandRig r;
    RigPlanes(&r, 40, 40, 1, true);
    RECTL clip1 = {0, 0, 40, 40};
    POINTL pts[2] = {a, b};
    doWideline(&r.t, 2, pts, kInk, width, &clip1, nullptr);
    std::map<LONG, std::string> rows;
    for (LONG y = 0; y < 40; y++) {
        std::string s = RigRow(&r, y);
        // Blank rows are left out, so comparing whole maps also catches ink on a row that should
        // have none.
        if (!s.empty()) rows[y] = s;
    }
    return rows;
}

TEST(BandWideLine, SpanListsOfTheWorkedSegments)
{
    // The second segment is the first flipped top to bottom, and its rows flip with it: row y
    // matches row 25 - y, as in "17-21" on rows 15 and 10. An even width puts its extra row above
    // the line: width 4 at y = 10 covers rows 8 to 11.
    struct Case {
        POINTL a, b;
        LONG width;
        std::map<LONG, std::string> rows;
    } cases[] = {
        {{10, 10},
         {20, 15},
         3,
         {{9, "10"},
          {10, "9-12"},
          {11, "10-14"},
          {12, "11-16"},
          {13, "13-18"},
          {14, "15-20"},
          {15, "17-21"},
          {16, "19-20"}}},
        {{20, 10},
         {10, 15},
         3,
         {{9, "19-20"},
          {10, "17-21"},
          {11, "15-20"},
          {12, "13-18"},
          {13, "11-16"},
          {14, "10-14"},
          {15, "9-12"},
          {16, "10"}}},
        {{10, 10},
         {13, 20},
         3,
         {{9, "10"},
          {10, "9-11"},
          {11, "9-11"},
          {12, "10-12"},
          {13, "10-12"},
          {14, "10-12"},
          {15, "11-13"},
          {16, "11-13"},
          {17, "11-13"},
          {18, "11-13"},
          {19, "12-14"},
          {20, "12-14"},
          {21, "13"}}},
        {{10, 10}, {20, 10}, 4, {{8, "9-20"}, {9, "8-21"}, {10, "8-21"}, {11, "9-20"}}},
        {{10, 10}, {11, 10}, 5, {{8, "9-12"}, {9, "8-13"}, {10, "8-13"}, {11, "8-13"}, {12, "9-12"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(WideRows(c.a, c.b, c.width), c.rows) << c.a.x << "," << c.a.y;
}

TEST(BandWideLine, HorizontalWidthThreeAndDiscs)
{
    std::map<LONG, std::string> rows = WideRows({10, 10}, {20, 10}, 3);
    EXPECT_EQ(rows[9], "10-20");  // rows 9-11 over 10-20; the discs reach one dot out on row 10 only
    EXPECT_EQ(rows[10], "9-21");
    EXPECT_EQ(rows[11], "10-20");
    EXPECT_EQ(rows.size(), 3u);
    // A zero-length segment draws a single disc; width 4's disc is shifted up and left.
    std::map<LONG, std::string> disc3 = WideRows({10, 10}, {10, 10}, 3);
    std::map<LONG, std::string> want3 = {{9, "10"}, {10, "9-11"}, {11, "10"}};
    EXPECT_EQ(disc3, want3);
    std::map<LONG, std::string> disc4 = WideRows({10, 10}, {10, 10}, 4);
    std::map<LONG, std::string> want4 = {{8, "9-10"}, {9, "8-11"}, {10, "8-11"}, {11, "9-10"}};
    EXPECT_EQ(disc4, want4);
}

TEST(BandWideLine, ClipBottomRowNeverDrawnAndGuardsKept)
{
    BandRig r;
    RigPlanes(&r, 30, 12, 1, false);
    // The clip ends two rows above the band's bottom, so ink on rows 10 or 11 would land in real
    // band memory and be seen. A width of 5 around y = 10 would reach rows 8 to 12; only 8 and 9
    // may remain from that stretch.
    RECTL clip1 = {0, 0, 30, 10};
    POINTL pts[3] = {{-50, 10}, {15, 10}, {80, -40}};
    doWideline(&r.t, 3, pts, kInk, 5, &clip1, nullptr);
    EXPECT_EQ(RigRow(&r, 10), "");
    EXPECT_EQ(RigRow(&r, 11), "");
    EXPECT_NE(RigRow(&r, 9), "");
    EXPECT_TRUE(RigGuardsIntact(&r));
}

TEST(BandSpans, SolidCopyFollowsAZeroThreshold)
{
    // Full ink is a dot wherever the threshold is above 0; a threshold of 0 keeps its pixel clear.
    for (bool zero : {false, true}) {
        BandRig r;
        RigPlanes(&r, 40, 1, 1, false);
        if (zero) {
            // The matrix is indexed by x and y modulo 16, so this one entry clears pixels 3, 19
            // and 35 of row 0, which are the gaps in the expected runs.
            r.matrix[3][0] = 0;
            // The flag has to agree with the matrix, so it is dropped together with storing the
            // zero.
            r.t.bNoZeroThreshold = FALSE;
        }
        LONG spans[4] = {0, 0, 1, 38};
        doScanline(&r.t, kInk, 2, spans, BOP_COPY);
        EXPECT_EQ(RigRow(&r, 0), zero ? "1-2 4-18 20-34 36-37" : "1-37");
    }
}
