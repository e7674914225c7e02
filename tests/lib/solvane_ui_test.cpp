// Print setting file checks, interface build only: a read of the file that
// fails gives no resolution, and the file is closed again.
#include <gtest/gtest.h>

#include "lib/solvane.h"
#include "platform/nt/files.h"
#include "tests/lib/solvane_fixture.h"

namespace {

TEST(SolvaneUi, FailedReadGivesNoResolution)
{
    ASSERT_TRUE(PutSolvane(SolvaneBytes("@PJL SET RESOLUTION=600\r\n")));
    KvFilesFailReadAt(2);  // the record's offset word comes, the text does not
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 1), 0);
    KvFilesFailReadAt(1);
    EXPECT_FALSE(CheckWZ2275File(kSolvaneFile, MAX_PATH, 0));
    EXPECT_EQ(KvFilesOpenHandles(), 0);
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 1), 600);
}

}  // namespace
