// Fuzz target of the document calls over a caller's record: any bytes as the
// input record of DrvDocumentProperties (DM_COPY) and of
// DrvDocumentPropertySheets without a sheet, with a fuzzed output size. The
// record is laid in a buffer as large as its own header declares (the bytes
// after the input are zeros, as the spooler's copies are); the output buffer
// is exactly as large as the call is told, so a write past it is a report.
//
// Input: row byte, mode byte, output size word, then the caller's record.
#include <algorithm>
#include <cstring>

#include "lib/devmode.h"
#include "lib/modeldb.h"
#include "platform/nt/files.h"
#include "platform/nt/spooler.h"
#include "platform/nt/ui_modules.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/exports.h"

namespace {

const WCHAR kModule[] = KV_DRIVER_VERSION_DIRECTORY u"\\KVRDUI.DLL";
const WCHAR kDataFile[] = KV_DRIVER_VERSION_DIRECTORY u"\\KVRD.PPD";
WCHAR kPrinter[] = u"Fuzz";
const KVUI_EXPORT kExports[] = {{"DllInitialize", (FARPROC)&DllInitialize}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KvLedgerResetAll();
    FuzzInput in{data, size};
    const DWORD row = TakeByte(&in) % KV_MODEL_COUNT;
    const uint8_t mode = TakeByte(&in);
    const DWORD cbOut = TakeWord(&in) % (KV_DRIVERDEVMODE_SIZE + 16);

    FuzzCheck(KvFilesPut(kDataFile, "PPD", 3), "data file stored");
    FuzzCheck(KvSpoolerAddPrinter(kPrinter, DeviceName_Info[row].ModelName), "printer installed");
    KvSpoolerSetDriverFiles(kPrinter, nullptr, kDataFile, nullptr, nullptr);
    HANDLE printer = nullptr;
    FuzzCheck(OpenPrinterW(kPrinter, &printer, nullptr), "printer opened");
    KvModuleRegisterLinked(kModule, kExports, 1);
    HMODULE h = LoadLibraryW(kModule);
    FuzzCheck(h != nullptr, "module loaded");

    // The caller's record: the input, then zeros up to what its header declares.
    uint8_t head[72] = {};
    std::memcpy(head, in.p, std::min(in.n, sizeof head));
    WORD dmSize, dmExtra;
    std::memcpy(&dmSize, head + 68, 2);
    std::memcpy(&dmExtra, head + 70, 2);
    const size_t cbIn = std::max({in.n, sizeof head, (size_t)dmSize + dmExtra});
    uint8_t* record = ExactBuffer(cbIn, 0);
    std::memcpy(record, in.p, in.n);

    uint8_t* out = ExactBuffer(KV_DRIVERDEVMODE_SIZE, 0xCD);
    LONG r = DrvDocumentProperties(nullptr, printer, kPrinter, (DEVMODEW*)out, (DEVMODEW*)record, DM_COPY);
    FuzzCheck(r == 1 || r == -1, "a copy without a sheet answers 1 or -1");
    std::free(out);

    uint8_t* small = ExactBuffer(cbOut ? cbOut : 1, 0xCD);
    DOCUMENTPROPERTYHEADER hdr = {};
    hdr.cbSize = sizeof hdr;
    hdr.hPrinter = printer;
    hdr.pszPrinterName = kPrinter;
    hdr.pdmIn = (DEVMODEW*)record;
    hdr.pdmOut = cbOut ? (DEVMODEW*)small : nullptr;
    hdr.cbOut = cbOut;
    hdr.fMode = mode & (DM_UPDATE | DM_COPY);
    r = DrvDocumentPropertySheets(nullptr, (LPARAM)&hdr);
    FuzzCheck(r == 1 || r == -1 || r == KV_DRIVERDEVMODE_SIZE, "the call without a sheet answers 1, -1 or the size");
    FuzzCheck(hdr.cbOut == KV_DRIVERDEVMODE_SIZE, "the size needed is given back");
    std::free(small);
    std::free(record);

    ClosePrinter(printer);
    FreeLibrary(h);
    KvModuleProcessEnd();
    FuzzEndInput();
    return 0;
}
