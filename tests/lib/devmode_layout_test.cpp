// The settings record's constants: the OptionFlags bits against the composite
// masks the settings code uses, the default field bits, and the private part
// found at dmSize. Sizes and offsets are checked at compile time in the header.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "lib/devmode.h"

// The loop collects the flags in one mask while it tests them, so two constants sharing a bit are
// caught at the second one. A constant that became 0 would pass both checks inside the loop, but
// its bit would then be missing from the final mask. A new flag therefore has to go into the list
// and into the expected mask together.
TEST(DevmodeLayout, OptionFlagBitsAreSingleAndDistinct)
{
    const DWORD bits[] = {OF_TrueTypeRaster,
                          OF_PaperMarginSelect,
                          OF_OriginOffset,
                          OF_LineShading,
                          OF_TiffOutput,
                          OF_RasterVector,
                          OF_Flat,
                          OF_FreeSizeForm,
                          OF_Raster,
                          OF_VectorRaster,
                          OF_CutLine,
                          OF_HPGL2,
                          OF_Halftone,
                          OF_Priority,
                          OF_Feed,
                          OF_FreeFeed,
                          OF_TrueTypeOutline,
                          OF_TrueTypeFilled,
                          OF_Clipping,
                          OF_Binary,
                          OF_DefaultPenSet,
                          OF_AdjustWidth,
                          OF_PaperCut,
                          OF_LongPlot,
                          OF_Layout,
                          OF_RasterCopies,
                          OF_WideLine,
                          OF_CutterPenSet,
                          OF_CutterPenAvailable,
                          OF_LongFeed};
    DWORD all = 0;
    for (DWORD b : bits) {
        // Taking the lowest set bit away must leave nothing: 0x80 & 0x7F is 0, while a two-bit
        // value such as 0xC0 & 0xBF leaves 0x80.
        EXPECT_EQ(b & (b - 1), 0u) << std::hex << b;
        EXPECT_EQ(all & b, 0u) << std::hex << b;
        all |= b;
    }
    EXPECT_EQ(all, 0xFFFFFFFFu & ~0x60u);  // bits 5 and 6 unused
}

// The masks are compared with plain numbers, so moving a flag to a free bit fails here even though
// the flags would still be distinct.
TEST(DevmodeLayout, CompositeMasks)
{
    // what the device-options defaults clear
    EXPECT_EQ(OF_TrueTypeRaster | OF_CutLine | OF_Priority | OF_Feed | OF_FreeFeed | OF_TrueTypeOutline |
                  OF_TrueTypeFilled | OF_Clipping | OF_Binary | OF_PaperCut | OF_Layout,
              0x053F9001u);
    // what the graphics defaults clear
    EXPECT_EQ(OF_LineShading | OF_RasterVector | OF_Raster | OF_VectorRaster | OF_Halftone | OF_WideLine, 0x10004C88u);
    EXPECT_EQ(OF_RASTER_MODES, 0xC80u);
    // With the raster modes at 0xC80, this pins OF_LongPlot to 0x2000000.
    EXPECT_EQ(OF_RASTER_MODES | OF_LongPlot, 0x2000C80u);
    EXPECT_EQ(DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PRINTQUALITY | DM_COLOR | DM_FORMNAME,
              (DWORD)KV_DEFAULT_FIELDS);
}

TEST(DevmodeLayout, PrivatePartFollowsThePublicOne)
{
    auto pdm = std::make_unique<DRIVERDEVMODE>();
    memset(pdm.get(), 0, sizeof(DRIVERDEVMODE));
    // This has to be set before DevmodeExtra is called, which finds the private part through
    // dmSize; the size is 220 bytes, 0xDC.
    pdm->dmPublic.dmSize = DEVMODE_SIZE_0401;
    memcpy(pdm->dmExtra.Signature, KV_SIGNATURE, KV_SIGNATURE_SIZE);
    const BYTE* raw = (const BYTE*)pdm.get();
    EXPECT_EQ(memcmp(raw + 220, "KORVANTA", 8), 0);
    EXPECT_EQ((const BYTE*)DevmodeExtra(pdm.get()), raw + 220);
    // the header words lie little-endian at 64-71
    pdm->dmPublic.dmSpecVersion = DM_SPECVERSION;
    pdm->dmPublic.dmDriverVersion = KV_DRIVER_VERSION;
    pdm->dmPublic.dmDriverExtra = KV_DRIVEREXTRA_SIZE;
    // As 16-bit words these are 0x0401, 0x070C, 0x00DC (220 public bytes) and 0x1170 (4464 private
    // bytes). They start at byte 64 because the device name ahead of them takes 32 two-byte
    // characters.
    const BYTE header[] = {0x01, 0x04, 0x0C, 0x07, 0xDC, 0x00, 0x70, 0x11};
    EXPECT_EQ(memcmp(raw + 64, header, sizeof header), 0);
}
