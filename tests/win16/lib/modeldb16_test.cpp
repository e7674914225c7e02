// The 16-bit model list: the row order taken from the NT list, the own row 13,
// the flags in the 16-bit positions, the names and the look-up by name.
#include <gtest/gtest.h>

#include <cstring>

#include "lib/modeldb16.h"

namespace {

// Walks the 16-bit rows, derives the expected NT row by formula and checks the map in both
// directions, then compares the two device records and names for that pair.
TEST(ModelList16, RowsComeFromTheNtListInTheirOrder)
{
    for (DWORD r = 0; r < KV16_MODEL_COUNT; r++) {
        // Row 13 has no NT row, and NT row 13 sits at 16-bit row 25 instead. From row 26 on, the
        // lists are one apart: 26 maps to 25 and 62 to 61.
        const LONG nt = r <= 12 || (r >= 14 && r <= 24) ? (LONG)r : r == 25 ? 13 : r == 13 ? -1 : (LONG)r - 1;
        EXPECT_EQ(NtRowOf16(r), nt) << r;
        // For row 13, nt is -1 and would index before the start of DeviceInfo.
        if (nt < 0) continue;
        const DEVICE_INFO& a = *GetDeviceInfo16(r);
        const DEVICE_INFO& b = DeviceInfo[nt];
        // The unary plus hands EXPECT_EQ a temporary value instead of a reference into the record.
        EXPECT_EQ(+a.DeviceFamily, b.DeviceFamily) << r;
        EXPECT_EQ(+a.OptionFlags, OptionFlagsNtTo16(b.OptionFlags)) << r;
        EXPECT_EQ(a.TemplateGroup, b.TemplateGroup) << r;
        EXPECT_EQ(a.RasterClass, b.RasterClass) << r;
        EXPECT_EQ(a.BinaryClass, b.BinaryClass) << r;
        EXPECT_EQ(a.PaperFeedClass, b.PaperFeedClass) << r;
        EXPECT_EQ(a.LongPlotClass, b.LongPlotClass) << r;
        EXPECT_EQ(a.ColorClass, b.ColorClass) << r;
        EXPECT_EQ(Row16OfNt((DWORD)nt), (LONG)r);
        // the names are the NT names in ANSI
        const WCHAR* w = DeviceName_Info[nt].ModelName;
        const char* n = GetModelName16(r);
        size_t i = 0;
        // The cast through unsigned char stops bytes from 0x80 up from being sign-extended. ASSERT
        // ends the test at the first difference, so a shorter ANSI name fails at its terminator
        // and is not read past it.
        for (; w[i]; i++) ASSERT_EQ((WCHAR)(unsigned char)n[i], w[i]) << r;
        EXPECT_EQ(n[i], 0);
    }
    EXPECT_EQ(NtRowOf16(63), KV16_NO_NT_ROW);
    EXPECT_EQ(Row16OfNt(62), -1);
}

TEST(ModelList16, TheRowsTheListNames)
{
    const DEVICE_INFO& own = *GetDeviceInfo16(13);
    EXPECT_EQ(+own.DeviceFamily, 2u);
    EXPECT_EQ(+own.OptionFlags, 0x08000002u);
    const WORD classes[] = {own.TemplateGroup,  own.RasterClass,   own.BinaryClass,
                            own.PaperFeedClass, own.LongPlotClass, own.ColorClass};
    const WORD want[] = {6, 1, 3, 1, 1, 1};
    for (int i = 0; i < 6; i++) EXPECT_EQ(classes[i], want[i]) << i;
    EXPECT_STREQ(GetModelName16(13), "Korvanta HV4837");
    EXPECT_EQ(GetDeviceInfo16(19)->OptionFlags, 0x00100000u);  // NT Binary moved
    EXPECT_EQ(GetDeviceInfo16(3)->OptionFlags, 0x40000100u);   // NT bit 31 dropped
    EXPECT_EQ(GetDeviceInfo16(41)->OptionFlags, 0x40000100u);
    // The whole record is compared, so this row's flags must read the same in both layouts.
    EXPECT_EQ(std::memcmp(GetDeviceInfo16(25), &DeviceInfo[13], sizeof(DEVICE_INFO)), 0);
    EXPECT_STREQ(GetModelName16(25), "Korvanta HV2962/1920");
    EXPECT_STREQ(GetModelName16(62), "Korvanta QR8718");
    EXPECT_STREQ(GetModelName16(32), "Korvanta WM2663-75/2663-93");
    EXPECT_EQ(GetDeviceInfo16(63)->DeviceFamily, 0u);
    EXPECT_STREQ(GetModelName16(63), "");
    // the NT-position copy of a row
    EXPECT_EQ(GetDeviceInfo16Nt(19)->OptionFlags, 0x00200000u);
    // Bit 31 does not come back in the NT-position copy, although Binary does return to its NT
    // place.
    EXPECT_EQ(GetDeviceInfo16Nt(3)->OptionFlags, 0x40000100u);
}

// Row 0 is both a real match and the answer for an unknown, empty or null name, so a caller cannot
// tell them apart. "Korvanta QR871" shows that a mere prefix of a listed name does not match.
TEST(ModelList16, LookUpByNameWithoutRegardToCase)
{
    struct Case {
        const char* name;
        WORD row;
    } cases[] = {
        {"Korvanta HV4837", 13},
        {"KORVANTA hv4837", 13},
        {"korvanta plotter", 0},
        {"Korvanta QR8718", 62},
        {"Korvanta QR871", 0},
        {"Korvanta HV2962/1920", 25},
        {"Korvanta WM4634/9523", 23},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FindModelIndex16(c.name), c.row) << (c.name ? c.name : "(null)");
}

// The index counts from 0 but the names from 1. Index 10 is the application's own size, and an
// index past it gives an empty string, not null.
TEST(ModelList16, UserPaperNames)
{
    EXPECT_STREQ(GetUserPaperName16(0), "User Size 1");
    EXPECT_STREQ(GetUserPaperName16(9), "User Size 10");
    EXPECT_STREQ(GetUserPaperName16(10), "Specify within application");
    EXPECT_STREQ(GetUserPaperName16(11), "");
}

}  // namespace
