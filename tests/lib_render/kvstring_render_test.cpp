// The rendering DLL's build of the library: engine memory under the driver's
// tag, and the conversions through the engine's code-page calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/heap.h"
#include "lib/kvmem.h"
#include "lib/kvstring.h"
#include "platform/nt/codepage.h"

namespace {

TEST(RenderLibrary, HeapBlocksAreEngineMemoryUnderTheDriverTag)
{
    HEAPOBJ* heap = HEAPOBJ_Create();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(KvMemLiveCount(KV_MEM_TAG), 1);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_GLOBAL), 0);
    HEAPOBJ_Delete(heap);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
}

TEST(RenderLibrary, DoubleByteCharactersCountOnce)
{
    struct Case {
        UINT cp;
        const char* text;
        INT count;
    } const cases[] = {
        {932,
         "\x81\x40"
         "A",
         2},
        {932, "\xB1\xB0", 2},  // half-width katakana are single bytes
        {936, "\xB0\xA1", 1},
        {1252, "\x81\x40", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(CopyStr2WideChar(c.cp, nullptr, c.text, 0), c.count) << c.cp;
    // Code page 0 is the engine's ANSI code page.
    EXPECT_EQ(CopyStr2WideChar(0, nullptr, "\x81\x40", 0), 2);
    KvSetAnsiCodePage(932);
    EXPECT_EQ(CopyStr2WideChar(0, nullptr, "\x81\x40", 0), 1);
}

TEST(RenderLibrary, ConversionsThroughTheEngineStayInside)
{
    KvSetAnsiCodePage(932);
    const char* expect[] = {"", "", "\x93\xFA", "\x93\xFA", "\x93\xFA\x96\x7B"};
    for (INT n = 1; n <= 5; n++) {
        std::unique_ptr<char[]> dst(new char[n]);
        CopyUnicode2Str(dst.get(), u"\u65E5\u672C", n);
        EXPECT_STREQ(dst.get(), expect[n - 1]) << n;
    }
    const std::u16string full = u"\u65E5A\uFF71";
    for (INT n = 1; n <= 5; n++) {
        std::unique_ptr<WCHAR[]> dst(new WCHAR[n]);
        EXPECT_EQ(CopyStr2WideChar(0, dst.get(),
                                   "\x93\xFA"
                                   "A\xB1",
                                   n),
                  3)
            << n;
        EXPECT_EQ(std::u16string(dst.get()), full.substr(0, (size_t)n - 1)) << n;
    }
    char mb[4];
    ULONG cb = 0;
    EXPECT_EQ(MyUnicodeToMultiByte(mb, 3, &cb, u"\u65E5\u672C", 4), 2);
    EXPECT_EQ(cb, 2u);
    // The engine truncates at the last whole character that fits.
    std::unique_ptr<char[]> small(new char[3]);
    EXPECT_EQ(MyUnicodeToMultiByte(small.get(), 3, &cb, u"\u65E5\u672C", 4), 2);
    EXPECT_EQ(MyUnicodeToMultiByte(small.get(), 3, &cb, u"ABCDE", 10), 3);
    EXPECT_EQ(std::string(small.get(), 3), "ABC");
}

}  // namespace
