// Power of KVCUSBP: system and device set-power requests, wait-wake, and the
// self-suspend that powers the plotter down while no pipe is open.
#include "usb/usbdev.h"

static NTSTATUS PassPowerDown(USBDEV* dev, PIRP irp)
{
    PoStartNextPowerIrp(irp);
    IoCopyCurrentIrpStackLocationToNext(irp);
    return PoCallDriver(dev->LowerDevice, irp);
}

BOOLEAN RecordDevicePowerState(PDEVICE_OBJECT fdo, ULONG state)
{
    if (state == PowerDeviceD0) return TRUE;
    if (state >= PowerDeviceD1 && state <= PowerDeviceD3) DevOf(fdo)->DevicePowerState = state;
    return FALSE;
}

NTSTATUS DevicePowerUpComplete(PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    PDEVICE_OBJECT fdo = (PDEVICE_OBJECT)context;
    if (irp->PendingReturned) IoMarkIrpPending(irp);
    // A power-up that failed below keeps its status and leaves the state as it was.
    if (NT_SUCCESS(irp->IoStatus.Status)) DevOf(fdo)->DevicePowerState = PowerDeviceD0;
    DecrementIoCount(fdo);
    return STATUS_SUCCESS;
}

NTSTATUS SystemPowerRequestComplete(PDEVICE_OBJECT, UCHAR, POWER_STATE, PVOID context, PIO_STATUS_BLOCK iosb)
{
    PDEVICE_OBJECT fdo = (PDEVICE_OBJECT)context;
    USBDEV* dev = DevOf(fdo);
    PIRP held = dev->PendingSystemPowerIrp.exchange(nullptr);
    if (held) PassPowerDown(dev, held);
    DecrementIoCount(fdo);
    return iosb->Status;
}

// Waits on SelfPowerEvent until done() holds. Only a new request clears the
// event (before it is asked for), never a waiter: a waiter that cleared it
// could wipe the set another waiter is about to see. A set left from an
// earlier change only turns the loop until the next request clears it.
template <typename Done> static VOID WaitSelfPower(USBDEV* dev, Done done)
{
    while (!done()) KeWaitForSingleObject(&dev->SelfPowerEvent, Executive, KernelMode, FALSE, nullptr);
}

NTSTATUS SelfPowerRequestComplete(PDEVICE_OBJECT, UCHAR, POWER_STATE, PVOID context, PIO_STATUS_BLOCK iosb)
{
    PDEVICE_OBJECT fdo = (PDEVICE_OBJECT)context;
    USBDEV* dev = DevOf(fdo);
    dev->SelfPowerStatus = iosb->Status;
    dev->SelfPowerDone = dev->SelfPowerTicket.load();
    dev->SelfPowerBusy = FALSE;
    KeSetEvent(&dev->SelfPowerEvent, IO_NO_INCREMENT, FALSE);
    DecrementIoCount(fdo);
    return iosb->Status;
}

// Asks for a device power state; waits for a power-up, not for a power-down.
// STATUS_DEVICE_BUSY: another self-requested change is still running.
NTSTATUS RequestDevicePowerState(PDEVICE_OBJECT fdo, ULONG state)
{
    USBDEV* dev = DevOf(fdo);
    if (state == dev->DevicePowerState) return STATUS_SUCCESS;
    UCHAR idle = FALSE;
    if (!dev->SelfPowerBusy.compare_exchange_strong(idle, TRUE)) return STATUS_DEVICE_BUSY;
    if (state != PowerDeviceD0 && InterlockedRead(&dev->OpenPipes) != 0) {
        // A pipe was opened since the suspend was decided on; its resume saw
        // no change in progress and relies on the device staying up.
        dev->SelfPowerBusy = FALSE;
        KeSetEvent(&dev->SelfPowerEvent, IO_NO_INCREMENT, FALSE);
        return STATUS_SUCCESS;
    }
    IncrementIoCount(fdo);
    ULONG ticket = ++dev->SelfPowerTicket;
    KeClearEvent(&dev->SelfPowerEvent);  // before asking: the answer may come at once
    POWER_STATE ps;
    ps.DeviceState = (DEVICE_POWER_STATE)state;
    NTSTATUS s = PoRequestPowerIrp(dev->PhysicalDevice, IRP_MN_SET_POWER, ps, SelfPowerRequestComplete, fdo, nullptr);
    if (s != STATUS_PENDING) {
        // Not issued: nothing will call back, so give back what was taken.
        dev->SelfPowerDone = ticket;
        dev->SelfPowerBusy = FALSE;
        KeSetEvent(&dev->SelfPowerEvent, IO_NO_INCREMENT, FALSE);
        DecrementIoCount(fdo);
        return s;
    }
    if (state != PowerDeviceD0) return STATUS_SUCCESS;
    WaitSelfPower(dev, [dev, ticket] { return dev->SelfPowerDone.load() >= ticket; });
    return dev->SelfPowerStatus;
}

NTSTATUS SelfSuspendOrResume(PDEVICE_OBJECT fdo, BOOLEAN suspend)
{
    USBDEV* dev = DevOf(fdo);
    for (int tries = 0; tries < MAX_SELF_POWER_TRIES; tries++) {
        if (!CanAcceptIo(fdo)) return STATUS_DELETE_PENDING;
        if (dev->PendingSystemPowerIrp.load()) return STATUS_SUCCESS;
        if (dev->SelfPowerBusy) {
            if (suspend) return STATUS_SUCCESS;
            // A power-down is on its way: let it pass, then power up again.
            WaitSelfPower(dev, [dev] { return !dev->SelfPowerBusy.load(); });
            continue;
        }
        LONG open = InterlockedRead(&dev->OpenPipes);
        if (suspend ? open != 0 : open == 0) return STATUS_SUCCESS;
        ULONG ss = dev->SuspendState;
        if (ss < PowerDeviceD1 || ss > PowerDeviceD3) return STATUS_SUCCESS;
        NTSTATUS s = RequestDevicePowerState(fdo, suspend ? ss : (ULONG)PowerDeviceD0);
        if (s != STATUS_DEVICE_BUSY) return s;
        if (suspend) return STATUS_SUCCESS;
    }
    return STATUS_DEVICE_BUSY;
}

static NTSTATUS HandleWaitWake(PDEVICE_OBJECT fdo, PIRP irp)
{
    USBDEV* dev = DevOf(fdo);
    ULONG wake = dev->Capabilities.DeviceWake;
    dev->SuspendState = wake;
    ULONG now = dev->DevicePowerState;
    if (now == PowerDeviceD0 || now < wake) {
        PoStartNextPowerIrp(irp);
        CompleteRequest(irp, STATUS_INVALID_DEVICE_STATE, 0);
        DecrementIoCount(fdo);
        return STATUS_INVALID_DEVICE_STATE;
    }
    dev->WaitWakeArmed = TRUE;
    AdjustIdleExtra(fdo, 1);  // an armed wait-wake does not keep a query remove waiting
    KEVENT ev;
    KeInitializeEvent(&ev, NotificationEvent, FALSE);
    PoStartNextPowerIrp(irp);
    IoCopyCurrentIrpStackLocationToNext(irp);
    IoSetCompletionRoutine(irp, SignalEventCompletion, &ev, TRUE, TRUE, TRUE);
    if (PoCallDriver(dev->LowerDevice, irp) == STATUS_PENDING)
        KeWaitForSingleObject(&ev, Executive, KernelMode, FALSE, nullptr);
    AdjustIdleExtra(fdo, -1);
    SelfSuspendOrResume(fdo, FALSE);
    dev->WaitWakeArmed = FALSE;
    NTSTATUS s = irp->IoStatus.Status;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    DecrementIoCount(fdo);
    return s;
}

static NTSTATUS HandleSystemPower(PDEVICE_OBJECT fdo, PIRP irp, SYSTEM_POWER_STATE sys)
{
    USBDEV* dev = DevOf(fdo);
    ULONG want = PowerDeviceD0;
    if (sys != PowerSystemWorking) {
        want = PowerDeviceD3;
        if (dev->WaitWakeArmed && sys > PowerSystemUnspecified && sys < PowerSystemMaximum)
            want = dev->Capabilities.DeviceState[sys];
    }
    if (want == dev->DevicePowerState) {
        NTSTATUS s = PassPowerDown(dev, irp);
        DecrementIoCount(fdo);
        return s;
    }
    // Held until the device request is done; its count stays taken till then.
    IoMarkIrpPending(irp);
    dev->PendingSystemPowerIrp = irp;
    POWER_STATE ps;
    ps.DeviceState = (DEVICE_POWER_STATE)want;
    NTSTATUS s = PoRequestPowerIrp(dev->PhysicalDevice, IRP_MN_SET_POWER, ps, SystemPowerRequestComplete, fdo, nullptr);
    if (s != STATUS_PENDING) {
        // No device request: the system request travels on by itself.
        PIRP held = dev->PendingSystemPowerIrp.exchange(nullptr);
        if (held) PassPowerDown(dev, held);
        DecrementIoCount(fdo);
    }
    return STATUS_PENDING;
}

NTSTATUS DispatchPower(PDEVICE_OBJECT fdo, PIRP irp)
{
    USBDEV* dev = DevOf(fdo);
    PIO_STACK_LOCATION loc = IoGetCurrentIrpStackLocation(irp);
    IncrementIoCount(fdo);
    if (loc->MinorFunction == IRP_MN_WAIT_WAKE) return HandleWaitWake(fdo, irp);
    if (loc->MinorFunction == IRP_MN_SET_POWER) {
        if (loc->Parameters.Power.Type == SystemPowerState)
            return HandleSystemPower(fdo, irp, loc->Parameters.Power.State.SystemState);
        if (RecordDevicePowerState(fdo, loc->Parameters.Power.State.DeviceState)) {
            PoStartNextPowerIrp(irp);
            IoCopyCurrentIrpStackLocationToNext(irp);
            IoSetCompletionRoutine(irp, DevicePowerUpComplete, fdo, TRUE, TRUE, TRUE);
            return PoCallDriver(dev->LowerDevice, irp);
        }
    }
    NTSTATUS s = PassPowerDown(dev, irp);
    DecrementIoCount(fdo);
    return s;
}
