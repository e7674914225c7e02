// Test side of the stand-in WDM kernel: invariant violations and the wait
// watchdog, allocation faults, the pool ledger, the user-program harness that
// opens and uses a device interface, and the plug-and-play and power managers.
#pragma once
#include "platform/wdm/wdm.h"

// ---- invariant violations and the watchdog ----
// A violation (request completed twice, wait under a spin lock, a hang ...)
// goes to the handler; without one the program prints it and aborts.
typedef void (*PFN_KV_VIOLATION)(const char* message);
KV_PLATFORM_API PFN_KV_VIOLATION KvWdmSetViolationHandler(PFN_KV_VIOLATION handler);
KV_PLATFORM_API void KvWdmViolation(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Violations seen since the last ledger reset.
KV_PLATFORM_API long KvWdmViolationCount();
// Longest wait on an event before the wait counts as a hang (milliseconds).
constexpr ULONG KV_WATCHDOG_DEFAULT_MS = 5000;
KV_PLATFORM_API void KvWdmSetWatchdog(ULONG ms);
KV_PLATFORM_API ULONG KvWdmWatchdog();
// Names an event in watchdog messages.
KV_PLATFORM_API void KvWdmNameEvent(PKEVENT e, const char* name);

// ---- allocation faults: pool blocks, requests, descriptors, device objects ----
// Fails the nth allocation from now (1 = the next one); 0 switches it off.
KV_PLATFORM_API void KvWdmFailAllocation(long nth);
// Fails every pool allocation of exactly this many bytes; 0 switches it off.
KV_PLATFORM_API void KvWdmFailAllocationSize(SIZE_T size);
// Allocations made since the last reset (all kinds).
KV_PLATFORM_API long KvWdmAllocationCount();
// Live pool blocks with this tag (0: all tags).
KV_PLATFORM_API long KvWdmPoolLive(ULONG tag);
// Pool allocations since the reset with a tag other than this one (the platform's own blocks not counted).
KV_PLATFORM_API long KvWdmPoolForeignTags(ULONG tag);

// ---- user-program harness ----
struct KV_USER_FILE;
struct KV_USER_REQUEST;
// Opens link + name (name may be empty) as a program would open a file.
KV_PLATFORM_API NTSTATUS KvUserOpen(PUNICODE_STRING link, const WCHAR* name, KV_USER_FILE** out);
KV_PLATFORM_API NTSTATUS KvUserClose(KV_USER_FILE* file);
// Synchronous read and write; done receives the information field.
KV_PLATFORM_API NTSTATUS KvUserRead(KV_USER_FILE* file, void* buffer, ULONG length, ULONG* done);
KV_PLATFORM_API NTSTATUS KvUserWrite(KV_USER_FILE* file, const void* buffer, ULONG length, ULONG* done);
// Buffered device control; the output receives Information bytes.
KV_PLATFORM_API NTSTATUS KvUserDeviceIoControl(KV_USER_FILE* file, ULONG code, const void* in, ULONG inLength,
                                               void* out, ULONG outLength, ULONG* done);
// Asynchronous forms: start, ask, cancel, wait (which frees the request).
KV_PLATFORM_API KV_USER_REQUEST* KvUserStartRead(KV_USER_FILE* file, void* buffer, ULONG length);
KV_PLATFORM_API KV_USER_REQUEST* KvUserStartWrite(KV_USER_FILE* file, const void* buffer, ULONG length);
KV_PLATFORM_API BOOLEAN KvUserRequestDone(KV_USER_REQUEST* req);
KV_PLATFORM_API BOOLEAN KvUserCancel(KV_USER_REQUEST* req);
KV_PLATFORM_API NTSTATUS KvUserWait(KV_USER_REQUEST* req, ULONG* done);
// Status the dispatch routine returned for an asynchronous request.
KV_PLATFORM_API NTSTATUS KvUserDispatchStatus(KV_USER_REQUEST* req);

// ---- plug-and-play manager ----
// Creates a driver object and runs the driver's entry; it must return 0.
KV_PLATFORM_API NTSTATUS KvPnpLoadDriver(PDRIVER_INITIALIZE entry, PDRIVER_OBJECT* out);
KV_PLATFORM_API void KvPnpUnloadDriver(PDRIVER_OBJECT driver);
// Calls the driver's AddDevice for a physical device object.
KV_PLATFORM_API NTSTATUS KvPnpAddDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo);
// Sends one plug-and-play request to the top of the stack; an order the
// platform never sends is a violation.
KV_PLATFORM_API NTSTATUS KvPnpSend(PDEVICE_OBJECT pdo, UCHAR minor);
// Sends a system-control request (status preset to not supported).
KV_PLATFORM_API NTSTATUS KvPnpSendSystemControl(PDEVICE_OBJECT pdo);
// The device above the physical one, or null after removal.
KV_PLATFORM_API PDEVICE_OBJECT KvPnpFunctionDevice(PDEVICE_OBJECT pdo);

// ---- power manager ----
enum KV_POWER_DELIVERY { KvPowerSynchronous = 0, KvPowerWorker = 1, KvPowerFail = 2 };
// How PoRequestPowerIrp delivers the requests it is asked for.
KV_PLATFORM_API void KvPoSetDelivery(KV_POWER_DELIVERY mode);
// While held, the worker keeps the requests queued for it undelivered.
KV_PLATFORM_API void KvPoHold(BOOLEAN hold);
// Waits until the worker has delivered every queued request (a hold counts as a hang).
KV_PLATFORM_API void KvPoDrain();
// Device power requests asked for through PoRequestPowerIrp, in order (count; states into out).
KV_PLATFORM_API long KvPoRequested(DEVICE_POWER_STATE* out, long max);
// Sends a system set-power request and waits for it.
KV_PLATFORM_API NTSTATUS KvPoSendSystemPower(PDEVICE_OBJECT pdo, SYSTEM_POWER_STATE state);
// Sends a wait-wake request on a thread of its own; finish waits for its status.
struct KV_POWER_REQUEST;
KV_PLATFORM_API KV_POWER_REQUEST* KvPoStartWaitWake(PDEVICE_OBJECT pdo);
KV_PLATFORM_API NTSTATUS KvPoFinishWaitWake(KV_POWER_REQUEST* req);
