// Global memory of the 16-bit stand-in: a table of blocks indexed by handle.
// Handles are even values from 0x0106 up, as selectors are, so that 0 and
// small numbers never name a block.
#include "platform/win16/memory16.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/ledger.h"

namespace {

// Keeps global memory blocks in a fixed table whose slot number and 16-bit handle are computed
// from each other. Allocation passes the failure switches, takes the first free slot and records
// the heap buffer there; the other block calls turn the handle back into a slot first. Locking
// only counts, and that count is what keeps a block from being resized while pointers to it are
// out. One lock guards the table, the switches and the counters.
constexpr UINT16 kFirstHandle = 0x0106;
constexpr UINT16 kHandleStep = 8;  // the huge increment of selectors
// Works out to 8158 slots, the last with handle 0xFFEE, so every handle fits in 16 bits.
constexpr int kMaxBlocks = (0xFFF8 - kFirstHandle) / kHandleStep;
constexpr BYTE kFillByte = 0xCD;  // contents of a block allocated without GMEM16_ZEROINIT

struct Block {
    bool used;
    BYTE* data;
    DWORD size;
    LONG locks;
};

std::recursive_mutex g_lock;
Block g_blocks[kMaxBlocks];
LONG g_failAt = 0;  // countdown of KvW16MemFailAllocation
DWORD g_failAbove = 0;
bool g_failAll = false;
LONG g_attempts = 0;
LONG g_failed = 0;

// The caller holds g_lock. A handle must fall exactly on a step: 0x010E is slot 1, while 0x010F
// leaves a remainder and gives -1, as does a slot that is not in use.
int SlotOf(HGLOBAL16 h)
{
    if (h < kFirstHandle || (h - kFirstHandle) % kHandleStep) return -1;
    int slot = (h - kFirstHandle) / kHandleStep;
    return slot < kMaxBlocks && g_blocks[slot].used ? slot : -1;
}

HGLOBAL16 HandleOf(int slot) { return (HGLOBAL16)(kFirstHandle + slot * kHandleStep); }

// TRUE when this attempt must fail by a switch.
bool SwitchFails(DWORD cb)
{
    g_attempts++;
    bool fail = g_failAll || (g_failAbove && cb > g_failAbove);
    // The countdown runs even when another switch already fails this attempt. With n = 2 the first
    // attempt lowers it to 1 and passes, the second reaches 0 and fails, and 0 then leaves it
    // disarmed.
    if (g_failAt > 0 && --g_failAt == 0) fail = true;
    if (fail) g_failed++;
    return fail;
}

long Live(char* desc, size_t cb)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    long n = 0;
    size_t at = 0;
    if (cb) desc[0] = 0;
    for (int i = 0; i < kMaxBlocks; i++) {
        if (!g_blocks[i].used) continue;
        n++;
        if (at + 1 < cb) {
            int w = std::snprintf(desc + at, cb - at, "block 0x%04X of %lu bytes, %ld locks\n", HandleOf(i),
                                  (unsigned long)g_blocks[i].size, (long)g_blocks[i].locks);
            if (w > 0) at += (size_t)w;
        }
    }
    return n;
}

KvLedgerAutoRegister g_register("win16 global memory", Live, KvW16MemReset);

}  // namespace

HGLOBAL16 GlobalAlloc(UINT16 wFlags, DWORD dwBytes)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // The switches are asked before the slot search, so an attempt counts even if the table turns
    // out to be full.
    if (SwitchFails(dwBytes)) return 0;
    int slot = 0;
    while (slot < kMaxBlocks && g_blocks[slot].used) slot++;
    if (slot == kMaxBlocks) {
        g_failed++;
        return 0;
    }
    // A zero-byte block still gets one real byte, so its pointer is not null and GlobalHandle can
    // find it; its recorded size stays 0.
    BYTE* p = (BYTE*)std::malloc(dwBytes ? dwBytes : 1);
    if (!p) {
        g_failed++;
        return 0;
    }
    std::memset(p, (wFlags & GMEM16_ZEROINIT) ? 0 : kFillByte, dwBytes ? dwBytes : 1);
    g_blocks[slot] = {true, p, dwBytes, 0};
    return HandleOf(slot);
}

HGLOBAL16 GlobalReAlloc(HGLOBAL16 hMem, DWORD dwBytes, UINT16 wFlags)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    int slot = SlotOf(hMem);
    // Resizing may move the buffer, which would leave locked pointers dangling. This refusal comes
    // before SwitchFails, so it counts neither as an attempt nor as a failure.
    if (slot < 0 || g_blocks[slot].locks > 0) return 0;
    if (SwitchFails(dwBytes)) return 0;
    Block& b = g_blocks[slot];
    BYTE* p = (BYTE*)std::realloc(b.data, dwBytes ? dwBytes : 1);
    // A failed realloc leaves the old buffer alone, and the slot is not yet changed, so the block
    // stays usable under its handle.
    if (!p) {
        g_failed++;
        return 0;
    }
    // Only the added tail is filled: growing from 100 to 160 bytes writes 60 bytes from offset
    // 100. This needs the old b.size, so it must precede the update below.
    if (dwBytes > b.size) std::memset(p + b.size, (wFlags & GMEM16_ZEROINIT) ? 0 : kFillByte, dwBytes - b.size);
    b.data = p;
    b.size = dwBytes;
    return hMem;
}

HGLOBAL16 GlobalFree(HGLOBAL16 hMem)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    int slot = SlotOf(hMem);
    if (slot < 0) return hMem;
    // The lock count is not consulted: a locked block is freed too, and pointers from GlobalLock
    // end with it.
    std::free(g_blocks[slot].data);
    g_blocks[slot] = {};
    return 0;
}

void* GlobalLock(HGLOBAL16 hMem)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    int slot = SlotOf(hMem);
    if (slot < 0) return nullptr;
    g_blocks[slot].locks++;
    return g_blocks[slot].data;
}

BOOL16 GlobalUnlock(HGLOBAL16 hMem)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    int slot = SlotOf(hMem);
    if (slot < 0) return FALSE;
    // The count stops at 0, so a surplus unlock returns FALSE and does not upset a later lock.
    if (g_blocks[slot].locks > 0) g_blocks[slot].locks--;
    return g_blocks[slot].locks > 0;
}

DWORD GlobalSize(HGLOBAL16 hMem)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    int slot = SlotOf(hMem);
    return slot < 0 ? 0 : g_blocks[slot].size;
}

HGLOBAL16 GlobalHandle(const void* lpMem)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    const BYTE* p = (const BYTE*)lpMem;
    if (!p) return 0;
    for (int i = 0; i < kMaxBlocks; i++) {
        const Block& b = g_blocks[i];
        // Any address inside the block matches, not just its start; the address just past the end
        // does not.
        if (b.used && p >= b.data && p < b.data + (b.size ? b.size : 1)) return HandleOf(i);
    }
    return 0;
}

void KvW16MemFailAllocation(LONG n)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_failAt = n > 0 ? n : 0;
}

void KvW16MemFailAbove(DWORD cb)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_failAbove = cb;
}

void KvW16MemFailAll(BOOL on)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_failAll = on != FALSE;
}

LONG KvW16MemLiveCount()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    LONG n = 0;
    for (const Block& b : g_blocks) n += b.used ? 1 : 0;
    return n;
}

DWORD KvW16MemLiveBytes()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    DWORD n = 0;
    // Sums the requested sizes, so a zero-byte block adds nothing here though KvW16MemLiveCount
    // counts it.
    for (const Block& b : g_blocks) n += b.used ? b.size : 0;
    return n;
}

LONG KvW16MemLockCount(HGLOBAL16 hMem)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    int slot = SlotOf(hMem);
    return slot < 0 ? -1 : g_blocks[slot].locks;
}

LONG KvW16MemAllocationCount()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_attempts;
}

LONG KvW16MemFailedCount()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_failed;
}

void KvW16MemReset()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    for (Block& b : g_blocks) {
        // Locked blocks are freed as well, so no pointer or handle from before the reset may be
        // used afterwards.
        if (b.used) std::free(b.data);
        b = {};
    }
    g_failAt = 0;
    g_failAbove = 0;
    g_failAll = false;
    g_attempts = 0;
    g_failed = 0;
}
