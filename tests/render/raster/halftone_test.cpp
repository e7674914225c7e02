// The halftone band renderer: nearest-below sampling, the dither test at its
// edges, the raster operations on a set band, the mask and its row order,
// every source format, clipping into the band, the results of refused calls,
// and the reverse-Polish evaluator.
#include <gtest/gtest.h>

#include <string>

#include "render/raster/bandrop.h"
#include "render/raster/halftone.h"
#include "tests/render/raster/blt_rig.h"

namespace {

// A one-row 8-bit source of grey palette indexes.
KVENG_BITMAP* GreyRow(const std::vector<BYTE>& greys) { return BltBitmap(BMF_8BPP, (LONG)greys.size(), 1, {greys}); }

// Draws one row of plane 0 as text, '#' for ink and '.' for none. The row number counts from the
// top of the band, not of the page, so a band starting at page row 10 shows that row as y = 0.
std::string Row(const BltRig& rig, LONG y, LONG cx)
{
    std::string s;
    for (LONG x = 0; x < cx; x++) s += rig.Bit(0, x, y) ? '#' : '.';
    return s;
}

TEST(HalfTone, NearestBelowSampling)
{
    // Palette index and grey level are the same here: 0 is black and inks, 255 is white and leaves
    // the paper bare.
    BltXlate grey = BltXlate::Grey(256);
    // 2 x 2 into 5 x 5: columns 0-1 and rows 0-1 from the first source pixel.
    KVENG_BITMAP* two = BltBitmap(BMF_8BPP, 2, 2, {{0, 255}, {255, 0}});
    // The expected split follows pixel centres: column x takes source column (2x + 1) * 2 / 10
    // rounded down. x = 1 gives 6/10, so 0; x = 2 gives 10/10, so 1. Plain x * 2 / 5 would still
    // give 0 at x = 2 and move the edge.
    BltRig rig(1, 1, 1, 16, 8);
    BltCall c{{0, 0, 5, 5}, {0, 0, 2, 2}};
    c.xlate = &grey.xo;
    // The result is the height of the source rectangle, 2, and not the five rows drawn.
    EXPECT_EQ(BltDraw(HalfToneToDevice, rig, two, c), 2);
    const char* expected[] = {"##...", "##...", "..###", "..###", "..###"};
    for (int y = 0; y < 5; y++) EXPECT_EQ(Row(rig, y, 5), expected[y]) << y;
    KvEngReleaseBitmap(two);

    // A 4-pixel row into 2 pixels shows source pixels 1 and 3.
    for (auto& row :
         std::vector<std::pair<std::vector<BYTE>, std::string>>{{{255, 0, 255, 0}, "##"}, {{0, 255, 0, 255}, ".."}}) {
        // The two rows are complements of each other. Taking source pixels 0 and 2, or blending
        // neighbours, could not give full ink for the first and none for the second.
        BltRig r2(1, 1, 1, 16, 1);
        KVENG_BITMAP* four = GreyRow(row.first);
        BltCall c2{{0, 0, 2, 1}, {0, 0, 4, 1}};
        c2.xlate = &grey.xo;
        EXPECT_EQ(BltDraw(HalfToneToDevice, r2, four, c2), 1);
        EXPECT_EQ(Row(r2, 0, 2), row.second);
        KvEngReleaseBitmap(four);
    }
}

TEST(HalfTone, DitherTestAtItsEdges)
{
    BltXlate grey = BltXlate::Grey(256);
    struct Case {
        BYTE grey;
        // Ink is set only where the grey is strictly below the threshold: 126 < 127 inks, while
        // 127 itself stays white.
        bool inkAtNone;  // threshold 127 everywhere
    } cases[] = {{127, false}, {126, true}, {0, true}, {255, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.grey);
        // The single source row is stretched over 16 rows of 16 columns, so the draw meets each
        // cell of the 16 x 16 matrix once.
        KVENG_BITMAP* src = GreyRow(std::vector<BYTE>(16, c.grey));
        BltRig rig(1, 1, 1, 16, 16);
        BltCall call{{0, 0, 16, 16}, {0, 0, 16, 1}};
        call.xlate = &grey.xo;
        ASSERT_EQ(BltDraw(HalfToneToDevice, rig, src, call), 1);
        for (LONG y = 0; y < 16; y++)
            for (LONG x = 0; x < 16; x++) ASSERT_EQ(rig.Bit(0, x, y), c.inkAtNone) << x << " " << y;
        // With the fine pattern (thresholds 1 to 255) 0 always inks and 255 never does.
        if (c.grey == 0 || c.grey == 255) {
            // Cell 0 is raised from 0 to 1 because the test is strict: at a threshold of 0 even
            // black would not be below it and would leave a hole. At the other end 255 is not
            // below the highest threshold, 255, so white stays bare.
            for (int i = 0; i < 256; i++) rig.pdev->DitherMatrix[i / 16][i % 16] = (BYTE)(i ? i : 1);
            ASSERT_EQ(BltDraw(HalfToneToDevice, rig, src, call), 1);
            for (LONG y = 0; y < 16; y++)
                for (LONG x = 0; x < 16; x++) ASSERT_EQ(rig.Bit(0, x, y), c.grey == 0) << x << " " << y;
        }
        KvEngReleaseBitmap(src);
    }
}

TEST(HalfTone, OperationsOnASetBand)
{
    BltXlate grey = BltXlate::Grey(256);
    // Against the threshold 127 the four greys are equal, below, above and above, so only the
    // second pixel inks under a plain copy. The first one separates the operations that treat
    // equality differently.
    KVENG_BITMAP* src = GreyRow({127, 0, 255, 200});
    // Band bit set everywhere; the threshold 127.
    struct Case {
        // Each row starts fully inked, so a '.' in the expected text means the operation cleared
        // that pixel, and a '#' means it either set the bit or left it alone. Remove ink gives
        // "##.." because it clears only where the grey is above the threshold, and the equal pixel
        // keeps its ink.
        const char* what;
        ULONG rop;
        ULONG flags;
        const BYTE* colour;
        std::string row;  // of the four pixels
    } cases[] = {
        {"copy clears where u equals the threshold", 0x00CC0020u, 0, nullptr, ".#.."},
        {"remove ink keeps it there", 20, 0, nullptr, "##.."},
        {"add ink never clears", 19, 0, nullptr, "####"},
        {"and of the source is add ink", 0x008800C6u, 0, nullptr, "####"},
        {"keep", 22, 0, nullptr, "####"},
        {"an unknown code draws as copy", 0x12345678u, 0, nullptr, ".#.."},
        {"flagged 0x66 (DSx) of an ink band", 0x66, FS_ROPBACKGROUND, nullptr, ".#.."},
        {"flagged ROP3 not in the table: copy", 0x99, FS_ROPBACKGROUND, nullptr, ".#.."},
        {"flagged 0xFF (1): white", 0xFF, FS_ROPBACKGROUND, nullptr, "...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig for each case keeps the result of one operation from becoming the
        // destination of the next.
        BltRig rig(1, 1, 1, 8, 1);
        rig.planes[0][0] = 0xFF;
        BltCall call{{0, 0, 4, 1}, {0, 0, 4, 1}};
        call.xlate = &grey.xo;
        // Both operations get the same code, so the outcome does not depend on which of the two is
        // chosen for a pixel.
        call.rop1 = call.rop2 = c.rop;
        call.flags = c.flags;
        call.colour = c.colour;
        ASSERT_EQ(BltDraw(HalfToneToDevice, rig, src, call), 1);
        EXPECT_EQ(Row(rig, 0, 4), c.row);
    }
    KvEngReleaseBitmap(src);

    // DSx over a band of ink and no ink: the plane values combined by exclusive or.
    KVENG_BITMAP* pairs = GreyRow({0, 0, 255, 255});
    BltRig rig(1, 1, 1, 8, 1);
    // 0xA0 is ink, none, ink, none from the left, which together with two black and two white
    // source pixels covers the four combinations. Ink counts as 0 and bare paper as 255, so equal
    // values give 0, which is ink: "#..#". Reading ink as 1 would give the opposite, ".##.".
    rig.planes[0][0] = 0xA0;
    BltCall call{{0, 0, 4, 1}, {0, 0, 4, 1}};
    call.xlate = &grey.xo;
    call.rop1 = call.rop2 = 0x66;
    call.flags = FS_ROPBACKGROUND;
    ASSERT_EQ(BltDraw(HalfToneToDevice, rig, pairs, call), 1);
    EXPECT_EQ(Row(rig, 0, 4), "#..#");
    KvEngReleaseBitmap(pairs);
}

TEST(HalfTone, PatternInvertOfAWhiteBrushInvertsTheBand)
{
    BltXlate grey = BltXlate::Grey(256);
    KVENG_BITMAP* src = GreyRow(std::vector<BYTE>(8, 0));
    BltRig rig(1, 1, 1, 8, 2);
    // Two different bytes show that each band row is inverted on its own: 0xA5 becomes 0x5A and
    // 0x0F becomes 0xF0. The all-black source must have no influence, since a copy of it would
    // leave 0xFF in both rows.
    rig.planes[0][0] = 0xA5;
    rig.planes[0][1] = 0x0F;
    const BYTE white[3] = {255, 255, 255};
    BltCall call{{0, 0, 8, 2}, {0, 0, 8, 1}};
    call.xlate = &grey.xo;
    // 0x5A is the destination combined with the pattern by exclusive or. The pattern is the brush
    // colour, and with 255 in every component the exclusive or flips each plane value.
    call.rop1 = call.rop2 = 0x5A;
    call.flags = FS_ROPBACKGROUND | FS_ROPFOREGROUND;
    call.colour = white;
    ASSERT_EQ(BltDraw(HalfToneToDevice, rig, src, call), 1);
    EXPECT_EQ(rig.planes[0][0], 0x5A);
    EXPECT_EQ(rig.planes[0][1], 0xF0);
    KvEngReleaseBitmap(src);
}

TEST(HalfTone, MaskChoosesTheOperationOnlyInTheSourceRowOrder)
{
    BltXlate grey = BltXlate::Grey(256);
    KVENG_BITMAP* src = BltBitmap(BMF_8BPP, 8, 2, {std::vector<BYTE>(8, 0), std::vector<BYTE>(8, 0)});
    KVENG_BITMAP* mask = BltBitmap(BMF_1BPP, 8, 2, {{0xF0}, {0x3C}});
    // Rows top-down in memory without the top-down flag: the other row order.
    KVENG_BITMAP* maskTopDown = BltBitmap(BMF_1BPP, 8, 2, {{0xF0}, {0x3C}}, TRUE);
    maskTopDown->so.fjBitmap = 0;
    // Where the mask is 0 the destination stays (background 0xAA: keep); where 1 the source is copied.
    BltRig rig(1, 1, 1, 8, 2);
    // The two outer bits fall on different sides of the mask byte 0xF0. The left one lies under
    // the copy and is inked anyway; the right one lies under keep and must survive, which gives
    // the last '#' of "####...#".
    rig.planes[0][0] = 0x81;
    BltCall call{{0, 0, 8, 2}, {0, 0, 8, 2}};
    call.xlate = &grey.xo;
    call.rop1 = 22;
    call.rop2 = 0x00CC0020u;
    call.mask = mask;
    ASSERT_EQ(BltDraw(HalfToneToDevice, rig, src, call), 2);
    EXPECT_EQ(Row(rig, 0, 8), "####...#");
    EXPECT_EQ(Row(rig, 1, 8), "..####..");
    // A mask whose row order differs from the source's is ignored: rop1 everywhere.
    BltRig other(1, 1, 1, 8, 2);
    // The two codes trade places here. If the mask were still obeyed, the pixels under its 1 bits
    // would be kept blank, so two full rows show that it had no say.
    call.mask = maskTopDown;
    call.rop1 = 0x00CC0020u;
    call.rop2 = 22;
    ASSERT_EQ(BltDraw(HalfToneToDevice, other, src, call), 2);
    EXPECT_EQ(Row(other, 0, 8), "########");
    EXPECT_EQ(Row(other, 1, 8), "########");
    // A mask point: the mask pixel of source pixel (0, 0) is mask pixel (2, 1).
    BltRig shifted(1, 1, 1, 8, 2);
    call.mask = mask;
    call.rop1 = 22;
    call.rop2 = 0x00CC0020u;
    // Band row 0 now reads mask row 1, 0x3C, from its third bit on, which gives 1111 and then
    // zeros. Band row 1 would need mask row 2 of a two-row mask, and nothing is copied there.
    call.ptlMask = POINTL{2, 1};
    ASSERT_EQ(BltDraw(HalfToneToDevice, shifted, src, call), 2);
    EXPECT_EQ(Row(shifted, 0, 8), "####....");
    EXPECT_EQ(Row(shifted, 1, 8), "........");
    KvEngReleaseBitmap(src);
    KvEngReleaseBitmap(mask);
    KvEngReleaseBitmap(maskTopDown);
}

TEST(HalfTone, EveryFormatAtItsOwnSize)
{
    // One row of four pixels: black, white, black, dark grey (ink), in each format.
    struct Case {
        // The palette flag picks a lookup table for the source; without it the pixel holds its own
        // colour, and the trivial flag settles the byte order. In the 16-bit row 0x21, 0x04 is the
        // little-endian word 0x0421, which is 1 in each of the three 5-bit fields.
        const char* what;
        ULONG format;
        std::vector<BYTE> row;
        bool palette;
        bool trivial;
    } cases[] = {
        {"1 bpp", BMF_1BPP, {0x40}, true, false},
        {"4 bpp", BMF_4BPP, {0x0F, 0x01}, true, false},
        {"8 bpp", BMF_8BPP, {0, 15, 0, 1}, true, false},
        {"16 bpp", BMF_16BPP, {0, 0, 0xFF, 0x7F, 0, 0, 0x21, 0x04}, false, true},
        {"24 bpp trivial", BMF_24BPP, {0, 0, 0, 255, 255, 255, 0, 0, 0, 40, 40, 40}, false, true},
        {"24 bpp in red, green, blue", BMF_24BPP, {0, 0, 0, 255, 255, 255, 0, 0, 0, 40, 40, 40}, false, false},
        {"32 bpp", BMF_32BPP, {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 40, 40, 40, 0}, false, true},
    };
    BltXlate pal({0x000000u, 0x282828u});
    pal.xo.cEntries = 2;
    BltXlate pal16 = BltXlate::Grey(16);
    // Index 1 becomes the dark grey 40, well below the threshold 127, so the 4-bit and 8-bit rows
    // end in ink just as the direct colour rows do.
    pal16.colours[1] = 0x282828u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KVENG_BITMAP* src = BltBitmap(c.format, 4, 1, {c.row});
        BltRig rig(1, 1, 1, 8, 1);
        BltXlate trivial;
        BltXlate rgbOrder;
        // Clearing the flags takes away the trivial marking. A 24-bit source is still accepted
        // then, only with its bytes read in the other order.
        rgbOrder.xo.flXlate = 0;
        BltCall call{{0, 0, 4, 1}, {0, 0, 4, 1}};
        if (c.palette) {
            if (c.format == BMF_1BPP) {
                // Bit 1 white, bit 0 black.
                static BltXlate mono({0x000000u, 0xFFFFFFu});
                call.xlate = &mono.xo;
            } else {
                call.xlate = &pal16.xo;
            }
        } else {
            call.xlate = c.trivial ? &trivial.xo : &rgbOrder.xo;
        }
        ASSERT_EQ(BltDraw(HalfToneToDevice, rig, src, call), 1);
        EXPECT_EQ(Row(rig, 0, 4), "#.##");
        KvEngReleaseBitmap(src);
    }
    // 24-bit bytes are blue, green, red under a trivial translation, else red, green, blue:
    // pure red (grey 79) or pure blue (grey 31) against the threshold 50.
    for (bool trivial : {true, false}) {
        KVENG_BITMAP* px = BltBitmap(BMF_24BPP, 1, 1, {{0, 0, 255}});
        BltRig rig(1, 1, 1, 8, 1);
        // 50 lies between the two greys, so red stays bare and blue inks. The rig's own threshold
        // of 127 would ink both and hide the byte order.
        std::memset(rig.pdev->DitherMatrix, 50, sizeof rig.pdev->DitherMatrix);
        BltXlate order;
        if (!trivial) order.xo.flXlate = 0;
        BltCall call{{0, 0, 1, 1}, {0, 0, 1, 1}};
        call.xlate = &order.xo;
        ASSERT_EQ(BltDraw(HalfToneToDevice, rig, px, call), 1);
        EXPECT_EQ(rig.Bit(0, 0, 0), trivial ? 0 : 1) << trivial;
        KvEngReleaseBitmap(px);
    }
    // Source bit 1 draws under code 17, bit 0 leaves the band.
    KVENG_BITMAP* bits = BltBitmap(BMF_1BPP, 4, 1, {{0xA0}});
    // Both palette entries are black, so a copy would ink all four pixels. The blanks in "#.#."
    // can only come from code 17 looking at the source bits, 1010, and not at their colours.
    static BltXlate black({0x000000u, 0x000000u});
    BltRig rig(1, 1, 1, 8, 1);
    BltCall call{{0, 0, 4, 1}, {0, 0, 4, 1}};
    call.xlate = &black.xo;
    call.rop1 = call.rop2 = 17;
    ASSERT_EQ(BltDraw(HalfToneToDevice, rig, bits, call), 1);
    EXPECT_EQ(Row(rig, 0, 4), "#.#.");
    KvEngReleaseBitmap(bits);
}

TEST(HalfTone, ClipBandAndRefusedCalls)
{
    BltXlate grey = BltXlate::Grey(256);
    KVENG_BITMAP* src = BltBitmap(BMF_8BPP, 4, 4, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    // The band is page rows 10-13; the clip cuts column 0.
    BltRig rig(1, 1, 1, 8, 4, 0, 10);
    RECTL clip = {1, 0, 100, 100};
    // The target covers page rows 8 to 11, of which only 10 and 11 lie in the band, so rig rows 0
    // and 1 are inked and row 2 stays empty. The result is still 4, the source height, since
    // clipping does not reduce it.
    BltCall call{{0, 8, 4, 12}, {0, 0, 4, 4}};
    call.xlate = &grey.xo;
    call.clip = &clip;
    ASSERT_EQ(BltDraw(HalfToneToDevice, rig, src, call), 4);
    EXPECT_EQ(Row(rig, 0, 8), ".###....");
    EXPECT_EQ(Row(rig, 1, 8), ".###....");
    EXPECT_EQ(Row(rig, 2, 8), "........");
    // The row order flags describe one call only. Left set, they would carry the order of this
    // source and mask over to the next one.
    EXPECT_EQ(rig.pdev->flState & (FS_SRCROWORDER | FS_MASKROWORDER), 0u);

    // A target wholly outside the band is not an error: it gives 0, whereas the refused calls
    // below give -1.
    BltCall miss{{20, 0, 24, 4}, {0, 0, 4, 4}};
    miss.xlate = &grey.xo;
    EXPECT_EQ(BltDraw(HalfToneToDevice, rig, src, miss), 0);
    // The source rectangle reaches from column 2 to 6 in a bitmap only 4 wide, so the call is
    // refused as a whole and not trimmed.
    BltCall outside{{0, 10, 4, 14}, {2, 0, 6, 4}};
    outside.xlate = &grey.xo;
    EXPECT_EQ(BltDraw(HalfToneToDevice, rig, src, outside), -1);
    BltCall untranslated{{0, 10, 4, 14}, {0, 0, 4, 4}};
    EXPECT_EQ(BltDraw(HalfToneToDevice, rig, src, untranslated), -1);
    // A translation object without the table flag is no better than none for an 8-bit source,
    // whose indexes mean nothing without a palette.
    BltXlate noTable;
    noTable.xo.flXlate = 0;
    untranslated.xlate = &noTable.xo;
    EXPECT_EQ(BltDraw(HalfToneToDevice, rig, src, untranslated), -1);
    BMPEXTENT ext;
    BmpExtentOf(&ext, &src->so, nullptr, nullptr, nullptr);
    // The renderer is called directly, with a geometry and a translation that are acceptable in
    // themselves, so that the format argument 9 alone brings the refusal.
    EXPECT_EQ(HalfToneToDevice(rig.pdev, 0, 10, 4, 4, 0, 0, 4, 4, src->so.pvScan0, nullptr, 9, src->so.lDelta, 0,
                               nullptr, &grey.xo, 0x00CC0020u, 0x00CC0020u, nullptr, &ext),
              -1);
    KvEngReleaseBitmap(src);
}

TEST(BandRop, PolishTextsAndTheirEvaluation)
{
    struct Case {
        ULONG rop;
        // The operand bytes differ bit by bit so that a wrong operator or order shows in the
        // result. For 0xE2, P ^ D = 0x5A, S & 0x5A = 0x12 and D ^ 0x12 = 0x1D.
        BYTE D, S, P, r;
    } cases[] = {
        {0xE2, 0x0F, 0x33, 0x55, 0x1D},  // D ^ (S & (P ^ D))
        {0xB8, 0x0F, 0x33, 0x55, 0x47},  // P ^ (S & (D ^ P))
        {0xFF, 1, 2, 3, 255},           {0x00, 1, 2, 3, 0},          {0xF0, 1, 2, 3, 3},
        {0x66, 0x0F, 0x33, 0, 0x3C},    {0x5A, 0x0F, 0, 0x33, 0x3C}, {0xA0, 0x0F, 0, 0x33, 0x03},
        {0x44, 0x0F, 0x33, 0, 0x30},  // S & ~D
    };
    for (const Case& c : cases) {
        BANDROP op = ResolveBandRop(c.rop, TRUE, FALSE, FALSE);
        ASSERT_EQ(op.kind, BANDROP_POLISH) << c.rop;
        EXPECT_EQ(EvalPolish(op.text, c.D, c.S, c.P), c.r) << c.rop;
    }
    // A flagged code that is missing from the table becomes a copy. Of the unflagged source bit
    // codes below, 17 and 18 fall back to copy when one of the last two arguments is FALSE, and 18
    // keeps its meaning when both are TRUE.
    EXPECT_EQ(ResolveBandRop(0x12, TRUE, FALSE, FALSE).kind, BANDROP_COPY);
    EXPECT_EQ(ResolveBandRop(17, FALSE, FALSE, TRUE).kind, BANDROP_COPY);
    EXPECT_EQ(ResolveBandRop(18, FALSE, TRUE, FALSE).kind, BANDROP_COPY);
    EXPECT_EQ(ResolveBandRop(18, FALSE, TRUE, TRUE).kind, BANDROP_SRCBIT0);
    // Malformed texts neither underflow nor read past their ten characters.
    const BYTE lone[POLISH_ROW_BYTES] = {'a', 'x', 'n', 'o'};
    // The operators find no operands on the stack, and the result falls back to the destination
    // value, 7.
    EXPECT_EQ(EvalPolish(lone, 7, 8, 9), 7);
    const BYTE full[POLISH_ROW_BYTES] = {'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'D'};
    // The D stands in eleventh place. Were it read, it would lie on top of the stack and give 1
    // instead of the source value 2.
    EXPECT_EQ(EvalPolish(full, 1, 2, 3), 2);

    BltRig rig(1, 1, 1, 8, 1);
    rig.pdev->flState = FS_SRCROWORDER | FS_ROPSRCDEST | FS_ROPSRCINVERT | FS_ROPBACKGROUND | FS_ROPFOREGROUND;
    // Only the four operation flags go; the row order flag has to survive because it belongs to
    // the source and not to the operation.
    RopFlagOff(rig.pdev);
    EXPECT_EQ(rig.pdev->flState, FS_SRCROWORDER);
    rig.pdev->DitherMatrix[3][5] = 100;
    // Coordinates wrap at 16, so 19 and 21 reach cell [3][5]. The two tests are opposite and both
    // strict: the first gives 1 below the threshold, the second above it, and at exactly 100 both
    // give 0. That is why removing ink leaves a pixel equal to the threshold alone.
    EXPECT_EQ(determine_bit(rig.pdev, 99, 19, 21), 1);
    EXPECT_EQ(determine_bit(rig.pdev, 100, 19, 21), 0);
    EXPECT_EQ(determine_bit2(rig.pdev, 101, 3, 5), 1);
    EXPECT_EQ(determine_bit2(rig.pdev, 100, 3, 5), 0);
}

}  // namespace
