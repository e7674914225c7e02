// Print setting file checks, rendering build: the file is mapped as a module,
// words compare with regard to case, the file's last byte is never used, the
// record word must lie inside the file, and every path frees the module.
#include <gtest/gtest.h>

#include "lib/solvane.h"
#include "platform/nt/files.h"
#include "platform/nt/modules.h"
#include "tests/lib/solvane_fixture.h"

namespace {

TEST(SolvaneRender, ResolutionKeyMatchesCase)
{
    struct Case {
        std::string text;
        int want;
    } cases[] = {
        {"@PJL SET RESOLUTION=600\r\n", 600},
        {"@PJL SET RESOLUTION= 3 00\r\n", 300},
        {"@pjl set resolution=600\r\n", 0},
        {"@PJL SET RESOLUTION=4294967896\r\n", 0},
        {"@" + std::string(300, 'K') + "=1\r\n@PJL SET RESOLUTION=600\r\n", 600},
        {"@PJL SET RESOLUTION=600\r", 0},  // the ending CR is the last byte: never used
        {"@PJL SET RESOLUTION=600\r!", 600},
    };
    int i = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(PutSolvane(SolvaneBytes(c.text)));
        EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 1), c.want) << "case " << i;
        EXPECT_EQ(KvModulesLive(), 0);
        i++;
    }
}

TEST(SolvaneRender, RecordWordMustLieInsideTheFile)
{
    // Text inside the header padding, record 2's word as the file's last four bytes.
    std::vector<BYTE> f(124, 0);
    std::string text = "@PJL SET RESOLUTION=300\r\n";
    std::memcpy(f.data() + 40, text.data(), text.size());
    f[120] = 40;
    ASSERT_TRUE(PutSolvane(f));
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 0), 300);
    f.resize(123);
    ASSERT_TRUE(PutSolvane(f));
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 0), 0);
}

TEST(SolvaneRender, ModelWordsMatchCaseAndNeedMoreThan22Bytes)
{
    struct Case {
        const char* maker;
        const char* model;
        WORD method;
        size_t size;
        BOOL want;
    } cases[] = {
        {"Korvanta", "WZ2275", 0, 0, TRUE},   {"korvanta", "WZ2275", 0, 0, FALSE},
        {"Korvanta", "wz2275", 0, 0, FALSE},  {"KorvantaXYZ", "WZ2275-B", 0, 0, TRUE},
        {"Korvanta", "WZ2275", 0, 22, FALSE}, {"Korvanta", "WZ2275", 0, 23, TRUE},
        {"Other", "Thing", 2, 1, TRUE},  // print method set: TRUE once mapped
    };
    int i = 0;
    for (const Case& c : cases) {
        std::vector<BYTE> f = SolvaneBytes("", 1, c.maker, c.model);
        if (c.size) f.resize(c.size);
        ASSERT_TRUE(PutSolvane(f));
        EXPECT_EQ(CheckWZ2275File(kSolvaneFile, MAX_PATH, c.method), c.want) << "case " << i;
        EXPECT_EQ(KvModulesLive(), 0);
        i++;
    }
}

TEST(SolvaneRender, LoadAndMapFailuresAndRefusedNames)
{
    ASSERT_TRUE(PutSolvane(SolvaneBytes("@PJL SET RESOLUTION=600\r\n")));
    KvModulesFailLoadAt(1);
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 1), 0);
    KvModulesFailMapAt(1);
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 1), 0);
    KvModulesFailMapAt(1);
    EXPECT_FALSE(CheckWZ2275File(kSolvaneFile, MAX_PATH, 1));
    EXPECT_EQ(KvModulesLive(), 0);
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 1), 600);
    KvFilesClearLog();
    EXPECT_EQ(GetResolutionFromSolvane(u"\\\\host\\share\\a.wz3", MAX_PATH, 1), 0);
    EXPECT_FALSE(CheckWZ2275File(u"C:\\x\\..\\STM.TBU", MAX_PATH, 1));
    EXPECT_EQ(KvFilesOpenCount(), 0u);
    EXPECT_EQ(KvModulesLoadCount(), 4u);
}

}  // namespace
