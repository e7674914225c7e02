// Tests of the scripted USB bus on its own: descriptors as the device holds
// them, the short-packet and zero-length rules of IN transfers, stall and
// reset, unplugging, cancellation with the bytes moved so far, and the checks
// on the request blocks it is sent.
#include <gtest/gtest.h>

#include <vector>

#include "platform/wdm/harness.h"
#include "platform/wdm/usbbus.h"

namespace {

// Sends request blocks straight to a scripted USB device while the test also plays the device's
// side, queueing packets, stalls or an unplug. Bus owns the device, and its Configure must succeed
// before Bulk or Pipe, because it fetches the pipe handles they use. Bulk submits without waiting;
// Finish waits if needed, frees the memory descriptor and returns the final status. A Sent has to
// stay alive between the two, since completion writes into it.
constexpr USHORT kMps = 64;

// A request block sent straight to the bus, as a function driver would.
struct Sent {
    KEVENT Event;
    IO_STATUS_BLOCK Iosb;
    URB Urb;
    // Created by Bulk and freed by Finish; null when there is no data to describe.
    PMDL Mdl;
    NTSTATUS Dispatch;
};

// The bus finds the request block through Argument1 of the next stack location, so that is set
// before the call. The request itself is not kept, because completion frees it.
void Send(PDEVICE_OBJECT pdo, Sent* s)
{
    KeInitializeEvent(&s->Event, NotificationEvent, FALSE);
    PIRP irp = IoBuildDeviceIoControlRequest(IOCTL_INTERNAL_USB_SUBMIT_URB, pdo, nullptr, 0, nullptr, 0, TRUE,
                                             &s->Event, &s->Iosb);
    IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = &s->Urb;
    s->Dispatch = IoCallDriver(pdo, irp);
}

// The result comes from the status block, as the dispatch status may be just STATUS_PENDING.
// Clearing Mdl lets the same Sent be used again without freeing a descriptor twice.
NTSTATUS Finish(Sent* s)
{
    if (s->Dispatch == STATUS_PENDING) KeWaitForSingleObject(&s->Event, Executive, KernelMode, FALSE, nullptr);
    if (s->Mdl) IoFreeMdl(s->Mdl);
    s->Mdl = nullptr;
    return s->Iosb.Status;
}

struct Bus {
    KV_USB_SETUP setup;
    KV_USB_DEVICE* dev;
    PDEVICE_OBJECT pdo;
    std::vector<UCHAR> select;
    USBD_PIPE_HANDLE pipes[2];

    explicit Bus(BOOLEAN threaded = FALSE)
    {
        // The top bit of an endpoint address means IN, so pipe 0 (0x01) sends to the device and
        // pipe 1 (0x82) reads from it.
        static const KV_USB_ENDPOINT eps[2] = {{0x01, USB_ENDPOINT_TYPE_BULK, kMps},
                                               {0x82, USB_ENDPOINT_TYPE_BULK, kMps}};
        KvUsbDefaultSetup(&setup, eps, 2, 0);
        // Set after the defaults are filled in and before the device is created from them.
        setup.Threaded = threaded;
        dev = KvUsbCreate(&setup);
        pdo = KvUsbPdo(dev);
    }
    ~Bus() { KvUsbDestroy(dev); }

    NTSTATUS Configure(ULONG count = 2)
    {
        // The block grows with the number of pipes, so it is built in zeroed bytes instead of a
        // fixed structure.
        select.assign(UsbSelectConfigurationSize(count) + sizeof(URB), 0);
        URB_SELECT_CONFIGURATION* sel = (URB_SELECT_CONFIGURATION*)select.data();
        sel->Hdr.Length = (USHORT)UsbSelectConfigurationSize(count);
        sel->Hdr.Function = URB_FUNCTION_SELECT_CONFIGURATION;
        sel->ConfigurationDescriptor = (PUSB_CONFIGURATION_DESCRIPTOR)setup.Config;
        sel->Interface.Length = (USHORT)UsbInterfaceInfoSize(count);
        sel->Interface.NumberOfPipes = count;
        // Sets the limit that the 300-byte transfer in the stall test exceeds.
        for (ULONG i = 0; i < count; i++) UsbPipeAt(&sel->Interface, i)->MaximumTransferSize = 256;
        KEVENT ev;
        IO_STATUS_BLOCK iosb;
        KeInitializeEvent(&ev, NotificationEvent, FALSE);
        PIRP irp =
            IoBuildDeviceIoControlRequest(IOCTL_INTERNAL_USB_SUBMIT_URB, pdo, nullptr, 0, nullptr, 0, TRUE, &ev, &iosb);
        IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = sel;
        if (IoCallDriver(pdo, irp) == STATUS_PENDING) KeWaitForSingleObject(&ev, Executive, KernelMode, FALSE, nullptr);
        // A caller may ask for more pipes than the array holds, hence the second bound. The
        // handles are meaningful only after a successful selection.
        for (ULONG i = 0; i < count && i < 2; i++) pipes[i] = UsbPipeAt(&sel->Interface, i)->PipeHandle;
        return iosb.Status;
    }

    // Returns with the transfer possibly still queued, so several can be outstanding, each with
    // its own Sent. Reusing a Sent requires Finish first, because Mdl is overwritten here.
    void Bulk(Sent* s, ULONG pipe, void* buf, ULONG len, ULONG flags)
    {
        std::memset(&s->Urb, 0, sizeof s->Urb);
        URB_BULK_OR_INTERRUPT_TRANSFER* t = &s->Urb.UrbBulkOrInterruptTransfer;
        t->Hdr.Length = sizeof *t;
        t->Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
        t->PipeHandle = pipes[pipe];
        t->TransferFlags = flags;
        s->Mdl = len ? IoAllocateMdl(buf, len, FALSE, FALSE, nullptr) : nullptr;
        t->TransferBufferMDL = s->Mdl;
        // Carries the size asked for on the way in and the number of bytes moved on the way out.
        t->TransferBufferLength = len;
        Send(pdo, s);
    }
    // Waits for the result before returning, which is why a local Sent is enough.
    void Pipe(USHORT function, ULONG pipe)
    {
        Sent s = {};
        s.Urb.UrbPipeRequest.Hdr.Length = sizeof(URB_PIPE_REQUEST);
        s.Urb.UrbPipeRequest.Hdr.Function = function;
        s.Urb.UrbPipeRequest.PipeHandle = pipes[pipe];
        Send(pdo, &s);
        EXPECT_EQ(Finish(&s), STATUS_SUCCESS);
    }
};

constexpr ULONG kIn = USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK;

TEST(WdmUsbBus, DescriptorsComeBackAsTheDeviceHoldsThem)
{
    Bus b;
    UCHAR buf[600];
    // The first request covers just the 9-byte configuration descriptor, the second asks for more.
    // The length written back is the smaller of what was asked for and what the device holds.
    for (ULONG ask : {9u, 521u}) {
        Sent s = {};
        URB_CONTROL_DESCRIPTOR_REQUEST* r = &s.Urb.UrbControlDescriptorRequest;
        r->Hdr.Length = sizeof *r;
        r->Hdr.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
        r->DescriptorType = USB_CONFIGURATION_DESCRIPTOR_TYPE;
        r->TransferBuffer = buf;
        r->TransferBufferLength = ask;
        Send(b.pdo, &s);
        EXPECT_EQ(Finish(&s), STATUS_SUCCESS);
        EXPECT_EQ(r->TransferBufferLength, ask < b.setup.ConfigLength ? ask : b.setup.ConfigLength);
    }
    EXPECT_EQ(0, std::memcmp(buf, b.setup.Config, b.setup.ConfigLength));
    // A refused selection must not stop the correct one that follows.
    EXPECT_EQ(b.Configure(3), STATUS_INVALID_PARAMETER);  // the interface has two endpoints
    EXPECT_EQ(b.Configure(), STATUS_SUCCESS);
    EXPECT_TRUE(KvUsbConfigured(b.dev));
}

TEST(WdmUsbBus, ShortPacketsEndOneTransferAndTheNextWaitsForMore)
{
    for (BOOLEAN threaded : {FALSE, TRUE}) {
        Bus b(threaded);
        ASSERT_EQ(b.Configure(), STATUS_SUCCESS);
        UCHAR one[256], two[256], three[128];
        Sent s1 = {}, s2 = {}, s3 = {};
        b.Bulk(&s1, 1, one, 256, kIn);
        b.Bulk(&s2, 1, two, 256, kIn);
        b.Bulk(&s3, 1, three, 128, kIn);
        // All three transfers must be in the queue before data arrives, so that the packets meet
        // them in order.
        ASSERT_TRUE(KvUsbWaitQueued(b.dev, 1, 3));
        std::vector<UCHAR> msg(100, 0x11);
        KvUsbQueueIn(b.dev, 1, msg.data(), 100, FALSE);  // 64 + 36: the short packet ends transfer 1
        EXPECT_EQ(Finish(&s1), STATUS_SUCCESS);
        EXPECT_EQ(s1.Urb.UrbBulkOrInterruptTransfer.TransferBufferLength, 100u);
        EXPECT_EQ(KvUsbQueued(b.dev, 1), 2u);  // transfer 2 waits
        std::vector<UCHAR> full(128, 0x22);
        // The 128 bytes do not fill the 256-byte transfer and both packets are full, so the
        // zero-length packet is what ends it.
        KvUsbQueueIn(b.dev, 1, full.data(), 128, TRUE);  // two full packets and a zero-length one
        EXPECT_EQ(Finish(&s2), STATUS_SUCCESS);
        EXPECT_EQ(s2.Urb.UrbBulkOrInterruptTransfer.TransferBufferLength, 128u);
        std::vector<UCHAR> big(130, 0x33);
        // This is a single packet of 130 bytes, and the third transfer has room for 128.
        KvUsbQueuePacket(b.dev, 1, big.data(), 130);  // more than the transfer has room for: an overflow
        EXPECT_EQ(Finish(&s3), STATUS_DEVICE_DATA_ERROR);
    }
}

TEST(WdmUsbBus, StallUnplugAndCancel)
{
    Bus b;
    ASSERT_EQ(b.Configure(), STATUS_SUCCESS);
    UCHAR data[256] = {1, 2, 3};
    // The count is in transfers, not packets: the 256 bytes below take four packets of 64 and
    // still succeed, and the next transfer stalls.
    KvUsbStallAfter(b.dev, 0, 1);
    Sent s = {};
    b.Bulk(&s, 0, data, 256, USBD_SHORT_TRANSFER_OK);
    EXPECT_EQ(Finish(&s), STATUS_SUCCESS);
    for (int i = 0; i < 2; i++) {  // halted until reset
        b.Bulk(&s, 0, data, 16, USBD_SHORT_TRANSFER_OK);
        EXPECT_EQ(Finish(&s), STATUS_UNSUCCESSFUL);
        EXPECT_EQ(s.Urb.UrbHeader.Status, USBD_STATUS_STALL_PID);
    }
    b.Pipe(URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL, 0);
    b.Bulk(&s, 0, data, 16, USBD_SHORT_TRANSFER_OK);
    EXPECT_EQ(Finish(&s), STATUS_SUCCESS);
    b.Bulk(&s, 0, data, 16, kIn);  // direction does not match the endpoint
    EXPECT_EQ(Finish(&s), STATUS_INVALID_PARAMETER);
    // This read stays queued until the device is unplugged. Its Sent is in use until then, so the
    // next check needs another.
    b.Bulk(&s, 1, data, 256, kIn);
    UCHAR big[300];
    Sent t = {};
    b.Bulk(&t, 0, big, 300, USBD_SHORT_TRANSFER_OK);  // above the pipe's maximum transfer size
    EXPECT_EQ(Finish(&t), STATUS_INVALID_PARAMETER);

    // The IN transfer above has 64 bytes when the device goes: it keeps them.
    std::vector<UCHAR> pkt(64, 0x44);
    // One full packet of 64 neither fills the 256 bytes nor ends the transfer, so it remains
    // queued.
    KvUsbQueueIn(b.dev, 1, pkt.data(), 64, FALSE);
    EXPECT_EQ(KvUsbQueued(b.dev, 1), 1u);
    KvUsbUnplug(b.dev);
    EXPECT_EQ(Finish(&s), STATUS_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(s.Urb.UrbBulkOrInterruptTransfer.TransferBufferLength, 64u);
    b.Bulk(&s, 0, data, 16, USBD_SHORT_TRANSFER_OK);
    EXPECT_EQ(Finish(&s), STATUS_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(KvUsbLogCount(b.dev, "UNPLUG"), 1);
}

// Cancelling goes through the request's own cancel routine, set by the bus.
TEST(WdmUsbBus, CancelledTransfersKeepTheBytesMovedSoFar)
{
    Bus b;
    ASSERT_EQ(b.Configure(), STATUS_SUCCESS);
    UCHAR buf[256];
    KEVENT ev;
    IO_STATUS_BLOCK iosb;
    KeInitializeEvent(&ev, NotificationEvent, FALSE);
    // Built by hand because the test needs the request pointer for IoCancelIrp, and Bus::Bulk does
    // not give it out.
    URB urb = {};
    URB_BULK_OR_INTERRUPT_TRANSFER* t = &urb.UrbBulkOrInterruptTransfer;
    t->Hdr.Length = sizeof *t;
    t->Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    t->PipeHandle = b.pipes[1];
    t->TransferFlags = kIn;
    PMDL mdl = IoAllocateMdl(buf, 256, FALSE, FALSE, nullptr);
    t->TransferBufferMDL = mdl;
    t->TransferBufferLength = 256;
    PIRP irp =
        IoBuildDeviceIoControlRequest(IOCTL_INTERNAL_USB_SUBMIT_URB, b.pdo, nullptr, 0, nullptr, 0, TRUE, &ev, &iosb);
    IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = &urb;
    ASSERT_EQ(IoCallDriver(b.pdo, irp), STATUS_PENDING);
    std::vector<UCHAR> pkt(128, 0x55);
    KvUsbQueueIn(b.dev, 1, pkt.data(), 128, FALSE);  // two full packets: not done yet
    EXPECT_TRUE(IoCancelIrp(irp));                   // completes at once; the request is freed with it
    KeWaitForSingleObject(&ev, Executive, KernelMode, FALSE, nullptr);
    EXPECT_EQ(iosb.Status, STATUS_CANCELLED);
    // The request is gone, but the block belongs to the test and still holds the count: two
    // packets of 64.
    EXPECT_EQ(t->TransferBufferLength, 128u);
    IoFreeMdl(mdl);
}

}  // namespace
