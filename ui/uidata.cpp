// The sheet block: FillUiData makes it on a private heap and fills its
// records (defaults, the printer's stored record, the caller's record unless
// the printer's record asks for priority), its driver name and printer
// properties; the small routines every page uses: heap strings, the help
// file, the string-table texts of list entries and captions.
#include <cstring>

#include "lib/defaults.h"
#include "lib/kvsys.h"
#include "lib/printerprops.h"
#include "lib/validate.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"
#include "platform/nt/spooler.h"
#include "platform/nt/ui_heap.h"
#include "platform/nt/ui_resources.h"
#include "platform/nt/ui_strings.h"
#include "ui/layout.h"
#include "ui/uidll.h"

namespace {

// OptionFlags is this far into the private part; a record must reach past it for Priority to count.
constexpr size_t kOptionFlagsOffset = offsetof(DRIVEREXTRA, OptionFlags);

thread_local WCHAR MessageBuffer[KV_MESSAGE_BUFFER];

// The stored record of PRINTER_INFO_2 and its size: what its header declares, kept inside the block.
const DEVMODEW* StoredRecord(const PRINTER_INFO_2* pInfo, DWORD cbBlock, size_t* pcb)
{
    *pcb = 0;
    const DEVMODEW* pdm = pInfo->pDevMode;
    if (!pdm) return nullptr;
    const BYTE* end = (const BYTE*)pInfo + cbBlock;
    if ((const BYTE*)pdm < (const BYTE*)pInfo || (const BYTE*)pdm + KV_DEVMODE_MIN_SIZE > end) return nullptr;
    size_t declared = (size_t)pdm->dmSize + pdm->dmDriverExtra;
    size_t room = (size_t)(end - (const BYTE*)pdm);
    *pcb = declared < room ? declared : room;
    return pdm;
}

// The Priority rule: the stored record reaches OptionFlags of a private part that begins with the signature.
BOOL HasPriority(const DEVMODEW* pdm, size_t cb)
{
    if (!pdm || cb < KV_DEVMODE_MIN_SIZE) return FALSE;
    size_t start = pdm->dmSize;
    if (pdm->dmDriverExtra < kOptionFlagsOffset + sizeof(DWORD)) return FALSE;
    if (start + kOptionFlagsOffset + sizeof(DWORD) > cb) return FALSE;
    const BYTE* extra = (const BYTE*)pdm + start;
    if (std::memcmp(extra, KV_SIGNATURE, KV_SIGNATURE_SIZE) != 0) return FALSE;
    DWORD flags;
    std::memcpy(&flags, extra + kOptionFlagsOffset, sizeof flags);
    return (flags & OF_Priority) != 0;
}

// Merges a record; FALSE only when the merge ran out of memory (a record it
// cannot read changes nothing and is passed over, as the merge allows).
BOOL Merge(DRIVERDEVMODE* pdm, const DEVMODEW* pdmIn, size_t cbIn, const PPDDATA* pPpd)
{
    SetLastError(ERROR_SUCCESS);
    if (ValidateSetDevMode(pdm, pdmIn, cbIn, pPpd)) return TRUE;
    return GetLastError() != ERROR_NOT_ENOUGH_MEMORY;
}

}  // namespace

size_t CallerRecordSize(const DEVMODEW* pdm) { return pdm ? (size_t)pdm->dmSize + pdm->dmDriverExtra : 0; }

BOOL IsValidUiData(const DocumentUiData* pUiData)
{
    return pUiData && pUiData->pSelf == pUiData && pUiData->pSelfEnd == pUiData;
}

PWSTR GetStringFromUnicode(PCWSTR pwstr, HANDLE hHeap)
{
    if (!pwstr) return nullptr;
    size_t n = (size_t)lstrlenW(pwstr) + 1;
    PWSTR copy = (PWSTR)HeapAlloc(hHeap, 0, n * sizeof(WCHAR));
    if (copy) std::memcpy(copy, pwstr, n * sizeof(WCHAR));
    return copy;
}

PWSTR GetHelpFileName(HANDLE hPrinter, HANDLE hHeap)
{
    DRIVER_INFO_3* pInfo = (DRIVER_INFO_3*)MyGetPrinterDriver(hPrinter, 3);
    if (pInfo) {
        PWSTR help = nullptr;
        if (pInfo->pHelpFile && pInfo->pHelpFile[0]) help = GetStringFromUnicode(pInfo->pHelpFile, hHeap);
        KvFreeMem(pInfo);
        if (help) return help;
    }
    DWORD cbNeeded = 0;
    if (GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &cbNeeded) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return nullptr;
    DWORD cb = cbNeeded + KV_HELP_FILE_EXTRA;
    PWSTR dir = (PWSTR)HeapAlloc(hHeap, HEAP_ZERO_MEMORY, cb);
    if (!dir) return nullptr;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, (PBYTE)dir, cb, &cbNeeded)) {
        HeapFree(hHeap, 0, dir);
        return nullptr;
    }
    size_t cch = cb / sizeof(WCHAR);
    size_t n = 0;
    while (n < cch && dir[n]) n++;
    size_t add = (size_t)lstrlenW(KV_HELP_FILE_NAME);
    if (n + add + 1 > cch) {  // a directory that leaves no room for the name
        HeapFree(hHeap, 0, dir);
        return nullptr;
    }
    std::memcpy(dir + n, KV_HELP_FILE_NAME, (add + 1) * sizeof(WCHAR));
    return dir;
}

PWSTR GetString(HINSTANCE hInstance, UINT id)
{
    LoadStringW(hInstance, id, MessageBuffer, KV_MESSAGE_BUFFER);
    return MessageBuffer;
}

void EndUiData(DocumentUiData* pUiData)
{
    UnloadPpdFile(pUiData->pPpd);
    if (pUiData->hPaperList) {
        GlobalFree(pUiData->hPaperList);
        pUiData->hPaperList = nullptr;
    }
    HeapDestroy(pUiData->hHeap);  // the block itself goes with its heap
}

DocumentUiData* FillUiData(HANDLE hPrinter, const DEVMODEW* pdmIn)
{
    HANDLE hHeap = HeapCreate(0, KV_UI_HEAP_INITIAL, 0);
    if (!hHeap) return nullptr;
    DocumentUiData* p = (DocumentUiData*)HeapAlloc(hHeap, HEAP_ZERO_MEMORY, sizeof(DocumentUiData));
    if (!p) {
        HeapDestroy(hHeap);
        return nullptr;
    }
    p->pSelf = p;
    p->pSelfEnd = p;
    p->hPrinter = hPrinter;
    p->hHeap = hHeap;
    p->hInstance = ghInstance;

    p->pPpd = LoadPpdFile(hPrinter, TRUE);
    if (!p->pPpd) {
        HeapDestroy(hHeap);
        return nullptr;
    }
    DWORD cbInfo = 0;
    PRINTER_INFO_2* pInfo = (PRINTER_INFO_2*)MyGetPrinter(hPrinter, 2, &cbInfo);
    if (pInfo) p->pDriverName = GetStringFromUnicode(pInfo->pDriverName, hHeap);
    if (!pInfo || !p->pDriverName) {
        if (pInfo) KvFreeMem(pInfo);
        EndUiData(p);
        return nullptr;
    }

    SetDefaultDevMode(&p->resultDevmode, p->pDriverName, p->pPpd);
    SetDefaultDevMode(&p->printerDevmode, p->pDriverName, p->pPpd);
    size_t cbStored;
    const DEVMODEW* pStored = StoredRecord(pInfo, cbInfo, &cbStored);
    BOOL merged = Merge(&p->printerDevmode, pStored, cbStored, p->pPpd);
    std::memcpy(&p->committedDevmode, &p->printerDevmode, sizeof(DRIVERDEVMODE));
    merged = merged && Merge(&p->committedDevmode, pStored, cbStored, p->pPpd) &&
             Merge(&p->resultDevmode, pStored, cbStored, p->pPpd);
    if (merged && !HasPriority(pStored, cbStored)) {
        size_t cbIn = CallerRecordSize(pdmIn);
        merged = Merge(&p->committedDevmode, pdmIn, cbIn, p->pPpd) && Merge(&p->resultDevmode, pdmIn, cbIn, p->pPpd);
    }
    KvFreeMem(pInfo);
    if (!merged) {
        EndUiData(p);
        return nullptr;
    }
    p->pCurDevmode = &p->committedDevmode;

    PrinterProperties* pProps = GetPrinterProperties(hPrinter, p->pPpd);
    if (!pProps) {
        EndUiData(p);
        return nullptr;
    }
    std::memcpy(&p->printerProperties, pProps, sizeof(PrinterProperties));
    p->printerProperties.Version = PRINTERPROPERTIES_VERSION;
    p->printerProperties.Size = PRINTERPROPERTIES_SIZE;
    KvFreeMem(pProps);
    SyncPageContext(p);
    return p;
}
