// Tests of the stand-in kernel core: event release rule, spin-lock and wait
// checks, pool ledger and allocation faults, request completion walking and
// the request-misuse checks, cancellation.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/ledger.h"
#include "platform/wdm/harness.h"
#include "platform/wdm/wdm.h"
#include "platform/wdm/wdmint.h"

namespace {

// Exercises events, spin locks, pool, memory descriptors and requests by calling the kernel
// routines directly. Misuse is reported to a handler that stores the messages here, so a test can
// make a wrong call and inspect the report afterwards. The request tests send through three
// stacked devices: Dispatch picks the code for each device, while g_mode and g_middleRoutine
// choose how the request is completed. Both must be set before Send, because an inline completion
// runs to its end inside that call.
std::vector<std::string> g_seen;
// Copies the text, so the message need not outlive the call. It returns normally, which lets the
// reported operation carry on.
void Record(const char* m) { g_seen.push_back(m); }

// Collects reports for the lifetime of the object. It empties the record, installs Record and puts
// the previous handler back at scope end, even when an ASSERT leaves the test early.
struct Violations {
    PFN_KV_VIOLATION prev;
    Violations()
    {
        g_seen.clear();
        prev = KvWdmSetViolationHandler(Record);
    }
    ~Violations() { KvWdmSetViolationHandler(prev); }
    // Matches part of a message, so tests need not depend on its full wording.
    bool Saw(const char* part) const
    {
        for (auto& s : g_seen)
            if (s.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST(WdmEvent, SetReleasesEveryCurrentWaiterEvenWhenClearedAtOnce)
{
    KEVENT e;
    KeInitializeEvent(&e, NotificationEvent, FALSE);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; i++)
        waiters.emplace_back([&] {
            if (KeWaitForSingleObject(&e, Executive, KernelMode, FALSE, nullptr) == STATUS_SUCCESS) released++;
        });
    // Give the waiters time to block, then pulse.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The event is signalled only for a moment. A waiter that tested the state again after waking
    // would find it clear and block once more, so the set itself has to release everyone blocked
    // at that time.
    KeSetEvent(&e, 0, FALSE);
    KeClearEvent(&e);
    for (auto& t : waiters) t.join();
    EXPECT_EQ(released.load(), 3);
    EXPECT_EQ(KeReadStateEvent(&e), 0);
}

TEST(WdmEvent, WatchdogReportsAHangInsteadOfWaitingForEver)
{
    Violations v;
    KvWdmSetWatchdog(30);
    KEVENT e;
    KeInitializeEvent(&e, NotificationEvent, FALSE);
    // The wait below has no timeout of its own, so the watchdog must end it. The name given here
    // is what identifies the event in the report.
    KvWdmNameEvent(&e, "never set");
    EXPECT_EQ(KeWaitForSingleObject(&e, Executive, KernelMode, FALSE, nullptr), STATUS_TIMEOUT);
    EXPECT_TRUE(v.Saw("never set"));
}

TEST(WdmSpinLock, RecursionAndWaitingWhileHeldAreViolations)
{
    Violations v;
    KSPIN_LOCK lock;
    KeInitializeSpinLock(&lock);
    KIRQL old, again;
    KeAcquireSpinLock(&lock, &old);
    EXPECT_EQ(KeGetCurrentIrql(), DISPATCH_LEVEL);
    // The lock is already held by this thread. The call comes back because the handler only
    // records, and it stores its level in a second variable so that the one to restore is kept.
    KeAcquireSpinLock(&lock, &again);
    EXPECT_TRUE(v.Saw("acquired again"));
    KEVENT e;
    // The event starts signalled, so the wait would not block. What is reported is waiting at
    // DISPATCH_LEVEL, which is 2.
    KeInitializeEvent(&e, NotificationEvent, TRUE);
    KeWaitForSingleObject(&e, Executive, KernelMode, FALSE, nullptr);
    EXPECT_TRUE(v.Saw("wait at interrupt level 2"));
    // Restoring the level saved by the first acquire brings the thread back to PASSIVE_LEVEL.
    KeReleaseSpinLock(&lock, old);
    EXPECT_EQ(KeGetCurrentIrql(), PASSIVE_LEVEL);
}

TEST(WdmPool, LedgerCountsLiveBlocksAndFaultsFailTheNthAllocation)
{
    void* a = ExAllocatePoolWithTag(NonPagedPool, 16, 0x206D6457);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(((unsigned char*)a)[0], 0xA5);  // pool is not zeroed
    EXPECT_EQ(KvWdmPoolLive(0x206D6457), 1);
    char report[256];
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 1);
    EXPECT_NE(std::string(report).find("Wdm"), std::string::npos);
    // Counting starts with the next allocation: b is the first and succeeds, c is the second and
    // fails.
    KvWdmFailAllocation(2);
    void* b = ExAllocatePoolWithTag(NonPagedPool, 8, 0x206D6457);
    void* c = ExAllocatePoolWithTag(NonPagedPool, 8, 0x206D6457);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(c, nullptr);
    KvWdmFailAllocationSize(24);
    EXPECT_EQ(ExAllocatePoolWithTag(NonPagedPool, 24, 1), nullptr);
    PIRP irp = IoAllocateIrp(1, FALSE);  // the size switch is for pool only
    EXPECT_NE(irp, nullptr);
    IoFreeIrp(irp);
    // Only a and b are freed, as the failed allocations returned null.
    ExFreePool(a);
    ExFreePool(b);
    EXPECT_EQ(KvWdmPoolLive(0), 0);
}

TEST(WdmPool, FreeingTwiceIsAViolation)
{
    Violations v;
    void* a = ExAllocatePoolWithTag(NonPagedPool, 4, 1);
    ExFreePool(a);
    ExFreePool(a);
    EXPECT_TRUE(v.Saw("not a live pool block"));
}

// ---- a three-driver stack of test routines ----

struct Stack3 {
    DRIVER_OBJECT drv;
    // Requests enter at the top and travel down; completion goes back up.
    PDEVICE_OBJECT bottom, middle, top;
};

// How the bottom driver treats a request: completes it inline, marks it and keeps it, keeps it
// without the mark, or returns a status that differs from the one it completed with.
enum BottomMode { BottomComplete, BottomPendLater, BottomPendNoMark, BottomWrongStatus };
BottomMode g_mode;
// The request the bottom driver kept. The test has to complete it, or the sender's event is never
// set.
PIRP g_held;
int g_routineCalls;
BOOLEAN g_sawPending;

NTSTATUS BottomDispatch(PDEVICE_OBJECT, PIRP irp)
{
    switch (g_mode) {
    case BottomComplete:
        irp->IoStatus.Status = STATUS_SUCCESS;
        IoCompleteRequest(irp, 0);
        return STATUS_SUCCESS;
    case BottomPendLater:
        // The mark comes before the request is shared or STATUS_PENDING returned. At completion it
        // reaches the routine above as PendingReturned.
        IoMarkIrpPending(irp);
        g_held = irp;
        return STATUS_PENDING;
    case BottomPendNoMark:
        g_held = irp;
        return STATUS_PENDING;
    case BottomWrongStatus:
        irp->IoStatus.Status = STATUS_UNSUCCESSFUL;
        IoCompleteRequest(irp, 0);
        return STATUS_SUCCESS;
    }
    return STATUS_SUCCESS;
}

// Passes the pending mark up. MiddleDispatch returns whatever the lower driver returned, so when
// that was STATUS_PENDING this driver's own stack location must be marked too, or status and mark
// would disagree. The context is the device because MiddleDispatch passes its own.
NTSTATUS MiddleRoutine(PDEVICE_OBJECT dev, PIRP irp, PVOID ctx)
{
    g_routineCalls++;
    g_sawPending = irp->PendingReturned;
    EXPECT_EQ(dev, (PDEVICE_OBJECT)ctx);
    if (irp->PendingReturned) IoMarkIrpPending(irp);
    return STATUS_SUCCESS;
}

// The nested completion resumes the walk above this driver and may free the request, so irp is not
// touched after it. Returning STATUS_MORE_PROCESSING_REQUIRED stops the outer walk, which would
// otherwise go on with the same request. The value 7 lets the test see that this path delivered
// the result.
NTSTATUS ReentrantRoutine(PDEVICE_OBJECT, PIRP irp, PVOID)
{
    g_routineCalls++;
    if (irp->PendingReturned) IoMarkIrpPending(irp);
    irp->IoStatus.Information = 7;
    IoCompleteRequest(irp, 0);  // completes onward from this driver, then keeps out of the walk
    return STATUS_MORE_PROCESSING_REQUIRED;
}

PIO_COMPLETION_ROUTINE g_middleRoutine;

// Copies its parameters to the next stack location, because the completion routine is stored
// there. The three TRUE values ask for the routine on success, error and cancellation alike.
NTSTATUS MiddleDispatch(PDEVICE_OBJECT dev, PIRP irp)
{
    IoCopyCurrentIrpStackLocationToNext(irp);
    IoSetCompletionRoutine(irp, g_middleRoutine, dev, TRUE, TRUE, TRUE);
    return IoCallDriver(dev->AttachedTo, irp);
}

// Gives its own stack location to the driver below, which works because it needs no completion
// routine.
NTSTATUS TopDispatch(PDEVICE_OBJECT dev, PIRP irp)
{
    IoSkipCurrentIrpStackLocation(irp);
    return IoCallDriver(dev->AttachedTo, irp);
}

// Serves every major function of all three devices, which share one driver object. The pointer
// stored in the device extension leads back to the stack, so the device can be compared with its
// members.
NTSTATUS Dispatch(PDEVICE_OBJECT dev, PIRP irp)
{
    Stack3* s = (Stack3*)dev->DeviceExtension ? *(Stack3**)dev->DeviceExtension : nullptr;
    if (dev == s->bottom) return BottomDispatch(dev, irp);
    if (dev == s->middle) return MiddleDispatch(dev, irp);
    return TopDispatch(dev, irp);
}

void Build(Stack3* s)
{
    std::memset((void*)&s->drv, 0, sizeof s->drv);
    s->drv.Magic = 0x56524431;
    for (auto& f : s->drv.MajorFunction) f = Dispatch;
    ASSERT_EQ(IoCreateDevice(&s->drv, sizeof(void*), nullptr, 0x22, 0, FALSE, &s->bottom), STATUS_SUCCESS);
    ASSERT_EQ(IoCreateDevice(&s->drv, sizeof(void*), nullptr, 0x22, 0, FALSE, &s->middle), STATUS_SUCCESS);
    ASSERT_EQ(IoCreateDevice(&s->drv, sizeof(void*), nullptr, 0x22, 0, FALSE, &s->top), STATUS_SUCCESS);
    // The extension was created with room for exactly this one pointer.
    for (PDEVICE_OBJECT d : {s->bottom, s->middle, s->top}) *(Stack3**)d->DeviceExtension = s;
    IoAttachDeviceToDeviceStack(s->middle, s->bottom);
    // Attaching goes to the highest device already on the stack, so naming the bottom still puts
    // this one above the middle. The stack size is then 1 + 1 + 1 = 3, one location per driver.
    IoAttachDeviceToDeviceStack(s->top, s->bottom);
    EXPECT_EQ(s->top->StackSize, 3);
}

// IoDetachDevice takes the lower device of a pair: the first call removes the top from the middle,
// the second the middle from the bottom. Devices are deleted only once nothing is attached.
void Teardown(Stack3* s)
{
    IoDetachDevice(s->middle);
    IoDetachDevice(s->bottom);
    IoDeleteDevice(s->top);
    IoDeleteDevice(s->middle);
    IoDeleteDevice(s->bottom);
}

// A request as a program would send it; returns the dispatch status.
NTSTATUS Send(Stack3* s, KEVENT* ev, IO_STATUS_BLOCK* iosb, PIRP* out)
{
    // Final completion fills iosb, sets ev and frees the request. Both must outlive it, and after
    // an inline completion the pointer stored in out no longer refers to a live request.
    PIRP irp = IoBuildDeviceIoControlRequest(0x220003, s->top, nullptr, 0, nullptr, 0, TRUE, ev, iosb);
    *out = irp;
    return IoCallDriver(s->top, irp);
}

// One row per path: the bottom's mode and the middle's routine going in, then the dispatch status
// and Information value expected.
struct Walk {
    const char* name;
    BottomMode mode;
    PIO_COMPLETION_ROUTINE routine;
    NTSTATUS dispatch;
    ULONG_PTR info;
};

TEST(WdmIrp, CompletionWalksRoutinesWithPendingPropagationAndReentry)
{
    const Walk table[] = {
        {"inline", BottomComplete, MiddleRoutine, STATUS_SUCCESS, 0},
        {"pending", BottomPendLater, MiddleRoutine, STATUS_PENDING, 0},
        {"re-entrant inline", BottomComplete, ReentrantRoutine, STATUS_SUCCESS, 7},
        {"re-entrant pending", BottomPendLater, ReentrantRoutine, STATUS_PENDING, 7},
    };
    for (const Walk& w : table) {
        SCOPED_TRACE(w.name);
        Stack3 s;
        Build(&s);
        g_mode = w.mode;
        g_middleRoutine = w.routine;
        g_routineCalls = 0;
        g_held = nullptr;
        KEVENT ev;
        KeInitializeEvent(&ev, NotificationEvent, FALSE);
        // Starts as pending, so a later STATUS_SUCCESS shows that completion wrote it.
        IO_STATUS_BLOCK iosb = {STATUS_PENDING, 0};
        PIRP irp;
        EXPECT_EQ(Send(&s, &ev, &iosb, &irp), w.dispatch);
        // Only the pending rows get here. No routine may have run before the held request is
        // completed.
        if (g_held) {
            EXPECT_EQ(g_routineCalls, 0);
            g_held->IoStatus.Status = STATUS_SUCCESS;
            IoCompleteRequest(g_held, 0);
        }
        EXPECT_EQ(KeWaitForSingleObject(&ev, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
        EXPECT_EQ(g_routineCalls, 1);
        EXPECT_EQ(iosb.Status, STATUS_SUCCESS);
        EXPECT_EQ(iosb.Information, w.info);
        // ReentrantRoutine does not record the flag, so it is compared for MiddleRoutine alone.
        if (w.routine == MiddleRoutine) {
            EXPECT_EQ(g_sawPending, w.mode == BottomPendLater);
        }
        Teardown(&s);
    }
}

TEST(WdmIrp, MisusedRequestsAreViolations)
{
    Violations v;
    Stack3 s;
    Build(&s);
    g_middleRoutine = MiddleRoutine;
    KEVENT ev;
    IO_STATUS_BLOCK iosb;
    PIRP irp;

    KeInitializeEvent(&ev, NotificationEvent, FALSE);
    g_mode = BottomPendNoMark;
    Send(&s, &ev, &iosb, &irp);
    g_held->IoStatus.Status = STATUS_SUCCESS;
    IoCompleteRequest(g_held, 0);
    EXPECT_TRUE(v.Saw("not marked pending"));

    g_seen.clear();
    KeInitializeEvent(&ev, NotificationEvent, FALSE);
    g_mode = BottomWrongStatus;
    Send(&s, &ev, &iosb, &irp);
    EXPECT_TRUE(v.Saw("returned for a request completed with 0xC0000001"));

    // The counterpart of the first case: the request is held the same way but marked, so no report
    // may appear. The record must be empty beforehand for that check to mean anything.
    g_seen.clear();
    KeInitializeEvent(&ev, NotificationEvent, FALSE);
    g_mode = BottomPendLater;
    Send(&s, &ev, &iosb, &irp);
    PIRP held = g_held;
    held->IoStatus.Status = STATUS_SUCCESS;
    IoCompleteRequest(held, 0);
    EXPECT_TRUE(g_seen.empty());
    Teardown(&s);
}

TEST(WdmIrp, DoubleCompletionAndUseAfterCompletionAreViolations)
{
    Violations v;
    PIRP irp = IoAllocateIrp(1, FALSE);
    // Completing a request that is not inside any driver.
    IoCompleteRequest(irp, 0);
    EXPECT_TRUE(v.Saw("completed twice"));
    IoFreeIrp(irp);
    // A built request is freed at its final completion; sending it again is caught.
    g_seen.clear();
    Stack3 s;
    Build(&s);
    g_mode = BottomComplete;
    g_middleRoutine = MiddleRoutine;
    KEVENT ev;
    KeInitializeEvent(&ev, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb;
    PIRP built = IoBuildDeviceIoControlRequest(0x220003, s.top, nullptr, 0, nullptr, 0, TRUE, &ev, &iosb);
    built->ActiveCalls++;  // keep the memory so the check can be shown without a real use after free
    IoCallDriver(s.top, built);
    // The bottom driver already completed this request during IoCallDriver, so this second
    // completion must be reported.
    IoCompleteRequest(built, 0);
    EXPECT_TRUE(v.Saw("completed or freed already"));
    built->ActiveCalls--;
    KvIrpRelease(built);
    Teardown(&s);
}

// A cancel routine is entered with the cancel spin lock held and has to release it, using the
// level saved in the request.
VOID TestCancel(PDEVICE_OBJECT, PIRP irp)
{
    IoReleaseCancelSpinLock(irp->CancelIrql);
    g_routineCalls++;
}

TEST(WdmIrp, CancelIsTrueOnlyWhenACancelRoutineRan)
{
    PIRP irp = IoAllocateIrp(2, FALSE);
    g_routineCalls = 0;
    // With no routine set the answer is FALSE, yet the request is still flagged as cancelled. The
    // flag is cleared below so that the second attempt starts fresh.
    EXPECT_FALSE(IoCancelIrp(irp));
    EXPECT_TRUE(irp->Cancel.load());
    irp->Cancel = FALSE;
    IoSetCancelRoutine(irp, TestCancel);
    EXPECT_TRUE(IoCancelIrp(irp));
    EXPECT_EQ(g_routineCalls, 1);
    // Cancelling took the routine out before running it, so none is left to return.
    EXPECT_EQ(IoSetCancelRoutine(irp, nullptr), nullptr);
    IoFreeIrp(irp);
}

TEST(WdmMdl, PartialDescriptorsStayInsideTheirSource)
{
    Violations v;
    unsigned char buf[600];
    PIRP irp = IoAllocateIrp(1, FALSE);
    PMDL whole = IoAllocateMdl(buf, sizeof buf, FALSE, FALSE, nullptr);
    // Passing the request links the new descriptor to it as its MdlAddress.
    PMDL part = IoAllocateMdl(buf, sizeof buf, FALSE, FALSE, irp);
    EXPECT_EQ(irp->MdlAddress, part);
    // 512 + 88 = 600 ends exactly at the end of the source; the 89 bytes tried below reach one
    // byte past it.
    IoBuildPartialMdl(whole, part, buf + 512, 88);
    EXPECT_EQ(MmGetMdlVirtualAddress(part), buf + 512);
    EXPECT_EQ(MmGetMdlByteCount(part), 88u);
    EXPECT_TRUE(g_seen.empty());
    IoBuildPartialMdl(whole, part, buf + 512, 89);
    EXPECT_TRUE(v.Saw("outside the source"));
    IoFreeMdl(part);
    IoFreeMdl(whole);
    IoFreeIrp(irp);
}

}  // namespace
