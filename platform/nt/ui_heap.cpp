// Private heaps of the stand-in user-mode system: a heap is a record of its
// blocks; the record and every block come from the memory service under the
// tag "Heap", so the memory ledger sees them and its switches refuse them.
#include "platform/nt/ui_heap.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/ledger.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"

namespace {

constexpr SIZE_T kMaxBlock = 0x7FFFFFFF;  // the memory service takes 32-bit sizes

struct Heap {
    SIZE_T maximum;  // 0: growable
    SIZE_T used;
    std::unordered_map<void*, SIZE_T> blocks;
};

std::mutex g_lock;
std::unordered_map<void*, Heap>& Heaps()
{
    static std::unordered_map<void*, Heap>* h = new std::unordered_map<void*, Heap>;  // outlives static users
    return *h;
}

long LedgerLive(char* desc, size_t cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    long n = (long)Heaps().size();
    if (n) std::snprintf(desc, cb, "%ld heaps", n);
    return n;
}

// The memory service's own reset frees the blocks; the heaps are only forgotten.
void LedgerReset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    Heaps().clear();
}

KvLedgerAutoRegister g_ledger("ui heaps", LedgerLive, LedgerReset);

}  // namespace

HHEAP HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize)
{
    (void)flOptions;
    if (dwMaximumSize && dwInitialSize > dwMaximumSize) return (SetLastError(ERROR_INVALID_PARAMETER), nullptr);
    void* handle = EngAllocMem(FL_ZERO_MEMORY, 16, KV_TAG_HEAP);  // the heap's own record
    if (!handle) return (SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr);
    std::lock_guard<std::mutex> hold(g_lock);
    Heaps()[handle] = Heap{dwMaximumSize, 0, {}};
    return handle;
}

PVOID HeapAlloc(HHEAP hHeap, DWORD dwFlags, SIZE_T dwBytes)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = Heaps().find(hHeap);
        if (it == Heaps().end()) return (SetLastError(ERROR_INVALID_PARAMETER), nullptr);
        if (dwBytes > kMaxBlock || (it->second.maximum && it->second.used + dwBytes > it->second.maximum))
            return (SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr);
    }
    void* p = EngAllocMem((dwFlags & HEAP_ZERO_MEMORY) ? FL_ZERO_MEMORY : 0, (ULONG)dwBytes, KV_TAG_HEAP);
    if (!p) return (SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr);
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = Heaps().find(hHeap);
    if (it == Heaps().end()) {  // destroyed meanwhile
        EngFreeMem(p);
        return (SetLastError(ERROR_INVALID_PARAMETER), nullptr);
    }
    it->second.blocks[p] = dwBytes;
    it->second.used += dwBytes;
    return p;
}

BOOL HeapFree(HHEAP hHeap, DWORD dwFlags, PVOID lpMem)
{
    (void)dwFlags;
    if (!lpMem) return TRUE;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = Heaps().find(hHeap);
        if (it == Heaps().end()) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
        auto b = it->second.blocks.find(lpMem);
        if (b == it->second.blocks.end()) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
        it->second.used -= b->second;
        it->second.blocks.erase(b);
    }
    EngFreeMem(lpMem);
    return TRUE;
}

BOOL HeapDestroy(HHEAP hHeap)
{
    Heap heap;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = Heaps().find(hHeap);
        if (it == Heaps().end()) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
        heap = std::move(it->second);
        Heaps().erase(it);
    }
    for (auto& b : heap.blocks) EngFreeMem(b.first);
    EngFreeMem(hHeap);
    return TRUE;
}

LONG KvHeapLive()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return (LONG)Heaps().size();
}
