// Hostile records: each one is handed over in a buffer of exactly its own
// length, so the address sanitizer sees any read past it; refused headers
// leave the record unchanged with error 87, taken private parts come out
// repaired, and no data file outside the driver directories is opened.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "lib/kvstring.h"
#include "lib/sanitize.h"
#include "lib/validate.h"
#include "platform/nt/lasterror.h"
#include "settings_support.h"

namespace {

// The record as a buffer of its own length; the header may be changed after.
std::vector<BYTE> AsBuffer(const DRIVERDEVMODE& dm, size_t cb = sizeof(DRIVERDEVMODE))
{
    // A cb below the record's size gives a truncated record, a larger one a tail of zeros. The
    // copy length is the smaller of the two sizes, so neither the source nor the buffer is
    // overrun.
    std::vector<BYTE> out(cb, 0);
    std::memcpy(out.data(), &dm, cb < sizeof dm ? cb : sizeof dm);
    return out;
}

// Copies bytes because a byte buffer may not be accessed as a WORD object directly. The caller
// must make sure that off + 2 lies within the buffer.
void PutU16(std::vector<BYTE>& v, size_t off, WORD w) { std::memcpy(v.data() + off, &w, 2); }

// Fills all n characters and leaves no room for a terminator, which is what the unterminated cases
// need.
void FillW(WCHAR* p, size_t n, WCHAR c)
{
    for (size_t i = 0; i < n; i++) p[i] = c;
}

// Looks at no more than n characters, so it can be used on a field that has no terminator.
BOOL TerminatedWithin(const WCHAR* p, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (!p[i]) return TRUE;
    return FALSE;
}

}  // namespace

// Headers that do not fit their buffer are refused before any field is read.
TEST(HostileRecords, RefusedHeaders)
{
    PPDDATA* ppd = MakeModel(ROW_WZ7392);
    ASSERT_NE(ppd, nullptr);
    DRIVERDEVMODE cur;
    ASSERT_TRUE(SetDefaultDevMode(&cur, u"P", ppd));
    // A full record is 220 public and 4464 private bytes, 4684 in all. At 4683 bytes the same
    // header claims one byte too many, and 220 + 65535 is far beyond the 320 supplied. The last
    // two rows end before the header's size fields are complete: dmDriverExtra occupies bytes 70
    // and 71, so 71 bytes hold only half of it.
    struct Case {
        const char* what;
        size_t cb;
        WORD size, extra;
    } cases[] = {
        {"dmSize 0", 4684, 0, 4464},
        {"dmSize 10", 4684, 10, 4464},
        {"dmSize 65535", 4684, 65535, 4464},
        {"dmDriverExtra 65535 in a short buffer", 320, 220, 65535},
        {"private part one byte short", 4683, 220, 4464},
        {"buffer too short for the header", 50, 220, 4464},
        {"buffer of 71 bytes", 71, 220, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DRIVERDEVMODE before = cur;
        std::vector<BYTE> buf = AsBuffer(cur, c.cb);
        // The two size fields end at byte 72. Writing them into a shorter buffer would run past
        // its end, so those rows keep whatever the cut record holds.
        if (c.cb >= 72) {
            PutU16(buf, 68, c.size);
            PutU16(buf, 70, c.extra);
        }
        // Cleared first, so the error checked below must have been set by this call.
        SetLastError(0);
        EXPECT_FALSE(ValidateSetDevMode(&cur, (DEVMODEW*)buf.data(), buf.size(), ppd));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
        // Compares the whole current record, so even a partial merge before the refusal would be
        // noticed.
        EXPECT_EQ(std::memcmp(&cur, &before, sizeof cur), 0);

        // The conversion worker refuses the same input.
        std::vector<BYTE> out = AsBuffer(cur);
        // The output has room for a complete record, which rules out a short output buffer as the
        // cause of the failure.
        DWORD size = (DWORD)out.size();
        EXPECT_EQ(CommonDrvConvertDevmode(u"P", (DEVMODEW*)buf.data(), buf.size(), (DEVMODEW*)out.data(), &size,
                                          CDM_CONVERT, psDriverVersions),
                  CDM_RESULT_FAILED);
    }
    PpdDelete(ppd);
}

// Private parts of this driver and model with hostile contents: taken, then repaired.
TEST(HostileRecords, TakenPrivatePartsAreRepaired)
{
    const std::u16string driverFile = std::u16string(kTestDriverDir) + u"\\PRG.WZ3";
    // spoil damages a copy of the model's default record, and check looks at the current record
    // after the merge. Whatever a row does not touch keeps its default, so each result can be
    // traced to the fields that row changed.
    struct Case {
        const char* what;
        std::function<void(DRIVERDEVMODE&)> spoil;
        std::function<void(const DRIVERDEVMODE&)> check;
    } cases[] = {
        {"PenCount 65535", [](DRIVERDEVMODE& d) { d.dmExtra.PenCount = 65535; },
         [](const DRIVERDEVMODE& d) { EXPECT_EQ(d.dmExtra.PenCount, KV_MAX_PENS); }},
        {"unterminated strings",
         [](DRIVERDEVMODE& d) {
             // Each field is filled to its full length, so a reader that trusted the terminator
             // would run on into the next field.
             FillW(d.dmExtra.DeviceName, CCHDEVICENAME, u'A');
             for (USERPAPER& u : d.dmExtra.UserPaperSize) FillW(u.Name, KV_USERPAPER_NAME_CHARS, u'B');
             FillW(d.dmExtra.AppPaperSize.Name, KV_USERPAPER_NAME_CHARS, u'C');
             FillW(d.dmExtra.SolvaneQuality, KV_SOLVANE_QUALITY_CHARS, u'D');
             FillW(d.dmExtra.InkTypeName, KV_INK_NAME_CHARS, u'E');
             FillW(d.dmExtra.IccProfileName, MAX_PATH, u'F');
             FillW(d.dmExtra.ColorTableFileName, MAX_PATH, u'G');
             FillW(d.dmPublic.dmFormName, CCHFORMNAME, u'H');
         },
         [](const DRIVERDEVMODE& d) {
             // The device name is replaced by the model's own name and not merely cut, since it
             // follows from the model row. The free-text fields below keep their content and lose
             // only the last character: 32 becomes 31 and 256 becomes 255.
             EXPECT_EQ(Wide(d.dmExtra.DeviceName, CCHDEVICENAME), u"Korvanta WZ7392/3552");
             for (const USERPAPER& u : d.dmExtra.UserPaperSize)
                 EXPECT_TRUE(TerminatedWithin(u.Name, KV_USERPAPER_NAME_CHARS));
             EXPECT_EQ(Wide(d.dmExtra.AppPaperSize.Name, 32), std::u16string(31, u'C'));
             EXPECT_EQ(Wide(d.dmExtra.SolvaneQuality, 256), std::u16string(255, u'D'));
             EXPECT_EQ(Wide(d.dmExtra.InkTypeName, 32), std::u16string(31, u'E'));
             EXPECT_EQ(d.dmExtra.IccProfileName[0], 0);  // not a path the policy allows
             EXPECT_EQ(d.dmExtra.ColorTableFileName[0], 0);
             EXPECT_TRUE(TerminatedWithin(d.dmPublic.dmFormName, CCHFORMNAME));
         }},
        {"Contrast above the pages' range",
         [](DRIVERDEVMODE& d) {
             d.dmExtra.Contrast = 151;
             d.dmExtra.Brightness = d.dmExtra.Lightness = d.dmExtra.Saturation = 900;
         },
         [](const DRIVERDEVMODE& d) {
             // Contrast is brought down to 100, the top of its range, and not reset to a default.
             EXPECT_EQ(d.dmExtra.Contrast, 100);
             EXPECT_EQ(d.dmExtra.Brightness, 900);  // the other adjustments stay as given
             EXPECT_EQ(d.dmExtra.Lightness, 900);
             EXPECT_EQ(d.dmExtra.Saturation, 900);
         }},
        {"DeviceFamily 99", [](DRIVERDEVMODE& d) { d.dmExtra.DeviceFamily = 99; },
         [](const DRIVERDEVMODE& d) { EXPECT_EQ(d.dmExtra.DeviceFamily, 19u); }},
        {"UNC profile",
         [](DRIVERDEVMODE& d) {
             CopyStringW(d.dmExtra.IccProfileName, u"\\\\host\\share\\a.wz3", MAX_PATH);
             d.dmExtra.IccFileSel = 1;
         },
         [](const DRIVERDEVMODE& d) {
             EXPECT_EQ(d.dmExtra.IccProfileName[0], 0);
             // Clearing the name alone would leave the selection pointing at a profile that is no
             // longer named, so the selection is cleared with it.
             EXPECT_EQ(d.dmExtra.IccFileSel, 0u);  // the missing-file fallback
             EXPECT_EQ(d.dmExtra.ColorAdjustMode, 3);
         }},
        {"dot-dot profile and colour table",
         [](DRIVERDEVMODE& d) {
             CopyStringW(d.dmExtra.IccProfileName, u"..\\..\\x", MAX_PATH);
             CopyStringW(d.dmExtra.ColorTableFileName, u"..\\..\\x", MAX_PATH);
             d.dmExtra.IccFileSel = 1;
             d.dmExtra.ColorTableFileSel = 1;
         },
         [](const DRIVERDEVMODE& d) {
             EXPECT_EQ(d.dmExtra.IccProfileName[0], 0);
             EXPECT_EQ(d.dmExtra.ColorTableFileName[0], 0);
         }},
        {"codes out of range",
         [](DRIVERDEVMODE& d) {
             // Each value lies outside its field's accepted codes, with InkType as the exception
             // for this family. All of them are set in one record to show that one repair does not
             // stop the others.
             DRIVEREXTRA& x = d.dmExtra;
             x.Rotate = 45;
             x.Compression = 99;
             x.Dithering = 4;
             x.RasterUseMem = 0;
             x.MediaType = 9;
             x.CutUser = 0;
             x.DottedLine = 11;
             x.PaperSource = 999;
             x.OutputSource = 1;
             x.PaperMargin = 3;
             x.PrintMethod = 7;
             x.Mirror = 3;
             x.DriverUses = 2;
             x.InkType = 2;
             x.OutputMode = 3;
             x.Media_Type = 4;
             x.DryingTime = 12;
             x.ColorAdjustMode = 0;
         },
         [](const DRIVERDEVMODE& d) {
             const DRIVEREXTRA& x = d.dmExtra;
             // The fallback belongs to the field and is not simply zero: Compression 99 becomes 3,
             // Dithering 4 becomes 257 and CutUser 0 becomes 1.
             EXPECT_EQ(x.Rotate, 0);
             EXPECT_EQ(x.Compression, 3);
             EXPECT_EQ(x.Dithering, 257);
             EXPECT_EQ(x.RasterUseMem, 2);
             EXPECT_EQ(x.MediaType, 0);
             EXPECT_EQ(x.CutUser, 1);
             EXPECT_EQ(x.DottedLine, 0);
             EXPECT_EQ(x.PaperSource, 257);
             EXPECT_EQ(x.OutputSource, 259);
             EXPECT_EQ(x.PaperMargin, 0);
             EXPECT_EQ(x.PrintMethod, 0);
             EXPECT_EQ(x.Mirror, 0);
             EXPECT_EQ(x.DriverUses, 0);
             EXPECT_EQ(x.InkType, 2);  // family 19: an index into the print setting file's ink list, kept
             EXPECT_EQ(x.OutputMode, 0);
             EXPECT_EQ(x.Media_Type, 0);
             EXPECT_EQ(x.DryingTime, 0);
             EXPECT_EQ(x.ColorAdjustMode, 1);
         }},
        {"zero divisors",
         [](DRIVERDEVMODE& d) {
             // A zero here would reach later divisions, so both fields get a usable nonzero value.
             d.dmExtra.Scale = 0;
             d.dmExtra.TTResolution = 0;
         },
         [](const DRIVERDEVMODE& d) {
             EXPECT_EQ(d.dmExtra.Scale, 100);
             EXPECT_EQ(d.dmExtra.TTResolution, 20);
         }},
        {"sizes outside the page",
         [](DRIVERDEVMODE& d) {
             d.dmExtra.ImageableArea[0] = -1;
             d.dmExtra.ImageableArea[1] = 0x7FFFFFFF;
             d.dmExtra.UserPaperSize[1].Width = 500000;
             d.dmExtra.UserPaperSize[1].Length = 0;
             d.dmExtra.FeedLength = -5;
         },
         [](const DRIVERDEVMODE& d) {
             // Too small and too large are repaired differently: -1 gives way to the default 2100,
             // while 0x7FFFFFFF is held at the limit 160000. In the same way a length of 0 becomes
             // 2970. A negative feed length becomes 0, which is a valid value for that field.
             EXPECT_EQ(d.dmExtra.ImageableArea[0], 2100);
             EXPECT_EQ(d.dmExtra.ImageableArea[1], 160000);
             EXPECT_EQ(d.dmExtra.UserPaperSize[1].Width, 160000);
             EXPECT_EQ(d.dmExtra.UserPaperSize[1].Length, 2970);
             EXPECT_EQ(d.dmExtra.FeedLength, 0);
         }},
        {"long feed allows more",
         [](DRIVERDEVMODE& d) {
             // The flag raises the limit from 160000 to 460000, so 500000 is cut to 460000 while
             // 450000, too long without the flag, is kept.
             d.dmExtra.OptionFlags |= OF_LongFeed;
             d.dmExtra.UserPaperSize[1].Length = 500000;
             d.dmExtra.FeedLength = 450000;
         },
         [](const DRIVERDEVMODE& d) {
             EXPECT_EQ(d.dmExtra.UserPaperSize[1].Length, 460000);
             EXPECT_EQ(d.dmExtra.FeedLength, 450000);
         }},
        {"odd but harmless values are kept",
         [](DRIVERDEVMODE& d) {
             // Guards against repairing too much: unusual values in these fields must come through
             // the merge exactly as given.
             d.dmExtra.FontCode = 12345;
             d.dmExtra.LineType[2] = 77;
             d.dmExtra.PrintQuality = 99;
             d.dmExtra.CutterMode = 9;
             d.dmExtra.Brightness = 500;
             d.dmExtra.ColorDetail[1][5] = 180;
         },
         [](const DRIVERDEVMODE& d) {
             EXPECT_EQ(d.dmExtra.FontCode, 12345);
             EXPECT_EQ(d.dmExtra.LineType[2], 77);
             EXPECT_EQ(d.dmExtra.PrintQuality, 99);
             EXPECT_EQ(d.dmExtra.CutterMode, 9);
             EXPECT_EQ(d.dmExtra.Brightness, 500);
             EXPECT_EQ(d.dmExtra.ColorDetail[1][5], 180);
         }},
    };

    PPDDATA* ppd = MakeModel(ROW_WZ7392);
    ASSERT_NE(ppd, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DRIVERDEVMODE cur, in;
        ASSERT_TRUE(SetDefaultDevMode(&cur, u"P", ppd));
        in = cur;
        // The paper is not merged, so the record's own sizes reach the sanitiser unchanged.
        in.dmPublic.dmFields &= ~(DWORD)DM_PAPERSIZE;
        // Runs after the paper flag is cleared, so a row that changes dmFields itself would have
        // the last word.
        c.spoil(in);
        std::vector<BYTE> buf = AsBuffer(in);
        // Emptied for each row, so the open count below covers only this row's validation and
        // conversion.
        KvFilesClearLog();
        EXPECT_TRUE(ValidateSetDevMode(&cur, (DEVMODEW*)buf.data(), buf.size(), ppd));
        c.check(cur);
        // A refused path must be dropped before anything tries to open it; clearing the name after
        // an open would be too late.
        EXPECT_EQ(KvFilesOpenCount(), 0u);

        // The same private part through the conversion worker is repaired there too.
        std::vector<BYTE> out = AsBuffer(cur);
        DWORD size = (DWORD)out.size();
        ASSERT_EQ(CommonDrvConvertDevmode(u"P", (DEVMODEW*)buf.data(), buf.size(), (DEVMODEW*)out.data(), &size,
                                          CDM_CONVERT, psDriverVersions),
                  CDM_RESULT_DONE);
        // Copied into a real record because the bytes in the vector are not a DRIVERDEVMODE
        // object.
        DRIVERDEVMODE converted;
        std::memcpy(&converted, out.data(), sizeof converted);
        // Only results that hold for all rows are checked here: the pen count is within its
        // maximum, the family is the model's 19, and the quality text ends inside its field.
        EXPECT_LE(converted.dmExtra.PenCount, KV_MAX_PENS);
        EXPECT_EQ(converted.dmExtra.DeviceFamily, 19u);
        EXPECT_TRUE(TerminatedWithin(converted.dmExtra.SolvaneQuality, KV_SOLVANE_QUALITY_CHARS));
        EXPECT_EQ(KvFilesOpenCount(), 0u);
    }

    // A profile inside the driver directory is kept and looked at.
    DRIVERDEVMODE cur, in;
    ASSERT_TRUE(SetDefaultDevMode(&cur, u"P", ppd));
    in = cur;
    CopyStringW(in.dmExtra.IccProfileName, driverFile.c_str(), MAX_PATH);
    in.dmExtra.IccFileSel = 1;
    in.dmExtra.PrintMethod = 1;
    std::vector<BYTE> buf = AsBuffer(in);
    const char header[32] = "Korvanta";
    // The file has to exist before the validation. Without it the selection could fall back to 0
    // as in the UNC case, and the kept value of 1 would not be seen.
    ASSERT_TRUE(KvFilesPut(driverFile.c_str(), header, sizeof header));
    KvFilesClearLog();
    EXPECT_TRUE(ValidateSetDevMode(&cur, (DEVMODEW*)buf.data(), buf.size(), ppd));
    EXPECT_EQ(Wide(cur.dmExtra.IccProfileName, MAX_PATH), driverFile);
    EXPECT_EQ(cur.dmExtra.IccFileSel, 1u);
    // A lower bound only: the test needs to know that the file was looked at, not how many times.
    EXPECT_GE(KvFilesOpenCount(), 1u);
    PpdDelete(ppd);
}

// The building blocks on their own.
TEST(Sanitize, BuildingBlocks)
{
    // All four places hold characters, so the last one is given up for the terminator and the text
    // becomes "abc".
    WCHAR w[4] = {u'a', u'b', u'c', u'd'};
    TerminateStringW(w, 4);
    EXPECT_EQ(w[3], 0);
    WCHAR w2[4] = {u'a', 0, u'c', u'd'};
    TerminateStringW(w2, 4);
    EXPECT_EQ(w2[3], u'd');  // already terminated: kept
    char a[3] = {'x', 'y', 'z'};
    TerminateStringA(a, 3);
    EXPECT_EQ(a[2], 0);

    // The arguments after the list are its length and the fallback. The value 4 is not listed and
    // gives 3, which is not in the list either: the fallback is returned without being checked.
    const WORD valid[] = {1, 2, 257};
    EXPECT_EQ(SanitizeCode(257, valid, 3, 3), 257);
    EXPECT_EQ(SanitizeCode(4, valid, 3, 3), 3);

    EXPECT_EQ(PageLimit(0), 160000);
    EXPECT_EQ(PageLimit(OF_LongFeed), 460000);
    // The arguments are value, fallback and limit. Zero and negative values take the fallback,
    // values above the limit take the limit, and 5 stays because there is no lower bound beyond
    // being positive.
    EXPECT_EQ(SanitizeExtent(0, 2100, 160000), 2100);
    EXPECT_EQ(SanitizeExtent(-7, 2100, 160000), 2100);
    EXPECT_EQ(SanitizeExtent(160001, 2100, 160000), 160000);
    EXPECT_EQ(SanitizeExtent(5, 2100, 160000), 5);
}

// Sheet and printable area repaired on their own (the merge would recompute them).
TEST(Sanitize, SheetAndPrintableArea)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_PLOTTER);
    DRIVEREXTRA& x = dm.dmExtra;
    x.PaperWidth = 0;
    // Valid as it stands and must survive, since it becomes the top edge of the repaired area
    // below.
    x.PaperLength = 3000;
    x.PrintableArea[0] = 500;  // left beyond right
    x.PrintableArea[1] = 2000;
    x.PrintableArea[2] = 100;
    x.PrintableArea[3] = 10;
    x.ModelIndex = 0;
    SanitizeDevmode(&dm, 0);
    EXPECT_EQ(x.PaperWidth, 2100);
    // The order is left, top, right, bottom, with the top as the larger number. A left edge of 500
    // beyond a right edge of 100 leaves no usable rectangle, so the area becomes the whole sheet,
    // 2100 wide and 3000 long. The width is the repaired one, so the paper size has to be settled
    // before the area.
    const LONG whole[4] = {0, 3000, 2100, 0};
    EXPECT_EQ(std::memcmp(x.PrintableArea, whole, sizeof whole), 0);

    x.PrintableArea[0] = -50;
    x.PrintableArea[1] = 99999;
    x.PrintableArea[2] = 2000;
    x.PrintableArea[3] = 40;
    SanitizeDriverExtra(&x, 0);
    // This time the edges are in order, so each is limited separately: -50 rises to 0 and 99999
    // drops to the paper length 3000, while 2000 and 40 already lie on the sheet and stay.
    const LONG clamped[4] = {0, 3000, 2000, 40};
    EXPECT_EQ(std::memcmp(x.PrintableArea, clamped, sizeof clamped), 0);

    // A row outside the list leaves family and name alone.
    x.DeviceFamily = 5;
    SanitizeDriverExtra(&x, 500);
    EXPECT_EQ(x.DeviceFamily, 5u);
}

// An InkType outside {0, 1} goes back to the model's default ink, except on
// family 19, where it is an index into the print setting file's ink list.
TEST(Sanitize, InkTypeOutsideItsCodesOnEveryModel)
{
    // The first value past the valid codes, one further out, and the largest WORD, which would be
    // -1 if it were read as signed.
    const WORD kOutside[] = {2, 7, 0xFFFF};
    // Count how often each branch was really taken. Without them the test would still pass if the
    // model list lost its family 19 rows or the one model with a nonzero default.
    int kept = 0, resetToGa = 0;
    for (DWORD row = 0; row < KV_MODEL_COUNT; row++) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        DRIVERDEVMODE dm = DefaultRecord(row);
        // Read before the loops overwrite the field, because it is the value a reset must bring
        // back.
        const WORD def = dm.dmExtra.InkType;
        const bool keeps = DeviceInfo[row].DeviceFamily == FAMILY_PRINTCUT19;
        if (!keeps) {
            EXPECT_EQ(def, row == ROW_WM4634 ? 1 : 0);  // only the GA model starts on the second ink
        }
        for (WORD v : kOutside) {
            dm.dmExtra.InkType = v;
            SanitizeDriverExtra(&dm.dmExtra, row);
            EXPECT_EQ(dm.dmExtra.InkType, keeps ? v : def) << "InkType " << v;
            kept += keeps;
            // Each row tries three outside values, so the model that starts on ink 1 adds three
            // here, and each family 19 row adds three to kept.
            resetToGa += !keeps && dm.dmExtra.InkType == 1;
        }
        // Both valid codes stay on every row, even when they differ from the default: 0 on
        // ROW_WM4634 is not turned into 1.
        for (WORD v : {0, 1}) {
            dm.dmExtra.InkType = v;
            SanitizeDriverExtra(&dm.dmExtra, row);
            EXPECT_EQ(dm.dmExtra.InkType, v);
        }
    }
    EXPECT_GT(kept, 0);       // the list holds family 19
    EXPECT_GT(resetToGa, 0);  // and a model whose default is not 0
}
