// Ledger registry of the stand-in platform.
#include "platform/ledger.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Services land in one fixed table behind a mutex, and the count and the reset walk it in
// registration order, calling each entry's callback.
constexpr int kMaxServices = 64;
constexpr size_t kDescSize = 512;

struct LedgerEntry {
    // The pointer is kept, not the text, so the name must outlive the registry.
    const char* name;
    PFN_LEDGER_LIVE live;
    PFN_LEDGER_RESET reset;
};

LedgerEntry g_entries[kMaxServices];
int g_count = 0;
std::mutex g_lock;

}  // namespace

void KvLedgerRegister(const char* name, PFN_LEDGER_LIVE live, PFN_LEDGER_RESET reset)
{
    std::lock_guard<std::mutex> hold(g_lock);
    for (int i = 0; i < g_count; i++) {
        if (std::strcmp(g_entries[i].name, name) == 0) return;
    }
    if (g_count < kMaxServices) g_entries[g_count++] = {name, live, reset};
}

long KvLedgerLive(char* report, size_t cb)
{
    // The lock is held while callbacks run and std::mutex is not recursive, so they must not call
    // the registry.
    std::lock_guard<std::mutex> hold(g_lock);
    long total = 0;
    size_t used = 0;
    if (report && cb) report[0] = 0;
    for (int i = 0; i < g_count; i++) {
        char desc[kDescSize] = {0};
        long n = g_entries[i].live ? g_entries[i].live(desc, sizeof desc) : 0;
        if (n <= 0) continue;
        total += n;
        if (report && used + 1 < cb) {
            int w = std::snprintf(report + used, cb - used, "%s: %ld live (%s)\n", g_entries[i].name, n, desc);
            // snprintf returns the uncut length, so a cut line stops at the terminator: 30
            // characters into 10 bytes add 9.
            if (w > 0) used += (size_t)w < cb - used ? (size_t)w : cb - used - 1;
        }
    }
    return total;
}

void KvLedgerResetAll()
{
    std::lock_guard<std::mutex> hold(g_lock);
    for (int i = 0; i < g_count; i++) {
        if (g_entries[i].reset) g_entries[i].reset();
    }
}
