// Memory services of the stand-in NT platform: engine pool memory, global
// memory, the ledger of live blocks by tag and the failure switches.
#include "platform/nt/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/ledger.h"
#include "platform/nt/lasterror.h"

namespace {

constexpr ULONG kMaxTagsReported = 8;  // tags named in a ledger report

enum BlockKind { kEngineBlock, kGlobalBlock };

struct BlockRecord {
    SIZE_T cb;
    ULONG tag;
    BlockKind kind;
    LONG lockCount;  // global blocks only
    UINT flags;      // GlobalAlloc flags
};

struct MemoryState {
    std::unordered_map<void*, BlockRecord> live;
    LONG attempts = 0;
    LONG failed = 0;
    LONG failCountdown = 0;  // 0 disarmed, else attempts left until the failing one
    ULONG failTag = 0;
    SIZE_T failAbove = 0;
    SIZE_T cbEngineLive = 0;  // bytes of live engine blocks
    SIZE_T cbEnginePeak = 0;  // most of them live at once since the peak was reset
};

std::mutex g_lock;

MemoryState& State()
{
    static MemoryState* s = new MemoryState;  // never destroyed: outlives static users
    return *s;
}

// Decides, under the lock, whether this attempt is made to fail.
bool ShouldFail(MemoryState& s, SIZE_T cb, ULONG tag)
{
    s.attempts++;
    bool fail = false;
    if (s.failCountdown > 0 && --s.failCountdown == 0) fail = true;
    if (s.failTag != 0 && s.failTag == tag) fail = true;
    if (s.failAbove != 0 && cb > s.failAbove) fail = true;
    if (fail) s.failed++;
    return fail;
}

// Allocates and records one block; null when a switch or the host refuses.
void* AllocBlock(SIZE_T cb, ULONG tag, BlockKind kind, bool zero, UINT flags)
{
    std::lock_guard<std::mutex> hold(g_lock);
    MemoryState& s = State();
    if (ShouldFail(s, cb, tag)) return nullptr;
    void* p = zero ? std::calloc(1, cb ? cb : 1) : std::malloc(cb ? cb : 1);
    if (!p) {
        s.failed++;
        return nullptr;
    }
    s.live[p] = BlockRecord{cb, tag, kind, 0, flags};
    if (kind == kEngineBlock) {
        s.cbEngineLive += cb;
        if (s.cbEngineLive > s.cbEnginePeak) s.cbEnginePeak = s.cbEngineLive;
    }
    return p;
}

// Removes and frees one block of the given kind; false when it is not live.
bool FreeBlock(void* p, BlockKind kind)
{
    std::lock_guard<std::mutex> hold(g_lock);
    MemoryState& s = State();
    auto it = s.live.find(p);
    if (it == s.live.end() || it->second.kind != kind) return false;
    if (kind == kEngineBlock) s.cbEngineLive -= it->second.cb;
    s.live.erase(it);
    std::free(p);
    return true;
}

// Appends the four characters of a tag, unprintable ones as '.'.
void TagText(ULONG tag, char out[5])
{
    for (int i = 0; i < 4; i++) {
        char c = (char)((tag >> (8 * i)) & 0xFF);
        out[i] = (c >= 0x20 && c < 0x7F) ? c : '.';
    }
    out[4] = 0;
}

long LedgerLive(char* desc, size_t cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    MemoryState& s = State();
    if (desc && cb) desc[0] = 0;
    ULONG tags[kMaxTagsReported];
    long counts[kMaxTagsReported];
    ULONG nTags = 0;
    for (auto& kv : s.live) {
        ULONG i = 0;
        while (i < nTags && tags[i] != kv.second.tag) i++;
        if (i == nTags && nTags < kMaxTagsReported) {
            tags[nTags] = kv.second.tag;
            counts[nTags++] = 0;
        }
        if (i < nTags) counts[i]++;
    }
    size_t used = 0;
    for (ULONG i = 0; i < nTags && desc && used + 1 < cb; i++) {
        char t[5];
        TagText(tags[i], t);
        int w = std::snprintf(desc + used, cb - used, "%s%s x%ld", i ? ", " : "", t, counts[i]);
        if (w < 0) break;
        used += (size_t)w < cb - used ? (size_t)w : cb - used - 1;
    }
    return (long)s.live.size();
}

void LedgerReset() { KvMemReset(); }

KvLedgerAutoRegister g_register("memory", LedgerLive, LedgerReset);

}  // namespace

PVOID EngAllocMem(FLONG fl, ULONG cj, ULONG tag)
{
    return AllocBlock(cj, tag, kEngineBlock, (fl & FL_ZERO_MEMORY) != 0, 0);
}

void EngFreeMem(PVOID pv)
{
    if (!pv) return;
    if (!FreeBlock(pv, kEngineBlock)) {
        std::fprintf(stderr, "EngFreeMem: %p is not a live engine block\n", pv);
        std::abort();
    }
}

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    void* p = AllocBlock(dwBytes, KV_TAG_GLOBAL, kGlobalBlock, (uFlags & GMEM_ZEROINIT) != 0, uFlags);
    if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return (HGLOBAL)p;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (!hMem) return nullptr;
    if (!FreeBlock(hMem, kGlobalBlock)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return hMem;
    }
    return nullptr;
}

PVOID GlobalLock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = State().live.find(hMem);
    if (it == State().live.end() || it->second.kind != kGlobalBlock) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (it->second.flags & GMEM_MOVEABLE) it->second.lockCount++;
    return hMem;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = State().live.find(hMem);
    if (it == State().live.end() || it->second.kind != kGlobalBlock) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (it->second.lockCount > 0) it->second.lockCount--;
    SetLastError(ERROR_SUCCESS);
    return it->second.lockCount > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = State().live.find(hMem);
    if (it == State().live.end() || it->second.kind != kGlobalBlock) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return it->second.cb;
}

void KvMemFailAllocation(LONG n)
{
    std::lock_guard<std::mutex> hold(g_lock);
    State().failCountdown = n > 0 ? n : 0;
}

void KvMemFailTag(ULONG tag)
{
    std::lock_guard<std::mutex> hold(g_lock);
    State().failTag = tag;
}

void KvMemFailAbove(SIZE_T cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    State().failAbove = cb;
}

void KvMemReset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    MemoryState& s = State();
    for (auto& kv : s.live) std::free(kv.first);
    s.live.clear();
    s.attempts = 0;
    s.failed = 0;
    s.failCountdown = 0;
    s.failTag = 0;
    s.failAbove = 0;
    s.cbEngineLive = 0;
    s.cbEnginePeak = 0;
}

LONG KvMemLiveCount(ULONG tag)
{
    std::lock_guard<std::mutex> hold(g_lock);
    LONG n = 0;
    for (auto& kv : State().live) {
        if (tag == KV_TAG_ANY || kv.second.tag == tag) n++;
    }
    return n;
}

SIZE_T KvMemLiveBytes(ULONG tag)
{
    std::lock_guard<std::mutex> hold(g_lock);
    SIZE_T n = 0;
    for (auto& kv : State().live) {
        if (tag == KV_TAG_ANY || kv.second.tag == tag) n += kv.second.cb;
    }
    return n;
}

LONG KvMemAllocationCount()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return State().attempts;
}

LONG KvMemFailedCount()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return State().failed;
}

SIZE_T KvMemEnginePeakBytes()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return State().cbEnginePeak;
}

void KvMemEnginePeakReset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    State().cbEnginePeak = State().cbEngineLive;
}
