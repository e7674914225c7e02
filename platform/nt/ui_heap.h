// Private heaps of the stand-in user-mode system: HeapCreate and kin over the
// memory service, every block in its ledger under the tag "Heap" and subject
// to its allocation switches; the heaps themselves are a ledger of their own.
#pragma once
#include "platform/nt/ui_defs.h"

#define HEAP_ZERO_MEMORY 0x00000008
// Pool tag of heap blocks ("Heap").
#define KV_TAG_HEAP 0x70616548u

// A heap; a maximum of 0 lets it grow. Null when memory is refused.
KV_PLATFORM_API HHEAP HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize);
// A block of the heap, zeroed with HEAP_ZERO_MEMORY; null when refused or beyond the maximum.
KV_PLATFORM_API PVOID HeapAlloc(HHEAP hHeap, DWORD dwFlags, SIZE_T dwBytes);
// Frees a block of this heap; FALSE (ERROR_INVALID_PARAMETER) for any other pointer.
KV_PLATFORM_API BOOL HeapFree(HHEAP hHeap, DWORD dwFlags, PVOID lpMem);
// Frees the heap with every block in it.
KV_PLATFORM_API BOOL HeapDestroy(HHEAP hHeap);

// ---- host side ----

// Heaps created and not destroyed.
KV_PLATFORM_API LONG KvHeapLive();
