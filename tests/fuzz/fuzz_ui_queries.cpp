// Fuzz target of the spooler queries over a caller's record: any bytes as the
// record given to DrvDeviceCapabilities for every code (each output sized from
// the counting call), to DevQueryPrintEx with a small buffer, and as the
// input of DrvConvertDevMode in modes 1, 2 and 4 with a fuzzed output size.
// Buffers are exactly as large as the calls are told.
//
// Input: row byte, buffer byte, output size word, then the caller's record.
#include <algorithm>
#include <cstring>

#include "tests/fuzz/fuzz_ui_printer.h"
#include "ui/queries.h"

namespace {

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

    FUZZ_UI_PRINTER fp = FuzzUiOpen(row);
    HANDLE printer = fp.hPrinter;
    size_t cbIn = 0;
    uint8_t* record = FuzzCallerRecord(&in, &cbIn);
    DEVMODEW* dm = (DEVMODEW*)record;

    for (WORD cap = 0; cap <= DC_LAST + 1; cap++) {
        LONG n = (LONG)DrvDeviceCapabilities(printer, kFuzzPrinter, cap, nullptr, dm);
        size_t cb = 0;
        if (cap == DC_MINEXTENT || cap == DC_MAXEXTENT)
            cb = 2 * sizeof(LONG);
        else if (cap == DC_FILEDEPENDENCIES)
            cb = sizeof(WCHAR);
        else if (n > 0)
            cb = (size_t)n * ItemSize(cap);
        if (!cb) continue;
        uint8_t* out = ExactBuffer(cb, 0xCD);
        LONG m = (LONG)DrvDeviceCapabilities(printer, kFuzzPrinter, cap, out, dm);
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
        if (mode == 1 && cbOut >= KV_FUZZ_RECORD_HEAD) std::memcpy(out, record, std::min<size_t>(cbOut, cbIn));
        LONG cb = (LONG)cbOut;
        DrvConvertDevMode(kFuzzPrinter, dm, cbOut ? (DEVMODEW*)out : nullptr, &cb, mode);
        std::free(out);
    }

    std::free(record);
    FuzzUiClose(&fp);
    FuzzEndInput();
    return 0;
}
