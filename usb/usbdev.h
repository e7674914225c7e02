// Device record and internal interfaces of the USB transport driver KVCUSBP:
// the device extension USBDEV, the stage table of a staged transfer, limits,
// the device-control codes, and the routines the driver's files share.
#pragma once
#include <atomic>

#include "platform/wdm/usb.h"

constexpr ULONG USBDEV_POOL_TAG = 0x206D6457;  // "Wdm "
constexpr ULONG MAX_STAGE_SIZE = 256;          // bytes per stage and per pipe transfer
constexpr ULONG MAX_STAGED_LENGTH = 65536;     // longest read or write
constexpr ULONG CONFIG_READ_SIZE = 9 + 512;    // first read of the configuration descriptor
constexpr ULONG MAX_INTERFACE_ENDPOINTS = 30;
constexpr ULONG LINK_NAME_CHARS = 256;
constexpr ULONG PIPE_NUMBER_LIMIT = 256;           // pipe numbers saturate here
constexpr int MAX_SELF_POWER_TRIES = 8;            // resume attempts while another power change runs
constexpr ULONG QUERY_REMOVE_IDLE_WAIT_MS = 3000;  // longest a query remove waits for requests in progress

// Device-control codes of the device interface (printer type, buffered, any access).
constexpr ULONG IOCTL_KVUSB_GET_CONFIG_DESCRIPTOR = CTL_CODE(FILE_DEVICE_PRINTER, 0, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr ULONG IOCTL_KVUSB_RESET_DEVICE = CTL_CODE(FILE_DEVICE_PRINTER, 1, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr ULONG IOCTL_KVUSB_RESET_PIPE = CTL_CODE(FILE_DEVICE_PRINTER, 2, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_KVUSB_GET_CONFIG_DESCRIPTOR == 0x180000, "configuration descriptor code");
static_assert(IOCTL_KVUSB_RESET_DEVICE == 0x180004, "reset device code");
static_assert(IOCTL_KVUSB_RESET_PIPE == 0x180008, "reset pipe code");

// Interface class of the device interface: {5A1C7E20-3B94-4D6F-9E28-71C0B4A3D615}.
extern const GUID GUID_KVUSB_INTERFACE;

struct STAGE_TABLE;

// One stage of a staged transfer.
struct STAGE_RECORD {
    PURB Urb;
    PDEVICE_OBJECT DeviceObject;
    PIRP Irp;  // the stage's own request; null once freed
    PMDL Mdl;  // its partial descriptor of the caller's buffer
    STAGE_TABLE* Table;
    ULONG Index;
    ULONG Offset;
    ULONG Size;
    ULONG Moved;
    NTSTATUS Status;
    BOOLEAN Done;
    ULONG Pinned;  // cancellers holding the request; it is freed when the last lets go
};

// Stage records of one master request: Count records and a zeroed one after
// the last, behind this header.
struct STAGE_TABLE {
    ULONG Count;
    ULONG Sent;  // stages handed to the bus
    BOOLEAN Read;
    BOOLEAN StopSending;  // no further stage may be sent
    NTSTATUS StopStatus;  // why sending stopped early (success for a short read)
    ULONG ShortAt;        // first stage of a read that ended short (Count: none)
    LONG CancelRefs;      // cancellers walking the table
    BOOLEAN Finished;     // the master has completed; the last canceller frees the table
    STAGE_RECORD* Records;
};

// Device extension of a KVCUSBP device object (zeroed at creation).
struct USBDEV {
    PDEVICE_OBJECT LowerDevice;
    PDEVICE_OBJECT PhysicalDevice;
    std::atomic<ULONG> DevicePowerState;
    USBD_CONFIGURATION_HANDLE ConfigurationHandle;
    PUSB_CONFIGURATION_DESCRIPTOR ConfigurationDescriptor;
    USB_DEVICE_DESCRIPTOR* DeviceDescriptor;
    PUSBD_INTERFACE_INFORMATION InterfaceInfo;
    DEVICE_CAPABILITIES Capabilities;
    std::atomic<PIRP> PendingSystemPowerIrp;
    PIRP MasterIrp;
    PURB SingleUrb;
    LONG StagesOutstanding;
    ULONG StagedTotal;
    KEVENT RemoveDoneEvent;
    KEVENT StagesDoneEvent;
    KEVENT IdleIoEvent;
    KEVENT SelfPowerEvent;
    KSPIN_LOCK IoUseLock;
    LONG IoUseCount;
    LONG OpenPipes;
    PUCHAR PipeOpenFlags;
    STAGE_TABLE* StageTable;
    WCHAR InterfaceLinkName[LINK_NAME_CHARS];
    std::atomic<UCHAR> Removed;
    std::atomic<UCHAR> RemovePending;
    std::atomic<UCHAR> StopPending;
    std::atomic<UCHAR> Configured;
    std::atomic<UCHAR> WaitWakeArmed;
    std::atomic<UCHAR> SelfPowerBusy;
    std::atomic<ULONG> SuspendState;
    ULONG MaxStageSize;
    KSPIN_LOCK StageLock;
    // Kept beside the record's own fields:
    ULONG ConfigurationLength;     // total length of ConfigurationDescriptor; every byte of it was read
    KSPIN_LOCK ConfigLock;         // guards ConfigurationDescriptor and ConfigurationLength: a restart
                                   // replaces them while device control copies the descriptor out
    UNICODE_STRING InterfaceLink;  // the link name as registration returned it
    PULONG PipeOpenCounts;         // opens per pipe; PipeOpenFlags[i] = count > 0
    ULONG PipeCount;
    LONG IdleExtra;  // counts the idle wait leaves out (an armed wait-wake)
    std::atomic<NTSTATUS> SelfPowerStatus;
    std::atomic<ULONG> SelfPowerTicket;  // self-requested power changes asked for
    std::atomic<ULONG> SelfPowerDone;    // ... and finished
};

inline USBDEV* DevOf(PDEVICE_OBJECT fdo) { return (USBDEV*)fdo->DeviceExtension; }

extern "C" KV_EXPORT NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);

// entry.cpp
VOID DriverUnload(PDRIVER_OBJECT driver);
NTSTATUS AddDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo);
NTSTATUS CreateDeviceObject(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo, PDEVICE_OBJECT* out);
NTSTATUS RegisterDeviceInterface(PDEVICE_OBJECT pdo, PUNICODE_STRING name);
NTSTATUS QueryDeviceCapabilities(PDEVICE_OBJECT lower, PDEVICE_CAPABILITIES caps);
NTSTATUS DispatchSystemControl(PDEVICE_OBJECT fdo, PIRP irp);
NTSTATUS SignalEventCompletion(PDEVICE_OBJECT fdo, PIRP irp, PVOID event);
ULONG SuspendStateFromCapabilities(const DEVICE_CAPABILITIES* caps);

// iocount.cpp
LONG IncrementIoCount(PDEVICE_OBJECT fdo);
LONG DecrementIoCount(PDEVICE_OBJECT fdo);
BOOLEAN CanAcceptIo(PDEVICE_OBJECT fdo);
VOID AdjustIdleExtra(PDEVICE_OBJECT fdo, LONG delta);
NTSTATUS CompleteRequest(PIRP irp, NTSTATUS status, ULONG_PTR information);

// config.cpp
NTSTATUS StartDevice(PDEVICE_OBJECT fdo);
NTSTATUS ConfigureDevice(PDEVICE_OBJECT fdo);
NTSTATUS SelectInterface(PDEVICE_OBJECT fdo, PUSB_CONFIGURATION_DESCRIPTOR cd);
NTSTATUS StopDevice(PDEVICE_OBJECT fdo);
NTSTATUS RemoveDevice(PDEVICE_OBJECT fdo);
NTSTATUS SubmitUrbSync(PDEVICE_OBJECT fdo, PURB urb);
PURB AllocateUrb(ULONG size);
// Finds the first interface and its endpoints in the bytes read; FALSE when malformed.
BOOLEAN ParseConfiguration(const UCHAR* cfg, ULONG length, const USB_INTERFACE_DESCRIPTOR** iface, ULONG* endpoints);

// pnp.cpp
NTSTATUS DispatchPnp(PDEVICE_OBJECT fdo, PIRP irp);
// How long a query remove waits for the device to go idle (milliseconds);
// QUERY_REMOVE_IDLE_WAIT_MS unless a test shortens it.
extern std::atomic<ULONG> QueryRemoveIdleWaitMs;
NTSTATUS AbortOpenPipes(PDEVICE_OBJECT fdo);

// power.cpp
NTSTATUS DispatchPower(PDEVICE_OBJECT fdo, PIRP irp);
NTSTATUS SelfSuspendOrResume(PDEVICE_OBJECT fdo, BOOLEAN suspend);
NTSTATUS RequestDevicePowerState(PDEVICE_OBJECT fdo, ULONG state);
BOOLEAN RecordDevicePowerState(PDEVICE_OBJECT fdo, ULONG state);
NTSTATUS SystemPowerRequestComplete(PDEVICE_OBJECT dev, UCHAR minor, POWER_STATE state, PVOID context,
                                    PIO_STATUS_BLOCK iosb);
NTSTATUS SelfPowerRequestComplete(PDEVICE_OBJECT dev, UCHAR minor, POWER_STATE state, PVOID context,
                                  PIO_STATUS_BLOCK iosb);
NTSTATUS DevicePowerUpComplete(PDEVICE_OBJECT fdo, PIRP irp, PVOID context);

// pipes.cpp
NTSTATUS DispatchCreate(PDEVICE_OBJECT fdo, PIRP irp);
NTSTATUS DispatchClose(PDEVICE_OBJECT fdo, PIRP irp);
ULONG PipeFlagFromFileName(PUNICODE_STRING name);
BOOLEAN PipeOfFile(PDEVICE_OBJECT fdo, PFILE_OBJECT file, PUSBD_PIPE_INFORMATION pipe);

// transfer.cpp
NTSTATUS DispatchRead(PDEVICE_OBJECT fdo, PIRP irp);
NTSTATUS DispatchWrite(PDEVICE_OBJECT fdo, PIRP irp);
NTSTATUS StagedTransfer(PDEVICE_OBJECT fdo, PIRP irp, BOOLEAN read);
NTSTATUS SingleUrbTransfer(PDEVICE_OBJECT fdo, PIRP irp, BOOLEAN read);
PURB BuildBulkTransferUrb(PDEVICE_OBJECT fdo, PIRP irp, PUSBD_PIPE_INFORMATION pipe, BOOLEAN read);
NTSTATUS StageComplete(PDEVICE_OBJECT unused, PIRP irp, PVOID context);
NTSTATUS SingleUrbComplete(PDEVICE_OBJECT unused, PIRP irp, PVOID context);
LONG CancelPendingStages(PDEVICE_OBJECT fdo);

// devctl.cpp
NTSTATUS DispatchDeviceControl(PDEVICE_OBJECT fdo, PIRP irp);
NTSTATUS ResetDevice(PDEVICE_OBJECT fdo);
NTSTATUS GetPortStatus(PDEVICE_OBJECT fdo, PULONG status);
NTSTATUS ResetParentPort(PDEVICE_OBJECT fdo);
NTSTATUS ResetPipe(PDEVICE_OBJECT fdo, PUSBD_PIPE_INFORMATION pipe);
