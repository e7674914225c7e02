// Data-file path policy: a table of names that must and must not be opened.
#include "lib/pathpolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds spelled-out names to the two path checks and compares the verdicts. The first test judges
// whole names against the fixed driver directories, the second looks at how the field length
// bounds the search for the terminator, and the third passes the directory in as an argument. No
// file is put in place first, so a TRUE speaks only for the name and not for a file being there.
TEST(PathPolicy, OnlyPlainNamesInsideTheTwoDirectories)
{
    struct Case {
        const WCHAR* name;
        BOOL allowed;
    } cases[] = {
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\STM.TBU", TRUE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\PRG.WZ3", TRUE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\profile.icm", TRUE},
        {u"c:\\windows\\SYSTEM32\\Spool\\Drivers\\COLOR\\Profile.ICM", TRUE},
        {u"C:/WINDOWS/system32/spool/drivers/color/x.icm", TRUE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\\\sub\\x.icm", TRUE},
        {u"\\\\host\\share\\a.wz3", FALSE},
        {u"\\\\?\\C:\\WINDOWS\\system32\\spool\\drivers\\color\\x.icm", FALSE},
        {u"\\\\.\\COM1", FALSE},
        {u"\\??\\C:\\WINDOWS\\system32\\spool\\drivers\\color\\x.icm", FALSE},
        {u"..\\..\\x", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\..\\..\\..\\x", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\..\\w32x86\\x.tbu", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\.\\x.icm", FALSE},
        {u"C:\\other\\x", FALSE},
        {u"D:\\WINDOWS\\system32\\spool\\drivers\\color\\x.icm", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86x\\a.tbu", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\NUL", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\con.icm", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\LPT1", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\COM\u00B9.icm", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\lpt\u00B2\\a.tbu", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\LPT\u00B3", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\COM\u00B4.icm", TRUE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\x.icm:stream", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\x.icm.", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\x.icm ", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\*.icm", FALSE},
        {u"C:WINDOWS\\system32\\spool\\drivers\\color\\x.icm", FALSE},
        {u"\\WINDOWS\\system32\\spool\\drivers\\color\\x.icm", FALSE},
        {u"x.icm", FALSE},
        {u"", FALSE},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The literals are shorter than MAX_PATH, so the check may read no further than their
        // terminator.
        EXPECT_EQ(IsAllowedDataFile(c.name, MAX_PATH), c.allowed) << "case " << i;
        i++;
    }
    EXPECT_FALSE(IsAllowedDataFile(nullptr, MAX_PATH));
}

TEST(PathPolicy, NameMustEndInsideItsField)
{
    std::u16string good = u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\x.icm";
    std::vector<WCHAR> field(good.begin(), good.end());
    EXPECT_FALSE(IsAllowedDataFile(field.data(), field.size()));  // no terminator within the field
    // The field length now counts the terminator as its last element, which is enough.
    field.push_back(0);
    EXPECT_TRUE(IsAllowedDataFile(field.data(), field.size()));
    std::vector<WCHAR> full(MAX_PATH, u'a');
    EXPECT_FALSE(IsAllowedDataFile(full.data(), full.size()));
}

TEST(PathPolicy, InsideAGivenDirectoryTree)
{
    const WCHAR* dir = u"C:\\WINDOWS\\system32";
    EXPECT_TRUE(IsPathInsideDirectory(u"C:\\WINDOWS\\system32\\COLOR\\STM.TBU", MAX_PATH, dir));
    // Sharing the leading text of system32 is not enough.
    EXPECT_FALSE(IsPathInsideDirectory(u"C:\\WINDOWS\\system\\STM.TBU", MAX_PATH, dir));
    // Begins with the directory, yet the dot-dot component refuses it.
    EXPECT_FALSE(IsPathInsideDirectory(u"C:\\WINDOWS\\system32\\..\\win.ini", MAX_PATH, dir));
}

}  // namespace
