// Band geometry: the bands of each rotation, the remainder strip at 90 and
// 180 degrees, the grown band of the raster-first modes and the band clip.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/driver.h"
#include "tests/render/render_support.h"

namespace {

struct Band {
    LONG a, b;  // left-right (90, 270) or top-bottom (0, 180); -1 -1 past the page
    bool operator==(const Band& o) const { return a == o.a && b == o.b; }
};

void PrintTo(const Band& b, std::ostream* os) { *os << "(" << b.a << "-" << b.b << ")"; }

// Walks the band index from 0 until SetBandInfo reports (-1, -1).
std::vector<Band> Bands(PDEV* pdev, SHORT rot, LONG W, LONG H, LONG bw, LONG bh)
{
    pdev->flState = FS_RASTERPASS;
    pdev->sRasterRotation = rot;
    pdev->cxPageRaster = W;
    pdev->cyPageRaster = H;
    pdev->cxBand = bw;
    pdev->cyBand = bh;
    std::vector<Band> out;
    for (SHORT i = 0; i < 50; i++) {
        pdev->iBand = i;
        POINTL ptl;
        SetBandInfo(pdev, &ptl);
        if (ptl.x == -1 && ptl.y == -1) break;
        EXPECT_EQ(ptl.x, pdev->rclBand.left);
        EXPECT_EQ(ptl.y, pdev->rclBand.top);
        if (rot == 90 || rot == 270)
            out.push_back({pdev->rclBand.left, pdev->rclBand.right});
        else
            out.push_back({pdev->rclBand.top, pdev->rclBand.bottom});
    }
    return out;
}

TEST(BandsTest, BandsFollowTheRotation)
{
    TestPdev t = MakeTestPdev(OF_Raster);
    struct Case {
        SHORT rot;
        LONG extent, band;
        std::vector<Band> bands;
    } cases[] = {
        {90, 1000, 300, {{900, 1000}, {600, 900}, {300, 600}, {0, 300}}},
        {90, 900, 300, {{900, 900}, {600, 900}, {300, 600}, {0, 300}}},
        {270, 1000, 300, {{0, 300}, {300, 600}, {600, 900}, {900, 1000}}},
        {0, 1000, 300, {{0, 300}, {300, 600}, {600, 900}, {900, 1000}}},
        {180, 1000, 300, {{900, 1000}, {600, 900}, {300, 600}, {0, 300}}},
        {180, 600, 300, {{600, 600}, {300, 600}, {0, 300}}},
        {0, 100, 300, {{0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rot << " " << c.extent);
        BOOL turned = c.rot == 90 || c.rot == 270;
        std::vector<Band> got = turned ? Bands(t.pdev, c.rot, c.extent, 777, c.band, 4096)
                                       : Bands(t.pdev, c.rot, 555, c.extent, 4096, c.band);
        EXPECT_EQ(got, c.bands);
    }
    FreeTestPdev(t);
}

TEST(BandsTest, RasterFirstGrowsTheBandAcrossItsDirection)
{
    TestPdev t = MakeTestPdev(OF_Raster);
    t.pdev->dm.dmPublic.dmPrintQuality = 300;  // m = (300000 / 2540 + 1) / 2 = 59
    struct Case {
        SHORT rot;
        ULONG extra;
        SHORT band;
        RECTL grown;
    } cases[] = {
        {0, FS_RASTERFIRST, 1, {0, 300 - 59, 555, 600 + 59}},
        {0, FS_RASTERFIRST, 0, {0, 0, 555, 300 + 59}},
        {0, 0, 1, {0, 300, 555, 600}},
        {90, FS_RASTERFIRST, 0, {900 - 59, 0, 1000, 777}},
        {90, FS_RASTERFIRST, 1, {600 - 59, 0, 900 + 59, 777}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rot << " band " << c.band);
        BOOL turned = c.rot == 90;
        t.pdev->sRasterRotation = c.rot;
        t.pdev->cxPageRaster = turned ? 1000 : 555;
        t.pdev->cyPageRaster = turned ? 777 : 1000;
        t.pdev->cxBand = turned ? 300 : 4096;
        t.pdev->cyBand = turned ? 4096 : 300;
        t.pdev->flState = FS_RASTERPASS | c.extra;
        t.pdev->iBand = c.band;
        SetBandInfo(t.pdev, nullptr);
        const RECTL& g = t.pdev->rclBandStroke;
        EXPECT_EQ(g.left, c.grown.left);
        EXPECT_EQ(g.top, c.grown.top);
        EXPECT_EQ(g.right, c.grown.right);
        EXPECT_EQ(g.bottom, c.grown.bottom);
        const RECTL& s = t.pdev->rclStyleBand;
        const RECTL& b = t.pdev->rclBand;
        EXPECT_EQ(s.left, -59);
        EXPECT_EQ(s.top, -59);
        EXPECT_EQ(s.right, b.right - b.left + 59);
        EXPECT_EQ(s.bottom, b.bottom - b.top + 59);
    }
    FreeTestPdev(t);
}

TEST(BandsTest, VectorPassBandIsTheWholeSurfaceAndBandsAreClearedToWhite)
{
    TestPdev t = MakeTestPdev(OF_VectorRaster);
    t.pdev->cxSurface = 640;
    t.pdev->cySurface = 480;
    t.pdev->flState = FS_VECTORPASS;
    POINTL ptl = {5, 5};
    SetBandInfo(t.pdev, &ptl);
    EXPECT_EQ(ptl.x, 0);
    EXPECT_EQ(ptl.y, 0);
    EXPECT_EQ(t.pdev->rclBand.right, 640);
    EXPECT_EQ(t.pdev->rclBand.bottom, 480);

    // Byte planes of error diffusion become 255, bit planes 0, colour pixels 0xFFFFFF.
    BYTE plane[64];
    ULONG pixels[16];
    struct Case {
        WORD uses, dithering;
        int expect;  // byte value, or -1 for the colour band
    } cases[] = {{1, 257, 0xFF}, {1, 3, 0x00}, {0, 3, -1}};
    for (const Case& c : cases) {
        t.pdev->dm.dmExtra.DriverUses = c.uses;
        t.pdev->dm.dmExtra.Dithering = c.dithering;
        std::memset(plane, 0x5A, sizeof plane);
        std::memset(pixels, 0x5A, sizeof pixels);
        t.pdev->pjPlane[0] = c.uses ? plane : nullptr;
        t.pdev->pulRgbBand = c.uses ? nullptr : pixels;
        t.pdev->cjPlane = c.uses ? (LONG)sizeof plane : 16;
        t.pdev->flState = FS_RASTERPASS;
        t.pdev->cxPageRaster = 100;
        t.pdev->cyPageRaster = 100;
        t.pdev->cxBand = 100;
        t.pdev->cyBand = 16;
        t.pdev->iBand = 0;
        SetBandInfo(t.pdev, nullptr);
        if (c.expect >= 0)
            for (BYTE b : plane) EXPECT_EQ(b, c.expect);
        else
            for (ULONG p : pixels) EXPECT_EQ(p, 0x00FFFFFFu);
    }
    t.pdev->pjPlane[0] = nullptr;
    t.pdev->pulRgbBand = nullptr;
    FreeTestPdev(t);
}

}  // namespace
