// Fuzz target of the print setting file checks: any file content under the
// name of a settings record's field, any quality record and print method, and a
// failing read (interface build) or load or map (rendering build). The
// resolution is 0, 300 or 600; with a print method other than 0 a file that
// can be had always belongs to the model; nothing stays open.
//
// Input: quality word, print method word, failure byte, then the file.
#include <cstring>

#include "lib/solvane.h"
#include "platform/nt/files.h"
#include "platform/nt/modules.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const WCHAR kSettingFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\STM.TBU";

// Arms the failure the byte asks for: 0 none; else the nth read (interface
// build), or the nth load (odd) or map (even) of the rendering build.
void ArmFailure(uint8_t fail)
{
    if (!fail) return;
#if KV_BUILD_RENDER
    if (fail & 1)
        KvModulesFailLoadAt(fail % 3 + 1);
    else
        KvModulesFailMapAt(fail % 3 + 1);
#else
    KvFilesFailReadAt(fail % 8 + 1);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KvLedgerResetAll();
    FuzzInput in{data, size};
    WCHAR name[MAX_PATH] = {};
    std::memcpy(name, kSettingFile, sizeof kSettingFile);
    const WORD quality = TakeWord(&in);
    const WORD method = TakeWord(&in);
    const uint8_t fail = TakeByte(&in);
    FuzzCheck(KvFilesPut(kSettingFile, in.p, in.n), "setting file stored");

    ArmFailure(fail);
    const INT dpi = GetResolutionFromSolvane(name, MAX_PATH, quality);
    FuzzCheck(dpi == 0 || dpi == 300 || dpi == 600, "a resolution other than 0, 300 and 600");
    const BOOL ours = CheckWZ2275File(name, MAX_PATH, method);
    FuzzCheck(ours == TRUE || ours == FALSE, "CheckWZ2275File answers TRUE or FALSE");
    if (!fail && method != 0)
        FuzzCheck(ours == TRUE, "a file that opens belongs to the model when the print method is not 0");

    FuzzEndInput();
    return 0;
}
