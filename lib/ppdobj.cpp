// The model object: PPDOBJ on its own block heap, and its packing into the one
// relocatable PPDDATA block that callers keep, with string words as offsets.
#include "lib/ppdobj.h"

#include <cstring>

#include "lib/kvsys.h"
#include "lib/modeldb.h"

#define PPD_MAX_NAME_CHARS 32767  // longest data-file name taken, terminator excluded

// Characters of a wide string, or -1 when it is longer than the limit.
static LONG BoundedLength(PCWSTR pwstr, LONG limit)
{
    LONG n = 0;
    while (pwstr[n]) {
        if (n >= limit) return -1;
        n++;
    }
    return n;
}

PPDOBJ* PPDOBJ_Create(PCWSTR pwstrDataFile, PCWSTR pwstrModelName)
{
    HEAPOBJ* pHeap = HEAPOBJ_Create();
    if (!pHeap) return nullptr;

    PPDOBJ* pObj = (PPDOBJ*)HEAPOBJ_Alloc(pHeap, sizeof(PPDOBJ));
    if (!pObj) goto fail;
    memset(pObj, 0, sizeof(PPDOBJ));
    pObj->pHeap = pHeap;

    if (pwstrDataFile) {
        LONG cch = BoundedLength(pwstrDataFile, PPD_MAX_NAME_CHARS);
        if (cch < 0) goto fail;
        ULONG cb = (ULONG)(cch + 1) * sizeof(WCHAR);
        pObj->pwstrDataFile = (PWSTR)HEAPOBJ_Alloc(pHeap, cb);
        if (!pObj->pwstrDataFile) goto fail;
        memcpy(pObj->pwstrDataFile, pwstrDataFile, cb);
    }

    pObj->pwstrModelName = (PWSTR)HEAPOBJ_Alloc(pHeap, KV_MODEL_NAME_CHARS * sizeof(WCHAR));
    if (!pObj->pwstrModelName) goto fail;

    {
        LONG row = FindModelIndex(pwstrModelName);
        if (row < 0) goto fail;  // no fallback model
        pObj->ModelIndex = (WORD)row;
        const WCHAR* name = DeviceName_Info[row].ModelName;
        LONG cch = BoundedLength(name, KV_MODEL_NAME_CHARS - 1);
        if (cch < 0) goto fail;
        memcpy(pObj->pwstrModelName, name, (size_t)(cch + 1) * sizeof(WCHAR));
    }
    return pObj;

fail:
    HEAPOBJ_Delete(pHeap);
    return nullptr;
}

void PPDOBJ_Delete(PPDOBJ* pObj)
{
    if (pObj) HEAPOBJ_Delete(pObj->pHeap);
}

ULONG PackPwstr(PBYTE pBlock, ULONG offset, PCWSTR pwstr, DWORD* pdwWord)
{
    if (!pwstr) {
        if (pBlock && pdwWord) *pdwWord = 0;
        return 0;
    }
    ULONG cch = 0;
    while (pwstr[cch]) cch++;
    if (pBlock) {
        memcpy(pBlock + offset, pwstr, (cch + 1) * sizeof(WCHAR));
        if (pdwWord) *pdwWord = offset;
    }
    return (2 * cch + 5) & ~3u;  // terminator included, rounded up to 4 bytes
}

ULONG DoPackPpd(PPDDATA* pDest, const PPDOBJ* pObj)
{
    PBYTE pBlock = (PBYTE)pDest;
    if (pDest) {
        pDest->cjSize = pObj->cjSize;
        pDest->Kind = pObj->Kind;
        pDest->ModelIndex = pObj->ModelIndex;
    }
    ULONG offset = PPD_HEADER_SIZE;
    offset += PackPwstr(pBlock, offset, pObj->pwstrDataFile, pDest ? &pDest->offDataFile : nullptr);
    offset += PackPwstr(pBlock, offset, pObj->pwstrModelName, pDest ? &pDest->offModelName : nullptr);
    return offset;
}

PPDDATA* PackPpdData(PPDOBJ* pObj)
{
    if (!pObj) return nullptr;
    ULONG cj = DoPackPpd(nullptr, pObj);
    PPDDATA* pPpd = (PPDDATA*)KvAllocMem(cj);
    if (pPpd) {
        DoPackPpd(pPpd, pObj);
        pPpd->cjSize = cj;
        pPpd->Kind = PPD_KIND_PACKED;
    }
    PPDOBJ_Delete(pObj);
    return pPpd;
}

PCWSTR OffsetToPointer(const PPDDATA* pPpd, const DWORD* pdwWord)
{
    if (!pPpd || !pdwWord) return nullptr;
    DWORD off = *pdwWord;
    if (off == 0 || off >= pPpd->cjSize || (off & 1)) return nullptr;
    const BYTE* pb = (const BYTE*)pPpd;
    // the string must end inside the block
    for (DWORD at = off; at + sizeof(WCHAR) <= pPpd->cjSize; at += sizeof(WCHAR)) {
        if (pb[at] == 0 && pb[at + 1] == 0) return (PCWSTR)(pb + off);
    }
    return nullptr;
}

void UnpackPpdData(PPDDATA* pPpd)
{
    if (!pPpd) return;
    if (!OffsetToPointer(pPpd, &pPpd->offDataFile)) pPpd->offDataFile = 0;
    if (!OffsetToPointer(pPpd, &pPpd->offModelName)) pPpd->offModelName = 0;
}

PCWSTR PpdDataFile(const PPDDATA* pPpd) { return pPpd ? OffsetToPointer(pPpd, &pPpd->offDataFile) : nullptr; }

PCWSTR PpdModelName(const PPDDATA* pPpd) { return pPpd ? OffsetToPointer(pPpd, &pPpd->offModelName) : nullptr; }

PPDDATA* PpdCreate(PCWSTR pwstrDataFile, PCWSTR pwstrModelName)
{
    if (!KvDataFileUsable(pwstrDataFile)) return nullptr;
    PPDOBJ* pObj = PPDOBJ_Create(pwstrDataFile, pwstrModelName);
    if (!pObj) return nullptr;
    PPDDATA* pPpd = PackPpdData(pObj);
    if (pPpd) UnpackPpdData(pPpd);
    return pPpd;
}

void PpdDelete(PPDDATA* pPpd) { KvFreeMem(pPpd); }
