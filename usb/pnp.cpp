// Plug and play of KVCUSBP: start, stop and removal with their queries and
// cancellations, surprise removal, and aborting the open pipes.
#include "usb/usbdev.h"

std::atomic<ULONG> QueryRemoveIdleWaitMs{QUERY_REMOVE_IDLE_WAIT_MS};

// Copies the request's location down and sends it to the lower device.
static NTSTATUS PassDown(USBDEV* dev, PIRP irp)
{
    IoCopyCurrentIrpStackLocationToNext(irp);
    return IoCallDriver(dev->LowerDevice, irp);
}

static NTSTATUS SkipDown(PDEVICE_OBJECT fdo, PIRP irp)
{
    IoSkipCurrentIrpStackLocation(irp);
    NTSTATUS s = IoCallDriver(DevOf(fdo)->LowerDevice, irp);
    DecrementIoCount(fdo);
    return s;
}

static NTSTATUS HandleStart(PDEVICE_OBJECT fdo, PIRP irp)
{
    USBDEV* dev = DevOf(fdo);
    KEVENT ev;
    KeInitializeEvent(&ev, NotificationEvent, FALSE);
    IoCopyCurrentIrpStackLocationToNext(irp);
    IoSetCompletionRoutine(irp, SignalEventCompletion, &ev, TRUE, TRUE, TRUE);
    if (IoCallDriver(dev->LowerDevice, irp) == STATUS_PENDING)
        KeWaitForSingleObject(&ev, Executive, KernelMode, FALSE, nullptr);
    NTSTATUS s = irp->IoStatus.Status;
    if (NT_SUCCESS(s)) s = StartDevice(fdo);
    CompleteRequest(irp, s, 0);
    DecrementIoCount(fdo);
    return s;
}

// Refuses new work and waits, a bounded time, for the requests in progress.
// A device still busy then (a read it never answers) keeps working: the
// query fails, so the device is not removed, and its requests stay as they are.
static NTSTATUS HandleQueryRemove(PDEVICE_OBJECT fdo, PIRP irp)
{
    USBDEV* dev = DevOf(fdo);
    dev->RemovePending = TRUE;
    // Wait for the other requests only: this one's count is given back meanwhile.
    DecrementIoCount(fdo);
    LARGE_INTEGER timeout;
    timeout.QuadPart = -(LONGLONG)QueryRemoveIdleWaitMs.load() * 10000;  // relative, in 100 ns units
    NTSTATUS waited = KeWaitForSingleObject(&dev->IdleIoEvent, Executive, KernelMode, FALSE, &timeout);
    IncrementIoCount(fdo);
    if (waited == STATUS_TIMEOUT) {
        dev->RemovePending = FALSE;
        CompleteRequest(irp, STATUS_DEVICE_BUSY, 0);
        DecrementIoCount(fdo);
        return STATUS_DEVICE_BUSY;
    }
    irp->IoStatus.Status = STATUS_SUCCESS;
    NTSTATUS s = PassDown(dev, irp);
    DecrementIoCount(fdo);
    return s;
}

static NTSTATUS HandleRemove(PDEVICE_OBJECT fdo, PIRP irp)
{
    USBDEV* dev = DevOf(fdo);
    DecrementIoCount(fdo);  // the device's own count (after a surprise removal: the count it kept)
    dev->Removed = TRUE;
    CancelPendingStages(fdo);
    AbortOpenPipes(fdo);
    irp->IoStatus.Status = STATUS_SUCCESS;
    PDEVICE_OBJECT lower = dev->LowerDevice;
    NTSTATUS s = PassDown(dev, irp);
    DecrementIoCount(fdo);
    KeWaitForSingleObject(&dev->RemoveDoneEvent, Executive, KernelMode, FALSE, nullptr);
    RemoveDevice(fdo);
    IoDetachDevice(lower);
    IoDeleteDevice(fdo);
    return s;
}

static NTSTATUS HandleStop(PDEVICE_OBJECT fdo, PIRP irp)
{
    USBDEV* dev = DevOf(fdo);
    CancelPendingStages(fdo);
    NTSTATUS s = StopDevice(fdo);
    if (!NT_SUCCESS(s)) {
        CompleteRequest(irp, s, 0);
    } else {
        irp->IoStatus.Status = STATUS_SUCCESS;
        s = PassDown(dev, irp);
    }
    DecrementIoCount(fdo);
    return s;
}

static NTSTATUS HandleQueryStop(PDEVICE_OBJECT fdo, PIRP irp)
{
    USBDEV* dev = DevOf(fdo);
    KIRQL old;
    KeAcquireSpinLock(&dev->StageLock, &old);
    LONG outstanding = dev->StagesOutstanding;
    KeReleaseSpinLock(&dev->StageLock, old);
    NTSTATUS s;
    if (outstanding != 0) {
        s = CompleteRequest(irp, STATUS_UNSUCCESSFUL, 0);
    } else {
        dev->StopPending = TRUE;
        irp->IoStatus.Status = STATUS_SUCCESS;
        s = PassDown(dev, irp);
    }
    DecrementIoCount(fdo);
    return s;
}

NTSTATUS DispatchPnp(PDEVICE_OBJECT fdo, PIRP irp)
{
    USBDEV* dev = DevOf(fdo);
    UCHAR minor = IoGetCurrentIrpStackLocation(irp)->MinorFunction;
    IncrementIoCount(fdo);
    BOOLEAN configured = dev->Configured;
    NTSTATUS s;
    switch (minor) {
    case IRP_MN_START_DEVICE:
        return HandleStart(fdo, irp);
    case IRP_MN_QUERY_REMOVE_DEVICE:
        if (!configured) return SkipDown(fdo, irp);
        return HandleQueryRemove(fdo, irp);
    case IRP_MN_REMOVE_DEVICE:
        return HandleRemove(fdo, irp);
    case IRP_MN_CANCEL_REMOVE_DEVICE:
        if (!configured) return SkipDown(fdo, irp);
        dev->RemovePending = FALSE;
        irp->IoStatus.Status = STATUS_SUCCESS;
        s = PassDown(dev, irp);
        DecrementIoCount(fdo);
        return s;
    case IRP_MN_STOP_DEVICE:
        return HandleStop(fdo, irp);
    case IRP_MN_QUERY_STOP_DEVICE:
        if (!configured) return SkipDown(fdo, irp);
        return HandleQueryStop(fdo, irp);
    case IRP_MN_CANCEL_STOP_DEVICE:
        if (!configured) return SkipDown(fdo, irp);
        dev->StopPending = FALSE;
        irp->IoStatus.Status = STATUS_SUCCESS;
        s = PassDown(dev, irp);
        DecrementIoCount(fdo);
        return s;
    case IRP_MN_SURPRISE_REMOVAL:
        DecrementIoCount(fdo);  // the device's own count; this request's count stays taken
        dev->Removed = TRUE;
        CancelPendingStages(fdo);
        AbortOpenPipes(fdo);
        irp->IoStatus.Status = STATUS_SUCCESS;
        return PassDown(dev, irp);
    default:
        s = PassDown(dev, irp);
        DecrementIoCount(fdo);
        return s;
    }
}

NTSTATUS AbortOpenPipes(PDEVICE_OBJECT fdo)
{
    USBDEV* dev = DevOf(fdo);
    NTSTATUS s = STATUS_SUCCESS;
    for (ULONG i = 0;; i++) {
        // Closes may run meanwhile: read the flag and the handle under the lock.
        KIRQL old;
        KeAcquireSpinLock(&dev->IoUseLock, &old);
        BOOLEAN more = dev->InterfaceInfo && i < dev->PipeCount;
        BOOLEAN open = more && dev->PipeOpenFlags[i];
        USBD_PIPE_HANDLE handle = open ? UsbPipeAt(dev->InterfaceInfo, i)->PipeHandle : nullptr;
        KeReleaseSpinLock(&dev->IoUseLock, old);
        if (!more) break;
        if (!open) continue;
        PURB urb = AllocateUrb(sizeof(URB_PIPE_REQUEST));
        if (!urb) return STATUS_INSUFFICIENT_RESOURCES;
        urb->UrbPipeRequest.Hdr.Length = sizeof(URB_PIPE_REQUEST);
        urb->UrbPipeRequest.Hdr.Function = URB_FUNCTION_ABORT_PIPE;
        urb->UrbPipeRequest.PipeHandle = handle;
        s = SubmitUrbSync(fdo, urb);
        ExFreePool(urb);
        if (!NT_SUCCESS(s)) return s;
        KeAcquireSpinLock(&dev->IoUseLock, &old);
        if (dev->PipeOpenCounts && i < dev->PipeCount) {
            __atomic_sub_fetch(&dev->OpenPipes, (LONG)dev->PipeOpenCounts[i], __ATOMIC_SEQ_CST);
            dev->PipeOpenCounts[i] = 0;
            dev->PipeOpenFlags[i] = 0;
        }
        KeReleaseSpinLock(&dev->IoUseLock, old);
    }
    return s;
}
