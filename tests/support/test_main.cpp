// Test main shared by every test program: runs the tests and fails the run
// when a test leaves live blocks, handles or modules in a platform ledger.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/ledger.h"

namespace {

bool g_leaked = false;

class LedgerListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { KvLedgerResetAll(); }
    void OnTestEnd(const testing::TestInfo& info) override
    {
        char report[4096];
        if (KvLedgerLive(report, sizeof report) > 0) {
            std::fprintf(stderr, "[  LEDGER  ] %s.%s left live items:\n%s", info.test_suite_name(), info.name(),
                         report);
            g_leaked = true;
        }
        KvLedgerResetAll();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new LedgerListener);
    int rc = RUN_ALL_TESTS();
    if (rc == 0 && g_leaked) {
        std::fprintf(stderr, "[  FAILED  ] a test left live items in a platform ledger\n");
        rc = 1;
    }
    return rc;
}
