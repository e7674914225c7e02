// Private interfaces between the files of the stand-in WDM kernel.
#pragma once
#include "platform/wdm/harness.h"
#include "platform/wdm/wdm.h"

constexpr ULONG KV_MAGIC_IRP = 0x50524931;       // live request
constexpr ULONG KV_MAGIC_IRP_DONE = 0x454E4F44;  // request completed or freed
constexpr ULONG KV_MAGIC_DEVICE = 0x56454431;
constexpr ULONG KV_MAGIC_DRIVER = 0x56524431;
constexpr ULONG KV_MAGIC_FILE = 0x454C4931;
constexpr ULONG KV_MAGIC_MDL = 0x4C444D31;
constexpr ULONG KV_MAGIC_EVENT = 0x4E564531;
constexpr ULONG KV_TAG_PLATFORM = 0x6D647749;  // "Iwdm": blocks the platform hands to drivers

// Who owns a request, and so what its final completion does.
enum KV_IRP_KIND : ULONG {
    KvIrpDriver = 0,  // IoAllocateIrp: the driver frees it; completing it to the top is a fault
    KvIrpBuilt = 1,   // IoBuildDeviceIoControlRequest: status block, event, freed at completion
    KvIrpHost = 2,    // sent by the harness or a manager: status block, event, freed by its sender
    KvIrpPower = 3    // PoRequestPowerIrp: callback, freed at completion
};

// Per-location records of a request: marked pending, completion passed.
struct KV_IRP_LEVEL {
    BOOLEAN PendingUnmarked;  // STATUS_PENDING returned before the request was marked
    BOOLEAN Passed;
    NTSTATUS PassedStatus;
};

// Counts one allocation and says whether the fault switches fail it.
BOOLEAN KvWdmAllocationFails(SIZE_T size, BOOLEAN pool);
// A request of the given kind with so many locations (no fault switch).
PIRP KvIrpCreate(CCHAR stackSize, ULONG kind);
// Frees a request now, or when the last IoCallDriver on it has returned.
void KvIrpRelease(PIRP irp);
// True when the request may still be used.
BOOLEAN KvIrpLive(PIRP irp, const char* what);

// A device object's last file was closed: finish a deferred deletion.
void KvDeviceFileClosed(PDEVICE_OBJECT dev);
BOOLEAN KvDeviceLive(PDEVICE_OBJECT dev);
// Physical device object of an enabled interface, or null.
PDEVICE_OBJECT KvInterfaceTarget(PUNICODE_STRING link);
// Drops the interfaces registered for a physical device object.
void KvInterfaceForget(PDEVICE_OBJECT pdo);
// Configures the next registration for a physical device object.
void KvInterfaceSetup(PDEVICE_OBJECT pdo, const WCHAR* link, NTSTATUS fail);
void KvDeviceFailAttach(PDEVICE_OBJECT pdo, BOOLEAN fail);

// Runs a host request to the top of a device's stack and waits for it.
NTSTATUS KvHostCall(PDEVICE_OBJECT top, PIRP irp);
// A host request with its first location set up for the device.
PIRP KvHostIrp(PDEVICE_OBJECT top, UCHAR major, UCHAR minor);

// Wide string length and copies.
size_t KvWcsLen(const WCHAR* s);
// A descriptor for a host buffer (no fault switch).
PMDL KvMdlCreate(PVOID va, ULONG length);
