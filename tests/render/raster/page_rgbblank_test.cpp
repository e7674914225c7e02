// The colour band's pixels with nothing drawn, in whole blank rows and in
// runs beside inked pixels: the stream is the one the same page gives when
// those pixels are drawn white and converted one by one (no ink either), by
// family, dithering, angle and mirror, with the error diffusion carrying
// error from the grey pixels into the blank ones.
#include <gtest/gtest.h>

#include <string>

#include "page_rig.h"
#include "render/raster/raster_nt.h"

namespace {

const ULONG kDrawnWhite = 0x02FFFFFFu;  // a stroke pixel of white: no ink
const ULONG kGrey = 0x02606060u;        // a stroke pixel of dark grey
const ULONG kOrange = 0x01326400u | 200u;
const LONG kWidth = 45, kHeight = 70;

// Grey and orange patches and single dots, rows 20 to 37 without any.
ULONG Picture(LONG x, LONG y, ULONG blank)
{
    if (y >= 20 && y < 38) return blank;
    if (x >= 3 && x < 17 && y % 9 < 6) return kGrey;
    if (x >= 30 && x < 34) return kOrange;
    if ((x * 7 + y * 3) % 29 == 0) return kGrey;
    return blank;
}

struct BlankCase {
    DWORD family;
    WORD dithering;
    WORD method;
    WORD rotate;
    WORD mirror;
};

// The stream of the page with the pixels outside the picture set to blank
// (0: nothing drawn), and of the same page left white when asked.
std::string PageStream(const BlankCase& c, ULONG blank, std::string* pWhitePage)
{
    RigJob j;
    j.family = c.family;
    j.uses = 0;
    j.dithering = c.dithering;
    j.method = c.method;
    j.rotate = c.rotate;
    j.mirror = c.mirror;
    j.cxPage = kWidth;
    j.cyPage = kHeight;
    j.bandLines = 16;
    PageRig rig;
    EXPECT_TRUE(OpenRig(&rig, j));
    if (!rig.pdev) return "";
    for (int p = 0; p < 4; p++)
        for (int v = 0; v < 256; v++) rig.pdev->ToneTable[p][v] = (BYTE)v;
    PlotWholePage(&rig, [&](PageRig* r) { PaintRgbBand(r, [&](LONG x, LONG y) { return Picture(x, y, blank); }); });
    std::string out = rig.out;
    CloseRig(&rig);
    if (pWhitePage) {
        PageRig white;
        EXPECT_TRUE(OpenRig(&white, j));
        if (!white.pdev) return out;
        PlotWholePage(&white, [](PageRig*) {});
        *pWhitePage = white.out;
        CloseRig(&white);
    }
    return out;
}

TEST(PageRgbBlank, BlankPixelsWriteWhatDrawnWhiteWrites)
{
    const BlankCase cases[] = {
        {14, DITHER_NONE, 0, 0, 0},        {14, DITHER_DIFFUSION, 0, 0, 0}, {14, DITHER_DIFFUSION, 0, 90, 0},
        {14, DITHER_DIFFUSION, 1, 270, 1}, {14, DITHER_FINE, 0, 90, 2},     {15, DITHER_DIFFUSION, 0, 0, 1},
        {15, DITHER_FINE, 0, 180, 0},      {19, DITHER_DIFFUSION, 0, 0, 0}, {19, DITHER_DIFFUSION, 0, 90, 2},
        {19, DITHER_NONE, 1, 180, 1},
    };
    for (const BlankCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " dithering " << c.dithering << " method "
                                        << c.method << " at " << c.rotate << " mirror " << c.mirror);
        std::string whitePage;
        std::string blank = PageStream(c, 0, &whitePage);
        std::string drawn = PageStream(c, kDrawnWhite, nullptr);
        EXPECT_FALSE(blank.empty());
        EXPECT_NE(blank, whitePage);  // the picture has ink
        EXPECT_EQ(blank, drawn);
    }
}

// A black picture with blank runs, one dot a black pixel over a threshold of
// 1: the rows hold it where the angle turns it, at each angle.
TEST(PageRgbBlank, BlackPictureLandsWhereTheAngleTurnsIt)
{
    for (int angle : {0, 90, 180, 270}) {
        SCOPED_TRACE(testing::Message() << "at " << angle);
        RigJob j;
        j.uses = 0;
        j.dithering = DITHER_NONE;
        j.rotate = (WORD)angle;
        j.cxPage = kWidth;
        j.cyPage = kHeight;
        j.bandLines = 16;
        PageRig rig;
        ASSERT_TRUE(OpenRig(&rig, j));
        for (int r = 0; r < 16; r++)
            for (int x = 0; x < 16; x++) rig.pdev->DitherMatrix[r][x] = 1;
        auto black = [](LONG x, LONG y) { return Picture(x, y, 0) != 0; };
        PlotWholePage(
            &rig, [&](PageRig* r) { PaintRgbBand(r, [&](LONG x, LONG y) { return black(x, y) ? 0x02000000u : 0u; }); });
        LONG cx = rig.pdev->cxRaster, cy = rig.pdev->cyRaster, cj = (cx + 7) / 8;
        int planes = rig.pdev->cPlanes;
        ASSERT_EQ(rig.out.size(), (size_t)(cj * cy * planes));
        LONG wrong = 0;
        for (LONG r = 0; r < cy; r++) {
            std::string row = rig.out.substr((size_t)(r * planes * cj), (size_t)cj);
            for (LONG x = 0; x < cx; x++) {
                LONG px = angle == 0 ? x : angle == 90 ? kWidth - 1 - r : angle == 180 ? kWidth - 1 - x : r;
                LONG py = angle == 0 ? r : angle == 90 ? x : angle == 180 ? kHeight - 1 - r : kHeight - 1 - x;
                if (RowBit(row, x) != (int)black(px, py)) wrong++;
            }
        }
        EXPECT_EQ(wrong, 0);
        CloseRig(&rig);
    }
}

}  // namespace
