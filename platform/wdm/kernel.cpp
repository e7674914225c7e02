// Kernel core of the stand-in: invariant violations, the wait watchdog,
// events with the platform's release rule, the emulated interrupt level and
// non-recursive spin locks.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ledger.h"
#include "platform/wdm/wdmint.h"

namespace {

// All events share one mutex and one condition variable, so setting an event wakes all waiters and
// each rechecks its own. Taking a spin lock raises a thread-local interrupt level, which the wait
// routine tests to report a blocking wait with a lock held. Broken rules go to KvWdmViolation,
// which counts them and then either calls the installed handler and returns, or aborts the
// process.
constexpr size_t kMessageSize = 512;

std::atomic<PFN_KV_VIOLATION> g_handler{nullptr};
std::atomic<long> g_violations{0};
std::atomic<ULONG> g_watchdogMs{KV_WATCHDOG_DEFAULT_MS};

// One dispatcher lock for every event, as the platform has.
std::mutex g_dispatcher;
std::condition_variable g_released;
std::map<const KEVENT*, std::string> g_eventNames;

thread_local KIRQL t_irql = PASSIVE_LEVEL;
thread_local int t_locksHeld = 0;

// A token naming the current thread for spin-lock ownership.
uintptr_t ThreadToken()
{
    // A thread-local address differs between running threads and is never null, so an Owner of 0
    // can mean a free lock.
    static thread_local char anchor;
    return (uintptr_t)&anchor;
}

long LiveNone(char*, size_t) { return 0; }

// Restores the counter, watchdog and names, but leaves the installed handler in place.
void ResetKernel()
{
    g_violations = 0;
    g_watchdogMs = KV_WATCHDOG_DEFAULT_MS;
    std::lock_guard<std::mutex> hold(g_dispatcher);
    g_eventNames.clear();
}

KvLedgerAutoRegister g_register("wdm kernel", LiveNone, ResetKernel);

// Reads the map without locking, so the caller must hold g_dispatcher.
std::string EventName(const KEVENT* e)
{
    auto it = g_eventNames.find(e);
    if (it != g_eventNames.end()) return it->second;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", (const void*)e);
    return buf;
}

}  // namespace

PFN_KV_VIOLATION KvWdmSetViolationHandler(PFN_KV_VIOLATION handler) { return g_handler.exchange(handler); }

// Returns only if a handler is installed and itself returns. The text is cut at 511 characters and
// lives on this stack frame, so a handler must copy what it keeps.
void KvWdmViolation(const char* fmt, ...)
{
    char msg[kMessageSize];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    g_violations++;
    PFN_KV_VIOLATION h = g_handler.load();
    if (h) {
        h(msg);
        return;
    }
    std::fprintf(stderr, "[ WDM VIOLATION ] %s\n", msg);
    std::fflush(stderr);
    std::abort();
}

long KvWdmViolationCount() { return g_violations.load(); }
void KvWdmSetWatchdog(ULONG ms) { g_watchdogMs = ms; }
ULONG KvWdmWatchdog() { return g_watchdogMs.load(); }

void KvWdmNameEvent(PKEVENT e, const char* name)
{
    std::lock_guard<std::mutex> hold(g_dispatcher);
    g_eventNames[e] = name;
}

// ---- events ----

VOID KeInitializeEvent(PKEVENT e, EVENT_TYPE type, BOOLEAN state)
{
    std::lock_guard<std::mutex> hold(g_dispatcher);
    e->Magic = KV_MAGIC_EVENT;
    e->Type = type;
    e->State = state ? 1 : 0;
    e->Generation = 0;
}

LONG KeSetEvent(PKEVENT e, LONG, BOOLEAN)
{
    LONG prev;
    {
        std::lock_guard<std::mutex> hold(g_dispatcher);
        if (e->Magic != KV_MAGIC_EVENT) {
            KvWdmViolation("KeSetEvent on an event that was never initialised");
            return 0;
        }
        prev = e->State.exchange(1);
        e->Generation++;
    }
    // notify_one could wake a thread waiting for a different event, and the right one would sleep
    // on.
    g_released.notify_all();
    return prev;
}

VOID KeClearEvent(PKEVENT e) { KeResetEvent(e); }

LONG KeResetEvent(PKEVENT e)
{
    std::lock_guard<std::mutex> hold(g_dispatcher);
    return e->State.exchange(0);
}

LONG KeReadStateEvent(PKEVENT e) { return e->State.load(); }

// Waits for an event; a wait that outlasts the watchdog is reported as a hang.
NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON, KPROCESSOR_MODE, BOOLEAN, PLARGE_INTEGER timeout)
{
    PKEVENT e = (PKEVENT)object;
    // A zero timeout only polls and cannot block, so it is allowed at any interrupt level.
    BOOLEAN zeroTimeout = timeout && timeout->QuadPart == 0;
    if (!zeroTimeout && t_irql >= DISPATCH_LEVEL) {
        KvWdmViolation("wait at interrupt level %u (%d spin lock(s) held)", t_irql, t_locksHeld);
        return STATUS_UNSUCCESSFUL;
    }
    std::unique_lock<std::mutex> hold(g_dispatcher);
    if (e->Magic != KV_MAGIC_EVENT) {
        hold.unlock();
        KvWdmViolation("wait on an event that was never initialised");
        return STATUS_UNSUCCESSFUL;
    }
    // Each set raises Generation, so a waiter is released even if the event is reset before it
    // gets to run: a change from 4 to 5 is enough although State is 0 again.
    ULONG gen = e->Generation.load();
    auto satisfied = [&] { return e->State.load() != 0 || e->Generation.load() != gen; };
    if (!satisfied()) {
        if (zeroTimeout) return STATUS_TIMEOUT;
        ULONG ms = g_watchdogMs.load();
        // A negative timeout is relative, in units of 100 ns: -50000 becomes 5 ms. It is capped at
        // the watchdog limit and ends without a report. A positive one is treated like no timeout,
        // under the watchdog.
        if (timeout && timeout->QuadPart < 0) {
            LONGLONG want = -timeout->QuadPart / 10000;
            if (want < (LONGLONG)ms) ms = (ULONG)want;
            if (!g_released.wait_for(hold, std::chrono::milliseconds(ms), satisfied)) return STATUS_TIMEOUT;
        } else if (!g_released.wait_for(hold, std::chrono::milliseconds(ms), satisfied)) {
            // The name is copied under the lock, which is then dropped so that a handler can use
            // events itself.
            std::string name = EventName(e);
            hold.unlock();
            KvWdmViolation("watchdog: wait on event %s did not end within %u ms", name.c_str(), ms);
            return STATUS_TIMEOUT;
        }
    }
    // A successful wait consumes a synchronization event; a notification event stays set until it
    // is reset.
    if (e->Type == SynchronizationEvent) e->State = 0;
    return STATUS_SUCCESS;
}

// ---- interrupt level and spin locks ----

KIRQL KeGetCurrentIrql() { return t_irql; }

VOID KeRaiseIrql(KIRQL level, PKIRQL old)
{
    if (level < t_irql) KvWdmViolation("KeRaiseIrql to %u below the current level %u", level, t_irql);
    *old = t_irql;
    t_irql = level;
}

VOID KeLowerIrql(KIRQL level)
{
    if (level > t_irql) KvWdmViolation("KeLowerIrql to %u above the current level %u", level, t_irql);
    t_irql = level;
}

VOID KeInitializeSpinLock(PKSPIN_LOCK lock) { lock->Owner.store(0); }

VOID KeAcquireSpinLock(PKSPIN_LOCK lock, PKIRQL old)
{
    uintptr_t me = ThreadToken();
    // A relaxed load is enough, because only this thread ever stores its own token.
    if (lock->Owner.load(std::memory_order_relaxed) == me) {
        KvWdmViolation("spin lock %p acquired again by the thread that holds it", (void*)lock);
        *old = t_irql;
        return;
    }
    uintptr_t expect = 0;
    while (!lock->Owner.compare_exchange_weak(expect, me, std::memory_order_acquire)) {
        // A failed exchange writes the current owner into expect. Without this reset the next try
        // would match that owner and take a lock that is still held.
        expect = 0;
        std::this_thread::yield();
    }
    *old = t_irql;
    t_irql = DISPATCH_LEVEL;
    t_locksHeld++;
}

// Nested locks must be released in reverse order to restore the level properly: if the outer saved
// 0 and the inner 2, releasing the inner returns to 2 and the outer to 0.
VOID KeReleaseSpinLock(PKSPIN_LOCK lock, KIRQL old)
{
    if (lock->Owner.load(std::memory_order_relaxed) != ThreadToken()) {
        KvWdmViolation("spin lock %p released by a thread that does not hold it", (void*)lock);
        return;
    }
    t_locksHeld--;
    lock->Owner.store(0, std::memory_order_release);
    t_irql = old;
}

// A null string counts as length 0.
size_t KvWcsLen(const WCHAR* s)
{
    size_t n = 0;
    while (s && s[n]) n++;
    return n;
}
