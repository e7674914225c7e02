// The job read as a stream: a line command's numbers across read blocks and
// words longer than a block become exactly the points written; its errors
// stay those of a line read whole; a 100 MB line is read in the memory of
// its points, and one of more points than a path holds is refused naming the
// limit, in a bounded peak.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/kvprint_host.h"
#include "tools/kvprint/kvprint.h"

namespace {

#define JOBSTREAM_BIG (100u << 20)              // bytes of the long lines
#define JOBSTREAM_LONG_WORD (3u << 19)          // a number word longer than the reader's block
#define JOBSTREAM_SLACK_KB (48u << 10)          // peak memory a long line may add beyond its points
#define JOBSTREAM_POINT_BYTES sizeof(POINTFIX)  // what one kept point costs
static_assert(JOBSTREAM_BIG / 4 > KVPRINT_PATH_POINTS_MAX, "the long line of one-digit numbers passes the limit");

class KvprintJobStream : public testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeLargeScratchDir("kvprint_jobstream");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { RemoveScratchDir(dir); }
    std::string Job(const std::string& name, const std::string& text) { return WriteJob(dir, name, text); }
    // Reads a job; the points of its line commands, one after the other, or the error.
    BOOL Read(const std::string& path, std::vector<POINTFIX>* ppts, std::string* perr)
    {
        std::vector<JobCommand> cmds;
        if (!ReadJobFile(path.c_str(), &cmds, perr)) return FALSE;
        for (const JobCommand& c : cmds)
            for (const std::vector<POINTFIX>& block : c.points) ppts->insert(ppts->end(), block.begin(), block.end());
        return TRUE;
    }
    struct Peak {
        int status;
        std::string err;
        long maxRssKb;
    };
    // Runs kvprint on a job as the process itself (exec), so its peak memory is the child's.
    Peak Run(const std::string& job)
    {
        std::string err = dir + "/run.err", out = dir + "/out";
        std::string cmd = "KVRD_MODULE='" KVRD_MODULE "' exec '" KVPRINT_EXE "' --model 'Korvanta Plotter' -o '" + out +
                          "' '" + job + "' >/dev/null 2>'" + err + "'";
        pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
            _exit(127);
        }
        int st = 0;
        struct rusage ru {};
        wait4(pid, &st, 0, &ru);
        return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, ReadFile(err), ru.ru_maxrss};
    }
    // Writes "move 0 0", then "line" and count copies of the unit, then the tail.
    std::string BigJob(const std::string& name, const std::string& unit, size_t count, const std::string& tail)
    {
        std::string path = dir + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return path;
        std::fputs("move 0 0\nline", f);
        std::string chunk;
        for (size_t i = 0; i < count; i++) {
            chunk += unit;
            if (chunk.size() >= 65536 || i + 1 == count) {
                std::fwrite(chunk.data(), 1, chunk.size(), f);
                chunk.clear();
            }
        }
        std::fputs(tail.c_str(), f);
        std::fclose(f);
        return path;
    }
    std::string dir;
};

TEST_F(KvprintJobStream, NumbersAcrossReadBlocksBecomeTheirPoints)
{
    // Every form a number may take, each separator, numbers on every side of
    // the reader's block edges and a word longer than a block.
    const char* const forms[] = {"0", "-7", "+12", "134217727", "-134217728", "000042", "-0", "99"};
    const char* const seps[] = {" ", "\t", "  ", "\v", "\f", " \t "};
    std::string text = "move 1 2\nline";
    std::vector<long> values;
    for (size_t i = 0; text.size() < (5u << 20); i++) {
        const char* w = forms[(i * 7 + i / 3) % 8];
        text += seps[i % 6];
        text += w;
        values.push_back(std::strtol(w, nullptr, 10));
        if (i == 100000) {
            text += std::string(" -") + std::string(JOBSTREAM_LONG_WORD, '0') + "5";
            values.push_back(-5);
        }
    }
    if (values.size() % 2) {
        text += " 3";
        values.push_back(3);
    }
    text += " # a comment 1 2\r\n\n# more\nline 5 6\r\nline\t-8 +9 \n";
    for (long v : {5, 6, -8, 9}) values.push_back(v);
    std::vector<POINTFIX> pts;
    std::string err;
    ASSERT_TRUE(Read(Job("blocks.job", text), &pts, &err)) << err;
    ASSERT_EQ(pts.size() * 2, values.size());
    for (size_t i = 0; i < pts.size(); i++) {
        ASSERT_EQ(pts[i].x, (FIX)(values[2 * i] * 16)) << "point " << i;
        ASSERT_EQ(pts[i].y, (FIX)(values[2 * i + 1] * 16)) << "point " << i;
    }
}

TEST_F(KvprintJobStream, StreamedLinesKeepTheirErrors)
{
    const std::string range = "must be from -134217728 to 134217727";
    struct Case {
        std::string text;
        std::string err;  // after "FILE:"
    } cases[] = {
        {"move 0 0\nline 1 2 3\n", "2: expected line X Y [X Y ...]"},
        {"move 0 0\nline\n", "2: expected line X Y [X Y ...]"},
        {"move 0 0\nline 1 2 3 134217728\n", "2: expected line X Y [X Y ...]: Y " + range},
        // a word that is no number does not hide a later number out of range
        {"move 0 0\nline x 2 -134217729 4\n", "2: expected line X Y [X Y ...]: X " + range},
        {"move 0 0\nline 1 2 99999999999999999999 4\n", "2: expected line X Y [X Y ...]: X " + range},
        {"move 0 0\nline 1 2 3 4x\n", "2: expected line X Y [X Y ...]"},
        {"move 0 0\nline 1 +-2\n", "2: expected line X Y [X Y ...]"},
        {"move 0 0\nline 1 2 #3\nline 1 2#3\n", "3: expected line X Y [X Y ...]"},
        {"line 1 2\n", "1: expected move X Y to start a figure before this command"},
        {"move 0 0\nline 1 2\nstroke\nline 3 4\n", "4: expected move X Y to start a figure before this command"},
        {"move 0 0\nline 1 2 " + std::string(JOBSTREAM_LONG_WORD, '0') + "x 4\n", "2: expected line X Y [X Y ...]"},
        // other commands are read whole up to their limit, a comment beyond it aside
        {"pen 0 0 " + std::string(KVPRINT_COMMAND_MAX, '0') + "\n", "1: expected a pen command of at most " +
                                                                        std::to_string(KVPRINT_COMMAND_MAX) +
                                                                        " bytes (a comment not counted)"},
        {"pen 0 0 0 #" + std::string(KVPRINT_COMMAND_MAX, 'c') + "\npen 0 0\n",
         "2: expected pen R G B [WIDTH [round|miter|bevel [round|square|flat]]] with colours 0-255 and a width of 0 "
         "or more dots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        std::string path = Job("bad.job", c.text);
        std::vector<POINTFIX> pts;
        std::string err;
        EXPECT_FALSE(Read(path, &pts, &err));
        EXPECT_EQ(err, path + ":" + c.err);
    }
}

TEST_F(KvprintJobStream, AHundredMegabyteLineTakesTheMemoryOfItsPoints)
{
    Peak small = Run(Job("small.job", "move 0 0\nline 10 10 20 0\nstroke\n"));
    ASSERT_EQ(small.status, 0) << small.err;

    // Numbers padded to 50,000 characters: a 100 MB line of 2,000 points is played.
    std::string padded = " " + std::string(49999, '0') + "7";
    std::string few = BigJob("few.job", padded, JOBSTREAM_BIG / padded.size(), " 9\nstroke\n");
    Peak read = Run(few);
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.err.find("bytes for"), std::string::npos) << read.err;
    EXPECT_LT(read.maxRssKb, small.maxRssKb + (long)JOBSTREAM_SLACK_KB);

    // 100 MB of one-digit numbers pass what a path holds: refused at the limit,
    // before any output, having kept no more than the points.
    std::string many = BigJob("many.job", " 1 2", JOBSTREAM_BIG / 4, "\nstroke\n");
    std::remove((dir + "/out").c_str());
    Peak refused = Run(many);
    EXPECT_EQ(refused.status, KVPRINT_EXIT_USAGE);
    EXPECT_EQ(refused.err, "kvprint: " + many + ":2: expected a path of at most " +
                               std::to_string(KVPRINT_PATH_POINTS_MAX) +
                               " points (from its move to its stroke or fill)\n");
    EXPECT_NE(access((dir + "/out").c_str(), F_OK), 0);
    long pointsKb = (long)(KVPRINT_PATH_POINTS_MAX * JOBSTREAM_POINT_BYTES / 1024);
    EXPECT_LT(refused.maxRssKb, small.maxRssKb + pointsKb + (long)JOBSTREAM_SLACK_KB);
}

}  // namespace
