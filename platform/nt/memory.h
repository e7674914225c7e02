// Memory services of the stand-in NT platform: the engine's tagged pool
// memory (EngAllocMem/EngFreeMem) and the user-mode global memory
// (GlobalAlloc ...). Every live block is kept in one ledger by tag, and the
// host side can make allocations fail: the Nth from now, every one of a tag,
// or every one above a size. The ledger keeps the peak of live engine bytes.
#pragma once
#include "platform/nt/windef.h"

// Builds a pool tag from the four characters it shows in memory, so that
// KV_POOL_TAG('D','k','v','m') reads "Dkvm" in a dump of the block list.
#define KV_POOL_TAG(a, b, c, d)                                                                                        \
    ((ULONG)(BYTE)(a) | ((ULONG)(BYTE)(b) << 8) | ((ULONG)(BYTE)(c) << 16) | ((ULONG)(BYTE)(d) << 24))

// EngAllocMem flags.
#define FL_ZERO_MEMORY 0x00000001
#define FL_NONPAGED_MEMORY 0x00000002

// GlobalAlloc flags.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

// Engine memory: cj bytes under a pool tag, zeroed with FL_ZERO_MEMORY; null on failure.
KV_PLATFORM_API PVOID EngAllocMem(FLONG fl, ULONG cj, ULONG tag);
// Frees engine memory; null is ignored.
KV_PLATFORM_API void EngFreeMem(PVOID pv);

// Global memory; the handle of a block is its address (fixed or moveable).
KV_PLATFORM_API HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// Returns null when freed, the handle itself when it is not a live block.
KV_PLATFORM_API HGLOBAL GlobalFree(HGLOBAL hMem);
KV_PLATFORM_API PVOID GlobalLock(HGLOBAL hMem);
// TRUE while the block stays locked, FALSE once its lock count reaches 0.
KV_PLATFORM_API BOOL GlobalUnlock(HGLOBAL hMem);
KV_PLATFORM_API SIZE_T GlobalSize(HGLOBAL hMem);

// ---- host side: ledger and failure switches ----

// Pseudo tag under which global memory is kept in the ledger ("Glob").
#define KV_TAG_GLOBAL KV_POOL_TAG('G', 'l', 'o', 'b')
// Any tag, for the ledger queries.
#define KV_TAG_ANY 0xFFFFFFFFu

// The nth allocation attempt from now (1 = the next one) fails, once; 0 disarms.
KV_PLATFORM_API void KvMemFailAllocation(LONG n);
// Every allocation under this tag fails (KV_TAG_GLOBAL for global memory); 0 disarms.
KV_PLATFORM_API void KvMemFailTag(ULONG tag);
// Every allocation of more than cb bytes fails; 0 disarms.
KV_PLATFORM_API void KvMemFailAbove(SIZE_T cb);
// Frees every live block, disarms every switch and zeroes the counters.
KV_PLATFORM_API void KvMemReset();
// Live blocks under a tag (KV_TAG_ANY: all of them).
KV_PLATFORM_API LONG KvMemLiveCount(ULONG tag);
// Live bytes under a tag (KV_TAG_ANY: all of them).
KV_PLATFORM_API SIZE_T KvMemLiveBytes(ULONG tag);
// Allocation attempts since the last reset, failed ones included.
KV_PLATFORM_API LONG KvMemAllocationCount();
// Allocation attempts that failed since the last reset.
KV_PLATFORM_API LONG KvMemFailedCount();
// The most bytes of engine memory (EngAllocMem) that were live at once since
// the last reset of the peak or of the ledger.
KV_PLATFORM_API SIZE_T KvMemEnginePeakBytes();
// Starts the engine memory peak again from the bytes live now.
KV_PLATFORM_API void KvMemEnginePeakReset();
