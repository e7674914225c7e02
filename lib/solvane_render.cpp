// Print setting file checks of the rendering build: the file is mapped as an
// engine module, words compare with regard to case, and the scan never uses
// the file's last byte. Only names the data-file path policy accepts are loaded.
#include "lib/pathpolicy.h"
#include "lib/solvane.h"
#include "lib/solvane_scan.h"
#include "platform/nt/modules.h"

namespace {

// Mapped bytes: a byte is used only while the position after it stays inside.
struct MappedBytes {
    const BYTE* data;
    ULONG size;
    ULONG pos;
};

bool NextMapped(void* ctx, BYTE* c)
{
    MappedBytes* m = (MappedBytes*)ctx;
    if (m->pos >= m->size || m->pos + 1 >= m->size) return false;
    *c = m->data[m->pos++];
    return true;
}

// Loads and maps the named file; the module (to be freed) or null.
HANDLE MapFile(PCWSTR pwstrFile, size_t cchFile, const BYTE** ppData, ULONG* pcb)
{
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

}  // namespace

INT GetResolutionFromSolvane(PCWSTR pwstrFile, size_t cchFile, WORD wQuality)
{
    const BYTE* pData = nullptr;
    ULONG cb = 0;
    HANDLE hModule = MapFile(pwstrFile, cchFile, &pData, &cb);
    if (!hModule) return 0;
    INT result = 0;
    DWORD at = SolvaneRecordOffsetPos(wQuality);
    if ((ULONGLONG)at + 4 <= cb) {
        MappedBytes m{pData, cb, SolvaneOffsetWord(pData + at)};
        result = SolvaneScanResolution(SOLVANEBYTES{NextMapped, &m}, true);
    }
    EngFreeModule(hModule);
    return result;
}

BOOL CheckWZ2275File(PCWSTR pwstrFile, size_t cchFile, WORD wPrintMethod)
{
    const BYTE* pData = nullptr;
    ULONG cb = 0;
    HANDLE hModule = MapFile(pwstrFile, cchFile, &pData, &cb);
    if (!hModule) return FALSE;
    BOOL result = TRUE;
    if (wPrintMethod == 0) {
        result = cb > SOLVANE_MODEL_WORD_END &&
                 SolvaneIsModelHead((const char*)pData, (const char*)pData + SOLVANE_FIELD_SIZE, true);
    }
    EngFreeModule(hModule);
    return result;
}
