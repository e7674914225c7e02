// Band rotation and the row shifter: the examples, every single pixel of a
// block against the definition of the turns, whole 16 x 16 images turned
// through blocks the way the plane output places them (90 then 270 and 180
// twice give the image back), and the full-ink shortcut.
#include <gtest/gtest.h>

#include <cstring>

#include "back_fixture.h"
#include "render/raster/rotate.h"

namespace {

TEST(BandRotation, TopBitOfLineZero)
{
    BYTE block[ROTATE_BLOCK] = {0x80};
    BYTE r90[ROTATE_BLOCK], r270[ROTATE_BLOCK];
    const BYTE* p90 = Rotate90(block, r90);
    const BYTE* p270 = Rotate270(block, r270);
    EXPECT_EQ(p90, r90);
    EXPECT_EQ(p270, r270);
    BYTE want90[ROTATE_BLOCK] = {}, want270[ROTATE_BLOCK] = {};
    want90[15] = 0x80;
    want270[0] = 0x01;
    EXPECT_EQ(Hex(r90, ROTATE_BLOCK), Hex(want90, ROTATE_BLOCK));
    EXPECT_EQ(Hex(r270, ROTATE_BLOCK), Hex(want270, ROTATE_BLOCK));
}

// Each of the 128 pixels alone lands on exactly the bit the turn defines.
TEST(BandRotation, EveryPixelOfABlock)
{
    for (int k = 0; k < 8; k++)
        for (int c = 0; c < 16; c++) {
            BYTE block[ROTATE_BLOCK] = {};
            block[2 * k + c / 8] = (BYTE)(0x80 >> (c % 8));
            BYTE want90[ROTATE_BLOCK] = {}, want270[ROTATE_BLOCK] = {};
            want90[15 - c] = (BYTE)(0x80 >> k);
            want270[c] = (BYTE)(0x01 << k);
            BYTE r[ROTATE_BLOCK];
            EXPECT_EQ(Hex(Rotate90(block, r), ROTATE_BLOCK), Hex(want90, ROTATE_BLOCK)) << k << "," << c;
            EXPECT_EQ(Hex(Rotate270(block, r), ROTATE_BLOCK), Hex(want270, ROTATE_BLOCK)) << k << "," << c;
        }
}

TEST(BandRotation, FullInkBlockIsReturnedAsItIs)
{
    BYTE block[ROTATE_BLOCK];
    std::memset(block, 0xFF, sizeof block);
    BYTE r[ROTATE_BLOCK] = {};
    EXPECT_EQ(Rotate90(block, r), block);
    EXPECT_EQ(Rotate270(block, r), block);
    for (BYTE b : r) EXPECT_EQ(b, 0);  // the result was not touched
    block[9] = 0xFE;
    EXPECT_EQ(Rotate90(block, r), r);
}

// A 16 x 16 image: 16 lines of 2 bytes.
typedef std::vector<BYTE> Image16;
int Pixel(const Image16& im, int line, int col) { return GetBit(&im[2 * line], col); }

// Turns an image through two blocks of 8 lines, each turned row's byte placed
// as the plane output places it: at 90 degrees the block of lines 0-7 gives
// the first byte of a turned row, at 270 degrees the last.
Image16 TurnImage(const Image16& im, bool b90)
{
    Image16 out(32, 0);
    for (int n = 0; n < 2; n++) {
        BYTE block[ROTATE_BLOCK], r[ROTATE_BLOCK];
        std::memcpy(block, &im[16 * n], ROTATE_BLOCK);
        const BYTE* t = b90 ? Rotate90(block, r) : Rotate270(block, r);
        int column = b90 ? n : 1 - n;
        for (int j = 0; j < 16; j++) out[2 * j + column] = t[j];
    }
    return out;
}

TEST(BandRotation, ImagesTurnAndTurnBack)
{
    std::mt19937 rng(3);
    for (int t = 0; t < 200; t++) {
        Image16 im(32);
        for (BYTE& b : im) b = (BYTE)rng();
        if (t == 1) std::fill(im.begin(), im.begin() + 16, 0xFF);  // one full-ink block
        Image16 t90 = TurnImage(im, true), t270 = TurnImage(im, false);
        for (int j = 0; j < 16; j++)
            for (int i = 0; i < 16; i++) {
                // Against the clock: turned row j is column 15 - j; with the clock: row j is column j from the bottom.
                ASSERT_EQ(Pixel(t90, j, i), Pixel(im, i, 15 - j));
                ASSERT_EQ(Pixel(t270, j, i), Pixel(im, 15 - i, j));
            }
        EXPECT_EQ(TurnImage(t90, false), im);
        EXPECT_EQ(TurnImage(t270, true), im);
    }
}

TEST(BandRotation, Rotate180Examples)
{
    BackJob job;
    SetUpBackJob(&job, BackSettings{.cx = 64});
    struct Case {
        std::vector<BYTE> row;
        const char* want;
    } cases[] = {
        {{0x01, 0x80}, "01 80"},
        {{0xD3}, "CB"},
        {{0xF9}, "9F"},
        {{0x12, 0x34, 0x56}, "6A 2C 48"},
    };
    for (const Case& c : cases) {
        BYTE* r = Rotate180(&job.ctx, c.row.data(), (LONG)c.row.size());
        EXPECT_EQ(r, job.ctx.pRowBuffer);
        EXPECT_EQ(Hex(r, c.row.size()), c.want);
    }
    job.rowBuffer[0] = 0x5A;
    BYTE one = 0x01;
    EXPECT_EQ(Rotate180(&job.ctx, &one, 0), job.ctx.pRowBuffer);
    EXPECT_EQ(job.rowBuffer[0], 0x5A);
}

TEST(BandRotation, Rotate180TwiceIsTheRow)
{
    BackJob job;
    SetUpBackJob(&job, BackSettings{.cx = 2400});
    std::mt19937 rng(4);
    for (int t = 0; t < 50; t++) {
        std::vector<BYTE> row = RandomRow(rng, 2400, (RowKind)(t % ROW_KINDS), true);
        std::vector<BYTE> once(job.ctx.pRowBuffer, Rotate180(&job.ctx, row.data(), 300) + 300);
        for (LONG x = 0; x < 2400; x++) ASSERT_EQ(GetBit(once.data(), x), GetBit(row.data(), 2399 - x));
        std::vector<BYTE> twice(job.ctx.pRowBuffer, Rotate180(&job.ctx, once.data(), 300) + 300);
        EXPECT_EQ(twice, row);
    }
}

TEST(BandRotation, PatternTables)
{
    for (int b = 0; b < 256; b++) EXPECT_EQ(pattern180[pattern180[b]], b);
    EXPECT_EQ(pattern90[7][0xF], 0x01010101u);
    EXPECT_EQ(pattern270[7][0xF], 0x80808080u);
    EXPECT_EQ(pattern90[0][0x1], 0x80u);  // the fourth pixel of a group: turned row 0 of the group
}

TEST(RowShift, Examples)
{
    struct Case {
        std::vector<BYTE> row;
        UINT shift;
        BOOL ones;
        const char* want;
    } cases[] = {
        {{0x01, 0x80}, 3, FALSE, "0C 00"},
        {{0x01, 0x80}, 3, TRUE, "0C 07"},
        {{0xFF}, 7, FALSE, "80"},
        {{0x00}, 1, TRUE, "01"},
        {{0x12, 0x34, 0x56}, 4, FALSE, "23 45 60"},
        {{0x12, 0x34}, 0, TRUE, "12 34"},  // outside 1-7: unchanged
        {{0x12, 0x34}, 8, TRUE, "12 34"},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> row = c.row;
        ShiftImage(row.data(), (LONG)row.size(), c.shift, c.ones);
        EXPECT_EQ(Hex(row.data(), row.size()), c.want);
    }
}

// A turned row of 13 pixels with its 3 padding bits at the start comes out
// with them at the end.
TEST(RowShift, MovesTurnedPaddingToTheEnd)
{
    const LONG cx = 13;
    std::vector<BYTE> row = {0x1F, 0x5A};  // 3 padding bits 000, then 1 1111 0101 1010
    ShiftImage(row.data(), 2, 8 - cx % 8, FALSE);
    EXPECT_EQ(Hex(row.data(), 2), "FA D0");
}

}  // namespace
