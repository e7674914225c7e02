// Scripted USB bus: the physical device object of each scripted device, its
// request handling (descriptors, configuration, bulk transfers with per-pipe
// queues and short-packet rules, pipe and port requests, plug and play and
// power at the bottom of the stack), the bus thread, and the test controls.
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ledger.h"
#include "platform/wdm/usbbus.h"
#include "platform/wdm/wdmint.h"

namespace {

// Plays the bus driver at the bottom of a USB stack, with behaviour scripted by the test.
// BusDispatch handles a request in the call or, for a threaded device, hands internal control
// requests to ThreadLoop. Bulk transfers wait in per-pipe queues until PumpLocked finds that
// Attempt can end them, and test controls that add data or lift a hold run the pump again. Each
// device's state is guarded by its Lock. Ended requests are collected as Completion records under
// that lock and completed after it is released, because completion runs driver code that may
// submit again.
constexpr ULONG kConfigHandleBase = 0xC0F10000;
constexpr USHORT kUsbdiVersion = 0x0600;
constexpr USHORT kUsbVersion = 0x0200;
// Longer log lines are cut to 159 characters and a terminator.
constexpr size_t kLogLine = 160;

struct BusTransfer {
    PIRP Irp;
    // Kept between attempts, since an IN transfer can be filled by packets that arrive at
    // different times.
    ULONG Moved;
};

// Address, limits and the halt are set again by each configuration; OutLog, Packets and Hold
// survive it.
struct BusPipe {
    UCHAR Address;
    UCHAR Attributes;
    UCHAR Interval;
    USHORT MaxPacket;
    ULONG MaxTransfer;
    // Served strictly in order: only the front transfer is ever attempted.
    std::deque<BusTransfer> Queue;
    std::vector<UCHAR> OutLog;
    // One element is one packet on the wire; an empty vector is a zero-length packet.
    std::deque<std::vector<UCHAR>> Packets;
    BOOLEAN Halted;
    BOOLEAN Hold;
    // Successful transfers left before the stall: with 2, two succeed and the third stalls the
    // pipe.
    LONG StallAfter;  // -1: no stall planned
};

// Holds what Finish needs, so a request can be completed once it has left the queue and the lock
// is gone.
struct Completion {
    PIRP Irp;
    NTSTATUS Status;
    USBD_STATUS Usbd;
    ULONG Moved;
};

}  // namespace

struct KV_USB_DEVICE {
    KV_USB_SETUP Setup;
    PDEVICE_OBJECT Pdo;
    std::mutex Lock;
    // Wakes both the bus thread and tests waiting in KvUsbWaitQueued, so it is always signalled
    // with notify_all.
    std::condition_variable Changed;
    std::vector<std::string> Log;
    BusPipe Pipes[KV_USB_MAX_PIPES];
    ULONG PipeCount;
    BOOLEAN Configured;
    // Raised by each selection and each unconfigure; it is part of the pipe handles, so older
    // handles stop matching.
    ULONG ConfigGen;
    // Decides when the second scripted configuration descriptor takes over from the first.
    ULONG ConfigReads;
    BOOLEAN Unplugged;
    BOOLEAN Removed;
    ULONG PortStatus;
    // Counts down over valid bulk submissions; zero means no failure is planned.
    ULONG FailSubmitAt;
    NTSTATUS FailSubmitStatus;
    NTSTATUS FailPowerUp;
    DEVICE_POWER_STATE Power;
    // The one pended wait-wake request, or null. Whoever takes it must first win its cancel
    // routine.
    PIRP WaitWake;
    BOOLEAN Threaded;
    std::thread Thread;
    BOOLEAN Stop;
    // Tells the bus thread to run the pump, set by PumpNow in place of pumping in the caller.
    BOOLEAN PumpAsked;
    std::deque<PIRP> Incoming;
};

namespace {

// Guards g_devices only; the devices have their own locks.
std::mutex g_lock;
std::set<KV_USB_DEVICE*> g_devices;
DRIVER_OBJECT g_busDriver;
std::once_flag g_busOnce;

// Callers hold d->Lock, which guards the log. The attribute lets the compiler check arguments
// against the format.
void Logf(KV_USB_DEVICE* d, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Logf(KV_USB_DEVICE* d, const char* fmt, ...)
{
    char line[kLogLine];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    d->Log.push_back(line);
}

KV_USB_DEVICE* FromPdo(PDEVICE_OBJECT pdo) { return (KV_USB_DEVICE*)pdo->BusContext; }

// Generation above, index plus one in the low byte: pipe 1 of generation 3 becomes 0x302. The
// added one keeps the low byte from being zero.
PVOID PipeHandle(KV_USB_DEVICE* d, ULONG i) { return (PVOID)(uintptr_t)((d->ConfigGen << 8) | (i + 1)); }

// Pipe index of a handle in the current configuration, or -1.
LONG PipeIndex(KV_USB_DEVICE* d, PVOID h)
{
    uintptr_t v = (uintptr_t)h;
    // A handle from an earlier configuration fails here even if the same pipe index still exists.
    if (!d->Configured || (v >> 8) != d->ConfigGen) return -1;
    ULONG i = (ULONG)(v & 0xFF);
    // The low byte counts from one, so 0x302 with two pipes passes and becomes index 1, while
    // 0x303 is refused.
    if (i == 0 || i > d->PipeCount) return -1;
    return (LONG)(i - 1);
}

// Writes results into the request block before completing, since the request may be gone
// afterwards. Call it without d->Lock.
void Finish(PIRP irp, NTSTATUS status, USBD_STATUS usbd, ULONG moved)
{
    PIO_STACK_LOCATION loc = IoGetCurrentIrpStackLocation(irp);
    if (loc->MajorFunction == IRP_MJ_INTERNAL_DEVICE_CONTROL &&
        loc->Parameters.DeviceIoControl.IoControlCode == IOCTL_INTERNAL_USB_SUBMIT_URB) {
        PURB urb = (PURB)loc->Parameters.Others.Argument1;
        urb->UrbHeader.Status = usbd;
        if (urb->UrbHeader.Function == URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER)
            urb->UrbBulkOrInterruptTransfer.TransferBufferLength = moved;
    }
    irp->IoStatus.Status = status;
    // The byte count travels in the request block, not in Information.
    irp->IoStatus.Information = 0;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
}

void FinishAll(std::vector<Completion>& done)
{
    for (auto& c : done) Finish(c.Irp, c.Status, c.Usbd, c.Moved);
    done.clear();
}

// The MDL wins over the plain pointer. SubmitBulk demands an MDL for a transfer with data, so the
// pointer is reached only at length zero.
UCHAR* TransferBuffer(URB_BULK_OR_INTERRUPT_TRANSFER* t)
{
    if (t->TransferBufferMDL) return (UCHAR*)MmGetSystemAddressForMdlSafe(t->TransferBufferMDL, NormalPagePriority);
    return (UCHAR*)t->TransferBuffer;
}

// Valid only while the bus owns the request and it carries a bulk transfer block.
URB_BULK_OR_INTERRUPT_TRANSFER* BulkOf(PIRP irp)
{
    return &((PURB)IoGetCurrentIrpStackLocation(irp)->Parameters.Others.Argument1)->UrbBulkOrInterruptTransfer;
}

// Runs a transfer as far as the device allows; TRUE when it has ended.
BOOLEAN Attempt(KV_USB_DEVICE* d, BusPipe& p, BusTransfer& t, Completion* c)
{
    URB_BULK_OR_INTERRUPT_TRANSFER* u = BulkOf(t.Irp);
    // Filled in first, so that the early error returns report what an earlier attempt already
    // moved.
    c->Irp = t.Irp;
    c->Moved = t.Moved;
    // Loss of the device is tested before halt and hold, so it ends transfers on a held or stalled
    // pipe too.
    if (d->Unplugged || d->Removed) {
        c->Status = STATUS_DEVICE_NOT_CONNECTED;
        c->Usbd = USBD_STATUS_DEVICE_GONE;
        return TRUE;
    }
    if (p.Halted) {
        c->Status = STATUS_UNSUCCESSFUL;
        c->Usbd = USBD_STATUS_STALL_PID;
        return TRUE;
    }
    // A held pipe leaves the transfer queued; KvUsbHold pumps when the hold is lifted.
    if (p.Hold) return FALSE;
    if (p.StallAfter == 0) {
        p.Halted = TRUE;
        // The planned stall is used up here, so resetting the pipe does not bring it back. Until
        // that reset, Halted fails later transfers.
        p.StallAfter = -1;
        c->Status = STATUS_UNSUCCESSFUL;
        c->Usbd = USBD_STATUS_STALL_PID;
        return TRUE;
    }
    ULONG len = u->TransferBufferLength;
    UCHAR* buf = TransferBuffer(u);
    if (!(p.Address & USB_ENDPOINT_DIRECTION_IN)) {
        // Output is taken whole in one step, so an OUT transfer has no partial state.
        p.OutLog.insert(p.OutLog.end(), buf, buf + len);
        t.Moved = len;
    } else {
        BOOLEAN ended = FALSE;
        while (!ended && t.Moved < len && !p.Packets.empty()) {
            std::vector<UCHAR>& pkt = p.Packets.front();
            ULONG room = len - t.Moved;
            // With a 100-byte transfer and 64-byte packets, the first leaves room for 36 and a
            // second full one overruns. It is dropped and 64 bytes are reported.
            if (pkt.size() > room) {
                // The device sent more than the transfer can hold.
                p.Packets.pop_front();
                c->Moved = t.Moved;
                c->Status = STATUS_DEVICE_DATA_ERROR;
                c->Usbd = USBD_STATUS_BUFFER_OVERRUN;
                return TRUE;
            }
            if (!pkt.empty()) std::memcpy(buf + t.Moved, pkt.data(), pkt.size());
            t.Moved += (ULONG)pkt.size();
            // A packet below the maximum size ends the transfer: 64, 64 and 10 bytes end a
            // 512-byte transfer at 138.
            ended = pkt.size() < p.MaxPacket;
            p.Packets.pop_front();
        }
        // Full packets alone do not end a transfer with room left; it waits for more data or an
        // empty packet. A transfer of length zero ends at once and consumes nothing.
        if (!ended && t.Moved < len) return FALSE;
    }
    // Only successes count towards a planned stall.
    if (p.StallAfter > 0) p.StallAfter--;
    c->Moved = t.Moved;
    c->Status = STATUS_SUCCESS;
    c->Usbd = USBD_STATUS_SUCCESS;
    return TRUE;
}

VOID BusCancel(PDEVICE_OBJECT pdo, PIRP irp);

// Runs every queued transfer that can end now; completions are collected.
void PumpLocked(KV_USB_DEVICE* d, std::vector<Completion>& done)
{
    // Needs d->Lock held, and appends to done, which the caller finishes after unlocking.
    for (ULONG i = 0; i < d->PipeCount; i++) {
        BusPipe& p = d->Pipes[i];
        while (!p.Queue.empty()) {
            BusTransfer& t = p.Queue.front();
            // Clearing the cancel routine claims the request. On null the pipe waits here, and
            // BusCancel pumps again once it has removed the request.
            if (IoSetCancelRoutine(t.Irp, nullptr) == nullptr) break;  // its cancel routine will take it
            Completion c;
            if (Attempt(d, p, t, &c)) {
                p.Queue.pop_front();
                done.push_back(c);
                continue;
            }
            // The transfer stays queued, so it must be cancellable again.
            IoSetCancelRoutine(t.Irp, BusCancel);
            // A cancel that came while no routine was set only left the flag. If the second
            // exchange returns the routine, the request is ended here; if it returns null,
            // BusCancel is already on its way.
            if (t.Irp->Cancel.load() && IoSetCancelRoutine(t.Irp, nullptr)) {
                // Copied before the pop, because t refers to the queue's front element.
                done.push_back({t.Irp, STATUS_CANCELLED, USBD_STATUS_CANCELED, t.Moved});
                p.Queue.pop_front();
                continue;
            }
            break;
        }
    }
    d->Changed.notify_all();
}

// Ends every queued transfer of one pipe (or all pipes when pipe < 0).
void FlushLocked(KV_USB_DEVICE* d, LONG pipe, NTSTATUS st, USBD_STATUS usbd, std::vector<Completion>& done)
{
    // Walks the current PipeCount, so a new configuration must flush before it changes that count.
    for (ULONG i = 0; i < d->PipeCount; i++) {
        if (pipe >= 0 && (ULONG)pipe != i) continue;
        BusPipe& p = d->Pipes[i];
        for (auto it = p.Queue.begin(); it != p.Queue.end();) {
            // A request whose cancel routine has been taken must stay queued, or BusCancel would
            // not find it.
            if (IoSetCancelRoutine(it->Irp, nullptr) == nullptr) {
                it++;  // being cancelled
                continue;
            }
            done.push_back({it->Irp, st, usbd, it->Moved});
            it = p.Queue.erase(it);
        }
    }
}

// Runs the pump at the level of a deferred procedure call.
void PumpNow(KV_USB_DEVICE* d)
{
    std::vector<Completion> done;
    {
        std::lock_guard<std::mutex> hold(d->Lock);
        if (d->Threaded) {
            // With a bus thread, completions must come from that thread, so the caller only asks.
            d->PumpAsked = TRUE;
            d->Changed.notify_all();
            return;
        }
        PumpLocked(d, done);
    }
    KIRQL old;
    // Drivers see these completions at DISPATCH_LEVEL, as they would from a real bus driver's
    // deferred call.
    KeRaiseIrql(DISPATCH_LEVEL, &old);
    FinishAll(done);
    KeLowerIrql(old);
}

VOID BusCancel(PDEVICE_OBJECT pdo, PIRP irp)
{
    // The platform enters a cancel routine with the cancel spin lock held; it has to be released,
    // at the saved level, before the request is completed.
    IoReleaseCancelSpinLock(irp->CancelIrql);
    KV_USB_DEVICE* d = FromPdo(pdo);
    BOOLEAN found = FALSE;
    ULONG moved = 0;
    {
        std::lock_guard<std::mutex> hold(d->Lock);
        // The request may sit anywhere in any pipe's queue, not just at the front.
        for (ULONG i = 0; i < d->PipeCount && !found; i++) {
            auto& q = d->Pipes[i].Queue;
            for (auto it = q.begin(); it != q.end(); it++) {
                if (it->Irp == irp) {
                    moved = it->Moved;
                    q.erase(it);
                    found = TRUE;
                    break;
                }
            }
        }
        // Wait-wake requests share this routine but are kept outside the pipe queues.
        if (!found && d->WaitWake == irp) {
            d->WaitWake = nullptr;
            found = TRUE;
        }
        if (found) Logf(d, "CANCEL");
    }
    if (!found) {
        KvWdmViolation("bus cancel routine found no queued request");
        return;
    }
    // A power request carries no request block, so only its status is set.
    if (IoGetCurrentIrpStackLocation(irp)->MajorFunction == IRP_MJ_POWER) {
        irp->IoStatus.Status = STATUS_CANCELLED;
        IoCompleteRequest(irp, IO_NO_INCREMENT);
    } else {
        Finish(irp, STATUS_CANCELLED, USBD_STATUS_CANCELED, moved);
    }
    // PumpLocked stops at a request that is being cancelled; transfers behind it get their chance
    // now.
    PumpNow(d);
}

// Bounded walk of a configuration: the endpoints of one interface setting.
BOOLEAN ParseEndpoints(const UCHAR* cfg, ULONG len, UCHAR ifNum, UCHAR alt, KV_USB_ENDPOINT* eps, ULONG* count)
{
    *count = 0;
    // Too short to hold wTotalLength, so nothing in it can be read.
    if (len < sizeof(USB_CONFIGURATION_DESCRIPTOR)) return FALSE;
    ULONG total = cfg[2] | (cfg[3] << 8);
    // The walk is bounded by the smaller of the bytes held and the length the descriptor claims
    // for itself.
    if (total < len) len = total;
    BOOLEAN inside = FALSE, found = FALSE;
    // Two bytes must remain, because length and type are read before anything else.
    for (ULONG off = 0; off + 2 <= len;) {
        ULONG bl = cfg[off];
        // A length below two would keep the loop from moving on.
        if (bl < 2 || off + bl > len) break;  // the rest is not the device's to explain
        UCHAR type = cfg[off + 1];
        if (type == USB_INTERFACE_DESCRIPTOR_TYPE && bl >= 9) {
            // Each interface descriptor opens or closes the section, so endpoints of other
            // interfaces and settings are skipped.
            inside = cfg[off + 2] == ifNum && cfg[off + 3] == alt;
            found = found || inside;
        } else if (type == USB_ENDPOINT_DESCRIPTOR_TYPE && bl >= 7 && inside && *count < KV_USB_MAX_PIPES) {
            // The packet size is little-endian on the wire: bytes 0x40 and 0x00 give 64.
            eps[*count] = {cfg[off + 2], cfg[off + 3], (USHORT)(cfg[off + 4] | (cfg[off + 5] << 8))};
            (*count)++;
        }
        off += bl;
    }
    // TRUE for a matching setting without endpoints as well, with a count of zero.
    return found;
}

// Runs with d->Lock held. Transfers it cancels are handed back in done for the caller to finish.
NTSTATUS SelectConfiguration(KV_USB_DEVICE* d, URB_SELECT_CONFIGURATION* sel, std::vector<Completion>& done)
{
    if (!sel->ConfigurationDescriptor) {
        Logf(d, "UNCONFIGURE");
        // Flushed while the old pipes are still in force, then the generation moves on and their
        // handles die.
        FlushLocked(d, -1, STATUS_CANCELLED, USBD_STATUS_CANCELED, done);
        d->Configured = FALSE;
        d->ConfigGen++;
        return STATUS_SUCCESS;
    }
    USBD_INTERFACE_INFORMATION* info = &sel->Interface;
    ULONG n = info->NumberOfPipes;
    std::string mts;
    // Collects the requested transfer limits as a comma-separated list, so tests can check them in
    // the log.
    for (ULONG i = 0; i < n && i < KV_USB_MAX_PIPES; i++) {
        char b[16];
        std::snprintf(b, sizeof b, "%s%u", i ? "," : "", UsbPipeAt(info, i)->MaximumTransferSize);
        mts += b;
    }
    Logf(d, "SELECT_CONFIGURATION iface=%u alt=%u pipes=%u mts=%s", info->InterfaceNumber, info->AlternateSetting, n,
         mts.c_str());
    KV_USB_ENDPOINT eps[KV_USB_MAX_PIPES];
    ULONG count;
    // Once a second descriptor is scripted, selection is checked against it, regardless of how
    // many reads took place.
    const UCHAR* cfg = d->Setup.ConfigSecondLength ? d->Setup.ConfigSecond : d->Setup.Config;
    ULONG cfgLen = d->Setup.ConfigSecondLength ? d->Setup.ConfigSecondLength : d->Setup.ConfigLength;
    // Checked in full before any state changes, so a refused selection leaves the previous
    // configuration working. The pipe count and both lengths must match exactly.
    if (!ParseEndpoints(cfg, cfgLen, info->InterfaceNumber, info->AlternateSetting, eps, &count) || n != count ||
        n > KV_USB_MAX_PIPES || info->Length != UsbInterfaceInfoSize(n) ||
        sel->Hdr.Length != UsbSelectConfigurationSize(n))
        return STATUS_INVALID_PARAMETER;
    // Must come before PipeCount changes, or transfers on pipes beyond the new count would be
    // missed.
    FlushLocked(d, -1, STATUS_CANCELLED, USBD_STATUS_CANCELED, done);
    d->ConfigGen++;
    d->Configured = TRUE;
    d->PipeCount = n;
    for (ULONG i = 0; i < n; i++) {
        BusPipe& p = d->Pipes[i];
        PUSBD_PIPE_INFORMATION pi = UsbPipeAt(info, i);
        p.Address = eps[i].Address;
        p.Attributes = eps[i].Attributes;
        // An endpoint that declares zero is treated as 64 bytes, which keeps the short-packet test
        // and packet splitting meaningful.
        p.MaxPacket = eps[i].MaxPacket ? eps[i].MaxPacket : 64;
        p.MaxTransfer = pi->MaximumTransferSize;
        p.Halted = FALSE;
        p.StallAfter = -1;
        // From here on the results go back into the caller's own block.
        pi->EndpointAddress = p.Address;
        pi->MaximumPacketSize = p.MaxPacket;
        pi->Interval = 0;
        // Only interrupt endpoints are told apart; other types are reported as bulk.
        pi->PipeType = (p.Attributes & USB_ENDPOINT_TYPE_MASK) == USB_ENDPOINT_TYPE_INTERRUPT ? UsbdPipeTypeInterrupt
                                                                                              : UsbdPipeTypeBulk;
        pi->PipeHandle = PipeHandle(d, i);
    }
    info->InterfaceHandle = (PVOID)(uintptr_t)(kConfigHandleBase + 0x100 + d->ConfigGen);
    sel->ConfigurationHandle = (PVOID)(uintptr_t)(kConfigHandleBase + d->ConfigGen);
    return STATUS_SUCCESS;
}

// Runs with d->Lock held and copies at once, so it never pends.
NTSTATUS GetDescriptor(KV_USB_DEVICE* d, URB_CONTROL_DESCRIPTOR_REQUEST* r)
{
    Logf(d, "GET_DESCRIPTOR type=%u index=%u len=%u", r->DescriptorType, r->Index, r->TransferBufferLength);
    if (r->Hdr.Length != sizeof(URB_CONTROL_DESCRIPTOR_REQUEST)) return STATUS_INVALID_PARAMETER;
    const UCHAR* src = nullptr;
    ULONG have = 0;
    if (r->DescriptorType == USB_DEVICE_DESCRIPTOR_TYPE) {
        src = d->Setup.DeviceDescriptor;
        have = d->Setup.DeviceDescriptorLength;
    } else if (r->DescriptorType == USB_CONFIGURATION_DESCRIPTOR_TYPE) {
        // Counted before the planned failure is looked at, so a failed read also counts as the
        // first.
        d->ConfigReads++;
        if (d->Setup.FailConfigRead) return d->Setup.FailConfigRead;
        // The first read gets the first descriptor and later reads the second, if one is scripted.
        // A driver that reads header and body separately can thus see the two disagree.
        BOOLEAN second = d->ConfigReads > 1 && d->Setup.ConfigSecondLength;
        src = second ? d->Setup.ConfigSecond : d->Setup.Config;
        have = second ? d->Setup.ConfigSecondLength : d->Setup.ConfigLength;
    } else {
        return STATUS_INVALID_PARAMETER;
    }
    // A short buffer gets just the beginning: asking for 9 bytes returns the configuration header
    // alone.
    ULONG n = r->TransferBufferLength < have ? r->TransferBufferLength : have;
    UCHAR* buf = r->TransferBufferMDL ? (UCHAR*)MmGetSystemAddressForMdlSafe(r->TransferBufferMDL, 0)
                                      : (UCHAR*)r->TransferBuffer;
    if (n && !buf) return STATUS_INVALID_PARAMETER;
    if (n) std::memcpy(buf, src, n);
    // Tells the caller how many bytes are valid when it asked for more than the device has.
    r->TransferBufferLength = n;
    return STATUS_SUCCESS;
}

// Checks a bulk transfer and queues it; completes it when it can end at once.
NTSTATUS SubmitBulk(KV_USB_DEVICE* d, PIRP irp, URB_BULK_OR_INTERRUPT_TRANSFER* t, BOOLEAN inCall)
{
    std::vector<Completion> done;
    NTSTATUS result = STATUS_PENDING;
    {
        // A unique_lock, because the refusal path has to release it before completing the request.
        std::unique_lock<std::mutex> hold(d->Lock);
        LONG pi = PipeIndex(d, t->PipeHandle);
        // Logged before the checks, so refused transfers appear too, with pipe -1 for a bad
        // handle.
        Logf(d, "BULK pipe=%d flags=%u len=%u", (int)pi, t->TransferFlags, t->TransferBufferLength);
        NTSTATUS bad = STATUS_SUCCESS;
        USBD_STATUS usbd = USBD_STATUS_INVALID_PARAMETER;
        if (d->Unplugged || d->Removed) {
            bad = STATUS_DEVICE_NOT_CONNECTED;
            usbd = USBD_STATUS_DEVICE_GONE;
        } else if (t->Hdr.Length != sizeof(URB_BULK_OR_INTERRUPT_TRANSFER) || pi < 0) {
            bad = STATUS_INVALID_PARAMETER;
            if (pi < 0) usbd = USBD_STATUS_INVALID_PIPE_HANDLE;
        } else {
            BusPipe& p = d->Pipes[pi];
            BOOLEAN in = (p.Address & USB_ENDPOINT_DIRECTION_IN) != 0;
            ULONG mdlLen = t->TransferBufferMDL ? MmGetMdlByteCount(t->TransferBufferMDL) : 0;
            // The direction flag must agree with the endpoint, and the MDL must describe exactly
            // the transfer length, which may not exceed the limit given at selection.
            if (in != ((t->TransferFlags & USBD_TRANSFER_DIRECTION_IN) != 0) || mdlLen != t->TransferBufferLength ||
                t->TransferBufferLength > p.MaxTransfer || (t->TransferBufferLength && !t->TransferBufferMDL))
                bad = STATUS_INVALID_PARAMETER;
        }
        // Requests already refused do not advance the countdown, so with nth set to 1 the next
        // valid transfer fails.
        if (!bad && d->FailSubmitAt && --d->FailSubmitAt == 0) {
            bad = d->FailSubmitStatus;
            usbd = USBD_STATUS_ERROR;
        }
        if (bad) {
            hold.unlock();
            Finish(irp, bad, usbd, 0);
            return bad;
        }
        BusPipe& p = d->Pipes[pi];
        BusTransfer bt = {irp, 0};
        Completion c;
        // Ending in the call is allowed only with nothing queued ahead, which keeps transfers in
        // order. If Attempt moved part of the data, bt remembers it for the queue.
        if (inCall && p.Queue.empty() && Attempt(d, p, bt, &c)) {
            result = c.Status;
            done.push_back(c);
        } else {
            // Marked before the request becomes visible to others, as it may complete as soon as
            // the lock is released.
            IoMarkIrpPending(irp);
            IoSetCancelRoutine(irp, BusCancel);
            // If the exchange returns null, BusCancel already owns the request and is waiting for
            // d->Lock. It must then still be queued below so that it can be found.
            if (irp->Cancel.load() && IoSetCancelRoutine(irp, nullptr)) {
                done.push_back({irp, STATUS_CANCELLED, USBD_STATUS_CANCELED, 0});
            } else {
                p.Queue.push_back(bt);
                // The new transfer may end right here; the caller still gets STATUS_PENDING, which
                // fits the pending mark.
                PumpLocked(d, done);
            }
        }
        d->Changed.notify_all();
    }
    FinishAll(done);
    return result;
}

// Handles one internal device-control request; inCall is FALSE on the bus thread.
NTSTATUS Internal(KV_USB_DEVICE* d, PIRP irp, BOOLEAN inCall)
{
    PIO_STACK_LOCATION loc = IoGetCurrentIrpStackLocation(irp);
    ULONG code = loc->Parameters.DeviceIoControl.IoControlCode;
    if (code == IOCTL_INTERNAL_USB_SUBMIT_URB) {
        PURB urb = (PURB)loc->Parameters.Others.Argument1;
        // Branches off before the lock is taken, because SubmitBulk takes the same non-recursive
        // lock and completes the request itself.
        if (urb->UrbHeader.Function == URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER)
            return SubmitBulk(d, irp, &urb->UrbBulkOrInterruptTransfer, inCall);
    }
    std::vector<Completion> done;
    NTSTATUS st = STATUS_SUCCESS;
    USBD_STATUS usbd = USBD_STATUS_SUCCESS;
    {
        std::lock_guard<std::mutex> hold(d->Lock);
        if (code == IOCTL_INTERNAL_USB_SUBMIT_URB) {
            PURB urb = (PURB)loc->Parameters.Others.Argument1;
            // Control requests fail on a lost device without touching descriptors or
            // configuration.
            if (d->Unplugged || d->Removed) {
                Logf(d, "URB 0x%04X on a removed device", urb->UrbHeader.Function);
                st = STATUS_DEVICE_NOT_CONNECTED;
            } else {
                switch (urb->UrbHeader.Function) {
                case URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE:
                    st = GetDescriptor(d, &urb->UrbControlDescriptorRequest);
                    break;
                case URB_FUNCTION_SELECT_CONFIGURATION:
                    st = SelectConfiguration(d, &urb->UrbSelectConfiguration, done);
                    break;
                case URB_FUNCTION_ABORT_PIPE:
                case URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL: {
                    LONG pi = PipeIndex(d, urb->UrbPipeRequest.PipeHandle);
                    BOOLEAN abort = urb->UrbHeader.Function == URB_FUNCTION_ABORT_PIPE;
                    Logf(d, "%s pipe=%d", abort ? "ABORT_PIPE" : "RESET_PIPE", (int)pi);
                    if (urb->UrbHeader.Length != sizeof(URB_PIPE_REQUEST) || pi < 0) {
                        st = STATUS_INVALID_PARAMETER;
                    } else if (abort) {
                        // Ends what is queued on this pipe only; other pipes and the pipe's halt
                        // state stay as they are.
                        FlushLocked(d, pi, STATUS_CANCELLED, USBD_STATUS_CANCELED, done);
                    } else {
                        // Reset clears the halt and also drops a stall that was planned but has
                        // not happened yet.
                        d->Pipes[pi].Halted = FALSE;
                        d->Pipes[pi].StallAfter = -1;
                    }
                    break;
                }
                default:
                    Logf(d, "URB 0x%04X", urb->UrbHeader.Function);
                    st = STATUS_NOT_SUPPORTED;
                }
            }
        } else if (code == IOCTL_INTERNAL_USB_GET_PORT_STATUS) {
            Logf(d, "GET_PORT_STATUS");
            *(ULONG*)loc->Parameters.Others.Argument1 = d->PortStatus;
        } else if (code == IOCTL_INTERNAL_USB_RESET_PORT) {
            Logf(d, "RESET_PORT");
            // Only a connected port can be enabled; KvUsbUnplug clears the status, so a reset
            // after that fails.
            if (d->PortStatus & USBD_PORT_CONNECTED)
                d->PortStatus |= USBD_PORT_ENABLED;
            else
                st = STATUS_DEVICE_NOT_CONNECTED;
        } else if (code == IOCTL_INTERNAL_USB_GET_VERSION) {
            Logf(d, "GET_VERSION");
            USBD_VERSION_INFORMATION* v = (USBD_VERSION_INFORMATION*)loc->Parameters.Others.Argument1;
            if (v) *v = {kUsbdiVersion, kUsbVersion};
        } else {
            Logf(d, "IOCTL 0x%08X", code);
            st = STATUS_INVALID_DEVICE_REQUEST;
        }
        if (!NT_SUCCESS(st)) usbd = USBD_STATUS_ERROR;
        // After a flush the pump lets remaining transfers proceed, wakes waiters and adds to the
        // same list.
        if (!done.empty()) PumpLocked(d, done);
    }
    // Cancelled transfers complete before the abort or selection that ended them, so the driver
    // sees them finished when its own request returns.
    FinishAll(done);
    Finish(irp, st, usbd, 0);
    return st;
}

void ThreadLoop(KV_USB_DEVICE* d)
{
    std::unique_lock<std::mutex> hold(d->Lock);
    for (;;) {
        d->Changed.wait(hold, [d] { return d->Stop || d->PumpAsked || !d->Incoming.empty(); });
        // Requests already accepted are handled before the thread ends, because nobody else would
        // complete them.
        if (d->Stop && d->Incoming.empty()) return;
        std::deque<PIRP> work;
        // Takes the whole batch in one step, so new requests can be queued while this one runs
        // without the lock.
        work.swap(d->Incoming);
        BOOLEAN pump = d->PumpAsked;
        d->PumpAsked = FALSE;
        hold.unlock();
        KIRQL old;
        // The whole batch runs at DISPATCH_LEVEL, so completion routines must not block.
        KeRaiseIrql(DISPATCH_LEVEL, &old);
        for (PIRP irp : work) Internal(d, irp, FALSE);
        if (pump) {
            std::vector<Completion> done;
            {
                std::lock_guard<std::mutex> h(d->Lock);
                PumpLocked(d, done);
            }
            FinishAll(done);
        }
        KeLowerIrql(old);
        hold.lock();
    }
}

// Must be called without d->Lock, which the thread needs in order to leave. Without a thread the
// join is skipped.
void StopThread(KV_USB_DEVICE* d)
{
    {
        std::lock_guard<std::mutex> hold(d->Lock);
        d->Stop = TRUE;
        d->Changed.notify_all();
    }
    if (d->Thread.joinable()) d->Thread.join();
    std::lock_guard<std::mutex> hold(d->Lock);
    // Reset so that a thread started later does not stop at once.
    d->Stop = FALSE;
}

// Returns the status it was given, so a dispatch routine can complete and return in one statement
// without reading the request again.
NTSTATUS CompleteWith(PIRP irp, NTSTATUS st)
{
    irp->IoStatus.Status = st;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return st;
}

NTSTATUS BusPnp(KV_USB_DEVICE* d, PIRP irp)
{
    PIO_STACK_LOCATION loc = IoGetCurrentIrpStackLocation(irp);
    std::vector<Completion> done;
    PIRP ww = nullptr;
    // Starts from the status the request arrived with, which is what an unhandled request is
    // completed with.
    NTSTATUS st = irp->IoStatus.Status;
    {
        std::lock_guard<std::mutex> hold(d->Lock);
        if (loc->MinorFunction == IRP_MN_QUERY_CAPABILITIES && !loc->Parameters.DeviceCapabilities.Capabilities) {
            st = STATUS_INVALID_PARAMETER;
        } else if (loc->MinorFunction == IRP_MN_QUERY_CAPABILITIES) {
            PDEVICE_CAPABILITIES caps = loc->Parameters.DeviceCapabilities.Capabilities;
            // Logs what the driver sent down before it is overwritten, so a test can check how the
            // structure was initialised.
            Logf(d, "PNP 0x09 size=%u version=%u address=0x%08X ui=0x%08X status=0x%08X", caps->Size, caps->Version,
                 caps->Address, caps->UINumber, (unsigned)irp->IoStatus.Status);
            DEVICE_CAPABILITIES c = d->Setup.Capabilities;
            // Size and version belong to the caller and survive the copy of the scripted values.
            c.Size = caps->Size;
            c.Version = caps->Version;
            *caps = c;
            st = STATUS_SUCCESS;
        } else {
            Logf(d, "PNP 0x%02X", loc->MinorFunction);
            switch (loc->MinorFunction) {
            case IRP_MN_REMOVE_DEVICE:
                // Set under the same lock as the flush, so a transfer submitted afterwards is
                // refused rather than queued.
                d->Removed = TRUE;
                FlushLocked(d, -1, STATUS_DEVICE_NOT_CONNECTED, USBD_STATUS_DEVICE_GONE, done);
                // Taken only if its cancel routine can be won; otherwise BusCancel is already
                // completing it.
                if (d->WaitWake && IoSetCancelRoutine(d->WaitWake, nullptr)) {
                    ww = d->WaitWake;
                    d->WaitWake = nullptr;
                }
                st = STATUS_SUCCESS;
                break;
            case IRP_MN_START_DEVICE:
                // Lets a physical device that was removed be started and used again.
                d->Removed = FALSE;
                st = STATUS_SUCCESS;
                break;
            case IRP_MN_QUERY_REMOVE_DEVICE:
            case IRP_MN_CANCEL_REMOVE_DEVICE:
            case IRP_MN_STOP_DEVICE:
            case IRP_MN_QUERY_STOP_DEVICE:
            case IRP_MN_CANCEL_STOP_DEVICE:
            case IRP_MN_SURPRISE_REMOVAL:
                st = STATUS_SUCCESS;
                break;
            default:
                break;  // not handled: the status stays as it was
            }
        }
    }
    FinishAll(done);
    // Pended requests complete ahead of the remove itself, so nothing is left over when the remove
    // returns.
    if (ww) CompleteWith(ww, STATUS_NO_SUCH_DEVICE);
    return CompleteWith(irp, st);
}

NTSTATUS BusPower(KV_USB_DEVICE* d, PIRP irp)
{
    PIO_STACK_LOCATION loc = IoGetCurrentIrpStackLocation(irp);
    PoStartNextPowerIrp(irp);
    std::unique_lock<std::mutex> hold(d->Lock);
    if (loc->MinorFunction == IRP_MN_WAIT_WAKE) {
        Logf(d, "WAIT_WAKE");
        // Only one wait-wake may be pending on a device; a second is refused and the first stays
        // untouched.
        if (d->WaitWake || d->Removed) {
            hold.unlock();
            return CompleteWith(irp, STATUS_DEVICE_BUSY);
        }
        IoMarkIrpPending(irp);
        d->WaitWake = irp;
        IoSetCancelRoutine(irp, BusCancel);
        // The same recheck as for transfers: a cancel that came before the routine was set would
        // otherwise go unnoticed.
        if (irp->Cancel.load() && IoSetCancelRoutine(irp, nullptr)) {
            d->WaitWake = nullptr;
            hold.unlock();
            CompleteWith(irp, STATUS_CANCELLED);
        }
        d->Changed.notify_all();
        // Returned even if the request was just completed as cancelled, because it has been marked
        // pending.
        return STATUS_PENDING;
    }
    NTSTATUS st = STATUS_SUCCESS;
    if (loc->MinorFunction == IRP_MN_SET_POWER) {
        if (loc->Parameters.Power.Type == DevicePowerState) {
            DEVICE_POWER_STATE s = loc->Parameters.Power.State.DeviceState;
            // The enumeration starts with an unspecified value, so D0 is 1 and one is taken off
            // for the log. System states below work the same way.
            Logf(d, "SET_POWER D%d", (int)s - 1);
            // A planned failure leaves Power unchanged and repeats until KvUsbFailPowerUp clears
            // it with zero.
            if (s == PowerDeviceD0 && d->FailPowerUp)
                st = d->FailPowerUp;
            else
                d->Power = s;
        } else {
            Logf(d, "SET_POWER S%d", (int)loc->Parameters.Power.State.SystemState - 1);
        }
    }
    hold.unlock();
    return CompleteWith(irp, st);
}

NTSTATUS BusDispatch(PDEVICE_OBJECT pdo, PIRP irp)
{
    KV_USB_DEVICE* d = FromPdo(pdo);
    PIO_STACK_LOCATION loc = IoGetCurrentIrpStackLocation(irp);
    switch (loc->MajorFunction) {
    case IRP_MJ_INTERNAL_DEVICE_CONTROL: {
        std::unique_lock<std::mutex> hold(d->Lock);
        if (d->Threaded) {
            // Marked pending under the lock, before the bus thread can see and complete the
            // request.
            IoMarkIrpPending(irp);
            d->Incoming.push_back(irp);
            d->Changed.notify_all();
            return STATUS_PENDING;
        }
        // Internal takes the lock itself and would deadlock if it were still held.
        hold.unlock();
        return Internal(d, irp, TRUE);
    }
    case IRP_MJ_PNP:
        return BusPnp(d, irp);
    case IRP_MJ_POWER:
        return BusPower(d, irp);
    case IRP_MJ_SYSTEM_CONTROL: {
        // Passed back with the status it came with; read before completion, when the request is
        // still ours.
        NTSTATUS st = irp->IoStatus.Status;  // no data provider here
        IoCompleteRequest(irp, IO_NO_INCREMENT);
        return st;
    }
    default:
        return CompleteWith(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

void InitBusDriver()
{
    g_busDriver.Magic = KV_MAGIC_DRIVER;
    g_busDriver.DriverExtension = &g_busDriver.Extension;
    for (auto& f : g_busDriver.MajorFunction) f = BusDispatch;
}

void DestroyDevice(KV_USB_DEVICE* d)
{
    // The thread goes first, since it uses the device until it ends.
    StopThread(d);
    PDEVICE_OBJECT pdo = d->Pdo;
    KvInterfaceForget(pdo);
    if (pdo->AttachedDevice)
        KvWdmViolation("scripted device destroyed with a function device still attached");
    else
        IoDeleteDevice(pdo);
    delete d;
}

long LiveBus(char*, size_t)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return (long)g_devices.size();
}

void ResetBus()
{
    std::set<KV_USB_DEVICE*> left;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Emptied in one step, so the joins below run without g_lock.
        left.swap(g_devices);
    }
    for (KV_USB_DEVICE* d : left) StopThread(d);  // the rest is forgotten with the other ledgers
}

KvLedgerAutoRegister g_register("wdm usb devices", LiveBus, ResetBus);

}  // namespace

// Builds one configuration with one interface: 18 fixed bytes plus 7 per endpoint, so two
// endpoints give 32. Filler descriptors follow if padTo asks for more.
ULONG KvUsbBuildConfig(UCHAR* out, ULONG cb, const KV_USB_ENDPOINT* eps, ULONG count, ULONG padTo)
{
    std::vector<UCHAR> b = {9,
                            USB_CONFIGURATION_DESCRIPTOR_TYPE,
                            0,
                            0,
                            1,
                            1,
                            0,
                            0x80,
                            50,
                            9,
                            USB_INTERFACE_DESCRIPTOR_TYPE,
                            0,
                            0,
                            (UCHAR)count,
                            7,
                            1,
                            2,
                            0};
    for (ULONG i = 0; i < count; i++) {
        UCHAR e[7] = {7,
                      USB_ENDPOINT_DESCRIPTOR_TYPE,
                      eps[i].Address,
                      eps[i].Attributes,
                      (UCHAR)(eps[i].MaxPacket & 0xFF),
                      (UCHAR)(eps[i].MaxPacket >> 8),
                      0};
        b.insert(b.end(), e, e + 7);
    }
    // A descriptor needs at least two bytes, so if a single byte is missing the result stays one
    // short of padTo.
    while (b.size() + 2 <= padTo) {
        size_t left = padTo - b.size();
        // A length fits in one byte, so a filler holds at most 255. With 256 left, taking 255
        // would strand one byte; 253 leaves a valid filler of 3.
        size_t n = left > 255 ? (left - 255 >= 2 ? 255 : 253) : left;
        b.push_back((UCHAR)n);
        b.push_back(0xFF);  // vendor-specific descriptor
        for (size_t i = 2; i < n; i++) b.push_back((UCHAR)i);
    }
    // Patched in last, when the padded size is known: 32 bytes become 0x20 and 0x00.
    b[2] = (UCHAR)(b.size() & 0xFF);
    b[3] = (UCHAR)(b.size() >> 8);
    // A small buffer gets a cut copy, while the length inside still states the full size.
    ULONG n = (ULONG)b.size() < cb ? (ULONG)b.size() : cb;
    std::memcpy(out, b.data(), n);
    return n;
}

void KvUsbDefaultSetup(KV_USB_SETUP* s, const KV_USB_ENDPOINT* eps, ULONG count, ULONG padTo)
{
    // Zero switches off the planned failures and the second configuration, and leaves the device
    // without a thread.
    std::memset((void*)s, 0, sizeof *s);
    static const UCHAR dev[18] = {18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x4A, 0x0B, 0x20, 0x7E, 0x00, 0x01, 1, 2, 3, 1};
    std::memcpy(s->DeviceDescriptor, dev, sizeof dev);
    s->DeviceDescriptorLength = sizeof dev;
    s->ConfigLength = KvUsbBuildConfig(s->Config, sizeof s->Config, eps, count, padTo);
    DEVICE_CAPABILITIES& c = s->Capabilities;
    c.Size = sizeof c;
    c.Version = 1;
    c.DeviceState[PowerSystemWorking] = PowerDeviceD0;
    // Each sleeping state maps to D3, so the device loses power whenever the system leaves its
    // working state.
    for (int i = PowerSystemSleeping1; i < PowerSystemMaximum; i++) c.DeviceState[i] = PowerDeviceD3;
    c.SystemWake = PowerSystemSleeping3;
    c.DeviceWake = PowerDeviceD2;
    s->PortStatus = USBD_PORT_CONNECTED | USBD_PORT_ENABLED;
}

KV_USB_DEVICE* KvUsbCreate(const KV_USB_SETUP* setup)
{
    std::call_once(g_busOnce, InitBusDriver);
    PDEVICE_OBJECT pdo;
    if (!NT_SUCCESS(
            IoCreateDevice(&g_busDriver, 0, nullptr, FILE_DEVICE_USB, FILE_AUTOGENERATED_DEVICE_NAME, FALSE, &pdo)))
        return nullptr;
    // The parentheses zero the plain members, so counters start at zero and WaitWake at null.
    KV_USB_DEVICE* d = new KV_USB_DEVICE();
    d->Setup = *setup;
    d->Pdo = pdo;
    d->PortStatus = setup->PortStatus;
    d->Power = PowerDeviceD0;
    d->Threaded = setup->Threaded;
    // Zero would mean that the very next transfer stalls, so each pipe needs the explicit -1.
    for (auto& p : d->Pipes) p.StallAfter = -1;
    pdo->BusContext = d;
    // A device created outside a driver's entry has to clear this flag itself before others may
    // attach.
    pdo->Flags = pdo->Flags.load() & ~DO_DEVICE_INITIALIZING;
    KvInterfaceSetup(pdo, setup->LinkName, setup->FailInterface);
    if (setup->FailAttach) KvDeviceFailAttach(pdo, TRUE);
    // Started last, when the fields it reads are in place.
    if (d->Threaded) d->Thread = std::thread(ThreadLoop, d);
    std::lock_guard<std::mutex> hold(g_lock);
    g_devices.insert(d);
    return d;
}

PDEVICE_OBJECT KvUsbPdo(KV_USB_DEVICE* d) { return d->Pdo; }

void KvUsbDestroy(KV_USB_DEVICE* d)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Leaves the set first, so a reset does not stop the same device again.
        g_devices.erase(d);
    }
    DestroyDevice(d);
}

long KvUsbLog(KV_USB_DEVICE* d, char* out, size_t cb)
{
    std::lock_guard<std::mutex> hold(d->Lock);
    size_t used = 0;
    if (cb) out[0] = 0;
    for (auto& l : d->Log) {
        // Copies whole lines only. The returned count covers the full log, so a caller can tell
        // that some lines did not fit.
        if (used + l.size() + 2 > cb) break;
        std::memcpy(out + used, l.c_str(), l.size());
        used += l.size();
        out[used++] = '\n';
        out[used] = 0;
    }
    return (long)d->Log.size();
}

void KvUsbClearLog(KV_USB_DEVICE* d)
{
    std::lock_guard<std::mutex> hold(d->Lock);
    d->Log.clear();
}

long KvUsbLogCount(KV_USB_DEVICE* d, const char* prefix)
{
    std::lock_guard<std::mutex> hold(d->Lock);
    long n = 0;
    // Prefix matching lets a test count one kind of entry whatever its arguments, such as lines
    // beginning with ABORT_PIPE.
    for (auto& l : d->Log)
        if (l.compare(0, std::strlen(prefix), prefix) == 0) n++;
    return n;
}

ULONG KvUsbOutBytes(KV_USB_DEVICE* d, ULONG pipe, UCHAR* out, ULONG cb)
{
    std::lock_guard<std::mutex> hold(d->Lock);
    if (pipe >= KV_USB_MAX_PIPES) return 0;
    auto& log = d->Pipes[pipe].OutLog;
    ULONG n = (ULONG)log.size();
    // Returns the full size even if cb is smaller; passing null asks for the size alone.
    if (out) std::memcpy(out, log.data(), n < cb ? n : cb);
    return n;
}

// Splits data into packets as a device would: 130 bytes at 64 become 64, 64 and 2, and the short
// one ends the transfer.
void KvUsbQueueIn(KV_USB_DEVICE* d, ULONG pipe, const void* data, ULONG length, BOOLEAN zlp)
{
    {
        std::lock_guard<std::mutex> hold(d->Lock);
        BusPipe& p = d->Pipes[pipe];
        // Before a configuration is selected the pipe has no packet size, so 64 is assumed.
        USHORT mps = p.MaxPacket ? p.MaxPacket : 64;
        const UCHAR* b = (const UCHAR*)data;
        ULONG off = 0;
        while (off < length) {
            ULONG n = length - off < mps ? length - off : mps;
            p.Packets.emplace_back(b + off, b + off + n);
            off += n;
        }
        // 128 bytes at 64 leave no short packet, so zlp adds an empty one to end the transfer.
        // Length zero gives one empty packet whatever zlp says.
        if (length % mps == 0 && (zlp || length == 0)) p.Packets.emplace_back();
    }
    PumpNow(d);
}

// Queues exactly one packet without splitting, so a test can provoke an overrun or an early end.
void KvUsbQueuePacket(KV_USB_DEVICE* d, ULONG pipe, const void* data, ULONG length)
{
    {
        std::lock_guard<std::mutex> hold(d->Lock);
        const UCHAR* b = (const UCHAR*)data;
        d->Pipes[pipe].Packets.emplace_back(b, b + length);
    }
    PumpNow(d);
}

void KvUsbHold(KV_USB_DEVICE* d, ULONG pipe, BOOLEAN hold)
{
    {
        std::lock_guard<std::mutex> h(d->Lock);
        d->Pipes[pipe].Hold = hold;
    }
    // Only lifting the hold can let something move, so setting it needs no pump.
    if (!hold) PumpNow(d);
}

ULONG KvUsbQueued(KV_USB_DEVICE* d, ULONG pipe)
{
    std::lock_guard<std::mutex> hold(d->Lock);
    return (ULONG)d->Pipes[pipe].Queue.size();
}

BOOLEAN KvUsbWaitQueued(KV_USB_DEVICE* d, ULONG pipe, ULONG n)
{
    std::unique_lock<std::mutex> hold(d->Lock);
    if (d->Changed.wait_for(hold, std::chrono::milliseconds(KvWdmWatchdog()),
                            [&] { return d->Pipes[pipe].Queue.size() >= n; }))
        return TRUE;
    // Unlocked before reporting, so the report does not run under the device lock.
    hold.unlock();
    KvWdmViolation("watchdog: %u transfer(s) never queued on pipe %u", n, pipe);
    return FALSE;
}

// Ends the front transfer with a status chosen by the test, bypassing Attempt and with it hold,
// halt and queued packets. FALSE means nothing was queued or it is being cancelled.
BOOLEAN KvUsbCompleteNext(KV_USB_DEVICE* d, ULONG pipe, ULONG bytes, NTSTATUS status)
{
    Completion c;
    {
        std::lock_guard<std::mutex> hold(d->Lock);
        BusPipe& p = d->Pipes[pipe];
        if (p.Queue.empty() || IoSetCancelRoutine(p.Queue.front().Irp, nullptr) == nullptr) return FALSE;
        BusTransfer t = p.Queue.front();
        p.Queue.pop_front();
        URB_BULK_OR_INTERRUPT_TRANSFER* u = BulkOf(t.Irp);
        // More bytes than the transfer holds would run past its buffer.
        if (bytes > u->TransferBufferLength) bytes = u->TransferBufferLength;
        UCHAR* buf = TransferBuffer(u);
        if (p.Address & USB_ENDPOINT_DIRECTION_IN) {
            // Writes a counting pattern from 1; it wraps, so byte 255 holds 0 and byte 256 holds 1
            // again.
            for (ULONG i = 0; i < bytes; i++) buf[i] = (UCHAR)(i + 1);
        } else {
            p.OutLog.insert(p.OutLog.end(), buf, buf + bytes);
        }
        c = {t.Irp, status, NT_SUCCESS(status) ? USBD_STATUS_SUCCESS : USBD_STATUS_ERROR, bytes};
        d->Changed.notify_all();
    }
    KIRQL old;
    KeRaiseIrql(DISPATCH_LEVEL, &old);
    Finish(c.Irp, c.Status, c.Usbd, c.Moved);
    KeLowerIrql(old);
    return TRUE;
}

void KvUsbPump(KV_USB_DEVICE* d) { PumpNow(d); }

void KvUsbStallAfter(KV_USB_DEVICE* d, ULONG pipe, ULONG transfers)
{
    std::lock_guard<std::mutex> hold(d->Lock);
    // Zero makes the next attempted transfer stall, and a new selection or pipe reset cancels the
    // plan.
    d->Pipes[pipe].StallAfter = (LONG)transfers;
}

// Ends queued transfers and makes later ones fail. Configuration and a pending wait-wake are left
// alone; the latter ends on remove, cancel or wake.
void KvUsbUnplug(KV_USB_DEVICE* d)
{
    std::vector<Completion> done;
    {
        std::lock_guard<std::mutex> hold(d->Lock);
        d->Unplugged = TRUE;
        d->PortStatus = 0;
        Logf(d, "UNPLUG");
        FlushLocked(d, -1, STATUS_DEVICE_NOT_CONNECTED, USBD_STATUS_DEVICE_GONE, done);
    }
    KIRQL old;
    KeRaiseIrql(DISPATCH_LEVEL, &old);
    FinishAll(done);
    KeLowerIrql(old);
}

void KvUsbFailSubmit(KV_USB_DEVICE* d, ULONG nth, NTSTATUS status)
{
    std::lock_guard<std::mutex> hold(d->Lock);
    // One fails the next valid bulk transfer and zero cancels the plan; after firing, the counter
    // rests at zero.
    d->FailSubmitAt = nth;
    d->FailSubmitStatus = status;
}

void KvUsbSetPortStatus(KV_USB_DEVICE* d, ULONG status)
{
    std::lock_guard<std::mutex> hold(d->Lock);
    d->PortStatus = status;
}

void KvUsbFailPowerUp(KV_USB_DEVICE* d, NTSTATUS status)
{
    std::lock_guard<std::mutex> hold(d->Lock);
    d->FailPowerUp = status;
}

void KvUsbSetThreaded(KV_USB_DEVICE* d, BOOLEAN threaded)
{
    // The old thread must be joined first, since assigning to a joinable std::thread terminates
    // the process.
    StopThread(d);
    std::lock_guard<std::mutex> hold(d->Lock);
    d->Threaded = threaded;
    if (threaded) d->Thread = std::thread(ThreadLoop, d);
}

BOOLEAN KvUsbWaitWakePending(KV_USB_DEVICE* d)
{
    std::lock_guard<std::mutex> hold(d->Lock);
    return d->WaitWake != nullptr;
}

void KvUsbSignalWake(KV_USB_DEVICE* d)
{
    PIRP ww = nullptr;
    {
        std::lock_guard<std::mutex> hold(d->Lock);
        // Winning the cancel routine decides between wake and cancel, so the request is completed
        // once. Without a pending request nothing happens and nothing is logged.
        if (d->WaitWake && IoSetCancelRoutine(d->WaitWake, nullptr)) {
            ww = d->WaitWake;
            d->WaitWake = nullptr;
            Logf(d, "WAKE");
        }
    }
    if (ww) CompleteWith(ww, STATUS_SUCCESS);
}

DEVICE_POWER_STATE KvUsbPowerState(KV_USB_DEVICE* d)
{
    std::lock_guard<std::mutex> hold(d->Lock);
    return d->Power;
}

BOOLEAN KvUsbConfigured(KV_USB_DEVICE* d)
{
    std::lock_guard<std::mutex> hold(d->Lock);
    return d->Configured;
}

ULONG KvUsbPipeMaxTransfer(KV_USB_DEVICE* d, ULONG pipe)
{
    std::lock_guard<std::mutex> hold(d->Lock);
    // Limits of pipes outside the current count read as zero, even if an earlier configuration had
    // set them.
    return pipe < d->PipeCount ? d->Pipes[pipe].MaxTransfer : 0;
}
