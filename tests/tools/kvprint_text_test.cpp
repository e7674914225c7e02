// kvprint's text: the font and text commands with their line errors, the
// ANSI code page of --codepage, and --set truetype choosing device
// characters or outlines.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs kvprint on short text jobs and looks for the device commands their characters turn into.
// Run writes the job, starts the program through the shell and returns a Result with the exit
// status and both output streams, read back from files in the fixture's folder. Count then tells
// how often a command occurs, which shows whether a character went out as a device label, as line
// work or not at all. Jobs or settings that are refused are recognised by status 2 and a part of
// the message.
struct Result {
    int status;
    std::string out, err;
};

// Gives an empty string for a file that cannot be opened; the callers see that as missing output,
// not as an error of its own.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t Count(const std::string& s, const std::string& what)
{
    size_t n = 0;
    // Moves on by one character, not by the length of what, so overlapping matches count: three
    // \x03 in a row hold two pairs.
    for (size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) n++;
    return n;
}

class KvprintText : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/kvprint_text.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    // Puts the job path after args, so args holds options alone. Each call overwrites job.txt and
    // both captured streams.
    Result Run(const std::string& args, const std::string& job)
    {
        std::string path = dir + "/job.txt";
        std::ofstream(path, std::ios::binary) << job;
        // The two macros are string literals joined at compile time. The assignment in front of
        // the program sets the variable for this one command and leaves the test's own environment
        // alone.
        std::string cmd = "KVRD_MODULE='" KVRD_MODULE "' '" KVPRINT_EXE "' " + args + " '" + path + "' >'" + dir +
                          "/stdout' 2>'" + dir + "/stderr'";
        int rc = std::system(cmd.c_str());
        // -1 marks a command that did not exit normally; it cannot be mistaken for a real status,
        // which lies between 0 and 255.
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(dir + "/stdout"), ReadFile(dir + "/stderr")};
    }
    std::string dir;
};

TEST_F(KvprintText, BadFontAndTextLinesGiveTheirLineNumber)
{
    // Limits are tried just past their edge where that is easy: an angle of 36001 against 36000, a
    // size of 0 against 1. The long font name has 34 characters, three over the limit.
    struct {
        const char* text;
        int line;
        const char* expected;
    } cases[] = {
        {"font\n", 1, "font device|truetype|raster"},
        {"font bitmap\n", 1, "font device|truetype|raster"},
        {"font device \"Kv Sans\" 1\n", 1, "CHARSET 0 or 128"},
        {"font device italic \"Kv Sans\"\n", 1, "font device|truetype|raster"},  // the flags come last
        {"font device \"Kv Sans\n", 1, "font device|truetype|raster"},           // no closing quote
        {"font device \"Kv Sans Kv Sans Kv Sans Kv Sans 12\"\n", 1, "the NAME of 1 to 31 characters"},
        {"pen 0 0 0\ntext 1 2 3 \"A\"\n", 2, "text X Y SIZE ANGLE \"STRING\""},
        {"text 1 2 0 0 \"A\"\n", 1, "SIZE of 1 to 100000 dots"},
        {"text 1 2 30 0 A\n", 1, "text X Y SIZE ANGLE"},
        {"text 1 2 30 0 \"\"\n", 1, "1 to 4096 characters"},
        {"text 1 2 30 0 \"A\" B\n", 1, "nothing after the string"},
        {"text 1 2 30 0 \"\\q\"\n", 1, "text X Y SIZE ANGLE"},
        {"text 1 2 30 36001 \"A\"\n", 1, "at most 36000 either way"},
        {"text 1 2 30 0 \"\xC3\"\n", 1, "text X Y SIZE ANGLE"},  // a UTF-8 sequence cut off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Result r = Run("-o '" + dir + "/out.plt'", c.text);
        EXPECT_EQ(r.status, 2);
        std::string at = ":" + std::to_string(c.line) + ": expected ";
        size_t i = r.err.find(at);
        EXPECT_NE(i, std::string::npos) << r.err;
        // Searches from the line prefix onwards, so the expected text must belong to this error.
        EXPECT_NE(r.err.find(c.expected, i), std::string::npos) << r.err;
    }
}

TEST_F(KvprintText, TheCodePageDecidesHowKanjiReachTheDevice)
{
    // "Korvanta Plotter" writes the native text form
    const std::string job = "pen 0 0 0\n"
                            "font device \"Kv Mincho\" 128\n"
                            "text 100 200 100 0 \"\xE4\xBA\x9C\xEF\xBD\xB1\"\n"  // U+4E9C, U+FF71
                            "font device # the engine's own face\n"
                            "text 100 400 100 0 \"A\\u0003B\\\\\"\n";
    Result r = Run("--codepage 932", job);
    ASSERT_EQ(r.status, 0) << r.err;
    // U+4E9C is 3021 in JIS X 0208, and U+FF71 is the single byte B1 in code page 932, so one
    // string gives two kinds of command.
    EXPECT_NE(r.out.find("(&H3021\x03"), std::string::npos);
    EXPECT_NE(r.out.find("K\xB1\x03"), std::string::npos);
    // The job holds A, the escape for U+0003, B and an escaped backslash. \x03 ends each text
    // command, so passing the character through would end one early; exactly one command each is
    // expected for A, B and the backslash.
    EXPECT_EQ(Count(r.out, "PA\x03"), 1u);  // the terminator in the string is never sent
    EXPECT_EQ(Count(r.out, "PB\x03"), 1u);
    EXPECT_EQ(Count(r.out, "P\\\x03"), 1u);
    EXPECT_EQ(Count(r.out, "\x03\x03"), 0u);
    // in code page 1252 the kanji has no byte of its own: it becomes "?"
    r = Run("", job);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("(&H"), std::string::npos);
    EXPECT_NE(r.out.find("P?\x03"), std::string::npos);
    // A code page other than the two supported is refused as a command line error, whatever the
    // job holds.
    r = Run("--codepage 437", job);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--codepage takes 1252 or 932"), std::string::npos) << r.err;
}

TEST_F(KvprintText, TheTrueTypeSettingChoosesDeviceCharactersOrOutlines)
{
    // One letter, so the device setting must give exactly one label.
    const std::string job = "pen 0 0 0\nfont truetype\ntext 100 200 100 0 \"O\"\n";
    const std::string model = "--model 'Korvanta Spindrel' --set output=vector ";  // HP-GL/2
    struct {
        const char* value;
        size_t labels, polygons;
        bool lines;
    } cases[] = {
        {"device", 1, 0, false},
        {"outline", 0, 0, true},
        {"filled", 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Result r = Run(model + "--set truetype=" + c.value, job);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Count(r.out, "LBO\x03"), c.labels);
        EXPECT_EQ(Count(r.out, "PM2;FT;FP;"), c.polygons);
        // A bare count of pen-down commands is not fixed; more than 16 is taken to mean that the
        // curves of the letter were drawn as lines.
        EXPECT_EQ(Count(r.out, "PD") > 16, c.lines);
    }
    Result r = Run(model + "--set truetype=bitmap", job);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("truetype must be device, outline, filled or raster"), std::string::npos) << r.err;
}

}  // namespace
