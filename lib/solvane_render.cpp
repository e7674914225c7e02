// Print setting file checks of the rendering build and its one loader of
// data files: the file is mapped as an engine module, words compare with
// regard to case, and the scan never uses the file's last byte. Only names
// the data-file path policy accepts are loaded.
#include "lib/pathpolicy.h"
#include "lib/solvane.h"
#include "lib/solvane_map.h"
#include "lib/solvane_scan.h"
#include "platform/nt/modules.h"

HANDLE SolvaneMapFile(PCWSTR pwstrFile, size_t cchFile, const BYTE** ppData, ULONG* pcb)
{
    *ppData = nullptr;
    *pcb = 0;
    if (!pwstrFile || !IsAllowedDataFile(pwstrFile, cchFile)) return nullptr;
    HANDLE hModule = EngLoadModule(const_cast<LPWSTR>(pwstrFile));
    if (!hModule) return nullptr;
    *ppData = (const BYTE*)EngMapModule(hModule, pcb);
    if (!*ppData) {
        EngFreeModule(hModule);
        return nullptr;
    }
    return hModule;
}

INT GetResolutionFromSolvane(PCWSTR pwstrFile, size_t cchFile, WORD wQuality)
{
    const BYTE* pData = nullptr;
    ULONG cb = 0;
    HANDLE hModule = SolvaneMapFile(pwstrFile, cchFile, &pData, &cb);
    if (!hModule) return 0;
    INT result = 0;
    DWORD at = SolvaneRecordOffsetPos(wQuality);
    if ((ULONGLONG)at + 4 <= cb) {
        SOLVANEMEMORY m{pData, cb, SolvaneOffsetWord(pData + at)};
        result = SolvaneScanResolution(SolvaneMemoryBytes(&m), true);
    }
    EngFreeModule(hModule);
    return result;
}

BOOL CheckWZ2275File(PCWSTR pwstrFile, size_t cchFile, WORD wPrintMethod)
{
    const BYTE* pData = nullptr;
    ULONG cb = 0;
    HANDLE hModule = SolvaneMapFile(pwstrFile, cchFile, &pData, &cb);
    if (!hModule) return FALSE;
    BOOL result = TRUE;
    if (wPrintMethod == 0) {
        result = cb > SOLVANE_MODEL_WORD_END &&
                 SolvaneIsModelHead((const char*)pData, (const char*)pData + SOLVANE_FIELD_SIZE, true);
    }
    EngFreeModule(hModule);
    return result;
}
