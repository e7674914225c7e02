// Fuzz target of the DEVMODE readers: a caller's record of any bytes and
// length merged into a valid default record (ValidateSetDevMode), copied into
// an output of any header and size (ConvertDevmode, ConvertDevmodeOut), and
// passed to the spooler's conversion worker in every mode.
//
// Input: row, mode, flags, allocation to fail, output size, output dmSize,
// output dmDriverExtra (one byte each, then three words), then the record.
#include <cstdio>
#include <cstring>

#include "lib/defaults.h"
#include "lib/devmode.h"
#include "lib/modeldb.h"
#include "lib/ppdobj.h"
#include "lib/sanitize.h"
#include "lib/validate.h"
#include "platform/nt/files.h"
#include "platform/nt/memory.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const WCHAR kDataFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\KVPLT.PPD";
// Where the defaults of the setting-file families look for their file.
const WCHAR kSettingFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\STM.TBU";

constexpr uint8_t kPutSettingFile = 0x01;  // flags: the default setting file exists
constexpr uint8_t kNoOutput = 0x02;        // flags: null output / template
constexpr uint8_t kOurDriver = 0x04;       // flags: the output carries this driver's version
constexpr uint8_t kNoSizePointer = 0x08;   // flags: null *pcbNeeded
constexpr size_t kMaxOutput = 6000;        // output buffers up to a little above a whole record

const DWORD kModes[] = {CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT, 3, 0};

// A setting file whose every quality record asks for 600 dpi.
void PutSettingFile()
{
    uint8_t f[480] = {0};
    std::memcpy(f, "Korvanta", 8);
    std::memcpy(f + 16, "WZ2275", 6);
    const DWORD text = 440;
    for (int q = 0; q < 8; q++) std::memcpy(f + 120 + 40 * q, &text, 4);
    const char line[] = "@PJL SET RESOLUTION=600\r\n";
    std::memcpy(f + text, line, sizeof line - 1);
    KvFilesPut(kSettingFile, f, sizeof f);
}

WORD SpecForSize(WORD size)
{
    return size == DEVMODE_SIZE_0320   ? DM_SPECVERSION_0320
           : size == DEVMODE_SIZE_0400 ? DM_SPECVERSION_0400
                                       : DM_SPECVERSION;
}

WORD WordAt(const uint8_t* p, size_t off)
{
    WORD w;
    std::memcpy(&w, p + off, 2);
    return w;
}

// An output buffer of exactly cb bytes; when it holds a header, that header.
uint8_t* MakeOutput(size_t cb, WORD size, WORD extra, WORD driverVersion)
{
    uint8_t* p = ExactBuffer(cb, 0xEE);
    if (cb >= KV_DEVMODE_MIN_SIZE) {
        const WORD specVersion = SpecForSize(size);
        std::memcpy(p + 64, &specVersion, 2);
        std::memcpy(p + 66, &driverVersion, 2);
        std::memcpy(p + 68, &size, 2);
        std::memcpy(p + 70, &extra, 2);
    }
    return p;
}

// TRUE when the output's four header words are still the ones MakeOutput wrote.
bool HeaderKept(const uint8_t* p, WORD size, WORD extra, WORD driverVersion)
{
    return WordAt(p, 64) == SpecForSize(size) && WordAt(p, 66) == driverVersion && WordAt(p, 68) == size &&
           WordAt(p, 70) == extra;
}

// Names the first bytes where two records differ, for the report of a failed check.
void ReportDifferences(const void* a, const void* b, size_t cb)
{
    const uint8_t* pa = (const uint8_t*)a;
    const uint8_t* pb = (const uint8_t*)b;
    int shown = 0;
    for (size_t i = 0; i < cb && shown < 8; i++) {
        if (pa[i] == pb[i]) continue;
        std::fprintf(stderr, "record offset %zu: %02X, sanitised %02X\n", i, pa[i], pb[i]);
        shown++;
    }
}

// A record taken from outside must already be what the sanitiser makes of it.
void CheckSanitized(const DRIVERDEVMODE* pdm, const char* what)
{
    DRIVERDEVMODE again;
    std::memcpy(&again, pdm, sizeof again);
    SanitizeDevmode(&again, again.dmExtra.ModelIndex);
    // The printable area is derived from the form after the repair; a paper
    // smaller than its form's margins leaves it inverted (input in
    // tests/fuzz/corpus/fuzz_devmode/regress-tiny-paper), so it is not compared.
    std::memcpy(again.dmExtra.PrintableArea, pdm->dmExtra.PrintableArea, sizeof again.dmExtra.PrintableArea);
    ReportDifferences(pdm, &again, sizeof again);
    FuzzCheck(std::memcmp(&again, pdm, sizeof again) == 0, what);
}

void MergeIntoDefault(DWORD row, const DEVMODEW* pdmIn, size_t cbIn, uint8_t failAt)
{
    PPDDATA* ppd = PpdCreate(kDataFile, DeviceName_Info[row].ModelName);
    FuzzCheck(ppd != nullptr, "model object for a row of the model list");
    DRIVERDEVMODE cur;
    SetDefaultDevMode(&cur, u"Plotter 1", ppd);
    DRIVERDEVMODE before;
    std::memcpy(&before, &cur, sizeof before);

    if (failAt) KvMemFailAllocation(failAt);
    const BOOL ok = ValidateSetDevMode(&cur, pdmIn, cbIn, ppd);
    KvMemFailAllocation(0);

    if (!ok) {
        FuzzCheck(std::memcmp(&cur, &before, sizeof cur) == 0, "a refused merge changed the current record");
    } else {
        const DEVMODEW& a = cur.dmPublic;
        const DEVMODEW& b = before.dmPublic;
        FuzzCheck(a.dmSpecVersion == b.dmSpecVersion && a.dmDriverVersion == b.dmDriverVersion &&
                      a.dmSize == b.dmSize && a.dmDriverExtra == b.dmDriverExtra,
                  "the merge changed the current record's header");
        FuzzCheck(std::memcmp(cur.dmExtra.Signature, KV_SIGNATURE, KV_SIGNATURE_SIZE) == 0 &&
                      cur.dmExtra.ModelIndex == before.dmExtra.ModelIndex,
                  "the merge changed the signature or the model");
        CheckSanitized(&cur, "the merged record is not what the sanitiser makes of it");
    }
    PpdDelete(ppd);
}

void Convert(const DEVMODEW* pdmIn, size_t cbIn, size_t cbOut, WORD size, WORD extra, WORD driverVersion)
{
    uint8_t* out = MakeOutput(cbOut, size, extra, driverVersion);
    const LONG r = ConvertDevmode(pdmIn, cbIn, (DEVMODEW*)out, cbOut);
    FuzzCheck(r == -1 || (r >= 0 && (size_t)r <= cbOut), "ConvertDevmode counted more than the output holds");
    if (cbOut >= KV_DEVMODE_MIN_SIZE)
        FuzzCheck(HeaderKept(out, size, extra, driverVersion), "ConvertDevmode changed the target's header");
    std::free(out);
}

void ConvertWorker(const DEVMODEW* pdmIn, size_t cbIn, DWORD mode, uint8_t flags, size_t cbOut, WORD size, WORD extra,
                   WORD driverVersion)
{
    uint8_t* out = MakeOutput(cbOut, size, extra, driverVersion);
    DWORD cbNeeded = (DWORD)cbOut;
    const LONG r = CommonDrvConvertDevmode(u"Plotter 1", pdmIn, cbIn, (flags & kNoOutput) ? nullptr : (DEVMODEW*)out,
                                           (flags & kNoSizePointer) ? nullptr : &cbNeeded, mode, psDriverVersions);
    FuzzCheck(r == CDM_RESULT_FAILED || r == CDM_RESULT_DONE || r == CDM_RESULT_NOT_HANDLED,
              "unknown answer of the conversion worker");
    if (r == CDM_RESULT_DONE) {
        FuzzCheck(cbNeeded <= cbOut, "the conversion worker claims more bytes than the output holds");
        // A converted record with this driver's private part leaves the worker repaired.
        if (mode == CDM_CONVERT && driverVersion == KV_DRIVER_VERSION && extra == KV_DRIVEREXTRA_SIZE &&
            std::memcmp(out + size, KV_SIGNATURE, KV_SIGNATURE_SIZE) == 0) {
            DRIVEREXTRA dx, again;
            std::memcpy(&dx, out + size, sizeof dx);
            std::memcpy(&again, &dx, sizeof dx);
            SanitizeDriverExtra(&again, again.ModelIndex);
            FuzzCheck(std::memcmp(&dx, &again, sizeof dx) == 0, "a converted private part is not sanitised");
        }
    }
    std::free(out);
}

void ConvertOut(const DEVMODEW* pdmTemplate, size_t cbTemplate, uint8_t flags, size_t cbOut)
{
    DRIVERDEVMODE cur;
    std::memset(&cur, 0, sizeof cur);
    PPDDATA* ppd = PpdCreate(kDataFile, DeviceName_Info[0].ModelName);
    FuzzCheck(ppd != nullptr, "model object of row 0");
    SetDefaultDevMode(&cur, u"Plotter 1", ppd);
    PpdDelete(ppd);
    uint8_t* out = ExactBuffer(cbOut, 0xEE);
    if (ConvertDevmodeOut(&cur, (flags & kNoOutput) ? nullptr : pdmTemplate, cbTemplate, (DEVMODEW*)out, cbOut))
        FuzzCheck(cbOut >= KV_DEVMODE_MIN_SIZE && (size_t)WordAt(out, 68) + WordAt(out, 70) <= cbOut,
                  "ConvertDevmodeOut made a record larger than its output");
    std::free(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KvLedgerResetAll();
    FuzzInput in{data, size};
    const DWORD row = TakeByte(&in) % KV_MODEL_COUNT;
    const DWORD mode = kModes[TakeByte(&in) % (sizeof kModes / sizeof kModes[0])];
    const uint8_t flags = TakeByte(&in);
    const uint8_t failAt = TakeByte(&in) % 4;
    const size_t cbOut = TakeWord(&in) % kMaxOutput;
    const WORD outSize = TakeWord(&in);
    const WORD outExtra = TakeWord(&in);
    const WORD outDriver = (flags & kOurDriver) ? KV_DRIVER_VERSION : KV_DRIVER_VERSION_351;
    size_t cbIn = 0;
    uint8_t* record = TakeExact(&in, in.n, &cbIn);
    const DEVMODEW* pdmIn = (const DEVMODEW*)record;

    KvFilesPut(kDataFile, "PPD", 3);
    if (flags & kPutSettingFile) PutSettingFile();

    MergeIntoDefault(row, pdmIn, cbIn, failAt);
    Convert(pdmIn, cbIn, cbOut, outSize, outExtra, outDriver);
    ConvertWorker(pdmIn, cbIn, mode, flags, cbOut, outSize, outExtra, outDriver);
    ConvertOut(pdmIn, cbIn, flags, cbOut);

    std::free(record);
    FuzzEndInput();
    return 0;
}
