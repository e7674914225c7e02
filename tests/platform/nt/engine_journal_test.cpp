// The band journal and the engine's counters, against a fake driver written
// here: a banded page plays every call as it was made (points, line style,
// pen) in every band, whatever the host does with its objects afterwards,
// and holds its points and little more; an unbanded surface keeps nothing;
// bands, calls and the peak of engine memory are counted for the host.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/nt/engine_job.h"
#include "platform/nt/memory.h"

namespace {

#define JFAKE_CX 2000
#define JFAKE_CY 1000
#define JFAKE_TAG KV_POOL_TAG('J', 'f', 'k', 'e')

// One stroke as the fake driver saw it.
struct SEEN {
    LONG iBand;
    std::vector<std::pair<FIX, FIX>> apt;
    std::vector<LONG> style;
    ULONG iColor;
    ULONG cFigures, cClosed;  // records that begin a figure, records that close one
};

struct JFAKE {
    BOOL bBanding;
    LONG cBands;
    ULONG cbBandAlloc;  // engine memory each band takes in DrvNextBand and gives back
    LONG iBand;
    HDEV hdev;
    HSURF hsurf;
    std::vector<SEEN> seen;
};

JFAKE f;

DHPDEV FakeEnablePDEV(DEVMODEW*, LPWSTR, ULONG cPat, HSURF* phsurf, ULONG, ULONG*, ULONG, DEVINFO*, HDEV hdev, LPWSTR,
                      HANDLE)
{
    for (ULONG i = 0; i < cPat; i++) phsurf[i] = nullptr;
    f.hdev = hdev;
    return (DHPDEV)&f;
}
void FakeCompletePDEV(DHPDEV, HDEV) {}
HSURF FakeEnableSurface(DHPDEV dhpdev)
{
    HSURF h = EngCreateDeviceSurface((DHSURF)dhpdev, SIZEL{JFAKE_CX, JFAKE_CY}, BMF_24BPP);
    if (!h) return nullptr;
    if (!EngAssociateSurface(h, f.hdev, HOOK_STROKEPATH) || (f.bBanding && !EngMarkBandingSurface(h))) {
        EngDeleteSurface(h);
        return nullptr;
    }
    f.hsurf = h;
    return h;
}
void FakeDisableSurface(DHPDEV)
{
    if (f.hsurf) EngDeleteSurface(f.hsurf);
    f.hsurf = nullptr;
}
void FakeDisablePDEV(DHPDEV) {}
BOOL FakeStartDoc(SURFOBJ*, LPWSTR, DWORD) { return TRUE; }
BOOL FakeEndDoc(SURFOBJ*, FLONG) { return TRUE; }
BOOL FakeStartPage(SURFOBJ*) { return TRUE; }
BOOL FakeSendPage(SURFOBJ*) { return TRUE; }
BOOL FakeStartBanding(SURFOBJ*, POINTL* pptl)
{
    f.iBand = 0;
    *pptl = f.cBands > 0 ? POINTL{0, 0} : POINTL{-1, -1};
    return TRUE;
}
BOOL FakeNextBand(SURFOBJ*, POINTL* pptl)
{
    if (f.cbBandAlloc) EngFreeMem(EngAllocMem(0, f.cbBandAlloc, JFAKE_TAG));
    f.iBand++;
    *pptl = f.iBand < f.cBands ? POINTL{0, 0} : POINTL{-1, -1};
    return TRUE;
}
BOOL FakeStrokePath(SURFOBJ*, PATHOBJ* ppo, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ* pbo, POINTL*, LINEATTRS* pla, MIX)
{
    SEEN s;
    s.iBand = f.bBanding ? f.iBand : -1;
    s.cFigures = s.cClosed = 0;
    PATHDATA pd;
    PATHOBJ_vEnumStart(ppo);
    BOOL more;
    do {
        more = PATHOBJ_bEnum(ppo, &pd);
        for (ULONG i = 0; i < pd.count; i++) s.apt.push_back({pd.pptfx[i].x, pd.pptfx[i].y});
        s.cFigures += (pd.flags & PD_BEGINSUBPATH) != 0;
        s.cClosed += (pd.flags & PD_CLOSEFIGURE) != 0;
    } while (more);
    for (ULONG i = 0; pla && pla->pstyle && i < pla->cstyle; i++) s.style.push_back(pla->pstyle[i].l);
    s.iColor = pbo ? pbo->iSolidColor : 0xFFFFFFFFu;
    f.seen.push_back(s);
    return TRUE;
}

const DRVFN s_fn[] = {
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
    {INDEX_DrvStrokePath, (PFN)FakeStrokePath},
};

BOOL FakeEnableDriver(ULONG, ULONG cj, DRVENABLEDATA* pded)
{
    if (cj < sizeof(DRVENABLEDATA)) return FALSE;
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
    pded->c = sizeof s_fn / sizeof s_fn[0];
    pded->pdrvfn = (DRVFN*)s_fn;
    return TRUE;
}

class EngineJournal : public testing::Test {
protected:
    KVENG_DEVICE dev;
    void SetUp() override
    {
        f = JFAKE();
        f.iBand = -1;
        KvEngDeviceInit(&dev);
    }
    void TearDown() override
    {
        if (dev.hsurf) KvEngDisableSurface(&dev);
        if (dev.dhpdev) KvEngDisablePDEV(&dev);
        KvEngDeviceFree(&dev);
    }
    void Open(BOOL bBanding, LONG cBands)
    {
        f.bBanding = bBanding;
        f.cBands = cBands;
        ASSERT_TRUE(KvEngEnableDriver(&dev, FakeEnableDriver));
        ASSERT_TRUE(KvEngEnablePDEV(&dev, nullptr, nullptr, nullptr));
        ASSERT_TRUE(KvEngCompletePDEV(&dev));
        ASSERT_TRUE(KvEngEnableSurface(&dev));
        ASSERT_TRUE(KvEngStartDoc(&dev, nullptr, 1));
        ASSERT_TRUE(KvEngStartPage(&dev));
    }
};

// A polyline of n segments from (x, y), one dot right and alternately down and up a segment.
KVENG_PATH* Polyline(LONG x, LONG y, ULONG n)
{
    KVENG_PATH* p = KvEngCreatePath();
    KvEngPathMoveTo(p, LTOFX(x), LTOFX(y));
    for (ULONG i = 1; i <= n; i++) KvEngPathLineTo(p, LTOFX(x + (LONG)i), LTOFX(y + (LONG)(i & 1)));
    return p;
}

std::vector<std::pair<FIX, FIX>> PointsOf(LONG x, LONG y, ULONG n)
{
    std::vector<std::pair<FIX, FIX>> v;
    for (ULONG i = 0; i <= n; i++) v.push_back({LTOFX(x + (LONG)i), LTOFX(y + (LONG)(i & 1))});
    return v;
}

TEST_F(EngineJournal, EveryBandPlaysTheCallsAsTheyWereMade)
{
    Open(TRUE, 3);
    // Four strokes of their own pen, style and path (an open polyline, a
    // closed one, and two of two figures); the host changes and drops
    // everything after each call, as kvprint does with its path and pen.
    const ULONG acolor[] = {0x00FF0000, 0x00FF0000, 0x000000FF, 0x000000FF};
    const LONG astyle[][2] = {{3, 1}, {3, 1}, {7, 2}, {7, 2}};
    const int kCalls = 4;
    std::vector<std::vector<std::pair<FIX, FIX>>> want;
    for (int i = 0; i < kCalls; i++) {
        KVENG_PATH* p = Polyline(10 * i, 5, 4 + i);
        want.push_back(PointsOf(10 * i, 5, 4 + i));
        if (i == 1) KvEngPathClose(p);
        if (i >= 2) {
            // a second figure, closed on the last call
            KvEngPathMoveTo(p, LTOFX(500), LTOFX(7));
            KvEngPathLineTo(p, LTOFX(520), LTOFX(9));
            if (i == 3) KvEngPathClose(p);
            want.back().push_back({LTOFX(500), LTOFX(7)});
            want.back().push_back({LTOFX(520), LTOFX(9)});
        }
        KVENG_BRUSH* pen = KvEngCreateSolidBrush(acolor[i]);
        KVENG_LINEATTRS kla;
        KvEngLineAttrsInit(&kla, KVENG_PEN_SOLID, 0);
        FLOAT_LONG st[2];
        st[0].l = astyle[i][0];
        st[1].l = astyle[i][1];
        kla.la.fl |= LA_STYLED;
        kla.la.cstyle = 2;
        kla.la.pstyle = st;
        ASSERT_TRUE(KvEngStrokePath(&dev, p, nullptr, nullptr, pen, nullptr, &kla.la, MIX_COPYPEN));
        KvEngPathLineTo(p, LTOFX(999), LTOFX(999));  // not part of the call
        st[0].l = 99;
        KvEngReleasePath(p);
        KvEngReleaseBrush(pen);
    }
    EXPECT_TRUE(f.seen.empty());
    EXPECT_EQ(KvEngJournalCount(&dev), (ULONG)kCalls);
    EXPECT_EQ(KvEngPathsLive(), 0);    // the journal keeps the points, not the paths
    EXPECT_EQ(KvEngBrushesLive(), 2);  // equal pens in a row are kept as one
    ASSERT_TRUE(KvEngEndPage(&dev));
    const ULONG acFigures[] = {1, 1, 2, 2}, acClosed[] = {0, 1, 0, 1};
    ASSERT_EQ(f.seen.size(), 3u * kCalls);
    for (size_t k = 0; k < f.seen.size(); k++) {
        const SEEN& s = f.seen[k];
        int i = (int)(k % kCalls);
        SCOPED_TRACE("call " + std::to_string(i) + " band " + std::to_string(s.iBand));
        EXPECT_EQ(s.iBand, (LONG)(k / kCalls));
        EXPECT_EQ(s.apt, want[i]);
        EXPECT_EQ(s.cFigures, acFigures[i]);
        EXPECT_EQ(s.cClosed, acClosed[i]);
        EXPECT_EQ(s.style, (std::vector<LONG>{astyle[i][0], astyle[i][1]}));
        EXPECT_EQ(s.iColor, acolor[i]);
    }
    EXPECT_EQ(KvEngJournalCount(&dev), 0u);
    EXPECT_EQ(KvEngJournalBytes(&dev), 0u);
    EXPECT_EQ(KvEngBrushesLive(), 0);
    EXPECT_EQ(KvEngPathsLive(), 0);
}

TEST_F(EngineJournal, AKeptPathCostsItsPointsAndLittleMore)
{
    const ULONG kSegments = 1000000;
    const size_t kOverhead = 512 * 1024;  // call record, run, figure and the first block's room
    Open(TRUE, 2);
    KVENG_PATH* p = Polyline(0, 0, kSegments);
    ASSERT_TRUE(KvEngStrokePath(&dev, p, nullptr, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN));
    KvEngReleasePath(p);
    size_t cb = KvEngJournalBytes(&dev);
    EXPECT_GE(cb, (kSegments + 1) * sizeof(POINTFIX));
    EXPECT_LE(cb, (kSegments + 1) * sizeof(POINTFIX) + kOverhead);

    // Many small strokes: a record and the points of each, not an engine path and pen each.
    const ULONG kStrokes = 20000;
    KVENG_BRUSH* pen = nullptr;
    for (ULONG i = 0; i < kStrokes; i++) {
        KVENG_PATH* q = Polyline((LONG)(i % JFAKE_CX), 0, 1);
        pen = KvEngCreateSolidBrush(0);
        ASSERT_TRUE(KvEngStrokePath(&dev, q, nullptr, nullptr, pen, nullptr, nullptr, MIX_COPYPEN));
        KvEngReleasePath(q);
        KvEngReleaseBrush(pen);
    }
    size_t cbEach = (KvEngJournalBytes(&dev) - cb) / kStrokes;
    EXPECT_LE(cbEach, (size_t)128) << "bytes a one-segment stroke costs (its record, two points, its index entry)";
    EXPECT_EQ(KvEngBrushesLive(), 1);
    ASSERT_TRUE(KvEngEndPage(&dev));
    ASSERT_EQ(f.seen.size(), 2u * (kStrokes + 1));
    EXPECT_EQ(f.seen[1 + kStrokes].apt.size(), kSegments + 1u);  // band 1 has the whole path again
    EXPECT_EQ(f.seen[1 + kStrokes].apt.back(), PointsOf(0, 0, kSegments).back());
}

TEST_F(EngineJournal, AnUnbandedSurfacePlaysEachCallAsItComes)
{
    Open(FALSE, 0);
    for (int i = 0; i < 3; i++) {
        KVENG_PATH* p = Polyline(i, 0, 2);
        ASSERT_TRUE(KvEngStrokePath(&dev, p, nullptr, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN));
        ASSERT_EQ(f.seen.size(), (size_t)i + 1);  // played before the call returned
        EXPECT_EQ(f.seen.back().apt, PointsOf(i, 0, 2));
        EXPECT_EQ(KvEngJournalCount(&dev), 0u);
        EXPECT_EQ(KvEngJournalBytes(&dev), 0u);
        EXPECT_EQ(KvEngPathsLive(), 1);  // only the host's reference
        KvEngReleasePath(p);
        EXPECT_EQ(KvEngPathsLive(), 0);
    }
    ASSERT_TRUE(KvEngEndPage(&dev));
    EXPECT_EQ(f.seen.size(), 3u);
    KVENG_COUNTERS c;
    KvEngCounters(&dev, &c);
    EXPECT_EQ(c.cBands, 0u);
    EXPECT_EQ(c.cCalls, 3u);
    EXPECT_EQ(c.cbJournalPeak, 0u);
}

TEST_F(EngineJournal, CountersTellBandsCallsAndThePeakOfEngineMemory)
{
    f.cbBandAlloc = 3 << 20;
    Open(TRUE, 4);
    KvEngCountersReset(&dev);
    SIZE_T cbBefore = KvMemEnginePeakBytes();  // what is live now
    for (int i = 0; i < 2; i++) {
        KVENG_PATH* p = Polyline(0, i, 3);
        ASSERT_TRUE(KvEngStrokePath(&dev, p, nullptr, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN));
        KvEngReleasePath(p);
    }
    ASSERT_TRUE(KvEngEndPage(&dev));
    KVENG_COUNTERS c;
    KvEngCounters(&dev, &c);
    EXPECT_EQ(c.cBands, 4u);
    EXPECT_EQ(c.cCalls, 8u);  // two kept calls in each of four bands
    EXPECT_GT(c.cbJournalPeak, 0u);
    EXPECT_GE(c.dDrawSeconds, 0.0);
    EXPECT_GE(c.dBandSeconds, 0.0);
    EXPECT_EQ(c.cbEnginePeak, cbBefore + f.cbBandAlloc);

    // The peak starts again from what is live, and follows blocks alive together.
    KvEngCountersReset(&dev);
    KvEngCounters(&dev, &c);
    EXPECT_EQ(c.cBands, 0u);
    EXPECT_EQ(c.cbEnginePeak, cbBefore);
    PVOID a = EngAllocMem(0, 1000, JFAKE_TAG), b = EngAllocMem(0, 500, JFAKE_TAG);
    EngFreeMem(a);
    PVOID d = EngAllocMem(0, 200, JFAKE_TAG);
    EXPECT_EQ(KvMemEnginePeakBytes(), cbBefore + 1500);
    EngFreeMem(b);
    EngFreeMem(d);
    KvMemEnginePeakReset();
    EXPECT_EQ(KvMemEnginePeakBytes(), cbBefore);
}

}  // namespace
