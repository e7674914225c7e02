// Print setting file checks, rendering build only: a load or a map of the
// module that fails gives no resolution and no model, and every path frees
// the module.
#include <gtest/gtest.h>

#include "lib/solvane.h"
#include "platform/nt/modules.h"
#include "tests/lib/solvane_fixture.h"

namespace {

TEST(SolvaneRender, LoadAndMapFailures)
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
    EXPECT_EQ(KvModulesLoadCount(), 4u);
}

}  // namespace
