// Colour table builders shared by both drivers: the case of each job, the
// CAD/text tone tables, black generation and grey balance from a file whose
// parameters make the curves easy to follow, the conversion tables against an
// analytic grid, the family-16 grey curve, hostile files, and the dither
// matrix of each setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "render/raster/colortable.h"
#include "tests/render/raster/back_ctfile.h"

namespace {

COLORTABLECTX NtCtx()
{
    COLORTABLECTX c = {};
    c.wFamily = 14;
    c.ColorClass = 1;
    c.DriverUses = 0;
    c.PrintMethod = 0;
    c.PrintQuality = 4;
    c.ColorAdjustMode = 1;
    c.Dithering = 3;
    c.Brightness = 50;
    c.BlackPrint = 50;
    c.BlackIntensity = 50;
    c.RasterDpi = 300;
    c.cbFileMin = CT_FILE_MIN_NT;
    c.jEntryShift = CT_ENTRY_SHIFT_NT;
    c.bTransposePhoto = TRUE;
    return c;
}

// The tables a builder fills, in test memory.
struct Tables {
    USHORT black[CT_INKS][256] = {};
    USHORT point[CT_INKS] = {};
    std::vector<USHORT> conv[CT_INKS];
    COLORTABLES t;
    Tables()
    {
        t.BlackTable = black;
        t.BlackPoint = point;
        for (int i = 0; i < CT_INKS; i++) {
            conv[i].assign(CT_TABLE_ENTRIES, 0xABCD);
            t.pConvert[i] = conv[i].data();
        }
    }
    Tables(const Tables&) = delete;
};

size_t At(int ri, int gi, int b) { return (size_t)(ri * CT_RED_STEP + gi * CT_GREEN_STEP + b); }

TEST(ColourTableCase, EachJobTakesItsCase)
{
    struct Case {
        const char* what;
        WORD family, colorClass, uses, method, quality, mode;
        int expected;
        BOOL curvesAfter;
    } cases[] = {
        {"family 16 ICC photo", 16, 2, 0, 0, 4, 2, CT_CASE_ICC_COLOR, FALSE},
        {"family 16 ICC for bitmaps", 16, 2, 0, 0, 4, 4, CT_CASE_ICC_COLOR, TRUE},
        {"family 15 with a quality", 15, 2, 0, 0, 1, 2, CT_CASE_ICC_COLOR, FALSE},
        {"family 15 at quality 0", 15, 2, 0, 0, 0, 2, CT_CASE_NONE, FALSE},
        {"family 19 colour", 19, 2, 0, 0, 2, 2, CT_CASE_ICC_COLOR, FALSE},
        {"family 19 monochrome", 19, 2, 0, 1, 2, 2, CT_CASE_ICC_MONO, FALSE},
        {"family 19 at quality 4", 19, 2, 0, 0, 4, 2, CT_CASE_NONE, FALSE},
        {"another colour class", 16, 1, 0, 0, 4, 2, CT_CASE_NONE, FALSE},
        {"mode 4 only on families 16 and 19", 14, 2, 0, 0, 4, 4, CT_CASE_NONE, FALSE},
        {"CAD with tables", 14, 0, 1, 0, 4, 1, CT_CASE_CAD, FALSE},
        {"CAD with ICC mode", 14, 0, 1, 1, 4, 2, CT_CASE_CAD, FALSE},
        {"CAD without adjustment", 14, 0, 1, 0, 4, 3, CT_CASE_NONE, FALSE},
        {"photo colour, driver tables", 4, 0, 0, 0, 4, 1, CT_CASE_FILE, FALSE},
        {"family 16 photo colour, driver tables", 16, 2, 0, 0, 4, 1, CT_CASE_FILE, FALSE},
        {"family 16 photo monochrome, driver tables", 16, 2, 0, 1, 4, 1, CT_CASE_GREY16, FALSE},
        {"other photo monochrome, driver tables", 14, 0, 0, 1, 4, 1, CT_CASE_NONE, FALSE},
        {"family 19 photo colour, no adjustment", 19, 2, 0, 0, 2, 3, CT_CASE_NONE, TRUE},
        {"family 14 photo colour, no adjustment", 14, 0, 0, 0, 4, 3, CT_CASE_NONE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COLORTABLECTX ctx = NtCtx();
        ctx.wFamily = c.family;
        ctx.ColorClass = c.colorClass;
        ctx.DriverUses = c.uses;
        ctx.PrintMethod = c.method;
        ctx.PrintQuality = c.quality;
        ctx.ColorAdjustMode = c.mode;
        EXPECT_EQ(ColorTableCase(&ctx), c.expected);
        EXPECT_EQ(ColorTableCurvesAfter(&ctx), c.curvesAfter);
    }
}

TEST(ColourTableCad, FixedToneTables)
{
    COLORTABLECTX ctx = NtCtx();
    ctx.DriverUses = 1;
    BYTE tone[CT_INKS][256];
    MakeCadToneTables(&ctx, tone);
    for (int i = 0; i < 255; i++) {
        EXPECT_EQ(tone[1][i], 255 - i) << i;
        EXPECT_EQ(tone[3][i], 255 - i) << i;
    }
    for (int p = 0; p < CT_INKS; p++) EXPECT_EQ(tone[p][255], 0) << p;
    // Black and magenta curves, worked by hand at a few inputs.
    const int at[] = {0, 64, 128, 192, 254};
    const int k[] = {255, 238, 210, 145, 5}, m[] = {255, 216, 172, 108, 3};
    for (int n = 0; n < 5; n++) {
        EXPECT_EQ(tone[0][at[n]], k[n]) << at[n];
        EXPECT_EQ(tone[2][at[n]], m[n]) << at[n];
    }

    // Monochrome: the grey shifted by Brightness, clamped.
    ctx.PrintMethod = 1;
    for (WORD b : {50, 60, 0}) {
        SCOPED_TRACE(b);
        ctx.Brightness = b;
        MakeCadToneTables(&ctx, tone);
        for (int i = 0; i < 255; i++) EXPECT_EQ(tone[0][i], std::clamp(i + 4 * b - 200, 0, 255)) << i;
        EXPECT_EQ(tone[0][255], 0);
    }
}

TEST(ColourTableBlack, CurveExponentAndBlackPrint)
{
    for (int64_t P0 : {0, 300, 700, 65535}) {
        EXPECT_EQ(BlackCurveG(P0, 0), 640) << P0;
        EXPECT_EQ(BlackCurveG(P0, 50), P0) << P0;
        EXPECT_EQ(BlackCurveG(P0, 100), 128) << P0;
    }
    struct Case {
        int64_t blackPrint, fileValue, s, e;
    } cases[] = {
        {100, 0, 256, 0},
        {50, 0, 192, 384},
        {0, 77, 0, 384},
        // Outside 0 to 256 on the 256 scale: the file's value.
        {101, 128, 192, 384},
        {65535, 256, 256, 0},
        {200, 64, 96, 384},
    };
    for (const Case& c : cases) {
        int64_t s, e;
        BlackPrintCurve(c.blackPrint, c.fileValue, &s, &e);
        EXPECT_EQ(s, c.s) << c.blackPrint;
        EXPECT_EQ(e, c.e) << c.blackPrint;
    }
}

TEST(ColourTableBlack, BlackGenerationAndGreyBalanceAtTheEndsOfBlackPrint)
{
    // G = 256: the black curve is the grey itself (a = c); weights 64, 32, 16;
    // boost peak 160 and divisor 64 after scaling.
    std::vector<uint8_t> file = ReaderCopy(MakeCtFile());
    COLORTABLECTX ctx = NtCtx();

    ctx.BlackPrint = 100;  // all black: the colour inks get nothing
    Tables full;
    ASSERT_TRUE(MakeBlackTable(&ctx, file.data(), (ULONG)file.size(), &full.t));
    for (int c = 0; c < 256; c++)
        for (int p = 0; p < CT_INKS; p++) EXPECT_EQ(full.black[p][c], 0) << p << " " << c;

    ctx.BlackPrint = 0;  // no black: the colour inks carry the grey
    Tables none;
    ASSERT_TRUE(MakeBlackTable(&ctx, file.data(), (ULONG)file.size(), &none.t));
    struct Grey {
        int c;
        USHORT cyan;  // 64 c, plus 4 c (160 - c) below the peak
    } greys[] = {{0, 0}, {10, 6640}, {100, 30400}, {160, 10240}, {255, 16320}};
    for (const Grey& g : greys) {
        SCOPED_TRACE(g.c);
        EXPECT_EQ(none.black[0][g.c], (USHORT)(-g.c * 256));
        EXPECT_EQ(none.black[1][g.c], g.cyan);
        EXPECT_EQ(none.black[2][g.c], 32 * g.c);
        EXPECT_EQ(none.black[3][g.c], 16 * g.c);
    }
    // RGB black takes the grid's black cell (200) through the tables.
    EXPECT_EQ(none.point[0], (USHORT)(none.black[0][200] + 256 * 200));
    for (int p = 1; p < CT_INKS; p++) EXPECT_EQ(none.point[p], none.black[p][200]) << p;

    // A divisor of 0 gives no cyan boost.
    CtParams noBoost;
    noBoost.boostDiv = 0;
    std::vector<uint8_t> flat = ReaderCopy(MakeCtFile(noBoost));
    Tables nb;
    ASSERT_TRUE(MakeBlackTable(&ctx, flat.data(), (ULONG)flat.size(), &nb.t));
    for (int c = 0; c < 256; c++) EXPECT_EQ(nb.black[1][c], 64 * c) << c;
}

TEST(ColourTableConvert, CellsOfTheGridThroughTheTables)
{
    std::vector<uint8_t> file = ReaderCopy(MakeCtFile());
    COLORTABLECTX ctx = NtCtx();
    Tables t;
    ASSERT_TRUE(MakeBlackTable(&ctx, file.data(), (ULONG)file.size(), &t.t));
    USHORT black[CT_INKS];
    for (int p = 0; p < CT_INKS; p++) black[p] = t.point[p];
    ASSERT_TRUE(MakeConvertTables(&ctx, file.data(), (ULONG)file.size(), &t.t));

    for (int p = 0; p < CT_INKS; p++) {
        EXPECT_EQ(t.conv[p][At(8, 8, 255)], 0) << "white, ink " << p;
        EXPECT_EQ(t.conv[p][At(0, 0, 0)], black[p]) << "black, ink " << p;
        EXPECT_EQ(t.point[p], std::min((black[p] + 128) >> 8, 255)) << "8-bit black point " << p;
    }
    // The six saturated colours read value and saturation level 7 of their
    // hue row, with no fraction: the cell x 256, and the grey balance of its K.
    struct Pure {
        const char* what;
        int ri, gi, b, row;
    } pures[] = {
        {"red", 8, 0, 0, 0},     {"yellow", 8, 8, 0, 8},  {"green", 0, 8, 0, 16},
        {"cyan", 0, 8, 255, 24}, {"blue", 0, 0, 255, 32}, {"magenta", 8, 0, 255, 40},
    };
    for (const Pure& c : pures) {
        SCOPED_TRACE(c.what);
        int g = AnalyticCell(c.row, 7, 7, 0);
        EXPECT_EQ(t.conv[0][At(c.ri, c.gi, c.b)], (USHORT)(t.black[0][g] + 256 * g));
        for (int p = 1; p < CT_INKS; p++)
            EXPECT_EQ(t.conv[p][At(c.ri, c.gi, c.b)],
                      std::min(256 * AnalyticCell(c.row, 7, 7, p) + t.black[p][g], 65535))
                << p;
    }
}

TEST(ColourTableConvert, GreysReadOnlyTheGreyAxis)
{
    COLORTABLECTX ctx = NtCtx();
    auto greys = [&](const CtGrid& grid) {
        std::vector<uint8_t> file = ReaderCopy(MakeCtFile(CtParams(), grid));
        Tables t;
        EXPECT_TRUE(MakeBlackTable(&ctx, file.data(), (ULONG)file.size(), &t.t));
        EXPECT_TRUE(MakeConvertTables(&ctx, file.data(), (ULONG)file.size(), &t.t));
        std::vector<USHORT> out;
        for (int k = 1; k < 8; k++)
            for (int p = 0; p < CT_INKS; p++) {
                int v = (4 + 255 * k) / 8;
                out.push_back(t.conv[p][At(k, k, v)]);
            }
        return out;
    };
    std::vector<USHORT> base = greys(AnalyticCell);
    // Every cell off the grey axis changed: the greys stay.
    EXPECT_EQ(greys([](int h, int v, int s, int i) {
                  return (h || s || i) ? (uint8_t)(AnalyticCell(h, v, s, i) ^ 0x5A) : AnalyticCell(h, v, s, i);
              }),
              base);
    // One knot of the grey axis changed: they move.
    EXPECT_NE(greys([](int h, int v, int s, int i) {
                  return (!h && v == 4 && !s && !i) ? (uint8_t)10 : AnalyticCell(h, v, s, i);
              }),
              base);
}

TEST(ColourTableConvert, SixteenBitTablesHoldTheEntriesShifted)
{
    std::vector<uint8_t> file = ReaderCopy(MakeCtFile());
    COLORTABLECTX nt = NtCtx(), w16 = NtCtx();
    w16.cbFileMin = CT_FILE_MIN_16;
    w16.jEntryShift = CT_ENTRY_SHIFT_16;
    Tables a, b;
    ASSERT_TRUE(MakeBlackTable(&nt, file.data(), (ULONG)file.size(), &a.t));
    ASSERT_TRUE(MakeConvertTables(&nt, file.data(), (ULONG)file.size(), &a.t));
    ASSERT_TRUE(MakeBlackTable(&w16, file.data(), (ULONG)file.size(), &b.t));
    ASSERT_TRUE(MakeConvertTables(&w16, file.data(), (ULONG)file.size(), &b.t));
    for (int p = 0; p < CT_INKS; p++)
        for (size_t i = 0; i < CT_TABLE_ENTRIES; i += 97) EXPECT_EQ(b.conv[p][i], a.conv[p][i] >> 2) << p << " " << i;
    // The 16-bit driver reads a byte more: a file of exactly the grid is short for it.
    std::vector<uint8_t> exact = MakeCtFile();
    EXPECT_TRUE(MakeBlackTable(&nt, exact.data(), (ULONG)exact.size(), &a.t));
    EXPECT_FALSE(MakeBlackTable(&w16, exact.data(), (ULONG)exact.size(), &b.t));
}

TEST(ColourTableHostile, ShortAndDegenerateFiles)
{
    COLORTABLECTX ctx = NtCtx();
    Tables t;
    std::vector<uint8_t> shortFile = MakeCtFile(CtParams(), AnalyticCell, CT_FILE_BYTES - 1);
    EXPECT_FALSE(MakeBlackTable(&ctx, shortFile.data(), (ULONG)shortFile.size(), &t.t));
    EXPECT_FALSE(MakeConvertTables(&ctx, shortFile.data(), (ULONG)shortFile.size(), &t.t));
    EXPECT_FALSE(MakeGreyCurve16(&ctx, shortFile.data(), (ULONG)shortFile.size(), &t.t));
    EXPECT_FALSE(MakeBlackTable(&ctx, nullptr, 0, &t.t));

    // G of 0 (P0 0 at intensity 50) and below 0 count as missing.
    CtParams zero;
    zero.P0 = 0;
    std::vector<uint8_t> f0 = ReaderCopy(MakeCtFile(zero));
    EXPECT_FALSE(MakeBlackTable(&ctx, f0.data(), (ULONG)f0.size(), &t.t));
    CtParams big;
    big.P0 = 65535;
    std::vector<uint8_t> fb = ReaderCopy(MakeCtFile(big));
    ctx.BlackIntensity = 200;
    EXPECT_FALSE(MakeBlackTable(&ctx, fb.data(), (ULONG)fb.size(), &t.t));

    // Every parameter 0xFFFF, with the settings at their extremes: built, in range of the tables.
    CtParams all;
    all.P0 = all.blackPrint = all.m = all.wC = all.wM = all.wY = all.boostPeak = all.boostDiv = 0xFFFF;
    std::vector<uint8_t> fa = ReaderCopy(MakeCtFile(all, [](int, int, int, int) { return (uint8_t)255; }));
    for (WORD intensity : {0, 50, 100, 65535})
        for (WORD blackPrint : {0, 100, 65535}) {
            SCOPED_TRACE(testing::Message() << intensity << " " << blackPrint);
            ctx.BlackIntensity = intensity;
            ctx.BlackPrint = blackPrint;
            if (!MakeBlackTable(&ctx, fa.data(), (ULONG)fa.size(), &t.t)) continue;
            EXPECT_TRUE(MakeConvertTables(&ctx, fa.data(), (ULONG)fa.size(), &t.t));
            for (int p = 0; p < CT_INKS; p++) EXPECT_LE(t.point[p], 255);
        }
}

TEST(ColourTableGrey16, GreyCurveOfFamily16)
{
    std::vector<uint8_t> file = ReaderCopy(MakeCtFile());
    COLORTABLECTX ctx = NtCtx();
    ctx.wFamily = 16;
    ctx.PrintMethod = 1;
    auto curve = [&](SHORT dpi) {
        ctx.RasterDpi = dpi;
        Tables t;
        EXPECT_TRUE(MakeGreyCurve16(&ctx, file.data(), (ULONG)file.size(), &t.t));
        return std::vector<USHORT>(t.conv[0].begin(), t.conv[0].begin() + CT_GREY_ENTRIES);
    };
    std::vector<USHORT> fine = curve(720), coarse = curve(360);
    // Every resolution but 720 dpi takes the factor of 360 dpi.
    EXPECT_EQ(curve(300), coarse);
    EXPECT_EQ(curve(1200), coarse);
    EXPECT_NE(fine, coarse);
    for (const std::vector<USHORT>* c : {&fine, &coarse}) {
        // Black: the first knot x 64 (the black curve is 256 at grey 0).
        EXPECT_EQ((*c)[0], 64 * AnalyticCell(0, 0, 0, 0));
        // White: the top knot itself.
        EXPECT_EQ((*c)[CT_GREY_ENTRIES - 1], AnalyticCell(0, 7, 0, 0));
        for (USHORT v : *c) EXPECT_LE(v, CT_GREY_CURVE_MAX);
    }
}

TEST(DitherMatrix, EachSettingAndRotation)
{
    COLORTABLECTX ctx = NtCtx();
    BYTE m[16][16];

    ctx.Dithering = 1;
    MakeDitherMatrix(&ctx, m);
    for (auto& row : m)
        for (BYTE v : row) EXPECT_EQ(v, 127);

    // Coarse: the clustered-dot cell repeated twice in each direction.
    static const BYTE cell[8][8] = {
        {255, 249, 206, 31, 8, 1, 73, 164},     {231, 239, 198, 39, 14, 23, 64, 173},
        {181, 189, 148, 98, 48, 56, 106, 139},  {94, 85, 119, 135, 227, 219, 160, 127},
        {8, 1, 77, 169, 255, 249, 210, 35},     {19, 27, 69, 177, 235, 243, 202, 44},
        {52, 60, 110, 144, 185, 194, 152, 102}, {223, 214, 156, 123, 89, 81, 114, 131},
    };
    for (int i = 0; i < 16; i++)
        for (int j = 0; j < 16; j++) EXPECT_EQ(dot_16x16_gray[16 * i + j], cell[i % 8][j % 8]) << i << " " << j;
    // Fine: every value 1 to 255 once, and 1 twice.
    std::multiset<int> fine(bit_patterns_32, bit_patterns_32 + 256);
    EXPECT_EQ(fine.count(0), 0u);
    EXPECT_EQ(fine.count(1), 2u);
    for (int v = 2; v < 256; v++) EXPECT_EQ(fine.count(v), 1u) << v;

    struct Case {
        WORD dithering, uses;
        SHORT rotation;
        BOOL transposePhoto;
        const BYTE* pattern;
        bool transposed;
    } cases[] = {
        {2, 1, 0, TRUE, dot_16x16_gray, false},    {3, 1, 180, TRUE, bit_patterns_32, false},
        {3, 0, 0, TRUE, bit_patterns_32, true},    {3, 0, 180, TRUE, bit_patterns_32, true},
        {3, 0, 90, TRUE, bit_patterns_32, false},  {2, 0, 270, TRUE, dot_16x16_gray, false},
        {5, 0, 0, TRUE, bit_patterns_32, true},    {3, 0, 0, FALSE, bit_patterns_32, false},
        {2, 0, 180, FALSE, dot_16x16_gray, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dithering << " " << c.uses << " " << c.rotation << " "
                                        << c.transposePhoto);
        ctx.Dithering = c.dithering;
        ctx.DriverUses = c.uses;
        ctx.sRotation = c.rotation;
        ctx.bTransposePhoto = c.transposePhoto;
        MakeDitherMatrix(&ctx, m);
        for (int i = 0; i < 16; i++)
            for (int j = 0; j < 16; j++)
                EXPECT_EQ(m[i][j], c.transposed ? c.pattern[16 * j + i] : c.pattern[16 * i + j]);
    }

    // Error diffusion, and a rotation outside the four angles, leave the matrix as it is.
    std::memset(m, 9, sizeof m);
    ctx.Dithering = 257;
    MakeDitherMatrix(&ctx, m);
    ctx.Dithering = 3;
    ctx.sRotation = 45;
    MakeDitherMatrix(&ctx, m);
    for (auto& row : m)
        for (BYTE v : row) EXPECT_EQ(v, 9);
}

}  // namespace
