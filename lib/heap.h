// Block heap: a chain of memory blocks handing out pieces that are never
// freed one by one; deleting the heap frees every block, the heap included.
#pragma once
#include "platform/nt/windef.h"

#define HEAP_BLOCK_SIZE 4080  // data bytes of an ordinary block
#define HEAP_ALIGN 8          // allocations are rounded to this on a 64-bit build

// One block: its header, then cjSize bytes of data.
struct BLOCKOBJ {
    ULONG cjSize;     // data size
    ULONG cjFree;     // data bytes still free
    PBYTE pbNext;     // next free byte
    BLOCKOBJ* pNext;  // next block of the heap
};
typedef BLOCKOBJ* PBLOCKOBJ;

// The heap: the first block of its chain. It is itself the first
// allocation inside its own first block.
struct HEAPOBJ {
    BLOCKOBJ* pboFirst;
};
typedef HEAPOBJ* PHEAPOBJ;

// A block of size data bytes, all free; null without memory or when too large.
BLOCKOBJ* BLOCKOBJ_Create(ULONG size);
// Frees one block; null is ignored.
void BLOCKOBJ_Delete(BLOCKOBJ* pbo);

// A new heap in a fresh block; null without memory.
HEAPOBJ* HEAPOBJ_Create();
// size bytes from the first block with room, else from a new block put in front; null without memory.
PVOID HEAPOBJ_Alloc(HEAPOBJ* pheap, ULONG size);
// Frees every block of the heap, and with them the heap; null is ignored.
void HEAPOBJ_Delete(HEAPOBJ* pheap);
