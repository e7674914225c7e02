// Capability filters over small records: paper class for every class, the
// resolution class and its side effects per family, copy support, paper
// turning and the default pen colours.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lib/filters.h"
#include "lib/modeldb.h"
#include "platform/nt/files.h"

namespace {

// The case tables fill this by position, so changing the order of the fields would shift their
// values into the wrong settings without a compile error.
struct Rec {
    DWORD family;
    DWORD flags;
    WORD paperMargin;
    WORD paperSource;
    WORD printMethod;
    WORD outputMode;
    WORD cutterMode;
};

// Whatever Rec does not carry, such as PrintQuality, RasterResolution and the file name, is 0 in
// the result. The tests rely on that: they set the extra fields they need afterwards and read a
// remaining 0 as "not written by the filter".
std::unique_ptr<DRIVERDEVMODE> Make(const Rec& r)
{
    auto pdm = std::make_unique<DRIVERDEVMODE>();
    memset(pdm.get(), 0, sizeof(DRIVERDEVMODE));
    pdm->dmPublic.dmSize = DEVMODE_SIZE_0401;
    pdm->dmPublic.dmDriverExtra = KV_DRIVEREXTRA_SIZE;
    DRIVEREXTRA& x = pdm->dmExtra;
    x.DeviceFamily = r.family;
    x.OptionFlags = r.flags;
    x.PaperMargin = r.paperMargin;
    x.PaperSource = r.paperSource;
    x.PrintMethod = r.printMethod;
    x.OutputMode = r.outputMode;
    x.CutterMode = r.cutterMode;
    return pdm;
}

// A record of a model row, as the defaults would start it.
std::unique_ptr<DRIVERDEVMODE> MakeRow(int row, DWORD flags)
{
    auto pdm = Make({DeviceInfo[row].DeviceFamily, flags, 0, 0, 0, 0, 0});
    // The copy filter's answer depends on the model row as well as on the family and the flags, so
    // a record built by Make alone, with ModelIndex 0, would be judged by row 0.
    pdm->dmExtra.ModelIndex = (DWORD)row;
    return pdm;
}

const WORD CUT = SOURCE_CUT;
const WORD ROLL = SOURCE_ROLL;

}  // namespace

// The filter returns the paper class in the high word, hence the shift of the expected value. The
// second half turns the check round: it walks the paper table and fails if a class there was not
// produced by one of the cases, so a new class in the table needs a new case here.
TEST(GetValidFormFlag, EveryClass)
{
    // For families 4, 6, 7, 9, 10, 15, 16 and 19 the top digit combines the feed, 4 for cut sheet
    // or 8 for roll, with the margin, 1 for setting 0 or 2 otherwise: cut sheet with margin 1
    // gives 6. Family 7 with PrintMethod 1 gets the roll digit even though its source is CUT. In
    // family 19, a cut sheet gets the 0x0102 margins for output mode 2, whereas a roll gets the
    // 0x0082 margins when the output mode is 1 or 2 and the cutter mode is 1 or 2.
    struct Case {
        Rec r;
        DWORD cls;
    } cases[] = {
        // family, flags, PaperMargin, PaperSource, PrintMethod, OutputMode, CutterMode
        {{0, OF_Flat, 1, CUT, 0, 0, 0}, 0x0040},
        {{14, 0, 0, ROLL, 0, 0, 0}, 0x0040},
        {{0, 0, 0, CUT, 0, 0, 0}, 0x0090},
        {{17, 0, 0, ROLL, 0, 0, 0}, 0x0090},
        {{1, OF_Flat, 0, CUT, 0, 0, 0}, 0x0110},
        {{5, 0, 1, CUT, 0, 0, 0}, 0x0020},
        {{2, 0, 0, 0, 0, 0, 0}, 0x0200},
        {{3, OF_PaperMarginSelect, 1, 0, 0, 0, 0}, 0x0200},
        {{2, OF_PaperMarginSelect, 0, 0, 0, 0, 0}, 0x0210},
        {{4, 0, 0, CUT, 0, 0, 0}, 0x5000},
        {{9, 0, 1, CUT, 0, 0, 0}, 0x6000},
        {{6, 0, 0, ROLL, 0, 0, 0}, 0x9000},
        {{4, 0, 2, SOURCE_TAKEUP, 0, 0, 0}, 0xA000},
        {{7, 0, 0, CUT, 0, 0, 0}, 0x5400},
        {{7, 0, 1, CUT, 0, 0, 0}, 0x6400},
        {{7, 0, 0, CUT, 1, 0, 0}, 0x9400},
        {{7, 0, 1, ROLL, 2, 0, 0}, 0xA400},
        {{10, 0, 0, CUT, 0, 0, 0}, 0x5800},
        {{16, 0, 1, CUT, 0, 0, 0}, 0x6800},
        {{16, 0, 0, ROLL, 0, 0, 0}, 0x9800},
        {{10, 0, 1, ROLL, 0, 0, 0}, 0xA800},
        {{15, 0, 0, CUT, 0, 0, 0}, 0x5001},
        {{15, 0, 1, CUT, 0, 0, 0}, 0x6001},
        {{15, 0, 0, ROLL, 0, 0, 0}, 0x9001},
        {{15, 0, 1, ROLL, 0, 0, 0}, 0xA001},
        {{19, 0, 0, CUT, 0, 1, 0}, 0x5082},
        {{19, 0, 1, CUT, 0, 0, 2}, 0x6082},
        {{19, 0, 0, CUT, 0, 2, 0}, 0x5102},
        {{19, 0, 1, CUT, 0, 2, 0}, 0x6102},
        {{19, 0, 0, ROLL, 0, 1, 1}, 0x9082},
        {{19, 0, 1, ROLL, 0, 2, 2}, 0xA082},
        {{19, 0, 0, ROLL, 0, 0, 1}, 0x9102},  // print and cut: not the print-or-cut margins
        {{19, 0, 0, ROLL, 0, 1, 0}, 0x9102},
        {{19, 0, 1, ROLL, 0, 2, 3}, 0xA102},
        {{20, 0, 0, CUT, 0, 1, 0}, 0x4014},
        {{20, 0, 1, CUT, 0, 0, 0}, 0x4024},
        {{20, 0, 1, CUT, 0, 1, 0}, 0x4044},
        {{20, 0, 0, ROLL, 0, 0, 0}, 0x8014},
        {{20, 0, 1, ROLL, 0, 2, 0}, 0x8024},
        {{20, 0, 1, ROLL, 0, 1, 0}, 0x8044},
        {{21, 0, 1, 0, 0, 0, 2}, 0x0048},
        {{22, 0, 0, 0, 0, 0, 1}, 0x0018},
        {{21, 0, 0, 0, 0, 0, 2}, 0x0028},
    };
    // One entry for each 16-bit class value, so a class can be used directly as the index.
    bool seen[0x10000] = {};
    for (const Case& c : cases) {
        auto pdm = Make(c.r);
        EXPECT_EQ(GetValidFormFlag(pdm.get()), c.cls << 16)
            << "family " << c.r.family << " expects " << std::hex << c.cls;
        seen[c.cls] = true;
    }
    // every class of the paper table is reached by some record
    for (const PAPERENTRY* p = PaperTable; p->Key; p++)
        EXPECT_TRUE(seen[PAPER_KEY_CLASS(p->Key)]) << std::hex << p->Key;
}

// The filter also has a side effect: for families 15 and 19 in a raster mode it stores a
// resolution in RasterResolution. The test checks both the returned class and that field, and that
// the public dmPrintQuality stays as it was in these cases.
TEST(GetValidResolutionFlag, PerFamily)
{
    // A raster mode usually adds 0x100 to the vector class, so 0x8 becomes 0x108 and 0x401 becomes
    // 0x501; family 14 gets 0x1000 instead. OF_Binary wins over OF_HPGL2, giving 0x201. Family 16
    // needs both PrintMethod 1 and quality 3 to reach 0x908, and the two cases with one of them
    // missing fall back to 0x108. For family 19 in a raster mode the same pair gives 1200 dpi,
    // quality 3 or 2 without the other half gives 600, and quality 0 gives 300.
    struct Case {
        DWORD family;
        DWORD flags;
        WORD printMethod, printQuality;
        DWORD cls;
        WORD rasterResolution;  // 0: left alone
    } cases[] = {
        {7, 0, 0, 0, 0x8, 0},
        {10, 0, 0, 0, 0x8, 0},
        {16, OF_HPGL2, 0, 0, 0x8, 0},
        {19, 0, 0, 0, 0x4900, 0},
        {20, 0, 0, 0, 0x102, 0},
        {4, 0, 0, 0, 0x2, 0},
        {9, 0, 0, 0, 0x2, 0},
        {5, 0, 0, 0, 0x4, 0},
        {2, OF_Binary | OF_HPGL2, 0, 0, 0x201, 0},
        {1, OF_HPGL2, 0, 0, 0x401, 0},
        {0, 0, 0, 0, 0x1, 0},
        {15, 0, 0, 3, 0x1, 0},  // no raster mode: the common answer
        {7, OF_Raster, 0, 0, 0x108, 0},
        {10, OF_VectorRaster, 0, 0, 0x108, 0},
        {16, OF_Raster, 1, 3, 0x908, 0},
        {16, OF_Raster, 0, 3, 0x108, 0},
        {16, OF_Raster, 1, 2, 0x108, 0},
        {4, OF_Raster, 0, 0, 0x102, 0},
        {9, OF_RasterVector, 0, 0, 0x102, 0},
        {6, OF_Raster, 0, 0, 0x102, 0},
        {20, OF_RasterVector, 0, 0, 0x102, 0},
        {14, OF_Raster, 0, 0, 0x1000, 0},
        {19, OF_RasterVector, 1, 3, 0x4900, 1200},
        {19, OF_RasterVector, 0, 3, 0x2100, 600},
        {19, OF_RasterVector, 1, 2, 0x2100, 600},
        {19, OF_RasterVector, 1, 0, 0x102, 300},
        {15, OF_Raster, 0, 0, 0x102, 300},
        {2, OF_Raster | OF_HPGL2, 0, 0, 0x501, 0},
        {2, OF_VectorRaster, 0, 0, 0x101, 0},
    };
    for (const Case& c : cases) {
        auto pdm = Make({c.family, c.flags, 0, 0, c.printMethod, 0, 0});
        pdm->dmExtra.PrintQuality = c.printQuality;
        // A value other than 0 and 300, so that an unwanted store of the 300-dpi fallback would
        // show up in the check below.
        pdm->dmPublic.dmPrintQuality = 600;
        EXPECT_EQ(GetValidResolutionFlag(pdm.get()), c.cls)
            << "family " << c.family << " flags " << std::hex << c.flags;
        EXPECT_EQ(pdm->dmExtra.RasterResolution, c.rasterResolution) << "family " << c.family;
        EXPECT_EQ(pdm->dmPublic.dmPrintQuality, 600) << "family " << c.family;
    }
}

// Classes in the resolution table are matched by equality, not by testing bits, and a Dpi of 0
// ends the table. The comparison covers the order of the rows as well as their values.
TEST(GetValidResolutionFlag, Family19OffersUpTo1200)
{
    auto pdm = Make({19, OF_RasterVector, 0, 0, 1, 0, 0});
    pdm->dmExtra.PrintQuality = 3;
    DWORD cls = GetValidResolutionFlag(pdm.get());
    std::vector<int> offered;
    for (int i = 0; ResoTable[i].Dpi; i++)
        if (ResoTable[i].Class == cls) offered.push_back(ResoTable[i].Dpi);
    EXPECT_EQ(offered, (std::vector<int>{100, 150, 300, 600, 1200}));
}

// Family 15 asks the print setting file for its resolution.
TEST(GetValidResolutionFlag, Family15FromPrintSettingFile)
{
    const WCHAR path[] = KV_DRIVER_DIRECTORY u"\\STM.TBU";
    // quality record 3's offset word at 120 + 40 * 3 points at one setting line
    std::vector<BYTE> file(300, 0);
    memcpy(file.data(), "Korvanta", 8);
    // The offset word occupies bytes 240 to 243, so the line at 256 does not overlap it. The line
    // is 25 bytes long and ends at 281, inside the 300-byte file.
    DWORD at = 256;
    memcpy(file.data() + 120 + 40 * 3, &at, 4);
    const char line[] = "@PJL SET RESOLUTION=600\r\n";
    // The size less one leaves out the string's terminator; the zero bytes already in the buffer
    // follow the line.
    memcpy(file.data() + at, line, sizeof line - 1);
    ASSERT_TRUE(KvFilesPut(path, file.data(), file.size()));

    struct Case {
        const WCHAR* file;
        WORD printQuality;
        DWORD cls;
        WORD rasterResolution;
        SHORT dmPrintQuality;
    } cases[] = {
        {path, 3, 0x2100, 600, 600},                              // the file's 600
        {KV_DRIVER_DIRECTORY u"\\NONE.TBU", 3, 0x102, 300, 300},  // no file: 300 everywhere
        {path, 0, 0x102, 300, 600},                               // the plotter's own quality: file unread
    };
    // The public quality starts at 600 to tell the two 300-dpi outcomes apart. A missing file
    // lowers it to 300 together with RasterResolution, while quality 0 changes RasterResolution
    // and leaves the public field at 600.
    for (const Case& c : cases) {
        auto pdm = Make({15, OF_Raster, 0, 0, 0, 0, 0});
        pdm->dmExtra.PrintQuality = c.printQuality;
        pdm->dmPublic.dmPrintQuality = 600;
        std::u16string name = c.file;
        // The extra character copies the terminator too, and the count is in bytes, as memcpy
        // needs.
        memcpy(pdm->dmExtra.IccProfileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        EXPECT_EQ(GetValidResolutionFlag(pdm.get()), c.cls);
        EXPECT_EQ(pdm->dmExtra.RasterResolution, c.rasterResolution);
        EXPECT_EQ(pdm->dmPublic.dmPrintQuality, c.dmPrintQuality);
    }
}

// Rows 14 and 18 are both family 2 and get different answers for the same flag, so the row matters
// and not just the family. For row 14, OF_Binary makes copies settable, adding a raster mode takes
// that away, and OF_RasterCopies gives it back.
TEST(GetValidCopyFlag, PerFamily)
{
    struct Case {
        int row;
        DWORD flags;
        LONG copies;
    } cases[] = {
        {18, OF_Binary, COPY_NEVER},  // family 2 without a binary form
        {14, 0, COPY_NOT_SETTABLE},   // family 2, binary selectable, not chosen
        {14, OF_Binary, COPY_SETTABLE},
        {14, OF_Binary | OF_Raster, COPY_NOT_SETTABLE},
        {14, OF_Binary | OF_Raster | OF_RasterCopies, COPY_SETTABLE},
        {59, OF_Binary | OF_VectorRaster | OF_RasterCopies, COPY_SETTABLE},  // family 21
        {20, OF_Binary, COPY_NEVER},                                         // family 3, BinaryClass 0
        {1, 0, COPY_SETTABLE},                                               // family 4
        {23, OF_LongPlot, COPY_NOT_SETTABLE},                                // family 9
        {33, OF_Raster, COPY_NOT_SETTABLE},                                  // family 7
        {41, OF_RasterVector, COPY_NOT_SETTABLE},                            // family 10
        {45, 0, COPY_SETTABLE},                                              // family 16
        {31, 0, COPY_NEVER},                                                 // family 6 (the one PaperFeedClass 4 row)
        {44, 0, COPY_NEVER},                                                 // family 15
        {53, 0, COPY_NEVER},                                                 // family 19
        {56, 0, COPY_NEVER},                                                 // family 20
        {0, 0, COPY_UNDECIDED},                                              // family 0
        {9, 0, COPY_UNDECIDED},                                              // family 1
        {42, 0, COPY_UNDECIDED},                                             // family 14
    };
    for (const Case& c : cases) {
        auto pdm = MakeRow(c.row, c.flags);
        EXPECT_EQ(GetValidCopyFlag(pdm.get()), c.copies) << "row " << c.row;
    }
    // a row whose PaperFeedClass is 4 on a family that checks it
    auto pdm = MakeRow(31, 0);
    // Row 31 belongs to family 6, whose answer is COPY_NEVER anyway. Changing the family but
    // keeping the row isolates the PaperFeedClass check, because family 4 with its own row 1 is
    // settable.
    pdm->dmExtra.DeviceFamily = 4;
    EXPECT_EQ(GetValidCopyFlag(pdm.get()), COPY_NEVER);
}

// The cases change one setting at a time around a fixed A4 sheet: family 7 loses the answer when
// the source becomes ROLL, and family 0 loses it with OF_Flat or with ROLL. SetFormSize results in
// the forms tests show the same split, where A4 from a cut sheet on family 7 is turned and A3 is
// not.
TEST(IsNotRotatePaperSize, ByFamilyPaperAndSource)
{
    struct Case {
        DWORD family;
        DWORD flags;
        WORD source;
        SHORT paper;
        BOOL fixed;
    } cases[] = {
        {7, 0, CUT, PAPER_ISO_A4, TRUE},        {7, 0, CUT, PAPER_ISO_B4, TRUE},   {7, 0, CUT, PAPER_ANSI_A, TRUE},
        {7, 0, CUT, PAPER_ISO_A3, FALSE},       {7, 0, ROLL, PAPER_ISO_A4, FALSE}, {10, 0, CUT, PAPER_DIN_A4, TRUE},
        {16, 0, CUT, PAPER_ISO_B4, FALSE},      {0, 0, CUT, PAPER_ISO_A4, TRUE},   {17, 0, CUT, PAPER_ANSI_A, TRUE},
        {0, OF_Flat, CUT, PAPER_ISO_A4, FALSE}, {5, 0, CUT, PAPER_ISO_B4, FALSE},  {0, 0, ROLL, PAPER_ISO_A4, FALSE},
        {1, 0, CUT, PAPER_ISO_A4, FALSE},       {2, 0, CUT, PAPER_ISO_A4, FALSE},  {4, 0, CUT, PAPER_ISO_A4, FALSE},
        {15, 0, CUT, PAPER_ISO_A4, FALSE},      {19, 0, CUT, PAPER_ISO_A4, FALSE}, {22, 0, CUT, PAPER_ISO_A4, FALSE},
    };
    for (const Case& c : cases) {
        auto pdm = Make({c.family, c.flags, 0, c.source, 0, 0, 0});
        pdm->dmPublic.dmPaperSize = c.paper;
        EXPECT_EQ(IsNotRotatePaperSize(pdm.get()), c.fixed) << "family " << c.family << " paper " << c.paper;
    }
}

TEST(GetDefaultColor, PensOneToTen)
{
    // A COLORREF holds red in its lowest byte, so 0xFF0000 for pen 2 is blue and 0x0000FF for pen
    // 3 is red.
    const COLORREF expected[] = {0x000000, 0xFF0000, 0x0000FF, 0xFF00FF, 0x00FF00,
                                 0xFFFF00, 0x00FFFF, 0x808080, 0xDCDCDC, 0xFFFFFF};
    for (ULONG pen = 1; pen <= 10; pen++) EXPECT_EQ(GetDefaultColor(pen), expected[pen - 1]) << pen;
    // Pens are counted from 1, so 0 is out of range, as are 11 and the largest ULONG. They get 0,
    // the same value as pen 1's black, so a caller cannot recognise a bad pen number from the
    // result.
    EXPECT_EQ(GetDefaultColor(0), 0u);
    EXPECT_EQ(GetDefaultColor(11), 0u);
    EXPECT_EQ(GetDefaultColor(0xFFFFFFFF), 0u);
}
