// Hostile jobs played by the kvprint executable: a huge polygon, coordinates
// at the job language's limits on every model, many pages and clips, strokes
// of no and one point, a 100 MB line, a 100 MB word and pass-through text over
// its limit. Each ends with its documented exit status and message, no
// sanitizer report (the sanitizer build runs the same table) and a bounded
// peak memory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/kvprint_host.h"
#include "tests/tools/printset_files.h"

namespace {

#define HOSTILE_BIG (100u << 20)          // the 100 MB line and word
#define HOSTILE_RSS_MAX_KB (1536u << 10)  // peak memory of one run, sanitizer shadow included
#define HOSTILE_STDERR_MAX 4096           // a message quotes a few dozen characters, not the job
#define HOSTILE_PARALLEL 8                // models played at once

struct Result {
    int status;
    std::string err;
    long maxRssKb;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A sanitizer's report in a run's standard error.
bool SanitizerReport(const std::string& err)
{
    return err.find("runtime error:") != std::string::npos || err.find("AddressSanitizer") != std::string::npos ||
           err.find("LeakSanitizer") != std::string::npos;
}

class KvprintHostile : public testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeLargeScratchDir("kvprint_hostile");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { RemoveScratchDir(dir); }
    std::string Job(const std::string& name, const std::string& text) { return WriteJob(dir, name, text); }
    // Runs kvprint as the process itself (exec), so its peak memory is the child's.
    Result Run(const std::string& args, const std::string& tag = "run")
    {
        std::string err = dir + "/" + tag + ".err";
        std::string cmd =
            "KVRD_MODULE='" KVRD_MODULE "' exec '" KVPRINT_EXE "' " + args + " >/dev/null 2>'" + err + "'";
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
    std::string dir;
};

// A colour table file for the models whose default colour mode reads one (black
// curve exponent 1.0, black falling with the value level, no colour ink), and
// the options that install and name it.
std::string ColourTableOptions(const std::string& dir)
{
    std::string f(12864, '\0');
    f[256] = 1;
    for (int cell = 0; cell < 49 * 64; cell++) f[(size_t)(320 + 4 * cell)] = (char)(255 - 36 * (cell / 8 % 8));
    std::string path = dir + "/TEST.TBL";
    std::ofstream(path, std::ios::binary) << f;
    return "--install '" + path + "' --set colortable=TEST.TBL ";
}

// The options of a model's print setting file: the print-and-cut models of
// family 19 print through one, as installed; other models need none.
std::string PrintSettingOptions(const std::string& dir, bool family19)
{
    return family19 ? printset::Install(dir, "PRG.WZ3", printset::Wz3()) : "";
}

// The model names of --list-models, and whether each is of family 19.
std::vector<std::string> ModelNames(std::vector<bool>* family19 = nullptr)
{
    FILE* p = popen("KVRD_MODULE='" KVRD_MODULE "' '" KVPRINT_EXE "' --list-models", "r");
    std::vector<std::string> names;
    if (!p) return names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string l = line;
        names.push_back(l.substr(0, l.find_first_of("\t\n")));
        if (family19) family19->push_back(l.find("\tfamily 19\t") != std::string::npos);
    }
    pclose(p);
    return names;
}

TEST_F(KvprintHostile, HostileJobsEndAsDocumented)
{
    // 10,000 vertices; the raster one spans few rows, as the engine fills a band row by row over every edge.
    std::string polygon = "brush solid 0 0 0\nmove 0 0\n", low = polygon;
    for (int i = 1; i < 10000; i++) {
        polygon += "line " + std::to_string((i * 7919) % 2000) + " " + std::to_string((i * 104729) % 1500) + "\n";
        low += "line " + std::to_string((i * 7919) % 2000) + " " + std::to_string((i * 104729) % 40) + "\n";
    }
    polygon += "close\nstrokefill winding\n";
    low += "close\nstrokefill winding\n";
    std::string pages;
    for (int i = 0; i < 1000; i++)
        pages += "move 0 " + std::to_string(i) + "\nline 100 " + std::to_string(i) + "\nstroke\npage\n";
    std::string clips;
    for (int i = 0; i < 10000; i++) {
        int x = i % 500;
        clips +=
            "clip rect " + std::to_string(x) + " 0 " + std::to_string(x + 50) + " 50\nmove 0 0\nline 600 40\nstroke\n";
    }
    clips += "clip none\n";
    std::string over = "passthrough " + std::string(65536, 'A') + "\n";
    std::string at = "passthrough " + std::string(65535, 'A') + "\n";
    std::string escaped = "passthrough ";
    for (int i = 0; i < 65536; i++) escaped += "\\x41";
    struct Case {
        const char* name;
        std::string text;
        const char* model;
        int status;
        const char* err;  // what standard error holds
    } cases[] = {
        {"polygon", polygon, "Korvanta Plotter", 0, "bytes for"},
        {"polygon_raster", low, "Korvanta WZ7392/3552", 0, "bytes for"},
        {"pages", pages, "Korvanta Plotter", 0, "bytes for"},
        {"clips", clips, "Korvanta YB2585/4310(BINARY)", 0, "bytes for"},
        {"points", "stroke\nmove 5 5\nstroke\nmove 6 6\nfill\nmove 7 7\nclose\nstrokefill\n", "Korvanta Plotter", 0,
         "bytes for"},
        {"points_hpgl", "stroke\nmove 5 5\nstroke\nmove 6 6\nfill\n", "Korvanta HV2962/1920(HP-GL/2)", 0, "bytes for"},
        {"passthrough_at_limit", at, "Korvanta Plotter", 0, "bytes for"},
        {"passthrough_over", over, "Korvanta Plotter", 2,
         "passthrough_over:1: expected passthrough TEXT of at most 65535"},
        {"passthrough_escaped_over", escaped, "Korvanta Plotter", 2, "at most 65535 bytes"},
        {"line", "page\n#" + std::string(HOSTILE_BIG, 'c') + "\npage\n", "Korvanta Plotter", 0, "bytes for"},
        {"word", std::string(HOSTILE_BIG, 'w') + "\n", "Korvanta Plotter", 2,
         "not \"wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\"... (104857600 characters)"},
        {"passthrough_big", "passthrough " + std::string(HOSTILE_BIG, 'p') + "\n", "Korvanta Plotter", 2,
         "at most 65535 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string job = Job(c.name, c.text);
        const bool family19 = std::string(c.model) == "Korvanta WZ7392/3552";
        Result r = Run(ColourTableOptions(dir) + PrintSettingOptions(dir, family19) + "--model '" +
                           std::string(c.model) + "' -o '" + dir + "/out' '" + job + "'",
                       c.name);
        std::remove(job.c_str());
        EXPECT_EQ(r.status, c.status) << r.err.substr(0, HOSTILE_STDERR_MAX);
        EXPECT_FALSE(SanitizerReport(r.err)) << r.err.substr(0, HOSTILE_STDERR_MAX);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err.substr(0, HOSTILE_STDERR_MAX);
        EXPECT_LT(r.err.size(), (size_t)HOSTILE_STDERR_MAX);
        EXPECT_LT(r.maxRssKb, (long)HOSTILE_RSS_MAX_KB);
    }
}

TEST_F(KvprintHostile, CoordinatesAtTheLimitsOnEveryModel)
{
    // Lines and areas from one end of the job language's range to the other,
    // the engine's fill of a far polygon included.
    std::string job =
        Job("limits.job", "brush solid 0 0 0\n"
                          "move 134217727 0\nline -134217727 10 0 20\nclose\nfill\n"
                          "move -134217728 -134217728\nline 134217727 134217727\nstroke\n"
                          "move 10 10\nline 134217727 10\nstroke\n"
                          "clip rect -134217728 -134217728 134217727 134217727\n"
                          "rect -134217728 -134217728 134217727 134217727\nstrokefill\n"
                          "clip none\nmove 0 0\nbezier 0 0 134217727 -134217728 -134217728 134217727\nstroke\n"
                          "blit -134217728 -134217728 134217727 134217727 PATCOPY\n");
    std::string table = ColourTableOptions(dir), printSetting = PrintSettingOptions(dir, true);
    std::vector<bool> family19;
    std::vector<std::string> models = ModelNames(&family19);
    ASSERT_EQ(models.size(), 62u);
    std::vector<Result> results(models.size());
    for (size_t first = 0; first < models.size(); first += HOSTILE_PARALLEL) {
        std::vector<std::future<Result>> running;
        for (size_t i = first; i < models.size() && i < first + HOSTILE_PARALLEL; i++)
            running.push_back(
                std::async(std::launch::async, [this, &models, &family19, &job, &table, &printSetting, i] {
                    return Run(table + (family19[i] ? printSetting : "") + "--model '" + models[i] +
                                   "' -o /dev/null '" + job + "'",
                               "m" + std::to_string(i));
                }));
        for (size_t k = 0; k < running.size(); k++) results[first + k] = running[k].get();
    }
    for (size_t i = 0; i < models.size(); i++) {
        SCOPED_TRACE(models[i]);
        EXPECT_EQ(results[i].status, 0) << results[i].err.substr(0, HOSTILE_STDERR_MAX);
        EXPECT_FALSE(SanitizerReport(results[i].err)) << results[i].err.substr(0, HOSTILE_STDERR_MAX);
    }
}

}  // namespace
