// The library's own memory: engine pool memory under the driver's tag in the
// rendering DLL, global memory in the interface DLL. Blocks come zeroed.
#pragma once
#include "platform/nt/memory.h"

// The driver's pool tag; its bytes read "Dkvm" in memory.
#define KV_MEM_TAG KV_POOL_TAG('D', 'k', 'v', 'm')

#if KV_BUILD_RENDER

// Allocates cb zeroed bytes; null without memory.
static inline PVOID KvAllocMem(ULONG cb) { return EngAllocMem(FL_ZERO_MEMORY, cb, KV_MEM_TAG); }
// Frees a block of KvAllocMem; null is ignored.
static inline void KvFreeMem(PVOID pv) { EngFreeMem(pv); }

#else

// Allocates cb zeroed bytes; null without memory.
static inline PVOID KvAllocMem(ULONG cb) { return (PVOID)GlobalAlloc(GPTR, cb); }
// Frees a block of KvAllocMem; null is ignored.
static inline void KvFreeMem(PVOID pv)
{
    if (pv) GlobalFree((HGLOBAL)pv);
}

#endif
