// The character commands of the three forms with their caches (size,
// direction, slant, the HP-GL/2 font states), the glyph measures and the
// Shift-JIS helpers.
#include "tests/render/text_fixture.h"

namespace {

const int kRowNative = 0;    // family 0, native text
const int kRowHpgl = 1;      // family 4, HP-GL/2
const int kRowHpgl16 = 45;   // family 16, HP-GL/2 with PJL
const int kRowPenless = 25;  // family 2, HP-GL/2
const int kRowCoord5080 = 26;

TEST_F(TextTest, SizeCommandsInHundredthsWithTheNarrowSingleByteRule)
{
    struct {
        int row;
        LONG res;
        LONG w, h;
        BOOL kanji;
        const char* expect;
    } cases[] = {
        // ch = ((S x h x 254 / R) / 10 + 5) / 10 hundredths of a centimetre
        {kRowHpgl, 254, 65, 64, FALSE, "SI0.65,0.64;"},
        {kRowHpgl, 600, 300, 299, FALSE, "SI1.27,1.27;"},  // 1270 + 5 and 1265.8 + 5 both end at 127
        {kRowHpgl, 254, 100, 100, TRUE, "SI1,1;"},         // no 86 % in HP-GL/2
        // families 16 and 2: a single-byte width counts a third: ((S x w x 508 / R / 10 / 3) + 5) / 10
        {kRowHpgl16, 254, 65, 64, FALSE, "SI0.43,0.64;"},
        {kRowPenless, 254, 100, 64, FALSE, "SI0.67,0.64;"},
        {kRowHpgl16, 254, 65, 64, TRUE, "SI0.65,0.64;"},  // two-byte characters take the plain rule
    };
    for (const auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        s.res = c.res;
        Setup(s);
        ps_alphascale(pdev, c.w, c.h, c.kanji);
        ps_alphascale(pdev, c.w, c.h, c.kanji);  // the same size again writes nothing
        EXPECT_BYTES(Out(), c.expect) << c.row << " " << c.w << "x" << c.h;
    }
}

TEST_F(TextTest, SizeCommandsOfTheNativeFormsShrinkTheLargerKanjiSize)
{
    struct {
        int row;
        ULONG flags;
        SHORT scale;
        LONG w, h;
        BOOL kanji;
        std::string expect;
    } cases[] = {
        {kRowNative, 0, 100, 65, 64, FALSE, "S64,65,"},
        {kRowNative, 0, 100, 100, 100, TRUE, "S86,100,"},  // the height is not below the width: it shrinks
        {kRowNative, 0, 100, 100, 80, TRUE, "S80,86,"},
        {kRowCoord5080, 0, 100, 65, 64, FALSE, "S1280,1300,"},  // family 5 counts 1/5080 inch
        // binary: h' = h x S / 100, w' = w x S / 100 after the 86 %
        {kRowNative, OF_Binary, 50, 65, 64, FALSE, std::string("\x02\x00\x20\x00\x20", 5)},
        {kRowNative, OF_Binary, 50, 100, 80, TRUE, std::string("\x02\x00\x28\x00\x2B", 5)},
        {kRowNative, OF_Binary, 100, 40000, 40000, FALSE, std::string("\x02\x7F\xFF\x7F\xFF", 5)},
    };
    for (const auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        s.flagsSet = c.flags;
        s.scale = c.scale;
        Setup(s);
        ps_alphascale(pdev, c.w, c.h, c.kanji);
        ps_alphascale(pdev, c.w, c.h, c.kanji);
        EXPECT_BYTES(Out(), c.expect) << c.row << " " << c.w << "x" << c.h;
    }
    // the binary cache holds the scaled sizes: two sizes that scale alike write once
    VecSpec s;
    s.flagsSet = OF_Binary;
    s.scale = 50;
    Setup(s);
    ps_alphascale(pdev, 65, 64, FALSE);
    ps_alphascale(pdev, 64, 65, FALSE);
    EXPECT_EQ(Out().size(), 5u);
}

TEST_F(TextTest, DirectionAndSlantCommands)
{
    struct {
        int row;
        ULONG flags;
        LONG tenths;
        BOOL italic;
        std::string expect;
    } cases[] = {
        {kRowHpgl, 0, 1800, TRUE, "DI-100,0SL0.21"},
        // 900 tenths x pi / 1800 in single precision reaches a sine of exactly 1
        {kRowHpgl, 0, 900, TRUE, "DI0,100SL0.21"},
        {kRowHpgl, 0, 450, TRUE, "DI70,70SL0.21"},
        {kRowNative, 0, 900, TRUE, "R900,I54,"},
        {kRowNative, OF_Binary, 900, TRUE, std::string("\x03\x00\x23\x28\x08\x00\x36", 7)},  // 9000 hundredths
        {kRowNative, OF_Binary, 3599, TRUE, std::string("\x03\x00\x8C\x96\x08\x00\x36", 7)},
    };
    for (const auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        s.flagsSet = c.flags;
        Setup(s);
        ps_alpharotate(pdev, c.tenths);
        ps_alpharotate(pdev, c.tenths);
        ps_alphaitalic(pdev, c.italic);
        ps_alphaitalic(pdev, c.italic);
        EXPECT_BYTES(Out(), c.expect) << c.row << " " << c.tenths;
    }
    // the caches start at 0 after the first header: upright, upright slant write nothing; then back off
    std::string off[3] = {"DI100,0SL0", "R0,I0,", std::string("\x03\x00\x00\x00\x08\x00\x00", 7)};
    int rows[3] = {kRowHpgl, kRowNative, kRowNative};
    ULONG flags[3] = {0, 0, OF_Binary};
    for (int i = 0; i < 3; i++) {
        VecSpec s;
        s.row = rows[i];
        s.flagsSet = flags[i];
        Setup(s);
        ps_alpharotate(pdev, 0);
        ps_alphaitalic(pdev, FALSE);
        EXPECT_BYTES(Out(), "");
        ps_alpharotate(pdev, 900);
        ps_alphaitalic(pdev, TRUE);
        ClearOut();
        ps_alpharotate(pdev, 0);
        ps_alphaitalic(pdev, FALSE);
        EXPECT_BYTES(Out(), off[i]);
    }
}

TEST_F(TextTest, FontSelectionFromEveryStateToEveryKind)
{
    struct {
        int row;
        const char* standard;
    } families[] = {{kRowHpgl, "SD1,11SSLM0"}, {kRowHpgl16, "SD1,0SSLM0"}, {kRowPenless, "SD1,0SSLM0"}};
    for (const auto& f : families) {
        for (LONG from = 0; from < 3; from++)
            for (LONG to = 0; to < 3; to++) {
                VecSpec s;
                s.row = f.row;
                Setup(s);
                ps_selectfont(pdev, from == TEXTFONT_STANDARD ? TEXTFONT_KANA : TEXTFONT_STANDARD);
                ps_selectfont(pdev, from);
                ClearOut();
                ps_selectfont(pdev, to);
                ps_selectfont(pdev, to);
                const char* want = to == from                 ? ""
                                   : to == TEXTFONT_ALTERNATE ? "SALM1"
                                   : to == TEXTFONT_KANA      ? "SD1,43SSLM0"
                                                              : f.standard;
                EXPECT_BYTES(Out(), want) << f.row << " from " << from << " to " << to;
                ULONG bits = pdev->cgs.flDraw & (FLDRAW_FONT_ALT | FLDRAW_FONT_43);
                EXPECT_EQ(bits, to == TEXTFONT_ALTERNATE ? FLDRAW_FONT_ALT : to == TEXTFONT_KANA ? FLDRAW_FONT_43 : 0u);
            }
    }
}

TEST_F(TextTest, HipotAndTheDirectionOfTheTransformedAscender)
{
    EXPECT_EQ(iHipot(0, -5), 5);
    EXPECT_EQ(iHipot(-7, 0), 7);
    EXPECT_EQ(iHipot(3, 4), 5);
    EXPECT_EQ(iHipot(1, 1), 1);
    EXPECT_EQ(iHipot(-1280, 0), 1280);

    Setup();
    // counter-clockwise as seen on the page; the engine's font transform turns the baseline
    LONG angles[] = {0, 300, 450, 900, 1350, 1800, 2700, 3150};
    for (LONG a : angles) {
        FONTOBJ* f = Font(100, a);
        GLYPHPOS gp{KvEngGlyphOf(u'H'), nullptr, {0, 0}};
        SIZEL size;
        LONG angle = -1, descent = -1;
        ASSERT_TRUE(GetPointSize(pdev, f, &gp, FONTOBJ_pxoGetXform(f), &size, &angle, &descent));
        EXPECT_EQ(angle, a);
        EXPECT_EQ(size.cx, 65) << a;  // the advance, rounded to dots
        EXPECT_EQ(size.cy, 80) << a;  // the ascender
        EXPECT_EQ(descent, 20) << a;
    }
    // a glyph that cannot be had
    FONTOBJ* f = Font(100);
    KvEngTextFailGlyph(FO_GLYPHBITS, u'H');
    GLYPHPOS gp{KvEngGlyphOf(u'H'), nullptr, {0, 0}};
    SIZEL size;
    LONG angle, descent;
    EXPECT_FALSE(GetPointSize(pdev, f, &gp, FONTOBJ_pxoGetXform(f), &size, &angle, &descent));
}

TEST(TextDbcs, KatakanaBytesAndRotationClasses)
{
    for (UINT c = 0; c < 0x200; c++) EXPECT_EQ(_ismbbkana(c), c >= 0xA1 && c <= 0xDF) << c;
    // class 1: ideographic comma and full stops; class 2: the 34 bars, brackets and arrows
    int counts[4] = {0, 0, 0, 0};
    for (UINT c = 0x8100; c <= 0x81FF; c++) counts[CheckDBCSRotate(c)]++;
    EXPECT_EQ(counts[DBCS_TURN_BACK], 4);
    EXPECT_EQ(counts[DBCS_UPRIGHT], 34);
    EXPECT_EQ(CheckDBCSRotate(0x8141), DBCS_TURN_BACK);
    EXPECT_EQ(CheckDBCSRotate(0x8144), DBCS_TURN_BACK);
    EXPECT_EQ(CheckDBCSRotate(0x8145), DBCS_TURN);
    for (UINT c : {0x8150u, 0x815Bu, 0x8160u, 0x8169u, 0x817Au, 0x8181u, 0x81A8u, 0x81ACu})
        EXPECT_EQ(CheckDBCSRotate(c), DBCS_UPRIGHT) << std::hex << c;
    for (UINT c : {0x814Fu, 0x8152u, 0x8168u, 0x817Bu, 0x81ADu, 0x82A0u, 0x889Fu})
        EXPECT_EQ(CheckDBCSRotate(c), DBCS_TURN) << std::hex << c;
}

TEST(TextDbcs, JisCodesOfShiftJisCodes)
{
    struct {
        UINT sjis, jis;
    } cases[] = {
        {0x889F, 0x3021},
        {0x8140, 0x2121},
        {0x82A0, 0x2422},
        {0x815B, 0x213C},
        {0x9FFC, 0x5E7E},
        {0xE040, 0x5F21},
        {0xEAA4, 0x7426},
        {0xEFFC, 0x7E7E},
        // no JIS code: a lead or trail byte out of range, or a row past 94
        {0x8000, 0},
        {0x817F, 0},
        {0x81FD, 0},
        {0xA0A0, 0},
        {0xF040, 0},
        {0xFA40, 0},
        {0x41, 0},
        {0x1889F, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(_mbcjmstojis(c.sjis), c.jis) << std::hex << c.sjis;
}

}  // namespace
