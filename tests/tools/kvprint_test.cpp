// The kvprint host: the model list, the sample job for every model, job-file
// and command-line errors with their exit status, and raw bytes reaching the
// output file.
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

#include "tests/tools/printset_files.h"
#include "tests/tools/kvprint_host.h"

namespace {

// Plays jobs through the kvprint program and judges each run by its exit status, its standard
// error and the bytes it writes. A test puts its input files into the fixture's scratch folder,
// hands the arguments to Run as one string and examines the Result. The error checks are tables of
// a job text or argument string with a piece of the message it must cause. A job line or option
// that is refused gives status 2, while a driver that cannot be loaded gives 1.
const std::string kSamples = std::string(KV_TEST_DATA) + "/../../samples";

using Result = KvRun;

class KvprintTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeScratchDir("kvprint_test");
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to
        // build paths from an empty dir.
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { RemoveScratchDir(dir); }
    // Runs kvprint with the arguments (already quoted as needed).
    Result Run(const std::string& args) { return RunKvprint(dir, args); }
    // Each call replaces the same job.txt, so a job has to be run before the next one is written.
    // The path comes back unquoted; callers add the single quotes, and error checks compare it as
    // it stands.
    std::string Job(const std::string& text)
    {
        std::string path = dir + "/job.txt";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before kvprint opens it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Pasted between single quotes into the arguments, so it must not contain a single quote
    // itself.
    std::string dir;
};

// The first tab-separated field of each line, as a script takes the model names.
std::vector<std::string> FirstFields(const std::string& s)
{
    std::vector<std::string> v = Lines(s);
    // A line without a tab is kept whole, because find then returns npos and substr takes
    // everything.
    for (std::string& l : v) l = l.substr(0, l.find('\t'));
    return v;
}

TEST_F(KvprintTest, ListsTheModelsInOrder)
{
    Result r = Run("--list-models");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names = FirstFields(r.out);
    ASSERT_EQ(names.size(), 62u);
    EXPECT_EQ(names[0], "Korvanta Plotter");
}

// A colour table file for the jobs whose colour mode reads the driver's own
// tables: black curve exponent 1.0, black falling with the value level of its
// grid, no colour ink; written into the test's folder for --install.
std::string ColourTableFile(const std::string& dir)
{
    // The size is 320 bytes followed by 49 * 64 cells of 4 bytes: 320 + 12544 = 12864. Bytes not
    // set below stay zero.
    std::string f(12864, '\0');
    f[256] = 1;
    // Sets the first byte of each cell and leaves the other three at zero. The value holds for 8
    // cells and then drops by 36: cells 0 to 7 get 255, cells 8 to 15 get 219, cells 56 to 63 get
    // 3, and cell 64 starts again at 255. The last cell, 3135, begins at 12860 and so ends exactly
    // with the file.
    for (int cell = 0; cell < 49 * 64; cell++) f[(size_t)(320 + 4 * cell)] = (char)(255 - 36 * (cell / 8 % 8));
    std::string path = dir + "/TEST.TBL";
    std::ofstream(path, std::ios::binary) << f;
    return path;
}

TEST_F(KvprintTest, PlaysTheSamplesForEveryModel)
{
    // Models whose default colour mode reads a colour table file get one installed and named;
    // the print-and-cut models of family 19 print through a print setting file, as installed.
    std::string table = "--install '" + ColourTableFile(dir) + "' --set colortable=TEST.TBL ";
    std::string printSetting = printset::Install(dir, "PRG.WZ3", printset::Wz3());
    // lines and names come from two runs of the same listing and are used with the same index m
    // below, so both must keep the same order.
    std::vector<std::string> lines = Lines(Run("--list-models").out);
    std::vector<std::string> names = FirstFields(Run("--list-models").out);
    ASSERT_EQ(names.size(), 62u);
    std::vector<std::string> jobs;
    for (const auto& e : std::filesystem::directory_iterator(kSamples))
        if (e.path().extension() == ".job") jobs.push_back(e.path().string());
    // Without this an empty or wrong samples folder would let the test pass with nothing played.
    ASSERT_FALSE(jobs.empty());
    for (const std::string& job : jobs) {
        for (size_t m = 0; m < names.size(); m++) {
            const std::string& name = names[m];
            SCOPED_TRACE(name + " " + job);
            // The tabs on both sides make the whole field match, so a field such as "family 190"
            // would not be taken for family 19.
            const bool family19 = lines[m].find("\tfamily 19\t") != std::string::npos;
            Result r = Run(table + (family19 ? printSetting : "") + "--model '" + name + "' -o '" + dir +
                           "/out.plt' '" + job + "'");
            // Not fatal, so one failing pair of model and job does not stop the remaining ones.
            EXPECT_EQ(r.status, 0) << r.err;
            // "sample.job" has 10 characters. The length is tested first because size() - 10 would
            // wrap around for a shorter path and substr would throw.
            if (job.size() < 10 || job.substr(job.size() - 10) != "sample.job") continue;
            // The main sample ends with raw bytes for the device, after which the
            // driver adds nothing of its own: no page end. A raster model still
            // writes the page's bands, which the engine plays at the page end,
            // so there the raw bytes are followed by the raster data alone.
            std::string stream = ReadFile(dir + "/out.plt");
            std::string raw = "\x1B.(;comment: raw bytes\n";
            size_t at = stream.find(raw);
            // Fatal because the next line computes at + raw.size(), which means nothing when at is
            // npos.
            ASSERT_NE(at, std::string::npos);
            std::string rest = stream.substr(at + raw.size());
            // The beginnings accepted for raster data. The one with zero bytes needs its explicit
            // length of 8, since a plain literal would end at the first zero and leave just \xA0,
            // a much weaker test. "E" stands in a literal of its own because it is a hex digit and
            // would otherwise be read as part of \x1B.
            static const std::string kRasterStarts[] = {std::string("KORVANTA\x01", 9),
                                                        "\x1B%0A",
                                                        "\x1B"
                                                        "E\x1B%0B",
                                                        std::string("\xA0\0\0\0\0\0\0\xA1", 8),
                                                        "II*",
                                                        "MM"};
            bool raster = false;
            // compare cuts the range to what rest holds, so a rest shorter than a start does not
            // match and does not throw.
            for (const std::string& start : kRasterStarts) raster = raster || rest.compare(0, start.size(), start) == 0;
            EXPECT_TRUE(rest.empty() || raster) << rest.substr(0, 40);
        }
    }
}

TEST_F(KvprintTest, SettingsAndOutputToStdout)
{
    // The doubled backslashes put the escapes themselves into the job file, where kvprint has to
    // decode them: \x00, \xFF and an escaped backslash.
    std::string job = Job("passthrough ABC\\x00\\xFFdef\\\\\n");
    Result r = Run("--set orientation=portrait --set copies=3 --set 'paper=262' '" + job + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // Compares the whole output, so the settings may add no byte of their own. The 9 bytes are
    // ABC, the zero, 0xFF, def and one backslash; the length is given because of the zero, and the
    // literal is split because "d" would extend \xFF.
    EXPECT_EQ(r.out, std::string("ABC\0\xFF"
                                 "def\\",
                                 9));
}

TEST_F(KvprintTest, BadJobLinesGiveTheirLineNumber)
{
    struct Case {
        std::string text;
        int line;
        const char* expected;
    } cases[] = {
        {"move 1 2\nline 3\n", 2, "line X Y"},
        {"# comment\n\npen 0 0 300\n", 3, "pen R G B"},
        {"line 1 2\n", 1, "move X Y to start a figure"},
        {"move 0 0\nstroke\nclose\n", 3, "move X Y to start a figure"},
        {"brush hatch 6 0 0 0\n", 1, "brush hatch N R G B: N must be from 0 to 5"},
        {"style wavy\n", 1, "style solid"},
        {"clip 1 2 3 4\n", 1, "clip rect"},
        {"move 0 0\nfill evenodd\n", 2, "fill [winding]"},
        {"passthrough \\x4\n", 1, "passthrough TEXT"},
        {"circle 1 2 3\n", 1, "a command"},
        {"copies -1\n", 1, "copies N"},
        {"move 99999999999 0\n", 1, "move X Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string job = Job(c.text);
        Result r = Run("-o '" + dir + "/out.plt' '" + job + "'");
        EXPECT_EQ(r.status, 2);
        // Looks for the job path as it was given, then the line number and the expected syntax, in
        // one piece.
        EXPECT_NE(r.err.find(job + ":" + std::to_string(c.line) + ": expected " + c.expected), std::string::npos)
            << r.err;
    }
}

TEST_F(KvprintTest, BadStylePatternAndBlitLinesGiveTheirLineNumber)
{
    // Eight rows of 8 dots in the packed P4 form, one byte a row. Leaving out one byte makes the
    // data end in row 8, and a 16 x 8 picture needs the string twice.
    const std::string rows(8, '\x55');
    // The same size in the P1 text form, one digit a dot. In the case with a "2", 17 zeros precede
    // it, so it is the second dot of row 3 (17 / 8 = 2, counted from 0).
    const std::string plain = "P1\n8 8\n" + std::string(64, '1');
    struct Case {
        std::string text;
        std::string pbm;  // contents of p.pbm beside the job; empty: no file
        int line;
        std::string expected;
    } cases[] = {
        {"style custom\n", "", 1, "style solid|dash|dot|dashdot|dashdotdot or style custom L1"},
        {"page\nstyle custom 4 0\n", "", 2, "style custom L1 [L2 ...] with 1 to 16 lengths of 1 dot or more"},
        {"style custom 3 -2\n", "", 1, "style custom L1"},
        {"style custom 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n", "", 1, "with 1 to 16 lengths"},
        {"style custom 4 x\n", "", 1, "style custom L1"},
        {"brush pattern p.pbm 1 2 3\n", rows, 1, "brush pattern FILE.pbm R G B R G B"},
        {"brush pattern p.pbm 0 0 0 0 0 256\n", "P4\n8 8\n" + rows, 1, "brush pattern FILE.pbm R G B R G B"},
        {"\nbrush pattern missing.pbm 0 0 0 9 9 9\n", "", 2, "missing.pbm cannot be read"},
        {"brush pattern p.pbm 0 0 0 9 9 9\n", "P4\n16 8\n" + rows + rows, 1, "p.pbm is 16 x 8 dots, not 8 x 8"},
        {"brush pattern p.pbm 0 0 0 9 9 9\n", "P4 8 123456789012345678901234\n" + rows, 1,
         "p.pbm is 8 x more than 99999 dots"},
        {"pen 0 0 0\nbrush pattern p.pbm 0 0 0 9 9 9\n", "P4\n8 8\n" + rows.substr(1), 2,
         "p.pbm ends in pixel row 8 of 8"},
        {"brush pattern p.pbm 0 0 0 9 9 9\n", "P4\n8 8", 1, "p.pbm ends before its pixels"},
        {"brush pattern p.pbm 0 0 0 9 9 9\n", "P1\n8 8\n" + std::string(17, '0') + "2" + std::string(46, '0'), 1,
         "p.pbm has a pixel that is neither 0 nor 1 in row 3"},
        {"brush pattern p.pbm 0 0 0 9 9 9\n", plain.substr(0, plain.size() - 1), 1, "p.pbm ends in pixel row 8"},
        {"brush pattern p.pbm 0 0 0 9 9 9\n", "P5\n8 8\n255\n" + rows + rows, 1, "p.pbm is not a one-bit PBM"},
        {"brush pattern p.pbm 0 0 0 9 9 9\n", "P4\n# no size\n", 1, "p.pbm has no width and height"},
        {"brush pattern p.pbm 0 0 0 9 9 9\n", plain + std::string(65536, ' '), 1, "larger than 65536 bytes"},
        {"blit 0 0 10 10 SRCCOPY\n", "", 1,
         "blit X0 Y0 X1 Y1 ROP with ROP one of PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS"},
        {"move 0 0\nblit 0 0 10 PATCOPY\n", "", 2, "blit X0 Y0 X1 Y1 ROP"},
        {"blit 0 0 10 10 99999999999 BLACKNESS\n", "", 1, "blit X0 Y0 X1 Y1 ROP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the picture of the case before, so that a case with an empty pbm really runs
        // without the file. A failed removal does not matter when there was none.
        std::remove((dir + "/p.pbm").c_str());
        if (!c.pbm.empty()) std::ofstream(dir + "/p.pbm", std::ios::binary) << c.pbm;
        std::string job = Job(c.text);
        Result r = Run("-o '" + dir + "/out.plt' '" + job + "'");
        EXPECT_EQ(r.status, 2);
        size_t at = r.err.find(job + ":" + std::to_string(c.line) + ": expected ");
        EXPECT_NE(at, std::string::npos) << r.err;
        // The search starts at the line prefix, so text printed earlier cannot satisfy it. If the
        // prefix was missing, at is npos and this check fails too.
        EXPECT_NE(r.err.find(c.expected, at), std::string::npos) << r.err;
    }
}

TEST_F(KvprintTest, CommandLineErrors)
{
    // A valid job, so that a failure in the cases below comes from the arguments.
    std::string job = Job("page\n");
    struct Case {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"--model 'Korvanta Plotterr' '" + job + "'", 2, "Korvanta Plotter"},
        {"--set colour=red '" + job + "'", 2, "--set knows"},
        {"--set orientation=sideways '" + job + "'", 2, "orientation"},
        {"--set 'paper=No Such Form' '" + job + "'", 2, "paper"},
        {"--set papersize=700 '" + job + "'", 2, "papersize must be WIDTH,LENGTH"},
        {"--set papersize=0,900 '" + job + "'", 2, "papersize must be WIDTH,LENGTH"},
        {"--set output=sideways '" + job + "'", 2, "output must be vector, raster, vectorraster or rastervector"},
        {"--set binary=2 '" + job + "'", 2, "binary must be 0 or 1"},
        {"--set compression=65536 '" + job + "'", 2, "compression must be a number from 0 to 65535"},
        {"--set rotate=-90 '" + job + "'", 2, "rotate must be a number"},
        {"--set uses=both '" + job + "'", 2, "uses must be cad or photo"},
        {"--set dithering=heavy '" + job + "'", 2, "dithering must be none, coarse, fine or diffusion"},
        {"--set method=x '" + job + "'", 2, "method must be a number"},
        {"--set memory= '" + job + "'", 2, "memory must be a number"},
        {"", 2, "no job file"},
        {"--bogus '" + job + "'", 2, "unknown option"},
        {"'" + dir + "/missing.job'", 2, "cannot be read"},
        {"--driver /nonexistent/KVRD.so '" + job + "'", 1, "cannot load the driver"},
    };
    // The message is checked along with the status, because many different mistakes share status
    // 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // An unknown model lists the nearest names.
    Result r = Run("--model 'korvanta plotter x' '" + job + "'");
    EXPECT_NE(r.err.find("nearest names"), std::string::npos) << r.err;
}

}  // namespace
