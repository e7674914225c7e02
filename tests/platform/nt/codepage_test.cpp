// Code pages 1252 and 932: round trips, Win32 length rules, lead bytes and the engine calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ledger.h"
#include "platform/nt/codepage.h"
#include "platform/nt/lasterror.h"

namespace {

// Checks conversions between UTF-16 and byte strings by their returned counts, GetLastError and
// the bytes left around the output. Buffers are filled with x beforehand where a test watches for
// a write beyond the reported end. The ANSI page is state outside the tests: KvSetAnsiCodePage
// chooses what CP_ACP and the Eng calls work with, and KvLedgerResetAll returns it to 1252.
struct RoundTrip {
    UINT cp;
    std::u16string wide;
    std::string bytes;
};

// The literals are split because \x swallows following hex digits: "\xDFe" would be a single
// escape. The 932 row mixes two-byte characters with a one-byte katakana, so 5 units become 8
// bytes.
const RoundTrip kRoundTrips[] = {
    {1252, u"Gr\u00FC\u00DFe \u20AC",
     "Gr\xFC\xDF"
     "e \x80"},
    {932, u"\u65E5\u672C\u8A9E\uFF71A",
     "\x93\xFA\x96\x7B\x8C\xEA\xB1"
     "A"},
};

TEST(CodePage, RoundTripsThroughBothDirections)
{
    for (const RoundTrip& t : kRoundTrips) {
        SCOPED_TRACE(t.cp);
        char mb[32];
        // Length -1 converts the terminator too, so mb reads back as a C string; the 932 row
        // returns 9.
        int n = WideCharToMultiByte(t.cp, 0, t.wide.c_str(), -1, mb, sizeof mb, nullptr, nullptr);
        ASSERT_EQ(n, (int)t.bytes.size() + 1);  // the terminator is counted
        EXPECT_EQ(std::string(mb), t.bytes);
        WCHAR wide[32];
        n = MultiByteToWideChar(t.cp, 0, t.bytes.c_str(), -1, wide, 32);
        ASSERT_EQ(n, (int)t.wide.size() + 1);
        EXPECT_EQ(std::u16string(wide), t.wide);
        // CP_ACP follows the host switch.
        ASSERT_TRUE(KvSetAnsiCodePage(t.cp));
        EXPECT_EQ(GetACP(), t.cp);
        // An explicit length leaves the terminator out: 5 for the 932 row, where -1 gave 6.
        EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, t.bytes.c_str(), (int)t.bytes.size(), wide, 32), (int)t.wide.size());
    }
}

TEST(CodePage, SizeQueryAndTooSmallBufferNeverWritePast)
{
    const WCHAR* src = u"\u65E5\u672C";
    // Two characters of two bytes each plus the terminator; with length 2 the terminator is not
    // counted.
    EXPECT_EQ(WideCharToMultiByte(932, 0, src, -1, nullptr, 0, nullptr, nullptr), 5);
    EXPECT_EQ(WideCharToMultiByte(932, 0, src, 2, nullptr, 0, nullptr, nullptr), 4);
    char mb[6];
    std::memset(mb, 'x', sizeof mb);
    // Three bytes hold the first character and half of the second, so the call fails but the first
    // pair is stored.
    EXPECT_EQ(WideCharToMultiByte(932, 0, src, -1, mb, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(mb, 6), std::string("\x93\xFA"
                                              "xxxx"));  // whole characters only

    EXPECT_EQ(MultiByteToWideChar(932, 0,
                                  "\x93\xFA"
                                  "AB",
                                  -1, nullptr, 0),
              4);
    WCHAR w[4] = {u'x', u'x', u'x', u'x'};
    // Only two of the four units are offered, so w[2] shows an overrun.
    EXPECT_EQ(MultiByteToWideChar(932, 0,
                                  "\x93\xFA"
                                  "AB",
                                  -1, w, 2),
              0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(w[2], u'x');
}

TEST(CodePage, RefusesBadArguments)
{
    char mb[4];
    WCHAR w[4];
    EXPECT_EQ(WideCharToMultiByte(1251, 0, u"a", -1, mb, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // Length 0 is an error, not an empty conversion; callers must handle empty input themselves.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 0, w, 4), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(1252, 0x100, "a", -1, w, 4), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_FLAGS);
    EXPECT_FALSE(KvSetAnsiCodePage(850));
}

TEST(CodePage, UnmappableAndInvalidCharacters)
{
    char mb[8];
    BOOL used = FALSE;
    // U+65E5 has no byte in 1252, so ? takes its place and the flag reports it.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u65E5", 2, mb, 8, nullptr, &used), 2);
    EXPECT_EQ(std::string(mb, 2), "a?");
    EXPECT_TRUE(used);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u65E5", 2, mb, 8, "*", nullptr), 2);
    EXPECT_EQ(mb[1], '*');

    WCHAR w[4];
    // 1252's undefined bytes pass through as C1 controls; a 932 lead byte without trail is the default character.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "\x81", 1, w, 4), 1);
    EXPECT_EQ(w[0], 0x0081);
    EXPECT_EQ(MultiByteToWideChar(932, 0, "\x81", 1, w, 4), 1);
    EXPECT_EQ(w[0], 0x30FB);
}

TEST(CodePage, LeadBytes)
{
    // The 932 rows sit on the edges of the lead ranges 0x81-0x9F and 0xE0-0xFC. The CP_ACP row
    // holds only while the ANSI page is not 932.
    struct Case {
        UINT cp;
        BYTE b;
        BOOL lead;
    } const cases[] = {
        {932, 0x81, TRUE},  {932, 0x9F, TRUE},   {932, 0xA0, FALSE},    {932, 0xB0, FALSE},
        {932, 0xDF, FALSE}, {932, 0xE0, TRUE},   {932, 0xFC, TRUE},     {932, 0xFD, FALSE},
        {932, 0x41, FALSE}, {1252, 0x81, FALSE}, {CP_ACP, 0x81, FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDBCSLeadByteEx(c.cp, c.b), c.lead) << c.cp << " " << (int)c.b;
    KvSetAnsiCodePage(932);
    EXPECT_TRUE(IsDBCSLeadByteEx(CP_ACP, 0x81));
}

TEST(CodePage, EngineCallsTruncateAtWholeCharacters)
{
    KvSetAnsiCodePage(932);
    USHORT oem = 0, ansi = 0;
    EngGetCurrentCodePage(&oem, &ansi);
    EXPECT_EQ(ansi, 932);
    EXPECT_EQ(oem, 932);

    const WCHAR* src = u"\u65E5\u672C";
    char mb[4] = {'x', 'x', 'x', 'x'};
    ULONG cb = 99;
    // The source length is in bytes, 4 for two units. The result 2 replaces the 99 in cb.
    EngUnicodeToMultiByteN(mb, 3, &cb, src, 4);
    EXPECT_EQ(cb, 2u);
    EXPECT_EQ(std::string(mb, 4), std::string("\x93\xFA"
                                              "xx"));

    WCHAR w[3] = {u'x', u'x', u'x'};
    EngMultiByteToUnicodeN(w, 5, &cb,
                           "\x93\xFA\x96\x7B"
                           "A",
                           5);  // room for two characters
    EXPECT_EQ(cb, 4u);
    EXPECT_EQ(w[0], 0x65E5);
    EXPECT_EQ(w[1], 0x672C);
    EXPECT_EQ(w[2], u'x');

    // The ledger reset puts the ANSI page back to 1252.
    KvLedgerResetAll();
    EngGetCurrentCodePage(&oem, &ansi);
    EXPECT_EQ(ansi, 1252);
    EXPECT_EQ(oem, 437);
}

}  // namespace
