// kvprint invocations as a newcomer makes them: help, a directory as the job,
// a number outside its range, the model list's columns, the paper list and
// paper names, and the warnings of --set values a model does not take; each
// with its exit status, standard output and standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/tools/kvprint_host.h"

namespace {

using Result = KvRun;

class KvprintCli : public testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeScratchDir("kvprint_cli");
        ASSERT_FALSE(dir.empty());
        std::ofstream(dir + "/page.job") << "page\n";
        std::ofstream(dir + "/far.job") << "move 134217728 0\n";
    }
    void TearDown() override { RemoveScratchDir(dir); }
    // Runs kvprint in the test folder; @ in the arguments stands for the folder.
    Result Run(std::string args)
    {
        for (size_t at = args.find('@'); at != std::string::npos; at = args.find('@', at + dir.size()))
            args.replace(at, 1, dir);
        return RunKvprint(dir, args, dir);
    }
    std::string dir;
};

// The line of the output that begins with a prefix, or empty.
std::string LineStarting(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        if (l.compare(0, prefix.size(), prefix) == 0) return l;
    return "";
}

TEST_F(KvprintCli, InvocationsGiveTheirStatusAndMessages)
{
    struct Case {
        const char* args;
        int status;
        const char* out;  // text standard output holds ("" = nothing on it)
        const char* err;  // text standard error holds ("" = nothing on it)
    } cases[] = {
        {"--help", 0, "usage: kvprint", ""},
        {"-h", 0, "  passthrough TEXT", ""},
        {"--help", 0, "--list-papers", ""},
        {"@", 2, "", "is a directory, not a job file"},
        {"-o out.plt far.job", 2, "", "far.job:1: expected move X Y: X must be from -134217728 to 134217727"},
        {"--list-papers --model 'Korvanta Plotter'", 0, "262\tISO A4 210 x 297 mm\n", ""},
        {"--list-papers --model 'Korvanta Plotter'", 0, "272\tDIN A4 240 x 330 mm\n", ""},
        {"--list-papers --model 'Korvanta HV2962/1920'", 0, "262\tISO A4 210 x 297 mm\n", ""},
        // A name with one A4 form on the model, a name with two, and a name with none.
        {"--model 'Korvanta HV2962/1920' --set paper=a4 -o out.plt page.job", 0, "",
         "76 bytes for \"Korvanta HV2962/1920\""},
        {"--set 'paper=ISO A4' -o out.plt page.job", 0, "", "bytes for \"Korvanta Plotter\""},
        {"--set paper=A4 -o out.plt page.job", 2, "",
         "paper \"A4\" names 2 forms of \"Korvanta Plotter\":\n  262\tISO A4 210 x 297 mm\n  272\tDIN A4 240 x 330 mm"},
        {"--set paper=Letter -o out.plt page.job", 2, "", "paper \"Letter\" names no form of \"Korvanta Plotter\""},
        // Values the model does not take: a warning with what is used, and the job runs.
        {"--set resolution=123 -o out.plt page.job", 0, "",
         "warning: \"Korvanta Plotter\" does not offer resolution=123; the driver uses 254 dpi"},
        {"--set copies=3 -o out.plt page.job", 0, "",
         "warning: \"Korvanta Plotter\" takes copies from the job, not copies=3"},
        {"--set paper=999 -o out.plt page.job", 0, "",
         "warning: \"Korvanta Plotter\" has no paper 999; the driver uses paper 262 (ISO A4 210 x 297 mm)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (*c.out)
            EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        else
            EXPECT_EQ(r.out, "");
        if (*c.err)
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        else
            EXPECT_EQ(r.err, "");
    }
}

TEST_F(KvprintCli, SettingsTheModelTakesGiveNoWarning)
{
    Result r = Run("--set resolution=254 --set paper=262 --set orientation=landscape -o out.plt page.job");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
}

TEST_F(KvprintCli, ModelListColumnsOfEachKind)
{
    Result r = Run("--list-models");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    struct Case {
        const char* model;
        const char* line;
    } cases[] = {
        {"Korvanta Plotter", "Korvanta Plotter\tfamily 0\tnative\tvector\t8 pens"},
        {"Korvanta YB2585/4310(BINARY)", "Korvanta YB2585/4310(BINARY)\tfamily 2\tbinary\tvector\tcutter (penless)"},
        {"Korvanta HV2962/1920(HP-GL/2)", "Korvanta HV2962/1920(HP-GL/2)\tfamily "},
        {"Korvanta WZ7392/3552", "Korvanta WZ7392/3552\tfamily "},
        {"Korvanta TIFF", "Korvanta TIFF\tfamily "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        std::string line = LineStarting(r.out, std::string(c.model) + "\t");
        EXPECT_EQ(line.compare(0, std::strlen(c.line), c.line), 0) << line;
        // Five fields: name, family, command form, default output, pens or cutter.
        size_t tabs = 0;
        for (char ch : line) tabs += ch == '\t';
        EXPECT_EQ(tabs, 4u) << line;
    }
    EXPECT_NE(LineStarting(r.out, "Korvanta HV2962/1920(HP-GL/2)\t").find("\tHP-GL/2\t"), std::string::npos);
    // One print-and-cut model at least, and one raster.
    EXPECT_NE(r.out.find("\tprint-and-cut\tcutter\n"), std::string::npos);
    EXPECT_NE(r.out.find("\traster\t"), std::string::npos);
}

}  // namespace
