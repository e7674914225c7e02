// kvprint --win16: the 63 models of the 16-bit list, every sample job for
// every model with one spool job opened and closed, bad job lines and
// settings with their exit status, and one job through both drivers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win16/spool16.h"
#include "tests/tools/kvprint_host.h"
#include "tools/kvprint/win16play.h"

namespace {

// Checks kvprint's 16-bit mode in two ways. Run starts the program itself and shows its exit
// status and output, as for the listing, the errors and the comparison of both drivers. The long
// test over models and samples calls RunWin16 inside the test process instead, because the spool
// log it examines is read through functions of that process. That test must therefore provide the
// module variable, the argument array and the capture of standard error by itself.
const std::string kSamples16 = std::string(KV_TEST_DATA) + "/../../samples";

using Result16 = KvRun;

class Kvprint16Test : public testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeScratchDir("kvprint16_test");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { RemoveScratchDir(dir); }
    Result16 Run(const std::string& args) { return RunKvprint(dir, args); }
    // Writes to one fixed name, so the text of an earlier call is gone after the next.
    std::string Job(const std::string& text)
    {
        std::string path = dir + "/job.txt";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string dir;
};

TEST_F(Kvprint16Test, ListsTheSixtyThreeModels)
{
    Result16 r = Run("--win16 --list-models");
    ASSERT_EQ(r.status, 0) << r.err;
    // Whole lines are compared here, with no cutting at a tab: this list must hold the names
    // alone.
    const std::vector<std::string> names = Lines(r.out);
    ASSERT_EQ(names.size(), 63u);
    EXPECT_EQ(names[0], "Korvanta Plotter");
    EXPECT_EQ(names[13], "Korvanta HV4837");
    EXPECT_EQ(names[25], "Korvanta HV2962/1920");
    EXPECT_EQ(names[32], "Korvanta WM2663-75/2663-93");
    EXPECT_EQ(names[62], "Korvanta QR8718");
}

// Every sample for every model, in this process: exit 0 and one job in the spool log.
TEST_F(Kvprint16Test, EverySampleForEveryModel)
{
    std::vector<std::string> samples;
    for (const auto& e : std::filesystem::directory_iterator(kSamples16))
        if (e.path().extension() == ".job") samples.push_back(e.path().string());
    ASSERT_FALSE(samples.empty());
    Result16 list = Run("--win16 --list-models");
    const std::vector<std::string> models = Lines(list.out);
    ASSERT_EQ(models.size(), 63u);
    const std::string out = dir + "/out.bin";
    // There is no child process whose environment could be set, so the variable goes into the
    // test's own. It is removed after the loops, to keep it from the tests that follow.
    setenv("KORVANTA_MODULE", KORVANTA_MODULE, 1);
    for (const std::string& model : models) {
        for (const std::string& job : samples) {
            SCOPED_TRACE(model + " " + job);
            // Empties the log before each play; otherwise the counts below would add up over all
            // jobs.
            KvW16SpoolReset();
            std::vector<std::string> args = {"kvprint", "--win16", "--model", model, "-o", out, job};
            std::vector<char*> argv;
            // The pointers lead into the strings of args, so args must stay unchanged until
            // RunWin16 has returned.
            for (std::string& a : args) argv.push_back(a.data());
            testing::internal::CaptureStderr();
            const int rc = RunWin16((int)argv.size(), argv.data());
            // Ends the capture before anything is asserted. A fatal failure in between would leave
            // it running, and the text is needed for the failure message.
            const std::string err = testing::internal::GetCapturedStderr();
            ASSERT_EQ(rc, 0) << err;
            int opens = 0, closes = 0, deletes = 0;
            KVW16_SPOOLCALL call;
            const LONG n = KvW16SpoolLogCount();
            for (LONG i = 0; i < n; i++) {
                KvW16SpoolLogEntry(i, &call);
                // Each comparison adds 0 or 1, so one pass counts the three kinds.
                opens += call.kind == KV_W16_SPOOL_OPEN;
                closes += call.kind == KV_W16_SPOOL_CLOSE;
                deletes += call.kind == KV_W16_SPOOL_DELETE;
                // First call open and last call close, together with one of each, mean that
                // everything else lies inside the job. With an empty log neither check runs, but
                // the counts of 0 still fail.
                if (i == 0) {
                    EXPECT_EQ(call.kind, KV_W16_SPOOL_OPEN);
                }
                if (i == n - 1) {
                    EXPECT_EQ(call.kind, KV_W16_SPOOL_CLOSE);
                }
            }
            EXPECT_EQ(opens, 1);
            EXPECT_EQ(closes, 1);
            EXPECT_EQ(deletes, 0);
        }
    }
    unsetenv("KORVANTA_MODULE");
}

TEST_F(Kvprint16Test, BadJobLinesAndSettings)
{
    Result16 r = Run("--win16 '" + Job("pen 0 0 0\nmove 1 2\nline 5\n") + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(":3:"), std::string::npos) << r.err;
    r = Run("--win16 --model 'No Such Model' '" + Job("page\n") + "'");
    EXPECT_EQ(r.status, 2);
    r = Run("--win16 --set output=raster '" + Job("page\n") + "'");
    EXPECT_EQ(r.status, 2) << "a private field";
    r = Run("--win16 --set copies=abc '" + Job("page\n") + "'");
    EXPECT_EQ(r.status, 2);
    r = Run("--win16");
    EXPECT_EQ(r.status, 2);
    // Status 1, not 2: the command line is correct and the driver is what cannot be loaded.
    r = Run("--win16 --driver /nonexistent/KORVANTA.so '" + Job("page\n") + "'");
    EXPECT_EQ(r.status, 1);
    // The list spells this model "Korvanta HV4837", so success here also shows that letter case
    // does not matter.
    r = Run("--win16 --set copies=3 --set orientation=portrait --model 'korvanta hv4837' '" + Job("page\n") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(Kvprint16Test, OneJobThroughBothDrivers)
{
    // kvprint decodes \x0A to a newline, so the raw bytes are the six of "hello\n"; the pen and
    // line commands after them separate the two drivers.
    const std::string job = Job("passthrough hello\\x0A\npen 0 0 0\nmove 10 10\nline 100 100\nstroke\n");
    Result16 nt = Run("-o '" + dir + "/nt.bin' '" + job + "'");
    ASSERT_EQ(nt.status, 0) << nt.err;
    Result16 w16 = Run("--win16 -o '" + dir + "/w16.bin' '" + job + "'");
    ASSERT_EQ(w16.status, 0) << w16.err;
    const std::string s16 = ReadFile(dir + "/w16.bin");
    EXPECT_EQ(s16, "hello\n") << "until the 16-bit command generator exists only the raw bytes reach the stream";
    // A search and not a comparison, since this driver's stream may hold commands around the raw
    // bytes.
    EXPECT_NE(ReadFile(dir + "/nt.bin").find("hello\n"), std::string::npos);
    // The notice goes to standard error while the run still ends with status 0.
    EXPECT_NE(w16.err.find("no OUTPUT entry yet"), std::string::npos) << "one notice for the missing entry";
}

}  // namespace
