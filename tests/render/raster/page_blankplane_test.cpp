// Turned pages whose colour planes have no ink in some bands: those planes
// are not walked by the block turns but cleared, and the page still decodes
// to the 0-degree picture turned by the angle, band for band, for an inked
// plane beside planes inked only in the first or the last band and a plane
// never inked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "page_rig.h"
#include "render/raster/planeout.h"

namespace {

// Plane 0 everywhere, plane 1 only near x = 0, plane 2 only near the far
// end, plane 3 never.
bool PartlyBlankInk(int p, LONG x, LONG y, LONG W)
{
    switch (p) {
    case 0:
        return AsymmetricInk(0, x, y);
    case 1:
        return x < 6 && y % 5 == 1;
    case 2:
        return x >= W - 4 && (x + y) % 3 == 0;
    default:
        return false;
    }
}

TEST(PageBlankPlanes, TurnedPlanesWithoutInkInABandDecodeToTheTurnedPicture)
{
    struct Geometry {
        LONG W, H, bandLines;
    } geometries[] = {{37, 70, 16}, {100, 45, 16}, {61, 33, 16}};
    for (const Geometry& g : geometries) {
        for (int angle : {90, 270}) {
            SCOPED_TRACE(testing::Message() << g.W << " x " << g.H << " at " << angle);
            RigJob j;
            j.rotate = (WORD)angle;
            j.method = 0;  // four planes
            j.cxPage = g.W;
            j.cyPage = g.H;
            j.bandLines = g.bandLines;
            PageRig rig;
            ASSERT_TRUE(OpenRig(&rig, j));
            LONG bands = 0;
            PlotWholePage(&rig, [&](PageRig* r) {
                bands++;
                PaintBand(r, [&](int p, LONG x, LONG y) { return PartlyBlankInk(p, x, y, g.W); });
            });
            EXPECT_GE(bands, 3);
            LONG cx = rig.pdev->cxRaster, cy = rig.pdev->cyRaster, cj = (cx + 7) / 8;
            ASSERT_EQ(cx, g.H);
            ASSERT_EQ(cy, g.W);
            ASSERT_EQ(rig.out.size(), (size_t)(cj * cy * 4));
            for (int p = 0; p < 4; p++) {
                LONG wrong = 0;
                for (LONG r = 0; r < cy; r++) {
                    std::string row = rig.out.substr((size_t)((r * 4 + p) * cj), (size_t)cj);
                    for (LONG x = 0; x < cx; x++) {
                        LONG px = angle == 90 ? g.W - 1 - r : r;
                        LONG py = angle == 90 ? x : g.H - 1 - x;
                        if (RowBit(row, x) != (int)PartlyBlankInk(p, px, py, g.W)) wrong++;
                    }
                    // The padding bits behind the row stay blank.
                    for (LONG x = cx; x < cj * 8; x++) EXPECT_EQ(RowBit(row, x), 0) << "row " << r;
                }
                EXPECT_EQ(wrong, 0) << "plane " << p;
            }
            CloseRig(&rig);
        }
    }
}

}  // namespace
