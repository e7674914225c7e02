// Unit conversions: one table of the texts each routine gives and takes,
// and the comma split with its cursor.
#include "ui/units.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Both tables hold text ready to append after a whole number, point included. Fracs is indexed by
// hundredths and drops a closing zero, so entry 10 is ".1" and not ".10"; Fracs2 is indexed by
// tenths and keeps its zero, so entry 0 is ".0".
TEST(Units, FractionTables)
{
    EXPECT_STREQ(Fracs[0], "");
    EXPECT_STREQ(Fracs[1], ".01");
    EXPECT_STREQ(Fracs[10], ".1");
    EXPECT_STREQ(Fracs[15], ".15");
    EXPECT_STREQ(Fracs[99], ".99");
    EXPECT_STREQ(Fracs2[0], ".0");
    EXPECT_STREQ(Fracs2[9], ".9");
}

TEST(Units, NumbersToText)
{
    struct Case {
        int form;  // 1 MM01ToStr, 2 MM001ToStr, 3 MM01ToStr2
        // Forms 1 and 2 take this as a DWORD, so -1 stands for 4294967295 tenths and prints as
        // 429496729.5. Form 3 keeps the sign, down to INT_MIN.
        LONG value;
        // Least width, filled with spaces on the left. Longer text is not cut to it: 5 at width 2
        // still gives "0.5". Form 3 has no width and ignores the field.
        INT width;
        const WCHAR* text;
    } cases[] = {
        {1, 2100, 0, u"210"}, {1, 2100, 6, u"   210"},    {1, 1255, 0, u"125.5"},   {1, 1250, 0, u"125"},
        {1, 5, 2, u"0.5"},    {1, -1, 0, u"429496729.5"}, {2, 1234, 0, u"12.34"},   {2, 1230, 0, u"12.3"},
        {2, 1200, 0, u"12"},  {2, 1205, 0, u"12.05"},     {2, 1205, 7, u"  12.05"}, {3, -125, 0, u"-12.5"},
        {3, -5, 0, u"-0.5"},  {3, 30, 0, u"3.0"},         {3, 0, 0, u"0.0"},        {3, INT_MIN, 0, u"-214748364.8"},
    };
    for (const Case& c : cases) {
        WCHAR out[32];
        if (c.form == 1) MM01ToStr(out, 32, (DWORD)c.value, c.width);
        if (c.form == 2) MM001ToStr(out, 32, (DWORD)c.value, c.width);
        if (c.form == 3) MM01ToStr2(out, 32, c.value);
        EXPECT_EQ(std::u16string(out), std::u16string(c.text)) << c.form << " " << c.value;
    }
    // 125.5 needs five characters and a terminator. With room for four, three characters and the
    // terminator remain. The size counts characters, not bytes.
    WCHAR small[4];
    MM01ToStr(small, 4, 1255, 0);  // cut and terminated
    EXPECT_EQ(std::u16string(small), u"125");
}

TEST(Units, TextToNumbers)
{
    // Leading spaces are skipped, trailing ones refused. Surplus decimals are dropped without
    // rounding, so 1.257 gives 125, but they must still be digits. Forms 1 and 2 go up to
    // 4294967295, seen here as -1; form 3 accepts 2147483647 with either sign.
    struct Case {
        int form;  // 1 StrToMM01, 2 StrToMM001, 3 StrToMM012
        const WCHAR* text;
        BOOL ok;
        LONG value;
    } cases[] = {
        {1, u"  21.05", TRUE, 210},
        {1, u"12.", TRUE, 120},
        {1, u"21,0", FALSE, 0},
        {1, u"-1", FALSE, 0},
        {1, u"", FALSE, 0},
        {1, u"   ", FALSE, 0},
        {1, u"1.x", FALSE, 0},
        {1, u"429496729.5", TRUE, -1},
        {1, u"429496729.6", FALSE, 0},
        {1, u"9999999999", FALSE, 0},
        {1, u"12 ", FALSE, 0},
        {2, u"1.5", TRUE, 150},
        {2, u"1.25", TRUE, 125},
        {2, u"1.257", TRUE, 125},
        {2, u"1.2x", FALSE, 0},
        {2, u"42949672.95", TRUE, -1},
        {2, u"42949672.96", FALSE, 0},
        {3, u"-3.5", TRUE, -35},
        {3, u"-", TRUE, 0},
        {3, u" 7", TRUE, 70},
        {3, u"", FALSE, 0},
        {3, u"--1", FALSE, 0},
        {3, u"-214748364.7", TRUE, -2147483647},
        {3, u"-214748364.8", FALSE, 0},
        {3, u"214748364.7", TRUE, 2147483647},
    };
    for (const Case& c : cases) {
        BOOL ok;
        // No row expects 12345, so a routine that reports success without storing a value is
        // caught.
        LONG v = 12345;
        if (c.form == 3) {
            ok = StrToMM012(c.text, &v);
        } else {
            DWORD u = 12345;
            ok = c.form == 1 ? StrToMM01(c.text, &u) : StrToMM001(c.text, &u);
            v = (LONG)u;
        }
        EXPECT_EQ(ok, c.ok) << c.form << " [" << std::string(c.text, c.text + std::u16string(c.text).size()) << "]";
        // After a failure the output is left unchecked, so callers cannot count on its content.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.form;
        }
    }
}

TEST(Units, CommaSplit)
{
    struct Case {
        const WCHAR* text;
        // Results of successive calls on one cursor. A bad field ends the split: after "x" in
        // "12,x,3" the 3 is never reached. A closing comma yields one more field, read as 0,
        // before the end is reported.
        std::vector<std::pair<BOOL, LONG>> calls;
    } cases[] = {
        {u"255,0,128", {{TRUE, 255}, {TRUE, 0}, {TRUE, 128}, {FALSE, 0}}},
        {u"12,x,3", {{TRUE, 12}, {FALSE, 0}, {FALSE, 0}}},
        {u"1,", {{TRUE, 1}, {TRUE, 0}, {FALSE, 0}}},
        {u"-7,-2147483648,2147483647", {{TRUE, -7}, {TRUE, INT_MIN}, {TRUE, INT_MAX}, {FALSE, 0}}},
        {u"12345678901", {{FALSE, 0}}},
        {u"2147483648", {{FALSE, 0}}},
        {u"5, 6", {{TRUE, 5}, {FALSE, 0}}},
    };
    for (const Case& c : cases) {
        KV_SPLIT split = {nullptr};
        for (size_t i = 0; i < c.calls.size(); i++) {
            LONG v = 99;
            // Only the first call passes the text; null means go on from the cursor.
            BOOL ok = StrToLong(&split, i == 0 ? c.text : nullptr, &v);
            EXPECT_EQ(ok, c.calls[i].first) << i;
            if (ok) {
                EXPECT_EQ(v, c.calls[i].second) << i;
            }
        }
    }
    // With no text and no earlier call there is nothing to continue, which must be a plain
    // failure.
    KV_SPLIT none = {nullptr};
    LONG v;
    EXPECT_FALSE(StrToLong(&none, nullptr, &v));
}

// The position lives in the caller's KV_SPLIT. With one shared cursor, the third call would read
// 40 for x and the fourth would find nothing left.
TEST(Units, SplitsOfTwoCallersDoNotMix)
{
    KV_SPLIT a = {nullptr}, b = {nullptr};
    LONG x, y;
    ASSERT_TRUE(StrToLong(&a, u"1,2", &x));
    ASSERT_TRUE(StrToLong(&b, u"30,40", &y));
    ASSERT_TRUE(StrToLong(&a, nullptr, &x));
    ASSERT_TRUE(StrToLong(&b, nullptr, &y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 40);
}

TEST(Units, AnsiCoreIsTheSame)
{
    char out[16];
    // The result is the length without the terminator: "12.05" is 5.
    EXPECT_EQ(MM001ToStrA(out, sizeof out, 1205, 0), 5);
    EXPECT_STREQ(out, "12.05");
    DWORD v;
    EXPECT_TRUE(StrToMM01A("12.", &v));
    EXPECT_EQ(v, 120u);
    KV_SPLITA s = {nullptr};
    LONG n;
    EXPECT_TRUE(StrToLongA(&s, "3,4", &n));
    EXPECT_TRUE(StrToLongA(&s, nullptr, &n));
    EXPECT_EQ(n, 4);
}

}  // namespace
