// Block heap: blocks of the library's memory, each a header and its data;
// a heap's pieces are taken from the front of its chain and freed together.
#include "lib/heap.h"

#include "lib/kvsys.h"

namespace {

constexpr ULONG kMaxBlockData = 0xFFFFFFFFu - (ULONG)sizeof(BLOCKOBJ);  // data that still fits one allocation

}  // namespace

BLOCKOBJ* BLOCKOBJ_Create(ULONG size)
{
    if (size > kMaxBlockData) return nullptr;
    BLOCKOBJ* pbo = (BLOCKOBJ*)KvAllocMem(size + (ULONG)sizeof(BLOCKOBJ));
    if (!pbo) return nullptr;
    pbo->cjSize = size;
    pbo->cjFree = size;
    pbo->pbNext = (PBYTE)(pbo + 1);
    pbo->pNext = nullptr;
    return pbo;
}

void BLOCKOBJ_Delete(BLOCKOBJ* pbo) { KvFreeMem(pbo); }

// Takes size bytes from a block known to hold them: exactly what is left
// when that uses the block up, else size rounded up to the heap's alignment.
static PVOID TakeFromBlock(BLOCKOBJ* pbo, ULONG size)
{
    ULONGLONG take = size;
    if (take != pbo->cjFree) take = (take + HEAP_ALIGN - 1) & ~(ULONGLONG)(HEAP_ALIGN - 1);
    if (take > pbo->cjFree) take = pbo->cjFree;  // rounding never reaches past the block
    PVOID pv = pbo->pbNext;
    pbo->pbNext += take;
    pbo->cjFree -= (ULONG)take;
    return pv;
}

HEAPOBJ* HEAPOBJ_Create()
{
    BLOCKOBJ* pbo = BLOCKOBJ_Create(HEAP_BLOCK_SIZE);
    if (!pbo) return nullptr;
    HEAPOBJ* pheap = (HEAPOBJ*)TakeFromBlock(pbo, (ULONG)sizeof(HEAPOBJ));
    pheap->pboFirst = pbo;
    return pheap;
}

PVOID HEAPOBJ_Alloc(HEAPOBJ* pheap, ULONG size)
{
    if (!pheap) return nullptr;
    for (BLOCKOBJ* pbo = pheap->pboFirst; pbo; pbo = pbo->pNext) {
        if (pbo->cjFree >= size) return TakeFromBlock(pbo, size);
    }
    BLOCKOBJ* pbo = BLOCKOBJ_Create(size > HEAP_BLOCK_SIZE ? size : HEAP_BLOCK_SIZE);
    if (!pbo) return nullptr;
    pbo->pNext = pheap->pboFirst;
    pheap->pboFirst = pbo;
    return TakeFromBlock(pbo, size);
}

void HEAPOBJ_Delete(HEAPOBJ* pheap)
{
    if (!pheap) return;
    // The heap lives in its own last block: read the chain before freeing it.
    BLOCKOBJ* pbo = pheap->pboFirst;
    while (pbo) {
        BLOCKOBJ* next = pbo->pNext;
        BLOCKOBJ_Delete(pbo);
        pbo = next;
    }
}
