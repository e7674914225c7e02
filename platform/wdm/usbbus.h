// Scripted USB bus of the stand-in kernel: one physical device object per
// scripted device, serving descriptors (malformed ones too), keeping a queue
// of transfers per pipe with the short-packet rules of a real bus, completing
// inside the call or later on a bus thread, and faults on request.
#pragma once
#include "platform/wdm/usb.h"

constexpr ULONG KV_USB_MAX_PIPES = 30;
constexpr ULONG KV_USB_MAX_CONFIG = 4096;

struct KV_USB_ENDPOINT {
    UCHAR Address;  // bit 7 set: IN
    UCHAR Attributes;
    USHORT MaxPacket;
};

struct KV_USB_SETUP {
    UCHAR DeviceDescriptor[18];
    ULONG DeviceDescriptorLength;  // bytes the device answers with
    UCHAR Config[KV_USB_MAX_CONFIG];
    ULONG ConfigLength;  // bytes of configuration data the device holds
    UCHAR ConfigSecond[KV_USB_MAX_CONFIG];
    ULONG ConfigSecondLength;  // when not 0, served from the second read on
    NTSTATUS FailConfigRead;   // when not 0, reads of the configuration fail so
    DEVICE_CAPABILITIES Capabilities;
    BOOLEAN Threaded;        // complete requests on the bus thread
    const WCHAR* LinkName;   // interface link name; null gives a default
    NTSTATUS FailInterface;  // when not 0, interface registration fails so
    BOOLEAN FailAttach;      // attaching to this device returns null
    ULONG PortStatus;        // port status bits answered
};

struct KV_USB_DEVICE;

// Fills a setup for a device with the given endpoints in one interface; the
// configuration is padded with vendor descriptors to padTo bytes when larger.
KV_PLATFORM_API void KvUsbDefaultSetup(KV_USB_SETUP* setup, const KV_USB_ENDPOINT* eps, ULONG count, ULONG padTo);
// Writes a configuration descriptor with one interface; returns its length.
KV_PLATFORM_API ULONG KvUsbBuildConfig(UCHAR* out, ULONG cb, const KV_USB_ENDPOINT* eps, ULONG count, ULONG padTo);

KV_PLATFORM_API KV_USB_DEVICE* KvUsbCreate(const KV_USB_SETUP* setup);
KV_PLATFORM_API PDEVICE_OBJECT KvUsbPdo(KV_USB_DEVICE* dev);
// Deletes the scripted device and its physical device object.
KV_PLATFORM_API void KvUsbDestroy(KV_USB_DEVICE* dev);

// Request log, one line per request, in order.
KV_PLATFORM_API long KvUsbLog(KV_USB_DEVICE* dev, char* out, size_t cb);
KV_PLATFORM_API void KvUsbClearLog(KV_USB_DEVICE* dev);
// Log lines that begin with prefix.
KV_PLATFORM_API long KvUsbLogCount(KV_USB_DEVICE* dev, const char* prefix);

// Bytes the device received on an OUT pipe (total; at most cb copied).
KV_PLATFORM_API ULONG KvUsbOutBytes(KV_USB_DEVICE* dev, ULONG pipe, UCHAR* out, ULONG cb);
// Data the device will send on an IN pipe, cut into packets of the pipe's
// packet size; zlp adds a zero-length packet after a last full one.
KV_PLATFORM_API void KvUsbQueueIn(KV_USB_DEVICE* dev, ULONG pipe, const void* data, ULONG length, BOOLEAN zlp);
// One raw packet (it may be larger than the packet size: an overflow).
KV_PLATFORM_API void KvUsbQueuePacket(KV_USB_DEVICE* dev, ULONG pipe, const void* data, ULONG length);

// Held pipes keep their transfers queued until completed by hand.
KV_PLATFORM_API void KvUsbHold(KV_USB_DEVICE* dev, ULONG pipe, BOOLEAN hold);
KV_PLATFORM_API ULONG KvUsbQueued(KV_USB_DEVICE* dev, ULONG pipe);
// Waits (with the watchdog) until at least n transfers are queued on the pipe.
KV_PLATFORM_API BOOLEAN KvUsbWaitQueued(KV_USB_DEVICE* dev, ULONG pipe, ULONG n);
// Completes the first queued transfer of a pipe with so many bytes and a status.
KV_PLATFORM_API BOOLEAN KvUsbCompleteNext(KV_USB_DEVICE* dev, ULONG pipe, ULONG bytes, NTSTATUS status);
// Lets queued transfers of a pipe run again (after data arrives or a hold ends).
KV_PLATFORM_API void KvUsbPump(KV_USB_DEVICE* dev);

// Faults.
KV_PLATFORM_API void KvUsbStallAfter(KV_USB_DEVICE* dev, ULONG pipe, ULONG transfers);
KV_PLATFORM_API void KvUsbUnplug(KV_USB_DEVICE* dev);
// The nth bulk transfer submitted from now fails at once with the status.
KV_PLATFORM_API void KvUsbFailSubmit(KV_USB_DEVICE* dev, ULONG nth, NTSTATUS status);
KV_PLATFORM_API void KvUsbSetPortStatus(KV_USB_DEVICE* dev, ULONG status);
KV_PLATFORM_API void KvUsbFailPowerUp(KV_USB_DEVICE* dev, NTSTATUS status);
KV_PLATFORM_API void KvUsbSetThreaded(KV_USB_DEVICE* dev, BOOLEAN threaded);

// Wait-wake at the physical device.
KV_PLATFORM_API BOOLEAN KvUsbWaitWakePending(KV_USB_DEVICE* dev);
KV_PLATFORM_API void KvUsbSignalWake(KV_USB_DEVICE* dev);

// State as the device sees it.
KV_PLATFORM_API DEVICE_POWER_STATE KvUsbPowerState(KV_USB_DEVICE* dev);
KV_PLATFORM_API BOOLEAN KvUsbConfigured(KV_USB_DEVICE* dev);
KV_PLATFORM_API ULONG KvUsbPipeMaxTransfer(KV_USB_DEVICE* dev, ULONG pipe);
