// The device record's private heap. Each block carries a link header padded to
// the strictest alignment, so that the record and every structure with
// pointers placed in a block stay aligned.
#include "render/pdevheap.h"

#include <cstddef>
#include <cstdint>

#include "platform/nt/memory.h"

struct HEAPBLOCK {
    alignas(std::max_align_t) HEAPBLOCK* pNext;
};

static_assert(sizeof(HEAPBLOCK) % alignof(std::max_align_t) == 0, "block header keeps alignment");

PDEVHEAP* HEAPCREATE()
{
    PDEVHEAP* pheap = (PDEVHEAP*)EngAllocMem(0, sizeof(PDEVHEAP), KV_TAG_PDEVHEAP);
    if (pheap) pheap->pFirst = nullptr;
    return pheap;
}

PVOID HEAPALLOC(PDEVHEAP* pheap, ULONG cb)
{
    if (!pheap || (uint64_t)cb + sizeof(HEAPBLOCK) > UINT32_MAX) return nullptr;
    HEAPBLOCK* pblk = (HEAPBLOCK*)EngAllocMem(0, (ULONG)(cb + sizeof(HEAPBLOCK)), KV_TAG_PDEVHEAP);
    if (!pblk) return nullptr;
    pblk->pNext = pheap->pFirst;
    pheap->pFirst = pblk;
    return pblk + 1;
}

void HEAPFREE(PDEVHEAP* pheap, PVOID pv)
{
    if (!pheap || !pv) return;
    for (HEAPBLOCK** pp = &pheap->pFirst; *pp; pp = &(*pp)->pNext) {
        if ((PVOID)(*pp + 1) == pv) {
            HEAPBLOCK* pblk = *pp;
            *pp = pblk->pNext;
            EngFreeMem(pblk);
            return;
        }
    }
}

void HEAPDESTROY(PDEVHEAP* pheap)
{
    if (!pheap) return;
    HEAPBLOCK* pblk = pheap->pFirst;
    while (pblk) {
        HEAPBLOCK* pnext = pblk->pNext;
        EngFreeMem(pblk);
        pblk = pnext;
    }
    EngFreeMem(pheap);
}
