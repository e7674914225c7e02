// Count of requests in progress on a device, with its idle and removal
// events, and the test that a device takes new work.
#include "usb/usbdev.h"

LONG IncrementIoCount(PDEVICE_OBJECT fdo)
{
    USBDEV* dev = DevOf(fdo);
    KIRQL old;
    KeAcquireSpinLock(&dev->IoUseLock, &old);
    LONG n = InterlockedIncrement(&dev->IoUseCount);
    if (n > 1 + dev->IdleExtra) KeClearEvent(&dev->IdleIoEvent);
    KeReleaseSpinLock(&dev->IoUseLock, old);
    return n;
}

// Gives a count back; the removal event is set last, as the final touch of the device.
LONG DecrementIoCount(PDEVICE_OBJECT fdo)
{
    USBDEV* dev = DevOf(fdo);
    KIRQL old;
    KeAcquireSpinLock(&dev->IoUseLock, &old);
    LONG n = InterlockedDecrement(&dev->IoUseCount);
    if (n <= 1 + dev->IdleExtra) KeSetEvent(&dev->IdleIoEvent, IO_NO_INCREMENT, FALSE);
    KeReleaseSpinLock(&dev->IoUseLock, old);
    if (n == 0) KeSetEvent(&dev->RemoveDoneEvent, IO_NO_INCREMENT, FALSE);
    return n;
}

// Leaves counts out of (delta > 0) or back in (delta < 0) the idle wait.
VOID AdjustIdleExtra(PDEVICE_OBJECT fdo, LONG delta)
{
    USBDEV* dev = DevOf(fdo);
    KIRQL old;
    KeAcquireSpinLock(&dev->IoUseLock, &old);
    dev->IdleExtra += delta;
    if (dev->IoUseCount <= 1 + dev->IdleExtra)
        KeSetEvent(&dev->IdleIoEvent, IO_NO_INCREMENT, FALSE);
    else
        KeClearEvent(&dev->IdleIoEvent);
    KeReleaseSpinLock(&dev->IoUseLock, old);
}

BOOLEAN CanAcceptIo(PDEVICE_OBJECT fdo)
{
    USBDEV* dev = DevOf(fdo);
    return dev->Configured && !dev->Removed && !dev->RemovePending && !dev->StopPending;
}

NTSTATUS CompleteRequest(PIRP irp, NTSTATUS status, ULONG_PTR information)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}
