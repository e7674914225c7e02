// Fuzz target of the document calls over a caller's record: any bytes as the
// input record of DrvDocumentProperties (DM_COPY) and of
// DrvDocumentPropertySheets without a sheet, with a fuzzed output size. The
// record is laid in a buffer as large as its own header declares (the bytes
// after the input are zeros, as the spooler's copies are); the output buffer
// is exactly as large as the call is told, so a write past it is a report.
//
// Input: row byte, mode byte, output size word, then the caller's record.
#include "tests/fuzz/fuzz_ui_printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KvLedgerResetAll();
    FuzzInput in{data, size};
    const DWORD row = TakeByte(&in) % KV_MODEL_COUNT;
    const uint8_t mode = TakeByte(&in);
    const DWORD cbOut = TakeWord(&in) % (KV_DRIVERDEVMODE_SIZE + 16);

    FUZZ_UI_PRINTER fp = FuzzUiOpen(row);
    HANDLE printer = fp.hPrinter;
    size_t cbIn = 0;
    uint8_t* record = FuzzCallerRecord(&in, &cbIn);

    uint8_t* out = ExactBuffer(KV_DRIVERDEVMODE_SIZE, 0xCD);
    LONG r = DrvDocumentProperties(nullptr, printer, kFuzzPrinter, (DEVMODEW*)out, (DEVMODEW*)record, DM_COPY);
    FuzzCheck(r == 1 || r == -1, "a copy without a sheet answers 1 or -1");
    std::free(out);

    uint8_t* small = ExactBuffer(cbOut ? cbOut : 1, 0xCD);
    DOCUMENTPROPERTYHEADER hdr = {};
    hdr.cbSize = sizeof hdr;
    hdr.hPrinter = printer;
    hdr.pszPrinterName = kFuzzPrinter;
    hdr.pdmIn = (DEVMODEW*)record;
    hdr.pdmOut = cbOut ? (DEVMODEW*)small : nullptr;
    hdr.cbOut = cbOut;
    hdr.fMode = mode & (DM_UPDATE | DM_COPY);
    r = DrvDocumentPropertySheets(nullptr, (LPARAM)&hdr);
    FuzzCheck(r == 1 || r == -1 || r == KV_DRIVERDEVMODE_SIZE, "the call without a sheet answers 1, -1 or the size");
    FuzzCheck(hdr.cbOut == KV_DRIVERDEVMODE_SIZE, "the size needed is given back");
    std::free(small);
    std::free(record);

    FuzzUiClose(&fp);
    FuzzEndInput();
    return 0;
}
