// Pipes and transfers: staging into 256-byte stages, short reads, the fault
// table (stall, removal, allocation failure, cancel, short answer), overlap,
// pipe names and device control; each on an inline bus and on a bus thread.
#include "tests/usb/rig.h"

namespace {

// Each test gets a started device with one handle on the OUT pipe and one on the IN pipe, and runs
// once for each bus mode. A test typically holds a pipe or arms a fault, issues a transfer, and
// compares its status and byte count with the bus log or the bytes the bus received. ExpectIdle
// then proves that the driver let go of the transfer. The two plain tests at the end cover parsing
// of pipe names and counting of opens on rigs or strings of their own.
class UsbTransfer : public testing::TestWithParam<bool> {
protected:
    Rig r;
    KV_USER_FILE* out = nullptr;
    KV_USER_FILE* in = nullptr;

    void SetUp() override
    {
        RigSetup(&r, 0, GetParam());
        // If this fails the test body is skipped but TearDown still runs, which is why TearDown
        // checks both handles for null.
        ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
        out = RigOpen(&r, u"\\PIPE00");
        in = RigOpen(&r, u"\\PIPE01");
        // Drops what the start logged, so that the tests count only their own transfers.
        KvUsbClearLog(r.bus);
    }
    void TearDown() override
    {
        // The handles are closed before RigFinish removes the device, and the pool is checked only
        // after the unload.
        if (out) KvUserClose(out);
        if (in) KvUserClose(in);
        RigFinish(&r);
        EXPECT_EQ(KvWdmPoolLive(0), 0);
    }
    // The device's count of requests is back to its own once everything is done.
    void ExpectIdle()
    {
        // After removal there is no function device left to look at.
        if (!r.removed) {
            // An idle, started device keeps a count of 1. SettledIoCount polls for it, up to 2000
            // waits of 1 ms, since a completion routine may still be running on the bus thread
            // after the caller's wait has returned.
            EXPECT_EQ(SettledIoCount(&r), 1);
            EXPECT_EQ(r.Dev()->MasterIrp, nullptr);
            EXPECT_EQ(r.Dev()->StageTable, nullptr);
            // MasterIrp and StageTable belong to a staged transfer and SingleUrb to a small one; a
            // leftover in either would make the next transfer of that kind look busy.
            EXPECT_EQ(r.Dev()->SingleUrb, nullptr);
        }
    }
};

TEST_P(UsbTransfer, WritesAreCutIntoStagesOfAtMost256Bytes)
{
    struct Case {
        ULONG length;
        NTSTATUS status;
        long transfers;
        ULONG last;
    };
    const Case table[] = {
        {0, STATUS_SUCCESS, 1, 0},  // a zero-length packet
        {1, STATUS_SUCCESS, 1, 1},      {256, STATUS_SUCCESS, 1, 256},     {257, STATUS_SUCCESS, 2, 1},
        {1000, STATUS_SUCCESS, 4, 232}, {65536, STATUS_SUCCESS, 256, 256}, {65537, STATUS_INVALID_PARAMETER, 0, 0},
    };
    ULONG total = 0;
    std::vector<UCHAR> all;
    for (const Case& c : table) {
        SCOPED_TRACE(c.length);
        KvUsbClearLog(r.bus);
        std::vector<UCHAR> data = Pattern(c.length, (UCHAR)c.length);
        // A value no case expects, so that a count of 0 must really have been written by the
        // request.
        ULONG done = 0xFFFF;
        EXPECT_EQ(KvUserWrite(out, data.data(), c.length, &done), c.status);
        EXPECT_EQ(done, NT_SUCCESS(c.status) ? c.length : 0u);
        // All stages but the last are full, and the last counts too if it is 256 long. For 1000
        // bytes that is 4 - 1 = 3; for 65536 it is 256 - 0 = 256; a refused write logs none.
        EXPECT_EQ(KvUsbLogCount(r.bus, "BULK pipe=0 flags=2 len=256"), c.transfers ? c.transfers - (c.last != 256) : 0);
        if (c.transfers) {
            EXPECT_EQ(KvUsbLogCount(r.bus, "BULK pipe=0 flags=2 "), c.transfers);
            // The line break at the end keeps a length of 1 from matching a longer number that
            // starts with 1.
            std::string last = "BULK pipe=0 flags=2 len=" + std::to_string(c.last) + "\n";
            std::string log = RigLog(&r);
            EXPECT_EQ(log.substr(log.size() - last.size()), last);
        }
        if (NT_SUCCESS(c.status)) {
            // Only accepted writes are added; the log is cleared for each case, but the bus keeps
            // its bytes from all of them for the comparison at the end.
            all.insert(all.end(), data.begin(), data.end());
            total += c.length;
        }
        ExpectIdle();
    }
    EXPECT_EQ(OutBytes(&r), all);  // every byte, in order
}

// The first answer may end in the middle of a stage, yet the caller must see no gap. With answers
// of 100 and 50 to a 600-byte read, the second message has to land at offset 100, not at 256 where
// its stage began, and the read returns 150.
TEST_P(UsbTransfer, ReadsFollowShortPacketsAndStayContiguous)
{
    struct Case {
        const char* name;
        ULONG length;
        std::vector<ULONG> answers;  // messages the device sends, each ending short
        ULONG expect;
    };
    const Case table[] = {
        {"single stage, short", 200, {100}, 100}, {"300 answered with 100", 300, {100}, 100},
        {"second stage short", 600, {300}, 300},  {"next answer moves up", 600, {100, 50}, 150},
        {"exact fill", 512, {512}, 512},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // Holding the pipe lets every stage reach the bus before any answer exists, so the result
        // does not depend on timing.
        KvUsbHold(r.bus, kPipeIn, TRUE);
        std::vector<UCHAR> buf(c.length, 0xCC);
        KV_USER_REQUEST* req = KvUserStartRead(in, buf.data(), c.length);
        // Rounds up to whole stages: 200 bytes make 1, 300 make 2, 512 make 2 and 600 make 3.
        ASSERT_TRUE(KvUsbWaitQueued(r.bus, kPipeIn, (c.length + 255) / 256));
        std::vector<UCHAR> expect;
        UCHAR seed = 1;
        for (ULONG n : c.answers) {
            // Each message gets its own seed, so swapped or repeated messages would not compare
            // equal.
            std::vector<UCHAR> msg = Pattern(n, seed++);
            KvUsbQueueIn(r.bus, kPipeIn, msg.data(), n, FALSE);
            expect.insert(expect.end(), msg.begin(), msg.end());
        }
        KvUsbHold(r.bus, kPipeIn, FALSE);
        ULONG done = 0;
        EXPECT_EQ(KvUserWait(req, &done), STATUS_SUCCESS);
        EXPECT_EQ(done, c.expect);
        // The 0xCC fill would show up here if bytes had been left at their stage offsets.
        EXPECT_EQ(std::vector<UCHAR>(buf.begin(), buf.begin() + done), expect);
        ExpectIdle();
    }
}

TEST_P(UsbTransfer, AStalledPipeFailsTheWriteWithTheBytesMoved)
{
    // Two of the four stages go through and the third stalls, so 2 * 256 = 512 bytes have moved.
    // The caller gets that count together with the failure.
    KvUsbStallAfter(r.bus, kPipeOut, 2);
    std::vector<UCHAR> data = Pattern(1024);
    ULONG done = 0;
    EXPECT_EQ(KvUserWrite(out, data.data(), 1024, &done), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(done, 512u);
    EXPECT_EQ(OutBytes(&r), std::vector<UCHAR>(data.begin(), data.begin() + 512));
    ExpectIdle();
    // Reset pipe clears the stall and reports its own status.
    EXPECT_EQ(KvUserDeviceIoControl(out, IOCTL_KVUSB_RESET_PIPE, nullptr, 0, nullptr, 0, &done), STATUS_SUCCESS);
    // Sends the whole buffer again to show that neither the stall nor the failed transfer stays
    // behind.
    EXPECT_EQ(KvUserWrite(out, data.data(), 1024, &done), STATUS_SUCCESS);
    EXPECT_EQ(done, 1024u);
}

TEST_P(UsbTransfer, AllocationFailureAtAStageCompletesWithWhatWasSent)
{
    std::vector<UCHAR> data = Pattern(1024);
    // The table, then per stage its request, descriptor and transfer block: fail stage 2's request.
    KvWdmFailAllocation(1 + 3 * 2 + 1);
    ULONG done = 0;
    EXPECT_EQ(KvUserWrite(out, data.data(), 1024, &done), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ(done, 512u);
    EXPECT_EQ(OutBytes(&r).size(), 512u);
    // The failure in the middle of the transfer must also have reset the pipe, exactly once.
    EXPECT_EQ(KvUsbLogCount(r.bus, "RESET_PIPE pipe=0"), 1);
    ExpectIdle();
    for (long nth = 1; nth <= 3; nth++) {  // the table, and stage 0's pieces
        KvWdmFailAllocation(nth);
        EXPECT_EQ(KvUserWrite(out, data.data(), 1024, &done), STATUS_INSUFFICIENT_RESOURCES) << nth;
        EXPECT_EQ(done, 0u);
        ExpectIdle();
    }
    // Ten bytes take the single-transfer path, which has no stage table, so its first allocation
    // is tested separately.
    KvWdmFailAllocation(1);
    EXPECT_EQ(KvUserWrite(out, data.data(), 10, &done), STATUS_INSUFFICIENT_RESOURCES);
    ExpectIdle();
}

// The caller holds only the one request it started, so cancelling that must take back each stage
// still on the bus. Stages that finished earlier keep their bytes in the count: 3 finished out of
// 4 give 768.
TEST_P(UsbTransfer, CancellingTheMasterCancelsItsStages)
{
    struct Case {
        ULONG completeFirst;  // stages the device finishes before the cancel
        ULONG expect;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 256}, Case{3, 768}}) {
        SCOPED_TRACE(c.completeFirst);
        KvUsbHold(r.bus, kPipeOut, TRUE);
        std::vector<UCHAR> data = Pattern(1024);
        KV_USER_REQUEST* req = KvUserStartWrite(out, data.data(), 1024);
        EXPECT_EQ(KvUserDispatchStatus(req), STATUS_PENDING);
        // Waits until all four stages of 1024 bytes are queued; a cancel before that would test a
        // half-sent transfer instead.
        ASSERT_TRUE(KvUsbWaitQueued(r.bus, kPipeOut, 4));
        for (ULONG i = 0; i < c.completeFirst; i++)
            EXPECT_TRUE(KvUsbCompleteNext(r.bus, kPipeOut, 256, STATUS_SUCCESS));
        EXPECT_TRUE(KvUserCancel(req));
        ULONG done = 0;
        EXPECT_EQ(KvUserWait(req, &done), STATUS_CANCELLED);
        EXPECT_EQ(done, c.expect);
        // Checked while the pipe is still held, so an empty queue means that the cancel removed
        // the stages and not that the bus finished them.
        EXPECT_EQ(KvUsbQueued(r.bus, kPipeOut), 0u);
        KvUsbHold(r.bus, kPipeOut, FALSE);
        ExpectIdle();
    }
    // A staged read the device never answers can be cancelled too.
    std::vector<UCHAR> buf(700);
    KV_USER_REQUEST* req = KvUserStartRead(in, buf.data(), 700);
    // 700 bytes need three stages of 256, 256 and 188.
    ASSERT_TRUE(KvUsbWaitQueued(r.bus, kPipeIn, 3));
    EXPECT_TRUE(KvUserCancel(req));
    EXPECT_EQ(KvUserWait(req, nullptr), STATUS_CANCELLED);
    ExpectIdle();
}

TEST_P(UsbTransfer, UnplugMidTransferFailsWithDeviceNotConnected)
{
    KvUsbHold(r.bus, kPipeOut, TRUE);
    std::vector<UCHAR> data = Pattern(2048);
    KV_USER_REQUEST* req = KvUserStartWrite(out, data.data(), 2048);
    // 2048 bytes make eight stages. One completes before the unplug and supplies the 256 bytes
    // reported; the others fail with the device.
    ASSERT_TRUE(KvUsbWaitQueued(r.bus, kPipeOut, 8));
    KvUsbCompleteNext(r.bus, kPipeOut, 256, STATUS_SUCCESS);
    KvUsbUnplug(r.bus);
    ULONG done = 0;
    EXPECT_EQ(KvUserWait(req, &done), STATUS_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(done, 256u);
    ExpectIdle();
    KvUserClose(out);
    KvUserClose(in);
    // The handles are closed already, so they are cleared to keep TearDown from closing them a
    // second time.
    out = in = nullptr;
    EXPECT_EQ(KvPnpSend(r.pdo, IRP_MN_SURPRISE_REMOVAL), STATUS_SUCCESS);
    // Tells RigFinish to go straight to the remove request, without the query.
    r.surprised = true;
}

// A staged transfer and a single one can run side by side, but not two of the same kind. The
// 600-byte write collides with the 1024-byte one, and the 20-byte write with the 10-byte one.
TEST_P(UsbTransfer, ASecondTransferOfTheSameKindIsRefusedAsBusy)
{
    // Keeps both first writes pending, so that the two later ones are sure to find them there.
    KvUsbHold(r.bus, kPipeOut, TRUE);
    std::vector<UCHAR> data = Pattern(1024);
    KV_USER_REQUEST* big = KvUserStartWrite(out, data.data(), 1024);
    KV_USER_REQUEST* small = KvUserStartWrite(out, data.data(), 10);
    ULONG done = 0;
    EXPECT_EQ(KvUserWrite(out, data.data(), 600, &done), STATUS_DEVICE_BUSY);
    EXPECT_EQ(KvUserWrite(out, data.data(), 20, &done), STATUS_DEVICE_BUSY);
    KvUsbHold(r.bus, kPipeOut, FALSE);
    EXPECT_EQ(KvUserWait(big, &done), STATUS_SUCCESS);
    EXPECT_EQ(done, 1024u);
    EXPECT_EQ(KvUserWait(small, &done), STATUS_SUCCESS);
    EXPECT_EQ(done, 10u);
    // 1024 + 10 bytes: the refused writes must not have put anything on the bus.
    EXPECT_EQ(OutBytes(&r).size(), 1034u);
    ExpectIdle();
}

TEST_P(UsbTransfer, DeviceControlCodes)
{
    KV_USER_FILE* dev = RigOpen(&r, u"");
    ULONG total = r.setup.ConfigLength;
    std::vector<UCHAR> buf(total + 8, 0xEE);
    struct Case {
        const char* name;
        KV_USER_FILE* file;
        ULONG code;
        ULONG outLength;
        ULONG port;
        NTSTATUS status;
        ULONG info;
        long portResets;
        long pipeResets;
    };
    // The codes are written as numbers, so a change to the driver's definitions would show here. A
    // device reset resets the port only with port status 2; with 3 or 0 it succeeds and does
    // nothing on the bus.
    const Case table[] = {
        {"descriptor", dev, 0x180000, total, 3, STATUS_SUCCESS, total, 0, 0},
        {"descriptor one byte short", dev, 0x180000, total - 1, 3, STATUS_INVALID_PARAMETER, 0, 0, 0},
        {"reset device, port enabled", dev, 0x180004, 0, 3, STATUS_SUCCESS, 0, 0, 0},
        {"reset device, port connected only", dev, 0x180004, 0, 2, STATUS_SUCCESS, 0, 1, 0},
        {"reset device, port gone", dev, 0x180004, 0, 0, STATUS_SUCCESS, 0, 0, 0},
        {"reset pipe", in, 0x180008, 0, 3, STATUS_SUCCESS, 0, 0, 1},
        {"reset pipe without a pipe", dev, 0x180008, 0, 3, STATUS_INVALID_PARAMETER, 0, 0, 0},
        {"unknown code", dev, 0x18000C, 0, 3, STATUS_INVALID_PARAMETER, 0, 0, 0},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        KvUsbClearLog(r.bus);
        // The port status stays set on the bus, so each case sets its own.
        KvUsbSetPortStatus(r.bus, c.port);
        std::fill(buf.begin(), buf.end(), 0xEE);
        ULONG done = 0xFFFF;
        EXPECT_EQ(KvUserDeviceIoControl(c.file, c.code, nullptr, 0, buf.data(), c.outLength, &done), c.status);
        EXPECT_EQ(done, c.info);
        EXPECT_EQ(KvUsbLogCount(r.bus, "RESET_PORT"), c.portResets);
        EXPECT_EQ(KvUsbLogCount(r.bus, "RESET_PIPE pipe=1"), c.pipeResets);
        // Only the successful descriptor request expects a count, so the buffer is compared for
        // that case alone.
        if (c.info) {
            EXPECT_EQ(0, std::memcmp(buf.data(), r.setup.Config, total));
        }
    }
    KvUsbSetPortStatus(r.bus, 3);
    // A reset that fails below reports its own failure.
    KvUsbUnplug(r.bus);
    ULONG done;
    EXPECT_EQ(KvUserDeviceIoControl(in, 0x180008, nullptr, 0, nullptr, 0, &done), STATUS_DEVICE_NOT_CONNECTED);
    // With the device unplugged and the port status at 2, the device reset still reports success,
    // unlike the pipe reset before it.
    KvUsbSetPortStatus(r.bus, 2);
    EXPECT_EQ(KvUserDeviceIoControl(dev, 0x180004, nullptr, 0, nullptr, 0, &done), STATUS_SUCCESS);
    KvUserClose(dev);
    ExpectIdle();
}

// Both write paths are tried, 10 bytes for the single one and 600 for the staged one. ExpectIdle
// shows that a refused request gives back its count as well.
TEST_P(UsbTransfer, FilesWithoutAPipeCannotTransfer)
{
    KV_USER_FILE* dev = RigOpen(&r, u"");
    std::vector<UCHAR> data(600);
    ULONG done;
    EXPECT_EQ(KvUserWrite(dev, data.data(), 10, &done), STATUS_INVALID_HANDLE);
    EXPECT_EQ(KvUserWrite(dev, data.data(), 600, &done), STATUS_INVALID_HANDLE);
    EXPECT_EQ(KvUserRead(dev, data.data(), 600, &done), STATUS_INVALID_HANDLE);
    KvUserClose(dev);
    ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(Bus, UsbTransfer, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Threaded" : "Inline"; });

// The number is the last run of digits, so trailing text is skipped and a digit in the middle
// counts: P3PE gives 3. The first character is not part of the search, hence 7 alone gives 0.
// Values above 255 become PIPE_NUMBER_LIMIT; 4294967297 is 2^32 + 1 and would turn into pipe 1 if
// it wrapped in 32 bits.
TEST(UsbPipes, PipeNumberIsTheTrailingDecimalAndSaturates)
{
    struct Case {
        const char16_t* name;
        ULONG pipe;
    };
    const Case table[] = {
        {u"\\PIPE01", 1},
        {u"\\PIPE1x", 1},
        {u"\\1", 1},
        {u"\\PIPE", 0},
        {u"x", 0},
        {u"7", 0},
        {u"\\PIPE255", 255},
        {u"\\PIPE256", PIPE_NUMBER_LIMIT},
        {u"\\PIPE4294967297", PIPE_NUMBER_LIMIT},
        {u"\\PIPE0000000000000002", 2},
        {u"\\P3PE", 3},
        {u"\\PIPE\x0661", 0},  // only ASCII digits count
    };
    for (const Case& c : table) {
        std::u16string s(c.name);
        // UNICODE_STRING lengths are in bytes, two for each char16_t. The buffer belongs to s,
        // which outlives the call.
        UNICODE_STRING u = {(USHORT)(s.size() * 2), (USHORT)(s.size() * 2), s.data()};
        EXPECT_EQ(PipeFlagFromFileName(&u), c.pipe) << std::string(s.begin(), s.end());
    }
}

TEST(UsbPipes, OpenNamesOnATwoPipeInterface)
{
    Rig r;
    RigSetup(&r);
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    struct Case {
        const char16_t* name;
        NTSTATUS status;
    };
    // The interface has pipes 0 and 1, so 2 is the first number refused, and the saturated number
    // is refused in the same way. An empty name opens the device without a pipe, while PIPE
    // without digits means pipe 0.
    const Case table[] = {{u"\\PIPE01", STATUS_SUCCESS},
                          {u"\\PIPE02", STATUS_INSUFFICIENT_RESOURCES},
                          {u"\\PIPE4294967297", STATUS_INSUFFICIENT_RESOURCES},
                          {u"", STATUS_SUCCESS},
                          {u"\\PIPE", STATUS_SUCCESS}};
    for (const Case& c : table) {
        KV_USER_FILE* f = RigOpen(&r, c.name, c.status);
        if (f) KvUserClose(f);
    }
    // Refused opens and the open without a pipe must not leave a count behind either.
    EXPECT_EQ(r.Dev()->OpenPipes, 0);
    // Opened twice and closed twice: closed, and counted so.
    KV_USER_FILE* a = RigOpen(&r, u"\\PIPE01");
    KV_USER_FILE* b = RigOpen(&r, u"\\PIPE01");
    EXPECT_EQ(r.Dev()->OpenPipes, 2);
    KvUserClose(a);
    // The flag counts opens of pipe 1 and is not a plain yes or no: the first close takes it from
    // 2 to 1, and the pipe stays open for b.
    EXPECT_EQ(r.Dev()->PipeOpenFlags[1], 1);
    KvUserClose(b);
    EXPECT_EQ(r.Dev()->OpenPipes, 0);
    EXPECT_EQ(r.Dev()->PipeOpenFlags[1], 0);
    RigFinish(&r);
}

}  // namespace
