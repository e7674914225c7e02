// Requests of the stand-in I/O manager: allocation, stack locations, sending
// down, completion with the completion routines walked upward (pending
// propagation, "more processing required", re-entry), cancellation, and the
// checks that abort a test on a request misused by a driver.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

#include "platform/ledger.h"
#include "platform/wdm/wdmint.h"

namespace {

// IoCallDriver steps CurrentLocation down and runs a dispatch routine; IoCompleteRequest steps it
// up again through the completion routines until FinishIrp hands the result to the sender. Each
// stack location has a matching entry in Levels, where both directions leave notes under this
// lock, so marks and statuses can be compared whichever side gets there first. ActiveCalls keeps a
// released request allocated until the last IoCallDriver on it has returned. KvWdmViolation may
// return, so code after a report still has to cope with the bad state.
std::mutex g_lock;  // guards the live set and deferred frees
std::set<PIRP> g_live;
KSPIN_LOCK g_cancelLock;

long LiveIrps(char* desc, size_t cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    size_t used = 0;
    for (PIRP irp : g_live) {
        // Stops the text while there is still room for a whole entry: with cb 64, nothing is added
        // once used reaches 40. The returned count still covers the full set.
        if (used + 24 >= cb) break;
        int w = std::snprintf(desc + used, cb - used, "kind%u/%d ", irp->Kind, (int)irp->StackCount);
        if (w > 0) used += (size_t)w;
    }
    return (long)g_live.size();
}

void ResetIrps()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_live.clear();  // leaked requests of a failed test stay allocated
}

KvLedgerAutoRegister g_register("wdm requests", LiveIrps, ResetIrps);

// Takes g_lock itself, so it must be called without it. The object was constructed in calloc
// memory, hence the explicit destructor call before free.
void DestroyIrp(PIRP irp)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_live.erase(irp);
    }
    std::free(irp->Stack);
    std::free(irp->Levels);
    irp->~IRP();
    std::free(irp);
}

// Runs the sender's side of the final completion.
void FinishIrp(PIRP irp)
{
    if (irp->IoStatus.Status == STATUS_PENDING) KvWdmViolation("request completed with STATUS_PENDING");
    // A driver's own request has no sender to report to. One of its completion routines has to
    // stop the walk with STATUS_MORE_PROCESSING_REQUIRED; arriving here means none did.
    if (irp->Kind == KvIrpDriver) {
        KvWdmViolation("a request allocated by a driver was completed past its top location");
        return;
    }
    // The sender filled the highest location, which is the last array entry: index 2 for a
    // StackCount of 3.
    PIO_STACK_LOCATION first = &irp->Stack[irp->StackCount - 1];
    if (irp->Kind == KvIrpPower) {
        irp->Magic = KV_MAGIC_IRP_DONE;
        // The callback gets a pointer to this local copy, valid only during the call. The request
        // itself is released right after it.
        IO_STATUS_BLOCK iosb = irp->IoStatus;
        POWER_STATE st = first->Parameters.Power.State;
        PREQUEST_POWER_COMPLETE cb = irp->PowerCallback;
        if (cb) cb(irp->PowerTarget, first->MinorFunction, st, irp->PowerContext, &iosb);
        KvIrpRelease(irp);
        return;
    }
    // The low two bits of a control code hold its transfer method.
    if (first->MajorFunction == IRP_MJ_DEVICE_CONTROL &&
        (first->Parameters.DeviceIoControl.IoControlCode & 3) == METHOD_BUFFERED) {
        ULONG outLen = first->Parameters.DeviceIoControl.OutputBufferLength;
        // Information is the number of bytes to copy back, so a value of 20 against an output
        // length of 16 is reported and nothing is copied.
        if (irp->IoStatus.Information > outLen) {
            KvWdmViolation("buffered device control completed with information %lu above its output length %u",
                           (unsigned long)irp->IoStatus.Information, outLen);
        } else if (irp->UserBuffer && irp->AssociatedIrp.SystemBuffer &&
                   (irp->IoStatus.Status & 0xC0000000u) != 0xC0000000u) {
            // Only error severity, with both top bits set, suppresses the copy. A warning such as
            // 0x80000005 still delivers its data.
            std::memcpy(irp->UserBuffer, irp->AssociatedIrp.SystemBuffer, irp->IoStatus.Information);
        }
    }
    irp->Magic = KV_MAGIC_IRP_DONE;
    // Written before the event is set, so a woken waiter finds the final result.
    if (irp->UserIosb) *irp->UserIosb = irp->IoStatus;
    // Read out now because KvIrpRelease below may free the request.
    PKEVENT ev = irp->UserEvent;
    if (irp->Kind == KvIrpBuilt) {
        if (irp->AssociatedIrp.SystemBuffer) ExFreePool(irp->AssociatedIrp.SystemBuffer);
        irp->AssociatedIrp.SystemBuffer = nullptr;
        KvIrpRelease(irp);
    }
    // A host request may be freed by its sender as soon as the event is set.
    if (ev) KeSetEvent(ev, 0, FALSE);
}

}  // namespace

// Returns null, after a report, for a stack size below 1. The zeroed arrays matter: they mean no
// completion routine, control flag or level note is set at the start.
PIRP KvIrpCreate(CCHAR stackSize, ULONG kind)
{
    if (stackSize < 1) {
        KvWdmViolation("request with %d stack locations", (int)stackSize);
        return nullptr;
    }
    void* mem = std::calloc(1, sizeof(IRP));
    PIRP irp = new (mem) IRP();
    irp->Stack = (IO_STACK_LOCATION*)std::calloc((size_t)stackSize, sizeof(IO_STACK_LOCATION));
    irp->Levels = (KV_IRP_LEVEL*)std::calloc((size_t)stackSize, sizeof(KV_IRP_LEVEL));
    irp->Magic = KV_MAGIC_IRP;
    irp->StackCount = stackSize;
    // Location n lives at index n - 1, and a new request stands one past the top. With stackSize 3
    // this is 4 and the pointer is Stack + 3; the first IoCallDriver makes them 3 and Stack + 2.
    irp->CurrentLocation = (CCHAR)(stackSize + 1);
    irp->Tail.Overlay.CurrentStackLocation = irp->Stack + stackSize;
    irp->Kind = kind;
    std::lock_guard<std::mutex> hold(g_lock);
    g_live.insert(irp);
    return irp;
}

// Frees the request now, or leaves that to the last IoCallDriver still running on it. ActiveCalls
// is tested under the same lock as the decrement there, so just one side destroys it. The magic
// changes at once in both cases, so later use is reported.
void KvIrpRelease(PIRP irp)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        irp->Magic = KV_MAGIC_IRP_DONE;
        if (irp->ActiveCalls.load() > 0) {
            irp->FreeRequested = TRUE;
            return;
        }
    }
    DestroyIrp(irp);
}

BOOLEAN KvIrpLive(PIRP irp, const char* what)
{
    if (!irp) {
        KvWdmViolation("%s with a null request", what);
        return FALSE;
    }
    if (irp->Magic != KV_MAGIC_IRP) {
        KvWdmViolation("%s on a request that was completed or freed already", what);
        return FALSE;
    }
    return TRUE;
}

// The KvIrpDriver kind decides how the request must end: through IoFreeIrp, not by completion past
// its top location.
PIRP IoAllocateIrp(CCHAR stackSize, BOOLEAN)
{
    if (KvWdmAllocationFails(sizeof(IRP), FALSE)) return nullptr;
    return KvIrpCreate(stackSize, KvIrpDriver);
}

VOID IoFreeIrp(PIRP irp)
{
    if (!KvIrpLive(irp, "IoFreeIrp")) return;
    if (irp->Kind != KvIrpDriver) KvWdmViolation("IoFreeIrp of a request the driver did not allocate");
    KvIrpRelease(irp);
}

VOID IoMarkIrpPending(PIRP irp)
{
    if (!KvIrpLive(irp, "IoMarkIrpPending")) return;
    // Above StackCount no driver owns a location: the request was not sent yet, or completion has
    // already left the top.
    if (irp->CurrentLocation > irp->StackCount) {
        KvWdmViolation("IoMarkIrpPending on a request outside any driver");
        return;
    }
    // Atomic because IoCallDriver may read this byte in the dispatching thread while another
    // thread marks the request.
    __atomic_fetch_or(&IoGetCurrentIrpStackLocation(irp)->Control, SL_PENDING_RETURNED, __ATOMIC_RELEASE);
}

NTSTATUS IoCallDriver(PDEVICE_OBJECT dev, PIRP irp)
{
    if (!KvIrpLive(irp, "IoCallDriver")) return STATUS_INVALID_PARAMETER;
    if (!dev || dev->Magic != KV_MAGIC_DEVICE) {
        KvWdmViolation("IoCallDriver to something that is not a device object");
        return STATUS_INVALID_PARAMETER;
    }
    // Location 1 is the lowest, at index 0; one more step would leave the array.
    if (irp->CurrentLocation <= 1) {
        KvWdmViolation("IoCallDriver without a stack location left");
        return STATUS_INVALID_PARAMETER;
    }
    irp->CurrentLocation--;
    irp->Tail.Overlay.CurrentStackLocation--;
    // Kept in a local because completion moves CurrentLocation before the dispatch routine
    // returns; the checks below must look at this level.
    int idx = irp->CurrentLocation - 1;
    PIO_STACK_LOCATION loc = irp->Tail.Overlay.CurrentStackLocation;
    loc->DeviceObject = dev;
    // Close is exempt, since a file opened earlier still has to be closed after the device is
    // deleted.
    if (dev->Deleted.load() && loc->MajorFunction != IRP_MJ_CLOSE)
        KvWdmViolation("request (major 0x%02X) sent to a deleted device object", loc->MajorFunction);
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Cleared on each send, because a driver that got the request back in its completion
        // routine may send it through the same location again.
        irp->Levels[idx].Passed = FALSE;
        irp->Levels[idx].PendingUnmarked = FALSE;
    }
    // Raised before the dispatch, which may complete and release the request before it returns.
    irp->ActiveCalls++;
    PDRIVER_DISPATCH fn = dev->DriverObject->MajorFunction[loc->MajorFunction];
    NTSTATUS s = fn ? fn(dev, irp) : STATUS_INVALID_DEVICE_REQUEST;
    // The request stays allocated until this call is over, so it can be checked.
    BOOLEAN marked = (__atomic_load_n(&irp->Stack[idx].Control, __ATOMIC_ACQUIRE) & SL_PENDING_RETURNED) != 0;
    if (!fn) KvWdmViolation("no dispatch routine for major 0x%02X", loc->MajorFunction);
    if (s == STATUS_PENDING) {
        // A completion routine may still mark it (PendingReturned); checked when completion passes here.
        if (!marked) {
            BOOLEAN late;
            {
                std::lock_guard<std::mutex> hold(g_lock);
                // Under the lock, either completion has already passed this level and the check is
                // made here, or PendingUnmarked leaves it to IoCompleteRequest. No order of the
                // two threads skips it.
                late = irp->Levels[idx].Passed;
                if (!late) irp->Levels[idx].PendingUnmarked = TRUE;
            }
            if (late && !(__atomic_load_n(&irp->Stack[idx].Control, __ATOMIC_ACQUIRE) & SL_PENDING_RETURNED))
                KvWdmViolation("STATUS_PENDING returned for a request not marked pending (major 0x%02X)",
                               irp->Stack[idx].MajorFunction);
        }
    } else {
        // Not pending: the request was completed before the call returned.
        KV_IRP_LEVEL lev;
        {
            std::lock_guard<std::mutex> hold(g_lock);
            lev = irp->Levels[idx];
        }
        if (marked) KvWdmViolation("request marked pending but 0x%08X returned", (unsigned)s);
        // Completion must have passed this level with the very status returned. A driver that
        // completes with 0xC0000001 and returns 0 ends in the second branch.
        if (!lev.Passed)
            KvWdmViolation("0x%08X returned for a request that was neither completed nor pending (major 0x%02X)",
                           (unsigned)s, irp->Stack[idx].MajorFunction);
        else if (lev.PassedStatus != s)
            KvWdmViolation("0x%08X returned for a request completed with 0x%08X (major 0x%02X minor 0x%02X)",
                           (unsigned)s, (unsigned)lev.PassedStatus, irp->Stack[idx].MajorFunction,
                           irp->Stack[idx].MinorFunction);
    }
    BOOLEAN destroy = FALSE;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Calls nest as drivers pass the request down: with three drivers the count reaches 3, and
        // falls to 0 only when the outermost call returns.
        if (--irp->ActiveCalls == 0 && irp->FreeRequested.load()) destroy = TRUE;
    }
    if (destroy) DestroyIrp(irp);
    return s;
}

// Walks from the current location to the top. A routine that returns
// STATUS_MORE_PROCESSING_REQUIRED ends the walk and keeps the request; a later call resumes from
// that driver's own location, as CurrentLocation has already moved.
VOID IoCompleteRequest(PIRP irp, CCHAR)
{
    if (!KvIrpLive(irp, "IoCompleteRequest")) return;
    if (irp->CurrentLocation > irp->StackCount) {
        KvWdmViolation("IoCompleteRequest on a request that is not inside a driver (completed twice?)");
        return;
    }
    if (irp->CancelRoutine.load()) KvWdmViolation("request completed with its cancel routine still set");
    while (irp->CurrentLocation <= irp->StackCount) {
        int k = irp->CurrentLocation - 1;
        PIO_STACK_LOCATION loc = &irp->Stack[k];
        BOOLEAN unmarked;
        {
            std::lock_guard<std::mutex> hold(g_lock);
            irp->Levels[k].Passed = TRUE;
            // Recorded level by level, because a completion routine may change the status and the
            // drivers above are then compared with the new one.
            irp->Levels[k].PassedStatus = irp->IoStatus.Status;
            unmarked = irp->Levels[k].PendingUnmarked;
        }
        if (unmarked && !(loc->Control & SL_PENDING_RETURNED))
            KvWdmViolation("STATUS_PENDING returned for a request not marked pending (major 0x%02X)",
                           loc->MajorFunction);
        // Tells the routine about to run whether the level below was marked pending, so that it
        // can mark its own location.
        irp->PendingReturned = (loc->Control & SL_PENDING_RETURNED) ? TRUE : FALSE;
        PIO_COMPLETION_ROUTINE routine = loc->CompletionRoutine;
        PVOID context = loc->Context;
        UCHAR control = loc->Control;
        // Cleared after copying and before the call: the routine may send the request down again
        // or free it, and a stale entry must not run twice.
        loc->CompletionRoutine = nullptr;
        loc->Context = nullptr;
        // A routine is stored in the location below its driver, so stepping up first makes the
        // current location that driver's own.
        irp->CurrentLocation++;
        irp->Tail.Overlay.CurrentStackLocation++;
        NTSTATUS st = irp->IoStatus.Status;
        // The cancel flag is a separate reason to call: a cancelled request runs an
        // SL_INVOKE_ON_CANCEL routine even if it completed with success.
        BOOLEAN invoke = routine && ((NT_SUCCESS(st) && (control & SL_INVOKE_ON_SUCCESS)) ||
                                     (!NT_SUCCESS(st) && (control & SL_INVOKE_ON_ERROR)) ||
                                     (irp->Cancel.load() && (control & SL_INVOKE_ON_CANCEL)));
        if (invoke) {
            // Null when the sender itself registered the routine, since it has no stack location.
            PDEVICE_OBJECT owner = irp->CurrentLocation <= irp->StackCount
                                       ? irp->Tail.Overlay.CurrentStackLocation->DeviceObject
                                       : nullptr;
            NTSTATUS r = routine(owner, irp, context);
            // The routine may have freed or resent the request, so it is not touched again here.
            if (r == STATUS_MORE_PROCESSING_REQUIRED) return;
            if (irp->Magic != KV_MAGIC_IRP) {
                KvWdmViolation("completion routine completed the request and did not return "
                               "STATUS_MORE_PROCESSING_REQUIRED (completed twice)");
                return;
            }
        } else if (irp->PendingReturned && irp->CurrentLocation <= irp->StackCount) {
            // With no routine to do it, the mark is carried up here, so a driver that just returns
            // the lower driver's STATUS_PENDING passes the check in IoCallDriver. Where a routine
            // ran, the marking is its job.
            IoMarkIrpPending(irp);
        }
    }
    FinishIrp(irp);
}

PDRIVER_CANCEL IoSetCancelRoutine(PIRP irp, PDRIVER_CANCEL routine)
{
    if (irp->Magic != KV_MAGIC_IRP) {
        KvWdmViolation("IoSetCancelRoutine on a request that was completed or freed already");
        return nullptr;
    }
    // The exchange lets only one side obtain the routine. A driver that clears its routine and
    // gets null back knows that IoCancelIrp has taken it.
    return irp->CancelRoutine.exchange(routine);
}

VOID IoAcquireCancelSpinLock(PKIRQL old) { KeAcquireSpinLock(&g_cancelLock, old); }
VOID IoReleaseCancelSpinLock(KIRQL old) { KeReleaseSpinLock(&g_cancelLock, old); }

BOOLEAN IoCancelIrp(PIRP irp)
{
    if (!irp) return FALSE;
    if (irp->Magic != KV_MAGIC_IRP) {
        // A host may cancel a request it still holds after completion.
        if (irp->Kind != KvIrpHost) KvWdmViolation("IoCancelIrp on a request that was completed or freed already");
        return FALSE;
    }
    KIRQL irql;
    IoAcquireCancelSpinLock(&irql);
    // Set before the routine is taken, so a driver that installs its routine too late can still
    // notice the cancel by testing this flag.
    irp->Cancel = TRUE;
    PDRIVER_CANCEL routine = irp->CancelRoutine.exchange(nullptr);
    if (!routine) {
        IoReleaseCancelSpinLock(irql);
        return FALSE;
    }
    // The cancel routine needs this level to pass to IoReleaseCancelSpinLock.
    irp->CancelIrql = irql;
    PDEVICE_OBJECT dev =
        irp->CurrentLocation <= irp->StackCount ? irp->Tail.Overlay.CurrentStackLocation->DeviceObject : nullptr;
    routine(dev, irp);  // releases the cancel spin lock
    return TRUE;
}

// FinishIrp frees the request and its system buffer, so the caller must not free it once sent. The
// event and status block belong to the caller and have to last until completion.
PIRP IoBuildDeviceIoControlRequest(ULONG code, PDEVICE_OBJECT dev, PVOID in, ULONG inLength, PVOID out, ULONG outLength,
                                   BOOLEAN internal, PKEVENT event, PIO_STATUS_BLOCK iosb)
{
    if (KvWdmAllocationFails(sizeof(IRP), FALSE)) return nullptr;
    PIRP irp = KvIrpCreate(dev->StackSize, KvIrpBuilt);
    if (!irp) return nullptr;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = internal ? IRP_MJ_INTERNAL_DEVICE_CONTROL : IRP_MJ_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = code;
    next->Parameters.DeviceIoControl.InputBufferLength = inLength;
    next->Parameters.DeviceIoControl.OutputBufferLength = outLength;
    next->Parameters.DeviceIoControl.Type3InputBuffer = in;
    // Internal requests and other transfer methods get no system buffer; their drivers find the
    // caller's pointers in Type3InputBuffer and UserBuffer. For 4 bytes in and 64 out, 64 are
    // allocated and the first 4 filled.
    if ((code & 3) == METHOD_BUFFERED && !internal && (inLength || outLength)) {
        ULONG n = inLength > outLength ? inLength : outLength;
        irp->AssociatedIrp.SystemBuffer = ExAllocatePoolWithTag(NonPagedPool, n, KV_TAG_PLATFORM);
        if (!irp->AssociatedIrp.SystemBuffer) {
            KvIrpRelease(irp);
            return nullptr;
        }
        if (in && inLength) std::memcpy(irp->AssociatedIrp.SystemBuffer, in, inLength);
    }
    irp->UserBuffer = out;
    irp->UserEvent = event;
    irp->UserIosb = iosb;
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    return irp;
}
