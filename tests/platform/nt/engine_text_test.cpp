// The stand-in engine's text: realized fonts with their transform and
// metrics, glyph bitmaps and outlines in the layouts a driver reads, string
// objects whole and in batches, the glyph failure switches, and the text
// call played at once or journaled and replayed in every band (against a
// fake driver table written here).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nt/engine_log.h"
#include "platform/nt/engine_text.h"

namespace {

// Exercises fonts, glyphs and strings directly, then sends text through a small driver written
// here. The fake driver keeps its state in g: its table of functions creates a surface with the
// chosen hooks and banding, and FakeTextOut appends what it receives to g.seen for the tests to
// read. The fixture resets g before each test, and Open and Close run the device calls in order,
// so a test must set hooks and banding before Open. Glyph coordinates have y pointing down, so
// parts above the baseline are negative.
#define FAKE_CX 1000
// The fake's bands are a third of this: 100 rows each, with tops at 0, 100 and 200.
#define FAKE_CY 300

// The angle is in tenths of a degree, so 900 is a quarter turn. A height of 100 makes 10 design
// units one dot. The result is null for a height of 0 or an unknown type; otherwise the caller
// releases it.
KVENG_FONT* MakeFont(LONG height, LONG angle = 0, FLONG type = FO_TYPE_TRUETYPE, const char16_t* face = nullptr,
                     BOOL italic = FALSE)
{
    KVENG_FONTDESC fs{};
    fs.flType = type;
    fs.pwszFace = face;
    fs.lHeight = height;
    fs.lAngle = angle;
    fs.bItalic = italic;
    return KvEngCreateFont(&fs);
}

// Asks for a single glyph, so pgd serves as an output array of one entry. Any count other than 1
// becomes null. The data belongs to the font: callers do not free it and must not use it after the
// font is released.
GLYPHDATA* Glyph(KVENG_FONT* f, ULONG mode, char16_t wc)
{
    HGLYPH hg = KvEngGlyphOf(wc);
    GLYPHDATA* pgd = nullptr;
    if (FONTOBJ_cGetGlyphs(&f->fo, mode, 1, &hg, (PVOID*)&pgd) != 1) return nullptr;
    return pgd;
}

// Rows are padded to whole bytes and the leftmost dot is the highest bit. With cx = 10 a row takes
// 2 bytes, and x = 9 is bit 6 of the second byte. There is no range check, so x and y must lie
// within the bitmap.
BOOL Bit(const GLYPHBITS* pgb, LONG x, LONG y)
{
    LONG cj = (pgb->sizlBitmap.cx + 7) / 8;
    return (pgb->aj[y * cj + x / 8] >> (7 - x % 8)) & 1;
}

TEST(EngineText, FontMetricsTransformAndNames)
{
    KVENG_FONT* f = MakeFont(100, 0, FO_TYPE_TRUETYPE, u"@Kv Mincho", TRUE);
    ASSERT_NE(f, nullptr);
    // The italic asked for shows up as a simulation flag beside the font type.
    EXPECT_EQ(f->fo.flFontType, FO_TYPE_TRUETYPE | FO_SIM_ITALIC);
    IFIMETRICS* pifi = FONTOBJ_pifi(&f->fo);
    ASSERT_NE(pifi, nullptr);
    EXPECT_EQ(pifi->fwdUnitsPerEm, KVFONT_EM);
    EXPECT_EQ(pifi->fwdWinAscender, KVFONT_ASCENDER);
    EXPECT_EQ(pifi->fwdWinDescender, KVFONT_DESCENDER);
    // The name is given as a byte offset from the start of the metrics, so it must lie within
    // cjThis before it is added to the pointer.
    ASSERT_LT((ULONG)pifi->dpwszFaceName, pifi->cjThis);
    EXPECT_EQ(std::u16string((const char16_t*)((BYTE*)pifi + pifi->dpwszFaceName)), u"@Kv Mincho");
    // the ascender of an upright font points up the y-down surface; of a 90-degree font, to the left
    struct {
        LONG angle;
        POINTFIX asc;
    } cases[] = {{0, {0, -1280}}, {900, {-1280, 0}}, {1800, {0, 1280}}, {2700, {1280, 0}}};
    for (const auto& c : cases) {
        KVENG_FONT* r = MakeFont(100, c.angle);
        // The input is in design units and the output in 28.4, so an ascender of 80 dots comes out
        // as 80 * 16 = 1280.
        POINTL in = {0, KVFONT_ASCENDER};
        POINTFIX out;
        ASSERT_TRUE(XFORMOBJ_bApplyXform(FONTOBJ_pxoGetXform(&r->fo), XF_LTOFX, 1, &in, &out));
        EXPECT_EQ(out.x, c.asc.x) << c.angle;
        EXPECT_EQ(out.y, c.asc.y) << c.angle;
        KvEngReleaseFont(r);
    }
    EXPECT_EQ(MakeFont(0), nullptr);
    EXPECT_EQ(MakeFont(100, 0, 0x80), nullptr);
    KvEngReleaseFont(f);
    EXPECT_EQ(KvEngFontsLive(), 0);
}

TEST(EngineText, GlyphBitmapsHaveOneBitADotAndRowsPaddedToBytes)
{
    KVENG_FONT* f = MakeFont(100);
    // "I": design 100-200 by 0-700 is dots 10-19 by -70..-1 above the origin
    GLYPHDATA* pgd = Glyph(f, FO_GLYPHBITS, u'I');
    ASSERT_NE(pgd, nullptr);
    const GLYPHBITS* pgb = pgd->gdf.pgb;
    // The advance is in 28.4: 30 dots.
    EXPECT_EQ(pgd->fxD, 30 * 16);
    EXPECT_EQ(pgb->ptlOrigin.x, 10);
    // The origin leads from the glyph's origin on the baseline to the upper left dot of the
    // bitmap, hence the minus sign for 70 rows above it.
    EXPECT_EQ(pgb->ptlOrigin.y, -70);
    EXPECT_EQ(pgb->sizlBitmap.cx, 10);
    EXPECT_EQ(pgb->sizlBitmap.cy, 70);
    for (LONG y = 0; y < 70; y++) {
        for (LONG x = 0; x < 10; x++) EXPECT_TRUE(Bit(pgb, x, y));
        // Ten dots leave 6 unused bits in the second byte of each row, and they must be zero.
        EXPECT_EQ(pgb->aj[y * 2 + 1] & 0x3F, 0) << "padding of row " << y;
    }
    // "O" keeps its hole open; the space is one blank dot at the origin
    pgd = Glyph(f, FO_GLYPHBITS, u'O');
    ASSERT_NE(pgd, nullptr);
    pgb = pgd->gdf.pgb;
    // Moves the middle of the letter, 35 dots right of and 35 above the origin, into bitmap
    // coordinates; the same row at x = 10 then hits the left stroke.
    LONG cx = 35 - pgb->ptlOrigin.x, cy = -35 - pgb->ptlOrigin.y;
    EXPECT_FALSE(Bit(pgb, cx, cy));
    EXPECT_TRUE(Bit(pgb, 10 - pgb->ptlOrigin.x, cy));
    pgd = Glyph(f, FO_GLYPHBITS, u' ');
    ASSERT_NE(pgd, nullptr);
    EXPECT_EQ(pgd->gdf.pgb->sizlBitmap.cx, 1);
    EXPECT_EQ(pgd->gdf.pgb->sizlBitmap.cy, 1);
    EXPECT_EQ(pgd->gdf.pgb->aj[0], 0);
    KvEngReleaseFont(f);
    EXPECT_EQ(KvEngPathsLive(), 0);
}

TEST(EngineText, OutlinesCarryFigureFlagsAndWholeCurvesIn28_4)
{
    KVENG_FONT* f = MakeFont(100);
    GLYPHDATA* pgd = Glyph(f, FO_PATHOBJ, u'O');
    ASSERT_NE(pgd, nullptr);
    PATHOBJ* ppo = pgd->gdf.ppo;
    std::vector<FLONG> flags;
    ULONG cCurvePoints = 0;
    POINTFIX first = {0, 0};
    PATHOBJ_vEnumStart(ppo);
    BOOL more;
    do {
        PATHDATA pd;
        more = PATHOBJ_bEnum(ppo, &pd);
        // Only the first record supplies the start point; the flag list is still empty at that
        // moment.
        if (flags.empty()) first = pd.pptfx[0];
        flags.push_back(pd.flags);
        if (pd.flags & PD_BEZIERS) {
            EXPECT_EQ(pd.count % 3, 0u);
            cCurvePoints += pd.count;
        }
    } while (more);
    // two closed figures of four curves each; the first starts at design (50, 350)
    EXPECT_EQ(cCurvePoints, 24u);
    // Design 50 is 5 dots or 80 in 28.4; design 350 is 35 dots up, or -560.
    EXPECT_EQ(first.x, 80);
    EXPECT_EQ(first.y, -560);
    // In each figure the start point comes in a record before the curves, so two figures need at
    // least four records.
    ASSERT_GE(flags.size(), 4u);
    // The masks leave PD_BEZIERS out of the comparison, which may be set in the same record.
    EXPECT_EQ(flags.front() & (PD_BEGINSUBPATH | PD_RESETSTYLE), PD_BEGINSUBPATH | PD_RESETSTYLE);
    EXPECT_EQ(flags.back() & (PD_ENDSUBPATH | PD_CLOSEFIGURE), PD_ENDSUBPATH | PD_CLOSEFIGURE);
    // Figures are counted by their flags, as the number of records depends on how the curves are
    // split.
    ULONG cBegin = 0, cClose = 0;
    for (FLONG fl : flags) {
        cBegin += (fl & PD_BEGINSUBPATH) != 0;
        cClose += (fl & PD_CLOSEFIGURE) != 0;
    }
    EXPECT_EQ(cBegin, 2u);
    EXPECT_EQ(cClose, 2u);
    // a simulated italic shears the outline: the top of "I" lies to the right
    KVENG_FONT* fi = MakeFont(100, 0, FO_TYPE_TRUETYPE, nullptr, TRUE);
    RECTFX up, it;
    PATHOBJ_vGetBounds(Glyph(f, FO_PATHOBJ, u'I')->gdf.ppo, &up);
    PATHOBJ_vGetBounds(Glyph(fi, FO_PATHOBJ, u'I')->gdf.ppo, &it);
    // 14.7 dots times 16 is 235.2, and the integer arithmetic gives 235.
    EXPECT_EQ(it.xRight - up.xRight, 147 * 16 / 10);  // 0.21 x 70 dots
    KvEngReleaseFont(fi);
    KvEngReleaseFont(f);
}

TEST(EngineText, RasterFontsHaveNoOutlinesAndSwitchesFailOneGlyph)
{
    KVENG_FONT* r = MakeFont(50, 0, FO_TYPE_RASTER);
    EXPECT_EQ(Glyph(r, FO_PATHOBJ, u'A'), nullptr);
    EXPECT_NE(Glyph(r, FO_GLYPHBITS, u'A'), nullptr);
    KVENG_FONT* t = MakeFont(50);
    // The switch is set per mode, so both stay in force together: "O" loses only its outline and
    // "H" only its bitmap.
    KvEngTextFailGlyph(FO_PATHOBJ, u'O');
    KvEngTextFailGlyph(FO_GLYPHBITS, u'H');
    EXPECT_EQ(Glyph(t, FO_PATHOBJ, u'O'), nullptr);
    EXPECT_NE(Glyph(t, FO_GLYPHBITS, u'O'), nullptr);
    EXPECT_EQ(Glyph(t, FO_GLYPHBITS, u'H'), nullptr);
    EXPECT_NE(Glyph(t, FO_PATHOBJ, u'H'), nullptr);
    // A handle that no glyph has must yield a count of 0 in any mode tried, including FO_HGLYPHS,
    // which asks for no glyph data.
    HGLYPH bad = 9999;
    PVOID pv = nullptr;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(&t->fo, FO_PATHOBJ, 1, &bad, &pv), 0u);
    EXPECT_EQ(FONTOBJ_cGetGlyphs(&t->fo, FO_HGLYPHS, 1, &bad, &pv), 0u);
    // a character the face lacks is the box of glyph 0
    EXPECT_EQ(KvEngGlyphOf(u'\x20AC'), 0u);
    KvEngReleaseFont(r);
    KvEngReleaseFont(t);
}

TEST(EngineText, StringsHandOutPositionsWholeOrInBatches)
{
    KVENG_FONT* f = MakeFont(100);
    const std::u16string s = u"HIHIH";
    STROBJ* p = KvEngCreateString(f, s.data(), (ULONG)s.size(), 10, 200);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->pgp, nullptr);
    // From x = 10 the steps are 65 for "H" and 30 for "I": 10, 75, 105, 170, 200.
    LONG want[5] = {10, 75, 105, 170, 200};  // advances 65 and 30 dots
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(p->pgp[i].ptl.x, want[i]);
        EXPECT_EQ(p->pgp[i].ptl.y, 200);
    }
    EXPECT_EQ(std::u16string(p->pwszOrg), s);
    ULONG c;
    GLYPHPOS* pgp;
    STROBJ_vEnumStart(p);
    // With the whole string in one batch the first call already returns FALSE, yet it delivers all
    // five positions.
    EXPECT_FALSE(STROBJ_bEnum(p, &c, &pgp));
    EXPECT_EQ(c, 5u);
    KvEngDeleteString(p);

    // From here on strings come in batches of two, and a null pgp tells the reader that it must
    // enumerate.
    KvEngTextSetBatch(2);
    p = KvEngCreateString(f, s.data(), (ULONG)s.size(), 10, 200);
    EXPECT_EQ(p->pgp, nullptr);
    // The second pass shows that STROBJ_vEnumStart really rewinds to the first glyph.
    for (int pass = 0; pass < 2; pass++) {
        STROBJ_vEnumStart(p);
        std::vector<ULONG> counts;
        std::vector<LONG> xs;
        BOOL more;
        do {
            more = STROBJ_bEnum(p, &c, &pgp);
            counts.push_back(c);
            for (ULONG i = 0; i < c; i++) xs.push_back(pgp[i].ptl.x);
        } while (more);
        EXPECT_EQ(counts, (std::vector<ULONG>{2, 2, 1}));
        EXPECT_EQ(xs, (std::vector<LONG>(want, want + 5)));
    }
    KvEngDeleteString(p);

    // a font turned by 90 degrees runs up the page
    KVENG_FONT* up = MakeFont(100, 900);
    p = KvEngCreateString(up, u"HI", 2, 10, 200);
    EXPECT_EQ(p->pgp, nullptr);
    // A new string stands at its first glyph, so it can be enumerated without a start call.
    STROBJ_bEnum(p, &c, &pgp);
    ASSERT_EQ(c, 2u);
    EXPECT_EQ(pgp[1].ptl.x, 10);
    // The advance of "H" is taken from y instead of x: 200 - 65 = 135.
    EXPECT_EQ(pgp[1].ptl.y, 135);
    KvEngDeleteString(p);
    KvEngReleaseFont(up);
    KvEngReleaseFont(f);
}

// ---------------------------------------------------------------- the text call through a driver table

struct TEXTSEEN {
    std::u16string text;
    std::vector<POINTL> pos;
    RECTL clip;
    BOOL bOpaque;
    ULONG color;
};

// Settings and state of the fake driver. A test chooses flHooks, bBanding and cBands; the driver
// functions fill in the rest.
struct FAKE {
    FLONG flHooks;
    BOOL bBanding;
    LONG cBands, iBand;
    HDEV hdev;
    HSURF hsurf;
    std::vector<TEXTSEEN> seen;
};
FAKE g;

DHPDEV FakeEnablePDEV(DEVMODEW*, LPWSTR, ULONG cPat, HSURF* phsurf, ULONG, ULONG*, ULONG, DEVINFO*, HDEV hdev, LPWSTR,
                      HANDLE)
{
    // The pattern surfaces are optional, and null handles say that this driver has none.
    for (ULONG i = 0; i < cPat; i++) phsurf[i] = nullptr;
    // Kept for FakeEnableSurface, which is not passed the device handle but needs it to associate
    // the surface.
    g.hdev = hdev;
    return (DHPDEV)&g;
}
void FakeCompletePDEV(DHPDEV, HDEV) {}
// The hooks and the banding mark are read from g at this moment, so changing them after Open has
// no effect on the surface.
HSURF FakeEnableSurface(DHPDEV dhpdev)
{
    g.hsurf = EngCreateDeviceSurface((DHSURF)dhpdev, SIZEL{FAKE_CX, FAKE_CY}, BMF_24BPP);
    EngAssociateSurface(g.hsurf, g.hdev, g.flHooks);
    if (g.bBanding) EngMarkBandingSurface(g.hsurf);
    return g.hsurf;
}
void FakeDisableSurface(DHPDEV) { EngDeleteSurface(g.hsurf); }
void FakeDisablePDEV(DHPDEV) {}
BOOL FakeTrue(SURFOBJ*) { return TRUE; }
BOOL FakeStartDoc(SURFOBJ*, LPWSTR, DWORD) { return TRUE; }
BOOL FakeEndDoc(SURFOBJ*, FLONG) { return TRUE; }
BOOL FakeStartBanding(SURFOBJ*, POINTL* pptl)
{
    // The band number starts over with each page.
    g.iBand = 0;
    *pptl = POINTL{0, 0};
    return TRUE;
}
// Moves down by 100 rows. With three bands it gives tops 100 and 200, then (-1, -1), which tells
// the engine that the page is complete.
BOOL FakeNextBand(SURFOBJ*, POINTL* pptl)
{
    g.iBand++;
    *pptl = g.iBand < g.cBands ? POINTL{0, g.iBand * (FAKE_CY / 3)} : POINTL{-1, -1};
    return TRUE;
}
// Reads the string by enumeration only, so it works the same whether the positions come whole or
// in batches. An opaque rectangle marks the text as opaque, and a null foreground brush is
// recorded as color 0. The clip object is read without a test, so each call must pass one.
BOOL FakeTextOut(SURFOBJ*, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL*, RECTL* prclOpaque, BRUSHOBJ* pboFore,
                 BRUSHOBJ*, POINTL*, MIX)
{
    TEXTSEEN t{};
    t.text = pstro->pwszOrg;
    t.clip = pco->rclBounds;
    t.bOpaque = prclOpaque != nullptr;
    t.color = pboFore ? pboFore->iSolidColor : 0;
    EXPECT_NE(FONTOBJ_pifi(pfo), nullptr);
    ULONG c;
    GLYPHPOS* pgp;
    STROBJ_vEnumStart(pstro);
    BOOL more;
    do {
        more = STROBJ_bEnum(pstro, &c, &pgp);
        for (ULONG i = 0; i < c; i++) t.pos.push_back(pgp[i].ptl);
    } while (more);
    g.seen.push_back(t);
    return TRUE;
}

// The casts to PFN hide the signatures from the compiler, so each function must match the DDI
// prototype of its index by hand.
const DRVFN s_fakefn[] = {
    {INDEX_DrvEnablePDEV, (PFN)FakeEnablePDEV},
    {INDEX_DrvCompletePDEV, (PFN)FakeCompletePDEV},
    {INDEX_DrvDisablePDEV, (PFN)FakeDisablePDEV},
    {INDEX_DrvEnableSurface, (PFN)FakeEnableSurface},
    {INDEX_DrvDisableSurface, (PFN)FakeDisableSurface},
    {INDEX_DrvStartDoc, (PFN)FakeStartDoc},
    {INDEX_DrvEndDoc, (PFN)FakeEndDoc},
    {INDEX_DrvStartPage, (PFN)FakeTrue},
    {INDEX_DrvSendPage, (PFN)FakeTrue},
    {INDEX_DrvStartBanding, (PFN)FakeStartBanding},
    {INDEX_DrvNextBand, (PFN)FakeNextBand},
    {INDEX_DrvTextOut, (PFN)FakeTextOut},
};

BOOL FakeEnableDriver(ULONG, ULONG, DRVENABLEDATA* pded)
{
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
    pded->c = sizeof s_fakefn / sizeof s_fakefn[0];
    // The engine is given a pointer to the table; it has static storage, so it stays valid after
    // this returns.
    pded->pdrvfn = (DRVFN*)s_fakefn;
    return TRUE;
}

class EngineTextCall : public testing::Test {
protected:
    KVENG_DEVICE dev;
    void SetUp() override
    {
        // Clears the calls, bands and handles left by the test before. Text is hooked unless a
        // test changes flHooks.
        g = FAKE();
        g.flHooks = HOOK_TEXTOUT;
        KvEngDeviceInit(&dev);
    }
    void TearDown() override { KvEngDeviceFree(&dev); }
    // Brings the device up in the order a spooler would: driver, PDEV, surface, document. Pages
    // can start only after this.
    void Open()
    {
        ASSERT_TRUE(KvEngEnableDriver(&dev, FakeEnableDriver));
        ASSERT_TRUE(KvEngEnablePDEV(&dev, nullptr, nullptr, nullptr));
        ASSERT_TRUE(KvEngCompletePDEV(&dev));
        ASSERT_TRUE(KvEngEnableSurface(&dev));
        ASSERT_TRUE(KvEngStartDoc(&dev, nullptr, 1));
    }
    // Takes things down in reverse, the document before the surface and the surface before the
    // PDEV. The device itself is freed in TearDown.
    void Close()
    {
        EXPECT_TRUE(KvEngEndDoc(&dev, 0));
        KvEngDisableSurface(&dev);
        KvEngDisablePDEV(&dev);
    }
};

TEST_F(EngineTextCall, PlaysAtOnceOnAPlainSurface)
{
    Open();
    KVENG_FONT* f = MakeFont(100);
    KVENG_BRUSH* b = KvEngCreateSolidBrush(0x00FF0000);
    ASSERT_TRUE(KvEngStartPage(&dev));
    // The second brush is the background one; giving it makes the driver see an opaque rectangle,
    // and the banding test gets none by passing null.
    EXPECT_TRUE(KvEngTextOut(&dev, f, u"HI", 2, 10, 100, nullptr, b, b, MIX_COPYPEN));
    ASSERT_EQ(g.seen.size(), 1u);
    EXPECT_EQ(g.seen[0].text, u"HI");
    EXPECT_TRUE(g.seen[0].bOpaque);
    EXPECT_EQ(g.seen[0].color, 0x00FF0000u);
    EXPECT_EQ(g.seen[0].pos[1].x, 75);
    ASSERT_TRUE(KvEngEndPage(&dev));
    KvEngReleaseBrush(b);
    KvEngReleaseFont(f);
    Close();
}

TEST_F(EngineTextCall, IsJournaledAndPlayedInEveryBandWithTheBandClip)
{
    g.bBanding = TRUE;
    g.cBands = 3;
    Open();
    KVENG_FONT* f = MakeFont(100);
    KVENG_BRUSH* b = KvEngCreateSolidBrush(0);
    // One glyph per batch makes each replay walk the string in several steps; a replay that did
    // not rewind would show fewer than three positions in the later bands.
    KvEngTextSetBatch(1);
    ASSERT_TRUE(KvEngStartPage(&dev));
    // TRUE here means that the call was recorded; the driver sees nothing until the page ends.
    EXPECT_TRUE(KvEngTextOut(&dev, f, u"HIH", 3, 10, 100, nullptr, b, nullptr, MIX_COPYPEN));
    KvEngReleaseFont(f);  // the journal keeps its own references
    KvEngReleaseBrush(b);
    EXPECT_EQ(KvEngJournalCount(&dev), 1u);
    EXPECT_TRUE(g.seen.empty());
    ASSERT_TRUE(KvEngEndPage(&dev));
    ASSERT_EQ(g.seen.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(g.seen[i].text, u"HIH");
        EXPECT_EQ(g.seen[i].pos.size(), 3u);
        EXPECT_EQ(g.seen[i].clip.top, i * (FAKE_CY / 3));
        EXPECT_FALSE(g.seen[i].bOpaque);
    }
    // Playing the page drops the journal's reference, the last one on this font.
    EXPECT_EQ(KvEngFontsLive(), 0);
    Close();
}

TEST_F(EngineTextCall, UnhookedTextIsDropped)
{
    // This must come before Open, which hands the hooks to the surface.
    g.flHooks = 0;
    Open();
    KVENG_FONT* f = MakeFont(100);
    ASSERT_TRUE(KvEngStartPage(&dev));
    // Text that the driver does not hook counts as a success and leaves only a log line, whereas
    // the empty string below is refused with FALSE.
    EXPECT_TRUE(KvEngTextOut(&dev, f, u"H", 1, 10, 100, nullptr, nullptr, nullptr, MIX_COPYPEN));
    EXPECT_TRUE(g.seen.empty());
    EXPECT_GE(KvEngLogCountPrefix("engine: TextOut not hooked"), 1u);
    EXPECT_FALSE(KvEngTextOut(&dev, f, u"", 0, 10, 100, nullptr, nullptr, nullptr, MIX_COPYPEN));
    ASSERT_TRUE(KvEngEndPage(&dev));
    KvEngReleaseFont(f);
    Close();
}

}  // namespace
