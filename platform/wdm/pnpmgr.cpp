// Plug-and-play manager of the stand-in, driven by the tests: loads a driver
// through its entry, adds devices, and sends plug-and-play requests only in
// the orders the platform uses.
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <set>

#include "platform/ledger.h"
#include "platform/wdm/wdmint.h"

namespace {

// Keeps a state for each added physical device and uses it to decide which plug-and-play requests
// a test may send. KvPnpLoadDriver builds a driver object and runs the driver's entry,
// KvPnpAddDevice records the device as PnpAdded, and KvPnpSend checks Legal, sends the request to
// the top of the stack and stores what Next returns. g_lock guards the driver set and the node map
// and is released before driver code runs. An illegal order is reported as a violation and does
// not reach the driver.
enum PnpState { PnpAdded, PnpStarted, PnpStartFailed, PnpQueryRemoved, PnpQueryStopped, PnpStopped, PnpSurprised };

std::mutex g_lock;
std::set<PDRIVER_OBJECT> g_drivers;
// Keyed by physical device; an entry exists from a successful AddDevice until a remove request has
// returned.
std::map<PDEVICE_OBJECT, PnpState> g_nodes;

long LiveDrivers(char*, size_t)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return (long)g_drivers.size();
}

// Only forgets the entries: no DriverUnload runs and no driver object is freed here.
void ResetPnp()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_drivers.clear();
    g_nodes.clear();
}

KvLedgerAutoRegister g_register("wdm drivers", LiveDrivers, ResetPnp);

// What the I/O manager puts in every slot a driver leaves empty.
NTSTATUS InvalidDeviceRequest(PDEVICE_OBJECT, PIRP irp)
{
    irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
    irp->IoStatus.Information = 0;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return STATUS_INVALID_DEVICE_REQUEST;
}

// Whether a request may be sent in a state.
BOOLEAN Legal(PnpState st, UCHAR minor)
{
    switch (minor) {
    case IRP_MN_START_DEVICE:
        // A stopped device may start again; after a failed start the only listed request still
        // allowed is remove.
        return st == PnpAdded || st == PnpStopped;
    case IRP_MN_QUERY_REMOVE_DEVICE:
        return st == PnpStarted;
    case IRP_MN_CANCEL_REMOVE_DEVICE:
        return st == PnpQueryRemoved;
    case IRP_MN_REMOVE_DEVICE:
        // A started device must first pass a query or a surprise removal, while one that never ran
        // can be removed at once.
        return st == PnpAdded || st == PnpStartFailed || st == PnpQueryRemoved || st == PnpSurprised;
    case IRP_MN_QUERY_STOP_DEVICE:
        return st == PnpStarted;
    case IRP_MN_CANCEL_STOP_DEVICE:
        return st == PnpQueryStopped;
    case IRP_MN_STOP_DEVICE:
        return st == PnpQueryStopped;
    case IRP_MN_SURPRISE_REMOVAL:
        return st == PnpStarted || st == PnpQueryRemoved || st == PnpQueryStopped || st == PnpStopped;
    default:
        // Requests that do not change the state, such as a capabilities query, pass until the
        // device is surprise-removed.
        return st != PnpSurprised;
    }
}

// ok matters only for start and the two queries. A refused query returns the device to PnpStarted,
// while cancel, stop and surprise removal move on whatever the driver answered.
PnpState Next(PnpState st, UCHAR minor, BOOLEAN ok)
{
    switch (minor) {
    case IRP_MN_START_DEVICE:
        return ok ? PnpStarted : PnpStartFailed;
    case IRP_MN_QUERY_REMOVE_DEVICE:
        return ok ? PnpQueryRemoved : PnpStarted;
    case IRP_MN_CANCEL_REMOVE_DEVICE:
        return PnpStarted;
    case IRP_MN_QUERY_STOP_DEVICE:
        return ok ? PnpQueryStopped : PnpStarted;
    case IRP_MN_CANCEL_STOP_DEVICE:
        return PnpStarted;
    case IRP_MN_STOP_DEVICE:
        return PnpStopped;
    case IRP_MN_SURPRISE_REMOVAL:
        return PnpSurprised;
    default:
        return st;
    }
}

}  // namespace

NTSTATUS KvPnpLoadDriver(PDRIVER_INITIALIZE entry, PDRIVER_OBJECT* out)
{
    // The memory comes from calloc, so the object is released with free and never with delete.
    void* mem = std::calloc(1, sizeof(DRIVER_OBJECT));
    PDRIVER_OBJECT driver = new (mem) DRIVER_OBJECT();
    driver->Magic = KV_MAGIC_DRIVER;
    driver->DriverExtension = &driver->Extension;
    driver->Extension.DriverObject = driver;
    // Filled before the entry runs, so the driver replaces just the slots it handles.
    for (auto& f : driver->MajorFunction) f = InvalidDeviceRequest;
    static WCHAR path[] = u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\KVCUSBP";
    // Both lengths count bytes, and only the maximum includes the terminator: three characters
    // would give 6 and 8.
    UNICODE_STRING reg = {(USHORT)(KvWcsLen(path) * 2), (USHORT)sizeof path, path};
    NTSTATUS s = entry(driver, &reg);
    // Compared with the exact value, so another success code also counts as a failed load.
    if (s != STATUS_SUCCESS) {
        std::free(driver);
        *out = nullptr;
        return s;
    }
    std::lock_guard<std::mutex> hold(g_lock);
    g_drivers.insert(driver);
    *out = driver;
    return s;
}

void KvPnpUnloadDriver(PDRIVER_OBJECT driver)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // The erase doubles as the check: an unknown or already unloaded driver is left alone, and
        // DriverUnload cannot run twice.
        if (!g_drivers.erase(driver)) return;
    }
    if (driver->DriverUnload) driver->DriverUnload(driver);
    driver->Magic = 0;
    std::free(driver);
}

NTSTATUS KvPnpAddDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_nodes.count(pdo)) {
            KvWdmViolation("AddDevice twice for one physical device");
            return STATUS_INVALID_DEVICE_STATE;
        }
    }
    NTSTATUS s = driver->DriverExtension->AddDevice(driver, pdo);
    if (NT_SUCCESS(s)) {
        PDEVICE_OBJECT fdo = pdo->AttachedDevice;
        if (!fdo)
            KvWdmViolation("AddDevice succeeded without attaching a device");
        else if (fdo->Flags.load() & DO_DEVICE_INITIALIZING)
            KvWdmViolation("AddDevice left DO_DEVICE_INITIALIZING set");
        std::lock_guard<std::mutex> hold(g_lock);
        // The node is recorded even when a violation was reported above, so later requests can
        // still be sent.
        g_nodes[pdo] = PnpAdded;
    } else if (pdo->AttachedDevice) {
        KvWdmViolation("AddDevice failed and left a device attached");
    }
    return s;
}

NTSTATUS KvPnpSend(PDEVICE_OBJECT pdo, UCHAR minor)
{
    PnpState st;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = g_nodes.find(pdo);
        if (it == g_nodes.end()) {
            KvWdmViolation("plug-and-play request 0x%02X for a device that was never added", minor);
            return STATUS_NO_SUCH_DEVICE;
        }
        st = it->second;
    }
    if (!Legal(st, minor)) {
        KvWdmViolation("plug-and-play request 0x%02X in state %d is an order the platform never sends", minor, st);
        return STATUS_INVALID_DEVICE_STATE;
    }
    // Looked up again for each request, because the stack grows and shrinks as devices attach and
    // detach.
    PDEVICE_OBJECT top = IoGetAttachedDevice(pdo);
    PIRP irp = KvHostIrp(top, IRP_MJ_PNP, minor);
    NTSTATUS s = KvHostCall(top, irp);
    std::lock_guard<std::mutex> hold(g_lock);
    if (minor == IRP_MN_REMOVE_DEVICE) {
        if (pdo->AttachedDevice) KvWdmViolation("remove completed with the function device still attached");
        // The node goes whatever status the driver returned, after which the same physical device
        // may be added again.
        g_nodes.erase(pdo);
    } else {
        // Next works from the state read before the call, since the lock was not held while the
        // driver ran.
        g_nodes[pdo] = Next(st, minor, NT_SUCCESS(s));
    }
    return s;
}

// Goes to the top of the stack without consulting the node map, so it works in any state.
NTSTATUS KvPnpSendSystemControl(PDEVICE_OBJECT pdo)
{
    PDEVICE_OBJECT top = IoGetAttachedDevice(pdo);
    PIRP irp = KvHostIrp(top, IRP_MJ_SYSTEM_CONTROL, 0);
    return KvHostCall(top, irp);
}

PDEVICE_OBJECT KvPnpFunctionDevice(PDEVICE_OBJECT pdo) { return pdo->AttachedDevice; }
