// Driver entry and device record: the function table, the engine version and
// semaphore checks, enabling every model with empty ledgers afterwards, every
// failing allocation of enabling, the tag check of every entry, and resetting
// a device record in the middle of a job.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "lib/defaults.h"
#include "lib/modeldb.h"
#include "lib/ppdobj.h"
#include "platform/ledger.h"
#include "platform/nt/engine_log.h"
#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"
#include "platform/nt/modules.h"
#include "platform/nt/spooler.h"
#include "platform/nt/sync.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/raster/pending.h"
#include "tests/render/render_support.h"

namespace {

// The driver's semaphore and the ledgers are process-wide, so one test could spoil the next. The
// fixture drops the semaphore pointer before each test and releases the driver's globals after it.
// Tests that loop over models repeat the reset themselves, because SetUp runs once per test and
// not once per pass.
class DriverTest : public testing::Test {
protected:
    void SetUp() override { hPpdSemaphore = nullptr; }
    void TearDown() override { ReleaseDriverGlobals(); }
    // Live items of every ledger once the driver's global semaphore is gone.
    long LiveAfterRelease()
    {
        // The semaphore outlives the devices, so a count taken before this release would report it
        // as a leftover. TearDown releases once more, so the release has to stand being called
        // twice.
        ReleaseDriverGlobals();
        char report[4096];
        long n = KvLedgerLive(report, sizeof report);
        // The report goes into the failure text, so a leak names the items left and does not only
        // show a wrong number.
        if (n) ADD_FAILURE() << report;
        return n;
    }
};

TEST_F(DriverTest, FunctionTableHasTheIndicesInOrder)
{
    // The position in this list is the row in the returned table, and the values are not sorted.
    // Adding, removing or moving a driver function means changing this list and the count of 23
    // below.
    static const ULONG order[] = {0, 7, 1, 2, 3, 4, 18, 20, 19, 23, 32, 33, 35, 34, 57, 58, 14, 15, 16, 12, 17, 24, 37};
    DRVENABLEDATA ded{};
    ASSERT_TRUE(DrvEnableDriver(0x20000, sizeof ded, &ded));
    EXPECT_EQ(ded.iDriverVersion, 0x20000u);
    ASSERT_EQ(ded.c, 23u);
    for (ULONG i = 0; i < 23; i++) {
        EXPECT_EQ(ded.pdrvfn[i].iFunc, order[i]) << "row " << i;
        EXPECT_NE(ded.pdrvfn[i].pfn, nullptr);
    }
    // A second call keeps the one semaphore.
    ASSERT_TRUE(DrvEnableDriver(0x30000, sizeof ded, &ded));
    // The second call also asks for a higher version. A count of 2 would mean that it created a
    // new semaphore over the first one.
    EXPECT_EQ(KvSemLiveCount(), 1);
}

TEST_F(DriverTest, RefusesOldEngineShortRecordAndMissingSemaphore)
{
    // 0x20000 is the lowest version accepted, so 0x1FFFF tests the value directly below the limit.
    // The last row passes both the version and the size check and so gets as far as creating the
    // semaphore.
    struct Case {
        ULONG version, cj;
        BOOL failSem;
        ULONG error;
    } cases[] = {
        {0x1FFFF, sizeof(DRVENABLEDATA), FALSE, ERROR_BAD_DRIVER_LEVEL},
        {0x10000, sizeof(DRVENABLEDATA), FALSE, ERROR_BAD_DRIVER_LEVEL},
        {0x20000, 12, FALSE, ERROR_BAD_DRIVER_LEVEL},  // the 32-bit size is short here
        {0x20000, sizeof(DRVENABLEDATA), TRUE, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        DRVENABLEDATA ded{};
        KvSemFailCreate(c.failSem);
        // Several rows expect the same error, so a code left by the row before could hide a
        // refusal that sets none.
        EngSetLastError(0);
        EXPECT_FALSE(DrvEnableDriver(c.version, c.cj, &ded));
        EXPECT_EQ(EngGetLastError(), c.error);
        // A refused call must not hand out a table, so the zeroed record has to keep its count of
        // 0.
        EXPECT_EQ(ded.c, 0u);
        // The injected failure is switched off within the pass, otherwise it would carry over into
        // later tests.
        KvSemFailCreate(FALSE);
    }
    EXPECT_EQ(KvSemLiveCount(), 0);
}

TEST_F(DriverTest, EngineVersionBelowTwoIsRefusedThroughTheEngine)
{
    TestPrinter tp;
    ASSERT_TRUE(SetupPrinter(tp, u"Korvanta Plotter"));
    // This is the same limit as in the direct call, but here the version comes from the engine's
    // device, which has to carry it before the driver is enabled.
    tp.dev.iEngineVersion = 0x1FFFF;
    EXPECT_FALSE(KvEngEnableDriver(&tp.dev, DrvEnableDriver));
    EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_BAD_DRIVER_LEVEL);
    TeardownPrinter(tp);
}

// Plays one empty page through the engine.
BOOL PlayEmptyJob(TestPrinter& tp)
{
    // The chain stops at the first step that fails, so a page is never started in a document that
    // did not open, and the result is TRUE only if all four steps worked.
    return KvEngStartDoc(&tp.dev, (LPWSTR)u"doc", 1) && KvEngStartPage(&tp.dev) && KvEngEndPage(&tp.dev) &&
           KvEngEndDoc(&tp.dev, 0);
}

TEST_F(DriverTest, EveryModelEnablesPlaysAndLeavesNothingBehind)
{
    for (int row = 0; row < KV_MODEL_COUNT; row++) {
        std::u16string name = ModelName(row);
        SCOPED_TRACE(row);
        // Ledgers and semaphore pointer are reset together for each model, so that leftovers of
        // one row are not charged to the next.
        KvLedgerResetAll();
        hPpdSemaphore = nullptr;
        TestPrinter tp;
        ASSERT_TRUE(SetupPrinter(tp, name.c_str()));
        DRIVERDEVMODE dm = DefaultRecordWithColourTable(row);
        ASSERT_TRUE(EnableAll(tp, &dm.dmPublic));
        PDEV* pdev = Pdev(tp);
        EXPECT_TRUE(bValidatePDEV(pdev));
        // The row number goes in through the model name and the default record and must come back
        // from the enabled device. This catches a model list and a record that disagree about the
        // order.
        EXPECT_EQ(pdev->dm.dmExtra.ModelIndex, (DWORD)row);
        // The page counter stands at 1 before any page has been played.
        EXPECT_EQ(pdev->cPage, 1u);
        EXPECT_EQ(tp.dev.gdiinfo.ulVersion, 0x70Cu);
        EXPECT_EQ(tp.dev.gdiinfo.ulLogPixelsX, (ULONG)pdev->lResolution);
        EXPECT_NE(tp.dev.devinfo.hpalDefault, nullptr);
        EXPECT_TRUE(PlayEmptyJob(tp));
        TeardownPrinter(tp);
        // The device has to be torn down first, because its own memory and surface would otherwise
        // count as live.
        EXPECT_EQ(LiveAfterRelease(), 0);
    }
}

TEST_F(DriverTest, EveryFailingAllocationOfEnablingIsClean)
{
    // Every model: vector, banded vector, raster, TIFF and print-and-cut surfaces alike.
    for (int row = 0; row < KV_MODEL_COUNT; row++) {
        std::u16string name = ModelName(row);
        KvLedgerResetAll();
        hPpdSemaphore = nullptr;
        TestPrinter tp;
        ASSERT_TRUE(SetupPrinter(tp, name.c_str()));
        DRIVERDEVMODE dm = DefaultRecordWithColourTable(row);
        // This first run only counts. The reading is taken after SetupPrinter, so the difference
        // below covers the allocations of EnableAll and not those of the printer setup.
        LONG before = KvMemAllocationCount();
        ASSERT_TRUE(EnableAll(tp, &dm.dmPublic));
        LONG made = KvMemAllocationCount() - before;
        TeardownPrinter(tp);
        // Without this lower limit a broken counter would give an empty loop, and the test would
        // pass without trying anything.
        ASSERT_GT(made, 2);
        LONG failures = 0;
        // Allocations are numbered from 1, and each pass starts from a new printer, a new record
        // and empty ledgers. With 5 allocations counted, enabling is run five more times, losing a
        // different one each time.
        for (LONG n = 1; n <= made; n++) {
            SCOPED_TRACE(testing::Message() << "row " << row << " allocation " << n);
            KvLedgerResetAll();
            hPpdSemaphore = nullptr;
            ASSERT_TRUE(SetupPrinter(tp, name.c_str()));
            dm = DefaultRecordWithColourTable(row);
            // The failure is armed at the same point where the count was started, after
            // SetupPrinter, so that n refers to the same allocations that were counted.
            KvMemFailAllocation(n);
            BOOL ok = EnableAll(tp, &dm.dmPublic);
            // Exactly one allocation must have been refused. A count of 0 would mean that enabling
            // never reached number n and the pass proved nothing.
            EXPECT_EQ(KvMemFailedCount(), 1);
            if (!ok) failures++;
            // An allocation the driver can do without (a printer default it
            // cannot fetch) still leaves a working device.
            if (ok) {
                EXPECT_TRUE(PlayEmptyJob(tp));
            }
            // Teardown has to cope with a device that was enabled only in part, whichever step the
            // failure stopped.
            TeardownPrinter(tp);
            EXPECT_EQ(LiveAfterRelease(), 0);
        }
        // Some allocations are optional, so not every pass has to fail, but more than half must.
        // With 9 made, 9 / 2 is 4 and at least 5 failures are needed. This catches enabling that
        // ignores a lost allocation.
        EXPECT_GT(failures, made / 2) << "row " << row;
    }
}

TEST_F(DriverTest, SurfaceServicesThatFailLeaveNoRasterMemory)
{
    for (KVENG_SERVICE svc : {KVENG_SVC_CREATESURFACE, KVENG_SVC_ASSOCIATE, KVENG_SVC_MARKBANDING}) {
        SCOPED_TRACE((int)svc);
        KvLedgerResetAll();
        hPpdSemaphore = nullptr;
        TestPrinter tp;
        ASSERT_TRUE(SetupPrinter(tp, ModelName(1).c_str()));  // a raster model
        // The steps are called one by one instead of through EnableAll, so that the test can stop
        // between completing the device and enabling its surface.
        ASSERT_TRUE(KvEngEnableDriver(&tp.dev, DrvEnableDriver));
        ASSERT_TRUE(KvEngEnablePDEV(&tp.dev, nullptr, (LPWSTR)tp.name.c_str(), tp.hPrinter));
        ASSERT_TRUE(KvEngCompletePDEV(&tp.dev));
        // The device record is already allocated here, so the memory is compared with this count
        // and not with zero.
        LONG blocksBefore = KvMemLiveCount(KV_TAG_ANY);
        // The first call of the chosen service fails. Whatever the surface step had set up by then
        // must be undone by the step itself, which the next checks establish before any teardown
        // runs.
        KvEngFailAt(svc, 1);
        EXPECT_FALSE(KvEngEnableSurface(&tp.dev));
        EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), blocksBefore);
        EXPECT_EQ(KvEngSurfacesLive(), 0);
        TeardownPrinter(tp);
        EXPECT_EQ(LiveAfterRelease(), 0);
    }
}

TEST_F(DriverTest, DamagedTagIsRefusedByEveryEntry)
{
    TestPrinter tp;
    ASSERT_TRUE(SetupPrinter(tp, ModelName(1).c_str()));
    ASSERT_TRUE(EnableAll(tp));
    PDEV* pdev = Pdev(tp);
    SURFOBJ* pso = tp.dev.pso;
    KVENG_DEVICE& d = tp.dev;
    // The functions are fetched by index from the table of the enabled device, so the test calls
    // them the way the engine does.
    auto E = [&](ULONG i) { return KvEngEntry(&d, i); };
    POINTL ptl;
    // These inputs are valid ones. On a good record both escapes would answer at least 1, so the 0
    // expected below can only come from the refused record.
    ULONG esc = SETCOPYCOUNT, copies = 3;
    RECTL rcl = {0, 0, 10, 10};
    // Each entry with its result on a refused record.
    struct Call {
        const char* name;
        // Some entries take a surface and others the device handle. Each call is given both and
        // uses the one its entry needs, so a single loop can drive them all.
        std::function<long(SURFOBJ*, DHPDEV)> call;
        long refused;
    } calls[] = {
        {"DrvStartDoc",
         [&](SURFOBJ* s, DHPDEV) { return (long)((PFN_DrvStartDoc)E(INDEX_DrvStartDoc))(s, nullptr, 1); }, FALSE},
        {"DrvStartPage", [&](SURFOBJ* s, DHPDEV) { return (long)((PFN_DrvStartPage)E(INDEX_DrvStartPage))(s); }, FALSE},
        {"DrvSendPage", [&](SURFOBJ* s, DHPDEV) { return (long)((PFN_DrvSendPage)E(INDEX_DrvSendPage))(s); }, FALSE},
        {"DrvEndDoc", [&](SURFOBJ* s, DHPDEV) { return (long)((PFN_DrvEndDoc)E(INDEX_DrvEndDoc))(s, 0); }, FALSE},
        {"DrvStartBanding",
         [&](SURFOBJ* s, DHPDEV) { return (long)((PFN_DrvStartBanding)E(INDEX_DrvStartBanding))(s, &ptl); }, FALSE},
        {"DrvNextBand", [&](SURFOBJ* s, DHPDEV) { return (long)((PFN_DrvNextBand)E(INDEX_DrvNextBand))(s, &ptl); },
         FALSE},
        {"DrvEscape",
         [&](SURFOBJ* s, DHPDEV) {
             return (long)((PFN_DrvEscape)E(INDEX_DrvEscape))(s, SETCOPYCOUNT, 4, &copies, 0, nullptr);
         },
         0},
        {"DrvEscape query",
         [&](SURFOBJ* s, DHPDEV) {
             return (long)((PFN_DrvEscape)E(INDEX_DrvEscape))(s, QUERYESCSUPPORT, 4, &esc, 0, nullptr);
         },
         0},
        {"DrvStrokePath",
         [&](SURFOBJ* s, DHPDEV) {
             // Null path, clip and brush arguments are enough, because the entry has to check the
             // record before it touches any of them. The same holds for the other drawing calls
             // below.
             return (long)((PFN_DrvStrokePath)E(INDEX_DrvStrokePath))(s, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                      nullptr, MIX_COPYPEN);
         },
         FALSE},
        {"DrvFillPath",
         [&](SURFOBJ* s, DHPDEV) {
             return (long)((PFN_DrvFillPath)E(INDEX_DrvFillPath))(s, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN,
                                                                  1);
         },
         FALSE},
        {"DrvStrokeAndFillPath",
         [&](SURFOBJ* s, DHPDEV) {
             return (long)((PFN_DrvStrokeAndFillPath)E(INDEX_DrvStrokeAndFillPath))(
                 s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN, 1);
         },
         FALSE},
        {"DrvRealizeBrush",
         [&](SURFOBJ* s, DHPDEV) {
             return (long)((PFN_DrvRealizeBrush)E(INDEX_DrvRealizeBrush))(nullptr, s, nullptr, nullptr, nullptr, 0);
         },
         FALSE},
        {"DrvBitBlt",
         [&](SURFOBJ* s, DHPDEV) {
             return (long)((PFN_DrvBitBlt)E(INDEX_DrvBitBlt))(s, nullptr, nullptr, nullptr, nullptr, &rcl, nullptr,
                                                              nullptr, nullptr, nullptr, 0xCCCC);
         },
         FALSE},
        {"DrvCopyBits",
         [&](SURFOBJ* s, DHPDEV) {
             return (long)((PFN_DrvCopyBits)E(INDEX_DrvCopyBits))(s, nullptr, nullptr, nullptr, &rcl, nullptr);
         },
         FALSE},
        {"DrvStretchBlt",
         [&](SURFOBJ* s, DHPDEV) {
             return (long)((PFN_DrvStretchBlt)E(INDEX_DrvStretchBlt))(s, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                      nullptr, &rcl, &rcl, nullptr, 3);
         },
         FALSE},
        {"DrvPaint",
         [&](SURFOBJ* s, DHPDEV) {
             return (long)((PFN_DrvPaint)E(INDEX_DrvPaint))(s, nullptr, nullptr, nullptr, MIX_COPYPEN);
         },
         FALSE},
        {"DrvTextOut",
         [&](SURFOBJ* s, DHPDEV) {
             return (long)((PFN_DrvTextOut)E(INDEX_DrvTextOut))(s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                nullptr, nullptr, MIX_COPYPEN);
         },
         FALSE},
        {"DrvEnableSurface",
         [&](SURFOBJ*, DHPDEV h) { return (long)(((PFN_DrvEnableSurface)E(INDEX_DrvEnableSurface))(h) != nullptr); },
         FALSE},
        {"DrvResetPDEV", [&](SURFOBJ*, DHPDEV h) { return (long)((PFN_DrvResetPDEV)E(INDEX_DrvResetPDEV))(h, h); },
         FALSE},
        {"DrvCompletePDEV",
         [&](SURFOBJ*, DHPDEV h) {
             ((PFN_DrvCompletePDEV)E(INDEX_DrvCompletePDEV))(h, nullptr);
             // This entry returns nothing, so the call yields a fixed 0, and only the last error
             // checked in the loop shows that it refused.
             return 0L;
         },
         0},
        {"DrvDisableSurface",
         [&](SURFOBJ*, DHPDEV h) {
             ((PFN_DrvDisableSurface)E(INDEX_DrvDisableSurface))(h);
             return 0L;
         },
         0},
        {"DrvDisablePDEV",
         [&](SURFOBJ*, DHPDEV h) {
             ((PFN_DrvDisablePDEV)E(INDEX_DrvDisablePDEV))(h);
             // A refusal must leave the record allocated, because the loop restores its tag and
             // goes on using it for the next kind of damage.
             return 0L;
         },
         0},
    };
    // The null handle goes into a copy of the surface object, so the real surface keeps its link
    // to the device for the teardown.
    SURFOBJ nullRecord = *pso;
    nullRecord.dhpdev = nullptr;
    // Damage 0 changes the tag at the start of the record, 1 the tag at its end, and 2 passes a
    // null record with both tags intact.
    for (int damage = 0; damage < 3; damage++) {
        for (const Call& c : calls) {
            SCOPED_TRACE(testing::Message() << c.name << " damage " << damage);
            DWORD* tag = damage == 0 ? &pdev->dwSignature : &pdev->dwSignatureEnd;
            DWORD keep = *tag;
            // A single changed bit must be enough for a refusal. The tag is put back after each
            // call, so every call meets exactly one fault.
            if (damage < 2) *tag ^= 0x1;
            SURFOBJ* s = damage == 2 ? &nullRecord : pso;
            DHPDEV h = damage == 2 ? nullptr : (DHPDEV)pdev;
            EngSetLastError(0);
            EXPECT_EQ(c.call(s, h), c.refused);
            EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_INVALID_PARAMETER);
            *tag = keep;
        }
    }
    // A null surface object is refused too.
    EngSetLastError(0);
    EXPECT_FALSE(((PFN_DrvStartPage)E(INDEX_DrvStartPage))(nullptr));
    EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_INVALID_PARAMETER);
    // Both tags must be whole again here, or the teardown would be refused as well and leave the
    // device behind.
    EXPECT_TRUE(bValidatePDEV(pdev));
    TeardownPrinter(tp);
}

TEST_F(DriverTest, ResetCarriesTheJobOnToTheNewRecord)
{
    struct Case {
        int row;
        BOOL failOld;
        ULONG expectPass;  // pass bits the new record must have
    } cases[] = {
        {0, FALSE, FS_VECTORPASS},   // vector only: fills stay possible
        {1, FALSE, FS_RASTERFIRST},  // raster only
        {0, TRUE, FS_VECTORPASS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        KvLedgerResetAll();
        hPpdSemaphore = nullptr;
        TestPrinter tp;
        ASSERT_TRUE(SetupPrinter(tp, ModelName(c.row).c_str()));
        ASSERT_TRUE(EnableAll(tp));
        ASSERT_TRUE(KvEngStartDoc(&tp.dev, (LPWSTR)u"doc", 1));
        ASSERT_TRUE(KvEngStartPage(&tp.dev));
        ASSERT_TRUE(KvEngEndPage(&tp.dev));
        // The flag is set by hand in place of a real failed write, and it has to be set before the
        // reset that copies the job's state.
        if (c.failOld) Pdev(tp)->flState |= FS_OUTPUTFAILED;
        // The page count is read now because the old record no longer exists after the reset.
        ULONG oldPages = Pdev(tp)->cPage;

        // The new device is separate from the test printer. It needs its own spooler binding and
        // its own enabled driver before the engine can move the job to it.
        KVENG_DEVICE devNew;
        KvEngDeviceInit(&devNew);
        ASSERT_TRUE(KvSpoolerBindDevice((HDEV)&devNew, tp.name.c_str()));
        ASSERT_TRUE(KvEngEnableDriver(&devNew, DrvEnableDriver));
        ASSERT_TRUE(KvEngResetDC(&tp.dev, &devNew, nullptr, (LPWSTR)tp.name.c_str(), tp.hPrinter, (LPWSTR)u"doc", 1));
        PDEV* pnew = (PDEV*)devNew.dhpdev;
        ASSERT_TRUE(bValidatePDEV(pnew));
        EXPECT_EQ(pnew->cPage, oldPages);
        EXPECT_TRUE(pnew->flState & FS_DOCSTARTED);
        // Both pass bits are masked and compared as a whole, so the bit that is not expected must
        // also be clear.
        EXPECT_EQ(pnew->flState & (FS_VECTORPASS | FS_RASTERFIRST), c.expectPass);
        EXPECT_EQ((pnew->flState & FS_OUTPUTFAILED) != 0, c.failOld);
        // Starting a page must succeed exactly when the old record had not failed. The attempt
        // comes before the next check, because a page that starts clears FS_RESETJOB.
        EXPECT_TRUE(KvEngStartPage(&devNew) != c.failOld);
        EXPECT_EQ((pnew->flState & FS_RESETJOB) != 0, c.failOld);  // a dead job starts no page
        KvEngEndPage(&devNew);
        // A job whose old record lost a write is incomplete, and its end says so.
        EXPECT_EQ(KvEngEndDoc(&devNew, 0), !c.failOld);
        TeardownPrinter(tp);  // the old device is gone already
        // The teardown above covers only the test printer's own device, so the new one is taken
        // down by hand, the surface before the record that it belongs to.
        KvEngDisableSurface(&devNew);
        KvEngDisablePDEV(&devNew);
        KvEngDeviceFree(&devNew);
        EXPECT_EQ(LiveAfterRelease(), 0);
    }
}

}  // namespace
