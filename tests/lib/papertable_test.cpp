// The paper form table: its size, its order, the values of single rows, and a
// row-by-row comparison with a second derivation written in Python.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/devmode.h"
#include "lib/modeldb.h"

namespace {

// Checks the paper form table from three sides: its structure, picked rows, and a full comparison
// with the output of a Python script. Lookups go through FindKey, which relies on the closing row
// with key 0, and the final test turns each row into text with RowCsv to match it against one line
// of the script. A change to the table therefore has to be made in the script too.
std::string Narrow(const WCHAR* w)
{
    std::string s;
    // A null name gives an empty string. The cast keeps only the low byte, which is enough for
    // ASCII form names.
    for (; w && *w; w++) s += (char)*w;
    return s;
}

// Returns the first match, or null if there is none. Key 0 is never found, because it ends the
// walk.
const PAPERENTRY* FindKey(DWORD key)
{
    for (const PAPERENTRY* p = PaperTable; p->Key; p++)
        if (p->Key == key) return p;
    return nullptr;
}

std::string RowCsv(const PAPERENTRY& r)
{
    char buf[160];
    // The text must match the script's line exactly. Key 0x00900106 gives "ISO A4 210 x 297
    // mm,2100,2970,125,2900,1975,230,00900106".
    snprintf(buf, sizeof buf, "%s,%d,%d,%d,%d,%d,%d,%08X", Narrow(r.FormName).c_str(), r.Width, r.Length, r.Left, r.Top,
             r.Right, r.Bottom, r.Key);
    return buf;
}

}  // namespace

TEST(PaperTable, Has783RowsAndAnEndRow)
{
    int n = 0;
    while (PaperTable[n].Key != 0) n++;
    EXPECT_EQ(n, KV_PAPER_ROWS);
    EXPECT_EQ(PaperTable[KV_PAPER_ROWS].FormName, nullptr);
}

TEST(PaperTable, RowsPerClass)
{
    // 7-row classes carry ISO A4-A0, "Free Size" and "User Size 1"; all others 22 rows
    const DWORD seven[] = {0x0200, 0x0210, 0x0048, 0x0018, 0x0028};
    int classes = 0;
    // Trying every 16-bit class finds unexpected ones too, which a list of known classes would
    // miss.
    for (DWORD cls = 0; cls < 0x10000; cls++) {
        int n = 0;
        for (const PAPERENTRY* p = PaperTable; p->Key; p++) n += PAPER_KEY_CLASS(p->Key) == cls;
        if (!n) continue;
        classes++;
        bool isSeven = false;
        for (DWORD s : seven) isSeven |= s == cls;
        EXPECT_EQ(n, isSeven ? 7 : 22) << std::hex << cls;
        // every class has its ISO A4 row, which the defaults take
        EXPECT_NE(FindKey(PAPER_KEY(cls, PAPER_ISO_A4)), nullptr) << std::hex << cls;
    }
    // With 39 classes the sizes add up: 34 of 22 rows and 5 of 7 rows make 783.
    EXPECT_EQ(classes, KV_PAPER_CLASSES);
}

TEST(PaperTable, OrderIsPaperThenClass)
{
    // rows 0-38: ISO A4 in every class; ISO B5 only in the two classes that carry it
    for (int i = 0; i < KV_PAPER_CLASSES; i++) EXPECT_EQ(PAPER_KEY_CODE(PaperTable[i].Key), (DWORD)PAPER_ISO_A4);
    EXPECT_EQ(PaperTable[0].Key, PAPER_KEY(0x0040, PAPER_ISO_A4));
    EXPECT_EQ(PaperTable[38].Key, PAPER_KEY(0x0028, PAPER_ISO_A4));
    // Five papers, ISO A4 to A0, in 39 classes fill rows 0 to 194.
    EXPECT_EQ(PaperTable[195].Key, PAPER_KEY(0x0040, PAPER_ISO_B5));
    EXPECT_EQ(PaperTable[196].Key, PAPER_KEY(0x0110, PAPER_ISO_B5));
    EXPECT_EQ(PAPER_KEY_CODE(PaperTable[197].Key), (DWORD)PAPER_ISO_B4);
    EXPECT_EQ(PAPER_KEY_CODE(PaperTable[KV_PAPER_ROWS - 1].Key), (DWORD)PAPER_APPLICATION);
}

TEST(PaperTable, SpotValues)
{
    struct Case {
        DWORD key;
        const char* name;
        // Tenths of a millimetre, with top and right measured from the opposite edges: for A4 in
        // class 0x0090, 2970 - 70 gives top 2900 and 2100 - 125 gives right 1975.
        LONG w, l, left, top, right, bottom;
    } cases[] = {
        {0x00900102, "ISO A0 841 x 1189 mm", 8410, 11890, 125, 11770, 8285, 270},  // larger margins
        {0x00900106, "ISO A4 210 x 297 mm", 2100, 2970, 125, 2900, 1975, 230},
        {0x00900113, "ANSI D 24 x 36 in", 6096, 9144, 125, 9074, 5971, 270},  // only the bottom grows
        {0x00200113, "ANSI D 24 x 36 in", 6096, 9144, 50, 9074, 6046, 250},
        {0x00200106, "ISO A4 210 x 297 mm", 2100, 2970, 50, 2900, 2050, 230},
        {0x00280100, "User Size 1", 0, 0, 80, 50, 10, 50},  // the margins themselves
        {0x00900117, "Free Size", 0, 0, 0, 0, 0, 0},
        {0x01100106, "ISO A4 210 x 297 mm", 2100, 2970, 50, 2920, 2050, 50},
        {0x50010106, "ISO A4 210 x 297 mm", 2100, 2970, 150, 2800, 1950, 170},
        {0x60010106, "ISO A4 210 x 297 mm", 2100, 2970, 150, 2800, 1950, 170},  // same margins as 0x5001
        {0x80440111, "ANSI 30/42 30 x 42 in", 7620, 10668, 50, 10618, 7570, 0},
    };
    for (const Case& c : cases) {
        const PAPERENTRY* p = FindKey(c.key);
        ASSERT_NE(p, nullptr) << std::hex << c.key;
        EXPECT_EQ(Narrow(p->FormName), c.name);
        EXPECT_EQ(p->Width, c.w);
        EXPECT_EQ(p->Length, c.l);
        EXPECT_EQ(p->Left, c.left) << std::hex << c.key;
        EXPECT_EQ(p->Top, c.top) << std::hex << c.key;
        EXPECT_EQ(p->Right, c.right) << std::hex << c.key;
        EXPECT_EQ(p->Bottom, c.bottom) << std::hex << c.key;
    }
    // Papers a class does not carry have no row at all, so callers must expect a failed lookup.
    EXPECT_EQ(FindKey(PAPER_KEY(0x0090, PAPER_ISO_B5)), nullptr);
    EXPECT_EQ(FindKey(PAPER_KEY(0x0040, PAPER_ANSI_30_42)), nullptr);
    EXPECT_EQ(FindKey(PAPER_KEY(0x0200, PAPER_ISO_B4)), nullptr);
}

TEST(PaperTable, MatchesSecondDerivation)
{
    std::string cmd = "python3 '" KV_TEST_DATA "/../lib/papertable_gen.py'";
    FILE* f = popen(cmd.c_str(), "r");
    // Shows only that the shell started; a missing python3 appears later, as a non-zero status
    // from pclose.
    ASSERT_NE(f, nullptr);
    std::vector<std::string> expected;
    char line[256];
    while (fgets(line, sizeof line, f)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        expected.push_back(s);
    }
    ASSERT_EQ(pclose(f), 0) << "the Python generator did not run";
    // Guards the indexing below against a short output.
    ASSERT_EQ(expected.size(), (size_t)KV_PAPER_ROWS);
    for (int i = 0; i < KV_PAPER_ROWS; i++) EXPECT_EQ(RowCsv(PaperTable[i]), expected[i]) << "row " << i;
}
