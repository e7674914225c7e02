// Private heaps: zeroed blocks, frees checked against the heap, destroy
// freeing every block, the memory ledger under the heap tag and the switches.
#include "platform/nt/ui_heap.h"

#include <gtest/gtest.h>

#include "platform/ledger.h"
#include "platform/nt/memory.h"

namespace {

// Checks that private heaps give zeroed memory on request, accept only their own blocks back and
// release what is left when destroyed. A heap is itself an item under the heap tag, beside its
// blocks, so each test destroys the heaps it made to keep the counts right for the next.
TEST(UiHeap, BlocksLiveInTheMemoryLedgerUntilTheHeapGoes)
{
    HHEAP h = HeapCreate(0, 8192, 0);
    ASSERT_NE(h, nullptr);
    BYTE* a = (BYTE*)HeapAlloc(h, HEAP_ZERO_MEMORY, 100);
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 100; i++) EXPECT_EQ(a[i], 0);
    EXPECT_NE(HeapAlloc(h, 0, 50000), nullptr);  // growable
    EXPECT_EQ(KvMemLiveCount(KV_TAG_HEAP), 3);   // the heap and its two blocks
    EXPECT_EQ(KvHeapLive(), 1);
    EXPECT_TRUE(HeapDestroy(h));
    EXPECT_EQ(KvMemLiveCount(KV_TAG_HEAP), 0);
    EXPECT_EQ(KvHeapLive(), 0);
    EXPECT_FALSE(HeapDestroy(h));
}

TEST(UiHeap, FreeOnlyOwnBlocks)
{
    HHEAP a = HeapCreate(0, 0, 0), b = HeapCreate(0, 0, 0);
    void* p = HeapAlloc(a, 0, 16);
    // The refused free leaves the block intact, so its own heap can still take it back.
    EXPECT_FALSE(HeapFree(b, 0, p));
    EXPECT_TRUE(HeapFree(a, 0, p));
    EXPECT_FALSE(HeapFree(a, 0, p));
    EXPECT_TRUE(HeapFree(a, 0, nullptr));
    HeapDestroy(a);
    HeapDestroy(b);
}

TEST(UiHeap, AllocationSwitchesAndMaximum)
{
    // Fails one allocation only: the first create returns null and the next one succeeds.
    KvMemFailAllocation(1);
    EXPECT_EQ(HeapCreate(0, 8192, 0), nullptr);
    HHEAP h = HeapCreate(0, 0, 64);
    ASSERT_NE(h, nullptr);
    KvMemFailTag(KV_TAG_HEAP);
    EXPECT_EQ(HeapAlloc(h, 0, 8), nullptr);
    KvMemFailTag(0);
    // Takes 60 of the 64 bytes; 8 more would need 68.
    EXPECT_NE(HeapAlloc(h, 0, 60), nullptr);
    EXPECT_EQ(HeapAlloc(h, 0, 8), nullptr);  // past the maximum
    HeapDestroy(h);
}

TEST(UiHeap, AHeapLeftBehindIsReported)
{
    HHEAP h = HeapCreate(0, 0, 0);
    HeapAlloc(h, 0, 8);
    char report[512];
    EXPECT_GT(KvLedgerLive(report, sizeof report), 0);
    EXPECT_NE(std::string(report).find("ui heaps"), std::string::npos) << report;
    HeapDestroy(h);
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 0) << report;
}

}  // namespace
