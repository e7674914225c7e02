// Rectangles into the band: operation pairs on bit planes, byte planes and
// the colour band, patterns from negative origins, masks shorter than wide.
#include <gtest/gtest.h>

#include "render/raster/bandarea.h"
#include "tests/render/raster/band_rig.h"

static const BYTE kBlack[BAND_PLANES_MAX] = {0, 0, 0, 0};
static const BYTE kWhite[BAND_PLANES_MAX] = {255, 255, 255, 255};

TEST(BandArea, TransparentBackLeavesTheBandBetweenTheLines)
{
    // A 16 x 16 pattern of one line every fourth row; fore copy, back no operation.
    BYTE pat[32] = {};
    for (int r = 0; r < 16; r += 4) pat[2 * r] = pat[2 * r + 1] = 0xFF;
    BandRig rig;
    RigPlanes(&rig, 32, 16, 1, false);
    for (LONG i = 0; i < rig.t.cjRow * 16; i++) rig.t.pjPlane[0][i] = 0x55;
    RECTL r = {0, 0, 32, 16};
    doRect(&rig.t, &r, kBlack, kWhite, FALSE, nullptr, nullptr, pat, 16, BOP_COPY | (BOP_NOP << 8));
    for (LONG y = 0; y < 16; y++) {
        BYTE want = (y % 4 == 0) ? 0xFF : 0x55;
        for (LONG b = 0; b < rig.t.cjRow; b++) EXPECT_EQ(rig.t.pjPlane[0][y * rig.t.cjRow + b], want) << y;
    }
}

TEST(BandArea, PatternFromANegativeOriginReadsInsideThePattern)
{
    // An 8 x 8 pattern with only pixel (0, 0) set; origin (-3, -5): set pixels at x = 5 mod 8, y = 3 mod 8.
    BYTE pat[8] = {0x80};
    BandRig rig;
    RigPlanes(&rig, 24, 24, 1, true);
    RECTL r = {-10, -10, 40, 40};
    POINTL org = {-3, -5};
    doRect(&rig.t, &r, kBlack, kWhite, FALSE, nullptr, &org, pat, 8, BOP_COPY);
    for (LONG y = 0; y < 24; y++)
        for (LONG x = 0; x < 24; x++) EXPECT_EQ(RigInk(&rig, x, y), x % 8 == 5 && y % 8 == 3) << x << "," << y;
    EXPECT_TRUE(RigGuardsIntact(&rig));
}

TEST(BandArea, MaskShorterThanWideRepeatsByItsHeight)
{
    // 20 x 3 mask, 3 bytes a row: row 1 fully set.
    BYTE mask[9] = {0, 0, 0, 0xFF, 0xFF, 0xF0, 0, 0, 0};
    BandRig rig;
    RigPlanes(&rig, 40, 9, 1, false);
    RECTL r = {0, 0, 40, 9};
    POINTL org = {0, 0};
    doRectWH(&rig.t, &r, kBlack, kWhite, FALSE, nullptr, &org, mask, 20, 3, BOP_COPY);
    for (LONG y = 0; y < 9; y++) EXPECT_EQ(RigRow(&rig, y), y % 3 == 1 ? "0-39" : "") << y;
    EXPECT_TRUE(RigGuardsIntact(&rig));
}

TEST(BandArea, OperationsOnBitAndBytePlanes)
{
    struct Case {
        ULONG op;
        BYTE ink;
        BYTE before, afterBits, afterByte;
    } cases[] = {
        {BOP_BLACK, 255, 0x00, 0xFF, 0},     {BOP_WHITE, 0, 0xFF, 0x00, 255},
        {BOP_ADDINK, 255, 0x0F, 0x0F, 0x0F}, {BOP_ADDINK, 0, 0x0F, 0xFF, 0},
        {BOP_LIGHTEN, 255, 0x0F, 0x00, 255}, {BOP_LIGHTEN, 0, 0x0F, 0x0F, 0x0F},
        {BOP_INVERT, 255, 0x0F, 0xF0, 0xF0}, {BOP_INVERT, 0, 0x0F, 0x0F, 0x0F},
        {BOP_NOP, 0, 0x0F, 0x0F, 0x0F},      {2, 0, 0x0F, 0xFF, 0},  // pattern-only operations copy
    };
    for (const Case& c : cases) {
        BandRig bits, bytes;
        RigPlanes(&bits, 8, 1, 1, false);
        RigPlanes(&bytes, 1, 1, 1, true);
        bits.t.pjPlane[0][0] = c.before;
        bytes.t.pjPlane[0][0] = c.before;
        BYTE ink[1] = {c.ink};
        BYTE solid[1] = {0xFF};
        RECTL r8 = {0, 0, 8, 1}, r1 = {0, 0, 1, 1};
        doRect(&bits.t, &r8, ink, ink, FALSE, nullptr, nullptr, solid, 8, c.op);
        doRect(&bytes.t, &r1, ink, ink, FALSE, nullptr, nullptr, solid, 8, c.op);
        EXPECT_EQ(bits.t.pjPlane[0][0], c.afterBits) << "op " << c.op << " ink " << (int)c.ink;
        EXPECT_EQ(bytes.t.pjPlane[0][0], c.afterByte) << "op " << c.op << " ink " << (int)c.ink;
    }
}

TEST(BandArea, ColourBandOperationsAndTransparency)
{
    BandRig rig;
    RigRgb(&rig, 4, 1);
    rig.t.pulRgb[0] = 0x01123456u;
    rig.t.pulRgb[1] = 0x01123456u;
    const BYTE bgr[3] = {0x0F, 0xF0, 0xFF};
    BYTE solid[1] = {0xFF};
    RECTL r0 = {0, 0, 1, 1}, r1 = {1, 0, 2, 1};
    doRect(&rig.t, &r0, bgr, bgr, FALSE, nullptr, nullptr, solid, 8, BOP_INVERT);  // XOR
    doRect(&rig.t, &r1, bgr, bgr, FALSE, nullptr, nullptr, solid, 8, BOP_NOP);
    // Pixel bytes red, green, blue, kind: each colour byte XORed, the kind made 2.
    EXPECT_EQ(rig.t.pulRgb[0], 0x02000000u | ((0x12u ^ 0x0F) << 16) | ((0x34u ^ 0xF0) << 8) | (0x56u ^ 0xFF));
    EXPECT_EQ(rig.t.pulRgb[1], 0x01123456u);
    EXPECT_TRUE(RigGuardsIntact(&rig));
}
