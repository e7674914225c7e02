// Locks of the stand-in NT platform: recursive engine semaphores and
// critical sections, with their ledger and the creation-fails switch.
#include "platform/nt/sync.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "platform/ledger.h"

namespace {

constexpr ULONG kSemMagic = 0x4D455353;      // "SSEM"
constexpr ULONG kCritSecMagic = 0x54495243;  // "CRIT"

struct KvSemaphore {
    ULONG magic;
    pthread_mutex_t mutex;  // recursive
    LONG depth;             // how deep its owner holds it
};

struct SyncState {
    std::unordered_set<KvSemaphore*> semaphores;
    std::unordered_set<CRITICAL_SECTION*> critSecs;
    bool failCreate = false;
};

std::mutex g_lock;

SyncState& State()
{
    static SyncState* s = new SyncState;  // never destroyed: outlives static users
    return *s;
}

void InitRecursive(pthread_mutex_t* m)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(m, &attr);
    pthread_mutexattr_destroy(&attr);
}

// A live semaphore of this handle, or a stop: the engine bugchecks on a bad one.
KvSemaphore* CheckSem(HSEMAPHORE hsem, const char* caller)
{
    KvSemaphore* sem = (KvSemaphore*)hsem;
    bool known;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        known = sem && State().semaphores.count(sem) != 0;
    }
    if (!known) {
        std::fprintf(stderr, "%s: %p is not a live semaphore\n", caller, hsem);
        std::abort();
    }
    return sem;
}

long LedgerLive(char* desc, size_t cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    SyncState& s = State();
    long held = 0;
    for (KvSemaphore* sem : s.semaphores) {
        if (sem->depth > 0) held++;
    }
    if (desc && cb) {
        std::snprintf(desc, cb, "%zu semaphores (%ld held), %zu critical sections", s.semaphores.size(), held,
                      s.critSecs.size());
    }
    return (long)(s.semaphores.size() + s.critSecs.size());
}

void LedgerReset() { KvSyncReset(); }

KvLedgerAutoRegister g_register("sync", LedgerLive, LedgerReset);

}  // namespace

HSEMAPHORE EngCreateSemaphore()
{
    std::lock_guard<std::mutex> hold(g_lock);
    SyncState& s = State();
    if (s.failCreate) return nullptr;
    KvSemaphore* sem = (KvSemaphore*)std::calloc(1, sizeof(KvSemaphore));
    if (!sem) return nullptr;
    sem->magic = kSemMagic;
    InitRecursive(&sem->mutex);
    s.semaphores.insert(sem);
    return (HSEMAPHORE)sem;
}

void EngAcquireSemaphore(HSEMAPHORE hsem)
{
    KvSemaphore* sem = CheckSem(hsem, "EngAcquireSemaphore");
    pthread_mutex_lock(&sem->mutex);
    sem->depth++;
}

void EngReleaseSemaphore(HSEMAPHORE hsem)
{
    KvSemaphore* sem = CheckSem(hsem, "EngReleaseSemaphore");
    if (sem->depth <= 0 || pthread_mutex_trylock(&sem->mutex) != 0) {
        std::fprintf(stderr, "EngReleaseSemaphore: %p is not held by this thread\n", hsem);
        std::abort();
    }
    // trylock succeeded, so this thread owns it: undo that and the acquire.
    sem->depth--;
    pthread_mutex_unlock(&sem->mutex);
    pthread_mutex_unlock(&sem->mutex);
}

void EngDeleteSemaphore(HSEMAPHORE hsem)
{
    if (!hsem) return;
    KvSemaphore* sem = CheckSem(hsem, "EngDeleteSemaphore");
    {
        std::lock_guard<std::mutex> hold(g_lock);
        State().semaphores.erase(sem);
    }
    pthread_mutex_destroy(&sem->mutex);
    sem->magic = 0;
    std::free(sem);
}

void InitializeCriticalSection(LPCRITICAL_SECTION pcs)
{
    InitRecursive(&pcs->Mutex);
    pcs->RecursionCount = 0;
    pcs->OwningThread = 0;
    pcs->Magic = kCritSecMagic;
    std::lock_guard<std::mutex> hold(g_lock);
    State().critSecs.insert(pcs);
}

void EnterCriticalSection(LPCRITICAL_SECTION pcs)
{
    if (pcs->Magic != kCritSecMagic) {
        std::fprintf(stderr, "EnterCriticalSection: %p is not initialised\n", (void*)pcs);
        std::abort();
    }
    pthread_mutex_lock(&pcs->Mutex);
    pcs->RecursionCount++;
    pcs->OwningThread = (ULONG_PTR)pthread_self();
}

void LeaveCriticalSection(LPCRITICAL_SECTION pcs)
{
    if (pcs->Magic != kCritSecMagic || pcs->RecursionCount <= 0 || pcs->OwningThread != (ULONG_PTR)pthread_self()) {
        std::fprintf(stderr, "LeaveCriticalSection: %p is not held by this thread\n", (void*)pcs);
        std::abort();
    }
    if (--pcs->RecursionCount == 0) pcs->OwningThread = 0;
    pthread_mutex_unlock(&pcs->Mutex);
}

void DeleteCriticalSection(LPCRITICAL_SECTION pcs)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        State().critSecs.erase(pcs);
    }
    if (pcs->Magic != kCritSecMagic) return;
    pthread_mutex_destroy(&pcs->Mutex);
    pcs->Magic = 0;
    pcs->RecursionCount = 0;
    pcs->OwningThread = 0;
}

void KvSemFailCreate(BOOL fail)
{
    std::lock_guard<std::mutex> hold(g_lock);
    State().failCreate = fail != FALSE;
}

LONG KvSemLiveCount()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return (LONG)State().semaphores.size();
}

LONG KvSemDepth(HSEMAPHORE hsem)
{
    std::lock_guard<std::mutex> hold(g_lock);
    KvSemaphore* sem = (KvSemaphore*)hsem;
    if (!sem || State().semaphores.count(sem) == 0) return -1;
    return sem->depth;
}

LONG KvCritSecLiveCount()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return (LONG)State().critSecs.size();
}

void KvSyncReset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    SyncState& s = State();
    for (KvSemaphore* sem : s.semaphores) {
        pthread_mutex_destroy(&sem->mutex);
        std::free(sem);
    }
    s.semaphores.clear();
    s.critSecs.clear();
    s.failCreate = false;
}
