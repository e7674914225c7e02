// String copies and conversions of the interface DLL's build: bounded by the
// destination, terminated inside it, whole double-byte characters only.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "lib/kvstring.h"
#include "platform/nt/codepage.h"

namespace {

const WCHAR kNihon[] = u"\u65E5\u672C";  // two characters, four bytes in 932
const char kNihon932[] = "\x93\xFA\x96\x7B";

TEST(CopyStringW, TruncatesAndZeroFills)
{
    WCHAR dst[10];
    std::fill(dst, dst + 10, u'x');
    CopyStringW(dst, u"ABCDEF", 4);
    EXPECT_EQ(std::u16string(dst, 4), std::u16string(u"ABC\0", 4));
    EXPECT_EQ(dst[4], u'x');
    CopyStringW(dst, u"AB", 6);
    EXPECT_EQ(std::u16string(dst, 7), std::u16string(u"AB\0\0\0\0x", 7));
    CopyStringW(dst, u"AB", 0);
    EXPECT_EQ(dst[0], u'A');
}

TEST(CopyUnicode2Str, ConvertsAndTruncatesInEverySize)
{
    const std::string full = "Gr\xFC\xDF"
                             "e";
    for (INT n = 1; n <= (INT)full.size() + 2; n++) {
        std::unique_ptr<char[]> dst(new char[n]);
        CopyUnicode2Str(dst.get(), u"Gr\u00FC\u00DFe", n);
        EXPECT_EQ(std::string(dst.get()), full.substr(0, (size_t)n - 1)) << n;
    }
    char keep[2] = {'x', 'x'};
    CopyUnicode2Str(keep, u"A", 0);
    CopyUnicode2Str(keep, u"A", -5);
    EXPECT_EQ(keep[0], 'x');
}

TEST(CopyUnicode2Str, NeverSplitsADoubleByteCharacter)
{
    KvSetAnsiCodePage(932);
    const char* expect[] = {"", "", "\x93\xFA", "\x93\xFA", kNihon932};
    for (INT n = 1; n <= 5; n++) {
        std::unique_ptr<char[]> dst(new char[n]);
        CopyUnicode2Str(dst.get(), kNihon, n);
        EXPECT_STREQ(dst.get(), expect[n - 1]) << n;
    }
}

TEST(MyUnicodeToMultiByte, SourceSizeIsInBytes)
{
    char dst[8];
    ULONG cb = 99;
    EXPECT_EQ(MyUnicodeToMultiByte(dst, sizeof dst, &cb, u"ABCD", 4), 2);  // 4 bytes are 2 characters
    EXPECT_EQ(cb, 2u);
    EXPECT_EQ(std::string(dst, 2), "AB");
    EXPECT_EQ(MyUnicodeToMultiByte(dst, sizeof dst, nullptr, u"\u00E9", 2), 1);
    EXPECT_EQ(dst[0], '\xE9');
    // Too long for the destination: the converter's answer, 0, and nothing written past it.
    std::unique_ptr<char[]> small(new char[3]);
    EXPECT_EQ(MyUnicodeToMultiByte(small.get(), 3, &cb, u"ABCDE", 10), 0);
    EXPECT_EQ(cb, 0u);
}

TEST(CopyStr2WideChar, CountsDoubleByteCharactersOnce)
{
    struct Case {
        UINT cp;
        const char* text;
        INT count;
    } const cases[] = {
        {932,
         "\x93\xFA"
         "A\xB1",
         3},  // kanji, letter, half-width katakana
        {1252,
         "\x93\xFA"
         "A\xB1",
         4},
        {932, "A\x81", 2},  // a lead byte before the terminator counts alone
        {932, "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CopyStr2WideChar(c.cp, nullptr, c.text, 0), c.count) << c.cp << " " << c.text;
    }
    // Code page 0 is the ANSI code page.
    EXPECT_EQ(CopyStr2WideChar(0, nullptr, kNihon932, 0), 4);
    KvSetAnsiCodePage(932);
    EXPECT_EQ(CopyStr2WideChar(0, nullptr, kNihon932, 0), 2);
}

TEST(CopyStr2WideChar, ConvertsWithinTheDestination)
{
    const std::u16string full = u"\u65E5A\uFF71";
    for (INT n = 1; n <= 5; n++) {
        std::unique_ptr<WCHAR[]> dst(new WCHAR[n]);
        EXPECT_EQ(CopyStr2WideChar(932, dst.get(),
                                   "\x93\xFA"
                                   "A\xB1",
                                   n),
                  3)
            << n;
        EXPECT_EQ(std::u16string(dst.get()), full.substr(0, (size_t)n - 1)) << n;
    }
    WCHAR keep = u'x';
    EXPECT_EQ(CopyStr2WideChar(1252, &keep, "abc", 0), 3);
    EXPECT_EQ(keep, u'x');
}

TEST(Strcpy2WChar, TruncatesInEverySize)
{
    const std::u16string full = u"Caf\u00E9 1";
    for (INT n = 1; n <= 8; n++) {
        std::unique_ptr<WCHAR[]> dst(new WCHAR[n]);
        EXPECT_EQ(strcpy2WChar(dst.get(), "Caf\xE9 1", n), dst.get());
        EXPECT_EQ(std::u16string(dst.get()), full.substr(0, (size_t)n - 1)) << n;
    }
    WCHAR keep = u'x';
    strcpy2WChar(&keep, "abc", 0);
    EXPECT_EQ(keep, u'x');
}

}  // namespace
