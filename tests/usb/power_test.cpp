// Power: system states to device states, wait-wake, self-suspend on the last
// close and resume on open (power requests delivered at once or on a worker),
// failed power-ups and power requests that cannot be issued.
#include <thread>

#include "tests/usb/rig.h"

namespace {

std::vector<DEVICE_POWER_STATE> Requested()
{
    DEVICE_POWER_STATE buf[64];
    long n = KvPoRequested(buf, 64);
    return std::vector<DEVICE_POWER_STATE>(buf, buf + (n < 64 ? n : 64));
}

void WakeCaps(Rig* r)
{
    DEVICE_CAPABILITIES& c = r->setup.Capabilities;
    c.DeviceState[PowerSystemSleeping1] = PowerDeviceD1;
    c.DeviceState[PowerSystemSleeping2] = PowerDeviceD3;
    c.DeviceState[PowerSystemSleeping3] = PowerDeviceD2;
    c.DeviceWake = PowerDeviceD1;
}

TEST(UsbPower, SystemStatesAskForTheDeviceStatesOfTheTable)
{
    Rig r;
    RigSetup(&r);
    WakeCaps(&r);
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    USBDEV* dev = r.Dev();
    EXPECT_EQ(dev->DevicePowerState.load(), 0u);
    struct Step {
        SYSTEM_POWER_STATE sys;
        long newRequests;
        ULONG after;
    };
    const Step steps[] = {
        {PowerSystemWorking, 1, PowerDeviceD0},    // the first system request always asks
        {PowerSystemWorking, 0, PowerDeviceD0},    // already there: passed down only
        {PowerSystemSleeping1, 1, PowerDeviceD3},  // no wait-wake armed: D3
        {PowerSystemHibernate, 0, PowerDeviceD3}, {PowerSystemWorking, 1, PowerDeviceD0},
    };
    size_t seen = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sys);
        EXPECT_EQ(KvPoSendSystemPower(r.pdo, s.sys), STATUS_SUCCESS);
        EXPECT_EQ((long)(Requested().size() - seen), s.newRequests);
        seen = Requested().size();
        EXPECT_EQ(dev->DevicePowerState.load(), s.after);
        EXPECT_EQ(dev->PendingSystemPowerIrp.load(), nullptr);
        EXPECT_EQ(SettledIoCount(&r), 1);
    }
    EXPECT_EQ(KvUsbPowerState(r.bus), PowerDeviceD0);
    EXPECT_EQ(KvUsbLogCount(r.bus, "SET_POWER S"), 5);  // every system request reached the bus

    // Wait-wake is refused at D0, and still makes the wake state the suspend state.
    KV_POWER_REQUEST* ww = KvPoStartWaitWake(r.pdo);
    EXPECT_EQ(KvPoFinishWaitWake(ww), STATUS_INVALID_DEVICE_STATE);
    EXPECT_EQ(dev->SuspendState.load(), (ULONG)PowerDeviceD1);  // was D2 from the sleep states
    KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
    KvUserClose(f);
    EXPECT_EQ(Requested().back(), PowerDeviceD1);  // the next self-suspend goes to the wake state
    EXPECT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD1);

    // Armed from D3: a sleep state then asks for the capabilities' device state.
    EXPECT_EQ(KvPoSendSystemPower(r.pdo, PowerSystemSleeping2), STATUS_SUCCESS);
    ww = KvPoStartWaitWake(r.pdo);
    for (int i = 0; i < 1000 && !KvUsbWaitWakePending(r.bus); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(KvUsbWaitWakePending(r.bus));
    EXPECT_TRUE(dev->WaitWakeArmed);
    EXPECT_EQ(KvPoSendSystemPower(r.pdo, PowerSystemSleeping1), STATUS_SUCCESS);
    EXPECT_EQ(Requested().back(), PowerDeviceD1);
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_QUERY_REMOVE_DEVICE), STATUS_SUCCESS);  // the armed wait-wake is not waited for
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_CANCEL_REMOVE_DEVICE), STATUS_SUCCESS);
    KvUsbSignalWake(r.bus);
    EXPECT_EQ(KvPoFinishWaitWake(ww), STATUS_SUCCESS);
    EXPECT_FALSE(dev->WaitWakeArmed);
    EXPECT_EQ(SettledIoCount(&r), 1);
    RigFinish(&r);
}

TEST(UsbPower, WaitWakeArmedAtRemovalIsCompletedByTheBus)
{
    Rig r;
    RigSetup(&r);
    WakeCaps(&r);
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    EXPECT_EQ(KvPoSendSystemPower(r.pdo, PowerSystemSleeping2), STATUS_SUCCESS);
    KV_POWER_REQUEST* ww = KvPoStartWaitWake(r.pdo);
    for (int i = 0; i < 1000 && !KvUsbWaitWakePending(r.bus); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    RigFinish(&r);
    EXPECT_EQ(KvPoFinishWaitWake(ww), STATUS_NO_SUCH_DEVICE);
}

class UsbSelfPower : public testing::TestWithParam<KV_POWER_DELIVERY> {};

TEST_P(UsbSelfPower, SuspendsOnTheLastCloseAndResumesOnOpen)
{
    Rig r;
    RigSetup(&r);
    DEVICE_CAPABILITIES& c = r.setup.Capabilities;
    c.DeviceState[PowerSystemSleeping1] = PowerDeviceD2;
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    KvPoSetDelivery(GetParam());
    USBDEV* dev = r.Dev();
    ASSERT_EQ(dev->SuspendState, (ULONG)PowerDeviceD2);
    KV_USER_FILE* a = RigOpen(&r, u"\\PIPE00");
    EXPECT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD0);  // open waits for the power-up
    KV_USER_FILE* b = RigOpen(&r, u"\\PIPE01");
    KvUserClose(a);
    KvPoDrain();
    EXPECT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD0);  // one pipe still open
    KvUserClose(b);
    KvPoDrain();
    EXPECT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD2);
    EXPECT_EQ(KvUsbPowerState(r.bus), PowerDeviceD2);
    // Close then open at once, many times: the device must end up at D0 with the pipe open.
    for (int i = 0; i < 20; i++) {
        a = RigOpen(&r, u"\\PIPE00");
        EXPECT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD0) << i;
        KvUserClose(a);
    }
    a = RigOpen(&r, u"\\PIPE00");
    KvPoDrain();
    EXPECT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD0);
    EXPECT_EQ(KvUsbPowerState(r.bus), PowerDeviceD0);
    std::vector<UCHAR> data = Pattern(300);
    EXPECT_EQ(KvUserWrite(a, data.data(), 300, nullptr), STATUS_SUCCESS);
    KvUserClose(a);
    KvPoDrain();
    EXPECT_FALSE(dev->SelfPowerBusy);
    EXPECT_EQ(SettledIoCount(&r), 1);
    RigFinish(&r);
}

INSTANTIATE_TEST_SUITE_P(Delivery, UsbSelfPower, testing::Values(KvPowerSynchronous, KvPowerWorker),
                         [](const testing::TestParamInfo<KV_POWER_DELIVERY>& i) {
                             return i.param == KvPowerWorker ? "Worker" : "Synchronous";
                         });

// The last close decides to suspend and is overtaken by an open, whose resume
// finds the device still at D0 and nothing in progress: the close's request,
// made afterwards, must not power the device down under the open pipe.
TEST(UsbPower, ASuspendOvertakenByAnOpenIsNotMade)
{
    for (KV_POWER_DELIVERY mode : {KvPowerSynchronous, KvPowerWorker}) {
        SCOPED_TRACE(mode);
        Rig r;
        RigSetup(&r);
        r.setup.Capabilities.DeviceState[PowerSystemSleeping1] = PowerDeviceD2;
        ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
        KvPoSetDelivery(mode);
        USBDEV* dev = r.Dev();
        KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
        KvPoDrain();
        ASSERT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD0);
        size_t asked = Requested().size();
        EXPECT_EQ(RequestDevicePowerState(r.Fdo(), dev->SuspendState), STATUS_SUCCESS);  // the close's late half
        KvPoDrain();
        EXPECT_EQ(Requested().size(), asked);
        EXPECT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD0);
        EXPECT_FALSE(dev->SelfPowerBusy);
        KvUserClose(f);  // now the suspend is made
        KvPoDrain();
        EXPECT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD2);
        EXPECT_EQ(SettledIoCount(&r), 1);
        KvPoSetDelivery(KvPowerSynchronous);
        RigFinish(&r);
    }
}

// Opens and closes of one device from several threads at once: a close's
// suspend must never land after an open's resume, and no waiter may miss
// the end of a power change (a hang is caught by the watchdog).
TEST(UsbPower, ConcurrentOpensAndClosesKeepTheDeviceUpWhileAPipeIsOpen)
{
    Rig r;
    RigSetup(&r, 0, TRUE);
    r.setup.Capabilities.DeviceState[PowerSystemSleeping1] = PowerDeviceD2;
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    KvPoSetDelivery(KvPowerWorker);
    USBDEV* dev = r.Dev();
    std::atomic<int> down{0}, failed{0};
    auto worker = [&](const char16_t* name) {
        for (int i = 0; i < 150; i++) {
            KV_USER_FILE* f = nullptr;
            if (KvUserOpen(&r.linkName, name, &f) != STATUS_SUCCESS) {
                failed++;
                continue;
            }
            KvPoDrain();  // a suspend asked for before this open has arrived by now
            if (dev->DevicePowerState.load() != PowerDeviceD0) down++;
            KvUserClose(f);
        }
    };
    std::thread a(worker, u"\\PIPE00"), b(worker, u"\\PIPE01"), c(worker, u"\\PIPE00");
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(down.load(), 0);
    KvPoDrain();
    KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
    KvPoDrain();
    EXPECT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD0);
    EXPECT_EQ(KvUsbPowerState(r.bus), PowerDeviceD0);
    KvUserClose(f);
    KvPoDrain();
    EXPECT_FALSE(dev->SelfPowerBusy);
    EXPECT_EQ(SettledIoCount(&r), 1);
    KvPoSetDelivery(KvPowerSynchronous);
    RigFinish(&r);
}

// A power-down held on its way: another self-requested change is refused as
// busy, and an open that meets it waits for it to end, then powers the
// device up again, so that the open pipe never sits on a suspended device.
TEST(UsbPower, AnOpenThatMeetsAPowerDownInProgressWaitsAndPowersUp)
{
    Rig r;
    RigSetup(&r);
    r.setup.Capabilities.DeviceState[PowerSystemSleeping1] = PowerDeviceD2;
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    KvPoSetDelivery(KvPowerWorker);
    USBDEV* dev = r.Dev();
    KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
    KvPoDrain();
    ASSERT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD0);
    KvPoHold(TRUE);
    KvUserClose(f);  // asks for D2 and does not wait: the request stays queued
    EXPECT_TRUE(dev->SelfPowerBusy);
    size_t asked = Requested().size();
    EXPECT_EQ(RequestDevicePowerState(r.Fdo(), PowerDeviceD3), STATUS_DEVICE_BUSY);
    EXPECT_EQ(Requested().size(), asked);  // nothing was asked for
    std::atomic<bool> opened{false};
    std::thread opener([&] {
        f = RigOpen(&r, u"\\PIPE00");
        opened = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(opened.load());  // waiting for the power-down to end
    KvPoHold(FALSE);
    opener.join();
    EXPECT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD0);
    EXPECT_EQ(KvUsbPowerState(r.bus), PowerDeviceD0);
    std::vector<DEVICE_POWER_STATE> all = Requested();
    ASSERT_EQ(all.size(), asked + 1);
    EXPECT_EQ(all[asked - 1], PowerDeviceD2);
    EXPECT_EQ(all[asked], PowerDeviceD0);
    KvUserClose(f);
    KvPoDrain();
    EXPECT_FALSE(dev->SelfPowerBusy);
    EXPECT_EQ(SettledIoCount(&r), 1);
    KvPoSetDelivery(KvPowerSynchronous);
    RigFinish(&r);
}

TEST(UsbPower, NoSuspendStateMeansNoSelfPowerRequests)
{
    Rig r;
    RigSetup(&r);  // every sleep state maps to D3
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
    KvUserClose(f);
    EXPECT_TRUE(Requested().empty());
    RigFinish(&r);
}

TEST(UsbPower, FailedPowerUpsAndRequestsThatCannotBeIssuedGiveEverythingBack)
{
    Rig r;
    RigSetup(&r);
    r.setup.Capabilities.DeviceState[PowerSystemSleeping1] = PowerDeviceD2;
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    USBDEV* dev = r.Dev();
    EXPECT_EQ(KvPoSendSystemPower(r.pdo, PowerSystemSleeping1), STATUS_SUCCESS);
    EXPECT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD3);
    KvUsbFailPowerUp(r.bus, STATUS_UNSUCCESSFUL);
    EXPECT_EQ(KvPoSendSystemPower(r.pdo, PowerSystemWorking), STATUS_SUCCESS);
    EXPECT_EQ(dev->DevicePowerState.load(), (ULONG)PowerDeviceD3);  // not recorded as D0
    EXPECT_EQ(RequestDevicePowerState(r.Fdo(), PowerDeviceD0), STATUS_UNSUCCESSFUL);
    KvUsbFailPowerUp(r.bus, 0);
    EXPECT_EQ(SettledIoCount(&r), 1);

    KvPoSetDelivery(KvPowerFail);
    EXPECT_EQ(KvPoSendSystemPower(r.pdo, PowerSystemWorking), STATUS_SUCCESS);  // travels on by itself
    EXPECT_EQ(dev->PendingSystemPowerIrp.load(), nullptr);
    KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
    EXPECT_FALSE(dev->SelfPowerBusy);
    EXPECT_EQ(SettledIoCount(&r), 1);
    KvUserClose(f);
    KvPoSetDelivery(KvPowerSynchronous);
    RigFinish(&r);
}

}  // namespace
