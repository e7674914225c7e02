// Helpers of the rendering-driver tests.
#include "tests/render/render_support.h"

#include <cstdlib>
#include <cstring>

#include "lib/defaults.h"
#include "lib/modeldb.h"
#include "lib/ppdobj.h"
#include "lib/printerprops.h"
#include "platform/nt/files.h"
#include "platform/nt/spooler.h"
#include "platform/nt/sync.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/output.h"

// Tests get either a bare device record made by hand or a printer taken through the engine's
// enable calls. For the second, SetupPrinter comes before EnableAll, and TeardownPrinter undoes
// whatever the two achieved. The bare record shares this one printer name, whose sink SinkBytes
// can read back.
static const char16_t kUnitPrinter[] = u"Unit Printer";

TestPdev MakeTestPdev(ULONG optionFlags)
{
    TestPdev t{};
    KvSpoolerAddPrinter(kUnitPrinter, u"KVRD");
    OpenPrinterW((LPWSTR)kUnitPrinter, &t.hPrinter, nullptr);
    // Zeroed, so any field not set below reads as 0; it comes from calloc and must go back through
    // FreeTestPdev.
    t.pdev = (PDEV*)std::calloc(1, sizeof(PDEV));
    t.pdev->dwSignature = t.pdev->dwSignatureEnd = PDEV_SIGNATURE;
    t.pdev->hPrinter = t.hPrinter;
    t.pdev->dm.dmPublic.dmSize = sizeof(DEVMODEW);
    t.pdev->dm.dmExtra.OptionFlags = optionFlags;
    psinitbuf(t.pdev);
    return t;
}

void FreeTestPdev(TestPdev& t)
{
    std::free(t.pdev);
    t.pdev = nullptr;
    if (t.hPrinter) ClosePrinter(t.hPrinter);
    t.hPrinter = nullptr;
}

std::string SinkBytes(const char16_t* printer)
{
    // A null buffer asks only for the size; the second call then fills a string of exactly that
    // length.
    LONG n = KvSpoolerSinkGet(printer, nullptr, 0);
    if (n <= 0) return std::string();
    std::string s((size_t)n, '\0');
    KvSpoolerSinkGet(printer, s.data(), s.size());
    return s;
}

void NameColourTable(DRIVERDEVMODE* pdm)
{
    static const char16_t kFile[] = KV_DRIVER_DIRECTORY u"\\TEST.TBL";
    // Header, parameters and grid of a colour table file: the black curve
    // exponent 1.0, no grey balance, and a grid whose black falls with the
    // value level (full black at level 0) and holds no colour ink.
    static BYTE file[12864] = {};
    file[256] = 1;
    // Four bytes a cell after 320 leading bytes fill the file exactly: 320 + 4 x 3136 = 12864.
    // Only the first byte of a cell is set: cell 8 is level 1 and gets 219, level 7 gets 3, and
    // cell 64 starts again at 255.
    for (int cell = 0; cell < 49 * 64; cell++) file[320 + 4 * cell] = (BYTE)(255 - 36 * (cell / 8 % 8));
    KvFilesPut(kFile, file, sizeof file);
    std::memcpy(pdm->dmExtra.ColorTableFileName, kFile, sizeof kFile);
    if (pdm->dmExtra.DeviceFamily == FAMILY_SOLVANE) pdm->dmExtra.PrintQuality = 0;
    if (pdm->dmExtra.DeviceFamily == FAMILY_PRINTCUT19) pdm->dmExtra.PrintQuality = 4;
}

DRIVERDEVMODE DefaultRecordWithColourTable(int row)
{
    std::u16string name = ModelName(row);
    PPDDATA* ppd = PpdCreate(u"C:\\KVRD.PPD", name.c_str());
    DRIVERDEVMODE dm;
    SetDefaultDevMode(&dm, name.c_str(), ppd);
    PpdDelete(ppd);
    // Must follow the defaults, since it reads the family they set and may replace their print
    // quality.
    NameColourTable(&dm);
    return dm;
}

std::u16string ModelName(int row) { return std::u16string(DeviceName_Info[row].ModelName); }

BOOL SetupPrinter(TestPrinter& tp, const char16_t* model)
{
    tp.name = model;
    // Cleared before anything can fail, so TeardownPrinter also works after an early return.
    tp.hPrinter = nullptr;
    KvEngDeviceInit(&tp.dev);
    static const char kDriverImage[] = "KVRD driver image";
    static const char kDataFile[] = "KVRD data file";
    if (!KvFilesPut(KV_DRIVER_VERSION_DIRECTORY u"\\KVRD.DLL", kDriverImage, sizeof kDriverImage)) return FALSE;
    if (!KvFilesPut(KV_DRIVER_VERSION_DIRECTORY u"\\KVRD.PPD", kDataFile, sizeof kDataFile)) return FALSE;
    if (!KvSpoolerAddPrinter(tp.name.c_str(), u"KVRD")) return FALSE;
    if (!OpenPrinterW((LPWSTR)tp.name.c_str(), &tp.hPrinter, nullptr)) return FALSE;
    return KvSpoolerBindDevice((HDEV)&tp.dev, tp.name.c_str());
}

BOOL EnableAll(TestPrinter& tp, DEVMODEW* pdm)
{
    // Each step runs only if the one before it succeeded; a failure leaves the earlier ones
    // enabled for TeardownPrinter.
    return KvEngEnableDriver(&tp.dev, DrvEnableDriver) &&
           KvEngEnablePDEV(&tp.dev, pdm, (LPWSTR)tp.name.c_str(), tp.hPrinter) && KvEngCompletePDEV(&tp.dev) &&
           KvEngEnableSurface(&tp.dev);
}

void TeardownPrinter(TestPrinter& tp)
{
    // Reverse order of enabling, with each handle tested because setup may have stopped halfway.
    if (tp.dev.hsurf) KvEngDisableSurface(&tp.dev);
    if (tp.dev.dhpdev) KvEngDisablePDEV(&tp.dev);
    KvEngDeviceFree(&tp.dev);
    if (tp.hPrinter) ClosePrinter(tp.hPrinter);
    tp.hPrinter = nullptr;
}

void ReleaseDriverGlobals()
{
    // The ledger reset between tests may already have deleted it.
    if (hPpdSemaphore && KvSemDepth(hPpdSemaphore) >= 0) EngDeleteSemaphore(hPpdSemaphore);
    // Cleared even when the delete was skipped, so no stale handle reaches the next test.
    hPpdSemaphore = nullptr;
}
