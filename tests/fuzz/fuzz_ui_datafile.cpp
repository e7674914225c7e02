// Fuzz target of the page checks of colour files: any bytes as the colour
// table file and print setting file (or ICC profile) of a record with a fuzzed
// family, quality, ink, print method, colour adjustment mode and application,
// through ValidateColorTableFile, ValidateICCProfile (browsing or not) and
// GetTypeFromColorTableFile at a fuzzed offset, in either ANSI code page.
// Every answer is TRUE or FALSE, an ink type left behind names an ink or is
// 0, texts end inside their buffers; nothing stays open.
//
// Input: row byte, quality, ink, method and mode words, flags byte, offset
// word, text buffer size byte, then the file.
#include <cstring>

#include "lib/modeldb.h"
#include "platform/nt/codepage.h"
#include "platform/nt/files.h"
#include "platform/nt/ui_modules.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/colortable.h"
#include "ui/exports.h"
#include "ui/iccprofile.h"
#include "ui/layout.h"

namespace {

const WCHAR kModule[] = KV_DRIVER_VERSION_DIRECTORY u"\\KVRDUI.DLL";
const WCHAR kFile[] = KV_DRIVER_VERSION_DIRECTORY u"\\FUZZ.DAT";
const KVUI_EXPORT kExports[] = {{"DllInitialize", (FARPROC)&DllInitialize}};

// Rows of the families whose checks differ: 6, 10, 15, 16, 19, and a pen plotter.
const DWORD kRows[] = {31, 41, 44, 45, 53, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KvLedgerResetAll();
    FuzzInput in{data, size};
    const DWORD row = kRows[TakeByte(&in) % (sizeof kRows / sizeof kRows[0])];
    const WORD quality = TakeWord(&in), ink = TakeWord(&in), method = TakeWord(&in), mode = TakeWord(&in);
    const uint8_t flags = TakeByte(&in);
    const WORD offset = TakeWord(&in);
    const DWORD cch = TakeByte(&in) % 40 + 1;
    FuzzCheck(KvFilesPut(kFile, in.p, in.n), "file stored");
    if (flags & 8) KvSetAnsiCodePage(KV_CP_SHIFTJIS);

    KvModuleRegisterLinked(kModule, kExports, 1);
    HMODULE h = LoadLibraryW(kModule);
    FuzzCheck(h != nullptr, "module loaded");

    DRIVERDEVMODE* rec = (DRIVERDEVMODE*)ExactBuffer(sizeof(DRIVERDEVMODE), 0);
    rec->dmPublic.dmSize = DEVMODE_SIZE_0401;
    rec->dmPublic.dmDriverExtra = KV_DRIVEREXTRA_SIZE;
    rec->dmExtra.ModelIndex = row;
    rec->dmExtra.DeviceFamily = DeviceInfo[row].DeviceFamily;
    rec->dmExtra.OptionFlags = (flags & 1) ? OF_Raster : 0;
    rec->dmExtra.PrintQuality = quality;
    rec->dmExtra.InkType = ink;
    rec->dmExtra.PrintMethod = method;
    rec->dmExtra.ColorAdjustMode = mode;
    rec->dmExtra.DriverUses = (flags >> 1) & 1;
    std::memcpy(rec->dmExtra.ColorTableFileName, kFile, sizeof kFile);
    std::memcpy(rec->dmExtra.IccProfileName, kFile, sizeof kFile);
    KV_PAGECTX ctx = {rec, nullptr, &NtLayout, &NtIdMap, nullptr, h, nullptr, nullptr};

    BOOL table = ValidateColorTableFile(nullptr, &ctx);
    FuzzCheck(table == TRUE || table == FALSE, "ValidateColorTableFile answers TRUE or FALSE");
    BOOL profile = ValidateICCProfile(nullptr, &ctx, (flags >> 2) & 1);
    FuzzCheck(profile == TRUE || profile == FALSE, "ValidateICCProfile answers TRUE or FALSE");
    if (rec->dmExtra.InkType != ink) FuzzCheck(rec->dmExtra.InkType == 0, "an ink type is only ever reset to 0");
    WCHAR* text = (WCHAR*)ExactBuffer(cch * sizeof(WCHAR), 0xEE);
    if (GetTypeFromColorTableFile(&ctx, offset, text, cch)) {
        bool ended = false;
        for (DWORD i = 0; i < cch; i++) ended = ended || text[i] == 0;
        FuzzCheck(ended, "the text ends inside its buffer");
    }
    std::free(text);
    std::free(rec);
    FreeLibrary(h);
    KvModuleProcessEnd();
    FuzzEndInput();
    return 0;
}
