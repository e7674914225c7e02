// Closed wide-line outlines whatever point their path starts at: a path that
// runs straight on through its first point outlines the same frame as one
// that starts at a corner, with no piece left unfilled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/raster/outline.h"
#include "tests/render/raster/band_rig.h"

static const BYTE kInk[BAND_PLANES_MAX] = {0, 0, 0, 0};

// The band picture of one closed outline (points x 100, the first repeated at the end).
static std::string Outline(const std::vector<POINTL>& pts, USHORT join, BandRig* r)
{
    RigPlanes(r, 70, 70, 1, false);
    OUTLINE o = {};
    RECTL clip = {0, 0, 70, 70};
    EXPECT_TRUE(InitLineAttribute(&o, &r->t, 1000, OL_CAP_BUTT, join, 100000, TRUE));
    OutlinePolyline(&o, (LONG)pts.size(), pts.data(), &clip, kInk);
    CloseDisp(&o, &clip, kInk, TRUE);
    std::string rows;
    for (LONG y = 0; y < 70; y++) rows += RigRow(r, y) + "\n";
    return rows;
}

TEST(BandOutline, ClosedOutlineThroughItsStartPointIsFilledWhole)
{
    // A 10-dot frame on the square (15, 15)-(45, 45).
    const std::vector<POINTL> corner = {{1500, 1500}, {4500, 1500}, {4500, 4500}, {1500, 4500}, {1500, 1500}};
    const struct Case {
        const char* what;
        std::vector<POINTL> pts;
    } cases[] = {
        {"halfway along the top", {{3000, 1500}, {4500, 1500}, {4500, 4500}, {1500, 4500}, {1500, 1500}, {3000, 1500}}},
        {"halfway along the top and the left",
         {{3000, 1500}, {4500, 1500}, {4500, 4500}, {1500, 4500}, {1500, 3000}, {1500, 1500}, {3000, 1500}}},
        {"straight through the last corner's neighbours",
         {{2000, 1500}, {4000, 1500}, {4500, 1500}, {4500, 4500}, {1500, 4500}, {1500, 1500}, {2000, 1500}}},
    };
    for (USHORT join : {OL_JOIN_MITER, OL_JOIN_BEVEL, OL_JOIN_ROUND}) {
        BandRig ref;
        std::string want = Outline(corner, join, &ref);
        // The frame's sides, the top one included, are inked across their whole width.
        for (LONG d = 10; d < 20; d++)
            for (LONG a : {20L, 30L, 39L}) {
                EXPECT_TRUE(RigInk(&ref, a, d)) << a << "," << d;
                EXPECT_TRUE(RigInk(&ref, a, 59 - d)) << a << "," << 59 - d;
                EXPECT_TRUE(RigInk(&ref, d, a)) << d << "," << a;
                EXPECT_TRUE(RigInk(&ref, 59 - d, a)) << 59 - d << "," << a;
            }
        for (const Case& c : cases) {
            BandRig r;
            EXPECT_EQ(Outline(c.pts, join, &r), want) << c.what << ", join " << join;
            EXPECT_TRUE(RigGuardsIntact(&r));
        }
    }
}
