// The spool channel and the command formatter of the 16-bit driver: pieces
// of 64 characters, the conversions against an independent python oracle, a
// failed write that ends the job, OpenJob's failure values and the output name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win16/spool16.h"
#include "win16/driver/cmdformat.h"
#include "win16/driver/pdevice.h"
#include "win16/driver/spoolchan.h"

namespace {

// Zeroing alone is not enough for a record without a job: the closed state is JobHandle -1, which
// is also what CloseSpoolJob and a failed open leave behind. The tag and the port name are the
// other two fields set to something other than zero.
std::unique_ptr<PDEVICE> NewDevice()
{
    auto p = std::make_unique<PDEVICE>();
    std::memset(p.get(), 0, sizeof(PDEVICE));
    p->Tag = PDEVICE_TAG;
    p->JobHandle = -1;
    std::strcpy(p->PortName, "LPT1:");
    return p;
}

// Copies the whole log as it stands now, so entries added by later calls are missing from the
// returned vector.
std::vector<KVW16_SPOOLCALL> Log()
{
    std::vector<KVW16_SPOOLCALL> log(KvW16SpoolLogCount());
    for (size_t i = 0; i < log.size(); i++) KvW16SpoolLogEntry((LONG)i, &log[i]);
    return log;
}

// The length comes from the spooler, so zero bytes in the data survive. A job without data gives
// an empty string, which a test cannot tell from a job that does not exist.
std::string Spooled(LONG job = 0)
{
    DWORD cb = 0;
    const BYTE* p = KvW16SpoolJobData(job, &cb);
    return p ? std::string((const char*)p, cb) : std::string();
}

TEST(SpoolChannel, OpensOnTheDocInfoOutputOrThePort)
{
    auto dev = NewDevice();
    DOCINFO16 di = {sizeof(DOCINFO16), "doc", nullptr};
    ASSERT_GT(OpenSpoolJob(dev.get(), "doc", &di), 0);
    EXPECT_EQ(dev->JobOpen, 1);
    EXPECT_EQ(dev->FirstPage, 1);
    KVW16_JOBINFO info;
    KvW16SpoolJobInfo(0, &info);
    EXPECT_STREQ(info.szOutput, "LPT1:") << "a NULL output name prints to the port";
    EXPECT_EQ(info.pagesStarted, 1);
    CloseSpoolJob(dev.get());
    EXPECT_EQ(dev->JobHandle, -1);
    EXPECT_EQ(dev->JobOpen, 0);

    di.lpszOutput = "C:\\OUT.PLT";
    ASSERT_GT(OpenSpoolJob(dev.get(), "doc", &di), 0);
    // Jobs are numbered in the order they were opened, so 1 is the second one.
    KvW16SpoolJobInfo(1, &info);
    EXPECT_STREQ(info.szOutput, "C:\\OUT.PLT");
    CloseSpoolJob(dev.get());
    CloseSpoolJob(dev.get());  // nothing open: nothing happens
    // Each of the two jobs logs four calls: open, start page, end page, close. The third
    // CloseSpoolJob adds none.
    EXPECT_EQ(KvW16SpoolLogCount(), 8);
}

TEST(SpoolChannel, OpenFailuresOpenNothing)
{
    auto dev = NewDevice();
    // The spooler's own failure value must reach the caller unchanged, whether zero or negative.
    for (HPJOB16 v : {(HPJOB16)0, (HPJOB16)-3}) {
        KvW16SpoolSetOpenResult(TRUE, v);
        EXPECT_EQ(OpenSpoolJob(dev.get(), "doc", nullptr), v);
        EXPECT_EQ(dev->JobOpen, 0);
        EXPECT_EQ(dev->JobHandle, -1);
    }
    KvW16SpoolSetOpenResult(FALSE, 0);
    // Here the job does open and only its first page fails, so it has to be deleted again and the
    // answer is -1. It is job 0, since the two refused opens above created none.
    KvW16SpoolFailStartPage(TRUE);
    EXPECT_EQ(OpenSpoolJob(dev.get(), "doc", nullptr), -1);
    EXPECT_EQ(dev->JobOpen, 0);
    KVW16_JOBINFO info;
    KvW16SpoolJobInfo(0, &info);
    EXPECT_TRUE(info.deleted);
}

TEST(SpoolChannel, AFailedWriteEndsTheJob)
{
    auto dev = NewDevice();
    ASSERT_GT(OpenSpoolJob(dev.get(), "doc", nullptr), 0);
    KvW16SpoolFailWriteAt(3);
    // The third of these calls fails and closes the job, so the fourth and fifth find JobHandle at
    // -1 and write nothing.
    for (int i = 0; i < 5; i++) WriteJobData(dev.get(), "abc", 3);
    EXPECT_EQ(dev->JobHandle, -1);
    EXPECT_EQ(dev->JobOpen, 0);
    const std::vector<KVW16_SPOOLCALL> log = Log();
    // open, page, write, write, failed write, end page, close; nothing after
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[4].result, SP_ERROR16);
    EXPECT_EQ(log[5].kind, KV_W16_SPOOL_ENDPAGE);
    EXPECT_EQ(log[6].kind, KV_W16_SPOOL_CLOSE);
    EXPECT_EQ(Spooled(), "abcabc") << "what was written stays spooled";
}

TEST(SpoolChannel, LongRunsGoInPiecesOfOneWriteEach)
{
    auto dev = NewDevice();
    ASSERT_GT(OpenSpoolJob(dev.get(), "doc", nullptr), 0);
    std::string big(40000, 'x');
    WriteJobData(dev.get(), big.data(), (DWORD)big.size());
    const std::vector<KVW16_SPOOLCALL> log = Log();
    ASSERT_EQ(log.size(), 4u);
    // Entries 0 and 1 are the open and the page start, so the two writes are 2 and 3. The log is
    // taken before the close, which is why it ends there.
    EXPECT_EQ(log[2].size, (DWORD)KV16_SPOOL_WRITE_MAX);
    EXPECT_EQ(log[3].size, 40000u - KV16_SPOOL_WRITE_MAX);
    CloseSpoolJob(dev.get());
    EXPECT_EQ(Spooled().size(), 40000u);
}

TEST(CommandFormat, PlainTemplateIsWrittenInPiecesOf64)
{
    auto dev = NewDevice();
    ASSERT_GT(OpenSpoolJob(dev.get(), "doc", nullptr), 0);
    static constexpr char k200[] =
        "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
        "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789";
    // The array holds 200 characters and the terminator. The template has no conversions, so 200
    // characters must come out as 3 x 64 + 8.
    static_assert(sizeof k200 == 201);
    FormatCommand(dev.get(), k200);
    std::vector<DWORD> sizes;
    for (const KVW16_SPOOLCALL& c : Log())
        if (c.kind == KV_W16_SPOOL_WRITE) sizes.push_back(c.size);
    EXPECT_EQ(sizes, (std::vector<DWORD>{64, 64, 64, 8}));
    EXPECT_EQ(Spooled(), k200);
    CloseSpoolJob(dev.get());
}

TEST(CommandFormat, ConversionsAgreeWithThePythonOracle)
{
    // The lower-case d and f take the low 16 bits as a signed number, so 32768 prints as -32768; D
    // and F use all 32. The f forms count thousandths and drop trailing zeros: 1500 is 1.5 and
    // 2000 is 2. The x form is upper case without padding, and c keeps the low byte, so 0x141 is
    // A.
    struct Case {
        char conv;
        LONG value;
        const char* want;  // the stated results; null where only the oracle decides
    } cases[] = {
        {'d', -32768, "-32768"},
        {'d', 32768, "-32768"},
        {'d', 0, "0"},
        {'d', 32767, "32767"},
        {'d', 70000, nullptr},
        {'D', 0, "0"},
        {'D', -2147483647 - 1, "-2147483648"},
        {'D', 123456789, nullptr},
        {'x', 255, "FF"},
        {'x', 0, "0"},
        {'x', -1, "FFFFFFFF"},
        {'f', 1500, "1.5"},
        {'f', -250, "-0.25"},
        {'f', 2000, "2"},
        {'f', 5, "0.005"},
        {'f', -32768, "-32.768"},
        {'f', 0, "0"},
        {'f', 65536 + 999, nullptr},
        {'F', -2147483647 - 1, "-2147483.648"},
        {'F', 2147483647, nullptr},
        {'F', -1, "-0.001"},
        {'c', 0x141, "A"},
        {'%', 0, "%"},
    };
    char path[] = "/tmp/kvfmt-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    for (const Case& c : cases) std::fprintf(f, "%c %ld\n", c.conv, (long)c.value);
    std::fclose(f);
    std::string cmd = std::string("python3 ") + KV_TEST_DATA "/../win16/driver/format_oracle.py < " + path;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<std::string> oracle;
    char line[128];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        // fgets keeps the newline, which the driver's output does not have.
        s.pop_back();
        oracle.push_back(s);
    }
    pclose(p);
    std::remove(path);
    // Stops here when the script failed or skipped a line; otherwise the loop below would pair
    // answers with the wrong cases.
    ASSERT_EQ(oracle.size(), sizeof cases / sizeof cases[0]);

    for (size_t i = 0; i < oracle.size(); i++) {
        const Case& c = cases[i];
        // Spooled() reads job 0, so each case needs an empty spooler for its own job to get that
        // number.
        KvW16SpoolReset();
        auto dev = NewDevice();
        ASSERT_GT(OpenSpoolJob(dev.get(), "doc", nullptr), 0);
        const char tmpl[3] = {'%', c.conv, 0};
        const LONG arg = c.value;
        // The template %% consumes no argument, hence a count of 0.
        ASSERT_TRUE(FormatCommandV(dev.get(), tmpl, &arg, c.conv == '%' ? 0 : 1));
        CloseSpoolJob(dev.get());
        EXPECT_EQ(Spooled(), oracle[i]) << "%" << c.conv << " " << c.value;
        if (c.want) {
            EXPECT_EQ(Spooled(), c.want) << "%" << c.conv << " " << c.value;
        }
    }
}

TEST(CommandFormat, TemplatesAndArgumentCounts)
{
    auto dev = NewDevice();
    ASSERT_GT(OpenSpoolJob(dev.get(), "doc", nullptr), 0);
    FormatCommand(dev.get(), "PU%F,%F;", {1500, -250});
    FormatCommand(dev.get(), "%q%%%");  // an unknown conversion is dropped, a final "%" ends the template
    const LONG one = 1;
    // The count is checked before anything is written; otherwise the first number and the comma
    // would already be in the job.
    EXPECT_FALSE(FormatCommandV(dev.get(), "%d,%d", &one, 1)) << "a short argument list writes nothing";
    CloseSpoolJob(dev.get());
    EXPECT_EQ(Spooled(), "PU1.5,-0.25;%");
    // The pair %% counts for nothing, which leaves two %d and one %x.
    static_assert(CommandArgCount("PA%d,%d;%%%x") == 3);
    static_assert(CommandArgCount("%") == 0);
}

TEST(CommandFormat, NumberWriters)
{
    char b[32];
    // The writers return the number of characters, and that length builds the string.
    // PutThousandths writes only the fraction with its point, and nothing at all for 0, which is
    // how 2000 prints without a trailing point.
    EXPECT_EQ(std::string(b, PutThousandths(b, 0)), "");
    EXPECT_EQ(std::string(b, PutThousandths(b, 500)), ".5");
    EXPECT_EQ(std::string(b, PutThousandths(b, 10)), ".01");
    EXPECT_EQ(std::string(b, PutDecimal16(b, -32768)), "-32768");
    EXPECT_EQ(std::string(b, PutDecimal32(b, -2147483647 - 1)), "-2147483648");
    EXPECT_EQ(std::string(b, PutHex32(b, 0xABC)), "ABC");
}

}  // namespace
