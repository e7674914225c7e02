// Reads and writes of KVCUSBP: a request of at most one stage goes to the bus
// as it is; a longer one is cut into 256-byte stages that are all sent at
// once and completes when the last stage is back. Stages are cancelled by a
// pin protocol under StageLock so that cancelling never races their freeing.
#include "usb/usbdev.h"

PURB BuildBulkTransferUrb(PDEVICE_OBJECT, PIRP irp, PUSBD_PIPE_INFORMATION pipe, BOOLEAN read)
{
    PURB urb = AllocateUrb(sizeof(URB_BULK_OR_INTERRUPT_TRANSFER));
    if (!urb) return nullptr;
    URB_BULK_OR_INTERRUPT_TRANSFER* t = &urb->UrbBulkOrInterruptTransfer;
    t->Hdr.Length = sizeof *t;
    t->Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    t->PipeHandle = pipe->PipeHandle;
    t->TransferFlags = read ? (USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK) : USBD_SHORT_TRANSFER_OK;
    t->TransferBufferMDL = irp->MdlAddress;
    t->TransferBufferLength = irp->MdlAddress ? MmGetMdlByteCount(irp->MdlAddress) : 0;
    t->UrbLink = nullptr;
    return urb;
}

static VOID SetUrbRequest(PIRP irp, PURB urb)
{
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->MinorFunction = 0;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = urb;
}

static VOID FreeStageRequest(STAGE_RECORD* rec)
{
    if (rec->Mdl) IoFreeMdl(rec->Mdl);
    if (rec->Irp) IoFreeIrp(rec->Irp);
    rec->Mdl = nullptr;
    rec->Irp = nullptr;
}

// Under StageLock, with every sent stage back: detaches the master, packs
// read data together and works out its status and byte count.
static PIRP FinishStagesLocked(USBDEV* dev, NTSTATUS* status, ULONG* total, STAGE_TABLE** freeTable)
{
    STAGE_TABLE* table = dev->StageTable;
    PIRP master = dev->MasterIrp;
    NTSTATUS st = STATUS_SUCCESS;
    for (ULONG i = 0; i < table->Count && NT_SUCCESS(st); i++) {
        STAGE_RECORD* rec = &table->Records[i];
        if (!rec->Done || NT_SUCCESS(rec->Status)) continue;
        if (rec->Status == STATUS_CANCELLED && i > table->ShortAt) continue;  // cancelled after a short read
        st = rec->Status;
    }
    // Why sending stopped counts only when a stage was left unsent.
    if (NT_SUCCESS(st) && table->Sent < table->Count && !NT_SUCCESS(table->StopStatus)) st = table->StopStatus;
    ULONG packed = 0;
    UCHAR* base =
        master->MdlAddress ? (UCHAR*)MmGetSystemAddressForMdlSafe(master->MdlAddress, NormalPagePriority) : nullptr;
    for (ULONG i = 0; i < table->Count; i++) {
        STAGE_RECORD* rec = &table->Records[i];
        if (!rec->Done || rec->Moved == 0) continue;
        if (table->Read && base && rec->Offset != packed) RtlMoveMemory(base + packed, base + rec->Offset, rec->Moved);
        packed += rec->Moved;
    }
    *status = st;
    *total = table->Read ? packed : dev->StagedTotal;
    dev->MasterIrp = nullptr;
    dev->StageTable = nullptr;
    table->Finished = TRUE;
    *freeTable = table->CancelRefs == 0 ? table : nullptr;
    return master;
}

// Completes the master outside StageLock, after its cancel routine is taken back.
static VOID CompleteMaster(USBDEV* dev, PIRP master, NTSTATUS status, ULONG total, STAGE_TABLE* freeTable)
{
    if (freeTable) ExFreePool(freeTable);
    KIRQL ci;
    IoAcquireCancelSpinLock(&ci);
    IoSetCancelRoutine(master, nullptr);
    IoReleaseCancelSpinLock(ci);
    CompleteRequest(master, status, total);
    KeSetEvent(&dev->StagesDoneEvent, IO_NO_INCREMENT, FALSE);
}

// Cancels the live stages from index first on; wait: until the master is done.
// held: a table the caller took a canceller's reference on under StageLock
// (it may have finished meanwhile, and a new transfer's table taken its
// place); null: the device's current table.
static LONG CancelStages(PDEVICE_OBJECT fdo, STAGE_TABLE* held, ULONG first, BOOLEAN stopSending, BOOLEAN wait)
{
    USBDEV* dev = DevOf(fdo);
    UCHAR mine[MAX_STAGED_LENGTH / MAX_STAGE_SIZE] = {0};
    ULONG live = 0;
    KIRQL old;
    KeAcquireSpinLock(&dev->StageLock, &old);
    STAGE_TABLE* table = held ? held : dev->StageTable;
    if (!table) {
        KeReleaseSpinLock(&dev->StageLock, old);
        return 0;
    }
    if (stopSending) {
        table->StopSending = TRUE;
        if (NT_SUCCESS(table->StopStatus)) table->StopStatus = STATUS_CANCELLED;
    }
    if (!held) table->CancelRefs++;
    for (ULONG i = first; i < table->Count; i++) {
        STAGE_RECORD* rec = &table->Records[i];
        if (rec->Irp && !rec->Done) {
            rec->Pinned++;
            mine[i] = 1;
            live++;
        }
    }
    KeReleaseSpinLock(&dev->StageLock, old);
    LONG cancelled = 0;
    for (ULONG i = first; i < table->Count; i++)
        if (mine[i] && IoCancelIrp(table->Records[i].Irp)) cancelled++;
    KeAcquireSpinLock(&dev->StageLock, &old);
    for (ULONG i = first; i < table->Count; i++) {
        STAGE_RECORD* rec = &table->Records[i];
        if (mine[i] && --rec->Pinned == 0 && rec->Done) FreeStageRequest(rec);
    }
    BOOLEAN freeTable = --table->CancelRefs == 0 && table->Finished;
    KeReleaseSpinLock(&dev->StageLock, old);
    if (freeTable) ExFreePool(table);
    if (wait && live) KeWaitForSingleObject(&dev->StagesDoneEvent, Executive, KernelMode, FALSE, nullptr);
    return cancelled;
}

LONG CancelPendingStages(PDEVICE_OBJECT fdo) { return CancelStages(fdo, nullptr, 0, TRUE, TRUE); }

// Cancel routine of a staged master request: its stages are cancelled and it
// completes when they are all back.
static VOID MasterCancel(PDEVICE_OBJECT fdo, PIRP irp)
{
    // While the cancel spin lock is held the master cannot complete, so its
    // table is still the device's table unless its last stage is back.
    USBDEV* dev = DevOf(fdo);
    KIRQL old;
    KeAcquireSpinLock(&dev->StageLock, &old);
    STAGE_TABLE* table = dev->MasterIrp == irp ? dev->StageTable : nullptr;
    if (table) table->CancelRefs++;
    KeReleaseSpinLock(&dev->StageLock, old);
    IoReleaseCancelSpinLock(irp->CancelIrql);
    if (table) CancelStages(fdo, table, 0, TRUE, FALSE);
}

NTSTATUS StageComplete(PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    STAGE_RECORD* rec = (STAGE_RECORD*)context;
    PDEVICE_OBJECT fdo = rec->DeviceObject;
    USBDEV* dev = DevOf(fdo);
    PURB urb = rec->Urb;
    ULONG moved = urb->UrbBulkOrInterruptTransfer.TransferBufferLength;
    if (moved > rec->Size) moved = rec->Size;
    PIRP master = nullptr;
    NTSTATUS status = STATUS_SUCCESS;
    ULONG total = 0;
    STAGE_TABLE* freeTable = nullptr;
    BOOLEAN cancelLater = FALSE;
    ULONG next = rec->Index + 1;
    KIRQL old;
    KeAcquireSpinLock(&dev->StageLock, &old);
    STAGE_TABLE* table = rec->Table;
    rec->Moved = moved;
    rec->Status = irp->IoStatus.Status;
    rec->Done = TRUE;
    irp->IoStatus.Information = moved;
    dev->StagedTotal += moved;
    if (table->Read && NT_SUCCESS(rec->Status) && moved < rec->Size && rec->Index < table->ShortAt) {
        // A short packet ends the read: later stages would hold the device's next answer.
        table->ShortAt = rec->Index;
        table->StopSending = TRUE;
        cancelLater = TRUE;
    }
    if (!rec->Pinned) FreeStageRequest(rec);
    rec->Urb = nullptr;
    ExFreePool(urb);
    if (--dev->StagesOutstanding == 0)
        master = FinishStagesLocked(dev, &status, &total, &freeTable);
    else if (cancelLater)
        table->CancelRefs++;  // keeps this table for the cancel below
    KeReleaseSpinLock(&dev->StageLock, old);
    if (master)
        CompleteMaster(dev, master, status, total, freeTable);
    else if (cancelLater)
        CancelStages(fdo, table, next, FALSE, FALSE);
    DecrementIoCount(fdo);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS SingleUrbComplete(PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    PDEVICE_OBJECT fdo = (PDEVICE_OBJECT)context;
    USBDEV* dev = DevOf(fdo);
    if (irp->PendingReturned) IoMarkIrpPending(irp);
    PURB urb = (PURB)InterlockedExchangePointer((PVOID volatile*)&dev->SingleUrb, nullptr);
    // The status stays as the bus left it; the information is the bytes moved.
    irp->IoStatus.Information = urb ? urb->UrbBulkOrInterruptTransfer.TransferBufferLength : 0;
    if (urb) ExFreePool(urb);
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    DecrementIoCount(fdo);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS SingleUrbTransfer(PDEVICE_OBJECT fdo, PIRP irp, BOOLEAN read)
{
    USBDEV* dev = DevOf(fdo);
    irp->IoStatus.Information = 0;
    USBD_PIPE_INFORMATION pipe;
    if (!PipeOfFile(fdo, IoGetCurrentIrpStackLocation(irp)->FileObject, &pipe))
        return CompleteRequest(irp, STATUS_INVALID_HANDLE, 0);
    PURB urb = BuildBulkTransferUrb(fdo, irp, &pipe, read);
    if (!urb) return CompleteRequest(irp, STATUS_INSUFFICIENT_RESOURCES, 0);
    if (InterlockedCompareExchangePointer((PVOID volatile*)&dev->SingleUrb, urb, nullptr) != nullptr) {
        ExFreePool(urb);
        return CompleteRequest(irp, STATUS_DEVICE_BUSY, 0);
    }
    SetUrbRequest(irp, urb);
    IoSetCompletionRoutine(irp, SingleUrbComplete, fdo, TRUE, TRUE, TRUE);
    IncrementIoCount(fdo);
    return IoCallDriver(dev->LowerDevice, irp);
}

// Allocates and sends stage k; *sent tells whether it went to the bus.
static NTSTATUS SendStage(PDEVICE_OBJECT fdo, PIRP master, STAGE_TABLE* table, ULONG k, ULONG offset, ULONG size,
                          PUSBD_PIPE_INFORMATION pipe, BOOLEAN* sent)
{
    USBDEV* dev = DevOf(fdo);
    *sent = FALSE;
    PMDL whole = master->MdlAddress;
    PIRP sirp = IoAllocateIrp((CCHAR)(dev->LowerDevice->StackSize + 1), FALSE);
    PMDL mdl =
        sirp ? IoAllocateMdl(MmGetMdlVirtualAddress(whole), MmGetMdlByteCount(whole), FALSE, FALSE, sirp) : nullptr;
    PURB urb = nullptr;
    if (mdl) {
        IoBuildPartialMdl(whole, mdl, (UCHAR*)MmGetMdlVirtualAddress(whole) + offset, size);
        urb = BuildBulkTransferUrb(fdo, sirp, pipe, table->Read);
    }
    if (!urb) {
        if (mdl) IoFreeMdl(mdl);
        if (sirp) IoFreeIrp(sirp);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    STAGE_RECORD* rec = &table->Records[k];
    rec->Urb = urb;
    rec->DeviceObject = fdo;
    rec->Mdl = mdl;
    rec->Table = table;
    rec->Index = k;
    rec->Offset = offset;
    rec->Size = size;
    SetUrbRequest(sirp, urb);
    IoSetCompletionRoutine(sirp, StageComplete, rec, TRUE, TRUE, TRUE);
    KIRQL old;
    KeAcquireSpinLock(&dev->StageLock, &old);
    BOOLEAN stopped = table->StopSending;
    NTSTATUS stop = table->StopStatus;
    if (!stopped) {
        rec->Irp = sirp;
        table->Sent++;
    }
    KeReleaseSpinLock(&dev->StageLock, old);
    if (stopped) {
        // A short read or a cancellation came first: this stage is not needed.
        rec->Urb = nullptr;
        rec->Mdl = nullptr;
        ExFreePool(urb);
        IoFreeMdl(mdl);
        IoFreeIrp(sirp);
        return stop;
    }
    *sent = TRUE;
    IncrementIoCount(fdo);
    return IoCallDriver(dev->LowerDevice, sirp);
}

NTSTATUS StagedTransfer(PDEVICE_OBJECT fdo, PIRP irp, BOOLEAN read)
{
    USBDEV* dev = DevOf(fdo);
    irp->IoStatus.Information = 0;
    if (!CanAcceptIo(fdo)) return CompleteRequest(irp, STATUS_DELETE_PENDING, 0);
    ULONG length = irp->MdlAddress ? MmGetMdlByteCount(irp->MdlAddress) : 0;
    if (length <= dev->MaxStageSize) return SingleUrbTransfer(fdo, irp, read);
    USBD_PIPE_INFORMATION pipe;
    if (!PipeOfFile(fdo, IoGetCurrentIrpStackLocation(irp)->FileObject, &pipe))
        return CompleteRequest(irp, STATUS_INVALID_HANDLE, 0);
    if (length > MAX_STAGED_LENGTH) return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
    ULONG n = (length + dev->MaxStageSize - 1) / dev->MaxStageSize;
    SIZE_T bytes = sizeof(STAGE_TABLE) + (n + 1) * sizeof(STAGE_RECORD);
    STAGE_TABLE* table = (STAGE_TABLE*)ExAllocatePoolWithTag(NonPagedPool, bytes, USBDEV_POOL_TAG);
    if (!table) return CompleteRequest(irp, STATUS_INSUFFICIENT_RESOURCES, 0);
    RtlZeroMemory(table, bytes);
    table->Count = n;
    table->Read = read;
    table->ShortAt = n;
    table->Records = (STAGE_RECORD*)(table + 1);
    KIRQL old;
    KeAcquireSpinLock(&dev->StageLock, &old);
    BOOLEAN busy = dev->MasterIrp != nullptr;
    if (!busy) {
        dev->MasterIrp = irp;
        dev->StageTable = table;
        dev->StagedTotal = 0;
        dev->StagesOutstanding = (LONG)n + 1;  // one more while stages are being sent
    }
    KeReleaseSpinLock(&dev->StageLock, old);
    if (busy) {
        ExFreePool(table);
        return CompleteRequest(irp, STATUS_DEVICE_BUSY, 0);
    }
    KeClearEvent(&dev->StagesDoneEvent);  // before the first stage: it may complete at once

    NTSTATUS result = STATUS_SUCCESS;
    ULONG sent = 0;
    for (ULONG offset = 0; offset < length;) {
        if (!CanAcceptIo(fdo)) {
            result = STATUS_DELETE_PENDING;
            break;
        }
        ULONG size = length - offset < dev->MaxStageSize ? length - offset : dev->MaxStageSize;
        BOOLEAN wasSent;
        result = SendStage(fdo, irp, table, sent, offset, size, &pipe, &wasSent);
        if (!wasSent) break;
        sent++;
        offset += size;
        if (!NT_SUCCESS(result)) break;
    }
    if (!NT_SUCCESS(result) && result != STATUS_CANCELLED && CanAcceptIo(fdo)) {
        if (!NT_SUCCESS(ResetPipe(fdo, &pipe))) ResetDevice(fdo);
    }

    // Stages never sent, and the sender's own share, come off the count.
    PIRP master = nullptr;
    NTSTATUS status = STATUS_SUCCESS;
    ULONG total = 0;
    STAGE_TABLE* freeTable = nullptr;
    BOOLEAN cancelNow = FALSE;
    KeAcquireSpinLock(&dev->StageLock, &old);
    if (!NT_SUCCESS(result) && NT_SUCCESS(table->StopStatus)) table->StopStatus = result;
    table->StopSending = TRUE;
    dev->StagesOutstanding -= (LONG)(n - sent) + 1;
    if (sent == 0) {
        dev->MasterIrp = nullptr;
        dev->StageTable = nullptr;
        table->Finished = TRUE;
        freeTable = table->CancelRefs == 0 ? table : nullptr;
    } else if (dev->StagesOutstanding == 0) {
        master = FinishStagesLocked(dev, &status, &total, &freeTable);
    } else {
        IoMarkIrpPending(irp);
        IoSetCancelRoutine(irp, MasterCancel);
        if (irp->Cancel.load() && IoSetCancelRoutine(irp, nullptr)) {
            cancelNow = TRUE;
            table->CancelRefs++;  // the last stage may come back before the cancel below
        }
    }
    KeReleaseSpinLock(&dev->StageLock, old);

    if (sent == 0) {
        if (freeTable) ExFreePool(freeTable);
        KeSetEvent(&dev->StagesDoneEvent, IO_NO_INCREMENT, FALSE);
        return CompleteRequest(irp, result, 0);
    }
    if (master) {
        // Every stage came back before the last was sent: the request is done here.
        CompleteMaster(dev, master, status, total, freeTable);
        return status;
    }
    if (cancelNow) CancelStages(fdo, table, 0, TRUE, FALSE);
    return STATUS_PENDING;
}

NTSTATUS DispatchRead(PDEVICE_OBJECT fdo, PIRP irp)
{
    IncrementIoCount(fdo);
    NTSTATUS s = StagedTransfer(fdo, irp, TRUE);
    DecrementIoCount(fdo);
    return s;
}

NTSTATUS DispatchWrite(PDEVICE_OBJECT fdo, PIRP irp)
{
    IncrementIoCount(fdo);
    NTSTATUS s = StagedTransfer(fdo, irp, FALSE);
    DecrementIoCount(fdo);
    return s;
}
