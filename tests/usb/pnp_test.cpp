// Plug and play: start, query and cancel remove, query stop with a write in
// flight, stop and start again with handles open, surprise removal during a
// long write, removal, and the request count over all of it.
#include <thread>

#include "tests/usb/rig.h"

namespace {

TEST(UsbPnp, QueryRemoveThenCancelLeavesTheDeviceStarted)
{
    Rig r;
    RigSetup(&r);
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_QUERY_REMOVE_DEVICE), STATUS_SUCCESS);  // idle: returns at once
    std::vector<UCHAR> data(600);
    ULONG done;
    EXPECT_EQ(KvUserWrite(f, data.data(), 10, &done), STATUS_DELETE_PENDING);
    EXPECT_EQ(KvUserWrite(f, data.data(), 600, &done), STATUS_DELETE_PENDING);
    EXPECT_EQ(KvUserRead(f, data.data(), 10, &done), STATUS_DELETE_PENDING);
    EXPECT_EQ(KvUserDeviceIoControl(f, IOCTL_KVUSB_RESET_DEVICE, nullptr, 0, nullptr, 0, &done), STATUS_DELETE_PENDING);
    RigOpen(&r, u"\\PIPE01", STATUS_DELETE_PENDING);
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_CANCEL_REMOVE_DEVICE), STATUS_SUCCESS);
    EXPECT_EQ(KvUserWrite(f, data.data(), 600, &done), STATUS_SUCCESS);
    EXPECT_EQ(SettledIoCount(&r), 1);
    KvUserClose(f);
    RigFinish(&r);
}

TEST(UsbPnp, QueryRemoveWaitsForAWriteInFlight)
{
    Rig r;
    RigSetup(&r, 0, TRUE);
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
    KvUsbHold(r.bus, kPipeOut, TRUE);
    std::vector<UCHAR> data = Pattern(1024);
    KV_USER_REQUEST* req = KvUserStartWrite(f, data.data(), 1024);
    ASSERT_TRUE(KvUsbWaitQueued(r.bus, kPipeOut, 4));
    std::atomic<bool> returned{false};
    std::thread t([&] {
        EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_QUERY_REMOVE_DEVICE), STATUS_SUCCESS);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(returned.load());
    KvUsbHold(r.bus, kPipeOut, FALSE);
    ULONG done;
    EXPECT_EQ(KvUserWait(req, &done), STATUS_SUCCESS);
    t.join();
    EXPECT_TRUE(returned.load());
    KvUserClose(f);
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_REMOVE_DEVICE), STATUS_SUCCESS);
    r.removed = true;
    RigFinish(&r);
}

TEST(UsbPnp, QueryStopFailsWhileStagesAreOutstanding)
{
    Rig r;
    RigSetup(&r);
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
    KvUsbHold(r.bus, kPipeOut, TRUE);
    std::vector<UCHAR> data = Pattern(1024);
    KV_USER_REQUEST* req = KvUserStartWrite(f, data.data(), 1024);
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_QUERY_STOP_DEVICE), STATUS_UNSUCCESSFUL);
    EXPECT_FALSE(r.Dev()->StopPending);
    KvUsbHold(r.bus, kPipeOut, FALSE);
    EXPECT_EQ(KvUserWait(req, nullptr), STATUS_SUCCESS);
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_QUERY_STOP_DEVICE), STATUS_SUCCESS);
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_CANCEL_STOP_DEVICE), STATUS_SUCCESS);
    EXPECT_EQ(KvUserWrite(f, data.data(), 1024, nullptr), STATUS_SUCCESS);
    KvUserClose(f);
    RigFinish(&r);
}

TEST(UsbPnp, StopAndStartAgainKeepsOpenHandlesWorkingAndLeaksNothing)
{
    Rig r;
    RigSetup(&r, 600);
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
    long before = KvWdmPoolLive(USBDEV_POOL_TAG);
    for (int round = 0; round < 3; round++) {
        EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_QUERY_STOP_DEVICE), STATUS_SUCCESS);
        EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_STOP_DEVICE), STATUS_SUCCESS);
        EXPECT_FALSE(r.Dev()->Configured);
        EXPECT_FALSE(r.Dev()->StopPending);
        EXPECT_EQ(KvUsbLogCount(r.bus, "UNCONFIGURE"), round + 1);
        EXPECT_EQ(KvUserWrite(f, "x", 1, nullptr), STATUS_DELETE_PENDING);
        EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_START_DEVICE), STATUS_SUCCESS);
        EXPECT_EQ(KvWdmPoolLive(USBDEV_POOL_TAG), before);  // old descriptors and records were freed
    }
    EXPECT_EQ(r.Dev()->OpenPipes, 1);  // the handle still counts
    std::vector<UCHAR> data = Pattern(700);
    ULONG done;
    EXPECT_EQ(KvUserWrite(f, data.data(), 700, &done), STATUS_SUCCESS);
    EXPECT_EQ(OutBytes(&r), data);
    KvUserClose(f);
    EXPECT_EQ(r.Dev()->OpenPipes, 0);
    RigFinish(&r);
}

TEST(UsbPnp, AStopWhoseUnconfigureFailsReportsIt)
{
    Rig r;
    RigSetup(&r);
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_QUERY_STOP_DEVICE), STATUS_SUCCESS);
    KvUsbUnplug(r.bus);
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_STOP_DEVICE), STATUS_DEVICE_NOT_CONNECTED);
    EXPECT_FALSE(r.Dev()->StopPending);
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_SURPRISE_REMOVAL), STATUS_SUCCESS);
    r.surprised = true;
    RigFinish(&r);
}

TEST(UsbPnp, SurpriseRemovalDuringA64KWriteCompletesItAndRemoveDeletesTheDevice)
{
    for (BOOLEAN threaded : {FALSE, TRUE}) {
        SCOPED_TRACE(threaded ? "threaded" : "inline");
        Rig r;
        RigSetup(&r, 0, threaded);
        ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
        KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
        KvUsbHold(r.bus, kPipeOut, TRUE);
        std::vector<UCHAR> data = Pattern(65536);
        KV_USER_REQUEST* req = KvUserStartWrite(f, data.data(), 65536);
        ASSERT_TRUE(KvUsbWaitQueued(r.bus, kPipeOut, 256));
        for (int i = 0; i < 5; i++) KvUsbCompleteNext(r.bus, kPipeOut, 256, STATUS_SUCCESS);
        KvUsbUnplug(r.bus);
        EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_SURPRISE_REMOVAL), STATUS_SUCCESS);
        r.surprised = true;
        ULONG done;
        NTSTATUS s = KvUserWait(req, &done);
        EXPECT_TRUE(s == STATUS_DEVICE_NOT_CONNECTED || s == STATUS_CANCELLED) << std::hex << s;
        EXPECT_EQ(done, 5u * 256);
        EXPECT_EQ(KvUserWrite(f, data.data(), 10, nullptr), STATUS_DELETE_PENDING);
        EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_REMOVE_DEVICE), STATUS_SUCCESS);
        r.removed = true;
        EXPECT_EQ(r.Fdo(), nullptr);
        // The handle outlives the device object's removal; its close still arrives.
        EXPECT_EQ(KvUserClose(f), STATUS_SUCCESS);
        RigFinish(&r);
        EXPECT_EQ(KvWdmPoolLive(0), 0);
    }
}

TEST(UsbPnp, RemoveWithStagesQueuedCancelsThemWithoutAHang)
{
    Rig r;
    RigSetup(&r);
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
    KvUsbHold(r.bus, kPipeOut, TRUE);
    std::vector<UCHAR> data = Pattern(1024);
    KV_USER_REQUEST* req = KvUserStartWrite(f, data.data(), 1024);
    ASSERT_TRUE(KvUsbWaitQueued(r.bus, kPipeOut, 4));
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_SURPRISE_REMOVAL), STATUS_SUCCESS);
    r.surprised = true;
    ULONG done = 7;
    EXPECT_EQ(KvUserWait(req, &done), STATUS_CANCELLED);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(KvUsbLogCount(r.bus, "ABORT_PIPE pipe=0"), 1);
    KvUserClose(f);
    RigFinish(&r);
}

TEST(UsbPnp, RemoveAfterAFailedStartAndSystemControlCountBack)
{
    Rig r;
    RigSetup(&r);
    r.setup.ConfigLength = 0;
    EXPECT_EQ(RigStart(&r), STATUS_DEVICE_DATA_ERROR);
    EXPECT_EQ(KvPnpSendSystemControl(r.pdo), STATUS_NOT_SUPPORTED);  // no provider: not turned into success
    EXPECT_EQ(SettledIoCount(&r), 1);
    EXPECT_EQ(KvPnpSend(r.pdo, 0x07), STATUS_NOT_SUPPORTED);  // a request nobody handles is passed down as it is
    EXPECT_EQ(SettledIoCount(&r), 1);
    RigFinish(&r);
}

}  // namespace
