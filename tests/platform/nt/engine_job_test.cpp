// The engine side of a job, driven against a fake driver table written
// here: enabling through the table, dispatch by hooks, the band journal and
// its replay, page ends, brush realization and the engine's failure switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nt/engine_job.h"
#include "platform/nt/engine_log.h"

namespace {

// Runs whole print jobs against a driver table whose functions mostly just note how they were
// called. A test sets the switches in g, opens the device, draws, ends the page and compares
// g.events, the counters or the engine log. On a banding surface the drawing calls are journaled
// until KvEngEndPage, which asks the driver for band origins and plays the journal for each;
// otherwise they reach the driver at once. The address of g is also the driver's DHPDEV, so SetUp
// renews g before any device is enabled.
#define FAKE_CX 1000
#define FAKE_CY 800

// What the fake driver is told to do and what it saw.
struct FAKE {
    // flHooks, bBanding and flGcaps are read while the device is being enabled, so they must be
    // set before Open. bFillOk and bRealizeOk are read at each call and may change within a page.
    FLONG flHooks;
    BOOL bBanding;
    FLONG flGcaps;
    LONG cBands;  // bands DrvStartBanding/DrvNextBand report per page
    BOOL bFillOk;
    BOOL bRealizeOk;
    // seen
    ULONG iEngineVersion;
    ULONG cjCaps;
    HDEV hdevEnable, hdevComplete;
    HSURF hsurf;
    // Band being played, or -1 before banding starts and after its last band.
    LONG iBand;
    // Calls in the order they arrived, drawing calls with their band tag.
    std::vector<std::string> events;
    ULONG cRealize;
    ULONG iHatchSeen;
    std::vector<ULONG> xlateSeen;
    ULONG cBezierRecords;
    ULONG cPaintRects;
    ULONG cEnumPatterns;
    std::vector<POINTL> origins;   // band origins to report instead of (0, 0)
    std::vector<RECTL> clipsSeen;  // clip bounds of each stroke
    ROP4 ropSeen;
    BOOL bSrcSeen;
    std::vector<ULONG> blitXlateSeen;
};

FAKE g;

void Event(const std::string& s) { g.events.push_back(s); }

// Suffix such as " b2" for drawing events, empty outside banding, so the same driver functions
// serve both kinds of surface.
std::string BandTag() { return g.iBand >= 0 ? " b" + std::to_string(g.iBand) : ""; }

// Returns the address of g as the device, which the engine must hand back in later calls. The
// sizes it is given are kept for the enabling test to compare, and the pattern handles are nulled
// because no pattern surfaces are supplied.
DHPDEV FakeEnablePDEV(DEVMODEW*, LPWSTR, ULONG cPat, HSURF* phsurf, ULONG cjCaps, ULONG* pcaps, ULONG, DEVINFO* pdi,
                      HDEV hdev, LPWSTR, HANDLE)
{
    g.cjCaps = cjCaps;
    g.hdevEnable = hdev;
    for (ULONG i = 0; i < cPat; i++) phsurf[i] = nullptr;
    g.cEnumPatterns = cPat;
    ((GDIINFO*)pcaps)->ulVersion = 0x70C;
    // These caps tell the engine whether paths may arrive with Bezier records.
    pdi->flGraphicsCaps = g.flGcaps;
    Event("EnablePDEV");
    return (DHPDEV)&g;
}

// Must run before FakeEnableSurface, which associates the surface with this handle and not with
// the one seen in EnablePDEV.
void FakeCompletePDEV(DHPDEV, HDEV hdev) { g.hdevComplete = hdev; }

// Creates, associates and, if asked, marks the surface. A failure after creation deletes it again,
// since the engine gets only null back and could not do so. g.hsurf is set on success alone, so
// FakeDisableSurface has nothing to delete after a failure.
HSURF FakeEnableSurface(DHPDEV dhpdev)
{
    HSURF h = EngCreateDeviceSurface((DHSURF)dhpdev, SIZEL{FAKE_CX, FAKE_CY}, BMF_24BPP);
    if (!h) return nullptr;
    // Marking is tried only on a banding surface, so its failure switch has no effect without
    // bBanding.
    if (!EngAssociateSurface(h, g.hdevComplete, g.flHooks) || (g.bBanding && !EngMarkBandingSurface(h))) {
        EngDeleteSurface(h);
        return nullptr;
    }
    g.hsurf = h;
    return h;
}

void FakeDisableSurface(DHPDEV)
{
    if (g.hsurf) EngDeleteSurface(g.hsurf);
    // Cleared so that a second call does not delete the same surface again.
    g.hsurf = nullptr;
}

void FakeDisablePDEV(DHPDEV) { Event("DisablePDEV"); }

// The comma operator records the event and then yields TRUE.
BOOL FakeStartDoc(SURFOBJ*, LPWSTR, DWORD) { return Event("StartDoc"), TRUE; }
BOOL FakeEndDoc(SURFOBJ*, FLONG) { return Event("EndDoc"), TRUE; }
BOOL FakeStartPage(SURFOBJ*) { return Event("StartPage"), TRUE; }
BOOL FakeSendPage(SURFOBJ*) { return Event("SendPage"), TRUE; }

// Without listed origins each band starts at (0, 0) and covers the whole surface, so no call is
// lost to band clipping.
POINTL Origin(LONG iBand) { return (size_t)iBand < g.origins.size() ? g.origins[iBand] : POINTL{0, 0}; }

BOOL FakeStartBanding(SURFOBJ* pso, POINTL* pptl)
{
    EXPECT_EQ(pso->dhpdev, (DHPDEV)&g);
    // With cBands 0 the origin is (-1, -1) at once, which means the page has no bands.
    g.iBand = 0;
    *pptl = g.cBands > 0 ? Origin(0) : POINTL{-1, -1};
    Event("StartBanding");
    return TRUE;
}

// Advances to the next band or reports the end. With three bands it is called three times: for
// bands 1 and 2 and for the closing (-1, -1).
BOOL FakeNextBand(SURFOBJ*, POINTL* pptl)
{
    g.iBand++;
    *pptl = g.iBand < g.cBands ? Origin(g.iBand) : POINTL{-1, -1};
    Event("NextBand");
    // Later drawing events then carry no band tag.
    if (g.iBand >= g.cBands) g.iBand = -1;
    return TRUE;
}

// Runs when BRUSHOBJ_pvGetRbrush finds no realization yet. It notes the hatch index and the colour
// table, then marks the allocated 32 bytes with a value that SeePathAndBrush looks for later.
BOOL FakeRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG iHatch)
{
    // Counted before anything can fail, so refused attempts are included.
    g.cRealize++;
    g.iHatchSeen = iHatch;
    EXPECT_EQ(psoTarget->iType, STYPE_DEVICE);
    EXPECT_NE(psoPattern, nullptr);
    g.xlateSeen.clear();
    if (pxlo && (pxlo->flXlate & XO_TABLE))
        for (ULONG i = 0; i < pxlo->cEntries; i++) g.xlateSeen.push_back(pxlo->pulXlate[i]);
    if (!g.bRealizeOk) return FALSE;
    ULONG* p = (ULONG*)BRUSHOBJ_pvAllocRbrush(pbo, 32);
    if (!p) return FALSE;
    p[0] = 0xB0B0;
    return TRUE;
}

// Counts the path's Bezier records and realizes a non-solid brush.
void SeePathAndBrush(PATHOBJ* ppo, BRUSHOBJ* pbo)
{
    PATHDATA pd;
    // Rewinds the path, which is needed because the same path object is enumerated again in each
    // band.
    PATHOBJ_vEnumStart(ppo);
    BOOL more;
    do {
        // The call that returns FALSE has still delivered a record, so the flags are examined
        // before the loop condition.
        more = PATHOBJ_bEnum(ppo, &pd);
        if (pd.flags & PD_BEZIERS) g.cBezierRecords++;
    } while (more);
    // Solid brushes carry their colour in iSolidColor and need no realization, so they leave no
    // brush event.
    if (pbo && pbo->iSolidColor == KV_NONSOLID_COLOR) {
        ULONG* p = (ULONG*)BRUSHOBJ_pvGetRbrush(pbo);
        Event(p && p[0] == 0xB0B0 ? "brush ok" : "brush none");
    }
}

BOOL FakeStrokePath(SURFOBJ*, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL*, LINEATTRS* pla, MIX)
{
    // Tests pass null for the clip, transform and line attributes; the engine must put defaults in
    // their place before it calls the driver.
    EXPECT_NE(pco, nullptr);
    EXPECT_NE(pxo, nullptr);
    EXPECT_NE(pla, nullptr);
    // A trivial clip is stored as four times -1, which tells it apart from a rectangle that
    // happens to cover the surface.
    g.clipsSeen.push_back(pco->iDComplexity == DC_TRIVIAL ? RECTL{-1, -1, -1, -1} : pco->rclBounds);
    SeePathAndBrush(ppo, pbo);
    Event("Stroke" + BandTag());
    return TRUE;
}

// The event is recorded even when FALSE is returned. That answer sends the engine on to paint the
// fill as a region.
BOOL FakeFillPath(SURFOBJ*, PATHOBJ* ppo, CLIPOBJ*, BRUSHOBJ* pbo, POINTL*, MIX, FLONG)
{
    SeePathAndBrush(ppo, pbo);
    Event("Fill" + BandTag());
    return g.bFillOk;
}

BOOL FakePaint(SURFOBJ*, CLIPOBJ* pco, BRUSHOBJ*, POINTL*, MIX)
{
    // Room for the count and eight rectangles; larger regions take several rounds, and the counts
    // are summed.
    ULONG buf[1 + 4 * 8];
    CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0);
    BOOL more;
    g.cPaintRects = 0;
    do {
        more = CLIPOBJ_bEnum(pco, sizeof buf, buf);
        g.cPaintRects += buf[0];
    } while (more);
    Event("Paint" + BandTag());
    return TRUE;
}

BOOL FakeResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew)
{
    EXPECT_EQ(dhpdevOld, dhpdevNew);  // one fake record serves both devices
    Event("ResetPDEV");
    return TRUE;
}

// Keeps the last blit's raster operation, whether it had a source, and its colours. The colours
// are looked up through XLATEOBJ_iXlate, so the test covers that call as well as the table.
BOOL FakeBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ*, XLATEOBJ* pxlo, RECTL* prclTrg, POINTL*, POINTL*,
                BRUSHOBJ*, POINTL*, ROP4 rop4)
{
    EXPECT_EQ(psoTrg->iType, STYPE_DEVICE);
    EXPECT_NE(prclTrg, nullptr);
    g.ropSeen = rop4;
    g.bSrcSeen = psoSrc != nullptr;
    g.blitXlateSeen.clear();
    if (pxlo && (pxlo->flXlate & XO_TABLE))
        for (ULONG i = 0; i < pxlo->cEntries; i++) g.blitXlateSeen.push_back(XLATEOBJ_iXlate(pxlo, i));
    Event("BitBlt" + BandTag());
    return TRUE;
}

// Entries are matched by index, so their order does not matter. The casts to PFN remove the type
// check: a signature that differs from the DDI would compile and fail at run time.
const DRVFN s_fakefn[] = {
    {INDEX_DrvResetPDEV, (PFN)FakeResetPDEV},
    {INDEX_DrvBitBlt, (PFN)FakeBitBlt},
    {INDEX_DrvEnablePDEV, (PFN)FakeEnablePDEV},
    {INDEX_DrvCompletePDEV, (PFN)FakeCompletePDEV},
    {INDEX_DrvDisablePDEV, (PFN)FakeDisablePDEV},
    {INDEX_DrvEnableSurface, (PFN)FakeEnableSurface},
    {INDEX_DrvDisableSurface, (PFN)FakeDisableSurface},
    {INDEX_DrvStartDoc, (PFN)FakeStartDoc},
    {INDEX_DrvEndDoc, (PFN)FakeEndDoc},
    {INDEX_DrvStartPage, (PFN)FakeStartPage},
    {INDEX_DrvSendPage, (PFN)FakeSendPage},
    {INDEX_DrvStartBanding, (PFN)FakeStartBanding},
    {INDEX_DrvNextBand, (PFN)FakeNextBand},
    {INDEX_DrvRealizeBrush, (PFN)FakeRealizeBrush},
    {INDEX_DrvStrokePath, (PFN)FakeStrokePath},
    {INDEX_DrvFillPath, (PFN)FakeFillPath},
    {INDEX_DrvPaint, (PFN)FakePaint},
};

BOOL FakeEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded)
{
    g.iEngineVersion = iEngineVersion;
    // The size is checked before the structure is written.
    if (cj < sizeof(DRVENABLEDATA)) return FALSE;
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
    pded->c = sizeof s_fakefn / sizeof s_fakefn[0];
    pded->pdrvfn = (DRVFN*)s_fakefn;
    return TRUE;
}

class EngineJob : public testing::Test {
protected:
    KVENG_DEVICE dev;
    // Also called by hand inside tests that loop over cases, after TearDown, to give each case a
    // fresh record and device. By default there is no banding and no blit hook.
    void SetUp() override
    {
        g = FAKE();
        g.flHooks = HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_PAINT;
        g.bFillOk = TRUE;
        g.bRealizeOk = TRUE;
        // Zero would mean band 0 and tag every event of an unbanded page.
        g.iBand = -1;
        KvEngDeviceInit(&dev);
    }
    void TearDown() override { KvEngDeviceFree(&dev); }
    // Enables driver, device and surface, and starts the document.
    void Open()
    {
        ASSERT_TRUE(KvEngEnableDriver(&dev, FakeEnableDriver));
        ASSERT_TRUE(KvEngEnablePDEV(&dev, nullptr, nullptr, nullptr));
        ASSERT_TRUE(KvEngCompletePDEV(&dev));
        ASSERT_TRUE(KvEngEnableSurface(&dev));
        ASSERT_TRUE(KvEngStartDoc(&dev, nullptr, 1));
        // Drops the enabling events, so the comparisons begin with what the test itself causes.
        g.events.clear();
    }
    // Ends the document and takes surface and device down, which adds EndDoc and DisablePDEV to
    // the events. The device structure stays valid until TearDown frees it, so tests may still
    // read its counters.
    void Close()
    {
        EXPECT_TRUE(KvEngEndDoc(&dev, 0));
        KvEngDisableSurface(&dev);
        KvEngDisablePDEV(&dev);
    }
};

// Single open line with its ends in whole pixels; the caller releases the path.
KVENG_PATH* Line(LONG x0, LONG y0, LONG x1, LONG y1)
{
    KVENG_PATH* p = KvEngCreatePath();
    KvEngPathMoveTo(p, LTOFX(x0), LTOFX(y0));
    KvEngPathLineTo(p, LTOFX(x1), LTOFX(y1));
    return p;
}

TEST_F(EngineJob, EnablesThroughTheTableWithTheEngineValues)
{
    // Set before Open, because the value is handed over in the first call to the driver.
    dev.iEngineVersion = 0x20000;
    Open();
    EXPECT_EQ(g.iEngineVersion, 0x20000u);
    EXPECT_EQ(g.cjCaps, (ULONG)GDIINFO_SIZE);
    EXPECT_EQ(g.cEnumPatterns, (ULONG)HS_DDI_MAX);
    EXPECT_EQ(g.hdevEnable, (HDEV)&dev);
    EXPECT_EQ(g.hdevComplete, (HDEV)&dev);
    // The engine's HDEV is the address of its device structure, and the lookup must lead back to
    // it.
    EXPECT_EQ(KvEngDeviceFromHdev((HDEV)&dev), &dev);
    EXPECT_EQ(dev.gdiinfo.ulVersion, 0x70Cu);
    EXPECT_EQ(dev.abCaps[GDIINFO_SIZE], KVENG_CAPS_FILL);  // nothing written past the caps size
    EXPECT_EQ(dev.flHooks, g.flHooks);
    EXPECT_EQ(dev.pso->iType, STYPE_DEVICE);
    EXPECT_EQ(dev.pso->dhpdev, (DHPDEV)&g);
    EXPECT_EQ(dev.pso->sizlBitmap.cx, FAKE_CX);
    EXPECT_FALSE(dev.bBanding);
    Close();
}

TEST_F(EngineJob, BandedPagesReplayEveryCallInEveryBandThenSendPage)
{
    g.bBanding = TRUE;
    g.cBands = 3;
    Open();
    KVENG_PATH* p = Line(0, 0, 10, 10);
    KVENG_BRUSH* b = KvEngCreateSolidBrush(0x00FF0000);
    KVENG_LINEATTRS la;
    KvEngLineAttrsInit(&la, KVENG_PEN_DASH, 0);
    for (int page = 0; page < 2; page++) {
        ASSERT_TRUE(KvEngStartPage(&dev));
        size_t cEvents = g.events.size();
        EXPECT_TRUE(KvEngStrokePath(&dev, p, nullptr, nullptr, b, nullptr, &la.la, MIX_COPYPEN));
        EXPECT_TRUE(KvEngFillPath(&dev, p, nullptr, b, nullptr, MIX_COPYPEN, FP_ALTERNATEMODE));
        // Two on the second page as well, not four: ending a page empties the journal.
        EXPECT_EQ(KvEngJournalCount(&dev), 2u);
        EXPECT_EQ(g.events.size(), cEvents);  // the calls wait for the bands
        ASSERT_TRUE(KvEngEndPage(&dev));
    }
    KvEngReleasePath(p);  // the journal held its own references
    KvEngReleaseBrush(b);
    Close();
    // Within a band the calls keep their drawing order. Three bands need three NextBand calls, the
    // last of which only reports the end, and SendPage follows once.
    std::vector<std::string> page = {"StartPage", "StartBanding", "Stroke b0", "Fill b0", "NextBand", "Stroke b1",
                                     "Fill b1",   "NextBand",     "Stroke b2", "Fill b2", "NextBand", "SendPage"};
    std::vector<std::string> want = page;
    want.insert(want.end(), page.begin(), page.end());
    want.push_back("EndDoc");
    want.push_back("DisablePDEV");
    EXPECT_EQ(g.events, want);
    EXPECT_EQ(dev.cPages, 2u);
    EXPECT_EQ(dev.cBandsLast, 3u);
}

TEST_F(EngineJob, BandingThatEndsAtOnceReplaysNothing)
{
    g.bBanding = TRUE;
    g.cBands = 0;
    Open();
    KVENG_PATH* p = Line(0, 0, 10, 10);
    ASSERT_TRUE(KvEngStartPage(&dev));
    // Journaled like any other call, yet it never reaches the driver because no band is offered.
    KvEngStrokePath(&dev, p, nullptr, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN);
    ASSERT_TRUE(KvEngEndPage(&dev));
    KvEngReleasePath(p);
    Close();
    EXPECT_EQ(g.events, (std::vector<std::string>{"StartPage", "StartBanding", "SendPage", "EndDoc", "DisablePDEV"}));
    // After (-1, -1) from StartBanding the engine must not ask for another band.
    EXPECT_EQ(KvEngLogCountPrefix("DrvNextBand"), 0u);
}

TEST_F(EngineJob, UnbandedCallsGoAtOnceAndEveryPageEndsWithSendPage)
{
    Open();
    KVENG_PATH* p = Line(0, 0, 10, 10);
    for (int page = 0; page < 3; page++) {
        ASSERT_TRUE(KvEngStartPage(&dev));
        KvEngStrokePath(&dev, p, nullptr, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN);
        // The event is there straight after the call and has no band tag, so nothing waited for
        // the page end.
        EXPECT_EQ(g.events.back(), "Stroke");
        ASSERT_TRUE(KvEngEndPage(&dev));
    }
    KvEngReleasePath(p);
    Close();
    EXPECT_EQ(KvEngLogCountPrefix("DrvSendPage"), 3u);
    EXPECT_EQ(KvEngLogCountPrefix("DrvStartBanding"), 0u);
}

TEST_F(EngineJob, BrushIsRealizedOnceAndKeptForLaterBands)
{
    g.bBanding = TRUE;
    g.cBands = 4;
    Open();
    KVENG_PATH* p = Line(0, 0, 10, 10);
    KVENG_BRUSH* hatch = KvEngCreateHatchBrush(HS_CROSS, 0x00112233, 0x00FFFFFF);
    ASSERT_TRUE(KvEngStartPage(&dev));
    KvEngStrokePath(&dev, p, nullptr, nullptr, hatch, nullptr, nullptr, MIX_COPYPEN);
    KvEngStrokePath(&dev, p, nullptr, nullptr, hatch, nullptr, nullptr, MIX_COPYPEN);
    ASSERT_TRUE(KvEngEndPage(&dev));
    // Two strokes in four bands use the brush eight times, but only the first use realizes it. The
    // result stays with the brush and not with the band or the call.
    EXPECT_EQ(g.cRealize, 1u);
    EXPECT_EQ(hatch->cRealize, 1u);
    EXPECT_EQ(g.iHatchSeen, (ULONG)HS_CROSS);
    EXPECT_EQ(g.xlateSeen, (std::vector<ULONG>{0x00FFFFFF, 0x00112233}));  // background, hatch colour
    EXPECT_EQ(KvEngLogCountPrefix("DrvRealizeBrush"), 1u);
    int ok = 0;
    for (const std::string& e : g.events) ok += e == "brush ok";
    EXPECT_EQ(ok, 8);
    KvEngReleaseBrush(hatch);
    KvEngReleasePath(p);
    Close();
}

TEST_F(EngineJob, RealizationArgumentsAndFailures)
{
    Open();
    KVENG_PATH* p = Line(0, 0, 10, 10);
    BYTE bits[8 * 4] = {0xAA};
    KVENG_BITMAP* bm = KvEngCreateBitmap(BMF_1BPP, 8, 8, TRUE, bits, sizeof bits);
    ULONG colors[2] = {0x000000FF, 0x0000FF00};
    KVENG_BRUSH* pat = KvEngCreatePatternBrush(bm, colors, 2);
    KvEngReleaseBitmap(bm);  // the brush keeps its own reference
    KVENG_BRUSH* solid = KvEngCreateSolidBrush(0x123456);
    ASSERT_TRUE(KvEngStartPage(&dev));
    KvEngFillPath(&dev, p, nullptr, pat, nullptr, MIX_COPYPEN, 0);
    // For a pattern brush the hatch index is HS_DDI_MAX, one past the last hatch, so the driver
    // can tell the two kinds apart.
    EXPECT_EQ(g.iHatchSeen, (ULONG)HS_DDI_MAX);
    EXPECT_EQ(g.xlateSeen, (std::vector<ULONG>{0x000000FF, 0x0000FF00}));
    // a solid brush is never realized
    KvEngFillPath(&dev, p, nullptr, solid, nullptr, MIX_COPYPEN, 0);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&solid->bo), nullptr);
    EXPECT_EQ(g.cRealize, 1u);
    // a refused realization is null and tried again; so is one without memory
    KVENG_BRUSH* h = KvEngCreateHatchBrush(HS_HORIZONTAL, 0, 0xFFFFFF);
    // No drawing call is involved here, so the brush has to be told which device's driver shall
    // realize it.
    KvEngBrushSetDevice(h, &dev);
    g.bRealizeOk = FALSE;
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&h->bo), nullptr);
    g.bRealizeOk = TRUE;
    // The next allocation fails: the driver sees null and returns FALSE, and the brush stays
    // unrealized.
    KvEngFailAt(KVENG_SVC_ALLOCRBRUSH, 1);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&h->bo), nullptr);
    EXPECT_NE(BRUSHOBJ_pvGetRbrush(&h->bo), nullptr);
    // Three attempts: refused by the driver, without memory, and successful. A failure is not
    // remembered, otherwise the third would return null too.
    EXPECT_EQ(h->cRealize, 3u);
    ASSERT_TRUE(KvEngEndPage(&dev));
    for (KVENG_BRUSH* k : {pat, solid, h}) KvEngReleaseBrush(k);
    KvEngReleasePath(p);
    Close();
    // Also proves that releasing the pattern brush gave up its reference to the bitmap.
    EXPECT_EQ(KvEngBrushesLive(), 0);
    EXPECT_EQ(KvEngBitmapsLive(), 0);
}

TEST_F(EngineJob, CurvesReachOnlyDriversThatTakeThem)
{
    for (FLONG gcaps : {0u, (unsigned)GCAPS_BEZIERS}) {
        // Each case restarts the fixture, because the caps are read only when the device is
        // enabled.
        TearDown();
        SetUp();
        g.flGcaps = gcaps;
        Open();
        KVENG_PATH* p = KvEngCreatePath();
        KvEngPathMoveTo(p, 0, 0);
        // Control points in 28.4 fixed point: 160 is 10 pixels.
        POINTFIX bz[3] = {{0, 160}, {160, 160}, {160, 0}};
        KvEngPathBezierTo(p, bz);
        ASSERT_TRUE(KvEngStartPage(&dev));
        KvEngStrokePath(&dev, p, nullptr, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN);
        ASSERT_TRUE(KvEngEndPage(&dev));
        // Without GCAPS_BEZIERS the curve has to arrive as lines, so no record carries PD_BEZIERS.
        EXPECT_EQ(g.cBezierRecords, gcaps ? 1u : 0u);
        KvEngReleasePath(p);
        Close();
    }
}

TEST_F(EngineJob, FillsTheDriverDoesNotDoArePaintedAsRegions)
{
    // A fill the driver accepts ends there. If it returns FALSE, Paint follows; if filling is not
    // hooked, Paint comes directly. With neither hook the call reaches no driver function.
    struct CASE {
        FLONG hooks;
        BOOL bFillOk;
        std::vector<std::string> events;
    } cases[] = {
        {HOOK_FILLPATH | HOOK_PAINT, TRUE, {"Fill"}},
        {HOOK_FILLPATH | HOOK_PAINT, FALSE, {"Fill", "Paint"}},
        {HOOK_PAINT, TRUE, {"Paint"}},
        {HOOK_STROKEPATH, TRUE, {}},
    };
    for (const CASE& k : cases) {
        TearDown();
        SetUp();
        g.flHooks = k.hooks;
        g.bFillOk = k.bFillOk;
        Open();
        // two disjoint squares: the region is two rectangles
        KVENG_PATH* p = KvEngCreatePath();
        for (LONG x0 : {0, 20}) {
            KvEngPathMoveTo(p, LTOFX(x0), 0);
            KvEngPathLineTo(p, LTOFX(x0 + 10), 0);
            KvEngPathLineTo(p, LTOFX(x0 + 10), LTOFX(10));
            KvEngPathLineTo(p, LTOFX(x0), LTOFX(10));
            KvEngPathClose(p);
        }
        ASSERT_TRUE(KvEngStartPage(&dev));
        // Removes StartPage, leaving only the events of the fill.
        g.events.clear();
        KvEngFillPath(&dev, p, nullptr, nullptr, nullptr, MIX_COPYPEN, FP_ALTERNATEMODE);
        EXPECT_EQ(g.events, k.events) << std::hex << k.hooks;
        if (k.events.size() && k.events.back() == "Paint") {
            EXPECT_EQ(g.cPaintRects, 2u);
        }
        ASSERT_TRUE(KvEngEndPage(&dev));
        KvEngReleasePath(p);
        Close();
    }
}

TEST_F(EngineJob, CallsOutsideTheClipAreSkipped)
{
    Open();
    // Left equals right, so the rectangle is empty.
    RECTL empty = {5, 5, 5, 9};
    KVENG_CLIP* c = KvEngCreateClip(&empty, 1);
    KVENG_PATH* p = Line(0, 0, 10, 10);
    ASSERT_TRUE(KvEngStartPage(&dev));
    // TRUE, because having nothing to draw is not a failure; the driver is simply not called.
    EXPECT_TRUE(KvEngStrokePath(&dev, p, c, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN));
    EXPECT_EQ(g.events, (std::vector<std::string>{"StartPage"}));
    ASSERT_TRUE(KvEngEndPage(&dev));
    KvEngReleasePath(p);
    KvEngReleaseClip(c);
    Close();
}

TEST_F(EngineJob, SurfaceServicesFailOnRequest)
{
    // The rows fail at successive steps of FakeEnableSurface. In the last two a surface already
    // exists and must be deleted, which the count of live surfaces checks.
    struct CASE {
        KVENG_SERVICE svc;
        BOOL bBanding;
    } cases[] = {{KVENG_SVC_CREATESURFACE, FALSE}, {KVENG_SVC_ASSOCIATE, FALSE}, {KVENG_SVC_MARKBANDING, TRUE}};
    for (const CASE& k : cases) {
        TearDown();
        SetUp();
        g.bBanding = k.bBanding;
        // The number says which call fails, here the next one. It is set after SetUp and before
        // the surface is enabled.
        KvEngFailAt(k.svc, 1);
        ASSERT_TRUE(KvEngEnableDriver(&dev, FakeEnableDriver));
        ASSERT_TRUE(KvEngEnablePDEV(&dev, nullptr, nullptr, nullptr));
        ASSERT_TRUE(KvEngCompletePDEV(&dev));
        EXPECT_FALSE(KvEngEnableSurface(&dev)) << k.svc;
        EXPECT_STREQ(dev.pszFailed, "DrvEnableSurface");
        EXPECT_EQ(KvEngSurfacesLive(), 0);
        EXPECT_GE(KvEngLogFind("FAILED DrvEnableSurface", 0), 0);
        // The surface was never enabled, so only the device is taken down.
        KvEngDisablePDEV(&dev);
        KvEngFailAt(k.svc, 0);
    }
    // the palette switch
    KvEngFailAt(KVENG_SVC_PALETTE, 2);
    HPALETTE a = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(KvEngPalettesLive(), 1);
    EXPECT_TRUE(EngDeletePalette(a));
    // The handle is gone after the first delete, so the second is refused.
    EXPECT_FALSE(EngDeletePalette(a));
}

TEST_F(EngineJob, LogKeepsTheCallsInOrder)
{
    g.bBanding = TRUE;
    g.cBands = 2;
    Open();
    // Drops the enabling calls, so the list below starts at the page.
    KvEngLogClear();
    KVENG_PATH* p = Line(0, 0, 10, 10);
    ASSERT_TRUE(KvEngStartPage(&dev));
    KvEngStrokePath(&dev, p, nullptr, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN);
    ASSERT_TRUE(KvEngEndPage(&dev));
    KvEngReleasePath(p);
    std::vector<std::string> drv;
    for (ULONG i = 0; i < KvEngLogCount(); i++) {
        std::string s = KvEngLogLine(i);
        // Indented lines show the origin a band call returned and are reduced to an arrow; driver
        // calls are cut at the first blank to drop their arguments.
        if (s.rfind("  -> (", 0) == 0) drv.push_back("->");
        if (s.rfind("Drv", 0) == 0) drv.push_back(s.substr(0, s.find(' ')));
    }
    EXPECT_EQ(drv, (std::vector<std::string>{"DrvStartPage", "DrvStartBanding", "->", "DrvStrokePath", "DrvNextBand",
                                             "->", "DrvStrokePath", "DrvNextBand", "->", "DrvSendPage"}));
    // The first NextBand opens band 1. The search continues one line further to find the second,
    // whose answer on the following line is the end mark.
    LONG i = KvEngLogFind("DrvNextBand", 0);
    i = KvEngLogFind("DrvNextBand", (ULONG)i + 1);
    EXPECT_STREQ(KvEngLogLine((ULONG)i + 1), "  -> (-1,-1)");
    Close();
}

TEST_F(EngineJob, BandsCutEachCallsClipAtTheReportedOrigin)
{
    g.bBanding = TRUE;
    g.cBands = 2;
    // Band 1 starts at y = 400, and the surface ends at 800.
    g.origins = {POINTL{0, 0}, POINTL{0, FAKE_CY / 2}};
    Open();
    KVENG_PATH* p = Line(0, 0, 10, 10);
    RECTL top = {0, 0, 100, 100};
    KVENG_CLIP* c = KvEngCreateClip(&top, 1);
    ASSERT_TRUE(KvEngStartPage(&dev));
    KvEngStrokePath(&dev, p, nullptr, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN);
    KvEngStrokePath(&dev, p, c, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN);
    ASSERT_TRUE(KvEngEndPage(&dev));
    // band 0 covers the surface: trivial stays trivial; band 1 starts half way down
    ASSERT_EQ(g.clipsSeen.size(), 3u);
    EXPECT_EQ(g.clipsSeen[0].left, -1);
    EXPECT_EQ(g.clipsSeen[1].bottom, 100);
    EXPECT_EQ(g.clipsSeen[2].top, FAKE_CY / 2);
    EXPECT_EQ(g.clipsSeen[2].bottom, FAKE_CY);
    EXPECT_EQ(KvEngLogCountPrefix("engine: StrokePath outside the clip"), 1u);
    KvEngReleasePath(p);
    KvEngReleaseClip(c);
    Close();
}

TEST_F(EngineJob, BlitsCarryTheirSourceAndColourTable)
{
    g.flHooks = HOOK_BITBLT;
    Open();
    BYTE px[4] = {0x80};
    KVENG_BITMAP* bm = KvEngCreateBitmap(BMF_1BPP, 1, 1, FALSE, px, sizeof px);
    ULONG colors[2] = {0x00FFFFFF, 0x00000000};
    KVENG_XLATE x;
    KvEngXlateInit(&x, colors, 2);
    RECTL r = {10, 20, 110, 70};
    ASSERT_TRUE(KvEngStartPage(&dev));
    EXPECT_TRUE(KvEngBitBlt(&dev, bm, nullptr, &x, &r, nullptr, nullptr, nullptr, ROP4_SRCCOPY));
    EXPECT_EQ(g.ropSeen, (ROP4)ROP4_SRCCOPY);
    EXPECT_TRUE(g.bSrcSeen);
    EXPECT_EQ(g.blitXlateSeen, (std::vector<ULONG>{0x00FFFFFF, 0}));
    // Blackness uses no source, so a null bitmap is valid and must reach the driver as null.
    EXPECT_TRUE(KvEngBitBlt(&dev, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, ROP4_BLACKNESS));
    EXPECT_FALSE(g.bSrcSeen);
    // copy bits is not hooked: dropped, and said so
    EXPECT_TRUE(KvEngCopyBits(&dev, bm, nullptr, nullptr, &r, nullptr));
    EXPECT_EQ(KvEngLogCountPrefix("engine: CopyBits not hooked"), 1u);
    ASSERT_TRUE(KvEngEndPage(&dev));
    KvEngReleaseBitmap(bm);
    Close();
    // bottom-up bitmaps start at their last memory row
    BYTE rows[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    KVENG_BITMAP* bu = KvEngCreateBitmap(BMF_8BPP, 1, 2, FALSE, rows, sizeof rows);
    // Rows are padded to 4 bytes. The negative step means the next row down lies at a lower
    // address, while pvScan0 still leads to the top row, the one holding 1.
    EXPECT_EQ(bu->so.lDelta, -4);
    EXPECT_EQ(*(BYTE*)bu->so.pvScan0, 1);
    EXPECT_EQ(bu->so.fjBitmap & BMF_TOPDOWN, 0);
    KvEngReleaseBitmap(bu);
}

TEST_F(EngineJob, ResetDcRunsTheDocumentedOrder)
{
    Open();
    KVENG_DEVICE dev2;
    KvEngDeviceInit(&dev2);
    // Only the driver is enabled on the second device; KvEngResetDC enables its PDEV and surface
    // itself.
    ASSERT_TRUE(KvEngEnableDriver(&dev2, FakeEnableDriver));
    g.events.clear();
    KvEngLogClear();
    ASSERT_TRUE(KvEngResetDC(&dev, &dev2, nullptr, nullptr, nullptr, nullptr, 1));
    std::vector<std::string> drv;
    for (ULONG i = 0; i < KvEngLogCount(); i++) {
        std::string s = KvEngLogLine(i);
        if (s.rfind("Drv", 0) == 0) drv.push_back(s.substr(0, s.find(' ')));
    }
    // The new PDEV is created and told about the old one while both exist. The old surface and
    // PDEV then go before the new one is completed and gets its surface.
    EXPECT_EQ(drv, (std::vector<std::string>{"DrvEnablePDEV", "DrvResetPDEV", "DrvDisableSurface", "DrvDisablePDEV",
                                             "DrvCompletePDEV", "DrvEnableSurface", "DrvStartDoc"}));
    // The old device has already been taken down, so Close is not called for it and the document
    // ends on dev2.
    EXPECT_EQ(dev.pso, nullptr);
    EXPECT_NE(dev2.pso, nullptr);
    EXPECT_TRUE(KvEngEndDoc(&dev2, 0));
    KvEngDisableSurface(&dev2);
    KvEngDisablePDEV(&dev2);
    KvEngDeviceFree(&dev2);
}

TEST_F(EngineJob, NoPageNoDrawingOnABandingSurface)
{
    g.bBanding = TRUE;
    g.cBands = 1;
    Open();
    KVENG_PATH* p = Line(0, 0, 10, 10);
    // The document is open but no page is. A banding surface cannot journal then, so the call
    // fails instead of waiting for a later page.
    EXPECT_FALSE(KvEngStrokePath(&dev, p, nullptr, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN));
    EXPECT_FALSE(KvEngEndPage(&dev));
    // Neither refused call got as far as the driver.
    EXPECT_TRUE(g.events.empty());
    KvEngReleasePath(p);
    Close();
}

}  // namespace
