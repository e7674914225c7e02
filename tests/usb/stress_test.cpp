// Seeded stress run: threads open, close, write, read and cancel while the
// plug-and-play side stops, starts, changes power and finally removes the
// device, with the bus completing on its own thread. Any hang, misuse of a
// request or leak fails the run.
#include <random>
#include <thread>

#include "tests/usb/rig.h"

namespace {

constexpr int kOpsPerThread = 300;
constexpr int kPnpSteps = 40;

bool Acceptable(NTSTATUS s)
{
    // A stalled pipe, an overflowing packet, a transfer that raced a stop to the bus.
    if (s == STATUS_UNSUCCESSFUL || s == STATUS_DEVICE_DATA_ERROR || s == STATUS_INVALID_PARAMETER) return true;
    if (!(s == STATUS_SUCCESS || s == STATUS_DELETE_PENDING || s == STATUS_DEVICE_BUSY || s == STATUS_CANCELLED ||
          s == STATUS_DEVICE_NOT_CONNECTED || s == STATUS_INVALID_HANDLE))
        std::fprintf(stderr, "unexpected 0x%08X\n", (unsigned)s);
    return s == STATUS_SUCCESS || s == STATUS_DELETE_PENDING || s == STATUS_DEVICE_BUSY || s == STATUS_CANCELLED ||
           s == STATUS_DEVICE_NOT_CONNECTED || s == STATUS_INVALID_HANDLE;
}

void Writer(Rig* r, unsigned seed, std::atomic<int>* bad)
{
    std::mt19937 rng(seed);
    std::vector<UCHAR> data = Pattern(8192, (UCHAR)seed);
    KV_USER_FILE* f = nullptr;
    for (int i = 0; i < kOpsPerThread; i++) {
        int op = (int)(rng() % 10);
        if (!f || op == 0) {
            if (f) KvUserClose(f);
            f = nullptr;
            KvUserOpen(&r->linkName, u"\\PIPE00", &f);
            continue;
        }
        ULONG len = rng() % 3 == 0 ? rng() % 257 : rng() % 8192;
        ULONG done = 0;
        NTSTATUS s;
        if (op == 1) {
            KV_USER_REQUEST* req = KvUserStartWrite(f, data.data(), len);
            KvUserCancel(req);
            s = KvUserWait(req, &done);
        } else if (op == 2) {
            s = KvUserDeviceIoControl(f, IOCTL_KVUSB_RESET_PIPE, nullptr, 0, nullptr, 0, &done);
        } else {
            s = KvUserWrite(f, data.data(), len, &done);
        }
        if (!Acceptable(s) || done > len) (*bad)++;
    }
    if (f) KvUserClose(f);
}

void Reader(Rig* r, unsigned seed, std::atomic<int>* bad)
{
    std::mt19937 rng(seed);
    std::vector<UCHAR> buf(4096);
    KV_USER_FILE* f = nullptr;
    for (int i = 0; i < kOpsPerThread; i++) {
        if (!f || rng() % 12 == 0) {
            if (f) KvUserClose(f);
            f = nullptr;
            KvUserOpen(&r->linkName, u"\\PIPE01", &f);
            continue;
        }
        ULONG len = 1 + rng() % 2048;
        ULONG answer = rng() % (len + 1);
        std::vector<UCHAR> msg = Pattern(answer, (UCHAR)i);
        KvUsbQueueIn(r->bus, kPipeIn, msg.data(), answer, TRUE);
        ULONG done = 0;
        NTSTATUS s = KvUserRead(f, buf.data(), len, &done);
        if (!Acceptable(s) || done > len) (*bad)++;
    }
    if (f) KvUserClose(f);
}

void RunSeed(unsigned seed)
{
    Rig r;
    RigSetup(&r, 600, TRUE);
    r.setup.Capabilities.DeviceState[PowerSystemSleeping1] = PowerDeviceD2;
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    KvPoSetDelivery(KvPowerWorker);
    std::atomic<int> bad{0};
    std::thread w1(Writer, &r, seed * 3 + 1, &bad);
    std::thread w2(Writer, &r, seed * 3 + 2, &bad);
    std::thread rd(Reader, &r, seed * 3 + 3, &bad);
    std::mt19937 rng(seed);
    bool stopped = false;
    for (int i = 0; i < kPnpSteps; i++) {
        std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 800));
        switch (rng() % 4) {
        case 0:
            if (stopped) {
                EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_START_DEVICE), STATUS_SUCCESS);
                stopped = false;
            } else if (KvPnpSend(r.pdo, IRP_MN_QUERY_STOP_DEVICE) == STATUS_SUCCESS) {
                if (rng() % 2) {
                    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_STOP_DEVICE), STATUS_SUCCESS);
                    stopped = true;
                } else {
                    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_CANCEL_STOP_DEVICE), STATUS_SUCCESS);
                }
            }
            break;
        case 1:
            EXPECT_EQ(KvPoSendSystemPower(r.pdo, rng() % 2 ? PowerSystemWorking : PowerSystemSleeping1),
                      STATUS_SUCCESS);
            break;
        case 2:
            KvUsbStallAfter(r.bus, kPipeOut, rng() % 8);
            break;
        default:
            KvPnpSendSystemControl(r.pdo);
            break;
        }
    }
    if (stopped) {
        EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_START_DEVICE), STATUS_SUCCESS);
    }
    KvPoSendSystemPower(r.pdo, PowerSystemWorking);
    // The device goes away while the threads are still at work.
    KvUsbUnplug(r.bus);
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_SURPRISE_REMOVAL), STATUS_SUCCESS);
    r.surprised = true;
    w1.join();
    w2.join();
    rd.join();
    EXPECT_EQ(bad.load(), 0);
    RigFinish(&r);
    EXPECT_EQ(KvWdmPoolLive(0), 0);
}

TEST(UsbStress, SeededRandomOperationsNeverHangLeakOrMisuseARequest)
{
    for (unsigned seed : {11u, 23u, 47u}) {
        SCOPED_TRACE(seed);
        RunSeed(seed);
        KvPoSetDelivery(KvPowerSynchronous);
    }
}

}  // namespace
