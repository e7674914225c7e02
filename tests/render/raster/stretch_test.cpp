// The stretch renderers: the horizontal and vertical blending walks of the
// colour band, exact copies at equal size through clips and source offsets,
// a height reduction with a width enlargement, rows that do not depend on
// the band a destination is cut into, a 40,000-dot enlargement without
// 16-bit wrap, the mark byte, and the byte and colour operations.
#include <gtest/gtest.h>

#include <vector>

#include "render/raster/colormap.h"
#include "render/raster/stretch.h"
#include "tests/render/raster/blt_rig.h"

namespace {

// Red component of colour-band pixel (x, y).
BYTE Red(const BltRig& rig, LONG x, LONG y) { return rig.Rgb(x, y)[0]; }

std::vector<int> RedRow(const BltRig& rig, LONG y, LONG cx)
{
    std::vector<int> v;
    for (LONG x = 0; x < cx; x++) v.push_back(Red(rig, x, y));
    return v;
}

// A 24-bit source from grey levels, rows given top first.
KVENG_BITMAP* Greys24(const std::vector<std::vector<BYTE>>& greys)
{
    std::vector<std::vector<BYTE>> rows;
    for (const auto& g : greys) {
        std::vector<BYTE> r;
        for (BYTE v : g) r.insert(r.end(), {v, v, v});
        rows.push_back(r);
    }
    return BltBitmap(BMF_24BPP, (LONG)greys[0].size(), (LONG)greys.size(), rows);
}

TEST(StretchRgb, BlendsAcrossAndDown)
{
    const std::vector<int> blend = {0, 0, 31, 95, 159, 223, 255, 255};
    BltXlate trivial;
    KVENG_BITMAP* across = Greys24({{0, 255}});
    BltRig a(0, 1, 0, 8, 1);
    BltCall c{{0, 0, 8, 1}, {0, 0, 2, 1}};
    c.xlate = &trivial.xo;
    ASSERT_EQ(BltDraw(StretchRgbData, a, across, c), 1);
    EXPECT_EQ(RedRow(a, 0, 8), blend);

    KVENG_BITMAP* down = Greys24({{0}, {255}});
    BltRig d(0, 1, 0, 1, 8);
    BltCall cd{{0, 0, 1, 8}, {0, 0, 1, 2}};
    cd.xlate = &trivial.xo;
    ASSERT_EQ(BltDraw(StretchRgbData, d, down, cd), 2);
    std::vector<int> col;
    for (LONG y = 0; y < 8; y++) col.push_back(Red(d, 0, y));
    EXPECT_EQ(col, blend);
    // The same rows when the destination is cut into bands of 3 rows.
    for (LONG top = 0; top < 8; top += 3) {
        BltRig band(0, 1, 0, 1, 3, 0, top);
        ASSERT_EQ(BltDraw(StretchRgbData, band, down, cd), 2);
        for (LONG y = top; y < top + 3 && y < 8; y++) EXPECT_EQ(Red(band, 0, y - top), blend[(size_t)y]) << y;
    }
    KvEngReleaseBitmap(across);
    KvEngReleaseBitmap(down);
}

TEST(StretchRgb, EqualSizeCopiesAreExact)
{
    // A 9 x 6 source of distinct levels; the rectangle from column 3, row 1; the clip cuts its first two columns and row.
    std::vector<std::vector<BYTE>> greys(6, std::vector<BYTE>(9));
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 9; x++) greys[(size_t)y][(size_t)x] = (BYTE)(y * 40 + x * 3 + 1);
    KVENG_BITMAP* src24 = Greys24(greys);
    KVENG_BITMAP* src8 = BltBitmap(BMF_8BPP, 9, 6, greys);
    BltXlate trivial, grey = BltXlate::Grey(256);
    RECTL clip = {12, 21, 100, 100};
    for (KVENG_BITMAP* src : {src24, src8}) {
        SCOPED_TRACE(src->so.iBitmapFormat);
        BltRig rig(0, 1, 0, 16, 8, 0, 16);
        BltCall c{{10, 20, 16, 25}, {3, 1, 9, 6}};
        c.xlate = src == src24 ? &trivial.xo : &grey.xo;
        c.clip = &clip;
        ASSERT_EQ(BltDraw(StretchRgbData, rig, src, c), 5);
        for (LONG y = 16; y < 24; y++)
            for (LONG x = 0; x < 16; x++) {
                bool inside = x >= 12 && x < 16 && y >= 21 && y < 25;
                int expected = inside ? greys[(size_t)(y - 20 + 1)][(size_t)(x - 10 + 3)] : 255;
                EXPECT_EQ(Red(rig, x, y - 16), expected) << x << " " << y;
                EXPECT_EQ(rig.Rgb(x, y - 16)[3], inside ? RGB_MARK_BITMAP : 0) << x << " " << y;
            }
    }
    KvEngReleaseBitmap(src24);
    KvEngReleaseBitmap(src8);
}

TEST(StretchRgb, HeightReductionWithWidthEnlargementBlendsOnlyAcross)
{
    // Four rows of (dark, light); 8 x 2 destination: each row is one source row enlarged across.
    std::vector<std::vector<BYTE>> greys = {{0, 80}, {40, 160}, {120, 200}, {10, 250}};
    KVENG_BITMAP* src = Greys24(greys);
    BltXlate trivial;
    BltRig rig(0, 1, 0, 8, 2);
    BltCall c{{0, 0, 8, 2}, {0, 0, 2, 4}};
    c.xlate = &trivial.xo;
    ASSERT_EQ(BltDraw(StretchRgbData, rig, src, c), 4);
    for (LONG j = 0; j < 2; j++) {
        LONG s = CentredReductionRow(j, 2, 4);
        KVENG_BITMAP* one = Greys24({greys[(size_t)s]});
        BltRig row(0, 1, 0, 8, 1);
        BltCall c1{{0, 0, 8, 1}, {0, 0, 2, 1}};
        c1.xlate = &trivial.xo;
        ASSERT_EQ(BltDraw(StretchRgbData, row, one, c1), 1);
        EXPECT_EQ(RedRow(rig, j, 8), RedRow(row, 0, 8)) << j;
        KvEngReleaseBitmap(one);
    }
    KvEngReleaseBitmap(src);
}

// The rows of the centred reduction as a walk of two accumulators from the
// destination's first row: the first grows by cy per source row passed, the
// second by cySrc per destination row.
std::vector<LONG> WalkRows(int64_t cy, int64_t cySrc)
{
    std::vector<LONG> rows;
    int64_t s = -((cy + cySrc) / 2) / cy, first = cy, second = cySrc;
    for (int64_t j = 0; j < cy; j++) {
        while (first < second && first / cy < cySrc) {
            s++;
            first += cy;
        }
        rows.push_back((LONG)s);
        second += cySrc;
    }
    return rows;
}

TEST(StretchRgb, ReductionRowsDoNotDependOnTheBand)
{
    for (auto size : std::vector<std::pair<int, int>>{{2, 4}, {3, 7}, {5, 6}, {10, 33}, {7, 100}}) {
        SCOPED_TRACE(testing::Message() << size.first << " from " << size.second);
        std::vector<LONG> walk = WalkRows(size.first, size.second);
        for (int64_t j = 0; j < size.first; j++) {
            EXPECT_EQ(CentredReductionRow(j, size.first, size.second), walk[(size_t)j]) << j;
            EXPECT_GE(walk[(size_t)j], 0);
            EXPECT_LT(walk[(size_t)j], size.second);
        }
    }
    // Drawn whole or in bands of 2 rows, a 5-row destination from 13 rows has the same rows.
    std::vector<std::vector<BYTE>> greys;
    for (int y = 0; y < 13; y++) greys.push_back({(BYTE)(y * 19), (BYTE)(y * 19)});
    KVENG_BITMAP* src = Greys24(greys);
    BltXlate trivial;
    BltCall c{{0, 0, 4, 5}, {0, 0, 2, 13}};
    c.xlate = &trivial.xo;
    BltRig whole(0, 1, 0, 4, 5);
    ASSERT_EQ(BltDraw(StretchRgbData, whole, src, c), 13);
    for (LONG top = 0; top < 5; top += 2) {
        BltRig band(0, 1, 0, 4, 2, 0, top);
        ASSERT_EQ(BltDraw(StretchRgbData, band, src, c), 13);
        for (LONG y = top; y < top + 2 && y < 5; y++) EXPECT_EQ(RedRow(band, y - top, 4), RedRow(whole, y, 4)) << y;
    }
    KvEngReleaseBitmap(src);
}

TEST(StretchRgb, FortyThousandDotEnlargementKeepsItsPhases)
{
    const LONG cx = 40000;
    KVENG_BITMAP* src = Greys24({{0, 255}});
    BltXlate trivial;
    // The phase of column d is 2d - 19999: blended from 10,000 on, the white column from 30,000.
    auto expected = [](int64_t d) -> int {
        if (d < 10000) return 0;
        if (d >= 30000) return 255;
        return (int)(255 * (2 * d - 19999) / 40000);
    };
    for (LONG left : {0L, 20000L, 29000L}) {
        SCOPED_TRACE(left);
        BltRig rig(0, 1, 0, 1100, 1, left, 0);
        BltCall c{{0, 0, cx, 1}, {0, 0, 2, 1}};
        c.xlate = &trivial.xo;
        ASSERT_EQ(BltDraw(StretchRgbData, rig, src, c), 1);
        for (LONG x = 0; x < 1100; x++) ASSERT_EQ(Red(rig, x, 0), expected(left + x)) << left + x;
    }
    BltRig far(0, 1, 0, 16, 1, 29990, 0);
    BltCall c{{0, 0, cx, 1}, {0, 0, 2, 1}};
    c.xlate = &trivial.xo;
    ASSERT_EQ(BltDraw(StretchRgbData, far, src, c), 1);
    EXPECT_EQ(Red(far, 9, 0), 254);
    EXPECT_EQ(Red(far, 10, 0), 255);
    KvEngReleaseBitmap(src);
}

TEST(StretchRgb, MarksAndColourOperations)
{
    KVENG_BITMAP* src = Greys24({{0x30, 0x30}});
    BltXlate trivial;
    BltRig rig(0, 1, 0, 2, 1);
    BltCall c{{0, 0, 1, 1}, {0, 0, 1, 1}};
    c.xlate = &trivial.xo;
    ASSERT_EQ(BltDraw(StretchRgbData, rig, src, c), 1);
    EXPECT_EQ(rig.Rgb(0, 0)[3], RGB_MARK_BITMAP);
    // A glyph over it with and: the marks add; copy sets its own.
    rig.pdev->cgs.flDraw |= CGS_FLDRAW_GLYPH;
    c.rop1 = c.rop2 = 19;
    ASSERT_EQ(BltDraw(StretchRgbData, rig, src, c), 1);
    EXPECT_EQ(rig.Rgb(0, 0)[3], RGB_MARK_BITMAP | RGB_MARK_GLYPH);
    c.rop1 = c.rop2 = 0x00CC0020u;
    ASSERT_EQ(BltDraw(StretchRgbData, rig, src, c), 1);
    EXPECT_EQ(rig.Rgb(0, 0)[3], RGB_MARK_GLYPH);
    c.rop1 = c.rop2 = 22;
    ASSERT_EQ(BltDraw(StretchRgbData, rig, src, c), 1);
    EXPECT_EQ(rig.Rgb(0, 0)[3], RGB_MARK_GLYPH);
    EXPECT_EQ(rig.Rgb(1, 0)[3], 0);
    rig.pdev->cgs.flDraw &= ~CGS_FLDRAW_GLYPH;

    struct Case {
        const char* what;
        ULONG rop, flags;
        BYTE before;  // destination red, green, blue
        BYTE source;
        const BYTE* pattern;
        BYTE after[3];
    } cases[] = {
        {"copy", 0x00CC0020u, 0, 0x0F, 0x35, nullptr, {0x35, 0x35, 0x35}},
        {"add ink: and", 19, 0, 0x0F, 0x35, nullptr, {0x05, 0x05, 0x05}},
        {"remove ink: or", 20, 0, 0x0F, 0x35, nullptr, {0x3F, 0x3F, 0x3F}},
        {"keep", 22, 0, 0x0F, 0x35, nullptr, {0x0F, 0x0F, 0x0F}},
        {"inverted source", 0x00CC0020u, FS_ROPSRCINVERT, 0x0F, 0x35, nullptr, {0xCA, 0xCA, 0xCA}},
        {"pattern byte 2 goes with red", 0xF0, FS_ROPBACKGROUND, 0x0F, 0x35, (const BYTE*)"\x01\x02\x03", {3, 2, 1}},
        {"DSPDxax", 0xE2, FS_ROPBACKGROUND, 0x0F, 0x33, (const BYTE*)"\x55\x55\x55", {0x1D, 0x1D, 0x1D}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        KVENG_BITMAP* s1 = Greys24({{k.source}});
        BltRig r(0, 1, 0, 1, 1);
        r.rgb[0] = (ULONG)k.before * 0x010101u;
        BltCall kc{{0, 0, 1, 1}, {0, 0, 1, 1}};
        kc.xlate = &trivial.xo;
        kc.rop1 = kc.rop2 = k.rop;
        kc.flags = k.flags;
        kc.colour = k.pattern;
        ASSERT_EQ(BltDraw(StretchRgbData, r, s1, kc), 1);
        for (int i = 0; i < 3; i++) EXPECT_EQ(r.Rgb(0, 0)[i], k.after[i]) << i;
        KvEngReleaseBitmap(s1);
    }
    KvEngReleaseBitmap(src);
}

TEST(StretchRgb, OneBitSourcesAndRefusedCalls)
{
    KVENG_BITMAP* bits = BltBitmap(BMF_1BPP, 4, 1, {{0xA0}});  // 1 0 1 0
    BltXlate two({0x000000u, 0xFF0000u});                      // black, red
    for (ULONG rop : {17u, 18u}) {
        BltRig rig(0, 1, 0, 4, 1);
        BltCall c{{0, 0, 4, 1}, {0, 0, 4, 1}};
        c.xlate = &two.xo;
        c.rop1 = c.rop2 = rop;
        ASSERT_EQ(BltDraw(StretchRgbData, rig, bits, c), 1);
        for (LONG x = 0; x < 4; x++) {
            bool written = (x % 2 == 0) == (rop == 17);
            EXPECT_EQ(rig.Rgb(x, 0)[3], written ? RGB_MARK_BITMAP : 0) << rop << " " << x;
            EXPECT_EQ(Red(rig, x, 0), written && x % 2 == 0 ? 255 : written ? 0 : 255) << rop << " " << x;
            EXPECT_EQ(rig.Rgb(x, 0)[1], written ? 0 : 255) << rop << " " << x;
        }
    }
    BltRig rig(0, 1, 0, 4, 1);
    BltCall c{{0, 0, 4, 1}, {0, 0, 4, 1}};
    EXPECT_EQ(BltDraw(StretchRgbData, rig, bits, c), -1) << "a palette source without a translation";
    BltXlate noTable;
    noTable.xo.flXlate = 0;
    c.xlate = &noTable.xo;
    EXPECT_EQ(BltDraw(StretchRgbData, rig, bits, c), -1);
    c.xlate = &two.xo;
    c.dst = RECTL{5, 0, 9, 1};
    EXPECT_EQ(BltDraw(StretchRgbData, rig, bits, c), 0);
    KvEngReleaseBitmap(bits);
}

TEST(StretchBytes, OperationsOnBytePlanes)
{
    BltXlate grey = BltXlate::Grey(256);
    KVENG_BITMAP* src = BltBitmap(BMF_8BPP, 1, 1, {{0x35}});
    struct Case {
        ULONG rop;
        BYTE after;
    } cases[] = {{0x00CC0020u, 0x35}, {19, 0x05}, {0x008800C6u, 0x05}, {20, 0x3F}, {22, 0x0F}, {17, 0x35}};
    for (const Case& k : cases) {
        BltRig rig(1, 257, 1, 4, 1);
        rig.planes[0][0] = 0x0F;
        BltCall c{{0, 0, 1, 1}, {0, 0, 1, 1}};
        c.xlate = &grey.xo;
        c.rop1 = c.rop2 = k.rop;
        ASSERT_EQ(BltDraw(StretchData, rig, src, c), 1);
        EXPECT_EQ(rig.Byte(0, 0, 0), k.after) << k.rop;
    }
    // Colour: four planes of K, C, M, Y values; 2 x 2 into 5 x 5 by nearest-below sampling.
    KVENG_BITMAP* two = BltBitmap(BMF_8BPP, 2, 2, {{0, 255}, {255, 0}});
    BltRig rig(1, 257, 0, 8, 5);
    BltCall c{{0, 0, 5, 5}, {0, 0, 2, 2}};
    c.xlate = &grey.xo;
    ASSERT_EQ(BltDraw(StretchData, rig, two, c), 2);
    for (LONG y = 0; y < 5; y++)
        for (LONG x = 0; x < 5; x++) {
            bool black = (x < 2) == (y < 2);
            EXPECT_EQ(rig.Byte(0, x, y), black ? 0 : 255) << x << " " << y;
            EXPECT_EQ(rig.Byte(1, x, y), 255) << x << " " << y;
        }
    KvEngReleaseBitmap(src);
    KvEngReleaseBitmap(two);
}

}  // namespace
