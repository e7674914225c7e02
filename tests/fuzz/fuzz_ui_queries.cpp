// Fuzz target of the spooler queries over a caller's record: any bytes as the
// record given to DrvDeviceCapabilities for every code (each output sized from
// the counting call), to DevQueryPrintEx with a small buffer, and as the
// input of DrvConvertDevMode in modes 1, 2 and 4 with a fuzzed output size.
// Buffers are exactly as large as the calls are told.
//
// Input: row byte, buffer byte, output size word, then the caller's record.
#include <algorithm>
#include <cstring>

#include "lib/devmode.h"
#include "lib/modeldb.h"
#include "platform/nt/files.h"
#include "platform/nt/spooler.h"
#include "platform/nt/ui_modules.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/exports.h"
#include "ui/queries.h"

namespace {

const WCHAR kModule[] = KV_DRIVER_VERSION_DIRECTORY u"\\KVRDUI.DLL";
const WCHAR kDataFile[] = KV_DRIVER_VERSION_DIRECTORY u"\\KVRD.PPD";
WCHAR kPrinter[] = u"Fuzz";
const KVUI_EXPORT kExports[] = {{"DllInitialize", (FARPROC)&DllInitialize}};

// Bytes of one item of a capability's output.
size_t ItemSize(WORD cap)
{
    switch (cap) {
    case DC_PAPERS:
        return sizeof(WORD);
    case DC_PAPERSIZE:
    case DC_ENUMRESOLUTIONS:
        return 2 * sizeof(LONG);
    case DC_PAPERNAMES:
        return KV_DC_PAPERNAME_CHARS * sizeof(WCHAR);
    default:
        return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KvLedgerResetAll();
    FuzzInput in{data, size};
    const DWORD row = TakeByte(&in) % KV_MODEL_COUNT;
    const DWORD cchErr = TakeByte(&in) % 40;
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
    DEVMODEW* dm = (DEVMODEW*)record;

    for (WORD cap = 0; cap <= DC_LAST + 1; cap++) {
        LONG n = (LONG)DrvDeviceCapabilities(printer, kPrinter, cap, nullptr, dm);
        size_t cb = 0;
        if (cap == DC_MINEXTENT || cap == DC_MAXEXTENT)
            cb = 2 * sizeof(LONG);
        else if (cap == DC_FILEDEPENDENCIES)
            cb = sizeof(WCHAR);
        else if (n > 0)
            cb = (size_t)n * ItemSize(cap);
        if (!cb) continue;
        uint8_t* out = ExactBuffer(cb, 0xCD);
        LONG m = (LONG)DrvDeviceCapabilities(printer, kPrinter, cap, out, dm);
        if (cap != DC_MINEXTENT && cap != DC_MAXEXTENT) FuzzCheck(m == n, "the same count with an output");
        std::free(out);
    }

    WCHAR* err = cchErr ? (WCHAR*)ExactBuffer(cchErr * sizeof(WCHAR), 0xCD) : nullptr;
    DEVQUERYPRINT_INFO info = {sizeof info, 1, printer, dm, err, cchErr, 0};
    if (!DevQueryPrintEx(&info) && err) FuzzCheck(info.cchNeeded >= 1, "a needed count with the text");
    std::free(err);

    const DWORD modes[] = {1, 2, 4};
    for (DWORD mode : modes) {
        uint8_t* out = ExactBuffer(cbOut ? cbOut : 1, 0);
        if (mode == 1 && cbOut >= sizeof head) std::memcpy(out, record, std::min<size_t>(cbOut, cbIn));
        LONG cb = (LONG)cbOut;
        DrvConvertDevMode(kPrinter, dm, cbOut ? (DEVMODEW*)out : nullptr, &cb, mode);
        std::free(out);
    }

    std::free(record);
    ClosePrinter(printer);
    FreeLibrary(h);
    KvModuleProcessEnd();
    FuzzEndInput();
    return 0;
}
