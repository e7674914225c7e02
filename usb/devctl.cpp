// Device control of KVCUSBP: the configuration descriptor as read from the
// device, device reset through the parent port, and pipe reset.
#include "usb/usbdev.h"

// Sends an internal device control to the bus with one argument and waits for it.
static NTSTATUS CallBus(PDEVICE_OBJECT fdo, ULONG code, PVOID argument)
{
    USBDEV* dev = DevOf(fdo);
    KEVENT ev;
    IO_STATUS_BLOCK iosb = {STATUS_SUCCESS, 0};
    KeInitializeEvent(&ev, NotificationEvent, FALSE);
    PIRP irp = IoBuildDeviceIoControlRequest(code, dev->LowerDevice, nullptr, 0, nullptr, 0, TRUE, &ev, &iosb);
    if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
    IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = argument;
    NTSTATUS s = IoCallDriver(dev->LowerDevice, irp);
    if (s == STATUS_PENDING) {
        KeWaitForSingleObject(&ev, Executive, KernelMode, FALSE, nullptr);
        s = iosb.Status;
    }
    return s;
}

NTSTATUS GetPortStatus(PDEVICE_OBJECT fdo, PULONG status)
{
    *status = 0;
    return CallBus(fdo, IOCTL_INTERNAL_USB_GET_PORT_STATUS, status);
}

NTSTATUS ResetParentPort(PDEVICE_OBJECT fdo) { return CallBus(fdo, IOCTL_INTERNAL_USB_RESET_PORT, nullptr); }

NTSTATUS ResetDevice(PDEVICE_OBJECT fdo)
{
    ULONG port;
    NTSTATUS s = GetPortStatus(fdo, &port);
    if (!NT_SUCCESS(s)) return s;
    if ((port & USBD_PORT_CONNECTED) && !(port & USBD_PORT_ENABLED)) return ResetParentPort(fdo);
    return s;
}

NTSTATUS ResetPipe(PDEVICE_OBJECT fdo, PUSBD_PIPE_INFORMATION pipe)
{
    PURB urb = AllocateUrb(sizeof(URB_PIPE_REQUEST));
    if (!urb) return STATUS_INSUFFICIENT_RESOURCES;
    urb->UrbPipeRequest.Hdr.Length = sizeof(URB_PIPE_REQUEST);
    urb->UrbPipeRequest.Hdr.Function = URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL;
    urb->UrbPipeRequest.PipeHandle = pipe->PipeHandle;
    NTSTATUS s = SubmitUrbSync(fdo, urb);
    ExFreePool(urb);
    return s;
}

// Copies the configuration descriptor read at start into the request's
// buffer, under the lock a restart takes to replace it; *copied: its length.
static NTSTATUS CopyConfiguration(USBDEV* dev, PIRP irp, ULONG outLength, ULONG_PTR* copied)
{
    *copied = 0;
    NTSTATUS s = STATUS_SUCCESS;
    KIRQL old;
    KeAcquireSpinLock(&dev->ConfigLock, &old);
    // Only the bytes the device sent, never past them.
    ULONG n = dev->ConfigurationLength;
    if (!dev->ConfigurationDescriptor)
        s = STATUS_DEVICE_DATA_ERROR;
    else if (outLength < n || !irp->AssociatedIrp.SystemBuffer)
        s = STATUS_INVALID_PARAMETER;
    else {
        RtlCopyMemory(irp->AssociatedIrp.SystemBuffer, dev->ConfigurationDescriptor, n);
        *copied = n;
    }
    KeReleaseSpinLock(&dev->ConfigLock, old);
    return s;
}

NTSTATUS DispatchDeviceControl(PDEVICE_OBJECT fdo, PIRP irp)
{
    USBDEV* dev = DevOf(fdo);
    IncrementIoCount(fdo);
    PIO_STACK_LOCATION loc = IoGetCurrentIrpStackLocation(irp);
    NTSTATUS s = STATUS_SUCCESS;
    ULONG_PTR info = 0;
    if (!CanAcceptIo(fdo)) {
        s = STATUS_DELETE_PENDING;
    } else {
        switch (loc->Parameters.DeviceIoControl.IoControlCode) {
        case IOCTL_KVUSB_GET_CONFIG_DESCRIPTOR:
            s = CopyConfiguration(dev, irp, loc->Parameters.DeviceIoControl.OutputBufferLength, &info);
            break;
        case IOCTL_KVUSB_RESET_DEVICE:
            s = ResetDevice(fdo);
            break;
        case IOCTL_KVUSB_RESET_PIPE: {
            USBD_PIPE_INFORMATION pipe;
            s = PipeOfFile(fdo, loc->FileObject, &pipe) ? ResetPipe(fdo, &pipe) : STATUS_INVALID_PARAMETER;
            break;
        }
        default:
            s = STATUS_INVALID_PARAMETER;
        }
    }
    CompleteRequest(irp, s, info);
    DecrementIoCount(fdo);
    return s;
}
