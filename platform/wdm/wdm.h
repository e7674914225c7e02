// Stand-in WDM kernel as a kernel-mode driver sees it: base types, status
// values, device, driver, file, request and memory-descriptor layouts, events,
// spin locks, pool, and the I/O and power manager calls.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifndef KV_PLATFORM_API
#define KV_PLATFORM_API __attribute__((visibility("default")))
#endif
#ifndef KV_EXPORT
#define KV_EXPORT __attribute__((visibility("default")))
#endif

// ---- base types ----
typedef void VOID;
typedef void* PVOID;
typedef uint8_t UCHAR;
typedef UCHAR* PUCHAR;
typedef uint8_t BOOLEAN;
typedef BOOLEAN* PBOOLEAN;
typedef char CCHAR;
typedef uint16_t USHORT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef ULONG* PULONG;
typedef int64_t LONGLONG;
typedef uintptr_t ULONG_PTR;
typedef size_t SIZE_T;
typedef char16_t WCHAR;
typedef WCHAR* PWSTR;
typedef LONG NTSTATUS;
typedef UCHAR KIRQL;
typedef KIRQL* PKIRQL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define NT_SUCCESS(s) ((NTSTATUS)(s) >= 0)

// ---- status values (the platform's public numbers) ----
constexpr NTSTATUS STATUS_SUCCESS = 0x00000000;
constexpr NTSTATUS STATUS_TIMEOUT = 0x00000102;
constexpr NTSTATUS STATUS_PENDING = 0x00000103;
constexpr NTSTATUS STATUS_DEVICE_BUSY = (NTSTATUS)0x80000011u;
constexpr NTSTATUS STATUS_UNSUCCESSFUL = (NTSTATUS)0xC0000001u;
constexpr NTSTATUS STATUS_NOT_IMPLEMENTED = (NTSTATUS)0xC0000002u;
constexpr NTSTATUS STATUS_INVALID_HANDLE = (NTSTATUS)0xC0000008u;
constexpr NTSTATUS STATUS_INVALID_PARAMETER = (NTSTATUS)0xC000000Du;
constexpr NTSTATUS STATUS_NO_SUCH_DEVICE = (NTSTATUS)0xC000000Eu;
constexpr NTSTATUS STATUS_INVALID_DEVICE_REQUEST = (NTSTATUS)0xC0000010u;
constexpr NTSTATUS STATUS_MORE_PROCESSING_REQUIRED = (NTSTATUS)0xC0000016u;
constexpr NTSTATUS STATUS_BUFFER_TOO_SMALL = (NTSTATUS)0xC0000023u;
constexpr NTSTATUS STATUS_OBJECT_NAME_NOT_FOUND = (NTSTATUS)0xC0000034u;
constexpr NTSTATUS STATUS_DELETE_PENDING = (NTSTATUS)0xC0000056u;
constexpr NTSTATUS STATUS_INSUFFICIENT_RESOURCES = (NTSTATUS)0xC000009Au;
constexpr NTSTATUS STATUS_DEVICE_DATA_ERROR = (NTSTATUS)0xC000009Cu;
constexpr NTSTATUS STATUS_DEVICE_NOT_CONNECTED = (NTSTATUS)0xC000009Du;
constexpr NTSTATUS STATUS_NOT_SUPPORTED = (NTSTATUS)0xC00000BBu;
constexpr NTSTATUS STATUS_CANCELLED = (NTSTATUS)0xC0000120u;
constexpr NTSTATUS STATUS_INVALID_DEVICE_STATE = (NTSTATUS)0xC0000184u;

// ---- interrupt levels ----
constexpr KIRQL PASSIVE_LEVEL = 0;
constexpr KIRQL APC_LEVEL = 1;
constexpr KIRQL DISPATCH_LEVEL = 2;

// ---- strings and identifiers ----
struct UNICODE_STRING {
    USHORT Length;         // bytes, without a terminator
    USHORT MaximumLength;  // bytes
    PWSTR Buffer;
};
typedef UNICODE_STRING* PUNICODE_STRING;

struct GUID {
    ULONG Data1;
    USHORT Data2;
    USHORT Data3;
    UCHAR Data4[8];
};

union LARGE_INTEGER {
    LONGLONG QuadPart;
};
typedef LARGE_INTEGER* PLARGE_INTEGER;

// ---- dispatcher objects ----
enum EVENT_TYPE { NotificationEvent = 0, SynchronizationEvent = 1 };
enum KWAIT_REASON { Executive = 0 };
enum KPROCESSOR_MODE_VALUES { KernelMode = 0, UserMode = 1 };
typedef CCHAR KPROCESSOR_MODE;

// An event; the generation counts every set so that a set releases the
// threads waiting at that moment even when the event is cleared at once.
struct KEVENT {
    ULONG Magic;
    LONG Type;
    std::atomic<LONG> State;
    std::atomic<ULONG> Generation;
};
typedef KEVENT* PKEVENT;

// A non-recursive spin lock; Owner names the holding thread (0 when free).
struct KSPIN_LOCK {
    std::atomic<uintptr_t> Owner;
};
typedef KSPIN_LOCK* PKSPIN_LOCK;

// ---- pool ----
enum POOL_TYPE { NonPagedPool = 0, PagedPool = 1 };

// ---- power ----
enum SYSTEM_POWER_STATE {
    PowerSystemUnspecified = 0,
    PowerSystemWorking = 1,
    PowerSystemSleeping1 = 2,
    PowerSystemSleeping2 = 3,
    PowerSystemSleeping3 = 4,
    PowerSystemHibernate = 5,
    PowerSystemShutdown = 6,
    PowerSystemMaximum = 7
};
enum DEVICE_POWER_STATE {
    PowerDeviceUnspecified = 0,
    PowerDeviceD0 = 1,
    PowerDeviceD1 = 2,
    PowerDeviceD2 = 3,
    PowerDeviceD3 = 4,
    PowerDeviceMaximum = 5
};
union POWER_STATE {
    SYSTEM_POWER_STATE SystemState;
    DEVICE_POWER_STATE DeviceState;
};
enum POWER_STATE_TYPE { SystemPowerState = 0, DevicePowerState = 1 };

// Device capabilities as the bus reports them (64 bytes).
struct DEVICE_CAPABILITIES {
    USHORT Size;
    USHORT Version;
    ULONG Flags;  // capability bits (lock, eject, removable, wake from D0-D3 ...)
    ULONG Address;
    ULONG UINumber;
    DEVICE_POWER_STATE DeviceState[PowerSystemMaximum];
    SYSTEM_POWER_STATE SystemWake;
    DEVICE_POWER_STATE DeviceWake;
    ULONG D1Latency;
    ULONG D2Latency;
    ULONG D3Latency;
};
static_assert(sizeof(DEVICE_CAPABILITIES) == 64, "capabilities record is 64 bytes");
typedef DEVICE_CAPABILITIES* PDEVICE_CAPABILITIES;

// ---- objects ----
struct DEVICE_OBJECT;
struct DRIVER_OBJECT;
struct IRP;
struct MDL;
struct FILE_OBJECT;
typedef DEVICE_OBJECT* PDEVICE_OBJECT;
typedef DRIVER_OBJECT* PDRIVER_OBJECT;
typedef IRP* PIRP;
typedef MDL* PMDL;
typedef FILE_OBJECT* PFILE_OBJECT;

struct IO_STATUS_BLOCK {
    NTSTATUS Status;
    ULONG_PTR Information;
};
typedef IO_STATUS_BLOCK* PIO_STATUS_BLOCK;

typedef NTSTATUS (*PDRIVER_DISPATCH)(PDEVICE_OBJECT DeviceObject, PIRP Irp);
typedef NTSTATUS (*PIO_COMPLETION_ROUTINE)(PDEVICE_OBJECT DeviceObject, PIRP Irp, PVOID Context);
typedef VOID (*PDRIVER_CANCEL)(PDEVICE_OBJECT DeviceObject, PIRP Irp);
typedef NTSTATUS (*PDRIVER_ADD_DEVICE)(PDRIVER_OBJECT DriverObject, PDEVICE_OBJECT PhysicalDeviceObject);
typedef VOID (*PDRIVER_UNLOAD)(PDRIVER_OBJECT DriverObject);
typedef NTSTATUS (*PDRIVER_INITIALIZE)(PDRIVER_OBJECT DriverObject, PUNICODE_STRING RegistryPath);
// Called by the power manager when a requested power request has completed.
typedef NTSTATUS (*PREQUEST_POWER_COMPLETE)(PDEVICE_OBJECT DeviceObject, UCHAR MinorFunction, POWER_STATE PowerState,
                                            PVOID Context, PIO_STATUS_BLOCK IoStatus);

constexpr UCHAR IRP_MJ_CREATE = 0x00;
constexpr UCHAR IRP_MJ_CLOSE = 0x02;
constexpr UCHAR IRP_MJ_READ = 0x03;
constexpr UCHAR IRP_MJ_WRITE = 0x04;
constexpr UCHAR IRP_MJ_DEVICE_CONTROL = 0x0E;
constexpr UCHAR IRP_MJ_INTERNAL_DEVICE_CONTROL = 0x0F;
constexpr UCHAR IRP_MJ_CLEANUP = 0x12;
constexpr UCHAR IRP_MJ_POWER = 0x16;
constexpr UCHAR IRP_MJ_SYSTEM_CONTROL = 0x17;
constexpr UCHAR IRP_MJ_PNP = 0x1B;
constexpr UCHAR IRP_MJ_MAXIMUM_FUNCTION = 0x1B;

constexpr UCHAR IRP_MN_START_DEVICE = 0x00;
constexpr UCHAR IRP_MN_QUERY_REMOVE_DEVICE = 0x01;
constexpr UCHAR IRP_MN_REMOVE_DEVICE = 0x02;
constexpr UCHAR IRP_MN_CANCEL_REMOVE_DEVICE = 0x03;
constexpr UCHAR IRP_MN_STOP_DEVICE = 0x04;
constexpr UCHAR IRP_MN_QUERY_STOP_DEVICE = 0x05;
constexpr UCHAR IRP_MN_CANCEL_STOP_DEVICE = 0x06;
constexpr UCHAR IRP_MN_QUERY_CAPABILITIES = 0x09;
constexpr UCHAR IRP_MN_SURPRISE_REMOVAL = 0x17;

constexpr UCHAR IRP_MN_WAIT_WAKE = 0x00;
constexpr UCHAR IRP_MN_POWER_SEQUENCE = 0x01;
constexpr UCHAR IRP_MN_SET_POWER = 0x02;
constexpr UCHAR IRP_MN_QUERY_POWER = 0x03;

constexpr UCHAR SL_PENDING_RETURNED = 0x01;
constexpr UCHAR SL_INVOKE_ON_CANCEL = 0x20;
constexpr UCHAR SL_INVOKE_ON_SUCCESS = 0x40;
constexpr UCHAR SL_INVOKE_ON_ERROR = 0x80;

constexpr ULONG DO_BUFFERED_IO = 0x00000004;
constexpr ULONG DO_DIRECT_IO = 0x00000010;
constexpr ULONG DO_DEVICE_INITIALIZING = 0x00000080;
constexpr ULONG DO_POWER_PAGABLE = 0x00002000;

constexpr ULONG FILE_DEVICE_PRINTER = 0x00000018;
constexpr ULONG FILE_DEVICE_USB = 0x00000022;
constexpr ULONG FILE_AUTOGENERATED_DEVICE_NAME = 0x00000080;

constexpr ULONG METHOD_BUFFERED = 0;
constexpr ULONG METHOD_IN_DIRECT = 1;
constexpr ULONG METHOD_OUT_DIRECT = 2;
constexpr ULONG METHOD_NEITHER = 3;
constexpr ULONG FILE_ANY_ACCESS = 0;
constexpr ULONG CTL_CODE(ULONG type, ULONG function, ULONG method, ULONG access)
{
    return (type << 16) | (access << 14) | (function << 2) | method;
}

// One location of a request's stack: what one driver of the stack is asked.
struct IO_STACK_LOCATION {
    UCHAR MajorFunction;
    UCHAR MinorFunction;
    UCHAR Flags;
    UCHAR Control;
    struct {
        struct {
            ULONG Length;
            ULONG Key;
            LONGLONG ByteOffset;
        } Read, Write;
        struct {
            ULONG OutputBufferLength;
            ULONG InputBufferLength;
            ULONG IoControlCode;
            PVOID Type3InputBuffer;
        } DeviceIoControl;
        struct {
            PVOID Argument1;
            PVOID Argument2;
            PVOID Argument3;
            PVOID Argument4;
        } Others;
        struct {
            ULONG SystemContext;
            POWER_STATE_TYPE Type;
            POWER_STATE State;
            ULONG ShutdownType;
        } Power;
        struct {
            SYSTEM_POWER_STATE PowerState;
        } WaitWake;
        struct {
            PDEVICE_CAPABILITIES Capabilities;
        } DeviceCapabilities;
    } Parameters;
    PDEVICE_OBJECT DeviceObject;
    PFILE_OBJECT FileObject;
    PIO_COMPLETION_ROUTINE CompletionRoutine;
    PVOID Context;
};
typedef IO_STACK_LOCATION* PIO_STACK_LOCATION;

struct KV_IRP_LEVEL;  // stand-in bookkeeping per stack location

// An I/O request. Locations run from Stack[0] (lowest driver) upward;
// CurrentLocation counts from StackCount + 1 (not yet sent) down to 1.
struct IRP {
    std::atomic<ULONG> Magic;
    CCHAR StackCount;
    CCHAR CurrentLocation;
    BOOLEAN PendingReturned;
    std::atomic<BOOLEAN> Cancel;
    KIRQL CancelIrql;
    KPROCESSOR_MODE RequestorMode;
    PMDL MdlAddress;
    struct {
        PVOID SystemBuffer;
    } AssociatedIrp;
    IO_STATUS_BLOCK IoStatus;
    PVOID UserBuffer;
    std::atomic<PDRIVER_CANCEL> CancelRoutine;
    struct {
        struct {
            PIO_STACK_LOCATION CurrentStackLocation;
            PFILE_OBJECT OriginalFileObject;
        } Overlay;
    } Tail;
    IO_STACK_LOCATION* Stack;  // StackCount locations
    KV_IRP_LEVEL* Levels;      // StackCount records of the stand-in
    ULONG Kind;                // who owns the request (stand-in)
    std::atomic<LONG> ActiveCalls;
    std::atomic<BOOLEAN> FreeRequested;
    PKEVENT UserEvent;
    PIO_STATUS_BLOCK UserIosb;
    PREQUEST_POWER_COMPLETE PowerCallback;
    PVOID PowerContext;
    PDEVICE_OBJECT PowerTarget;
};

struct DRIVER_EXTENSION {
    PDRIVER_OBJECT DriverObject;
    PDRIVER_ADD_DEVICE AddDevice;
};

struct DRIVER_OBJECT {
    ULONG Magic;
    PDEVICE_OBJECT DeviceObject;
    DRIVER_EXTENSION* DriverExtension;
    PDRIVER_UNLOAD DriverUnload;
    PDRIVER_DISPATCH MajorFunction[IRP_MJ_MAXIMUM_FUNCTION + 1];
    DRIVER_EXTENSION Extension;
};

struct DEVICE_OBJECT {
    ULONG Magic;
    PDRIVER_OBJECT DriverObject;
    PDEVICE_OBJECT AttachedDevice;  // the device above this one
    PDEVICE_OBJECT AttachedTo;      // the device below this one (stand-in)
    PVOID DeviceExtension;
    ULONG DeviceType;
    ULONG Characteristics;
    std::atomic<ULONG> Flags;
    CCHAR StackSize;
    std::atomic<BOOLEAN> Deleted;
    std::atomic<LONG> OpenFiles;
    PVOID BusContext;  // the bus's record of a physical device object (stand-in)
};

struct FILE_OBJECT {
    ULONG Magic;
    PDEVICE_OBJECT DeviceObject;
    UNICODE_STRING FileName;
    PVOID FsContext;
    PVOID FsContext2;
};

// A memory descriptor; the stand-in maps every buffer, so the virtual
// address is also the system address.
struct MDL {
    MDL* Next;
    ULONG Magic;
    ULONG ByteCount;
    PVOID StartVa;
    PVOID MappedSystemVa;
    ULONG Capacity;  // bytes the descriptor was allocated to describe
};

// ---- pool, memory and strings ----
KV_PLATFORM_API PVOID ExAllocatePoolWithTag(POOL_TYPE type, SIZE_T size, ULONG tag);
KV_PLATFORM_API VOID ExFreePool(PVOID p);
KV_PLATFORM_API VOID ExFreePoolWithTag(PVOID p, ULONG tag);
inline VOID RtlZeroMemory(PVOID p, SIZE_T n) { std::memset(p, 0, n); }
inline VOID RtlCopyMemory(PVOID d, const void* s, SIZE_T n) { std::memcpy(d, s, n); }
inline VOID RtlMoveMemory(PVOID d, const void* s, SIZE_T n) { std::memmove(d, s, n); }
KV_PLATFORM_API VOID RtlFreeUnicodeString(PUNICODE_STRING s);

// ---- interlocked operations ----
inline LONG InterlockedIncrement(volatile LONG* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(volatile LONG* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(volatile LONG* p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedCompareExchange(volatile LONG* p, LONG v, LONG cmp)
{
    __atomic_compare_exchange_n(p, &cmp, v, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return cmp;
}
inline LONG InterlockedRead(volatile LONG* p) { return __atomic_load_n(p, __ATOMIC_SEQ_CST); }
inline PVOID InterlockedExchangePointer(PVOID volatile* p, PVOID v)
{
    return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* p, PVOID v, PVOID cmp)
{
    __atomic_compare_exchange_n(p, &cmp, v, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return cmp;
}

// ---- events, interrupt level, spin locks ----
KV_PLATFORM_API VOID KeInitializeEvent(PKEVENT e, EVENT_TYPE type, BOOLEAN state);
KV_PLATFORM_API LONG KeSetEvent(PKEVENT e, LONG increment, BOOLEAN wait);
KV_PLATFORM_API VOID KeClearEvent(PKEVENT e);
KV_PLATFORM_API LONG KeResetEvent(PKEVENT e);
KV_PLATFORM_API LONG KeReadStateEvent(PKEVENT e);
KV_PLATFORM_API NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON reason, KPROCESSOR_MODE mode,
                                               BOOLEAN alertable, PLARGE_INTEGER timeout);
KV_PLATFORM_API KIRQL KeGetCurrentIrql();
KV_PLATFORM_API VOID KeRaiseIrql(KIRQL level, PKIRQL old);
KV_PLATFORM_API VOID KeLowerIrql(KIRQL level);
KV_PLATFORM_API VOID KeInitializeSpinLock(PKSPIN_LOCK lock);
KV_PLATFORM_API VOID KeAcquireSpinLock(PKSPIN_LOCK lock, PKIRQL old);
KV_PLATFORM_API VOID KeReleaseSpinLock(PKSPIN_LOCK lock, KIRQL old);

// ---- device objects and interfaces ----
KV_PLATFORM_API NTSTATUS IoCreateDevice(PDRIVER_OBJECT driver, ULONG extensionSize, PUNICODE_STRING name, ULONG type,
                                        ULONG characteristics, BOOLEAN exclusive, PDEVICE_OBJECT* out);
KV_PLATFORM_API VOID IoDeleteDevice(PDEVICE_OBJECT dev);
KV_PLATFORM_API PDEVICE_OBJECT IoAttachDeviceToDeviceStack(PDEVICE_OBJECT source, PDEVICE_OBJECT target);
KV_PLATFORM_API VOID IoDetachDevice(PDEVICE_OBJECT lower);
KV_PLATFORM_API PDEVICE_OBJECT IoGetAttachedDevice(PDEVICE_OBJECT dev);
KV_PLATFORM_API NTSTATUS IoRegisterDeviceInterface(PDEVICE_OBJECT pdo, const GUID* cls, PUNICODE_STRING reference,
                                                   PUNICODE_STRING link);
KV_PLATFORM_API NTSTATUS IoSetDeviceInterfaceState(PUNICODE_STRING link, BOOLEAN enable);

// ---- requests ----
KV_PLATFORM_API PIRP IoAllocateIrp(CCHAR stackSize, BOOLEAN chargeQuota);
KV_PLATFORM_API VOID IoFreeIrp(PIRP irp);
KV_PLATFORM_API PIRP IoBuildDeviceIoControlRequest(ULONG code, PDEVICE_OBJECT dev, PVOID in, ULONG inLength, PVOID out,
                                                   ULONG outLength, BOOLEAN internal, PKEVENT event,
                                                   PIO_STATUS_BLOCK iosb);
KV_PLATFORM_API NTSTATUS IoCallDriver(PDEVICE_OBJECT dev, PIRP irp);
KV_PLATFORM_API VOID IoCompleteRequest(PIRP irp, CCHAR boost);
KV_PLATFORM_API VOID IoMarkIrpPending(PIRP irp);
KV_PLATFORM_API PDRIVER_CANCEL IoSetCancelRoutine(PIRP irp, PDRIVER_CANCEL routine);
KV_PLATFORM_API BOOLEAN IoCancelIrp(PIRP irp);
KV_PLATFORM_API VOID IoAcquireCancelSpinLock(PKIRQL old);
KV_PLATFORM_API VOID IoReleaseCancelSpinLock(KIRQL old);
constexpr CCHAR IO_NO_INCREMENT = 0;

inline PIO_STACK_LOCATION IoGetCurrentIrpStackLocation(PIRP irp) { return irp->Tail.Overlay.CurrentStackLocation; }
inline PIO_STACK_LOCATION IoGetNextIrpStackLocation(PIRP irp) { return irp->Tail.Overlay.CurrentStackLocation - 1; }
inline VOID IoSkipCurrentIrpStackLocation(PIRP irp)
{
    irp->CurrentLocation++;
    irp->Tail.Overlay.CurrentStackLocation++;
}
inline VOID IoCopyCurrentIrpStackLocationToNext(PIRP irp)
{
    PIO_STACK_LOCATION cur = IoGetCurrentIrpStackLocation(irp);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    std::memcpy((void*)next, (const void*)cur, offsetof(IO_STACK_LOCATION, CompletionRoutine));
    next->Control = 0;
    next->CompletionRoutine = nullptr;
    next->Context = nullptr;
}
inline VOID IoSetCompletionRoutine(PIRP irp, PIO_COMPLETION_ROUTINE routine, PVOID context, BOOLEAN onSuccess,
                                   BOOLEAN onError, BOOLEAN onCancel)
{
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->CompletionRoutine = routine;
    next->Context = context;
    next->Control = 0;
    if (onSuccess) next->Control |= SL_INVOKE_ON_SUCCESS;
    if (onError) next->Control |= SL_INVOKE_ON_ERROR;
    if (onCancel) next->Control |= SL_INVOKE_ON_CANCEL;
}

// ---- memory descriptors ----
KV_PLATFORM_API PMDL IoAllocateMdl(PVOID va, ULONG length, BOOLEAN secondary, BOOLEAN chargeQuota, PIRP irp);
KV_PLATFORM_API VOID IoFreeMdl(PMDL mdl);
KV_PLATFORM_API VOID IoBuildPartialMdl(PMDL source, PMDL target, PVOID va, ULONG length);
inline PVOID MmGetMdlVirtualAddress(PMDL mdl) { return mdl->StartVa; }
inline ULONG MmGetMdlByteCount(PMDL mdl) { return mdl->ByteCount; }
constexpr ULONG NormalPagePriority = 16;
KV_PLATFORM_API PVOID MmGetSystemAddressForMdlSafe(PMDL mdl, ULONG priority);

// ---- power manager ----
KV_PLATFORM_API VOID PoStartNextPowerIrp(PIRP irp);
KV_PLATFORM_API NTSTATUS PoCallDriver(PDEVICE_OBJECT dev, PIRP irp);
KV_PLATFORM_API NTSTATUS PoRequestPowerIrp(PDEVICE_OBJECT dev, UCHAR minor, POWER_STATE state,
                                           PREQUEST_POWER_COMPLETE callback, PVOID context, PIRP* out);
