// Raster text: glyph bitmaps drawn into bands of each kind (bit planes with
// ordered dithering, byte planes with error diffusion, the colour band with
// its glyph mark) at the glyphs' positions, clipped and scaled, white text in
// monochrome, and a whole raster job whose stream decodes with its peers into
// the glyphs.
#include <cstring>

#include "lib/defaults.h"
#include "lib/ppdobj.h"
#include "platform/ledger.h"
#include "render/driver.h"
#include "tests/render/raster/blt_rig.h"
#include "tests/render/raster/raster_job.h"
#include "tests/render/text_fixture.h"

namespace {

#define BAND_CX 200
#define BAND_CY 120

struct GLYPHREF {
    std::vector<BYTE> bits;  // the glyph's own bitmap, rows of (cx + 7) / 8 bytes
    POINTL at;               // where its top-left dot lands in the band
    SIZEL size;
};

class TextRaster : public TextTest {
protected:
    std::vector<KVENG_BRUSH*> rbrushes;
    void TearDown() override
    {
        for (KVENG_BRUSH* b : rbrushes) KvEngReleaseBrush(b);
        rbrushes.clear();
        TextTest::TearDown();
    }
    BRUSHOBJ* Brush(ULONG rgb)
    {
        KVENG_BRUSH* b = KvEngCreateSolidBrush(rgb);
        rbrushes.push_back(b);
        return &b->bo;
    }
    // The engine's bitmap of one glyph placed at a glyph origin.
    GLYPHREF Ref(FONTOBJ* f, char16_t wc, POINTL origin)
    {
        GLYPHREF r{};
        HGLYPH hg = KvEngGlyphOf(wc);
        GLYPHDATA* pgd = nullptr;
        EXPECT_EQ(FONTOBJ_cGetGlyphs(f, FO_GLYPHBITS, 1, &hg, (PVOID*)&pgd), 1u);
        if (!pgd) return r;
        const GLYPHBITS* pgb = pgd->gdf.pgb;
        r.size = pgb->sizlBitmap;
        r.at = POINTL{origin.x + pgb->ptlOrigin.x, origin.y + pgb->ptlOrigin.y};
        r.bits.assign(pgb->aj, pgb->aj + (size_t)(r.size.cx + 7) / 8 * r.size.cy);
        return r;
    }
};

// TRUE when the glyph has ink at band pixel (x, y).
bool Ink(const GLYPHREF& g, LONG x, LONG y)
{
    LONG gx = x - g.at.x, gy = y - g.at.y;
    if (gx < 0 || gy < 0 || gx >= g.size.cx || gy >= g.size.cy) return false;
    return (g.bits[(size_t)(gy * ((g.size.cx + 7) / 8) + gx / 8)] >> (7 - gx % 8)) & 1;
}

TEST_F(TextRaster, GlyphsLandAtTheirPositionsInEveryKindOfBand)
{
    struct {
        const char* what;
        WORD uses, dithering, method;
    } cases[] = {
        {"CAD, ordered dithering, colour", 1, 1, 0},
        {"CAD, error diffusion, monochrome", 1, DITHER_DIFFUSION, 1},
        {"photo, colour band", 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Setup();  // the fixture's record only supplies fonts and brushes here
        BltRig rig(c.uses, c.dithering, c.method, BAND_CX, BAND_CY);
        rig.pdev->RasterScale = 100;
        FONTOBJ* f = Font(100);
        GLYPHPOS gp[2] = {{KvEngGlyphOf(u'O'), nullptr, {30, 90}}, {KvEngGlyphOf(u'I'), nullptr, {100, 90}}};
        ASSERT_TRUE(DrawGlyphBits(rig.pdev, 2, gp, f, nullptr, Brush(0x000000), nullptr, MIX_COPYPEN));
        GLYPHREF o = Ref(f, u'O', gp[0].ptl), i = Ref(f, u'I', gp[1].ptl);
        int wrong = 0;
        for (LONG y = 0; y < BAND_CY; y++)
            for (LONG x = 0; x < BAND_CX; x++) {
                bool ink = Ink(o, x, y) || Ink(i, x, y);
                bool got;
                if (c.uses == 0) {
                    ULONG px = rig.rgb[(size_t)y * BAND_CX + x];
                    got = px == 0x02000000u;  // black with the glyph mark
                    if (!got && px != 0x00FFFFFFu) wrong++;
                } else if (c.dithering == DITHER_DIFFUSION) {
                    got = rig.Byte(0, x, y) == 0;
                } else {
                    got = rig.Bit(0, x, y) != 0;
                    for (int p = 1; p < 4; p++) wrong += rig.Bit(p, x, y);  // black is K alone
                }
                wrong += got != ink;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(rig.pdev->cgs.flDraw & CGS_FLDRAW_GLYPH, 0u);
    }
}

TEST_F(TextRaster, TheClipTheScaleAndTheBandCutTheGlyph)
{
    Setup();
    FONTOBJ* f = Font(100);
    // a clip of the left half of "I" (dots 40-44 of 40-49)
    {
        BltRig rig(1, 1, 1, BAND_CX, BAND_CY);
        rig.pdev->RasterScale = 100;
        GLYPHPOS gp = {KvEngGlyphOf(u'I'), nullptr, {30, 90}};
        RECTL r = {0, 0, 45, BAND_CY};
        KVENG_CLIP* pclip = KvEngCreateClip(&r, 1);
        ASSERT_TRUE(DrawGlyphBits(rig.pdev, 1, &gp, f, &pclip->co, Brush(0), nullptr, MIX_COPYPEN));
        KvEngReleaseClip(pclip);
        EXPECT_TRUE(rig.Bit(0, 44, 50));
        EXPECT_FALSE(rig.Bit(0, 45, 50));
        EXPECT_TRUE(rig.Bit(0, 40, 20));
    }
    // at a raster scale of 50 % the glyph is half as large and sits at half its position
    {
        BltRig rig(1, 1, 1, BAND_CX, BAND_CY);
        rig.pdev->RasterScale = 50;
        GLYPHPOS gp = {KvEngGlyphOf(u'I'), nullptr, {60, 180}};  // bitmap at (70, 110), 10 x 70
        ASSERT_TRUE(DrawGlyphBits(rig.pdev, 1, &gp, f, nullptr, Brush(0), nullptr, MIX_COPYPEN));
        int dots = 0;
        for (LONG y = 0; y < BAND_CY; y++)
            for (LONG x = 0; x < BAND_CX; x++) dots += rig.Bit(0, x, y);
        EXPECT_EQ(dots, 5 * 35);
        EXPECT_TRUE(rig.Bit(0, 35, 55));
        EXPECT_TRUE(rig.Bit(0, 39, 89));
        EXPECT_FALSE(rig.Bit(0, 40, 55));
    }
    // a band lower on the page holds only the glyph's lower part
    {
        BltRig rig(1, 1, 1, BAND_CX, 40, 0, 60);
        rig.pdev->RasterScale = 100;
        GLYPHPOS gp = {KvEngGlyphOf(u'I'), nullptr, {30, 90}};  // rows 20-89 of the page
        ASSERT_TRUE(DrawGlyphBits(rig.pdev, 1, &gp, f, nullptr, Brush(0), nullptr, MIX_COPYPEN));
        EXPECT_TRUE(rig.Bit(0, 40, 0));
        EXPECT_TRUE(rig.Bit(0, 49, 29));
        EXPECT_FALSE(rig.Bit(0, 40, 30));
    }
}

TEST_F(TextRaster, WhiteTextOnABlackAreaStaysWhiteInMonochrome)
{
    Setup();
    FONTOBJ* f = Font(100);
    BltRig rig(1, 1, 1, BAND_CX, BAND_CY);
    rig.pdev->RasterScale = 100;
    std::memset(rig.planes[0].data(), 0xFF, rig.planes[0].size());  // a black area
    GLYPHPOS gp = {KvEngGlyphOf(u'I'), nullptr, {30, 90}};
    ASSERT_TRUE(DrawGlyphBits(rig.pdev, 1, &gp, f, nullptr, Brush(0xFFFFFF), nullptr, MIX_COPYPEN));
    GLYPHREF g = Ref(f, u'I', gp.ptl);
    int wrong = 0;
    for (LONG y = 0; y < BAND_CY; y++)
        for (LONG x = 0; x < BAND_CX; x++) wrong += rig.Bit(0, x, y) == Ink(g, x, y);
    EXPECT_EQ(wrong, 0);
    // a light grey prints black in monochrome without halftoning
    BltRig grey(1, 1, 1, BAND_CX, BAND_CY);
    grey.pdev->RasterScale = 100;
    ASSERT_TRUE(DrawGlyphBits(grey.pdev, 1, &gp, f, nullptr, Brush(0xE0E0E0), nullptr, MIX_COPYPEN));
    EXPECT_TRUE(grey.Bit(0, 45, 50));
    // with an opaque brush and the mask-pen mix the background inks too: the hole of "O" turns
    // black, its white ring adds no ink
    BltRig back(1, 1, 1, BAND_CX, BAND_CY);
    back.pdev->RasterScale = 100;
    GLYPHPOS gpo = {KvEngGlyphOf(u'O'), nullptr, {30, 90}};
    ASSERT_TRUE(DrawGlyphBits(back.pdev, 1, &gpo, f, nullptr, Brush(0xFFFFFF), Brush(0), 0x0909));
    EXPECT_TRUE(back.Bit(0, 30 + 35, 90 - 35));
    EXPECT_FALSE(back.Bit(0, 30 + 8, 90 - 35));
    // without the opaque brush the mix leaves the background alone
    BltRig clear(1, 1, 1, BAND_CX, BAND_CY);
    clear.pdev->RasterScale = 100;
    ASSERT_TRUE(DrawGlyphBits(clear.pdev, 1, &gpo, f, nullptr, Brush(0xFFFFFF), nullptr, 0x0909));
    EXPECT_FALSE(clear.Bit(0, 30 + 35, 90 - 35));
}

TEST_F(TextRaster, AGlyphThatCannotBeHadEndsTheCall)
{
    Setup();
    FONTOBJ* f = Font(100);
    BltRig rig(1, 1, 1, BAND_CX, BAND_CY);
    rig.pdev->RasterScale = 100;
    KvEngTextFailGlyph(FO_GLYPHBITS, u'I');
    GLYPHPOS gp[2] = {{KvEngGlyphOf(u'I'), nullptr, {30, 90}}, {KvEngGlyphOf(u'O'), nullptr, {60, 90}}};
    EXPECT_FALSE(DrawGlyphBits(rig.pdev, 2, gp, f, nullptr, Brush(0), nullptr, MIX_COPYPEN));
    EXPECT_EQ(rig.pdev->cgs.flDraw & CGS_FLDRAW_GLYPH, 0u);
    // without a foreground colour nothing is drawn and nothing fails
    EXPECT_TRUE(DrawGlyphBits(rig.pdev, 1, &gp[1], f, nullptr, nullptr, nullptr, MIX_COPYPEN));
    int dots = 0;
    for (LONG y = 0; y < BAND_CY; y++)
        for (LONG x = 0; x < BAND_CX; x++) dots += rig.Bit(0, x, y);
    EXPECT_EQ(dots, 0);
}

}  // namespace

namespace {

// The model's default record on a small application paper, with some private settings changed.
DRIVERDEVMODE SmallRecord(const char16_t* model, ULONG flagsSet, WORD uses, WORD dithering)
{
    PPDDATA* ppd = PpdCreate(u"C:\\KVRD.PPD", model);
    DRIVERDEVMODE dm;
    SetDefaultDevMode(&dm, model, ppd);
    PpdDelete(ppd);
    dm.dmPublic.dmPaperSize = PAPER_APPLICATION;
    dm.dmPublic.dmPaperWidth = 700;
    dm.dmPublic.dmPaperLength = 900;
    dm.dmPublic.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    dm.dmExtra.OptionFlags |= flagsSet;
    dm.dmExtra.DriverUses = uses;
    dm.dmExtra.Dithering = dithering;
    return dm;
}

class TextRasterJob : public testing::Test {
protected:
    void SetUp() override
    {
        hPpdSemaphore = nullptr;
        ASSERT_TRUE(MakePeerDir(&dir));
    }
    void TearDown() override
    {
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
        RemovePeerDir(&dir);
    }
    // Plays "HOTEL" on one page of the monochrome raster model (native header, PCX) and checks
    // the decoded picture against the glyphs.
    void PlayAndCheck(WORD uses, WORD dithering);
    TestPrinter tp{};
    PeerDir dir;
};

TEST_F(TextRasterJob, ARasterJobsStreamDecodesIntoTheGlyphs)
{
    struct {
        const char* what;
        WORD uses, dithering;
    } cases[] = {
        {"CAD, ordered dithering", 1, DITHER_FINE},
        {"CAD, error diffusion", 1, DITHER_DIFFUSION},
        {"photo", 0, DITHER_FINE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
        KvLedgerResetAll();
        tp = TestPrinter{};
        PlayAndCheck(c.uses, c.dithering);
    }
}

void TextRasterJob::PlayAndCheck(WORD uses, WORD dithering)
{
    const char16_t* model = u"Korvanta YB2585/4310(RASTER)";
    DRIVERDEVMODE dm = SmallRecord(model, 0, uses, dithering);
    ASSERT_TRUE(SetupPrinter(tp, model));
    ASSERT_TRUE(EnableAll(tp, &dm.dmPublic));
    PDEV* pdev = Pdev(tp);
    ASSERT_EQ(pdev->RasterScale, 100);
    KVENG_FONTDESC fs{};
    fs.flType = FO_TYPE_TRUETYPE;
    fs.lHeight = 100;
    KVENG_FONT* f = KvEngCreateFont(&fs);
    KVENG_BRUSH* b = KvEngCreateSolidBrush(0);
    const std::u16string text = u"HOTEL";
    ASSERT_TRUE(KvEngStartDoc(&tp.dev, (LPWSTR)u"doc", 1));
    ASSERT_TRUE(KvEngStartPage(&tp.dev));
    ASSERT_TRUE(KvEngTextOut(&tp.dev, f, text.data(), (ULONG)text.size(), 20, 150, nullptr, b, nullptr, MIX_COPYPEN));
    ASSERT_TRUE(KvEngEndPage(&tp.dev));
    ASSERT_TRUE(KvEngEndDoc(&tp.dev, 0));
    std::string stream = SinkBytes(tp.name.c_str());
    rjob::Decoded d;
    std::string why;
    ASSERT_TRUE(rjob::DecodeRasterJob(stream, pdev->cPlanes, &d, &dir, &why)) << why;
    ASSERT_EQ(d.plane.size(), 1u);

    // the page the glyphs make: each glyph's bitmap at its origin, as the engine places them
    LONG W = pdev->cxPageRaster, H = pdev->cyPageRaster;
    std::vector<char> page((size_t)W * H, 0);
    STROBJ* pstro = KvEngCreateString(f, text.data(), (ULONG)text.size(), 20, 150);
    for (ULONG i = 0; i < pstro->cGlyphs; i++) {
        HGLYPH hg = pstro->pgp[i].hg;
        GLYPHDATA* pgd = nullptr;
        ASSERT_EQ(FONTOBJ_cGetGlyphs(&f->fo, FO_GLYPHBITS, 1, &hg, (PVOID*)&pgd), 1u);
        const GLYPHBITS* pgb = pgd->gdf.pgb;
        LONG cj = (pgb->sizlBitmap.cx + 7) / 8;
        for (LONG y = 0; y < pgb->sizlBitmap.cy; y++)
            for (LONG x = 0; x < pgb->sizlBitmap.cx; x++)
                if ((pgb->aj[y * cj + x / 8] >> (7 - x % 8)) & 1)
                    page[(size_t)(pstro->pgp[i].ptl.y + pgb->ptlOrigin.y + y) * W + pstro->pgp[i].ptl.x +
                         pgb->ptlOrigin.x + x] = 1;
    }
    KvEngDeleteString(pstro);
    // turned as the band output turns it (270: decoded column x is page row H - 1 - x)
    ASSERT_EQ(pdev->sRasterRotation, 270);
    ASSERT_EQ(d.cx, H);
    ASSERT_EQ(d.cy, W);
    size_t cj = rjob::RowBytes(d.cx);
    int wrong = 0, inked = 0;
    for (LONG r = 0; r < d.cy; r++)
        for (LONG x = 0; x < d.cx; x++) {
            bool want = page[(size_t)(H - 1 - x) * W + r] != 0;
            bool got = (d.plane[0][(size_t)r * cj + (size_t)x / 8] >> (7 - x % 8)) & 1;
            wrong += want != got;
            inked += got;
        }
    EXPECT_EQ(wrong, 0) << "decoded by " << d.peers.front();
    EXPECT_GT(inked, 1000);
    KvEngReleaseBrush(b);
    KvEngReleaseFont(f);
}

}  // namespace
