// The raster pass of the blit and paint entries: the target scaled by
// RasterScale, an inverting blit through a complex clip drawn once per
// rectangle, the mask's background kept, the brush colour of the
// pattern-and-source operations, the stretch modes, device-surface sources
// of a copy, sub-rectangles of run-length bitmaps, and the flags left clear.
#include <gtest/gtest.h>

#include <string>

#include "platform/nt/engine_log.h"
#include "platform/nt/lasterror.h"
#include "render/blitraster.h"
#include "tests/render/raster/blt_rig.h"

namespace {

std::string Row(const BltRig& rig, LONG y, LONG cx)
{
    std::string s;
    for (LONG x = 0; x < cx; x++) s += rig.Bit(0, x, y) ? '#' : '.';
    return s;
}

// A bitmap of one grey level in 8 bpp.
KVENG_BITMAP* Flat(LONG cx, LONG cy, BYTE grey)
{
    return BltBitmap(BMF_8BPP, cx, cy, std::vector<std::vector<BYTE>>((size_t)cy, std::vector<BYTE>((size_t)cx, grey)));
}

TEST(BlitRaster, TargetScaledByRasterScale)
{
    BltXlate grey = BltXlate::Grey(256);
    KVENG_BITMAP* black = Flat(3, 3, 0);
    BltRig rig(1, 1, 1, 16, 8);
    rig.pdev->RasterScale = 200;
    RECTL trg = {0, 0, 3, 3};
    POINTL src = {0, 0};
    EXPECT_TRUE(bRasterBitBlt(rig.pdev, &black->so, nullptr, nullptr, &grey.xo, &trg, &src, nullptr, nullptr, nullptr,
                              ROP4_SRCCOPY));
    for (LONG y = 0; y < 8; y++) EXPECT_EQ(Row(rig, y, 8), y < 6 ? "######.." : "........") << y;
    EXPECT_TRUE(rig.pdev->flState & FS_RASTERMET);
    KvEngReleaseBitmap(black);
}

TEST(BlitRaster, InvertingThroughAComplexClipOnce)
{
    BltXlate grey = BltXlate::Grey(256);
    KVENG_BITMAP* white = Flat(8, 6, 255);
    BltRig rig(1, 1, 1, 8, 6);
    for (int y = 0; y < 6; y++) rig.planes[0][(size_t)y] = (BYTE)(0x5A ^ y);
    std::vector<BYTE> before = rig.planes[0];
    // Three rectangles side by side and below: their union inverts, the rest stays.
    const RECTL parts[] = {{1, 1, 3, 4}, {3, 1, 6, 2}, {3, 2, 7, 5}};
    KVENG_CLIP* clip = KvEngCreateClip(parts, 3);
    ASSERT_EQ(clip->co.iDComplexity, DC_COMPLEX);
    RECTL trg = {0, 0, 8, 6};
    POINTL src = {0, 0};
    EXPECT_TRUE(bRasterBitBlt(rig.pdev, &white->so, nullptr, &clip->co, &grey.xo, &trg, &src, nullptr, nullptr, nullptr,
                              0x6666));
    for (LONG y = 0; y < 6; y++)
        for (LONG x = 0; x < 8; x++) {
            bool inside = false;
            for (const RECTL& r : parts) inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            int was = (before[(size_t)y] >> (7 - x)) & 1;
            EXPECT_EQ(rig.Bit(0, x, y), inside ? !was : was) << x << " " << y;
        }
    EXPECT_EQ(rig.pdev->flState & (FS_ROPSRCDEST | FS_ROPSRCINVERT | FS_ROPBACKGROUND | FS_ROPFOREGROUND), 0u);
    KvEngReleaseClip(clip);
    KvEngReleaseBitmap(white);
}

TEST(BlitRaster, MaskBackgroundKeepsTheBand)
{
    BltXlate grey = BltXlate::Grey(256);
    KVENG_BITMAP* black = Flat(8, 2, 0);
    KVENG_BITMAP* mask = BltBitmap(BMF_1BPP, 8, 2, {{0xF0}, {0x0F}});
    BltRig rig(1, 1, 1, 8, 2);
    rig.planes[0][0] = 0x01;
    RECTL trg = {0, 0, 8, 2};
    POINTL src = {0, 0}, msk = {0, 0};
    EXPECT_TRUE(
        bRasterBitBlt(rig.pdev, &black->so, &mask->so, nullptr, &grey.xo, &trg, &src, &msk, nullptr, nullptr, 0xAACC));
    EXPECT_EQ(Row(rig, 0, 8), "####...#");
    EXPECT_EQ(Row(rig, 1, 8), "....####");
    KvEngReleaseBitmap(black);
    KvEngReleaseBitmap(mask);
}

TEST(BlitRaster, BrushColourOfPatternAndSourceOperations)
{
    // PSDPxax: black source pixels take the brush, white ones keep the band.
    BltXlate two({0x000000u, 0xFFFFFFu});
    KVENG_BITMAP* bits = BltBitmap(BMF_1BPP, 8, 1, {{0x0F}});  // black left half, white right half
    KVENG_BRUSH* brush = KvEngCreateSolidBrush(0x000000u);
    KVENG_BRUSH* white = KvEngCreateSolidBrush(0xFFFFFFu);
    for (KVENG_BRUSH* b : {brush, white}) {
        BltRig rig(1, 1, 1, 8, 1);
        rig.planes[0][0] = 0x81;
        RECTL trg = {0, 0, 8, 1};
        POINTL src = {0, 0};
        EXPECT_TRUE(bRasterBitBlt(rig.pdev, &bits->so, nullptr, nullptr, &two.xo, &trg, &src, nullptr, &b->bo, nullptr,
                                  0xB8B8));
        EXPECT_EQ(Row(rig, 0, 8), b == brush ? "####...#" : ".......#");
    }
    KvEngReleaseBrush(brush);
    KvEngReleaseBrush(white);
    KvEngReleaseBitmap(bits);
}

TEST(BlitRaster, StretchModesAndCopies)
{
    BltXlate grey = BltXlate::Grey(256);
    KVENG_BITMAP* src = BltBitmap(BMF_8BPP, 2, 1, {{0, 255}});
    RECTL dst = {0, 0, 8, 1}, srcRect = {0, 0, 2, 1};
    // Copy clears what the white half covers; white on black only adds ink.
    for (ULONG mode : {(ULONG)COLORONCOLOR, (ULONG)WHITEONBLACK}) {
        BltRig rig(1, 1, 1, 8, 1);
        rig.planes[0][0] = 0xFF;
        EXPECT_TRUE(bRasterStretchBlt(rig.pdev, &src->so, nullptr, &grey.xo, &dst, &srcRect, mode));
        EXPECT_EQ(Row(rig, 0, 8), mode == WHITEONBLACK ? "########" : "####....") << mode;
    }
    // A copy from the device surface erases the target; a copy onto a bitmap is refused.
    BltRig rig(1, 1, 1, 8, 1);
    SURFOBJ device = {}, bitmap = {};
    device.iType = STYPE_DEVICE;
    bitmap.iType = STYPE_BITMAP;
    POINTL at = {0, 0};
    KvEngLogClear();
    EXPECT_TRUE(bRasterCopyBits(rig.pdev, &bitmap, &device, nullptr, nullptr, &dst, &at));
    EXPECT_EQ(KvEngLogCountPrefix("EngEraseSurface"), 1u);
    EngSetLastError(0);
    EXPECT_FALSE(bRasterCopyBits(rig.pdev, &bitmap, &src->so, nullptr, &grey.xo, &dst, &at));
    EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(bRasterCopyBits(rig.pdev, &device, &src->so, nullptr, &grey.xo, &srcRect, &at));
    EXPECT_EQ(Row(rig, 0, 8), "#.......");
    KvEngReleaseBitmap(src);
}

TEST(BlitRaster, SubRectanglesOfRunLengthBitmaps)
{
    // Rows top first: 0 1 2 3 (each row one grey); the code starts at the bottom row.
    const BYTE levels[4] = {10, 60, 130, 200};
    std::vector<BYTE> code;
    for (int y = 3; y >= 0; y--) code.insert(code.end(), {4, levels[y], 0, 0});
    code.insert(code.end(), {0, 1});
    KVENG_BITMAP* rle = KvEngCreateBitmap(BMF_8RLE, 4, 4, FALSE, code.data(), (ULONG)code.size());
    KVENG_BITMAP* flat =
        BltBitmap(BMF_8BPP, 4, 4, {{10, 10, 10, 10}, {60, 60, 60, 60}, {130, 130, 130, 130}, {200, 200, 200, 200}});
    BltXlate grey = BltXlate::Grey(256);
    for (KVENG_BITMAP* b : {rle, flat}) {
        SCOPED_TRACE(b == rle ? "run-length" : "8 bpp");
        BltRig rig(1, 257, 1, 4, 2);
        RECTL bounds = {0, 0, 4, 2};
        ASSERT_TRUE(doBmpRect(rig.pdev, &b->so, nullptr, &grey.xo, &bounds, 0, 0, 4, 2, 1, 1, 3, 2, nullptr,
                              BLT_ROP_COPY, BLT_ROP_COPY, nullptr));
        EXPECT_EQ(rig.Byte(0, 0, 0), 60);
        EXPECT_EQ(rig.Byte(0, 0, 1), 130);
    }
    KvEngReleaseBitmap(rle);
    KvEngReleaseBitmap(flat);
}

}  // namespace
