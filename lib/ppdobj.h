// The model object: PPDOBJ, made on its own block heap from a data-file name
// and a model name, and its packed, relocatable form PPDDATA that callers keep.
#pragma once
#include "lib/heap.h"
#include "platform/nt/windef.h"

#define PPD_KIND_PACKED 3   // Kind of a packed block
#define PPD_HEADER_SIZE 16  // PPDDATA header before the strings

// The model object as it is built.
struct PPDOBJ {
    DWORD cjSize;
    WORD Kind;
    WORD ModelIndex;
    PWSTR pwstrDataFile;   // the printer-data file name
    PWSTR pwstrModelName;  // the model name as the model list spells it
    DWORD dwReserved;      // 0
    HEAPOBJ* pHeap;        // the owning heap
};

// The packed object: this header, then the data-file name at offset 16 and the
// model name behind it, each terminated and padded with zeros to 4 bytes. The
// string words are offsets from the block start; read them through
// PpdDataFile and PpdModelName.
#pragma pack(push, 4)
struct PPDDATA {
    DWORD cjSize;  // total size of the block
    WORD Kind;     // PPD_KIND_PACKED
    WORD ModelIndex;
    DWORD offDataFile;   // offset of the data-file name, 0 = none
    DWORD offModelName;  // offset of the model name, 0 = none
};
#pragma pack(pop)
static_assert(sizeof(PPDDATA) == PPD_HEADER_SIZE, "PPDDATA header is 16 bytes");
typedef PPDDATA* PPPDDATA;

// Creates the packed model object, or null (no data file, unknown model, no memory).
PPDDATA* PpdCreate(PCWSTR pwstrDataFile, PCWSTR pwstrModelName);
// Frees a packed model object; null is ignored.
void PpdDelete(PPDDATA* pPpd);

// Builds the model object on its own heap, or null.
PPDOBJ* PPDOBJ_Create(PCWSTR pwstrDataFile, PCWSTR pwstrModelName);
// Deletes the object's heap and with it the object and its strings.
void PPDOBJ_Delete(PPDOBJ* pObj);

// Packed size of a string (terminator included, rounded up to 4), 0 for null;
// with a block, copies it to block + offset and sets *pdwWord to the offset.
ULONG PackPwstr(PBYTE pBlock, ULONG offset, PCWSTR pwstr, DWORD* pdwWord);
// Total packed size of the object; with a destination, packs it there.
ULONG DoPackPpd(PPDDATA* pDest, const PPDOBJ* pObj);
// Packs the object into a new block, or null; deletes the object in every case.
PPDDATA* PackPpdData(PPDOBJ* pObj);
// The string a string word points at: null for 0, for an offset at or past
// cjSize, and for a string that does not end inside the block.
PCWSTR OffsetToPointer(const PPDDATA* pPpd, const DWORD* pdwWord);
// Checks both string words of a block; a word that points nowhere becomes 0.
void UnpackPpdData(PPDDATA* pPpd);

// The strings of a packed object, or null.
PCWSTR PpdDataFile(const PPDDATA* pPpd);
PCWSTR PpdModelName(const PPDDATA* pPpd);
