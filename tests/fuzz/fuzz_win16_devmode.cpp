// Fuzz target of the 16-bit driver's stored settings: a stored value of any
// size and content as the printer's default device mode and an application
// record of any content, through ENABLE (the stored record's validity, the
// 16-bit sanitiser, the defaults, the public merge and the device record's
// geometry) and CONTROL's page queries. The settings of the device record are
// always a valid, repaired 16-bit record; nothing stays open.
//
// Input: u16 size of the stored value, the stored value, then the
// application record (given when at least 38 bytes are left; its buffer is
// exactly as large as its dmSize says, at least 38 bytes).
#include <cstdlib>
#include <cstring>

#include "lib/modeldb16.h"
#include "lib/sanitize16.h"
#include "platform/win16/kernel16.h"
#include "platform/win16/printerdata16.h"
#include "tests/fuzz/fuzz_support.h"
#include "win16/driver/entry16.h"
#include "win16/driver/pdevice.h"

namespace {

const char kPrinter[] = "Korvanta Plotter";
constexpr size_t kSizeWordEnd = 38;  // an application record's dmSize ends here

void CheckTerminated(const char* s, size_t n, const char* what) { FuzzCheck(strnlen(s, n) < n, what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in{data, size};
    const HINSTANCE16 inst = KvW16CreateInstance();
    LibMain(inst, 1, 0x400, "");
    KvW16PrinterDataPut(kPrinter, INT_PD_PRINTER_MODEL16, REG16_SZ, kPrinter, sizeof kPrinter);
    size_t cbStored = 0;
    uint8_t* stored = TakeExact(&in, TakeWord(&in), &cbStored);
    KvW16PrinterDataPut(kPrinter, INT_PD_DEFAULT_DEVMODE16, REG16_BINARY, stored, (DWORD)cbStored);
    std::free(stored);

    uint8_t* app = nullptr;
    if (in.n >= kSizeWordEnd) {
        WORD dmSize = (WORD)(in.p[36] | (in.p[37] << 8));
        size_t cb = dmSize < kSizeWordEnd ? kSizeWordEnd : dmSize;
        app = ExactBuffer(cb, 0);
        std::memcpy(app, in.p, cb < in.n ? cb : in.n);
    }

    PDEVICE* pdev = (PDEVICE*)std::calloc(1, sizeof(PDEVICE));
    GDIINFO16 gi;
    FuzzCheck(ENABLE(&gi, ENABLE_STYLE_INQUIRE, kPrinter, "LPT1:", app) == sizeof(GDIINFO16), "capabilities");
    FuzzCheck(ENABLE(pdev, ENABLE_STYLE_DEVICE, kPrinter, "LPT1:", app) == (INT16)sizeof(PDEVICE), "device record");
    const DRIVERDEVMODE16& dm = pdev->dm;
    FuzzCheck(IsValidStoredDevmode16(&dm, sizeof dm, kPrinter), "the settings are a valid record of the printer");
    FuzzCheck(dm.dmExtra.ModelIndex < KV16_MODEL_COUNT, "a row of the list");
    FuzzCheck(dm.dmExtra.PenCount <= KV_MAX_PENS && dm.dmExtra.Scale != 0 && dm.dmExtra.TTResolution != 0,
              "counts and divisors");
    CheckTerminated(dm.dmPublic.dmDeviceName, CCHDEVICENAME, "device name ended");
    CheckTerminated(dm.dmExtra.FormName, CCHFORMNAME, "form name ended");
    CheckTerminated(dm.dmExtra.IccProfileName, MAX_PATH, "file name ended");
    CheckTerminated(dm.dmExtra.SolvaneQuality, KV16_SOLVANE_QUALITY_CHARS, "quality name ended");
    FuzzCheck(pdev->Rotation == 0 || pdev->Rotation == 90 || pdev->Rotation == 180 || pdev->Rotation == 270,
              "a quarter rotation");
    FuzzCheck(pdev->BandCount >= 1, "a band at least");
    POINT16 pt;
    CONTROL(pdev, GETPHYSPAGESIZE, nullptr, &pt);
    CONTROL(pdev, GETPRINTINGOFFSET, nullptr, &pt);
    WORD e = SETCOPYCOUNT;
    CONTROL(pdev, QUERYESCSUPPORT, &e, nullptr);
    DISABLE(pdev);
    std::free(pdev);
    std::free(app);
    KvW16FreeInstance(inst);
    FuzzEndInput();
    return 0;
}
