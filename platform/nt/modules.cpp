// Module loader of the stand-in NT engine: a loaded module is a private,
// read-only copy of the file laid out so that its last byte ends a page and a
// guard page follows, so a read past the end faults instead of passing.
#include "platform/nt/modules.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/ledger.h"
#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"

namespace {

constexpr int kMaxModules = 128;               // modules loaded at once
constexpr uintptr_t kModuleBase = 0x4D4F0000;  // handle values: base + 4 * slot

struct Module {
    bool used;
    BYTE* mapBase;  // start of the mapping (data pages, then the guard page)
    size_t mapLen;
    BYTE* data;  // first byte of the file
    ULONG size;
    char name[64];  // tail of the file name, for the ledger
};

std::mutex g_lock;
Module g_modules[kMaxModules];
ULONG g_failLoadAt = 0;  // countdowns; the call that brings one to 0 fails
ULONG g_failMapAt = 0;
ULONG g_loadCount = 0;

Module* FromHandle(HANDLE h)
{
    uintptr_t v = (uintptr_t)h;
    if (v < kModuleBase || (v - kModuleBase) % 4 != 0) return nullptr;
    uintptr_t slot = (v - kModuleBase) / 4;
    if (slot >= (uintptr_t)kMaxModules || !g_modules[slot].used) return nullptr;
    return &g_modules[slot];
}

void Release(Module* m)
{
    if (m->mapBase) munmap(m->mapBase, m->mapLen);
    *m = Module{};
}

// Copies the file's bytes into a read-only mapping that ends at a guard page.
bool Place(Module* m, const BYTE* bytes, ULONG size)
{
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    size_t dataPages = ((size_t)size + page - 1) / page;
    size_t len = (dataPages + 1) * page;
    void* base = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return false;
    BYTE* data = (BYTE*)base + dataPages * page - size;
    if (size) std::memcpy(data, bytes, size);
    if ((dataPages && mprotect(base, dataPages * page, PROT_READ) != 0) ||
        mprotect((BYTE*)base + dataPages * page, page, PROT_NONE) != 0) {
        munmap(base, len);
        return false;
    }
    m->mapBase = (BYTE*)base;
    m->mapLen = len;
    m->data = data;
    m->size = size;
    return true;
}

long LedgerLive(char* desc, size_t cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    long n = 0;
    size_t used = 0;
    if (desc && cb) desc[0] = 0;
    for (const Module& m : g_modules) {
        if (!m.used) continue;
        n++;
        if (desc && used + 1 < cb) {
            int w = std::snprintf(desc + used, cb - used, "%s%s", used ? ", " : "", m.name);
            if (w > 0) used += (size_t)w < cb - used ? (size_t)w : cb - used - 1;
        }
    }
    return n;
}

KvLedgerAutoRegister g_ledger("modules", LedgerLive, KvModulesReset);

}  // namespace

HANDLE EngLoadModule(LPWSTR pwsz)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_loadCount++;
    if (g_failLoadAt && --g_failLoadAt == 0) {
        EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    int slot = -1;
    for (int i = 0; i < kMaxModules && slot < 0; i++) {
        if (!g_modules[i].used) slot = i;
    }
    if (slot < 0) {
        EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    BYTE* bytes = nullptr;
    ULONG size = 0;
    if (!KvFilesReadWhole(pwsz, KV_OPEN_MODULE, &bytes, &size)) return nullptr;
    Module* m = &g_modules[slot];
    if (!Place(m, bytes, size)) {
        std::free(bytes);
        *m = Module{};
        EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::free(bytes);
    m->used = true;
    size_t n = 0;
    while (pwsz[n]) n++;
    size_t start = n > sizeof m->name - 1 ? n - (sizeof m->name - 1) : 0;
    for (size_t i = start, j = 0; i < n; i++, j++) m->name[j] = pwsz[i] < 0x80 ? (char)pwsz[i] : '?';
    return (HANDLE)(kModuleBase + 4 * (uintptr_t)slot);
}

PVOID EngMapModule(HANDLE h, PULONG pSize)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (pSize) *pSize = 0;
    Module* m = FromHandle(h);
    if (!m) return nullptr;
    if (g_failMapAt && --g_failMapAt == 0) return nullptr;
    if (pSize) *pSize = m->size;
    return m->data;
}

void EngFreeModule(HANDLE h)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Module* m = FromHandle(h);
    if (m) Release(m);
}

void KvModulesFailLoadAt(ULONG n)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_failLoadAt = n;
}

void KvModulesFailMapAt(ULONG n)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_failMapAt = n;
}

LONG KvModulesLive() { return (LONG)LedgerLive(nullptr, 0); }

ULONG KvModulesLoadCount()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_loadCount;
}

void KvModulesReset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    for (Module& m : g_modules) {
        if (m.used) Release(&m);
    }
    g_failLoadAt = 0;
    g_failMapAt = 0;
    g_loadCount = 0;
}
