// Configuration of a KVCUSBP device: reading the device and configuration
// descriptors (checked before use: they come from the device), selecting the
// first interface with every pipe's transfer size set to the stage size,
// unconfiguring at stop, freeing at removal, and synchronous USB requests.
#include "usb/usbdev.h"

// Takes a USB device into its configured state and out again, through requests that block until
// the lower driver has finished them. StartDevice reads the device descriptor, then
// ConfigureDevice reads the configuration descriptor, has SelectInterface check and select it, and
// puts it in place. The pipe tables are swapped under IoUseLock and the configuration descriptor
// with its length under ConfigLock; the memory replaced is freed after the lock is released.
// StopDevice only deselects the configuration, so the tables live on for a later start, while
// RemoveDevice frees everything.
PURB AllocateUrb(ULONG size)
{
    // Never smaller than the whole URB union, so every member may be accessed; a select request
    // with many pipes can need more. The zero fill leaves fields the callers don't set at 0 or
    // null.
    ULONG n = size > sizeof(URB) ? size : (ULONG)sizeof(URB);
    PURB urb = (PURB)ExAllocatePoolWithTag(NonPagedPool, n, USBDEV_POOL_TAG);
    if (urb) RtlZeroMemory(urb, n);
    return urb;
}

// Must run where the thread may block. The event and status block live on this stack, so the
// function can't return while the request is pending. The URB stays the caller's to free.
NTSTATUS SubmitUrbSync(PDEVICE_OBJECT fdo, PURB urb)
{
    USBDEV* dev = DevOf(fdo);
    KEVENT ev;
    IO_STATUS_BLOCK iosb = {STATUS_SUCCESS, 0};
    KeInitializeEvent(&ev, NotificationEvent, FALSE);
    // The I/O manager frees an IRP built this way when it completes, so it is not freed here. TRUE
    // makes it an internal device control.
    PIRP irp = IoBuildDeviceIoControlRequest(IOCTL_INTERNAL_USB_SUBMIT_URB, dev->LowerDevice, nullptr, 0, nullptr, 0,
                                             TRUE, &ev, &iosb);
    if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
    // The internal USB control takes its URB in the next driver's stack location, which is why the
    // buffers above are null.
    IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = urb;
    NTSTATUS s = IoCallDriver(dev->LowerDevice, irp);
    // The status block is read only after a wait; otherwise the call's own return value is already
    // the final status.
    if (s == STATUS_PENDING) {
        KeWaitForSingleObject(&ev, Executive, KernelMode, FALSE, nullptr);
        s = iosb.Status;
    }
    return s;
}

// Reads a descriptor into buffer; *read receives the bytes the device sent.
static NTSTATUS ReadDescriptor(PDEVICE_OBJECT fdo, UCHAR type, PVOID buffer, ULONG length, ULONG* read)
{
    *read = 0;
    PURB urb = AllocateUrb(sizeof(URB_CONTROL_DESCRIPTOR_REQUEST));
    if (!urb) return STATUS_INSUFFICIENT_RESOURCES;
    URB_CONTROL_DESCRIPTOR_REQUEST* r = &urb->UrbControlDescriptorRequest;
    r->Hdr.Length = sizeof *r;
    r->Hdr.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
    r->TransferBuffer = buffer;
    r->TransferBufferLength = length;
    r->DescriptorType = type;
    r->Index = 0;
    NTSTATUS s = SubmitUrbSync(fdo, urb);
    // The bus driver writes the transferred count back into the URB. The cap keeps callers from
    // parsing beyond their buffer.
    if (NT_SUCCESS(s)) *read = r->TransferBufferLength < length ? r->TransferBufferLength : length;
    ExFreePool(urb);
    return s;
}

NTSTATUS StartDevice(PDEVICE_OBJECT fdo)
{
    USBDEV* dev = DevOf(fdo);
    if (dev->DeviceDescriptor) ExFreePool(dev->DeviceDescriptor);  // left from an earlier start
    dev->DeviceDescriptor = nullptr;
    USB_DEVICE_DESCRIPTOR* dd =
        (USB_DEVICE_DESCRIPTOR*)ExAllocatePoolWithTag(NonPagedPool, sizeof(USB_DEVICE_DESCRIPTOR), USBDEV_POOL_TAG);
    if (!dd) return STATUS_INSUFFICIENT_RESOURCES;
    RtlZeroMemory(dd, sizeof *dd);
    ULONG read;
    NTSTATUS s = ReadDescriptor(fdo, USB_DEVICE_DESCRIPTOR_TYPE, dd, sizeof *dd, &read);
    if (!NT_SUCCESS(s)) {
        ExFreePool(dd);
        return s;
    }
    dev->DeviceDescriptor = dd;
    s = ConfigureDevice(fdo);
    if (NT_SUCCESS(s)) dev->Configured = TRUE;
    return s;
}

// The total length is little-endian in bytes 2 and 3: 0x20 and 0x01 give 0x0120, or 288. With
// fewer than 4 bytes read the result is 0, which the minimum length check in ReadConfiguration
// refuses.
static USHORT TotalLength(const UCHAR* cfg, ULONG read) { return read >= 4 ? (USHORT)(cfg[2] | (cfg[3] << 8)) : 0; }

// Puts a configuration descriptor (or none) in place under ConfigLock and
// frees the one it replaces once no reader can be copying it.
static VOID InstallConfiguration(USBDEV* dev, UCHAR* cfg, ULONG length)
{
    KIRQL old;
    // Pointer and length change together, so CopyConfiguration, which holds the same lock while
    // copying, can't pair one descriptor with the other's length.
    KeAcquireSpinLock(&dev->ConfigLock, &old);
    PUSB_CONFIGURATION_DESCRIPTOR prev = dev->ConfigurationDescriptor;
    dev->ConfigurationDescriptor = (PUSB_CONFIGURATION_DESCRIPTOR)cfg;
    dev->ConfigurationLength = length;
    KeReleaseSpinLock(&dev->ConfigLock, old);
    if (prev) ExFreePool(prev);
}

// Reads the configuration descriptor into a new buffer; on success *out holds
// it and *total its total length, every byte of which was read.
static NTSTATUS ReadConfiguration(PDEVICE_OBJECT fdo, UCHAR** out, ULONG* total)
{
    *out = nullptr;
    *total = 0;
    ULONG size = CONFIG_READ_SIZE;
    UCHAR* buf = (UCHAR*)ExAllocatePoolWithTag(NonPagedPool, size, USBDEV_POOL_TAG);
    if (!buf) return STATUS_INSUFFICIENT_RESOURCES;
    RtlZeroMemory(buf, size);
    ULONG read;
    NTSTATUS s = ReadDescriptor(fdo, USB_CONFIGURATION_DESCRIPTOR_TYPE, buf, size, &read);
    // A second read is made only when the header arrived whole and declares more than the first
    // buffer holds.
    if (NT_SUCCESS(s) && read >= sizeof(USB_CONFIGURATION_DESCRIPTOR) && TotalLength(buf, read) > size) {
        size = TotalLength(buf, read);
        ExFreePool(buf);
        buf = (UCHAR*)ExAllocatePoolWithTag(NonPagedPool, size, USBDEV_POOL_TAG);
        if (!buf) return STATUS_INSUFFICIENT_RESOURCES;
        RtlZeroMemory(buf, size);
        s = ReadDescriptor(fdo, USB_CONFIGURATION_DESCRIPTOR_TYPE, buf, size, &read);
    }
    if (NT_SUCCESS(s) && read == 0) s = STATUS_DEVICE_DATA_ERROR;  // nothing to parse
    if (!NT_SUCCESS(s)) {
        ExFreePool(buf);
        return s;
    }
    // The descriptor must hold its whole total length in the bytes that were
    // read: a device that claims more than it sent is not configured.
    ULONG length = TotalLength(buf, read);
    // The length is taken from the latest read, as a second answer may differ from the first. With
    // 32 bytes read, a declared 32 passes and a declared 64 is refused.
    if (length < sizeof(USB_CONFIGURATION_DESCRIPTOR) || length > read) {
        ExFreePool(buf);
        return STATUS_DEVICE_DATA_ERROR;
    }
    *out = buf;
    *total = length;
    return STATUS_SUCCESS;
}

// The descriptor of an earlier start stays in place, and readable, until the
// new one has been read and selected; a start that fails leaves none.
NTSTATUS ConfigureDevice(PDEVICE_OBJECT fdo)
{
    USBDEV* dev = DevOf(fdo);
    UCHAR* buf;
    ULONG total;
    NTSTATUS s = ReadConfiguration(fdo, &buf, &total);
    if (NT_SUCCESS(s)) s = SelectInterface(fdo, (PUSB_CONFIGURATION_DESCRIPTOR)buf);
    if (!NT_SUCCESS(s)) {
        if (buf) ExFreePool(buf);
        buf = nullptr;
        total = 0;
    }
    // Runs on success and failure alike. On success the device block takes ownership of buf; on
    // failure null and 0 replace the earlier descriptor.
    InstallConfiguration(dev, buf, total);
    return s;
}

// Walks the descriptors by their length bytes and counts the endpoints of the first interface.
// Lengths 9, 9, 7, 7 put descriptors at offsets 0, 9, 18 and 25 and give 2 endpoints. *iface
// points into cfg, so it is valid only as long as that buffer. TRUE with a null *iface means a
// well-formed descriptor without an interface.
BOOLEAN ParseConfiguration(const UCHAR* cfg, ULONG length, const USB_INTERFACE_DESCRIPTOR** iface, ULONG* endpoints)
{
    *iface = nullptr;
    *endpoints = 0;
    if (length < sizeof(USB_CONFIGURATION_DESCRIPTOR) || cfg[0] < sizeof(USB_CONFIGURATION_DESCRIPTOR) ||
        cfg[1] != USB_CONFIGURATION_DESCRIPTOR_TYPE)
        return FALSE;
    BOOLEAN counting = FALSE;
    for (ULONG off = 0; off < length;) {
        ULONG bl = cfg[off];
        // A length below 2 would leave no type byte, and 0 would never advance the loop. Since off
        // is below length, the subtraction can't wrap.
        if (length - off < 2 || bl < 2 || bl > length - off) return FALSE;
        UCHAR type = cfg[off + 1];
        if (type == USB_INTERFACE_DESCRIPTOR_TYPE) {
            if (bl < sizeof(USB_INTERFACE_DESCRIPTOR)) return FALSE;
            // A second interface descriptor, an alternate setting included, ends the counting for
            // good.
            counting = *iface == nullptr;
            if (counting) *iface = (const USB_INTERFACE_DESCRIPTOR*)(cfg + off);
        } else if (type == USB_ENDPOINT_DESCRIPTOR_TYPE && counting) {
            if (bl < sizeof(USB_ENDPOINT_DESCRIPTOR)) return FALSE;
            (*endpoints)++;
        }
        off += bl;
    }
    return TRUE;
}

// Moves the new interface's records in, keeping the open counts of pipes that still exist.
static VOID InstallInterface(USBDEV* dev, PUSBD_INTERFACE_INFORMATION info, PUCHAR flags, PULONG counts, ULONG n)
{
    KIRQL old;
    KeAcquireSpinLock(&dev->IoUseLock, &old);
    PUSBD_INTERFACE_INFORMATION oldInfo = dev->InterfaceInfo;
    PUCHAR oldFlags = dev->PipeOpenFlags;
    PULONG oldCounts = dev->PipeOpenCounts;
    LONG open = 0;
    // Counts carry over by pipe index. Old counts 2, 0, 1 with n = 2 become 2, 0, the flags 1, 0,
    // and OpenPipes 2.
    for (ULONG i = 0; i < n && oldCounts && i < dev->PipeCount; i++) {
        counts[i] = oldCounts[i];
        flags[i] = counts[i] > 0;
        open += (LONG)counts[i];
    }
    dev->InterfaceInfo = info;
    dev->PipeOpenFlags = flags;
    dev->PipeOpenCounts = counts;
    dev->PipeCount = n;
    InterlockedExchange(&dev->OpenPipes, open);
    KeReleaseSpinLock(&dev->IoUseLock, old);
    if (oldInfo) ExFreePool(oldInfo);
    if (oldFlags) ExFreePool(oldFlags);
    if (oldCounts) ExFreePool(oldCounts);
}

// cd holds every byte of its total length (ConfigureDevice checked it).
NTSTATUS SelectInterface(PDEVICE_OBJECT fdo, PUSB_CONFIGURATION_DESCRIPTOR cd)
{
    USBDEV* dev = DevOf(fdo);
    const USB_INTERFACE_DESCRIPTOR* ifd;
    ULONG found;
    ULONG total = TotalLength((const UCHAR*)cd, sizeof(USB_CONFIGURATION_DESCRIPTOR));
    if (!ParseConfiguration((const UCHAR*)cd, total, &ifd, &found)) return STATUS_DEVICE_DATA_ERROR;
    if (!ifd) return STATUS_INSUFFICIENT_RESOURCES;
    ULONG n = ifd->bNumEndpoints;
    // The interface may not claim more endpoints than descriptors were found for it, nor more than
    // the limit the sizes below are built on.
    if (n > MAX_INTERFACE_ENDPOINTS || n > found) return STATUS_DEVICE_DATA_ERROR;
    ULONG size = UsbSelectConfigurationSize(n);
    PURB urb = AllocateUrb(size);
    PUCHAR flags = (PUCHAR)ExAllocatePoolWithTag(NonPagedPool, n ? n : 1, USBDEV_POOL_TAG);
    PULONG counts = (PULONG)ExAllocatePoolWithTag(NonPagedPool, (n ? n : 1) * sizeof(ULONG), USBDEV_POOL_TAG);
    PUSBD_INTERFACE_INFORMATION info =
        (PUSBD_INTERFACE_INFORMATION)ExAllocatePoolWithTag(NonPagedPool, UsbInterfaceInfoSize(n), USBDEV_POOL_TAG);
    NTSTATUS s = STATUS_INSUFFICIENT_RESOURCES;
    // Every allocation is made before the request is sent, so once the device has accepted the
    // configuration, no shortage of memory can keep its tables from being installed.
    if (urb && flags && counts && info) {
        RtlZeroMemory(flags, n ? n : 1);
        RtlZeroMemory(counts, (n ? n : 1) * sizeof(ULONG));
        URB_SELECT_CONFIGURATION* sel = &urb->UrbSelectConfiguration;
        sel->Hdr.Length = (USHORT)size;
        sel->Hdr.Function = URB_FUNCTION_SELECT_CONFIGURATION;
        sel->ConfigurationDescriptor = cd;
        sel->Interface.Length = (USHORT)UsbInterfaceInfoSize(n);
        sel->Interface.InterfaceNumber = ifd->bInterfaceNumber;
        sel->Interface.AlternateSetting = ifd->bAlternateSetting;
        sel->Interface.NumberOfPipes = n;
        // Set before submitting, because the bus driver reads it when it opens the pipes.
        for (ULONG i = 0; i < n; i++) UsbPipeAt(&sel->Interface, i)->MaximumTransferSize = dev->MaxStageSize;
        s = SubmitUrbSync(fdo, urb);
        if (NT_SUCCESS(s)) {
            dev->ConfigurationHandle = sel->ConfigurationHandle;
            // Copied only now, since the bus driver fills in the pipe handles while handling the
            // request; the URB itself is freed below.
            RtlCopyMemory(info, &sel->Interface, UsbInterfaceInfoSize(n));
            InstallInterface(dev, info, flags, counts, n);
            // The device block owns these three now; the nulls keep the shared cleanup below from
            // freeing them.
            info = nullptr;
            flags = nullptr;
            counts = nullptr;
        }
    }
    if (urb) ExFreePool(urb);
    if (flags) ExFreePool(flags);
    if (counts) ExFreePool(counts);
    if (info) ExFreePool(info);
    return s;
}

NTSTATUS StopDevice(PDEVICE_OBJECT fdo)
{
    USBDEV* dev = DevOf(fdo);
    PURB urb = AllocateUrb(sizeof(URB_SELECT_CONFIGURATION));
    NTSTATUS s = STATUS_INSUFFICIENT_RESOURCES;
    if (urb) {
        urb->UrbSelectConfiguration.Hdr.Length = sizeof(URB_SELECT_CONFIGURATION);
        urb->UrbSelectConfiguration.Hdr.Function = URB_FUNCTION_SELECT_CONFIGURATION;
        // A null descriptor asks the bus driver to put the device into its unconfigured state.
        urb->UrbSelectConfiguration.ConfigurationDescriptor = nullptr;
        s = SubmitUrbSync(fdo, urb);
        ExFreePool(urb);
        if (NT_SUCCESS(s)) dev->Configured = FALSE;
    }
    // Cleared even when the request failed, whereas Configured stays set in that case.
    dev->StopPending = FALSE;
    return s;
}

NTSTATUS RemoveDevice(PDEVICE_OBJECT fdo)
{
    USBDEV* dev = DevOf(fdo);
    if (dev->InterfaceLink.Buffer) {
        // The interface is disabled while its link name still exists, as the call needs that name.
        IoSetDeviceInterfaceState(&dev->InterfaceLink, FALSE);
        RtlFreeUnicodeString(&dev->InterfaceLink);
    }
    KIRQL old;
    // Pointers and PipeCount are cleared in one step, so a holder of the lock sees either the full
    // tables or none.
    KeAcquireSpinLock(&dev->IoUseLock, &old);
    PUSBD_INTERFACE_INFORMATION info = dev->InterfaceInfo;
    PUCHAR flags = dev->PipeOpenFlags;
    PULONG counts = dev->PipeOpenCounts;
    dev->InterfaceInfo = nullptr;
    dev->PipeOpenFlags = nullptr;
    dev->PipeOpenCounts = nullptr;
    dev->PipeCount = 0;
    KeReleaseSpinLock(&dev->IoUseLock, old);
    if (info) ExFreePool(info);
    if (flags) ExFreePool(flags);
    if (counts) ExFreePool(counts);
    if (dev->DeviceDescriptor) ExFreePool(dev->DeviceDescriptor);
    dev->DeviceDescriptor = nullptr;
    InstallConfiguration(dev, nullptr, 0);
    KeAcquireSpinLock(&dev->StageLock, &old);
    STAGE_TABLE* table = dev->StageTable;
    dev->StageTable = nullptr;
    KeReleaseSpinLock(&dev->StageLock, old);
    if (table) ExFreePool(table);
    return STATUS_SUCCESS;
}
