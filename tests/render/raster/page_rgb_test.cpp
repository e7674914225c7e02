// The colour band's inks: the largest-component and grey formulas, the
// conversion tables with their interpolation, tone tables, the choices of
// the table, monochrome-table, grey-tone and bitmap-table modes, and the
// tables-filled flag. Each case paints a 16 x 16 band with one pixel over a
// threshold matrix of all 256 values, so that each plane's dot count is the
// ink itself.
#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <cstring>
#include <functional>
#include <string>

#include "page_rig.h"
#include "render/raster/raster_nt.h"

namespace {

typedef std::array<int, 4> Inks;

struct RgbCase {
    const char* what;
    DWORD family;
    WORD method, adjust;
    ULONG pixel;  // 0xKKBBGGRR
    std::function<void(PDEV*)> tweak;
    Inks inks;
};

// Dot counts of each plane of a band painted with one pixel.
Inks InksOf(const RgbCase& c, LONG* pSeed = nullptr)
{
    RigJob j;
    j.family = c.family;
    j.uses = 0;
    j.method = c.method;
    j.adjust = c.adjust;
    j.cxPage = 16;
    j.cyPage = 16;
    PageRig rig;
    Inks got = {-1, -1, -1, -1};
    EXPECT_TRUE(OpenRig(&rig, j));
    if (!rig.pdev) return got;
    PDEV* pdev = rig.pdev;
    for (int r = 0; r < 16; r++)
        for (int x = 0; x < 16; x++) pdev->DitherMatrix[r][x] = (BYTE)(r * 16 + x);
    for (int p = 0; p < 4; p++)
        for (int v = 0; v < 256; v++) pdev->ToneTable[p][v] = (BYTE)v;
    if (c.tweak) c.tweak(pdev);
    RigBand(&rig, 0);
    std::fill_n(pdev->pulRgbBand, (size_t)pdev->cjPlane, c.pixel);
    PlotRGB(pdev, &rig.ctx);
    // Families 15, 16 and 19 skip rows without dots with ESC*b#Y: the rows
    // left hold every dot.
    std::string rows = rig.out;
    for (size_t at; (at = rows.find("\x1B*b")) != std::string::npos;) rows.erase(at, rows.find('Y', at) + 1 - at);
    got = {0, 0, 0, 0};
    int planes = pdev->cPlanes;
    EXPECT_EQ(rows.size() % (size_t)(planes * 2), 0u);
    for (size_t i = 0; i < rows.size(); i++)
        got[(i / 2) % planes] += (int)std::bitset<8>((unsigned char)rows[i]).count();
    if (pSeed) *pSeed = pdev->cgs.lRandSeed;
    CloseRig(&rig);
    return got;
}

// Tables with inks easy to follow: K by the red level, C a constant 100, M by
// the green level, Y nothing (entries are ink x 256).
void LevelTables(PDEV* pdev)
{
    for (LONG i = 0; i < 9 * 9 * 256; i++) {
        pdev->pConvertTable[0][i] = (USHORT)(i / 2304 * 8000);
        pdev->pConvertTable[1][i] = 100 * 256;
        pdev->pConvertTable[2][i] = (USHORT)(i % 2304 / 256 * 8000);
        pdev->pConvertTable[3][i] = 0;
    }
    pdev->BlackPoint[0] = 0x1234;
    pdev->BlackPoint[1] = 7;
    pdev->BlackPoint[2] = 0xFF00;
    pdev->BlackPoint[3] = 200;
    pdev->bColorTablesMade = TRUE;
}

void HalfTones(PDEV* pdev)
{
    for (int p = 0; p < 4; p++)
        for (int v = 0; v < 256; v++) pdev->ToneTable[p][v] = (BYTE)(v / 2);
}

const ULONG kOrange = 0x02326400u | 200u;  // red 200, green 100, blue 50, a stroke pixel

TEST(PageRgb, InksOfEachConversion)
{
    const RgbCase cases[] = {
        {"largest component, no adjustment", 14, 0, 3, kOrange, nullptr, {55, 0, 100, 150}},
        {"an undrawn pixel has no ink whatever its colour", 14, 0, 3, 0x00000000u, nullptr, {0, 0, 0, 0}},
        {"white drawn has no ink", 14, 0, 3, 0x02FFFFFFu, nullptr, {0, 0, 0, 0}},
        {"monochrome grey formula", 14, 1, 3, kOrange, nullptr, {130, 0, 0, 0}},
        {"families 16 and 19 take the tone tables", 16, 0, 3, kOrange, HalfTones, {27, 0, 50, 75}},
        {"other families do not", 14, 0, 3, kOrange, HalfTones, {55, 0, 100, 150}},
        {"tables: bilinear in red and green", 14, 0, 1, kOrange, LevelTables, {196, 100, 98, 0}},
        {"tables then the tone tables",
         14,
         0,
         1,
         kOrange,
         [](PDEV* p) {
             LevelTables(p);
             HalfTones(p);
         },
         {98, 50, 49, 0}},
        {"ICC tables without tone tables",
         14,
         0,
         2,
         kOrange,
         [](PDEV* p) {
             LevelTables(p);
             HalfTones(p);
         },
         {196, 100, 98, 0}},
        {"tables not filled: the formula",
         14,
         0,
         1,
         kOrange,
         [](PDEV* p) {
             LevelTables(p);
             p->bColorTablesMade = FALSE;
         },
         {55, 0, 100, 150}},
        {"tables: white", 14, 0, 1, 0x02FFFFFFu, LevelTables, {0, 0, 0, 0}},
        {"tables: black is the black point's low bytes", 14, 0, 1, 0x02000000u, LevelTables, {0x34, 7, 0, 200}},
        {"tables: greys along the diagonal", 14, 0, 1, 0x028C8C8Cu, LevelTables, {137, 100, 137, 0}},
        {"ICC on family 15 at quality 0: the formula",
         15,
         0,
         2,
         kOrange,
         [](PDEV* p) {
             LevelTables(p);
             p->dm.dmExtra.PrintQuality = 0;
         },
         {55, 0, 100, 150}},
        {"bitmap tables: an image pixel through the tables",
         16,
         0,
         4,
         0x01000000u | (kOrange & 0xFFFFFF),
         [](PDEV* p) {
             LevelTables(p);
             HalfTones(p);
         },
         {196, 100, 98, 0}},
        {"bitmap tables: a stroke pixel by the formula and the tones",
         16,
         0,
         4,
         kOrange,
         [](PDEV* p) {
             LevelTables(p);
             HalfTones(p);
         },
         {27, 0, 50, 75}},
        {"family 19 monochrome ICC: the grey tone curve", 19, 1, 2, kOrange, HalfTones, {65, 0, 0, 0}},
        {"family 16 monochrome table, ink 64 and above",
         16,
         1,
         1,
         kOrange,
         [](PDEV* p) {
             LevelTables(p);
             for (LONG i = 0; i < 9 * 9 * 256; i++) p->pConvertTable[0][i] = 100 * 64 + 37;
         },
         {100, 0, 0, 0}},
    };
    for (const RgbCase& c : cases) {
        SCOPED_TRACE(c.what);
        Inks got = InksOf(c);
        if (c.method != 0) got = {got[0], 0, 0, 0};
        EXPECT_EQ(got, c.inks);
    }
}

TEST(PageRgb, MonochromeTableRoundsSmallInksWithTheGenerator)
{
    // Ink 10 with no fraction: the generator steps once per pixel (the
    // last-pixel shortcut is off in this mode), but no dot is added.
    RgbCase c = {"",
                 16,
                 1,
                 1,
                 kOrange,
                 [](PDEV* p) {
                     LevelTables(p);
                     for (LONG i = 0; i < 9 * 9 * 256; i++) p->pConvertTable[0][i] = 10 * 64;
                 },
                 {}};
    LONG seed = 0;
    EXPECT_EQ(InksOf(c, &seed)[0], 10);
    LONG want = 1;
    for (int i = 0; i < 256; i++) want = (want * 173 + 5531) & 0x7FFF;
    EXPECT_EQ(seed, want);
}

}  // namespace
