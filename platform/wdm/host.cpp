// User-program harness of the stand-in: opens a device interface and sends
// create, read, write, device-control and close requests as the I/O manager
// does for a program (direct I/O for reads and writes, buffered device
// control), synchronously or asynchronously with cancellation.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "platform/ledger.h"
#include "platform/wdm/wdmint.h"

// Each entry point builds a request for the top device, fills the next stack location and passes
// it to Start, which sends it and keeps the dispatch answer in a request record. KvUserWait turns
// that record into the final status and frees it along with the request, so neither may be touched
// afterwards. The synchronous calls are a start followed directly by that wait. A file sits in
// g_files from a successful create until its close, and is counted in the top device's OpenFiles
// meanwhile.
struct KV_USER_FILE {
    FILE_OBJECT File;
    PDEVICE_OBJECT Top;
    std::u16string Name;
};

// The request points at Event and Iosb through UserEvent and UserIosb, so this record has to
// outlive completion. Mdl is null when there is no data to describe.
struct KV_USER_REQUEST {
    PIRP Irp;
    KEVENT Event;
    IO_STATUS_BLOCK Iosb;
    NTSTATUS Dispatch;
    PMDL Mdl;
};

namespace {

std::mutex g_lock;
std::set<KV_USER_FILE*> g_files;

long LiveFiles(char*, size_t)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return (long)g_files.size();
}

// Forgets the pointers without freeing the files, so a later KvUserClose on one of them is
// reported as not open.
void ResetFiles()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_files.clear();
}

KvLedgerAutoRegister g_register("wdm user files", LiveFiles, ResetFiles);

// Sends a request and remembers how the dispatch answered.
KV_USER_REQUEST* Start(KV_USER_FILE* file, PIRP irp, PMDL mdl)
{
    KV_USER_REQUEST* req = new KV_USER_REQUEST();
    KeInitializeEvent(&req->Event, NotificationEvent, FALSE);
    KvWdmNameEvent(&req->Event, "user request");
    req->Irp = irp;
    req->Mdl = mdl;
    // Completion writes UserIosb and then signals UserEvent, possibly before IoCallDriver returns,
    // so both are set before sending.
    irp->UserEvent = &req->Event;
    irp->UserIosb = &req->Iosb;
    irp->Tail.Overlay.OriginalFileObject = &file->File;
    IoGetNextIrpStackLocation(irp)->FileObject = &file->File;
    req->Dispatch = IoCallDriver(file->Top, irp);
    return req;
}

KV_USER_REQUEST* StartTransfer(KV_USER_FILE* file, UCHAR major, void* buffer, ULONG length)
{
    PIRP irp = KvHostIrp(file->Top, major, 0);
    PMDL mdl = nullptr;
    // A zero-length transfer carries no descriptor: MdlAddress stays null and KvUserWait has none
    // to free.
    if (length) {
        mdl = KvMdlCreate(buffer, length);
        irp->MdlAddress = mdl;
    }
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->Parameters.Read.Length = length;
    next->Parameters.Write.Length = length;
    irp->IoStatus.Status = STATUS_SUCCESS;
    return Start(file, irp, mdl);
}

}  // namespace

// The location filled here becomes the top driver's own at the first IoCallDriver. The preset
// STATUS_NOT_SUPPORTED is the result if the drivers complete the request without setting a status;
// callers that want another default overwrite it.
PIRP KvHostIrp(PDEVICE_OBJECT top, UCHAR major, UCHAR minor)
{
    PIRP irp = KvIrpCreate(top->StackSize, KvIrpHost);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = major;
    next->MinorFunction = minor;
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    return irp;
}

// Sends, waits and releases the request in one step. The result is read from the status block, not
// from the dispatch answer, so a pended request yields its final status.
NTSTATUS KvHostCall(PDEVICE_OBJECT top, PIRP irp)
{
    KEVENT ev;
    IO_STATUS_BLOCK iosb = {STATUS_PENDING, 0};
    KeInitializeEvent(&ev, NotificationEvent, FALSE);
    KvWdmNameEvent(&ev, "host request");
    irp->UserEvent = &ev;
    irp->UserIosb = &iosb;
    NTSTATUS s = IoCallDriver(top, irp);
    if (s == STATUS_PENDING && KeWaitForSingleObject(&ev, Executive, KernelMode, FALSE, nullptr) != STATUS_SUCCESS)
        return STATUS_TIMEOUT;  // the request is left to leak: the test has failed
    KvIrpRelease(irp);
    return iosb.Status;
}

NTSTATUS KvUserOpen(PUNICODE_STRING link, const WCHAR* name, KV_USER_FILE** out)
{
    *out = nullptr;
    PDEVICE_OBJECT pdo = KvInterfaceTarget(link);
    if (!pdo) return STATUS_OBJECT_NAME_NOT_FOUND;
    PDEVICE_OBJECT top = IoGetAttachedDevice(pdo);
    if (!KvDeviceLive(top)) return STATUS_NO_SUCH_DEVICE;
    KV_USER_FILE* file = new KV_USER_FILE();
    file->File.Magic = KV_MAGIC_FILE;
    file->File.DeviceObject = top;
    file->Name = name ? std::u16string(name) : std::u16string();
    // FileName borrows the storage of Name, so Name must not change while the file exists.
    file->File.FileName.Buffer = file->Name.empty() ? nullptr : file->Name.data();
    // The length is in bytes without a terminator: a name of 5 characters gives 10.
    file->File.FileName.Length = (USHORT)(file->Name.size() * sizeof(WCHAR));
    file->File.FileName.MaximumLength = file->File.FileName.Length;
    file->Top = top;
    // Counted before the create is sent, so the failure path below has to call KvDeviceFileClosed
    // just as KvUserClose does.
    top->OpenFiles++;
    PIRP irp = KvHostIrp(top, IRP_MJ_CREATE, 0);
    irp->IoStatus.Status = STATUS_SUCCESS;
    KV_USER_REQUEST* req = Start(file, irp, nullptr);
    NTSTATUS s = KvUserWait(req, nullptr);
    if (!NT_SUCCESS(s)) {
        KvDeviceFileClosed(top);
        delete file;
        return s;
    }
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_files.insert(file);
    }
    *out = file;
    return s;
}

NTSTATUS KvUserClose(KV_USER_FILE* file)
{
    {
        // Taking the file out of the set first means a second close of the same pointer is
        // reported before the pointer is dereferenced. Past this point the file is freed whatever
        // status the close request returns.
        std::lock_guard<std::mutex> hold(g_lock);
        if (!g_files.erase(file)) {
            KvWdmViolation("close of a file that is not open");
            return STATUS_INVALID_HANDLE;
        }
    }
    PIRP irp = KvHostIrp(file->Top, IRP_MJ_CLOSE, 0);
    irp->IoStatus.Status = STATUS_SUCCESS;
    KV_USER_REQUEST* req = Start(file, irp, nullptr);
    NTSTATUS s = KvUserWait(req, nullptr);
    KvDeviceFileClosed(file->Top);
    delete file;
    return s;
}

KV_USER_REQUEST* KvUserStartRead(KV_USER_FILE* file, void* buffer, ULONG length)
{
    return StartTransfer(file, IRP_MJ_READ, buffer, length);
}

KV_USER_REQUEST* KvUserStartWrite(KV_USER_FILE* file, const void* buffer, ULONG length)
{
    return StartTransfer(file, IRP_MJ_WRITE, const_cast<void*>(buffer), length);
}

BOOLEAN KvUserRequestDone(KV_USER_REQUEST* req) { return KeReadStateEvent(&req->Event) ? TRUE : FALSE; }

// TRUE means a cancel routine was called, not that the request has completed. The request still
// has to go through KvUserWait either way.
BOOLEAN KvUserCancel(KV_USER_REQUEST* req)
{
    if (KvUserRequestDone(req)) return FALSE;
    return IoCancelIrp(req->Irp);
}

NTSTATUS KvUserDispatchStatus(KV_USER_REQUEST* req) { return req->Dispatch; }

NTSTATUS KvUserWait(KV_USER_REQUEST* req, ULONG* done)
{
    // Any dispatch answer other than STATUS_PENDING means completion already ran inside
    // IoCallDriver, so Iosb is read without waiting.
    if (req->Dispatch == STATUS_PENDING &&
        KeWaitForSingleObject(&req->Event, Executive, KernelMode, FALSE, nullptr) != STATUS_SUCCESS)
        return STATUS_TIMEOUT;  // left to leak: the test has failed
    NTSTATUS s = req->Iosb.Status;
    if (done) *done = (ULONG)req->Iosb.Information;
    if (req->Mdl) IoFreeMdl(req->Mdl);
    // Pairs with the malloc in KvUserDeviceIoControl; FinishIrp frees the system buffer only for
    // requests of kind KvIrpBuilt.
    if (req->Irp->AssociatedIrp.SystemBuffer) std::free(req->Irp->AssociatedIrp.SystemBuffer);
    KvIrpRelease(req->Irp);
    delete req;
    return s;
}

NTSTATUS KvUserRead(KV_USER_FILE* file, void* buffer, ULONG length, ULONG* done)
{
    return KvUserWait(KvUserStartRead(file, buffer, length), done);
}

NTSTATUS KvUserWrite(KV_USER_FILE* file, const void* buffer, ULONG length, ULONG* done)
{
    return KvUserWait(KvUserStartWrite(file, buffer, length), done);
}

NTSTATUS KvUserDeviceIoControl(KV_USER_FILE* file, ULONG code, const void* in, ULONG inLength, void* out,
                               ULONG outLength, ULONG* done)
{
    PIRP irp = KvHostIrp(file->Top, IRP_MJ_DEVICE_CONTROL, 0);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->Parameters.DeviceIoControl.IoControlCode = code;
    next->Parameters.DeviceIoControl.InputBufferLength = inLength;
    next->Parameters.DeviceIoControl.OutputBufferLength = outLength;
    // One buffer serves both directions, so it takes the larger size. With 8 bytes in and 32 out
    // it has 32, and bytes 8 to 31 hold the fill pattern until a driver writes them.
    ULONG n = inLength > outLength ? inLength : outLength;
    if (n) {
        irp->AssociatedIrp.SystemBuffer = std::malloc(n);
        std::memset(irp->AssociatedIrp.SystemBuffer, 0xA5, n);
        if (in && inLength) std::memcpy(irp->AssociatedIrp.SystemBuffer, in, inLength);
    }
    // FinishIrp copies the output here for METHOD_BUFFERED codes; for the other methods nothing is
    // copied back.
    irp->UserBuffer = out;
    irp->IoStatus.Status = STATUS_SUCCESS;
    return KvUserWait(Start(file, irp, nullptr), done);
}
