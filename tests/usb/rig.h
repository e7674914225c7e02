// Test rig of the USB driver tests: a scripted two-pipe plotter on the bus,
// the driver loaded through its entry, and helpers to add, start, open and
// tear down without leaving anything behind.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/wdm/harness.h"
#include "platform/wdm/usbbus.h"
#include "usb/usbdev.h"

constexpr ULONG kPipeOut = 0;  // bulk OUT 0x01
constexpr ULONG kPipeIn = 1;   // bulk IN 0x82
constexpr USHORT kPacket = 64;

struct Rig {
    KV_USB_SETUP setup;
    KV_USB_DEVICE* bus = nullptr;
    PDRIVER_OBJECT driver = nullptr;
    PDEVICE_OBJECT pdo = nullptr;
    PDRIVER_INITIALIZE entry = DriverEntry;
    std::u16string link;
    UNICODE_STRING linkName = {0, 0, nullptr};
    bool started = false;
    bool removed = false;
    bool surprised = false;

    PDEVICE_OBJECT Fdo() { return KvPnpFunctionDevice(pdo); }
    USBDEV* Dev() { return DevOf(Fdo()); }
};

inline void RigSetup(Rig* r, ULONG padTo = 0, BOOLEAN threaded = FALSE)
{
    static const KV_USB_ENDPOINT eps[2] = {{0x01, USB_ENDPOINT_TYPE_BULK, kPacket},
                                           {0x82, USB_ENDPOINT_TYPE_BULK, kPacket}};
    KvUsbDefaultSetup(&r->setup, eps, 2, padTo);
    r->setup.Threaded = threaded;
}

// Creates the bus device, loads the driver and adds the device.
inline NTSTATUS RigAdd(Rig* r)
{
    r->bus = KvUsbCreate(&r->setup);
    r->pdo = KvUsbPdo(r->bus);
    EXPECT_EQ(KvPnpLoadDriver(r->entry, &r->driver), STATUS_SUCCESS);
    NTSTATUS s = KvPnpAddDevice(r->driver, r->pdo);
    if (NT_SUCCESS(s)) {
        UNICODE_STRING& l = r->Dev()->InterfaceLink;
        r->link.assign(l.Buffer, l.Length / sizeof(WCHAR));
        r->linkName = {(USHORT)(r->link.size() * 2), (USHORT)(r->link.size() * 2), r->link.data()};
    } else {
        r->removed = true;
    }
    return s;
}

inline NTSTATUS RigStart(Rig* r)
{
    NTSTATUS s = RigAdd(r);
    if (!NT_SUCCESS(s)) return s;
    s = KvPnpSend(r->pdo, IRP_MN_START_DEVICE);
    r->started = NT_SUCCESS(s);
    return s;
}

inline KV_USER_FILE* RigOpen(Rig* r, const char16_t* name, NTSTATUS expect = STATUS_SUCCESS)
{
    KV_USER_FILE* f = nullptr;
    EXPECT_EQ(KvUserOpen(&r->linkName, name, &f), expect);
    return f;
}

// Removes the device (as the platform would from its state) and unloads the driver.
inline void RigFinish(Rig* r)
{
    if (r->bus && !r->removed) {
        if (r->started && !r->surprised) {
            EXPECT_EQ(KvPnpSend(r->pdo, IRP_MN_QUERY_REMOVE_DEVICE), STATUS_SUCCESS);
        }
        EXPECT_EQ(KvPnpSend(r->pdo, IRP_MN_REMOVE_DEVICE), STATUS_SUCCESS);
        r->removed = true;
    }
    KvPoDrain();
    if (r->bus) KvUsbDestroy(r->bus);
    if (r->driver) KvPnpUnloadDriver(r->driver);
    r->bus = nullptr;
    r->driver = nullptr;
}

// The request count once completion routines still running on the bus thread are done.
inline LONG SettledIoCount(Rig* r, LONG want = 1)
{
    USBDEV* dev = r->Dev();
    for (int i = 0; i < 2000 && InterlockedRead(&dev->IoUseCount) != want; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return InterlockedRead(&dev->IoUseCount);
}

inline std::string RigLog(Rig* r)
{
    std::vector<char> buf(1 << 16);
    KvUsbLog(r->bus, buf.data(), buf.size());
    return std::string(buf.data());
}

inline std::vector<UCHAR> Pattern(ULONG n, UCHAR seed = 0)
{
    std::vector<UCHAR> v(n);
    for (ULONG i = 0; i < n; i++) v[i] = (UCHAR)(i * 7 + seed + (i >> 8));
    return v;
}

inline std::vector<UCHAR> OutBytes(Rig* r, ULONG pipe = kPipeOut)
{
    ULONG n = KvUsbOutBytes(r->bus, pipe, nullptr, 0);
    std::vector<UCHAR> v(n);
    KvUsbOutBytes(r->bus, pipe, v.data(), n);
    return v;
}
