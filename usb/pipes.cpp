// Opening and closing KVCUSBP pipes: a pipe is named by the decimal number at
// the end of the name it is opened under; every open is counted per pipe.
#include "usb/usbdev.h"

static BOOLEAN IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// Pipe number from an open name (0 without digits); numbers saturate at PIPE_NUMBER_LIMIT.
ULONG PipeFlagFromFileName(PUNICODE_STRING name)
{
    LONG n = name->Buffer ? (LONG)(name->Length / sizeof(WCHAR)) : 0;
    LONG i = n - 1;
    while (i >= 1 && !IsDigit(name->Buffer[i])) i--;
    if (i < 1) return 0;
    ULONG value = 0;
    ULONG scale = 1;
    for (; i >= 1 && IsDigit(name->Buffer[i]); i--) {
        ULONG d = (ULONG)(name->Buffer[i] - u'0');
        if (d && scale >= PIPE_NUMBER_LIMIT) return PIPE_NUMBER_LIMIT;
        value += d * scale;
        if (value >= PIPE_NUMBER_LIMIT) return PIPE_NUMBER_LIMIT;
        if (scale < PIPE_NUMBER_LIMIT) scale *= 10;
    }
    return value;
}

// Copies the record of the pipe a file was opened on from the current
// interface (a restart replaces it); FALSE when the file has no pipe there.
BOOLEAN PipeOfFile(PDEVICE_OBJECT fdo, PFILE_OBJECT file, PUSBD_PIPE_INFORMATION pipe)
{
    USBDEV* dev = DevOf(fdo);
    ULONG_PTR tag = file ? (ULONG_PTR)file->FsContext : 0;
    BOOLEAN found = FALSE;
    KIRQL old;
    KeAcquireSpinLock(&dev->IoUseLock, &old);
    if (tag != 0 && dev->InterfaceInfo && tag - 1 < dev->PipeCount) {
        *pipe = *UsbPipeAt(dev->InterfaceInfo, (ULONG)(tag - 1));
        found = TRUE;
    }
    KeReleaseSpinLock(&dev->IoUseLock, old);
    return found;
}

NTSTATUS DispatchCreate(PDEVICE_OBJECT fdo, PIRP irp)
{
    USBDEV* dev = DevOf(fdo);
    IncrementIoCount(fdo);
    NTSTATUS s = STATUS_SUCCESS;
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    if (!CanAcceptIo(fdo)) {
        s = STATUS_DELETE_PENDING;
    } else {
        file->FsContext = nullptr;
        if (file->FileName.Length != 0) {
            ULONG pipe = PipeFlagFromFileName(&file->FileName);
            KIRQL old;
            KeAcquireSpinLock(&dev->IoUseLock, &old);
            if (!dev->InterfaceInfo || dev->PipeCount == 0 || pipe >= dev->PipeCount) {
                s = STATUS_INSUFFICIENT_RESOURCES;
            } else {
                dev->PipeOpenCounts[pipe]++;
                dev->PipeOpenFlags[pipe] = 1;
                InterlockedIncrement(&dev->OpenPipes);
                file->FsContext = (PVOID)(ULONG_PTR)(pipe + 1);
            }
            KeReleaseSpinLock(&dev->IoUseLock, old);
            if (NT_SUCCESS(s)) SelfSuspendOrResume(fdo, FALSE);
        }
    }
    CompleteRequest(irp, s, 0);
    DecrementIoCount(fdo);
    return s;
}

NTSTATUS DispatchClose(PDEVICE_OBJECT fdo, PIRP irp)
{
    USBDEV* dev = DevOf(fdo);
    IncrementIoCount(fdo);
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    ULONG_PTR tag = file ? (ULONG_PTR)file->FsContext : 0;
    if (tag) {
        KIRQL old;
        KeAcquireSpinLock(&dev->IoUseLock, &old);
        // The records are gone after removal; a pipe past a new interface's end is closed already.
        if (dev->PipeOpenCounts && tag - 1 < dev->PipeCount && dev->PipeOpenCounts[tag - 1] > 0) {
            dev->PipeOpenCounts[tag - 1]--;
            dev->PipeOpenFlags[tag - 1] = dev->PipeOpenCounts[tag - 1] > 0;
            InterlockedDecrement(&dev->OpenPipes);
        }
        KeReleaseSpinLock(&dev->IoUseLock, old);
        file->FsContext = nullptr;
    }
    DecrementIoCount(fdo);
    CompleteRequest(irp, STATUS_SUCCESS, 0);
    SelfSuspendOrResume(fdo, TRUE);
    return STATUS_SUCCESS;
}
