// Device objects of the stand-in I/O manager: creation with a zeroed
// extension, stacks of attached devices, deletion that waits for the last
// open file, and the registry of device interfaces with their link names.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/ledger.h"
#include "platform/wdm/wdmint.h"

namespace {

// Tracks devices and interfaces in process-wide tables guarded by one mutex. A created device
// enters the live set, may be linked into a stack, and is freed by whichever comes last, its
// deletion or the close of its last file. An interface is registered disabled, and its link leads
// back to the device only once enabled. Per-device plans and attach failures let a test steer
// these calls.
struct InterfaceEntry {
    PDEVICE_OBJECT Pdo;
    std::u16string Link;
    BOOLEAN Enabled;
};

struct InterfacePlan {
    std::u16string Link;
    NTSTATUS Fail;
};

// Not recursive: FreeDevice and KvDeviceLive take it themselves, so call them without holding it.
std::mutex g_lock;
std::set<PDEVICE_OBJECT> g_devices;  // allocated, not yet freed
std::vector<InterfaceEntry> g_interfaces;
std::map<PDEVICE_OBJECT, InterfacePlan> g_plans;
std::set<PDEVICE_OBJECT> g_failAttach;

long LiveDevices(char* desc, size_t cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    size_t used = 0;
    for (PDEVICE_OBJECT d : g_devices) {
        // An entry needs at most 26 characters plus the terminator, so 40 spare bytes keep it from
        // being cut short.
        if (used + 40 >= cb) break;
        int w = std::snprintf(desc + used, cb - used, "type 0x%X%s ", d->DeviceType, d->Deleted ? " (deleted)" : "");
        if (w > 0) used += (size_t)w;
    }
    // Interfaces count towards the total although the text describes devices alone.
    return (long)(g_devices.size() + g_interfaces.size());
}

void ResetDevices()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_devices.clear();
    g_interfaces.clear();
    g_plans.clear();
    g_failAttach.clear();
}

// Defined after the tables, so they are already constructed when the callbacks are registered.
KvLedgerAutoRegister g_register("wdm devices", LiveDevices, ResetDevices);

void FreeDevice(PDEVICE_OBJECT dev)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Leaves the live set before the memory goes, so KvDeviceLive cannot find the address and
        // read a freed object.
        g_devices.erase(dev);
    }
    dev->Magic = 0;
    std::free(dev->DeviceExtension);
    // The object was built by placement new in calloc memory, so it needs an explicit destructor
    // call and then free, not delete.
    dev->~DEVICE_OBJECT();
    std::free(dev);
}

std::u16string FromCounted(PUNICODE_STRING s)
{
    if (!s || !s->Buffer) return std::u16string();
    // Length counts bytes, so 8 gives four characters; no terminator is needed.
    return std::u16string(s->Buffer, s->Length / sizeof(WCHAR));
}

}  // namespace

NTSTATUS IoCreateDevice(PDRIVER_OBJECT driver, ULONG extensionSize, PUNICODE_STRING, ULONG type, ULONG characteristics,
                        BOOLEAN, PDEVICE_OBJECT* out)
{
    *out = nullptr;
    // Asked before anything is allocated, so an injected failure leaves *out null and nothing to
    // undo.
    if (KvWdmAllocationFails(sizeof(DEVICE_OBJECT) + extensionSize, FALSE)) return STATUS_INSUFFICIENT_RESOURCES;
    void* mem = std::calloc(1, sizeof(DEVICE_OBJECT));
    PDEVICE_OBJECT dev = new (mem) DEVICE_OBJECT();
    dev->Magic = KV_MAGIC_DEVICE;
    dev->DriverObject = driver;
    dev->DeviceType = type;
    dev->Characteristics = characteristics;
    dev->StackSize = 1;
    // Stays set on return; clearing it is the driver's job once its device is ready.
    dev->Flags = DO_DEVICE_INITIALIZING;
    dev->DeviceExtension = extensionSize ? std::calloc(1, extensionSize) : nullptr;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_devices.insert(dev);
    }
    *out = dev;
    return STATUS_SUCCESS;
}

VOID IoDeleteDevice(PDEVICE_OBJECT dev)
{
    if (!KvDeviceLive(dev)) {
        KvWdmViolation("IoDeleteDevice of a device object that is not live");
        return;
    }
    // Reported, but deletion still proceeds if the violation handler returns.
    if (dev->AttachedTo) KvWdmViolation("IoDeleteDevice of a device object still attached to a stack");
    BOOLEAN now;
    {
        // Setting the mark and reading the count under one lock, as KvDeviceFileClosed does in
        // reverse, means just one of the two sees both conditions met and frees the device.
        std::lock_guard<std::mutex> hold(g_lock);
        dev->Deleted = TRUE;
        now = dev->OpenFiles.load() == 0;
    }
    if (now) FreeDevice(dev);
}

void KvDeviceFileClosed(PDEVICE_OBJECT dev)
{
    BOOLEAN now;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // The decrement runs whether or not the device is deleted, so call this once per counted
        // open file.
        now = --dev->OpenFiles == 0 && dev->Deleted.load();
    }
    if (now) FreeDevice(dev);
}

BOOLEAN KvDeviceLive(PDEVICE_OBJECT dev)
{
    if (!dev) return FALSE;
    std::lock_guard<std::mutex> hold(g_lock);
    // Membership is tested first because Magic may be read only from an object still allocated. A
    // deleted device waiting for its files is in the set but not live.
    return g_devices.count(dev) && dev->Magic == KV_MAGIC_DEVICE && !dev->Deleted.load();
}

PDEVICE_OBJECT IoGetAttachedDevice(PDEVICE_OBJECT dev)
{
    std::lock_guard<std::mutex> hold(g_lock);
    while (dev->AttachedDevice) dev = dev->AttachedDevice;
    return dev;
}

// Returns the device that was on top, directly below source, or null if failure was set for this
// exact target. With P at stack size 1 and F above it at 2, attaching G to P places it on F with
// size 3.
PDEVICE_OBJECT IoAttachDeviceToDeviceStack(PDEVICE_OBJECT source, PDEVICE_OBJECT target)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_failAttach.count(target)) return nullptr;
    PDEVICE_OBJECT top = target;
    while (top->AttachedDevice) top = top->AttachedDevice;
    top->AttachedDevice = source;
    source->AttachedTo = top;
    source->StackSize = (CCHAR)(top->StackSize + 1);
    return top;
}

// Takes the device below the one being removed. Clearing both links lets the upper device later
// pass the attachment check in IoDeleteDevice.
VOID IoDetachDevice(PDEVICE_OBJECT lower)
{
    PDEVICE_OBJECT upper;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        upper = lower->AttachedDevice;
        if (upper) {
            upper->AttachedTo = nullptr;
            lower->AttachedDevice = nullptr;
        }
    }
    if (!upper) KvWdmViolation("IoDetachDevice of a device with nothing attached");
}

// Stays in force for every attach to this device until switched off, forgotten or reset.
void KvDeviceFailAttach(PDEVICE_OBJECT pdo, BOOLEAN fail)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (fail)
        g_failAttach.insert(pdo);
    else
        g_failAttach.erase(pdo);
}

void KvInterfaceSetup(PDEVICE_OBJECT pdo, const WCHAR* link, NTSTATUS fail)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Replaces any earlier plan; a null link with a zero status means registration generates the
    // name.
    g_plans[pdo] = {link ? std::u16string(link) : std::u16string(), fail};
}

// Registers an interface of a class for a device; the link name is new pool
// that the caller frees with RtlFreeUnicodeString.
NTSTATUS IoRegisterDeviceInterface(PDEVICE_OBJECT pdo, const GUID* cls, PUNICODE_STRING, PUNICODE_STRING link)
{
    std::u16string name;
    {
        // The plan is copied out so that the pool allocation below runs without the lock.
        std::lock_guard<std::mutex> hold(g_lock);
        auto plan = g_plans.find(pdo);
        if (plan != g_plans.end()) {
            if (plan->second.Fail) return plan->second.Fail;
            name = plan->second.Link;
        }
    }
    if (name.empty()) {
        char buf[96];
        // The device address keeps the generated names of two live devices apart.
        std::snprintf(buf, sizeof buf, "\\??\\USB#VID_0B4A&PID_7E20#%p#{%08x-%04x-%04x}", (void*)pdo, cls->Data1,
                      cls->Data2, cls->Data3);
        for (const char* c = buf; *c; c++) name.push_back((char16_t)*c);
    }
    size_t bytes = (name.size() + 1) * sizeof(WCHAR);
    // MaximumLength is 16 bits and includes the terminator: 32766 characters make 65534 bytes and
    // pass, one more makes 65536 and is refused.
    if (bytes > 0xFFFF) return STATUS_INVALID_PARAMETER;
    PWSTR buffer = (PWSTR)ExAllocatePoolWithTag(PagedPool, bytes, KV_TAG_PLATFORM);
    if (!buffer) return STATUS_INSUFFICIENT_RESOURCES;
    std::memcpy(buffer, name.c_str(), bytes);
    link->Buffer = buffer;
    link->Length = (USHORT)(name.size() * sizeof(WCHAR));
    link->MaximumLength = (USHORT)bytes;
    std::lock_guard<std::mutex> hold(g_lock);
    // Registering again still hands the caller a new buffer, but the existing entry and its
    // enabled state are kept.
    for (auto& e : g_interfaces)
        if (e.Pdo == pdo && e.Link == name) return STATUS_SUCCESS;
    g_interfaces.push_back({pdo, name, FALSE});
    return STATUS_SUCCESS;
}

NTSTATUS IoSetDeviceInterfaceState(PUNICODE_STRING link, BOOLEAN enable)
{
    std::u16string name = FromCounted(link);
    std::lock_guard<std::mutex> hold(g_lock);
    for (auto& e : g_interfaces) {
        if (e.Link == name) {
            e.Enabled = enable;
            return STATUS_SUCCESS;
        }
    }
    return STATUS_OBJECT_NAME_NOT_FOUND;
}

PDEVICE_OBJECT KvInterfaceTarget(PUNICODE_STRING link)
{
    std::u16string name = FromCounted(link);
    std::lock_guard<std::mutex> hold(g_lock);
    // A disabled interface is treated like an unknown one: both give null.
    for (auto& e : g_interfaces)
        if (e.Link == name && e.Enabled) return e.Pdo;
    return nullptr;
}

// FreeDevice does not touch these tables, so a device's interfaces, plan and attach failure stay
// until this call or a reset.
void KvInterfaceForget(PDEVICE_OBJECT pdo)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Erasing moves the next entry into slot i, so the index advances only when nothing was
    // removed.
    for (size_t i = 0; i < g_interfaces.size();) {
        if (g_interfaces[i].Pdo == pdo)
            g_interfaces.erase(g_interfaces.begin() + (long)i);
        else
            i++;
    }
    g_plans.erase(pdo);
    g_failAttach.erase(pdo);
}
