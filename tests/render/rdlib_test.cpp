// The rendering driver's own library routines: the device record's heap and
// the double-byte lead-byte test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "lib/kvstring.h"
#include "platform/nt/codepage.h"
#include "platform/nt/memory.h"
#include "render/pdevheap.h"

namespace {

// Heap and lead-byte checks share no state. The heap test follows the number of live blocks under
// the heap's tag through create, allocate, free and destroy, and uses fill bytes to show that
// freeing one block leaves its neighbours intact. The code page test runs a table of byte cases
// before it switches the current code page.
TEST(PdevHeapTest, SingleFreeKeepsTheOthersAndDestroyFreesAll)
{
    PDEVHEAP* heap = HEAPCREATE();
    ASSERT_NE(heap, nullptr);
    BYTE* a = (BYTE*)HEAPALLOC(heap, 10);
    BYTE* b = (BYTE*)HEAPALLOC(heap, 20);
    BYTE* c = (BYTE*)HEAPALLOC(heap, 30);
    ASSERT_TRUE(a && b && c);
    for (BYTE* p : {a, b, c}) EXPECT_EQ((uintptr_t)p % alignof(std::max_align_t), 0u);
    std::memset(a, 1, 10);
    std::memset(c, 3, 30);
    // Three blocks are out, so the fourth is the heap's own.
    EXPECT_EQ(KvMemLiveCount(KV_TAG_PDEVHEAP), 4);
    HEAPFREE(heap, b);
    HEAPFREE(heap, b);      // no longer known: ignored
    HEAPFREE(heap, a + 1);  // not a block start: ignored
    EXPECT_EQ(KvMemLiveCount(KV_TAG_PDEVHEAP), 3);
    EXPECT_EQ(a[9], 1);
    EXPECT_EQ(c[29], 3);
    EXPECT_EQ(HEAPALLOC(heap, 0xFFFFFFFFu), nullptr);  // size and header do not fit
    HEAPDESTROY(heap);
    // a and c were not freed singly, so a zero here shows that destroying the heap released them
    // too.
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
}

TEST(CodePageTest, LeadBytesByCodePage)
{
    struct Case {
        UINT cp;
        BYTE b;
        BOOL lead;
    } cases[] = {
        {936, 0xB0, TRUE},  {932, 0xB0, FALSE},  {932, 0x81, TRUE},  {936, 0x81, TRUE},
        {932, 0xA1, FALSE}, {932, 0xDE, FALSE},  {932, 0xDF, FALSE}, {932, 0xE0, TRUE},
        {932, 0xFC, TRUE},  {932, 0x80, TRUE},   {932, 0xA0, TRUE},  {949, 0xFE, TRUE},
        {950, 0x80, TRUE},  {1252, 0x81, FALSE}, {932, 0x41, FALSE}, {932, 0x7F, FALSE},
    };
    // The 932 rows pin both edges of its gap: 0xA0 and 0xE0 lead, 0xA1 and 0xDF do not.
    for (const Case& c : cases) EXPECT_EQ(MyIsDBCSLeadByteEx(c.cp, c.b), c.lead) << c.cp << " " << (int)c.b;
    EXPECT_FALSE(IsDBCSCodePage(1252));
    EXPECT_TRUE(IsDBCSCodePage(949));
    EXPECT_EQ(MyGetACP(), 1252u);
    ASSERT_TRUE(KvSetAnsiCodePage(932));
    EXPECT_EQ(MyGetACP(), 932u);
}

}  // namespace
