// Plug and play: start, query and cancel remove, query stop with a write in
// flight, stop and start again with handles open, surprise removal during a
// long write, removal, and the request count over all of it.
#include <chrono>
#include <cstring>
#include <thread>

#include "tests/usb/rig.h"

namespace {

constexpr auto kRaceTime = std::chrono::milliseconds(1500);  // one race run, kept short for the sanitizer builds
constexpr ULONG kShortIdleWaitMs = 100;                      // a query remove's bound, shortened for the tests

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
    EXPECT_EQ(r.Dev()->PipeOpenFlags[0], 1);
    EXPECT_EQ(r.Dev()->PipeOpenFlags[1], 0);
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

// A query remove waits for a read the device never answers only so long:
// then it fails, the device keeps working, and the read stays pending until
// the device answers it. A surprise removal still ends a read like it.
class UsbQueryRemove : public testing::Test {
protected:
    void SetUp() override { QueryRemoveIdleWaitMs = kShortIdleWaitMs; }
    void TearDown() override { QueryRemoveIdleWaitMs = QUERY_REMOVE_IDLE_WAIT_MS; }
};

TEST_F(UsbQueryRemove, ANeverAnsweredReadFailsTheQueryAfterItsBoundAndStaysPending)
{
    for (ULONG length : {64u, 700u}) {  // one transfer; three stages
        SCOPED_TRACE(length);
        Rig r;
        RigSetup(&r, 0, TRUE);
        ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
        KV_USER_FILE* in = RigOpen(&r, u"\\PIPE01");
        KV_USER_FILE* out = RigOpen(&r, u"\\PIPE00");
        std::vector<UCHAR> buf(length, 0xCC);
        KV_USER_REQUEST* req = KvUserStartRead(in, buf.data(), length);
        ASSERT_TRUE(KvUsbWaitQueued(r.bus, kPipeIn, (length + 255) / 256));
        auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_QUERY_REMOVE_DEVICE), STATUS_DEVICE_BUSY);
        EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(kShortIdleWaitMs));
        EXPECT_FALSE(r.Dev()->RemovePending);
        EXPECT_FALSE(KvUserRequestDone(req));
        // Still started: device control and a transfer of the other kind go through.
        std::vector<UCHAR> cfg(r.setup.ConfigLength);
        ULONG done = 0;
        EXPECT_EQ(KvUserDeviceIoControl(in, IOCTL_KVUSB_GET_CONFIG_DESCRIPTOR, nullptr, 0, cfg.data(),
                                        (ULONG)cfg.size(), &done),
                  STATUS_SUCCESS);
        std::vector<UCHAR> data = Pattern(length > MAX_STAGE_SIZE ? 100 : 300);
        EXPECT_EQ(KvUserWrite(out, data.data(), (ULONG)data.size(), &done), STATUS_SUCCESS);
        EXPECT_EQ(OutBytes(&r), data);
        // The device answers at last: the read completes as it would have.
        std::vector<UCHAR> msg = Pattern(40, 9);
        KvUsbQueueIn(r.bus, kPipeIn, msg.data(), 40, FALSE);
        EXPECT_EQ(KvUserWait(req, &done), STATUS_SUCCESS);
        EXPECT_EQ(done, 40u);
        EXPECT_EQ(std::vector<UCHAR>(buf.begin(), buf.begin() + 40), msg);
        EXPECT_EQ(SettledIoCount(&r), 1);
        // Another read left pending is ended by a surprise removal, without waiting for any bound.
        req = KvUserStartRead(in, buf.data(), length);
        ASSERT_TRUE(KvUsbWaitQueued(r.bus, kPipeIn, (length + 255) / 256));
        EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_SURPRISE_REMOVAL), STATUS_SUCCESS);
        r.surprised = true;
        EXPECT_EQ(KvUserWait(req, &done), STATUS_CANCELLED);
        EXPECT_EQ(done, 0u);
        KvUserClose(in);
        KvUserClose(out);
        RigFinish(&r);
        EXPECT_EQ(KvWdmPoolLive(0), 0);
    }
}

// Cancelling the stages of a staged transfer (as stop and removal do) reaches
// every stage still out, behind stages that have completed too.
TEST(UsbPnp, CancellingPendingStagesReachesEveryStageStillOut)
{
    struct Case {
        ULONG completeFirst;  // stages the device finishes before the cancel
        LONG cancelled;
        ULONG moved;
    };
    for (const Case& c : {Case{0, 4, 0}, Case{1, 3, 256}, Case{3, 1, 768}}) {
        SCOPED_TRACE(c.completeFirst);
        Rig r;
        RigSetup(&r);
        ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
        KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
        KvUsbHold(r.bus, kPipeOut, TRUE);
        std::vector<UCHAR> data = Pattern(1024);
        KV_USER_REQUEST* req = KvUserStartWrite(f, data.data(), 1024);
        ASSERT_TRUE(KvUsbWaitQueued(r.bus, kPipeOut, 4));
        for (ULONG i = 0; i < c.completeFirst; i++)
            EXPECT_TRUE(KvUsbCompleteNext(r.bus, kPipeOut, 256, STATUS_SUCCESS));
        EXPECT_EQ(CancelPendingStages(r.Fdo()), c.cancelled);
        EXPECT_TRUE(KvUserRequestDone(req));  // it waited for the request to complete
        ULONG done = 0;
        EXPECT_EQ(KvUserWait(req, &done), STATUS_CANCELLED);
        EXPECT_EQ(done, c.moved);
        EXPECT_EQ(KvUsbQueued(r.bus, kPipeOut), 0u);
        KvUsbHold(r.bus, kPipeOut, FALSE);
        EXPECT_EQ(SettledIoCount(&r), 1);
        KvUserClose(f);
        RigFinish(&r);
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

// One program asks for the configuration descriptor over and over while the
// device is stopped and started again: a restart replaces the descriptor, and
// the request must copy either a whole true descriptor or fail cleanly.
TEST(UsbPnp, ConfigurationRequestsDuringRestartsGetTheTrueDescriptorOrFailCleanly)
{
    Rig r;
    RigSetup(&r, 4000);  // a long descriptor: a long copy
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    const ULONG total = r.setup.ConfigLength;
    KV_USER_FILE* f = RigOpen(&r, u"");
    std::atomic<bool> stop{false};
    std::atomic<long> copies{0}, refused{0}, wrong{0};
    std::thread asker([&] {
        std::vector<UCHAR> out(total + 16);
        while (!stop.load()) {
            std::fill(out.begin(), out.end(), 0xEE);
            ULONG done = 0;
            NTSTATUS s = KvUserDeviceIoControl(f, IOCTL_KVUSB_GET_CONFIG_DESCRIPTOR, nullptr, 0, out.data(),
                                               (ULONG)out.size(), &done);
            if (s == STATUS_SUCCESS && done == total && std::memcmp(out.data(), r.setup.Config, total) == 0)
                copies++;
            else if (s == STATUS_DELETE_PENDING && done == 0)
                refused++;
            else
                wrong++;
        }
    });
    long restarts = 0;
    auto end = std::chrono::steady_clock::now() + kRaceTime;
    while (std::chrono::steady_clock::now() < end) {
        EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_QUERY_STOP_DEVICE), STATUS_SUCCESS);
        EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_STOP_DEVICE), STATUS_SUCCESS);
        EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_START_DEVICE), STATUS_SUCCESS);
        restarts++;
        std::this_thread::sleep_for(std::chrono::microseconds(50));  // lets the program in while started
    }
    stop = true;
    asker.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(copies.load(), 0);
    EXPECT_GT(restarts, 0);
    KvUserClose(f);
    EXPECT_EQ(SettledIoCount(&r), 1);
    RigFinish(&r);
    EXPECT_EQ(KvWdmPoolLive(0), 0);
}

TEST(UsbPnp, RemoveAfterAFailedStartAndSystemControlCountBack)
{
    Rig r;
    RigSetup(&r);
    r.setup.ConfigLength = 0;
    EXPECT_EQ(RigStart(&r), STATUS_DEVICE_DATA_ERROR);
    EXPECT_EQ(KvPnpSendSystemControl(r.pdo), STATUS_SUCCESS);  // nothing below answers it: status 0 as set here
    EXPECT_EQ(SettledIoCount(&r), 1);
    EXPECT_EQ(KvPnpSend(r.pdo, 0x07), STATUS_NOT_SUPPORTED);  // a request nobody handles is passed down as it is
    EXPECT_EQ(SettledIoCount(&r), 1);
    RigFinish(&r);
}

}  // namespace
