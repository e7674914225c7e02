// Seeded stress run: threads open, close, write, read, cancel and send every
// device-control code while the plug-and-play side stops, starts, changes
// power and finally removes the device, with the bus completing on its own
// thread. Any hang, misuse of a request, leak or wrong descriptor fails the run.
#include <cstring>
#include <random>
#include <thread>

#include "tests/usb/rig.h"

namespace {

// Two writers, a reader and a controller share one Rig for a bounded number of operations, while
// RunSeed changes the device's state from the test's own thread. Each worker owns its random
// generator and its handles; the rig and the atomic failure count are shared. A worker without a
// handle tries to open one again on a later turn, so a refused open is an ordinary result. RunSeed
// joins the workers before RigFinish destroys the bus they use, and then reads the count.
constexpr int kOpsPerThread = 300;
constexpr int kPnpSteps = 40;

// Tells only whether a status may occur at all under random timing, not whether it fits the
// operation. A status outside both lists is printed here, because the callers only add to a count.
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
        // A failed open leaves f null, so the next turn comes back here. Every attempt uses up a
        // turn, which bounds the loop even when the device never opens again.
        if (!f || op == 0) {
            if (f) KvUserClose(f);
            f = nullptr;
            KvUserOpen(&r->linkName, u"\\PIPE00", &f);
            continue;
        }
        // About a third of the lengths are 0 to 256, which fit one stage; the rest go up to 8191,
        // which takes 32 stages. Both stay inside the 8192-byte buffer.
        ULONG len = rng() % 3 == 0 ? rng() % 257 : rng() % 8192;
        ULONG done = 0;
        NTSTATUS s;
        if (op == 1) {
            KV_USER_REQUEST* req = KvUserStartWrite(f, data.data(), len);
            // The cancel races the completion, so the request may end cancelled, finished or
            // failed. The wait is needed in each case, since the request still uses data.
            KvUserCancel(req);
            s = KvUserWait(req, &done);
        } else if (op == 2) {
            // Also lets writes go on after the main loop has stalled the OUT pipe.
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
        // The answer is 0 to len bytes and is queued before the read, so a read normally has
        // something to finish it. Only the status and count are checked, not the bytes.
        ULONG answer = rng() % (len + 1);
        std::vector<UCHAR> msg = Pattern(answer, (UCHAR)i);
        KvUsbQueueIn(r->bus, kPipeIn, msg.data(), answer, TRUE);
        ULONG done = 0;
        NTSTATUS s = KvUserRead(f, buf.data(), len, &done);
        if (!Acceptable(s) || done > len) (*bad)++;
    }
    if (f) KvUserClose(f);
}

// Device control on a handle without a pipe and one with: the descriptor
// comes back whole and true, or the request fails.
void Controller(Rig* r, unsigned seed, std::atomic<int>* bad)
{
    // The last code has function number 3, which gives 0x18000C, the code the transfer tests list
    // as unknown.
    static const ULONG codes[] = {IOCTL_KVUSB_GET_CONFIG_DESCRIPTOR, IOCTL_KVUSB_RESET_DEVICE, IOCTL_KVUSB_RESET_PIPE,
                                  CTL_CODE(FILE_DEVICE_PRINTER, 3, METHOD_BUFFERED, FILE_ANY_ACCESS)};
    std::mt19937 rng(seed);
    const ULONG total = r->setup.ConfigLength;
    std::vector<UCHAR> out(total + 16);
    KV_USER_FILE* dev = nullptr;
    KV_USER_FILE* pipe = nullptr;
    for (int i = 0; i < kOpsPerThread; i++) {
        if (!dev) KvUserOpen(&r->linkName, u"", &dev);
        if (!pipe) KvUserOpen(&r->linkName, u"\\PIPE01", &pipe);
        KV_USER_FILE* f = rng() % 2 ? dev : pipe;
        if (!f) continue;
        ULONG code = codes[rng() % 4];
        // About one descriptor request in eight gets a buffer one byte too small. If it succeeded
        // it could not return total bytes, so the check below would count it.
        ULONG outLength = code == IOCTL_KVUSB_GET_CONFIG_DESCRIPTOR && rng() % 8 == 0 ? total - 1 : (ULONG)out.size();
        // Wipes the descriptor left by an earlier turn, which could otherwise pass for a fresh
        // answer.
        std::fill(out.begin(), out.end(), 0xEE);
        ULONG done = 0;
        NTSTATUS s = KvUserDeviceIoControl(f, code, nullptr, 0, out.data(), outLength, &done);
        if (!Acceptable(s)) (*bad)++;
        if (s == STATUS_SUCCESS && code == IOCTL_KVUSB_GET_CONFIG_DESCRIPTOR &&
            (done != total || std::memcmp(out.data(), r->setup.Config, total) != 0)) {
            std::fprintf(stderr, "configuration descriptor came back wrong (%u bytes)\n", (unsigned)done);
            (*bad)++;
        }
        if (s != STATUS_SUCCESS && done != 0) (*bad)++;
        if (rng() % 16 == 0) {
            // A reference to the chosen pointer, so that clearing it makes the next turn reopen
            // that handle.
            KV_USER_FILE*& which = rng() % 2 ? dev : pipe;
            if (which) KvUserClose(which);
            which = nullptr;
        }
    }
    if (dev) KvUserClose(dev);
    if (pipe) KvUserClose(pipe);
}

void RunSeed(unsigned seed)
{
    Rig r;
    RigSetup(&r, 600, TRUE);
    // Sleeping1 maps to D2 for this device. It is set before RigStart, which hands the setup to
    // the bus.
    r.setup.Capabilities.DeviceState[PowerSystemSleeping1] = PowerDeviceD2;
    // A fatal assertion returns from RunSeed, so it has to come before the threads exist:
    // destroying a std::thread that was not joined ends the process. The checks after this point
    // use EXPECT for the same reason.
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    KvPoSetDelivery(KvPowerWorker);
    std::atomic<int> bad{0};
    // The seeds differ for each thread, for example 34 to 37 for seed 11. They fix what each
    // thread draws, but not how the threads interleave.
    std::thread w1(Writer, &r, seed * 3 + 1, &bad);
    std::thread w2(Writer, &r, seed * 3 + 2, &bad);
    std::thread rd(Reader, &r, seed * 3 + 3, &bad);
    std::thread ctl(Controller, &r, seed * 3 + 4, &bad);
    std::mt19937 rng(seed);
    bool stopped = false;
    for (int i = 0; i < kPnpSteps; i++) {
        std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 800));
        switch (rng() % 5) {
        case 0:
        case 4:
            if (stopped) {
                EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_START_DEVICE), STATUS_SUCCESS);
                // The query may be refused while requests are running, so its status is not
                // checked. Once it succeeds it must be followed by a stop or a cancel.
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
    // The loop can end in the stopped state; a restart makes the removal begin from a started
    // device.
    if (stopped) {
        EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_START_DEVICE), STATUS_SUCCESS);
    }
    KvPoSendSystemPower(r.pdo, PowerSystemWorking);
    // The device goes away while the threads are still at work.
    KvUsbUnplug(r.bus);
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_SURPRISE_REMOVAL), STATUS_SUCCESS);
    // Makes RigFinish skip the query and send the remove request directly.
    r.surprised = true;
    w1.join();
    w2.join();
    rd.join();
    ctl.join();
    EXPECT_EQ(bad.load(), 0);
    RigFinish(&r);
    // Checked after the driver is unloaded, when none of its allocations may remain.
    EXPECT_EQ(KvWdmPoolLive(0), 0);
}

TEST(UsbStress, SeededRandomOperationsNeverHangLeakOrMisuseARequest)
{
    for (unsigned seed : {11u, 23u, 47u}) {
        SCOPED_TRACE(seed);
        RunSeed(seed);
        // The delivery mode is set without naming a rig, so it is put back here for later tests.
        // This also runs when RunSeed returned early.
        KvPoSetDelivery(KvPowerSynchronous);
    }
}

}  // namespace
