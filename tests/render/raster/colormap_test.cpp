// Colour mapping: the picture adjustments of rgb_convert, the plane values of
// MapRGB and MapBGR in each mode and under the blit's operation flags, and
// the palette builders with their entry orders, entry counts and the chosen
// colours of two-colour bitmaps.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "render/pdev.h"
#include "render/raster/colormap.h"

namespace {

typedef std::array<BYTE, 3> Bgr;

struct MapJob {
    PDEV* pdev;
    MapJob()
    {
        pdev = (PDEV*)std::calloc(1, sizeof(PDEV));
        DRIVEREXTRA& x = pdev->dm.dmExtra;
        x.Brightness = x.Contrast = x.Lightness = x.Saturation = 50;
        x.DriverUses = 0;
        x.PrintMethod = 0;
        x.ColorAdjustMode = 3;
        pdev->cPlanes = 4;
        for (int p = 0; p < 4; p++)
            for (int i = 0; i < 256; i++) pdev->ToneTable[p][i] = (BYTE)(255 - i);
    }
    ~MapJob() { std::free(pdev); }
    DRIVEREXTRA& x() { return pdev->dm.dmExtra; }
    Bgr Convert(Bgr c)
    {
        rgb_convert(pdev, c.data());
        return c;
    }
    std::array<BYTE, 4> Map(Bgr c)
    {
        std::array<BYTE, 4> out = {0xEE, 0xEE, 0xEE, 0xEE};
        MapRGB(pdev, c.data(), out.data());
        return out;
    }
};

TEST(RgbConvert, NeutralSettingsKeepEveryTriple)
{
    MapJob job;
    std::srand(7);
    for (int n = 0; n < 2000; n++) {
        Bgr c = {(BYTE)std::rand(), (BYTE)std::rand(), (BYTE)std::rand()};
        EXPECT_EQ(job.Convert(c), c);
    }
}

TEST(RgbConvert, EachAdjustment)
{
    struct Case {
        const char* what;
        WORD lightness, contrast, brightness, saturation, uses, method;
        Bgr in, out;
    } cases[] = {
        {"lightness 100 adds 128", 100, 50, 50, 50, 0, 0, {10, 20, 30}, {138, 148, 158}},
        {"white stays white", 100, 50, 50, 50, 0, 0, {255, 255, 255}, {255, 255, 255}},
        {"black becomes 128", 100, 50, 50, 50, 0, 0, {0, 0, 0}, {128, 128, 128}},
        {"lightness 0 takes 128 away", 0, 50, 50, 50, 0, 0, {200, 100, 50}, {72, 0, 0}},
        {"contrast 100 above the middle", 50, 100, 50, 50, 0, 0, {129, 129, 129}, {131, 131, 131}},
        {"contrast 100 below the middle", 50, 100, 50, 50, 0, 0, {127, 127, 127}, {125, 125, 125}},
        {"contrast 0 lifts black", 50, 0, 50, 50, 0, 0, {0, 0, 0}, {86, 86, 86}},
        {"contrast beyond 100 prints as 100", 50, 151, 50, 50, 0, 0, {129, 127, 0}, {131, 125, 0}},
        {"brightness 100 doubles a grey", 50, 50, 100, 50, 0, 0, {100, 100, 100}, {200, 200, 200}},
        {"saturation 0 greys a colour", 50, 50, 50, 0, 0, 0, {0, 0, 255}, {76, 76, 76}},
        {"CAD/text keeps its saturation", 50, 50, 50, 0, 1, 0, {0, 0, 255}, {0, 0, 255}},
        {"monochrome keeps its saturation", 50, 50, 50, 0, 0, 1, {0, 0, 255}, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapJob job;
        job.x().Lightness = c.lightness;
        job.x().Contrast = c.contrast;
        job.x().Brightness = c.brightness;
        job.x().Saturation = c.saturation;
        job.x().DriverUses = c.uses;
        job.x().PrintMethod = c.method;
        EXPECT_EQ(job.Convert(c.in), c.out);
    }
    // Saturation 0 greys every colour.
    MapJob job;
    job.x().Saturation = 0;
    std::srand(3);
    for (int n = 0; n < 500; n++) {
        Bgr out = job.Convert({(BYTE)std::rand(), (BYTE)std::rand(), (BYTE)std::rand()});
        EXPECT_TRUE(out[0] == out[1] && out[1] == out[2]);
    }
}

TEST(MapRgb, PlaneValuesOfEachMode)
{
    MapJob job;
    job.x().PrintMethod = 1;
    job.pdev->cPlanes = 1;
    EXPECT_EQ(job.Map({0, 255, 0})[0], 143);  // green
    EXPECT_EQ(job.Map({0, 0, 255})[0], 79);   // red
    EXPECT_EQ(job.Map({255, 0, 0})[0], 31);   // blue
    EXPECT_EQ(job.Map({0, 0, 255})[1], 0xEE) << "one plane only";

    job.x().PrintMethod = 0;
    job.pdev->cPlanes = 4;
    EXPECT_EQ(job.Map({0, 0, 255}), (std::array<BYTE, 4>{255, 255, 0, 0}));  // red, no adjustment

    // Through the tone tables (here 255 - amount): black amount 255 - max, colour amounts max - component.
    job.x().ColorAdjustMode = 1;
    EXPECT_EQ(job.Map({50, 100, 200}), (std::array<BYTE, 4>{200, 255, 155, 105}));
    // A blit that combines source and destination inks black with all four.
    EXPECT_EQ(job.Map({0, 0, 0}), (std::array<BYTE, 4>{0, 255, 255, 255}));
    job.pdev->flState |= FS_ROPSRCDEST;
    EXPECT_EQ(job.Map({0, 0, 0}), (std::array<BYTE, 4>{0, 0, 0, 0}));
    EXPECT_EQ(job.Map({0, 100, 200}), (std::array<BYTE, 4>{200, 255, 155, 0}));
    job.pdev->flState &= ~FS_ROPSRCDEST;

    // An inverting blit maps white to the values of black.
    std::array<BYTE, 4> black = job.Map({0, 0, 0});
    job.pdev->flState |= FS_ROPSRCINVERT;
    EXPECT_EQ(job.Map({255, 255, 255}), black);
    job.pdev->flState &= ~FS_ROPSRCINVERT;

    // MapBGR takes the same colour the other way round.
    BYTE rgb[3] = {200, 100, 50}, out[4];
    MapBGR(job.pdev, rgb, out);
    EXPECT_EQ((std::array<BYTE, 4>{out[0], out[1], out[2], out[3]}), job.Map({50, 100, 200}));
}

struct Xlate {
    XLATEOBJ xo = {};
    ULONG colours[256] = {};
    Xlate(USHORT type, ULONG n, std::initializer_list<ULONG> entries)
    {
        xo.flXlate = XO_TABLE;
        xo.iSrcType = type;
        xo.cEntries = n;
        xo.pulXlate = colours;
        ULONG i = 0;
        for (ULONG e : entries) colours[i++] = e;
    }
};

TEST(PaletteMaps, EntryOrderCountAndTwoColourBitmaps)
{
    MapJob job;
    BYTE grey[4 * 256], rgb[3 * 256];
    // The entries' bytes in memory are blue, green, red for PAL_RGB and red, green, blue for PAL_BGR.
    Xlate asRgb(PAL_RGB, 2, {0x00C86432u, 0x00000000u});  // red 200, green 100, blue 50
    BuildRgbMap(job.pdev, &asRgb.xo, 1, rgb);
    EXPECT_EQ((Bgr{rgb[0], rgb[1], rgb[2]}), (Bgr{50, 100, 200}));
    Xlate asBgr(PAL_BGR, 2, {0x00C86432u, 0x00000000u});
    BuildRgbMap(job.pdev, &asBgr.xo, 1, rgb);
    EXPECT_EQ((Bgr{rgb[0], rgb[1], rgb[2]}), (Bgr{200, 100, 50}));
    BuildGrayMap(job.pdev, &asRgb.xo, 1, grey);
    std::array<BYTE, 4> v = job.Map({50, 100, 200});
    for (int p = 0; p < 4; p++) EXPECT_EQ(grey[256 * p], v[p]) << p;

    // At most 2^bpp entries, and no more than the table holds; the others are white.
    Xlate four(PAL_RGB, 4, {0, 0, 0, 0});
    BuildGrayMap(job.pdev, &four.xo, 1, grey);
    EXPECT_EQ(grey[1], 0);
    EXPECT_EQ(grey[2], 255);
    Xlate three(PAL_RGB, 3, {0, 0, 0});
    BuildRgbMap(job.pdev, &three.xo, 8, rgb);
    EXPECT_EQ(rgb[3 * 2], 0);
    for (int i = 3 * 3; i < 3 * 256; i++) ASSERT_EQ(rgb[i], 255) << i;
    // Indexed and bit-field palettes build nothing.
    Xlate indexed(PAL_INDEXED, 2, {0, 0});
    BuildGrayMap(job.pdev, &indexed.xo, 1, grey);
    EXPECT_EQ(grey[0], 255);

    // The chosen colours of two-colour bitmaps, COLORREFs 0x00BBGGRR; a glyph keeps its own.
    job.x().MonoBmpColor = MONOBMPCOLOR{1, 0x000000FFu, 0x00FF0000u};  // red, blue
    Xlate mono(PAL_RGB, 2, {0x00000000u, 0x00FFFFFFu});
    BuildRgbMap(job.pdev, &mono.xo, 1, rgb);
    EXPECT_EQ((Bgr{rgb[0], rgb[1], rgb[2]}), (Bgr{0, 0, 255}));
    EXPECT_EQ((Bgr{rgb[3], rgb[4], rgb[5]}), (Bgr{255, 0, 0}));
    BuildGrayMap(job.pdev, &mono.xo, 1, grey);
    EXPECT_EQ(grey[0], job.Map({0, 0, 255})[0]);
    job.pdev->cgs.flDraw |= CGS_FLDRAW_GLYPH;
    BuildRgbMap(job.pdev, &mono.xo, 1, rgb);
    EXPECT_EQ((Bgr{rgb[0], rgb[1], rgb[2]}), (Bgr{0, 0, 0}));
    EXPECT_EQ((Bgr{rgb[3], rgb[4], rgb[5]}), (Bgr{255, 255, 255}));
    job.pdev->cgs.flDraw &= ~CGS_FLDRAW_GLYPH;
    job.x().MonoBmpColor.Mode = 0;
    BuildRgbMap(job.pdev, &mono.xo, 1, rgb);
    EXPECT_EQ((Bgr{rgb[0], rgb[1], rgb[2]}), (Bgr{0, 0, 0}));
}

}  // namespace
