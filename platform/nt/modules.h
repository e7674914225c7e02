// Module loader of the stand-in NT engine: EngLoadModule takes a whole file
// of the file store, EngMapModule shows it read-only at its exact size (the
// byte after the last one is a guard page), EngFreeModule releases it. A
// ledger counts the loaded modules; loads and maps can be made to fail.
#pragma once
#include "platform/nt/windef.h"

// Loads a file of the store as a data module; null (last error set) when it cannot be had.
KV_PLATFORM_API HANDLE EngLoadModule(LPWSTR pwsz);
// The module's bytes, read-only, and their count; null for a bad handle or an armed failure.
KV_PLATFORM_API PVOID EngMapModule(HANDLE h, PULONG pSize);
// Releases a module; a null or unknown handle is ignored.
KV_PLATFORM_API void EngFreeModule(HANDLE h);

// ---- host side ----

// Switch: EngLoadModule number n from now (1 = the next) fails; 0 disarms.
KV_PLATFORM_API void KvModulesFailLoadAt(ULONG n);
// Switch: EngMapModule number n from now fails; 0 disarms.
KV_PLATFORM_API void KvModulesFailMapAt(ULONG n);
// Modules loaded now, and load calls since the reset (failed ones included).
KV_PLATFORM_API LONG KvModulesLive();
KV_PLATFORM_API ULONG KvModulesLoadCount();
// Frees every module and disarms the switches.
KV_PLATFORM_API void KvModulesReset();
