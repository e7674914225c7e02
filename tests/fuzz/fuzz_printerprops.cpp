// Fuzz target of the printer-properties reader: any bytes stored as the
// printer's "PrinterData" value and any size value (or none) as
// "PrinterDataSize", read back through GetPrinterDataFromRegistry and
// GetPrinterProperties, and the record read written and read again.
//
// Input: flags, allocation to fail, then by the flags' size mode nothing, a
// 32-bit declared size, or a length byte, a type byte and that many bytes of
// size value; the rest is the stored block.
#include <cstring>

#include "lib/kvsys.h"
#include "lib/ppdobj.h"
#include "lib/printerprops.h"
#include "platform/nt/files.h"
#include "platform/nt/memory.h"
#include "platform/nt/spooler.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

WCHAR kPrinter[] = u"Plotter Queue";
const WCHAR kDataFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\KVPLT.PPD";

// Size modes (flags & 3).
constexpr uint8_t kSizeIsBlockLength = 0;  // a DWORD holding the block's length
constexpr uint8_t kSizeGiven = 1;          // a DWORD from the input
constexpr uint8_t kSizeRaw = 2;            // a value of any length and type from the input
constexpr uint8_t kNoBlock = 0x04;         // flags: no "PrinterData" value
constexpr uint8_t kFailMemory = 0x08;      // flags: the nth allocation of the reads fails
constexpr size_t kMaxRawSize = 8;

bool TerminatedName(const PrinterProperties* p)
{
    return std::memchr(p->ModelName, 0, PRINTERPROPERTIES_NAME_SIZE) != nullptr;
}

// Stores the size value the flags ask for, taking its bytes off the input;
// what is left of the input afterwards is the block.
void StoreSize(FuzzInput* in, uint8_t mode)
{
    if (mode == kSizeIsBlockLength || mode == kSizeGiven) {
        const DWORD declared = mode == kSizeGiven ? TakeDword(in) : (DWORD)in->n;
        KvSpoolerSetValue(kPrinter, u"PrinterDataSize", REG_DWORD, &declared, sizeof declared);
    } else if (mode == kSizeRaw) {
        const size_t cb = TakeByte(in) % (kMaxRawSize + 1);
        const DWORD type = TakeByte(in) % 5;
        size_t got = 0;
        uint8_t* raw = TakeExact(in, cb, &got);
        KvSpoolerSetValue(kPrinter, u"PrinterDataSize", type, raw, (DWORD)got);
        std::free(raw);
    }
}

void ReadBack(HANDLE h, const PPDDATA* ppd, const uint8_t* block, size_t cbBlock, bool haveBlock, bool failing)
{
    // The raw block: never more than the store holds or the limit, and the stored bytes.
    DWORD cbRead = 0xFFFFFFFF;
    BYTE* raw = (BYTE*)GetPrinterDataFromRegistry(h, &cbRead, 0);
    if (raw) {
        FuzzCheck(haveBlock && cbRead <= cbBlock && cbRead <= PRINTERDATA_MAX_SIZE,
                  "the block read is larger than the stored one");
        FuzzCheck(std::memcmp(raw, block, cbRead) == 0, "the block read differs from the stored one");
        KvFreeMem(raw);
    } else {
        FuzzCheck(cbRead == 0, "no block, but a size");
    }
    FuzzCheck(GetPrinterDataFromRegistry(h, nullptr, 1) == nullptr &&
                  GetPrinterDataFromRegistry(h, nullptr, -1) == nullptr,
              "a value pair that does not exist");

    PrinterProperties* props = GetPrinterProperties(h, ppd);
    if (!props) {
        FuzzCheck(failing, "no properties although memory was left");
        return;
    }
    FuzzCheck(TerminatedName(props) && props->Version >= PRINTERPROPERTIES_VERSION,
              "properties with an unterminated name or an old version");

    // What was read, written back, reads back the same (with memory to spare).
    KvMemFailAllocation(0);
    PrinterProperties first;
    std::memcpy(&first, props, sizeof first);
    KvFreeMem(props);
    if (!SavePrinterProperties(h, &first, sizeof first)) return;
    PrinterProperties* again = GetPrinterProperties(h, ppd);
    if (again) {
        FuzzCheck(std::memcmp(again, &first, sizeof first) == 0, "saved properties read back different");
        KvFreeMem(again);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KvLedgerResetAll();
    FuzzInput in{data, size};
    const uint8_t flags = TakeByte(&in);
    const uint8_t failAt = TakeByte(&in) % 4 + 1;

    FuzzCheck(KvSpoolerAddPrinter(kPrinter, u"Korvanta Plotter"), "printer installed");
    HANDLE h = nullptr;
    FuzzCheck(OpenPrinterW(kPrinter, &h, nullptr), "printer opened");
    KvFilesPut(kDataFile, "PPD", 3);
    PPDDATA* ppd = PpdCreate(kDataFile, u"Korvanta Plotter");
    FuzzCheck(ppd != nullptr, "model object");

    StoreSize(&in, flags & 3);
    const bool haveBlock = !(flags & kNoBlock);
    if (haveBlock) KvSpoolerSetValue(kPrinter, u"PrinterData", REG_BINARY, in.p, (DWORD)in.n);

    const bool failing = (flags & kFailMemory) != 0;
    if (failing) KvMemFailAllocation(failAt);
    ReadBack(h, ppd, in.p, in.n, haveBlock, failing);
    KvMemFailAllocation(0);

    PpdDelete(ppd);
    ClosePrinter(h);
    FuzzEndInput();
    return 0;
}
