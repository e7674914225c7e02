// kvprint's device stream written through as the driver spools it: the file
// holds the same bytes standard output gets, and a destination that cannot
// be created or cannot take the bytes is reported as such, with exit 1 and
// no file left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char kModel[] = "Korvanta HV2962/1920(HP-GL/2)";
const char kJob[] = "pen 0 0 0\nmove 10 10\nline 300 10 300 200 10 200\nclose\nstroke\n";

struct StreamRun {
    int status;
    std::string out, err;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class KvprintStream : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kvprint_stream.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        job = dir + "/job.txt";
        std::ofstream(job, std::ios::binary) << kJob;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    // Plays the job, with -o PATH unless path is empty, and the extra options.
    StreamRun Play(const std::string& path, const std::string& options = "")
    {
        std::string cmd = "KVRD_MODULE='" KVRD_MODULE "' '" KVPRINT_EXE "' --model '" + std::string(kModel) + "' " +
                          options + (path.empty() ? "" : " -o '" + path + "' ") + "'" + job + "' >'" + dir +
                          "/stdout' 2>'" + dir + "/stderr'";
        int rc = std::system(cmd.c_str());
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadAll(dir + "/stdout"), ReadAll(dir + "/stderr")};
    }
    std::string dir, job;
};

TEST_F(KvprintStream, FileAndStandardOutputGetTheSameBytes)
{
    StreamRun toStdout = Play("");
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    ASSERT_NE(toStdout.out.find("PD"), std::string::npos);
    StreamRun toFile = Play(dir + "/out.plt");
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(ReadAll(dir + "/out.plt"), toStdout.out);
    EXPECT_NE(toFile.err.find(std::to_string(toStdout.out.size()) + " bytes"), std::string::npos) << toFile.err;
}

TEST_F(KvprintStream, ADestinationThatFailsIsNamed)
{
    struct Case {
        std::string path;
        bool leavesNothing;  // the path does not exist afterwards
    } cases[] = {
        {dir + "/no such folder/out.plt", true},  // cannot be created
        {"/dev/full", false},                     // takes no byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        StreamRun r = Play(c.path);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot write " + c.path), std::string::npos) << r.err;
        if (c.leavesNothing) {
            EXPECT_NE(access(c.path.c_str(), F_OK), 0);
        }
    }
}

TEST_F(KvprintStream, AFailedJobRemovesItsFileButNoDevice)
{
    // A paper of 0.1 x 0.1 mm has no printable area: the driver refuses the surface.
    std::string file = dir + "/out.plt", link = dir + "/null";
    std::ofstream(file) << "older stream";
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    for (const std::string& path : {file, link}) {
        SCOPED_TRACE(path);
        StreamRun r = Play(path, "--set papersize=1,1");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("DrvEnableSurface failed"), std::string::npos) << r.err;
    }
    EXPECT_NE(access(file.c_str(), F_OK), 0);
    EXPECT_EQ(access(link.c_str(), F_OK), 0);  // the device behind the name is kept
}

}  // namespace
