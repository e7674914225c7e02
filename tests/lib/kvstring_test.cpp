// String copies and conversions, run against each build: bounded by the
// destination, terminated inside it, whole double-byte characters only. The
// interface build converts through the user-mode calls in the page the
// caller names; the rendering build through the engine's, in the ANSI code
// page, with its own lead-byte rule.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "lib/kvstring.h"
#include "platform/nt/codepage.h"
#include "tests/lib/lib_build.h"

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
}

// Too long for the destination: the user-mode converter answers 0, the
// engine keeps the whole characters that fit; nothing is written past it.
TEST(MyUnicodeToMultiByte, TooLongForTheDestination)
{
    struct Case {
        UINT ansi;
        const WCHAR* src;
        ULONG cbSrc;
        INT ui, render;
        const char* renderBytes;
    } cases[] = {
        {1252, u"ABCDE", 10, 0, 3, "ABC"},
        {932, kNihon, 4, 0, 2, "\x93\xFA"},
    };
    for (const Case& c : cases) {
        KvSetAnsiCodePage(c.ansi);
        std::unique_ptr<char[]> small(new char[3]);
        ULONG cb = 99;
        const INT want = ByBuild(c.ui, c.render);
        EXPECT_EQ(MyUnicodeToMultiByte(small.get(), 3, &cb, c.src, c.cbSrc), want) << c.ansi;
        EXPECT_EQ(cb, (ULONG)want) << c.ansi;
        if (kRenderBuild) {
            EXPECT_EQ(std::string(small.get(), (size_t)want), c.renderBytes) << c.ansi;
        }
    }
}

TEST(CopyStr2WideChar, CountsDoubleByteCharactersOnce)
{
    struct Case {
        UINT cp;
        const char* text;
        INT ui, render;
    } const cases[] = {
        {932,
         "\x93\xFA"
         "A\xB1",
         3, 3},  // kanji, letter, half-width katakana
        {1252,
         "\x93\xFA"
         "A\xB1",
         4, 4},
        {932, "A\x81", 2, 2},  // a lead byte before the terminator counts alone
        {932, "", 0, 0},
        {932,
         "\x81\x40"
         "A",
         2, 2},
        {932, "\xB1\xB0", 2, 2},  // half-width katakana are single bytes
        {936, "\xB0\xA1", 2, 1},  // a page the system does not carry; the engine's rule knows it
        {1252, "\x81\x40", 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CopyStr2WideChar(c.cp, nullptr, c.text, 0), ByBuild(c.ui, c.render)) << c.cp << " " << c.text;
    }
    // Code page 0 is the ANSI code page.
    EXPECT_EQ(CopyStr2WideChar(0, nullptr, kNihon932, 0), 4);
    KvSetAnsiCodePage(932);
    EXPECT_EQ(CopyStr2WideChar(0, nullptr, kNihon932, 0), 2);
}

TEST(CopyStr2WideChar, ConvertsWithinTheDestination)
{
    // The characters are counted by the named page; the engine converts the
    // bytes in the ANSI code page whatever page is named.
    const std::u16string kanji = u"\u65E5A\uFF71";
    const std::u16string latin = u"\u201C\u00FAA\u00B1";
    struct Case {
        UINT ansi, cp;
        const std::u16string* ui;
        const std::u16string* render;
    } cases[] = {
        {1252, 932, &kanji, &latin},
        {932, 932, &kanji, &kanji},
        {932, 0, &kanji, &kanji},
    };
    for (const Case& c : cases) {
        KvSetAnsiCodePage(c.ansi);
        const std::u16string& full = *ByBuild(c.ui, c.render);
        for (INT n = 1; n <= 5; n++) {
            std::unique_ptr<WCHAR[]> dst(new WCHAR[n]);
            EXPECT_EQ(CopyStr2WideChar(c.cp, dst.get(),
                                       "\x93\xFA"
                                       "A\xB1",
                                       n),
                      3)
                << c.ansi << " " << c.cp << " " << n;
            EXPECT_EQ(std::u16string(dst.get()), full.substr(0, (size_t)n - 1)) << c.ansi << " " << c.cp << " " << n;
        }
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
