// Block heap: piece sizes and rounding, blocks of their own for large
// requests, size limits, and clean failure when memory runs out; its blocks
// are the memory of the build it runs against.
#include <gtest/gtest.h>

#include "lib/heap.h"
#include "platform/nt/memory.h"
#include "tests/lib/lib_build.h"

namespace {

// Free bytes of a fresh heap's first block: the heap pointer takes 8 of them.
constexpr ULONG kFreshFree = HEAP_BLOCK_SIZE - 8;

TEST(Heap, SmallRequestsRoundToEightAndLargeOnesGetABlockInFront)
{
    HEAPOBJ* heap = HEAPOBJ_Create();
    ASSERT_NE(heap, nullptr);
    BLOCKOBJ* first = heap->pboFirst;
    EXPECT_EQ((PBYTE)heap, (PBYTE)(first + 1));  // the heap is the first piece of its own block
    EXPECT_EQ(first->cjFree, kFreshFree);

    // 5 bytes take 8: pieces are rounded to 8 on this 64-bit build to stay aligned.
    PBYTE a = (PBYTE)HEAPOBJ_Alloc(heap, 5);
    EXPECT_EQ(first->cjFree, kFreshFree - 8);
    PBYTE b = (PBYTE)HEAPOBJ_Alloc(heap, 1);
    EXPECT_EQ(b, a + 8);

    PBYTE big = (PBYTE)HEAPOBJ_Alloc(heap, 10000);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(heap->pboFirst->cjSize, 10000u);
    EXPECT_EQ(heap->pboFirst->cjFree, 0u);
    EXPECT_EQ(heap->pboFirst->pNext, first);
    EXPECT_EQ(big, (PBYTE)(heap->pboFirst + 1));

    // The next small one is served by the first block with room, the old one.
    PBYTE c = (PBYTE)HEAPOBJ_Alloc(heap, 3);
    EXPECT_EQ(c, b + 8);
    EXPECT_EQ(KvMemLiveCount(kBuildMemTag), 2);
    HEAPOBJ_Delete(heap);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
}

// Engine memory under the driver's tag in the rendering build, global memory in the interface build.
TEST(Heap, BlocksAreTheBuildsMemory)
{
    HEAPOBJ* heap = HEAPOBJ_Create();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(KvMemLiveCount(kBuildMemTag), 1);
    EXPECT_EQ(KvMemLiveCount(kOtherMemTag), 0);
    HEAPOBJ_Delete(heap);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
}

TEST(Heap, RequestThatUsesTheBlockUpIsNotRounded)
{
    HEAPOBJ* heap = HEAPOBJ_Create();
    ASSERT_NE(heap, nullptr);
    // 10001 bytes: a block of exactly that size, used up without rounding.
    ASSERT_NE(HEAPOBJ_Alloc(heap, 10001), nullptr);
    EXPECT_EQ(heap->pboFirst->cjSize, 10001u);
    EXPECT_EQ(heap->pboFirst->cjFree, 0u);
    // A block whose free bytes are not a multiple of 8: rounding stops at its end.
    BLOCKOBJ* odd = BLOCKOBJ_Create(13);
    ASSERT_NE(odd, nullptr);
    odd->pNext = heap->pboFirst;
    heap->pboFirst = odd;
    EXPECT_EQ(HEAPOBJ_Alloc(heap, 11), (PVOID)(odd + 1));
    EXPECT_EQ(odd->cjFree, 0u);
    EXPECT_EQ(odd->pbNext, (PBYTE)(odd + 1) + 13);
    HEAPOBJ_Delete(heap);
}

TEST(Heap, SizesPastTheLimitAreRefused)
{
    EXPECT_EQ(BLOCKOBJ_Create(0xFFFFFFFFu), nullptr);
    HEAPOBJ* heap = HEAPOBJ_Create();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(HEAPOBJ_Alloc(heap, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(HEAPOBJ_Alloc(heap, 0xFFFFFFFFu - (ULONG)sizeof(BLOCKOBJ) + 1), nullptr);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 1);
    HEAPOBJ_Delete(heap);
    EXPECT_EQ(HEAPOBJ_Alloc(nullptr, 4), nullptr);
}

TEST(Heap, FailedAllocationsFailCleanly)
{
    KvMemFailAllocation(1);
    EXPECT_EQ(HEAPOBJ_Create(), nullptr);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);

    HEAPOBJ* heap = HEAPOBJ_Create();
    ASSERT_NE(heap, nullptr);
    KvMemFailAllocation(1);
    EXPECT_EQ(HEAPOBJ_Alloc(heap, 5000), nullptr);  // needs a new block, which fails
    EXPECT_NE(HEAPOBJ_Alloc(heap, 5000), nullptr);
    HEAPOBJ_Delete(heap);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
}

}  // namespace
