// Engine and global memory: zeroing, the ledger by tag, and the failure switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ledger.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"

namespace {

// Checks the pool and global allocators against their own bookkeeping. Blocks are taken under two
// pool tags or as global memory, and the live counts, live bytes and running allocation total must
// match what the test just did. The numbers are exact, so a test relies on starting with nothing
// live and no switch armed. A switch stays armed until it has fired or KvMemReset clears it, which
// is why the switch table resets before each row.
const ULONG kTagA = KV_POOL_TAG('T', 's', 't', 'a');
const ULONG kTagB = KV_POOL_TAG('T', 's', 't', 'b');

TEST(Memory, PoolTagReadsInMemoryOrder)
{
    ULONG tag = KV_POOL_TAG('D', 'k', 'v', 'm');
    EXPECT_EQ(std::memcmp(&tag, "Dkvm", 4), 0);
}

TEST(Memory, ZeroFlagZeroesAndLedgerCountsByTag)
{
    // Zeroing is checked for this block and the GPTR one; the second pool block is taken without
    // the flag, so its contents are left unread.
    BYTE* a = (BYTE*)EngAllocMem(FL_ZERO_MEMORY, 64, kTagA);
    BYTE* b = (BYTE*)EngAllocMem(0, 16, kTagB);
    HGLOBAL g = GlobalAlloc(GPTR, 32);
    ASSERT_TRUE(a && b && g);
    for (int i = 0; i < 64; i++) ASSERT_EQ(a[i], 0) << i;
    for (int i = 0; i < 32; i++) ASSERT_EQ(((BYTE*)g)[i], 0) << i;
    EXPECT_EQ(KvMemLiveCount(kTagA), 1);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_GLOBAL), 1);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 3);
    // 64 + 16 + 32 = 112, so the ledger counts the sizes asked for, without headers or rounding.
    EXPECT_EQ(KvMemLiveBytes(KV_TAG_ANY), 112u);

    char report[512];
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 3);
    EXPECT_NE(std::string(report).find("Tsta x1"), std::string::npos) << report;

    EngFreeMem(a);
    EngFreeMem(b);
    EXPECT_EQ(GlobalFree(g), nullptr);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
    // This total keeps counting up: the frees bring the live count to 0 but leave 3 here.
    EXPECT_EQ(KvMemAllocationCount(), 3);
}

TEST(Memory, GlobalBlocksLockAndReportTheirSize)
{
    HGLOBAL h = GlobalAlloc(GHND, 40);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 40u);
    void* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(GlobalLock(h), nullptr);
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_EQ(GlobalFree(h), nullptr);
    // A block that is no longer live comes back and is reported.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GlobalSize(h), 0u);
}

// Which of five allocations (tags A, B, A, global, A; sizes 8, 8, 200, 8, 8) fail under one switch.
struct SwitchCase {
    const char* name;
    void (*arm)();
    const char* fails;  // one letter per allocation: 'x' fails, '.' succeeds
};

const SwitchCase kSwitchCases[] = {
    {"third from now", [] { KvMemFailAllocation(3); }, "..x.."},
    {"next one", [] { KvMemFailAllocation(1); }, "x...."},
    {"tag B", [] { KvMemFailTag(kTagB); }, ".x..."},
    {"global memory", [] { KvMemFailTag(KV_TAG_GLOBAL); }, "...x."},
    {"above 100 bytes", [] { KvMemFailAbove(100); }, "..x.."},
    {"disarmed", [] { KvMemFailAllocation(0); }, "....."},
};

TEST(Memory, FailureSwitchesHitExactlyTheirAllocations)
{
    for (const SwitchCase& c : kSwitchCases) {
        SCOPED_TRACE(c.name);
        // Clears the switch and counters of the row before; without it the allocation count below
        // would reach 10 on the second row.
        KvMemReset();
        c.arm();
        // A braced list is evaluated left to right, so the array index is also the order of
        // allocation that the switches count.
        void* p[5] = {EngAllocMem(0, 8, kTagA), EngAllocMem(0, 8, kTagB), EngAllocMem(0, 200, kTagA),
                      (void*)GlobalAlloc(GPTR, 8), EngAllocMem(0, 8, kTagA)};
        std::string got;
        for (void* q : p) got += q ? '.' : 'x';
        EXPECT_EQ(got, c.fails);
        // Refused allocations are counted too, so the total is 5 in each row.
        EXPECT_EQ(KvMemAllocationCount(), 5);
        EXPECT_EQ(KvMemFailedCount(), (LONG)std::count(got.begin(), got.end(), 'x'));
        // Slot 3 came from GlobalAlloc and must go back through GlobalFree. A refused slot passes
        // null to its free function.
        for (int i = 0; i < 5; i++) {
            if (i == 3)
                GlobalFree((HGLOBAL)p[i]);
            else
                EngFreeMem(p[i]);
        }
        EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
    }
}

TEST(Memory, FailedGlobalAllocationSetsLastError)
{
    SetLastError(0);
    KvMemFailAllocation(1);
    EXPECT_EQ(GlobalAlloc(GPTR, 4), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
}

TEST(Memory, ResetFreesLiveBlocksAndDisarms)
{
    EngAllocMem(0, 10, kTagA);
    KvMemFailTag(kTagA);
    KvMemReset();
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
    // The same tag was armed before the reset, so a block here proves the switch is off.
    void* p = EngAllocMem(0, 10, kTagA);
    EXPECT_NE(p, nullptr);
    EngFreeMem(p);
}

TEST(MemoryDeathTest, FreeingABlockTwiceStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* p = EngAllocMem(0, 10, kTagA);
    EngFreeMem(p);
    EXPECT_DEATH(EngFreeMem(p), "not a live engine block");
}

}  // namespace
