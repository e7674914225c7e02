// Start-up, model cache and sheet block: the pin and the process end, the
// cache's sharing rules, FillUiData's records with and without Priority,
// printer properties of another size, every allocation failing in turn, the
// help file and the per-thread text buffer of GetString.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lib/validate.h"
#include "platform/ledger.h"
#include "platform/nt/memory.h"
#include "platform/nt/ui_gdi.h"
#include "platform/nt/ui_heap.h"
#include "tests/ui/ui_support.h"

namespace {

// Drives FillUiData and EndUiData in pairs against the fixture's printer and watches the shared
// model object through CachedPpdData and CachedPpdRefCount. Expected rebuilds a committed record
// from library calls, so that the driver's result can be compared byte for byte. The model object
// outlives its sheets, so a test that counts live blocks either flushes the cache first or takes
// its count while a sheet block is held. The module test uses no fixture, because it ends the
// process itself and checks what is left afterwards.
struct SheetDataTest : UiTest {};

// The committed record made by the library's own calls, as FillUiData must make it.
DRIVERDEVMODE Expected(DWORD row, const DEVMODEW* stored, const DEVMODEW* caller)
{
    DRIVERDEVMODE dm = DefaultRecord(row, DeviceName_Info[row].ModelName);
    PPDDATA* ppd = PpdCreate(kDataFile, DeviceName_Info[row].ModelName);
    // The order decides the result: the stored record goes over the defaults and the caller's goes
    // over both, so a valid field set in both keeps the caller's value. A null record is passed
    // with size 0.
    ValidateSetDevMode(&dm, stored, stored ? stored->dmSize + stored->dmDriverExtra : 0, ppd);
    ValidateSetDevMode(&dm, caller, caller ? caller->dmSize + caller->dmDriverExtra : 0, ppd);
    PpdDelete(ppd);
    return dm;
}

TEST(SheetDataModule, AttachPinsAndTheProcessEndEmptiesEveryLedger)
{
    HMODULE h = LoadUi();
    WCHAR path[MAX_PATH];
    GetModuleFileNameW(ghInstance, path, MAX_PATH);
    EXPECT_EQ(std::u16string(path), std::u16string(kUiPath));
    // Gives back only the reference taken by LoadUi.
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_TRUE(KvModuleIsLoaded(kUiPath));  // it loaded itself once more
    KvModuleProcessEnd();
    EXPECT_FALSE(KvModuleIsLoaded(kUiPath));
    char report[1024];
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 0) << report;
}

TEST_F(SheetDataTest, OneDataFileAndModelShareOneObject)
{
    WCHAR second[] = u"Plotter 2";
    HANDLE p2 = InstallPrinter(second, ROW_PEN);
    DocumentUiData* a = FillUiData(printer, nullptr);
    DocumentUiData* b = FillUiData(p2, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->pPpd, b->pPpd);
    EXPECT_EQ(CachedPpdRefCount(), 2u);
    const PPDDATA* shared = a->pPpd;
    EndUiData(a);
    EndUiData(b);
    EXPECT_EQ(CachedPpdRefCount(), 0u);
    // Only the address is compared; with a count of 0 the object is no longer this test's to read.
    EXPECT_EQ(CachedPpdData(), shared);  // stays cached while the DLL is loaded
    ClosePrinter(p2);
}

TEST_F(SheetDataTest, AnotherDataFileWhileHeldGetsItsOwnObject)
{
    WCHAR second[] = u"Plotter 2";
    HANDLE p2 = InstallPrinter(second, ROW_PEN, kOtherDataFile);
    DocumentUiData* a = FillUiData(printer, nullptr);
    // Counted between the two fills, so the total covers the first sheet and the cached object but
    // nothing of the second.
    LONG blocks = KvMemLiveCount(KV_TAG_ANY);
    DocumentUiData* b = FillUiData(p2, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->pPpd, b->pPpd);
    EXPECT_EQ(CachedPpdData(), a->pPpd);
    EndUiData(b);  // the private object goes with its sheet
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), blocks);
    EXPECT_EQ(CachedPpdData(), a->pPpd);
    EXPECT_EQ(CachedPpdRefCount(), 1u);
    EndUiData(a);
    ClosePrinter(p2);
}

TEST_F(SheetDataTest, DataFileNamesCompareWithoutCaseModelNamesExactly)
{
    WCHAR lower[] = u"Plotter 2", otherModel[] = u"Cutter";
    // The same data file as the first printer's, spelled in lower case.
    HANDLE p2 = InstallPrinter(lower, ROW_PEN, u"c:\\windows\\system32\\spool\\drivers\\w32x86\\3\\kvrd.ppd");
    HANDLE p3 = InstallPrinter(otherModel, ROW_CUTTER);
    DocumentUiData* a = FillUiData(printer, nullptr);
    DocumentUiData* b = FillUiData(p2, nullptr);
    DocumentUiData* c = FillUiData(p3, nullptr);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->pPpd, b->pPpd);
    EXPECT_NE(a->pPpd, c->pPpd);  // one data file, two models: two objects
    EXPECT_EQ(c->committedDevmode.dmExtra.ModelIndex, (DWORD)ROW_CUTTER);
    EndUiData(c);
    EndUiData(b);
    EndUiData(a);
    ClosePrinter(p2);
    ClosePrinter(p3);
}

TEST_F(SheetDataTest, PriorityOfTheStoredRecord)
{
    DRIVERDEVMODE caller = DefaultRecord(ROW_PEN, u"App");
    const SHORT standard = caller.dmPublic.dmOrientation;
    // The opposite of the default, so that the caller's orientation can be told from the one it
    // would replace.
    const SHORT turned = standard == DMORIENT_PORTRAIT ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    caller.dmPublic.dmOrientation = turned;
    caller.dmExtra.Scale = 250;
    struct Case {
        const char* name;
        bool priority;   // bit 15 in the stored record
        bool signature;  // its private part begins with the signature
        WORD extra;      // its dmDriverExtra
        bool honoured;
    } cases[] = {
        {"own record with Priority", true, true, KV_DRIVEREXTRA_SIZE, true},
        {"own record without Priority", false, true, KV_DRIVEREXTRA_SIZE, false},
        {"another driver's record", true, false, KV_DRIVEREXTRA_SIZE, false},
        {"a private part too short", true, true, 80, false},
    };
    // Held through the whole loop, so the model object stays referenced and every pass works with
    // the same cached one.
    DocumentUiData* plain = FillUiData(printer, nullptr);
    ASSERT_NE(plain, nullptr);
    for (const Case& c : cases) {
        DRIVERDEVMODE stored = DefaultRecord(ROW_PEN, u"Stored");
        if (c.priority) stored.dmExtra.OptionFlags |= OF_Priority;
        if (!c.signature) std::memcpy(stored.dmExtra.Signature, "OTHERDRV", 8);
        // Only the declared length changes; the buffer is stored at its full size, so the short
        // case differs from the first in dmDriverExtra alone.
        stored.dmPublic.dmDriverExtra = c.extra;
        ASSERT_TRUE(KvSpoolerSetDevMode(kPrinterName, &stored, sizeof stored));
        DocumentUiData* p = FillUiData(printer, &caller.dmPublic);
        ASSERT_NE(p, nullptr) << c.name;
        // The block made without a caller's record is the yardstick: with Priority honoured, the
        // caller's orientation and its Scale of 250 must leave no trace.
        DocumentUiData* none = FillUiData(printer, nullptr);
        if (c.honoured) {
            EXPECT_EQ(std::memcmp(&p->committedDevmode, &none->committedDevmode, sizeof(DRIVERDEVMODE)), 0) << c.name;
            EXPECT_EQ(p->committedDevmode.dmPublic.dmOrientation, standard) << c.name;
        } else {
            // The stored record still takes part here; losing Priority only means that the
            // caller's record is applied after it.
            DRIVERDEVMODE want = Expected(ROW_PEN, &stored.dmPublic, &caller.dmPublic);
            EXPECT_EQ(std::memcmp(&p->committedDevmode, &want, sizeof want), 0) << c.name;
            EXPECT_EQ(p->committedDevmode.dmPublic.dmOrientation, turned) << c.name;
        }
        EXPECT_EQ(p->pCurDevmode, &p->committedDevmode);
        EndUiData(none);
        EndUiData(p);
    }
    EndUiData(plain);
}

TEST_F(SheetDataTest, PrinterPropertiesOfAnotherSize)
{
    // The size value and the data agree on 20 bytes, but the driver's own properties take 36, so
    // the defaults are expected in place of a partial copy.
    BYTE odd[20] = {0x0C, 0x07, 20, 0, 'X', 'Y'};
    DWORD size = sizeof odd;
    KvSpoolerSetValue(kPrinterName, u"PrinterDataSize", REG_DWORD, &size, 4);
    KvSpoolerSetValue(kPrinterName, u"PrinterData", REG_BINARY, odd, sizeof odd);
    DocumentUiData* p = FillUiData(printer, nullptr);
    ASSERT_NE(p, nullptr);
    // 4 bytes here and 16 of name make 20; the other 16 stay zero, so the comparison covers the
    // padding too.
    BYTE want[36] = {0x0C, 0x07, 0x24, 0x00};
    std::memcpy(want + 4, "Korvanta Plotter", 16);
    EXPECT_EQ(std::memcmp(&p->printerProperties, want, 36), 0);
    EndUiData(p);
}

TEST_F(SheetDataTest, EveryAllocationFailingInTurn)
{
    // Starts each pass without a cached model object, so that the allocations which build it are
    // among those made to fail.
    FlushPpdCache();
    LONG baseline = KvMemLiveCount(KV_TAG_ANY);
    // Pass n lets allocation n fail. If a fill makes k allocations, passes 1 to k must return
    // null, and pass k + 1 meets no failure, succeeds and ends the loop.
    for (LONG n = 1;; n++) {
        ASSERT_LT(n, 1000);
        LONG failedBefore = KvMemFailedCount();
        KvMemFailAllocation(n);
        DocumentUiData* p = FillUiData(printer, nullptr);
        // The failure counter, not the returned pointer, tells whether allocation n was reached; a
        // null result without a hit is therefore an error of its own.
        bool hit = KvMemFailedCount() > failedBefore;
        // Disarmed before any clean-up, so that a failure not yet used cannot strike a later
        // allocation.
        KvMemFailAllocation(0);
        if (!hit) {
            ASSERT_NE(p, nullptr);
            EndUiData(p);
            FlushPpdCache();
            EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), baseline);
            break;
        }
        EXPECT_EQ(p, nullptr) << "allocation " << n;
        FlushPpdCache();  // a model object made before the failure stays cached
        EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), baseline) << "allocation " << n;
        EXPECT_EQ(KvHeapLive(), 0) << "allocation " << n;
    }
}

TEST_F(SheetDataTest, HelpFile)
{
    DocumentUiData* p = FillUiData(printer, nullptr);
    ASSERT_NE(p, nullptr);
    // The name is made with the block's heap, so both names are read before EndUiData.
    PWSTR help = GetHelpFileName(printer, p->hHeap);
    ASSERT_NE(help, nullptr);
    // InstallPrinter names no help file, which leaves the driver to fall back on its own.
    EXPECT_EQ(std::u16string(help), KV_DRIVER_DIRECTORY u"\\KVRDUI.HLP");
    KvSpoolerSetDriverFiles(kPrinterName, nullptr, nullptr, nullptr, u"C:\\HELP\\OWN.HLP");
    help = GetHelpFileName(printer, p->hHeap);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(std::u16string(help), u"C:\\HELP\\OWN.HLP");
    EndUiData(p);
}

TEST_F(SheetDataTest, GetStringKeepsEachThreadsText)
{
    EXPECT_EQ(std::u16string(GetString(ghInstance, 920)), u"Roll Paper");
    // An unknown id gives an empty text, not null, so callers can use the result directly.
    EXPECT_EQ(std::u16string(GetString(ghInstance, 9999)), u"");
    std::atomic<int> wrong{0};
    // Yielding between the call and the comparison lets the other thread fetch its text in that
    // gap; a buffer shared by both would then show the wrong string.
    auto run = [&](UINT id, const char16_t* want) {
        for (int i = 0; i < 2000; i++) {
            PWSTR s = GetString(ghInstance, id);
            std::this_thread::yield();
            if (std::u16string(s) != want) wrong++;
        }
    };
    std::thread a(run, 920u, u"Roll Paper"), b(run, 3500u, u"KORVANTA Plotter Driver");
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
