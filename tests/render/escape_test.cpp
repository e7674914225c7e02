// Escapes: the answers of QUERYESCSUPPORT and SETCOPYCOUNT, buffers that are
// too short, and PASSTHROUGH bytes reaching the stream unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/defaults.h"
#include "lib/filters.h"
#include "lib/ppdobj.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/spooler.h"
#include "render/driver.h"
#include "render/entries.h"
#include "tests/render/render_support.h"

namespace {

// A row of the model list whose default record has settable copies, or not.
int RowWithCopyFlag(BOOL settable)
{
    for (int row = 0; row < 62; row++) {
        std::u16string name = ModelName(row);
        PPDDATA* ppd = PpdCreate(u"C:\\KVRD.PPD", name.c_str());
        DRIVERDEVMODE dm;
        SetDefaultDevMode(&dm, name.c_str(), ppd);
        PpdDelete(ppd);
        if ((GetValidCopyFlag(&dm) == COPY_SETTABLE) == settable) return row;
    }
    return -1;
}

class EscapeTest : public testing::Test {
protected:
    void SetUp() override { hPpdSemaphore = nullptr; }
    void TearDown() override
    {
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
    }
    void Enable(int row)
    {
        ASSERT_GE(row, 0);
        ASSERT_TRUE(SetupPrinter(tp, ModelName(row).c_str()));
        ASSERT_TRUE(EnableAll(tp));
    }
    ULONG Esc(ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut)
    {
        return KvEngEscape(&tp.dev, iEsc, cjIn, pvIn, cjOut, pvOut);
    }
    TestPrinter tp{};
};

TEST_F(EscapeTest, QueryAndCopyCountAnswers)
{
    for (BOOL settable : {TRUE, FALSE}) {
        SCOPED_TRACE(settable);
        TeardownPrinter(tp);
        tp = TestPrinter{};
        Enable(RowWithCopyFlag(settable));
        WORD q;
        struct {
            WORD esc;
            ULONG answer;
        } queries[] = {{SETCOPYCOUNT, settable ? 99u : 1u}, {PASSTHROUGH, 1}, {QUERYESCSUPPORT, 1}, {20, 0}, {0, 0}};
        for (auto& qc : queries) {
            q = qc.esc;
            EXPECT_EQ(Esc(QUERYESCSUPPORT, sizeof q, &q, 0, nullptr), qc.answer) << qc.esc;
        }
        EXPECT_EQ(Esc(QUERYESCSUPPORT, 1, &q, 0, nullptr), 0u);  // no whole word to read
        EXPECT_EQ(Esc(QUERYESCSUPPORT, 0, nullptr, 0, nullptr), 0u);

        struct {
            ULONG in;
            LONG copies;
        } counts[] = {{0, 1}, {1, 1}, {42, 42}, {99, 99}, {150, 99}, {0xFFFFFFFFu, 99}, {0x80000000u, 99}};
        for (auto& cc : counts) {
            ULONG in = cc.in, out = 0xDEAD;
            EXPECT_EQ(Esc(SETCOPYCOUNT, sizeof in, &in, sizeof out, &out), 1u);
            LONG want = settable ? cc.copies : 1;
            EXPECT_EQ(Pdev(tp)->lCopies, want) << cc.in;
            EXPECT_EQ(out, (ULONG)want);
        }
        // Without input, or with a short one: -1, nothing changed; a short output is not written.
        ULONG in = 5;
        BYTE small[3] = {7, 7, 7};
        Pdev(tp)->lCopies = 3;
        EXPECT_EQ(Esc(SETCOPYCOUNT, 0, nullptr, 0, nullptr), 0xFFFFFFFFu);
        EXPECT_EQ(Esc(SETCOPYCOUNT, 3, &in, 0, nullptr), 0xFFFFFFFFu);
        EXPECT_EQ(Pdev(tp)->lCopies, 3);
        EXPECT_EQ(Esc(SETCOPYCOUNT, sizeof in, &in, sizeof small, small), 1u);
        EXPECT_EQ(small[0] + small[1] + small[2], 21);
    }
}

TEST_F(EscapeTest, UnknownEscapeAnswersZeroBeforeAnything)
{
    Enable(0);
    EngSetLastError(0);
    EXPECT_EQ(DrvEscape(nullptr, 20, 0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(EngGetLastError(), 0u);
    EXPECT_EQ(DrvEscape(nullptr, SETCOPYCOUNT, 0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_INVALID_PARAMETER);
}

TEST_F(EscapeTest, PassthroughBytesReachTheStreamUnchanged)
{
    Enable(0);
    std::string raw;
    for (int i = 0; i < 256; i++) raw.push_back((char)i);
    raw += raw;
    std::string in(2, '\0');
    WORD count = (WORD)raw.size();
    std::memcpy(&in[0], &count, 2);
    in += raw;
    ASSERT_TRUE(KvEngStartDoc(&tp.dev, (LPWSTR)u"doc", 1));
    ASSERT_TRUE(KvEngStartPage(&tp.dev));
    EXPECT_EQ(Esc(PASSTHROUGH, (ULONG)in.size(), in.data(), 0, nullptr), (ULONG)count);
    // An input shorter than its count: only the bytes it holds are taken.
    std::string shortIn = in.substr(0, 2 + 10);
    EXPECT_EQ(Esc(PASSTHROUGH, (ULONG)shortIn.size(), shortIn.data(), 0, nullptr), (ULONG)count);
    EXPECT_EQ(Esc(PASSTHROUGH, 1, in.data(), 0, nullptr), 0xFFFFFFFFu);
    ASSERT_TRUE(KvEngEndPage(&tp.dev));
    ASSERT_TRUE(KvEngEndDoc(&tp.dev, 0));
    // No page end and no job end of the driver's own: the stream is the raw bytes.
    EXPECT_EQ(SinkBytes(tp.name.c_str()), raw + raw.substr(0, 10));
}

TEST_F(EscapeTest, ShortWriteLeavesExactlyAPrefix)
{
    // Three pass-through pieces of 3000 bytes reach the spooler in three writes.
    std::string piece(3000, 'x');
    for (size_t i = 0; i < piece.size(); i++) piece[i] = (char)('a' + i % 26);
    std::string in(2, '\0');
    WORD count = (WORD)piece.size();
    std::memcpy(&in[0], &count, 2);
    in += piece;
    for (ULONG n = 0; n <= 3; n++) {
        SCOPED_TRACE(n);
        TeardownPrinter(tp);
        KvSpoolerReset();
        tp = TestPrinter{};
        Enable(0);
        if (n) KvSpoolerShortWriteAt(n, 100);
        ASSERT_TRUE(KvEngStartDoc(&tp.dev, (LPWSTR)u"doc", 1));
        ASSERT_TRUE(KvEngStartPage(&tp.dev));
        for (int i = 0; i < 3; i++) Esc(PASSTHROUGH, (ULONG)in.size(), in.data(), 0, nullptr);
        KvEngEndPage(&tp.dev);
        // A short write anywhere makes the job's end fail with the write's error.
        EngSetLastError(0);
        EXPECT_EQ(KvEngEndDoc(&tp.dev, 0), n == 0);
        EXPECT_EQ(EngGetLastError(), n ? (DWORD)ERROR_WRITE_FAULT : 0u);
        std::string sink = SinkBytes(tp.name.c_str());
        std::string full = piece + piece + piece;
        EXPECT_EQ(sink, full.substr(0, n ? (n - 1) * 3000 + 100 : full.size()));
        EXPECT_EQ(KvSpoolerWriteCount(tp.name.c_str()), n ? n : 3u);
        if (n) {
            EXPECT_TRUE(Pdev(tp)->flState & FS_OUTPUTFAILED);
            EXPECT_EQ(Esc(PASSTHROUGH, (ULONG)in.size(), in.data(), 0, nullptr),
                      (ULONG)count);  // a dead channel still answers the count
            EXPECT_FALSE(KvEngStartPage(&tp.dev));
        }
    }
}

}  // namespace
