// Locks of the stand-in NT platform: the engine's recursive semaphores and
// the user-mode critical sections, with a ledger of live semaphores, of
// critical sections not yet deleted, and of how deep each is held.
#pragma once
#include <pthread.h>

#include "platform/nt/windef.h"

// Engine semaphore: recursive, like the engine's; null when creation fails.
KV_PLATFORM_API HSEMAPHORE EngCreateSemaphore();
KV_PLATFORM_API void EngAcquireSemaphore(HSEMAPHORE hsem);
KV_PLATFORM_API void EngReleaseSemaphore(HSEMAPHORE hsem);
// Deletes a semaphore; null is ignored.
KV_PLATFORM_API void EngDeleteSemaphore(HSEMAPHORE hsem);

// Critical section, laid out by us; the caller owns the storage.
struct CRITICAL_SECTION {
    pthread_mutex_t Mutex;
    LONG RecursionCount;  // how deep the owner holds it
    ULONG_PTR OwningThread;
    ULONG Magic;  // set while initialised
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
typedef CRITICAL_SECTION* PCRITICAL_SECTION;

KV_PLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION pcs);
KV_PLATFORM_API void EnterCriticalSection(LPCRITICAL_SECTION pcs);
KV_PLATFORM_API void LeaveCriticalSection(LPCRITICAL_SECTION pcs);
KV_PLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION pcs);

// ---- host side: ledger and failure switch ----

// While TRUE, every EngCreateSemaphore fails.
KV_PLATFORM_API void KvSemFailCreate(BOOL fail);
// Semaphores created and not deleted.
KV_PLATFORM_API LONG KvSemLiveCount();
// How deep a semaphore is held (0 when free); -1 for an unknown handle.
KV_PLATFORM_API LONG KvSemDepth(HSEMAPHORE hsem);
// Critical sections initialised and not deleted.
KV_PLATFORM_API LONG KvCritSecLiveCount();
// Deletes every live semaphore, forgets every critical section, disarms the switch.
KV_PLATFORM_API void KvSyncReset();
