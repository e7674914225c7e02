// The minimal formatter: every conversion over one table of cases, and
// truncation inside the destination for every size.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "lib/kvsprintf.h"

namespace {

// One number argument, then an optional string argument.
struct FormatCase {
    const char* format;
    LONG value;
    const char* text;
    const char* expect;
};

const FormatCase kCases[] = {
    {"%x", 255, nullptr, "FF"},
    {"%x", 5, nullptr, "05"},
    {"%x", 0, nullptr, "00"},
    {"%x", 0x1A3, nullptr, "1A3"},
    {"%X", (LONG)0xDEADBEEF, nullptr, "DEADBEEF"},
    {"%x", -1, nullptr, "FFFFFFFF"},
    {"%f", 0x180, nullptr, "1.5"},
    {"%f", 1, nullptr, "0.004"},
    {"%f", 0xFF, nullptr, "0.996"},
    {"%f", -0x180, nullptr, "-1.5"},
    {"%f", 0x300, nullptr, "3"},
    {"%f", 0x1C0, nullptr, "1.75"},
    {"%f", 0x133, nullptr, "1.199"},  // 51/256 = 0.19921875
    {"%f", 0x1A, nullptr, "0.102"},   // 26/256 = 0.1015625, rounded up
    {"%f", -1, nullptr, "-0.004"},
    {"%f", INT_MIN, nullptr, "-8388608"},
    {"%d", -42, nullptr, "-42"},
    {"%d", INT_MIN, nullptr, "-2147483648"},
    {"%l", INT_MAX, nullptr, "2147483647"},
    {"%u", -1, nullptr, "4294967295"},
    {"%l%s", -3, ".5", "-3.5"},
    {"%c", 0x141, nullptr, "A"},  // the low byte only
    {"%b", 0, nullptr, "false"},
    {"%b", 7, nullptr, "true"},
    {"PA%d,%s;", 12, "34", "PA12,34;"},
    {"%d%%", 50, nullptr, "50%"},
    {"%q%d", 1, nullptr, "q1"},    // an unknown conversion is written as itself and takes no argument
    {"SP%d%", 3, nullptr, "SP3"},  // a trailing "%" ends the output
    {"%d%s", 1, nullptr, "1"},     // a null string writes nothing
};

TEST(Sprintf, ConversionTable)
{
    for (const FormatCase& c : kCases) {
        char buf[64];
        std::memset(buf, 'x', sizeof buf);
        INT n = SPRINTF(buf, sizeof buf, c.format, c.value, c.text);
        EXPECT_STREQ(buf, c.expect) << c.format;
        EXPECT_EQ(n, (INT)std::strlen(c.expect)) << c.format;
    }
}

TEST(Sprintf, StringConversionAlone)
{
    char buf[16];
    EXPECT_EQ(SPRINTF(buf, sizeof buf, "[%s]", "LB"), 4);
    EXPECT_STREQ(buf, "[LB]");
    EXPECT_STREQ(DigitString, "0123456789ABCDEF");
}

TEST(Sprintf, NulCharacterIsCounted)
{
    char buf[8];
    EXPECT_EQ(SPRINTF(buf, sizeof buf, "a%cb", 0), 3);
    EXPECT_EQ(std::memcmp(buf, "a\0b\0", 4), 0);
}

// Every destination size, each in a buffer of exactly that size so the sanitizer sees any overrun.
TEST(Sprintf, TruncatesInsideEverySize)
{
    const std::string full = "LB-123,FF,1.5,text that runs on";
    for (INT size = 1; size <= (INT)full.size() + 2; size++) {
        std::unique_ptr<char[]> buf(new char[size]);
        INT n = SPRINTF(buf.get(), size, "LB%d,%x,%f,%s", -123, 255, 0x180, "text that runs on");
        std::string expect = full.substr(0, (size_t)size - 1);
        EXPECT_EQ(n, (INT)expect.size()) << size;
        EXPECT_EQ(std::string(buf.get()), expect) << size;
    }
}

TEST(Sprintf, SizeZeroOrLessWritesNothing)
{
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(SPRINTF(buf, 0, "%d", 5), 0);
    EXPECT_EQ(SPRINTF(buf, -1, "%d", 5), 0);
    EXPECT_EQ(SPRINTF(nullptr, 4, "%d", 5), 0);
    EXPECT_EQ(std::string(buf, 4), "xxxx");
}

}  // namespace
