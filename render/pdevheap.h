// The private heap of one device record: a singly linked list of engine
// allocations (pool tag "Dkvh"), newest first, that is destroyed as a whole.
#pragma once
#include "platform/nt/memory.h"
#include "platform/nt/windef.h"

#define KV_TAG_PDEVHEAP KV_POOL_TAG('D', 'k', 'v', 'h')

struct HEAPBLOCK;

// The list head.
struct PDEVHEAP {
    HEAPBLOCK* pFirst;
};

// Creates an empty heap; null without memory.
PDEVHEAP* HEAPCREATE();
// Allocates cb bytes (not zeroed) at the front of the list; null without memory.
PVOID HEAPALLOC(PDEVHEAP* pheap, ULONG cb);
// Frees one block given by its caller's address; an unknown address is ignored.
void HEAPFREE(PDEVHEAP* pheap, PVOID pv);
// Frees every block, then the head.
void HEAPDESTROY(PDEVHEAP* pheap);
