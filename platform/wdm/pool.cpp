// Pool of the stand-in kernel: tagged blocks on the host heap, filled with a
// pattern (the platform does not zero pool), a ledger of live blocks by tag,
// and the allocation fault switches shared with requests, descriptors and
// device objects.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/ledger.h"
#include "platform/wdm/wdmint.h"

namespace {

// Hands out heap blocks as kernel pool and remembers each one by address until it is freed.
// ExAllocatePoolWithTag first asks KvWdmAllocationFails whether a planned fault is due, then fills
// the block and records it in g_blocks; ExFreePool accepts only addresses found there. The
// counters, fault switches and block map share g_lock, and ResetPool returns them to their
// starting values between tests.
constexpr UCHAR kFillPattern = 0xA5;

struct PoolBlock {
    ULONG Tag;
    SIZE_T Size;
};

std::mutex g_lock;
std::map<void*, PoolBlock> g_blocks;
// Blocks that outlive a reset are moved here and not freed, so a leak checker still finds a
// pointer to them.
std::vector<void*> g_forgotten;  // leaked blocks of earlier tests, kept reachable
long g_allocations = 0;
// Counts down to the planned failure; zero means none is planned.
long g_failAt = 0;
SIZE_T g_failSize = 0;
std::map<ULONG, long> g_tagCounts;  // allocations per tag since the reset

long LivePool(char* desc, size_t cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    size_t used = 0;
    for (auto& b : g_blocks) {
        // One entry takes at most 26 characters (tag, colon, 20 digits, space), so 32 free bytes
        // always hold it with its terminator. The returned count still covers blocks that did not
        // fit.
        if (used + 32 >= cb) break;
        ULONG t = b.second.Tag;
        int w = std::snprintf(desc + used, cb - used, "%c%c%c%c:%zu ", (char)(t & 0xFF), (char)((t >> 8) & 0xFF),
                              (char)((t >> 16) & 0xFF), (char)(t >> 24), b.second.Size);
        if (w > 0) used += (size_t)w;
    }
    return (long)g_blocks.size();
}

void ResetPool()
{
    std::lock_guard<std::mutex> hold(g_lock);
    for (auto& b : g_blocks) g_forgotten.push_back(b.first);
    g_blocks.clear();
    g_allocations = 0;
    g_failAt = 0;
    g_failSize = 0;
    g_tagCounts.clear();
}

KvLedgerAutoRegister g_register("wdm pool", LivePool, ResetPool);

}  // namespace

BOOLEAN KvWdmAllocationFails(SIZE_T size, BOOLEAN pool)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_allocations++;
    // After KvWdmFailAllocation(3) the counter goes 3, 2, 1, 0 and the third call fails. It then
    // rests at zero, so the fault fires once.
    if (g_failAt > 0 && --g_failAt == 0) return TRUE;
    // Unlike the countdown, the size fault stays active until it is set to zero, and it applies to
    // pool requests alone.
    if (pool && g_failSize != 0 && size == g_failSize) return TRUE;
    return FALSE;
}

void KvWdmFailAllocation(long nth)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_failAt = nth;
}

void KvWdmFailAllocationSize(SIZE_T size)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_failSize = size;
}

long KvWdmAllocationCount()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_allocations;
}

long KvWdmPoolLive(ULONG tag)
{
    std::lock_guard<std::mutex> hold(g_lock);
    long n = 0;
    // Tag zero counts blocks of every tag.
    for (auto& b : g_blocks)
        if (tag == 0 || b.second.Tag == tag) n++;
    return n;
}

long KvWdmPoolForeignTags(ULONG tag)
{
    std::lock_guard<std::mutex> hold(g_lock);
    long n = 0;
    // Works from allocations made since the reset, so a wrongly tagged block counts even if it was
    // freed.
    for (auto& t : g_tagCounts)
        if (t.first != tag && t.first != KV_TAG_PLATFORM) n += t.second;
    return n;
}

PVOID ExAllocatePoolWithTag(POOL_TYPE, SIZE_T size, ULONG tag)
{
    if (KvWdmAllocationFails(size, TRUE)) return nullptr;
    // A zero-size request still gets a unique address that can be recorded and freed.
    void* p = std::malloc(size ? size : 1);
    if (!p) return nullptr;
    std::memset(p, kFillPattern, size);
    std::lock_guard<std::mutex> hold(g_lock);
    g_blocks[p] = {tag, size};
    g_tagCounts[tag]++;
    return p;
}

VOID ExFreePool(PVOID p)
{
    if (!p) {
        KvWdmViolation("ExFreePool of a null pointer");
        return;
    }
    BOOLEAN ok = TRUE;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = g_blocks.find(p);
        if (it == g_blocks.end()) {
            // Not ours, or freed twice.
            ok = FALSE;
        } else {
            // Overwritten before release, so code that reads the block after freeing it sees the
            // pattern instead of its old data.
            std::memset(p, 0xDD, it->second.Size);
            // Must leave the map before free runs, or another thread could be given the same
            // address while the old entry is still there.
            g_blocks.erase(it);
        }
    }
    if (!ok) {
        KvWdmViolation("ExFreePool of %p, which is not a live pool block", p);
        return;
    }
    std::free(p);
}

VOID ExFreePoolWithTag(PVOID p, ULONG) { ExFreePool(p); }

VOID RtlFreeUnicodeString(PUNICODE_STRING s)
{
    if (s && s->Buffer) ExFreePool(s->Buffer);
    if (s) {
        // Clearing the string makes a second call on it harmless.
        s->Buffer = nullptr;
        s->Length = s->MaximumLength = 0;
    }
}
