// Power manager of the stand-in: power requests passed between drivers, and
// device power requests asked for by a driver, delivered at once, on a worker
// thread (which the tests may hold back), or refused; the tests send system
// and wait-wake requests.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ledger.h"
#include "platform/wdm/wdmint.h"

// Delivers power requests to driver stacks in the way the test selected with KvPoSetDelivery.
// PoRequestPowerIrp builds a device power request and refuses it, sends it in the call, or puts it
// in g_queue for the thread running WorkerLoop. KvPoHold keeps that thread from taking jobs, and
// KvPoDrain waits until the queue is empty and nothing is running. System power goes through
// KvPoSendSystemPower, while a wait-wake request gets its own thread, and KvPoStartWaitWake must
// be paired with KvPoFinishWaitWake, which joins the thread and frees the record.
struct KV_POWER_REQUEST {
    std::thread Thread;
    NTSTATUS Status;
};

namespace {

struct PowerJob {
    PDEVICE_OBJECT Top;
    PIRP Irp;
};

std::mutex g_lock;
std::condition_variable g_wake;
std::condition_variable g_idle;
std::deque<PowerJob> g_queue;
// Jobs taken off the queue whose IoCallDriver has not yet returned.
int g_busy = 0;
std::thread g_worker;
BOOLEAN g_stop = FALSE;
BOOLEAN g_held = FALSE;
KV_POWER_DELIVERY g_mode = KvPowerSynchronous;
// Device states asked for with set-power since the last reset, in order.
std::vector<DEVICE_POWER_STATE> g_requested;

void WorkerLoop()
{
    std::unique_lock<std::mutex> hold(g_lock);
    for (;;) {
        // Stopping overrides a hold, so a held worker can still be shut down.
        g_wake.wait(hold, [] { return g_stop || (!g_queue.empty() && !g_held); });
        // An empty queue here means a stop was asked for. Jobs still queued at that moment are
        // delivered before the thread ends.
        if (g_queue.empty()) return;
        PowerJob job = g_queue.front();
        g_queue.pop_front();
        g_busy++;
        // The driver may ask for another power request during the call, which takes g_lock again.
        hold.unlock();
        IoCallDriver(job.Top, job.Irp);
        hold.lock();
        g_busy--;
        // KvPoDrain checks its condition again after each job.
        g_idle.notify_all();
    }
}

long LivePower(char*, size_t)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return (long)g_queue.size() + g_busy;
}

void ResetPower()
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_stop = TRUE;
        g_held = FALSE;
    }
    g_wake.notify_all();
    // Joined without g_lock, because the worker needs the lock to finish its queue and leave.
    if (g_worker.joinable()) g_worker.join();
    std::lock_guard<std::mutex> hold(g_lock);
    // Cleared again so that a worker started by the next test does not exit at once.
    g_stop = FALSE;
    g_queue.clear();
    g_mode = KvPowerSynchronous;
    g_requested.clear();
}

KvLedgerAutoRegister g_register("wdm power", LivePower, ResetPower);

}  // namespace

void KvPoSetDelivery(KV_POWER_DELIVERY mode)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_mode = mode;
    // Started once and kept when the mode changes later; ResetPower ends it. Assigning over a
    // running std::thread would terminate the process.
    if (mode == KvPowerWorker && !g_worker.joinable()) g_worker = std::thread(WorkerLoop);
}

void KvPoHold(BOOLEAN hold)
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_held = hold;
    }
    g_wake.notify_all();
}

void KvPoDrain()
{
    std::unique_lock<std::mutex> hold(g_lock);
    // If jobs are queued and the worker is held, this wait runs into the watchdog, so release the
    // hold first.
    if (!g_idle.wait_for(hold, std::chrono::milliseconds(KvWdmWatchdog()),
                         [] { return g_queue.empty() && g_busy == 0; })) {
        hold.unlock();
        KvWdmViolation("watchdog: the power worker did not become idle");
    }
}

long KvPoRequested(DEVICE_POWER_STATE* out, long max)
{
    std::lock_guard<std::mutex> hold(g_lock);
    long n = (long)g_requested.size();
    for (long i = 0; i < n && i < max; i++) out[i] = g_requested[(size_t)i];
    // Returns the full count even when it exceeds max, so a caller can see that its array was too
    // short.
    return n;
}

VOID PoStartNextPowerIrp(PIRP irp)
{
    if (irp->Magic != KV_MAGIC_IRP) KvWdmViolation("PoStartNextPowerIrp on a completed request");
}

NTSTATUS PoCallDriver(PDEVICE_OBJECT dev, PIRP irp) { return IoCallDriver(dev, irp); }

// Asks for a power request to the top of dev's stack; the callback runs once
// it has completed.
NTSTATUS PoRequestPowerIrp(PDEVICE_OBJECT dev, UCHAR minor, POWER_STATE state, PREQUEST_POWER_COMPLETE callback,
                           PVOID context, PIRP* out)
{
    KV_POWER_DELIVERY mode;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        mode = g_mode;
        // Recorded before the mode is looked at, so requests that are about to be refused are
        // listed too.
        if (minor == IRP_MN_SET_POWER) g_requested.push_back(state.DeviceState);
    }
    if (out) *out = nullptr;
    if (mode == KvPowerFail) return STATUS_INSUFFICIENT_RESOURCES;
    PDEVICE_OBJECT top = IoGetAttachedDevice(dev);
    // The request needs one stack location for each device from the top of the stack down.
    PIRP irp = KvIrpCreate(top->StackSize, KvIrpPower);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = IRP_MJ_POWER;
    next->MinorFunction = minor;
    next->Parameters.Power.Type = DevicePowerState;
    next->Parameters.Power.State = state;
    // The status a power request carries until some driver in the stack handles it.
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    irp->PowerCallback = callback;
    irp->PowerContext = context;
    irp->PowerTarget = dev;
    if (mode == KvPowerSynchronous) {
        // The request may complete and the callback may run before this call returns, although the
        // caller still gets STATUS_PENDING.
        IoCallDriver(top, irp);
    } else {
        {
            std::lock_guard<std::mutex> hold(g_lock);
            g_queue.push_back({top, irp});
        }
        g_wake.notify_all();
    }
    return STATUS_PENDING;
}

NTSTATUS KvPoSendSystemPower(PDEVICE_OBJECT pdo, SYSTEM_POWER_STATE state)
{
    PDEVICE_OBJECT top = IoGetAttachedDevice(pdo);
    PIRP irp = KvHostIrp(top, IRP_MJ_POWER, IRP_MN_SET_POWER);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->Parameters.Power.Type = SystemPowerState;
    next->Parameters.Power.State.SystemState = state;
    return KvHostCall(top, irp);
}

KV_POWER_REQUEST* KvPoStartWaitWake(PDEVICE_OBJECT pdo)
{
    KV_POWER_REQUEST* req = new KV_POWER_REQUEST();
    req->Status = STATUS_PENDING;
    PDEVICE_OBJECT top = IoGetAttachedDevice(pdo);
    // KvHostCall gives the final status, and a wait-wake request stays pending until it is
    // signalled, cancelled or removed, so it needs its own thread.
    req->Thread = std::thread([req, top] {
        PIRP irp = KvHostIrp(top, IRP_MJ_POWER, IRP_MN_WAIT_WAKE);
        IoGetNextIrpStackLocation(irp)->Parameters.WaitWake.PowerState = PowerSystemSleeping3;
        req->Status = KvHostCall(top, irp);
    });
    return req;
}

NTSTATUS KvPoFinishWaitWake(KV_POWER_REQUEST* req)
{
    // Blocks until the request has ended; the join also makes the status written by the thread
    // visible here.
    req->Thread.join();
    NTSTATUS s = req->Status;
    delete req;
    return s;
}
