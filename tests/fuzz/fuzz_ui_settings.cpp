// Fuzz target of the setting file reader: any bytes as a setting file read
// into the default record of one of a few models (chosen by the first byte)
// and saved again. After the load the pen count stays inside the table and
// every text field ends inside its field.
//
// Input: model byte, then the file's bytes.
#include <cstring>

#include "lib/defaults.h"
#include "lib/devmode.h"
#include "lib/modeldb.h"
#include "lib/ppdobj.h"
#include "platform/nt/files.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/settingfile.h"

namespace {

const WCHAR kDataFile[] = KV_DRIVER_VERSION_DIRECTORY u"\\KVRD.PPD";
const WCHAR kFile[] = u"C:\\WINDOWS\\system32\\Fuzz.kvt";
// Pen plotter, cutter, aliased model, ink-jet, print setting file, print-and-cut, penless.
const DWORD kRows[] = {0, 9, 13, 22, 44, 53, 59};

bool Ends(const WCHAR* field, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (!field[i]) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KvLedgerResetAll();
    FuzzInput in{data, size};
    const DWORD row = kRows[TakeByte(&in) % (sizeof kRows / sizeof kRows[0])];
    FuzzCheck(KvFilesPut(kDataFile, "PPD", 3), "data file stored");
    FuzzCheck(KvFilesPut(kFile, in.p, in.n), "setting file stored");
    PPDDATA* ppd = PpdCreate(kDataFile, DeviceName_Info[row].ModelName);
    FuzzCheck(ppd != nullptr, "model object made");
    DRIVERDEVMODE* dm = (DRIVERDEVMODE*)ExactBuffer(sizeof(DRIVERDEVMODE), 0);
    SetDefaultDevMode(dm, nullptr, ppd);
    PpdDelete(ppd);
    LoadSettingsRecord(dm, kFile);
    const DRIVEREXTRA& x = dm->dmExtra;
    FuzzCheck(x.PenCount <= KV_MAX_PENS, "pen count inside the table");
    FuzzCheck(Ends(dm->dmPublic.dmFormName, CCHFORMNAME), "form name ends in its field");
    FuzzCheck(Ends(x.IccProfileName, MAX_PATH), "profile name ends in its field");
    FuzzCheck(Ends(x.ColorTableFileName, MAX_PATH), "colour table name ends in its field");
    FuzzCheck(Ends(x.SolvaneQuality, KV_SOLVANE_QUALITY_CHARS), "quality ends in its field");
    FuzzCheck(Ends(x.InkTypeName, KV_INK_NAME_CHARS), "ink name ends in its field");
    for (int i = 0; i < KV_USER_PAPERS; i++)
        FuzzCheck(Ends(x.UserPaperSize[i].Name, KV_USERPAPER_NAME_CHARS), "user size name ends");
    FuzzCheck(Ends(x.AppPaperSize.Name, KV_USERPAPER_NAME_CHARS), "application size name ends");
    SaveConfigurationFile(dm, kFile);
    std::free(dm);
    FuzzEndInput();
    return 0;
}
