// String calls, the wide formatter and the directories of the stand-in
// user-mode system.
#include "platform/nt/ui_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"

namespace {

// Checks the wide formatter, the string calls and the directory calls against literal results.
// Format prints into a buffer a little larger than the formatter's limit, checks that the returned
// count equals the length of the terminated text, and hands back a copy. Tests that look at the
// raw buffer call wsprintfW themselves. The directory tests change state that outlives a single
// call.
std::u16string Format(const WCHAR* fmt, ...)
{
    WCHAR buf[KV_WSPRINTF_MAX + 8];
    va_list args;
    va_start(args, fmt);
    INT n = wvsprintfW(buf, fmt, args);
    va_end(args);
    EXPECT_EQ(n, (INT)std::u16string(buf).size());
    return buf;
}

TEST(UiFormat, Conversions)
{
    EXPECT_EQ(Format(u"%d.%02d", 7, 12), u"7.12");
    EXPECT_EQ(Format(u"%2d", 5), u" 5");
    EXPECT_EQ(Format(u"%7d", 1), u"      1");
    EXPECT_EQ(Format(u"%3d", 100), u"100");
    // The arguments for %ld are plain ints, since LONG is 32 bits wide in this API.
    EXPECT_EQ(Format(u"%ws,%ld,%ld", u"User Size 1", 2100, -5), u"User Size 1,2100,-5");
    EXPECT_EQ(Format(u"%u", 0xFFFFFFFFu), u"4294967295");
    EXPECT_EQ(Format(u"%%"), u"%");
    EXPECT_EQ(Format(u"%d", (int)0x80000000), u"-2147483648");
    // The sign counts towards the width: -42 in %05d gives -0042, five characters in all.
    EXPECT_EQ(Format(u"%i|%-4d|%04d|%05d", -3, 12, 7, -42), u"-3|12  |0007|-0042");
    EXPECT_EQ(Format(u"%x %X %lx", 0xBEEFu, 0xBEEFu, 255u), u"beef BEEF ff");
    // The h prefix keeps the low 16 bits: 0x12345 becomes 0x2345, which is 9029.
    EXPECT_EQ(Format(u"%hd %hu", 0x12345, 0x1FFFF), u"9029 65535");
    EXPECT_EQ(Format(u"[%c][%3c]", (int)u'x', (int)u'y'), u"[x][  y]");
    EXPECT_EQ(Format(u"%s/%-6s/%6s", u"ab", u"cd", u"ef"), u"ab/cd    /    ef");
    EXPECT_EQ(Format(u"%ws", (const WCHAR*)nullptr), u"(null)");
    EXPECT_EQ(Format(u"100%"), u"100%");
    // An unknown conversion drops the percent sign and prints the letter.
    EXPECT_EQ(Format(u"%q"), u"q");
}

TEST(UiFormat, OutputIsCutAndTerminated)
{
    std::u16string big(2000, u'a');
    WCHAR buf[KV_WSPRINTF_MAX + 8];
    for (WCHAR& c : buf) c = u'#';
    // The result counts the characters stored, not the 2001 the full text would need.
    EXPECT_EQ(wsprintfW(buf, u"%ws%d", big.c_str(), 5), KV_WSPRINTF_MAX - 1);
    EXPECT_EQ(buf[KV_WSPRINTF_MAX - 1], 0);
    EXPECT_EQ(buf[KV_WSPRINTF_MAX], u'#');  // nothing past the limit
    EXPECT_EQ(wsprintfW(buf, u"%2000d", 1), KV_WSPRINTF_MAX - 1);
}

TEST(UiStrings, LengthsComparisonsAndUpperCase)
{
    EXPECT_EQ(lstrlenW(u"abc"), 3);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    // Order follows the code units, so 'A' (0x41) sorts before 'a' (0x61).
    EXPECT_LT(lstrcmpW(u"ABC", u"abc"), 0);
    EXPECT_EQ(lstrcmpW(u"abc", u"abc"), 0);
    EXPECT_GT(lstrcmpW(u"abcd", u"abc"), 0);
    EXPECT_EQ(lstrcmpiW(u"Korvanta", u"KORVANTA"), 0);
    EXPECT_NE(lstrcmpiW(u"\u00e9", u"\u00c9"), 0);  // only ASCII letters fold
    EXPECT_LT(lstrcmpiW(u"abc", u"ABD"), 0);
    WCHAR path[] = u"c:\\windows\\\u00e9x.tbl";
    EXPECT_EQ(CharUpperW(path), path);
    EXPECT_EQ(std::u16string(path), u"C:\\WINDOWS\\\u00e9X.TBL");
    // A character passed in place of a pointer comes back converted in the same form.
    EXPECT_EQ((WCHAR)(ULONG_PTR)CharUpperW((LPWSTR)(ULONG_PTR)u'q'), u'Q');
}

TEST(UiStrings, SystemAndCurrentDirectory)
{
    WCHAR buf[MAX_PATH];
    UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    EXPECT_EQ(std::u16string(buf), u"C:\\WINDOWS\\system32");
    // The path has 19 characters, so a buffer of 19 lacks room for the terminator and the answer
    // is 20.
    EXPECT_EQ(GetSystemDirectoryW(buf, n), n + 1);  // too small: the size needed
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buf), n);
    EXPECT_EQ(std::u16string(buf), u"C:\\WINDOWS\\system32");
    // The trailing backslash is accepted but not kept, as the next read shows.
    EXPECT_TRUE(SetCurrentDirectoryW(KV_DRIVER_DIRECTORY u"\\"));
    GetCurrentDirectoryW(MAX_PATH, buf);
    EXPECT_EQ(std::u16string(buf), KV_DRIVER_DIRECTORY);
    EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\NOWHERE"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectoryW(u"color"));  // relative names are refused
    ASSERT_TRUE(KvFilesPut(u"C:\\DATA\\A.TXT", "x", 1));
    EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\DATA\\A.TXT"));  // a file is no folder
    GetCurrentDirectoryW(MAX_PATH, buf);
    EXPECT_EQ(std::u16string(buf), KV_DRIVER_DIRECTORY);
}

TEST(UiStrings, CurrentDirectoryStartsAgainAfterTheReset)
{
    // The test above leaves the driver directory set, so when both run in one process this holds
    // only through a reset between tests.
    WCHAR buf[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, buf);
    EXPECT_EQ(std::u16string(buf), u"C:\\WINDOWS\\system32");
}

}  // namespace
