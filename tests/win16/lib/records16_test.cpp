// The 16-bit settings records: the defaults of every row of the 16-bit list,
// the header bytes, the validity of a stored record, the sanitiser, the path
// policy of this build, and the converter's round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "lib/convert16.h"
#include "lib/defaults16.h"
#include "lib/filters.h"
#include "lib/filters16.h"
#include "lib/modeldb16.h"
#include "lib/pathpolicy.h"
#include "lib/sanitize16.h"
#include "platform/win16/kernel16.h"
#include "tests/win16/lib/records16_support.h"

namespace {

// Builds the default record of a row under its own model name. The result for families 15 and 19
// depends on which print setting files exist at the time of the call. It uses EXPECT_TRUE because
// a gtest ASSERT cannot be used in a function that returns a value.
DRIVERDEVMODE16 Defaults16(DWORD row)
{
    DRIVERDEVMODE16 dm;
    // The filler makes a field that SetDefaultDevMode16 leaves unset show up as 0xCC instead of a
    // plausible zero.
    std::memset(&dm, 0xCC, sizeof dm);
    EXPECT_TRUE(SetDefaultDevMode16(&dm, GetModelName16(row), GetModelName16(row), row));
    return dm;
}

bool Member(DWORD family, std::initializer_list<DWORD> list)
{
    for (DWORD f : list)
        if (f == family) return true;
    return false;
}

TEST(Defaults16, EveryRowInTheCodesOfThisLayout)
{
    // The files must exist before the records are built, since a default whose file is missing
    // drops its name and the path check below would fail.
    ASSERT_TRUE(PutDefaultSettingFiles());
    for (DWORD row = 0; row < KV16_MODEL_COUNT; row++) {
        SCOPED_TRACE(row);
        const DRIVERDEVMODE16 dm = Defaults16(row);
        const DRIVEREXTRA16& x = dm.dmExtra;
        const DWORD fam = GetDeviceInfo16(row)->DeviceFamily;
        EXPECT_EQ(x.ModelIndex, row);
        EXPECT_EQ(+x.DeviceFamily, fam);
        // The default source depends on the family alone: family 15 gives 1, family 2 gives 3, and
        // a family in neither list, such as 0, gives 2.
        const WORD source = Member(fam, {4, 6, 7, 9, 10, 15, 16, 19, 20}) ? 1 : Member(fam, {2, 3, 21, 22}) ? 3 : 2;
        EXPECT_EQ(x.PaperSource, source);
        EXPECT_EQ(x.OutputSource, SOURCE16_PLOTTER);
        const bool printCut = Member(fam, {15, 19, 20});
        EXPECT_EQ(x.Dithering, printCut ? DITHER16_DIFFUSION : DITHER16_FINE);
        EXPECT_EQ(x.DriverUses, printCut ? USES16_PHOTO : USES16_CAD);
        EXPECT_EQ(x.MediaType, MEDIA16_PREMIUMMAT);
        EXPECT_EQ(x.InkType, std::strcmp(GetModelName16(row), "Korvanta WM4634/9523") == 0 ? INK16_GA : INK16_GS);
        EXPECT_EQ(x.OptionFlags & OF16_NOT_STORED, 0u);
        const char* file = fam == 15   ? "C:\\WINDOWS\\SYSTEM\\COLOR\\STM.TBU"
                           : fam == 19 ? "C:\\WINDOWS\\SYSTEM\\COLOR\\PRG.WZ3"
                                       : "";
        // The file name is checked just for rows of color class 2; other rows may hold something
        // else without failing here.
        if (GetDeviceInfo16(row)->ColorClass == 2) {
            EXPECT_STREQ(x.IccProfileName, file);
        }
        // the header
        EXPECT_EQ(dm.dmPublic.dmSpecVersion, 0x0400);
        EXPECT_EQ(dm.dmPublic.dmSize, 148);
        // The two values differ in bit 0x0100, DM_COPIES, which is set just when the model lets
        // the copies be set.
        const DWORD fields = GetValidCopyFlag16(&dm) == COPY_SETTABLE ? 0x0D0Fu : 0x0C0Fu;
        EXPECT_EQ(+dm.dmPublic.dmFields, fields);
        EXPECT_EQ(dm.dmPublic.dmFormName[0], 0);
        EXPECT_EQ(dm.dmPublic.dmScale, 0);
        EXPECT_NE(x.FormName[0], 0) << "the form name is in the private part";
    }
}

// Pins the stored byte order of the header. Offset 32 follows the 32-byte device name; then come,
// low byte first, the versions 0x0400 and 0x070C, the size 0x0094 = 148, the private size 0x0BFC =
// 3068 and the fields 0x00000C0F. 148 + 3068 gives the 3216 bytes of a stored record.
TEST(Defaults16, HeaderBytes)
{
    const DRIVERDEVMODE16 dm = Defaults16(0);
    const BYTE want[] = {0x00, 0x04, 0x0C, 0x07, 0x94, 0x00, 0xFC, 0x0B, 0x0F, 0x0C, 0x00, 0x00};
    EXPECT_EQ(std::memcmp((const BYTE*)&dm + 32, want, sizeof want), 0);
    // a model whose copies can be set: byte 41 is 0x0D
    for (DWORD row = 0; row < KV16_MODEL_COUNT; row++) {
        const DRIVERDEVMODE16 d = Defaults16(row);
        if (GetValidCopyFlag16(&d) != COPY_SETTABLE) continue;
        // dmFields starts at byte 40, so byte 41 is its second byte: 0x0C with the copies bit
        // added is 0x0D.
        EXPECT_EQ(((const BYTE*)&d)[41], 0x0D) << row;
        return;
    }
    // Reached when the loop found no row to check, so that the test cannot pass without having
    // compared byte 41.
    ADD_FAILURE() << "no row with settable copies";
}

// The second argument goes to the public header, cut to 31 characters and a terminator, while the
// third goes to the private part. The two names may therefore differ.
TEST(Defaults16, TheOwnRowAndNamesOfTheRecord)
{
    DRIVERDEVMODE16 dm;
    ASSERT_TRUE(SetDefaultDevMode16(&dm, "Printer on LPT1 with a very long device name", "Korvanta HV4837", 13));
    EXPECT_STREQ(dm.dmPublic.dmDeviceName, "Printer on LPT1 with a very lon");
    EXPECT_STREQ(dm.dmExtra.DeviceName, "Korvanta HV4837");
    EXPECT_EQ(+dm.dmExtra.DeviceFamily, 2u);
    EXPECT_EQ(dm.dmExtra.OptionFlags & OF_PaperMarginSelect, OF_PaperMarginSelect);
    // The call still succeeds for row 63, one past the last row, so the caller has to look at
    // ModelIndex to notice the fallback.
    ASSERT_TRUE(SetDefaultDevMode16(&dm, "x", "x", 63));
    EXPECT_EQ(dm.dmExtra.ModelIndex, 0) << "a row outside the list is row 0";
}

// Family 15 without its print setting file: 300 dpi, the file dropped;
// with a 600-dpi file: 600.
TEST(Defaults16, PrintSettingFileFallbacks)
{
    const DWORD row15 = 45, row19 = 54;
    // The row numbers are written out by hand, so a change of the list order stops the test here
    // instead of checking the wrong models.
    ASSERT_EQ(GetDeviceInfo16(row15)->DeviceFamily, 15u);
    ASSERT_EQ(GetDeviceInfo16(row19)->DeviceFamily, 19u);
    // This and the family 19 record below have to be built before the files are put, because they
    // show the defaults without a file.
    DRIVERDEVMODE16 dm = Defaults16(row15);
    EXPECT_EQ(dm.dmExtra.IccFileSel, 0);
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, 300);
    EXPECT_EQ(dm.dmExtra.PrintQuality, 0);
    dm = Defaults16(row19);
    EXPECT_EQ(dm.dmExtra.IccFileSel, 0);
    // Family 19 keeps 600 dpi without its file, unlike family 15, which falls to 300.
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, 600);
    ASSERT_TRUE(PutDefaultSettingFiles());
    dm = Defaults16(row15);
    EXPECT_EQ(dm.dmExtra.IccFileSel, 1);
    EXPECT_EQ(dm.dmExtra.RasterResolution, 600);
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, 600);
    // the 16-bit build compares the resolution key with regard to case
    ASSERT_TRUE(PutDefaultSettingFiles("@pjl set resolution=600\r\n"));
    dm = Defaults16(row15);
    EXPECT_EQ(dm.dmExtra.IccFileSel, 0);
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, 300);
}

// The filters read the same settings from either layout.
TEST(Filters16, BothLayoutsGiveTheSameAnswers)
{
    ASSERT_TRUE(PutDefaultSettingFiles());
    for (DWORD row = 0; row < KV16_MODEL_COUNT; row++) {
        SCOPED_TRACE(row);
        for (WORD source : {SOURCE16_ROLL, SOURCE16_CUT, SOURCE16_PLOTTER}) {
            // Each source starts from a fresh record, so nothing a filter changes in one pass can
            // reach the next.
            DRIVERDEVMODE16 dm = Defaults16(row);
            dm.dmExtra.PaperSource = source;
            DRIVERDEVMODE nt;
            // The conversion has to follow the change of PaperSource, or the two layouts would be
            // asked about different sources.
            Dm16ToNt(&dm, &nt);
            EXPECT_EQ(GetValidFormFlag16(&dm), GetValidFormFlag(&nt));
            EXPECT_EQ(IsNotRotatePaperSize16(&dm), IsNotRotatePaperSize(&nt));
            // The converted record keeps the 16-bit row number, which names another model in the
            // NT list: 16-bit row 25 is NT row 13. The device row is therefore passed along, with
            // its flags in NT positions.
            EXPECT_EQ(GetValidCopyFlag16(&dm), GetValidCopyFlagRow(&nt, GetDeviceInfo16Nt(row)));
            EXPECT_EQ(GetValidResolutionFlag16(&dm), GetValidResolutionFlag(&nt));
            // Read after the filter calls, so a resolution changed by a filter in one layout must
            // change alike in the other.
            EXPECT_EQ(dm.dmExtra.RasterResolution, nt.dmExtra.RasterResolution);
            EXPECT_EQ(dm.dmPublic.dmPrintQuality, nt.dmPublic.dmPrintQuality);
        }
    }
}

// Starts from one valid block and breaks one condition at a time: the exact length, the model
// name, the row number and the header size.
TEST(StoredRecord16, Validity)
{
    const DRIVERDEVMODE16 dm = Defaults16(0);
    // The copy lives in a vector so that it can grow by a real byte for the 3217 case.
    std::vector<BYTE> block((const BYTE*)&dm, (const BYTE*)&dm + sizeof dm);
    EXPECT_TRUE(IsValidStoredDevmode16(block.data(), 3216, "Korvanta Plotter"));
    EXPECT_TRUE(IsValidStoredDevmode16(block.data(), 3216, "KORVANTA PLOTTER")) << "case aside";
    EXPECT_FALSE(IsValidStoredDevmode16(block.data(), 3215, "Korvanta Plotter"));
    block.push_back(0);
    EXPECT_FALSE(IsValidStoredDevmode16(block.data(), 3217, "Korvanta Plotter"));
    EXPECT_FALSE(IsValidStoredDevmode16(block.data(), 3216, "Korvanta Spindrel"));
    DRIVERDEVMODE16 bad = dm;
    // Rows run from 0 to 62, so 63 is the first bad one.
    bad.dmExtra.ModelIndex = 63;
    EXPECT_FALSE(IsValidStoredDevmode16(&bad, 3216, "Korvanta Plotter"));
    bad = dm;
    bad.dmPublic.dmSize = 220;
    EXPECT_FALSE(IsValidStoredDevmode16(&bad, 3216, "Korvanta Plotter"));
    DRIVERDEVMODE nt;
    Dm16ToNt(&dm, &nt);
    EXPECT_FALSE(IsValidStoredDevmode16(&nt, sizeof nt, "Korvanta Plotter")) << "an NT record";
    // The length is right here, so the rejection has to come from the contents.
    EXPECT_FALSE(IsValidStoredDevmode16(&nt, 3216, "Korvanta Plotter")) << "its first 3216 bytes";
    EXPECT_TRUE(SameNameNoCase16("abc", "ABC", 3));
    EXPECT_FALSE(SameNameNoCase16("abc", "ABCD", 32));
}

// Puts bad values into a good record and checks each repair. Codes and sizes below their range go
// back to a default (PaperWidth -5 becomes 2100), while sizes above it are cut to the limit
// (PaperLength 170000 becomes 160000).
TEST(Sanitize16, RepairsWhatCouldFaultAndKeepsTheRest)
{
    DRIVERDEVMODE16 dm = Defaults16(0);
    DRIVEREXTRA16& x = dm.dmExtra;
    // The row is repaired to 0, and the family and the default paper source expected below are
    // those of row 0.
    x.ModelIndex = 200;
    x.PenCount = 65;
    x.Scale = 0;
    x.TTResolution = 0;
    x.PaperSource = 8;
    x.Dithering = 4;
    x.DriverUses = 0;
    x.MediaType = 4;
    x.InkType = 3;
    x.PaperWidth = -5;
    x.PaperLength = 170000;
    x.FeedLength = 200000;
    x.UserPaperSize[3].Width = 0;
    x.OptionFlags |= 0x80008000u;
    // Filling the whole array leaves no terminator, so the sanitiser has to put one into the last
    // byte, index 63.
    std::memset(x.SolvaneQuality, 'q', sizeof x.SolvaneQuality);
    std::memset(dm.dmPublic.dmDeviceName, 'd', sizeof dm.dmPublic.dmDeviceName);
    // The text starts with the system directory but the ".." leads out of it, so the name is
    // emptied. The color table path below stays inside and is kept.
    std::strcpy(x.IccProfileName, "C:\\WINDOWS\\SYSTEM\\..\\WIN.INI");
    std::strcpy(x.ColorTableFileName, "C:\\WINDOWS\\SYSTEM\\COLOR\\TABLE.CTB");
    x.Brightness = 77;
    dm.dmPublic.dmSpecVersion = 0x0300;
    SanitizeDevmode16(&dm);
    EXPECT_EQ(x.ModelIndex, 0);
    EXPECT_EQ(+x.DeviceFamily, 0u);
    EXPECT_EQ(x.PenCount, 64);
    EXPECT_EQ(x.Scale, 100);
    EXPECT_EQ(x.TTResolution, 20);
    EXPECT_EQ(x.PaperSource, SOURCE16_CUT);  // family 0's default
    EXPECT_EQ(x.Dithering, DITHER16_FINE);
    EXPECT_EQ(x.DriverUses, USES16_CAD);
    EXPECT_EQ(x.MediaType, MEDIA16_PREMIUMMAT);
    EXPECT_EQ(x.InkType, INK16_GS);
    EXPECT_EQ(+x.PaperWidth, 2100);
    EXPECT_EQ(+x.PaperLength, 160000) << "no LongFeed in this layout";
    EXPECT_EQ(+x.FeedLength, 160000);
    EXPECT_EQ(+x.UserPaperSize[3].Width, 2100);
    EXPECT_EQ(x.OptionFlags & 0x80008000u, 0u);
    EXPECT_EQ(x.SolvaneQuality[63], 0);
    EXPECT_EQ(dm.dmPublic.dmDeviceName[31], 0);
    EXPECT_EQ(x.IccProfileName[0], 0) << "outside the system directory's tree";
    EXPECT_STREQ(x.ColorTableFileName, "C:\\WINDOWS\\SYSTEM\\COLOR\\TABLE.CTB");
    EXPECT_EQ(x.Brightness, 77);
    EXPECT_EQ(dm.dmPublic.dmSpecVersion, 0x0300) << "the header is kept";
    // a resolution of 0 or less divides nothing
    dm.dmPublic.dmPrintQuality = 0;
    // With the public quality unusable, the raster resolution of 600 takes its place.
    x.RasterResolution = 600;
    SanitizeDevmode16(&dm);
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, 600);
    dm.dmPublic.dmPrintQuality = -300;
    // Now neither value is usable, and the quality ends at the fixed 254.
    x.RasterResolution = 0;
    SanitizeDevmode16(&dm);
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, 254);
}

// A name passes when it lies below the system directory, whatever its case. The directory itself
// fails, and so does SYSTEM32, which shares the leading letters but has no separator after them.
// COM1 fails although it is inside the tree, as Windows reserves that name for a device.
TEST(PathPolicy16, OnlyTheSystemDirectorysTree)
{
    struct Case {
        const WCHAR* name;
        BOOL ok;
    } cases[] = {
        {u"C:\\WINDOWS\\SYSTEM\\COLOR\\STM.TBU", TRUE},
        {u"c:\\windows\\system\\x.ctb", TRUE},
        {u"C:\\WINDOWS\\SYSTEM", FALSE},
        {u"C:\\WINDOWS\\SYSTEM32\\X.CTB", FALSE},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\X.ICM", FALSE},
        {u"C:\\WINDOWS\\SYSTEM\\..\\WIN.INI", FALSE},
        {u"\\\\server\\share\\X.CTB", FALSE},
        {u"C:\\WINDOWS\\SYSTEM\\COM1", FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAllowedDataFile(c.name, MAX_PATH), c.ok);
}

// Compares whole records, including the bytes behind the end of a string, and names the offset of
// the first difference. ASSERT leaves just this helper, so the calling test goes on with its next
// step.
void ExpectSame16(const DRIVERDEVMODE16& a, const DRIVERDEVMODE16& b)
{
    const BYTE* pa = (const BYTE*)&a;
    const BYTE* pb = (const BYTE*)&b;
    for (size_t i = 0; i < sizeof a; i++) ASSERT_EQ(pa[i], pb[i]) << "byte " << i;
}

void ExpectSameNt(const DRIVERDEVMODE& a, const DRIVERDEVMODE& b)
{
    const BYTE* pa = (const BYTE*)&a;
    const BYTE* pb = (const BYTE*)&b;
    for (size_t i = 0; i < sizeof a; i++) ASSERT_EQ(pa[i], pb[i]) << "byte " << i;
}

// Goes to NT, back, and to NT again. The first comparison shows that the 16-bit record survives
// the trip, the second that the NT record does.
TEST(Convert16, RoundTripsOnTheDefaultsOfEveryRow)
{
    ASSERT_TRUE(PutDefaultSettingFiles());
    for (DWORD row = 0; row < KV16_MODEL_COUNT; row++) {
        SCOPED_TRACE(row);
        const DRIVERDEVMODE16 dm = Defaults16(row);
        // These records are left uninitialised on purpose of the comparison: a byte that a
        // converter does not write would hold leftovers and could differ.
        DRIVERDEVMODE nt, nt2;
        DRIVERDEVMODE16 back;
        Dm16ToNt(&dm, &nt);
        DmNtTo16(&nt, &back);
        ExpectSame16(dm, back);
        Dm16ToNt(&back, &nt2);
        ExpectSameNt(nt, nt2);
    }
}

// The seed fixes the record, so a failure can be repeated from the seed in the trace.
TEST(Convert16, RoundTripsOnSanitisedRandomRecords)
{
    for (uint64_t seed = 1; seed <= 300; seed++) {
        SCOPED_TRACE(seed);
        DRIVERDEVMODE16 dm;
        RandomRecord(&dm, seed);
        // The sanitiser keeps the header as it is, and the converters write their own sizes, 220
        // for NT and 148 for 16-bit. Random sizes would not survive the round trip.
        dm.dmPublic.dmSpecVersion = KV16_SPEC_VERSION;
        dm.dmPublic.dmSize = KV16_DEVMODE_SIZE;
        dm.dmPublic.dmDriverExtra = KV16_DRIVEREXTRA_SIZE;
        // Random codes can lack an NT counterpart; source 8, for one, converts to 0 and could not
        // come back. The sanitiser replaces such codes first.
        SanitizeDevmode16(&dm);
        DRIVERDEVMODE nt, nt2;
        DRIVERDEVMODE16 back;
        Dm16ToNt(&dm, &nt);
        DmNtTo16(&nt, &back);
        ExpectSame16(dm, back);
        Dm16ToNt(&back, &nt2);
        ExpectSameNt(nt, nt2);
    }
}

TEST(Convert16, CodesWidthsAndStrings)
{
    DRIVERDEVMODE16 dm = Defaults16(0);
    DRIVERDEVMODE nt;
    struct Source {
        // Most codes map to 256 plus a number, but 6 maps to 7, which shifts the next one: 7 maps
        // to 262, not 263. Code 8 has no counterpart and gives 0, so the way back is skipped for
        // it.
        WORD code16, nt;
    } sources[] = {{1, 257}, {2, 258}, {3, 259}, {4, 260}, {5, 261}, {6, 7}, {7, 262}, {8, 0}};
    for (const Source& s : sources) {
        dm.dmExtra.PaperSource = s.code16;
        dm.dmExtra.OutputSource = s.code16;
        Dm16ToNt(&dm, &nt);
        EXPECT_EQ(nt.dmExtra.PaperSource, s.nt);
        EXPECT_EQ(nt.dmExtra.OutputSource, s.nt);
        if (s.nt) {
            EXPECT_EQ(SourceNtTo16(s.nt), s.code16);
        }
    }
    EXPECT_EQ(Dithering16ToNt(5), 257);
    EXPECT_EQ(DitheringNtTo16(257), 5);
    // NT code 4 has no 16-bit counterpart and becomes 0.
    EXPECT_EQ(DitheringNtTo16(4), 0);
    dm.dmExtra.OptionFlags = OF16_Binary | OF16_TrueTypeFilled;
    // A negative value checks that widening from 16 bits keeps the sign.
    dm.dmExtra.MonoBmpColor.Mode = -3;
    dm.dmExtra.DriverUses = USES16_CAD;
    Dm16ToNt(&dm, &nt);
    // The whole word is compared, so a flag left in its 16-bit position would fail as well as a
    // missing one.
    EXPECT_EQ(+nt.dmExtra.OptionFlags, OF_Binary | OF_TrueTypeFilled);
    EXPECT_EQ(nt.dmExtra.MonoBmpColor.Mode, -3);
    EXPECT_EQ(nt.dmExtra.DriverUses, 1);
    EXPECT_EQ(std::memcmp(nt.dmExtra.Signature, "KORVANTA", 8), 0);
    EXPECT_EQ(nt.dmPublic.dmSize, 220);
    EXPECT_TRUE(nt.dmPublic.dmFields & DM_FORMNAME);
    // narrowing saturates
    nt.dmExtra.ColorTableFileSel = 0x12345;
    // Saturating gives -32768, the lowest 16-bit value. Likewise 0x12345 must end as 0xFFFF, where
    // dropping the high bits would give 0x2345.
    nt.dmExtra.MonoBmpColor.Mode = -100000;
    nt.dmExtra.ModelIndex = 70000;
    // LongFeed and Priority have no place in the 16-bit record and are dropped; Clipping alone is
    // left.
    nt.dmExtra.OptionFlags = OF_LongFeed | OF_Priority | OF_Clipping;
    std::u16string quality(255, u'Q');
    // 255 letters and the terminator make 256 characters, of which the 16-bit field keeps 63 and
    // its own terminator.
    std::memcpy(nt.dmExtra.SolvaneQuality, quality.c_str(), 256 * sizeof(WCHAR));
    DmNtTo16(&nt, &dm);
    EXPECT_EQ(dm.dmExtra.ColorTableFileSel, 0xFFFF);
    EXPECT_EQ(dm.dmExtra.MonoBmpColor.Mode, -32768);
    EXPECT_EQ(dm.dmExtra.ModelIndex, 0xFFFF);
    EXPECT_EQ(+dm.dmExtra.OptionFlags, OF16_Clipping);
    EXPECT_EQ(std::strlen(dm.dmExtra.SolvaneQuality), 63u);
    // The 16-bit record keeps its form name in the private part, so the public bit set on the way
    // to NT is cleared on the way back.
    EXPECT_EQ(dm.dmPublic.dmFields & DM_FORMNAME, 0u);
    EXPECT_EQ(dm.dmPublic.dmSize, 148);
}

TEST(Convert16, StringsInTheShiftJisCodePage)
{
    // The code page has to be set before the conversions, since it decides how many bytes a
    // character takes.
    ASSERT_TRUE(KvW16SetAnsiCodePage(932));
    DRIVERDEVMODE16 dm = Defaults16(0);
    // 15 double-byte characters and one more that does not fit the 31 bytes whole
    std::string name;
    for (int i = 0; i < 16; i++) name += "\x82\xA0";
    DRIVERDEVMODE nt;
    Dm16ToNt(&dm, &nt);
    // Sixteen characters of two bytes need 32 bytes, but 31 are free before the terminator.
    // Fifteen fit in 30 bytes, and the last free byte must not take half a character.
    for (int i = 0; i < 16; i++) nt.dmExtra.InkTypeName[i] = 0x3042;
    nt.dmExtra.InkTypeName[16] = 0;
    DmNtTo16(&nt, &dm);
    EXPECT_EQ(std::strlen(dm.dmExtra.InkTypeName), 30u) << "whole characters only";
    Dm16ToNt(&dm, &nt);
    // Index 14 is the fifteenth and last whole character, so the text has to end at index 15.
    EXPECT_EQ(nt.dmExtra.InkTypeName[14], 0x3042);
    EXPECT_EQ(nt.dmExtra.InkTypeName[15], 0);
}

}  // namespace
