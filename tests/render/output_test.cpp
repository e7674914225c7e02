// The output channel: buffering and spooler write sizes, the number formats,
// and the sticky failure after a failed or short write.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nt/spooler.h"
#include "render/output.h"
#include "tests/render/render_support.h"

namespace {

const char16_t kPrinter[] = u"Unit Printer";

class OutputTest : public testing::Test {
protected:
    void SetUp() override { t = MakeTestPdev(0); }
    void TearDown() override { FreeTestPdev(t); }
    // Collects the sizes of the writes so far, in order, by index from 0; an empty list means
    // everything is still held in the buffer.
    std::vector<DWORD> Writes()
    {
        std::vector<DWORD> v;
        for (ULONG i = 0; i < KvSpoolerWriteCount(kPrinter); i++) v.push_back(KvSpoolerWriteSize(kPrinter, i));
        return v;
    }
    TestPdev t;
};

TEST_F(OutputTest, BufferFillsBeforeTheFirstWrite)
{
    std::string a(4096, 'a');
    ASSERT_TRUE(pswrite(t.pdev, a.data(), (ULONG)a.size()));
    // Exactly 4096 bytes fill the buffer without a write; the next byte pushes them out and is
    // itself held until the flush.
    EXPECT_TRUE(Writes().empty());
    ASSERT_TRUE(pswrite(t.pdev, "b", 1));
    EXPECT_EQ(Writes(), std::vector<DWORD>{4096});
    ASSERT_TRUE(psflush(t.pdev));
    EXPECT_EQ(SinkBytes(kPrinter), a + "b");
}

TEST_F(OutputTest, OverflowingPiecesGoStraightOut)
{
    // A remainder too short for a full 4096-byte write may stay held: 100 held plus 5000 writes
    // 100, then 4096, and keeps 904. Longer remainders go out at once, as the 1808 left of 10000
    // does.
    struct Case {
        ULONG held, piece;
        std::vector<DWORD> writes;
        ULONG heldAfter;
    } cases[] = {
        {100, 5000, {100, 4096}, 904},          {3000, 2000, {3000, 2000}, 0},     {4000, 1000, {4000}, 1000},
        {10, 10000, {10, 4096, 4096, 1808}, 0}, {10, 9000, {10, 4096, 4096}, 808},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        KvSpoolerSinkClear(kPrinter);
        FreeTestPdev(t);
        KvSpoolerReset();
        // A new device per case starts with an empty buffer, so neither the write list nor cjHeld
        // carries over from the case before.
        t = MakeTestPdev(0);
        std::string held(c.held, 'h'), piece(c.piece, 'p');
        // 4096 is not a multiple of 26, so a lost, repeated or swapped block changes the text and
        // not just its length.
        for (ULONG i = 0; i < c.piece; i++) piece[i] = (char)('A' + i % 26);
        ASSERT_TRUE(pswrite(t.pdev, held.data(), c.held));
        ASSERT_TRUE(pswrite(t.pdev, piece.data(), c.piece));
        EXPECT_EQ(Writes(), c.writes);
        EXPECT_EQ(t.pdev->cjHeld, c.heldAfter);
        psflush(t.pdev);
        EXPECT_EQ(SinkBytes(kPrinter), held + piece);
    }
}

TEST_F(OutputTest, NumberFormatsInBothTextForms)
{
    // Without OF_HPGL2 a comma follows each number; with it commas only separate. Fractions drop
    // trailing zeros (1250 hundredths is 12.5, 1200 is 12), and the sign must survive a zero whole
    // part (-1 hundredth is -0.01).
    struct Case {
        ULONG flags;
        int kind;  // 0 int, 1 tenths, 2 hundredths
        std::vector<LONG> v;
        const char* text;
    } cases[] = {
        {0, 0, {1, 2, 3}, "1,2,3,"},
        {OF_HPGL2, 0, {1, 2, 3}, "1,2,3"},
        {0, 0, {-2147483647 - 1, 0}, "-2147483648,0,"},
        {OF_HPGL2, 1, {25, 20, 7, 0, -25, -5}, "2.5,2,0.7,0,-2.5,-0.5"},
        {OF_HPGL2, 2, {1234, 1250, 1200, 30, 5, 8}, "12.34,12.5,12,0.3,0.05,0.08"},
        {0, 2, {-1, 100}, "-0.01,1,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t.pdev->dm.dmExtra.OptionFlags = c.flags;
        KvSpoolerSinkClear(kPrinter);
        std::vector<LONG> v = c.v;
        // Padding to six lets the calls below read v[0] to v[5]; n still holds the case's own
        // count, so the padding must not be printed.
        v.resize(6, 0);
        LONG n = (LONG)c.v.size();
        BOOL ok = c.kind == 0   ? psputint(t.pdev, n, v[0], v[1], v[2], v[3], v[4], v[5])
                  : c.kind == 1 ? psputfix01(t.pdev, n, v[0], v[1], v[2], v[3], v[4], v[5])
                                : psputfix001(t.pdev, n, v[0], v[1], v[2], v[3], v[4], v[5]);
        ASSERT_TRUE(ok);
        psflush(t.pdev);
        EXPECT_EQ(SinkBytes(kPrinter), c.text);
    }
}

TEST_F(OutputTest, DecimalDigitsAtEveryLengthBoundary)
{
    // Each power of ten, one less and one more, up to the largest magnitude.
    std::vector<uint64_t> mags = {0, UINT64_MAX};
    // The bound keeps p * 10 from wrapping: the last p is 10^18, and 10^19 still fits in 64 bits.
    for (uint64_t p = 1; p <= UINT64_MAX / 10; p *= 10) {
        mags.insert(mags.end(), {p - 1, p, p + 1, p * 10 - 1});
    }
    for (uint64_t m : mags) {
        char buf[32];
        char* end = PutMagnitude(buf, m);
        // The text is taken from buf up to the returned end, so no terminating zero is needed.
        EXPECT_EQ(std::string(buf, end), std::to_string(m));
    }
}

// What the spooler saw of one command written behind held bytes.
struct CommandOutcome {
    // The command's own result; those of the padding write and the final flush are not kept.
    BOOL ok;
    std::vector<DWORD> writes;
    std::string sink;
};

TEST_F(OutputTest, ReservedCommandsWriteAsPswriteDoes)
{
    // A command of 12 bytes in a 64-byte reservation, behind every fill level
    // near the buffer's end and after a failed write: the spooler sees the
    // same writes and bytes as from pswrite of the same command.
    const char cmd[] = "PD1234,5678;";
    const ULONG cb = sizeof cmd - 1, cbMax = 64;
    auto play = [&](BOOL viaReserve, ULONG held, BOOL failFirst) {
        FreeTestPdev(t);
        KvSpoolerReset();
        t = MakeTestPdev(0);
        if (failFirst) KvSpoolerFailWriteAt(1);
        std::string pad(held, 'h');
        pswrite(t.pdev, pad.data(), held);
        CommandOutcome r;
        if (viaReserve) {
            char scratch[cbMax];
            char* pc = psreserve(t.pdev, scratch, cbMax);
            std::memcpy(pc, cmd, cb);
            // The bytes go wherever psreserve pointed, and the end pointer tells how many of the
            // 64 reserved were used, here 12.
            r.ok = pscommit(t.pdev, pc, pc + cb);
        } else {
            r.ok = pswrite(t.pdev, cmd, cb);
        }
        r.writes = Writes();
        psflush(t.pdev);
        r.sink = SinkBytes(kPrinter);
        return r;
    };
    // With a 4096-byte buffer this runs from 4030 to 4096 held. Up to 4032 the whole reservation
    // fits; from 4033 to 4084 only the 12-byte command does, and it must still cause no early
    // write.
    for (ULONG held = PS_BUFFER_SIZE - cbMax - 2; held <= PS_BUFFER_SIZE; held++) {
        for (BOOL failFirst : {FALSE, TRUE}) {
            SCOPED_TRACE(testing::Message() << "held " << held << " fail " << failFirst);
            CommandOutcome want = play(FALSE, held, failFirst);
            CommandOutcome got = play(TRUE, held, failFirst);
            EXPECT_EQ(got.ok, want.ok);
            EXPECT_EQ(got.writes, want.writes);
            EXPECT_EQ(got.sink, want.sink);
        }
    }
}

TEST_F(OutputTest, LongNumberListsAreWrittenWhole)
{
    // 30 values of 11 characters each do not fit one 260-byte line.
    std::string expect;
    // Each value takes 12 bytes with its comma, 360 in all.
    for (int i = 0; i < 30; i++) expect += "-2147483648,";
    LONG m = -2147483647 - 1;
    ASSERT_TRUE(
        psputint(t.pdev, 30, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m));
    psflush(t.pdev);
    EXPECT_EQ(SinkBytes(kPrinter), expect);
}

TEST_F(OutputTest, FormattedLinesAreBoundedToTheLine)
{
    EXPECT_EQ(psprintf(t.pdev, "PU%d,%d;", 10, -20), 9);
    std::string longText(400, 'x');
    LONG n = psprintf(t.pdev, "%s", longText.c_str());
    // The result counts the characters kept, not the 400 asked for as snprintf would return.
    EXPECT_EQ(n, PS_LINE_SIZE - 1);
    psflush(t.pdev);
    EXPECT_EQ(SinkBytes(kPrinter), "PU10,-20;" + std::string(PS_LINE_SIZE - 1, 'x'));
}

TEST_F(OutputTest, FailureIsStickyAndLeavesAPrefix)
{
    // Write number N fails or comes short: the sink holds exactly what the
    // writes before it carried (and the short piece), nothing after it.
    std::string job;
    for (int i = 0; i < 20000; i++) job += (char)('a' + i % 23);
    for (int shortWrite = 0; shortWrite < 2; shortWrite++) {
        for (ULONG n = 1; n <= 5; n++) {
            SCOPED_TRACE(n);
            FreeTestPdev(t);
            KvSpoolerReset();
            t = MakeTestPdev(0);
            if (shortWrite)
                KvSpoolerShortWriteAt(n, 7);
            else
                KvSpoolerFailWriteAt(n);
            // Four pieces are held and the fifth forces out 4000 bytes, so 20000 bytes make four
            // writes here and a fifth in the flush below. Results are ignored because calls after
            // the failure return FALSE.
            for (size_t off = 0; off < job.size(); off += 1000) pswrite(t.pdev, job.data() + off, 1000);
            psflush(t.pdev);
            EXPECT_TRUE(t.pdev->flState & FS_OUTPUTFAILED);
            EXPECT_TRUE(psflush(t.pdev));  // a dead channel writes nothing more
            EXPECT_FALSE(pswrite(t.pdev, "z", 1));
            std::string sink = SinkBytes(kPrinter);
            EXPECT_EQ(sink, job.substr(0, sink.size()));
            // The failed write is counted too, and no later call reaches the spooler.
            EXPECT_EQ(KvSpoolerWriteCount(kPrinter), n);
            // For n = 3 the sink holds 8000 bytes after a failed write and 8007 after a short one.
            EXPECT_EQ(sink.size(), (n - 1) * 4000 + (shortWrite ? 7 : 0));  // flushes of 4000 held bytes
        }
    }
}

}  // namespace
