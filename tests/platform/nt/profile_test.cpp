// Profile API: order and in-place replacement of keys, removal, reads with
// defaults, trimming and quotes, cut values, name matching, new sections,
// the code pages and line ends, the ANSI pair, and the write-failure switch.
#include "platform/nt/profile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/nt/codepage.h"
#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"

namespace {

// Checks the profile calls from both sides: writes are judged by the exact bytes of the resulting
// file, reads by the value and length returned. Files are stored and fetched through the KvFiles
// calls, so a test can lay down text that the profile writer would not produce. The fixture resets
// files, profile switches and the code page, since these are shared by the whole process.
const WCHAR kIni[] = u"C:\\WINDOWS\\system32\\Test.kvt";

std::string FileText(const WCHAR* path = kIni)
{
    char buf[4096];
    // A negative length means there is no such file, which is kept apart from an empty file, whose
    // text is "".
    LONG n = KvFilesGet(path, buf, sizeof buf);
    return n < 0 ? std::string("<none>") : std::string(buf, (size_t)n);
}

std::u16string Read(const WCHAR* section, const WCHAR* key, DWORD size = 256, DWORD* count = nullptr)
{
    // The buffer holds 256 characters, so size must not exceed that. The default AAA marks a value
    // that was not found.
    WCHAR buf[256];
    DWORD n = GetPrivateProfileStringW(section, key, u"AAA", buf, size, kIni);
    if (count) *count = n;
    return buf;
}

struct ProfileTest : testing::Test {
    void SetUp() override
    {
        KvFilesReset();
        KvProfileReset();
    }
    void TearDown() override
    {
        KvSetAnsiCodePage(KV_CP_LATIN1);
        KvFilesReset();
        KvProfileReset();
    }
};

TEST_F(ProfileTest, WritesInPlaceAndRemoves)
{
    // The steps build on one file. Writing "a" after "A" finds the same key regardless of case,
    // keeps its place and takes the new spelling; a null value removes the line, and removing the
    // absent Z still succeeds.
    const struct {
        const WCHAR* key;
        const WCHAR* value;
        const char* file;
    } steps[] = {
        {u"A", u"1", "[s]\r\nA=1\r\n"},        {u"B", u"2", "[s]\r\nA=1\r\nB=2\r\n"},
        {u"A", u"3", "[s]\r\nA=3\r\nB=2\r\n"}, {u"a", u"4", "[s]\r\na=4\r\nB=2\r\n"},
        {u"A", nullptr, "[s]\r\nB=2\r\n"},     {u"Z", nullptr, "[s]\r\nB=2\r\n"},
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(WritePrivateProfileStringW(u"s", s.key, s.value, kIni));
        EXPECT_EQ(FileText(), s.file) << (s.value ? "write" : "remove");
    }
    // A null key removes the whole section; the file stays, with no text.
    EXPECT_TRUE(WritePrivateProfileStringW(u"s", nullptr, nullptr, kIni));
    EXPECT_EQ(FileText(), "");
}

TEST_F(ProfileTest, ReadsValuesAndDefaults)
{
    const char file[] = "; lead line\n[KORVANTA.DRV]\nempty=\n  spaced  =  x  \nquoted=\"q\"\nsingle='r'\nodd=\"s'\n"
                        "long=abcdef\nstrange line\n[other]\nx=9\n";
    ASSERT_TRUE(KvFilesPut(kIni, file, sizeof file - 1));
    // One matching pair of quotes is stripped, single or double, while the mismatched pair in
    // "odd" is kept as written.
    const struct {
        const WCHAR* section;
        const WCHAR* key;
        const char16_t* want;
    } cases[] = {
        {u"korvanta.drv", u"missing", u"AAA"},
        {u"korvanta.drv", u"empty", u""},
        {u"korvanta.drv", u"spaced", u"x"},
        {u"korvanta.drv", u"Quoted", u"q"},
        {u"korvanta.drv", u"single", u"r"},
        {u"korvanta.drv", u"odd", u"\"s'"},
        {u"Other", u"x", u"9"},
        {u"nosection", u"x", u"AAA"},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.section, c.key), c.want);
    DWORD n = 0;
    // Four characters leave room for three and the terminator, so abcdef is cut to abc and the
    // count is 3.
    EXPECT_EQ(Read(u"korvanta.drv", u"long", 4, &n), u"abc");
    EXPECT_EQ(n, 3u);
    WCHAR buf[8] = {u'z'};
    SetLastError(0);
    EXPECT_EQ(GetPrivateProfileStringW(nullptr, u"x", u"AAA", buf, 8, kIni), 0u);
    EXPECT_EQ(GetLastError(), 87u);
    EXPECT_EQ(GetPrivateProfileStringW(u"other", nullptr, u"AAA", buf, 8, kIni), 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(GetPrivateProfileStringW(u"s", u"k", u"AAA", buf, 8, u"C:\\WINDOWS\\none.ini"), 3u);
    EXPECT_EQ(std::u16string(buf), u"AAA");
}

TEST_F(ProfileTest, NewSectionGoesLastAndLinesAreKept)
{
    const char file[] = "top=1\n[first]\nk=v\n\nstrange\n";
    ASSERT_TRUE(KvFilesPut(kIni, file, sizeof file - 1));
    EXPECT_TRUE(WritePrivateProfileStringW(u"second", u"n", u"m", kIni));
    EXPECT_TRUE(WritePrivateProfileStringW(u"FIRST", u"j", u"w", kIni));
    // The key j goes after the last line of [first], ahead of [second]. The blank and strange
    // lines survive, and the bare line feeds come back as CR LF.
    EXPECT_EQ(FileText(), "top=1\r\n[first]\r\nk=v\r\n\r\nstrange\r\nj=w\r\n[second]\r\nn=m\r\n");
}

TEST_F(ProfileTest, CodePagesAndTheAnsiPair)
{
    EXPECT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"\u00e9", kIni));
    EXPECT_EQ(FileText(), "[s]\r\nk=\xe9\r\n");
    char a[8];
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "AAA", a, 8, "C:\\WINDOWS\\system32\\Test.kvt"), 1u);
    EXPECT_EQ(std::string(a), "\xe9");
    EXPECT_TRUE(WritePrivateProfileStringA("s", "j", "x y", "C:\\WINDOWS\\system32\\Test.kvt"));
    EXPECT_EQ(Read(u"s", u"j"), u"x y");

    ASSERT_TRUE(KvSetAnsiCodePage(KV_CP_SHIFTJIS));
    EXPECT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"\u3042", kIni));
    // In Shift-JIS the character U+3042 takes the two bytes 82 A0, where Latin-1 stored U+00E9 as
    // one.
    EXPECT_EQ(FileText(), "[s]\r\nk=\x82\xa0\r\nj=x y\r\n");
    EXPECT_EQ(Read(u"s", u"k"), u"\u3042");

    // a name without a folder lies in the Windows folder
    EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "1", "plain.ini"));
    EXPECT_EQ(FileText(u"C:\\WINDOWS\\plain.ini"), "[s]\r\nk=1\r\n");
}

TEST_F(ProfileTest, FailedWriteLeavesTheFile)
{
    EXPECT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"1", kIni));
    KvProfileFailWrites(TRUE);
    EXPECT_FALSE(WritePrivateProfileStringW(u"s", u"k", u"2", kIni));
    // The file did not exist before, and the failed write must not leave an empty one behind.
    EXPECT_FALSE(WritePrivateProfileStringW(u"s", u"n", u"2", u"C:\\WINDOWS\\fresh.ini"));
    KvProfileFailWrites(FALSE);
    EXPECT_EQ(FileText(), "[s]\r\nk=1\r\n");
    EXPECT_EQ(FileText(u"C:\\WINDOWS\\fresh.ini"), "<none>");
    // The contents written earlier no longer count once the path is marked missing, so the read
    // falls back to the default.
    KvFilesSetMissing(kIni);
    EXPECT_EQ(Read(u"s", u"k"), u"AAA");
}

}  // namespace
