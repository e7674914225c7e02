// Ledger registry of the stand-in platform: every service that hands out
// blocks, handles or modules registers a counter of what is still live, so a
// test can require that nothing outlives it.
#pragma once
#include <cstddef>

#define KV_PLATFORM_API __attribute__((visibility("default")))

// Reports how many items of one service are live; writes a short description
// of them (tags, names) into desc, at most cb bytes, always terminated.
typedef long (*PFN_LEDGER_LIVE)(char* desc, size_t cb);
// Forgets every live item and every armed failure switch of one service.
typedef void (*PFN_LEDGER_RESET)();

// Adds a service; the same name registered twice keeps the first entry.
KV_PLATFORM_API void KvLedgerRegister(const char* name, PFN_LEDGER_LIVE live, PFN_LEDGER_RESET reset);
// Total of live items over all services; the report names each non-empty one.
KV_PLATFORM_API long KvLedgerLive(char* report, size_t cb);
// Resets every registered service.
KV_PLATFORM_API void KvLedgerResetAll();

// Registers a service from a static initialiser in the service's own file.
struct KvLedgerAutoRegister {
    KvLedgerAutoRegister(const char* name, PFN_LEDGER_LIVE live, PFN_LEDGER_RESET reset)
    {
        KvLedgerRegister(name, live, reset);
    }
};
