// The model list, the resolutions and the option lists of the model database.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lib/devmode.h"
#include "lib/modeldb.h"

namespace {

// Compares the constant tables of the model database with expected contents repeated here, so a
// deliberate change to a table needs the same change in this test. The model tests use one row
// index for both DeviceName_Info and DeviceInfo, because a model's name and its class columns sit
// in parallel arrays. The resolution tests walk ResoTable to its row with Dpi 0, while the option
// tests rely on the row-count constants and fetch each text through GetDatabaseString. The tables
// are only read, so the tests do not depend on their order.
std::u16string Flip(const std::u16string& s, bool upper)
{
    std::u16string r = s;
    for (char16_t& c : r) {
        // Upper and lower case ASCII letters lie 32 apart. Digits, spaces, hyphens and slashes
        // fall outside both ranges and stay as they are, so "Korvanta TIFF" becomes "KORVANTA
        // TIFF" or "korvanta tiff".
        if (upper && c >= u'a' && c <= u'z') c = (char16_t)(c - 32);
        if (!upper && c >= u'A' && c <= u'Z') c = (char16_t)(c + 32);
    }
    return r;
}

}  // namespace

TEST(ModelList, EveryModelIsFoundByItsExactNameOnly)
{
    for (LONG i = 0; i < KV_MODEL_COUNT; i++) {
        std::u16string name = DeviceName_Info[i].ModelName;
        // The index found must be the row the name came from. If two rows shared a name, at least
        // one of them would fail here.
        EXPECT_EQ(FindModelIndex(name.c_str()), i);
        EXPECT_LT(name.size(), (size_t)KV_MODEL_NAME_CHARS) << i;  // fits DeviceName with its terminator
        for (bool upper : {false, true}) {
            std::u16string other = Flip(name, upper);
            // A name already wholly in the requested case comes back unchanged and would rightly
            // be found, so only a real variant is expected to miss.
            if (other != name) {
                EXPECT_EQ(FindModelIndex(other.c_str()), -1) << i;
            }
        }
        // a prefix or a longer name is another name
        EXPECT_EQ(FindModelIndex(name.substr(0, name.size() - 1).c_str()), -1) << i;
        // This and the shortened name above also restrict the list itself: a new model whose name
        // is another's without its last character would be found and fail the test.
        EXPECT_EQ(FindModelIndex((name + u" ").c_str()), -1) << i;
    }
    EXPECT_EQ(FindModelIndex(nullptr), -1);
    EXPECT_EQ(FindModelIndex(u""), -1);
}

TEST(ModelList, NamesAreDistinctAndFamiliesValid)
{
    std::map<std::u16string, int> seen;
    for (int i = 0; i < KV_MODEL_COUNT; i++) {
        // The map creates a missing entry as 0 and the post-increment returns the count before
        // this row, so a first appearance gives 0. A repeated name gives 1 or more, and the index
        // printed is that of the later row.
        EXPECT_EQ(seen[DeviceName_Info[i].ModelName]++, 0) << i;
        DWORD f = DeviceInfo[i].DeviceFamily;
        EXPECT_LE(f, (DWORD)FAMILY_MAX) << i;
        // The family numbers have gaps. These five are exactly the values between 0 and 22 that
        // have no entry in the family map of RowsOfEachFamilyAndTheirClasses.
        EXPECT_TRUE(f != 8 && f != 11 && f != 12 && f != 13 && f != 18) << i;
        EXPECT_LE(DeviceInfo[i].TemplateGroup, 19) << i;
    }
}

TEST(ModelList, SpotRows)
{
    struct Row {
        int row;
        const char16_t* name;
        // Filled by position, so the eight numbers must follow the field order of DEVICE_INFO. In
        // row 31 the sixth, 4, is PaperFeedClass and the last, 1, is ColorClass.
        DEVICE_INFO info;
        LONG polygonLimit;
    } rows[] = {
        {0, u"Korvanta Plotter", {0, 0x00000000, 0, 0, 0, 3, 1, 0}, 600},
        {3, u"Korvanta BK5126", {0, 0xC0000100, 0, 0, 0, 3, 1, 0}, 600},
        {13, u"Korvanta HV2962/1920", {2, 0x08000002, 6, 1, 3, 1, 1, 1}, 2000},
        {23, u"Korvanta WM4634/9523", {9, 0x00002000, 12, 2, 0, 1, 2, 1}, 2000},
        {31, u"Korvanta WM2663-75/2663-93", {6, 0x00002000, 10, 2, 0, 4, 3, 1}, 2000},
        {42, u"Korvanta TIFF", {14, 0x00000010, 14, 2, 0, 0, 0, 1}, 0},
        {44, u"Korvanta WM1064-69/1064-87", {15, 0x00002000, 15, 2, 0, 1, 3, 2}, 0},
        {50, u"Korvanta ZL5033-93AP/5033-433AP", {0, 0x00000000, 0, 0, 0, 3, 1, 0}, 600},
        {53, u"Korvanta WZ7392/3552", {19, 0x00002001, 17, 1, 0, 1, 3, 2}, 2000},
        {56, u"Korvanta WZ8048/3807", {20, 0x00002001, 18, 1, 0, 1, 2, 1}, 2000},
        {60, u"Korvanta YB9822", {22, 0x08000002, 19, 1, 3, 0, 1, 1}, 2000},
        {61, u"Korvanta QR8718", {1, 0x00040000, 0, 0, 0, 1, 0, 0}, 0},
    };
    // Name and polygon limit come from one array and the classes from the other, so a row inserted
    // into only one of them shows up here as a mismatched pair. Fields are compared one at a time
    // so that a failure names the column.
    for (const Row& r : rows) {
        const DEVICE_INFO& d = DeviceInfo[r.row];
        EXPECT_EQ(std::u16string(DeviceName_Info[r.row].ModelName), r.name) << r.row;
        EXPECT_EQ(DeviceName_Info[r.row].PolygonLimit, r.polygonLimit) << r.row;
        EXPECT_EQ(d.DeviceFamily, r.info.DeviceFamily) << r.row;
        EXPECT_EQ(d.OptionFlags, r.info.OptionFlags) << r.row;
        EXPECT_EQ(d.TemplateGroup, r.info.TemplateGroup) << r.row;
        EXPECT_EQ(d.RasterClass, r.info.RasterClass) << r.row;
        EXPECT_EQ(d.BinaryClass, r.info.BinaryClass) << r.row;
        EXPECT_EQ(d.PaperFeedClass, r.info.PaperFeedClass) << r.row;
        EXPECT_EQ(d.LongPlotClass, r.info.LongPlotClass) << r.row;
        EXPECT_EQ(d.ColorClass, r.info.ColorClass) << r.row;
    }
    // the longest name still fits the 32-character field
    EXPECT_EQ(std::u16string(DeviceName_Info[50].ModelName).size(), 31u);
    // an index outside the list reads as an empty row; the high word is ignored
    EXPECT_EQ(GetDeviceInfo(62)->DeviceFamily, 0u);
    // 62 is the first index past the list, whose rows run from 0 to 61. The result can still be
    // dereferenced, so a caller with a bad index reads zeros instead of a null pointer.
    EXPECT_EQ(GetDeviceInfo(62)->PaperFeedClass, 0);
    // The low word of 0x10035 is 0x35, which is 53. Comparing addresses shows that the table's own
    // row is returned, not a copy.
    EXPECT_EQ(GetDeviceInfo(0x10035), &DeviceInfo[53]);
}

// The rows of each family, and what the class columns promise about them.
TEST(ModelList, RowsOfEachFamilyAndTheirClasses)
{
    const std::map<DWORD, std::vector<int>> families = {
        {0, {0, 2, 3, 4, 5, 6, 8, 27, 37, 40, 50, 57}},
        {1, {9, 10, 11, 12, 29, 38, 39, 48, 49, 58, 61}},
        {2, {13, 14, 15, 16, 18, 19, 21, 25, 30, 34, 35, 46, 47, 51, 52, 54, 55}},
        {3, {17, 20}},
        {4, {1, 22}},
        {5, {26}},
        {6, {31, 32}},
        {7, {33, 36}},
        {9, {23, 24}},
        {10, {41}},
        {14, {42}},
        {15, {44}},
        {16, {45}},
        {17, {7, 28, 43}},
        {19, {53}},
        {20, {56}},
        {21, {59}},
        {22, {60}},
    };
    std::map<DWORD, std::vector<int>> got;
    // Rows are appended in ascending order, so the expected lists must be ascending too. Comparing
    // whole maps catches a row moved between families as well as a family that appears or
    // disappears.
    for (int i = 0; i < KV_MODEL_COUNT; i++) got[DeviceInfo[i].DeviceFamily].push_back(i);
    EXPECT_EQ(got, families);

    for (int i = 0; i < KV_MODEL_COUNT; i++) {
        const DEVICE_INFO& d = DeviceInfo[i];
        const bool penless = d.DeviceFamily == 2 || d.DeviceFamily == 3 || d.DeviceFamily == 21 || d.DeviceFamily == 22;
        // Checked in one direction only: a penless row may have BinaryClass 0 without failing.
        if (d.BinaryClass != 0) {
            EXPECT_TRUE(penless) << i;  // a binary form only on penless rows
        }
        // Comparing two truth values tests both directions: row 31 must have class 4, and no other
        // row may have it.
        EXPECT_EQ(d.PaperFeedClass == 4, i == 31) << i;  // one row with take-up paper
        EXPECT_LE(d.RasterClass, 2) << i;
        EXPECT_LE(d.BinaryClass, 3) << i;
        EXPECT_LE(d.LongPlotClass, 3) << i;
        EXPECT_LE(d.ColorClass, 2) << i;
        // print setting files and profiles: the defaults name the file of families 15 and 19
        if (d.DeviceFamily == 15 || d.DeviceFamily == 19) {
            // Again one direction only: rows of other families are not tested for the value 2
            // here.
            EXPECT_EQ(d.ColorClass, 2) << i;
        }
    }
}

TEST(ResoTable, RowsOrderAndClasses)
{
    int n = 0;
    while (ResoTable[n].Dpi) n++;
    // The count leaves out the closing row, so KV_RESO_ROWS is also the index of that row, whose
    // Class must be 0 as well.
    EXPECT_EQ(n, KV_RESO_ROWS);
    EXPECT_EQ(ResoTable[n].Class, 0u);
    // Equal neighbours are allowed because one resolution has a row for each class that offers it;
    // 100 dpi alone has seven.
    for (int i = 1; i < n; i++) EXPECT_LE(ResoTable[i - 1].Dpi, ResoTable[i].Dpi) << i;

    const std::map<DWORD, std::vector<int>> classes = {
        {0x1, {254, 508, 1016, 2540}},
        {0x2, {127, 254, 508, 1016}},
        {0x4, {254, 508, 1016, 1693, 2540, 5080}},
        {0x8, {127, 254, 508, 1016}},
        {0x101, {100, 200, 400}},
        {0x102, {100, 150, 300}},
        {0x108, {120, 180, 360}},
        {0x201, {100, 200, 400}},
        {0x401, {127, 254, 508, 1016}},
        {0x501, {100, 200, 400}},
        {0x908, {120, 180, 360, 720}},
        {0x1000, {100, 200, 300, 360, 400, 600, 720, 800}},
        {0x2100, {100, 150, 300, 600}},
        {0x4900, {100, 150, 300, 600, 1200}},
    };
    std::map<DWORD, std::vector<int>> got;
    // The table is sorted by resolution, so each class collects its values in ascending order,
    // which is how the expected lists are written.
    for (int i = 0; i < n; i++) got[ResoTable[i].Class].push_back(ResoTable[i].Dpi);
    EXPECT_EQ(got, classes);

    // order inside one resolution, as the pages list it
    const DWORD at100[] = {0x102, 0x1000, 0x2100, 0x4900, 0x501, 0x101, 0x201};
    // 100 is the lowest resolution, so its seven rows are the first seven of the table.
    for (int i = 0; i < 7; i++) EXPECT_EQ(ResoTable[i].Class, at100[i]);
    const DWORD at720[] = {0x1000, 0x908};
    for (int i = 0; i < n; i++) {
        if (ResoTable[i].Dpi == 720) {
            // The comparison serves as the index. The first 720 row follows a lower resolution,
            // giving 0 and class 0x1000; the second follows another 720 row, giving 1 and class
            // 0x908. Reading row i - 1 is valid because 720 is never the first row.
            EXPECT_EQ(ResoTable[i].Class, at720[ResoTable[i - 1].Dpi == 720]);
        }
    }
}

TEST(ResoTable, Labels)
{
    // The metric labels are the dot pitch, 25.4 mm divided by the resolution: 254 gives 0.1mm, and
    // 1693 gives about 0.015mm.
    const std::map<int, std::u16string> labels = {
        {100, u"100dpi"},   {120, u"120dpi"},   {127, u"0.2mm"},   {150, u"150dpi"},   {180, u"180dpi"},
        {200, u"200dpi"},   {254, u"0.1mm"},    {300, u"300dpi"},  {360, u"360dpi"},   {400, u"400dpi"},
        {508, u"0.05mm"},   {600, u"600dpi"},   {720, u"720dpi"},  {800, u"800dpi"},   {1016, u"0.025mm"},
        {1200, u"1200dpi"}, {1693, u"0.015mm"}, {2540, u"0.01mm"}, {5080, u"0.005mm"},
    };
    for (int i = 0; ResoTable[i].Dpi; i++) {
        const WCHAR* text = GetDatabaseString(ResoTable[i].StringId);
        // Must stop the test, since building a string from a null pointer is undefined.
        ASSERT_NE(text, nullptr) << i;
        // at() throws for a resolution without a label, so a new one in the table fails the test
        // until it is added above.
        EXPECT_EQ(std::u16string(text), labels.at(ResoTable[i].Dpi)) << i;
    }
}

TEST(OptionLists, RowsAndTexts)
{
    struct List {
        const char* name;
        const OPTIONENTRY* rows;
        int count;
        // Zero rows are part of the row count. Value 0 does not mark them, since "OFF" in the
        // Mirror list has it too; only the missing text tells them apart.
        std::vector<std::pair<int, std::u16string>> expected;  // value, text; "" = zero row
    } lists[] = {
        {"Compress", CompressTable, KV_COMPRESS_ROWS, {{1, u"PCX"}, {2, u"Korvanta"}}},
        {"Dither",
         DitherTable,
         KV_DITHER_ROWS,
         {{1, u"None"}, {2, u"Coarse"}, {3, u"Fine"}, {257, u"Error Diffusion"}}},
        {"Mirror", MirrorTable, KV_MIRROR_ROWS, {{0, u"OFF"}, {1, u"X Mirror"}, {2, u"Y Mirror"}, {0, u""}}},
        {"DriverUses", DriverUsesTable, KV_DRIVER_USES_ROWS, {{0, u"PHOTO/CG"}, {1, u"CAD/TEXT"}}},
        {"MediaType",
         MediaTypeTable,
         KV_MEDIA_TYPE_ROWS,
         {{0, u"PremiumMat"}, {1, u"PhotoGloss"}, {2, u"PhotoSemiGloss"}, {0, u""}}},
        {"InkType", InkTypeTable, KV_INK_TYPE_ROWS, {{0, u"GS"}, {1, u"GA"}}},
        {"ColDtlSetInk",
         ColDtlSetInkTable,
         KV_COLDTL_INK_ROWS,
         {{0, u"Black"}, {1, u"Cyan"}, {2, u"Magenta"}, {3, u"Yellow"}, {4, u"All colors"}, {0, u""}}},
        {"ColorAdjustMode",
         ColorAdjustModeTable,
         KV_COLOR_ADJUST_ROWS,
         {{1, u"Use driver for color adjustment"},
          {2, u"Use ICC profiles for color adjustment"},
          {3, u"No color adjustment"},
          {4, u"Use ICC profiles for bitmap data only"}}},
        {"CutUser", CutUserTable, KV_CUT_USER_ROWS, {{1, u"1"}, {2, u"2"}, {3, u"3"}, {4, u"4"}, {0, u""}, {0, u""}}},
    };
    for (const List& l : lists) {
        // Stops before the loop, which would otherwise index past the end of the expected rows.
        ASSERT_EQ((size_t)l.count, l.expected.size()) << l.name;
        for (int i = 0; i < l.count; i++) {
            EXPECT_EQ(l.rows[i].Value, l.expected[i].first) << l.name << i;
            const WCHAR* t = GetDatabaseString(l.rows[i].StringId);
            // A null text is read as empty, which lets zero rows match and makes a real row with a
            // missing string fail instead of crash.
            EXPECT_EQ(std::u16string(t ? t : u""), l.expected[i].second) << l.name << i;
        }
    }
}

TEST(OptionLists, ClassLists)
{
    struct List {
        const char* name;
        const OPTIONCLASSENTRY* rows;
        int count;
        // Value, text, class. A value may occur under several classes: in the Bin list 257 appears
        // with 1, 4 and 512, so value and class together identify a row.
        std::vector<std::tuple<int, std::u16string, DWORD>> expected;
    } lists[] = {
        {"Bin",
         BinTable,
         KV_BIN_ROWS,
         {{257, u"Roll Paper", 1},
          {258, u"Cut Paper", 1},
          {259, u"Plotter", 2},
          {260, u"A-Roll", 2},
          {261, u"B-Roll", 2},
          {7, u"Auto", 2},
          {259, u"Plotter", 258},
          {257, u"Roll Paper", 4},
          {262, u"Takeup", 4},
          {258, u"Cut Paper", 4},
          {257, u"Roll Paper", 512},
          {0, u"", 0}}},
        {"Margin", MarginTable, KV_MARGIN_ROWS, {{0, u"Normal", 0}, {1, u"Enhanced", 0}, {2, u"None", 0}, {0, u"", 0}}},
        {"Quality",
         QualityTable,
         KV_QUALITY_ROWS,
         {{0, u"Draft", 0},
          {1, u"Normal", 0},
          {2, u"Quality", 0},
          {3, u"Enhanced", 0},
          {4, u"Plotter setting", 0},
          {5, u"User Define", 0},
          {0, u"", 0}}},
        {"Method",
         MethodTable,
         KV_METHOD_ROWS,
         {{0, u"Color", 15}, {1, u"Monochrome 1 Head", 4}, {2, u"Monochrome 4 Head", 3}}},
        {"CromaMethod", CromaMethodTable, KV_CROMA_METHOD_ROWS, {{0, u"Color", 15}, {1, u"Monochrome", 15}}},
        {"Rotation",
         RotationTable,
         KV_ROTATION_ROWS,
         {{0, u"0", 0}, {90, u"90", 1}, {180, u"180", 0}, {270, u"270", 1}, {0, u"", 0}}},
    };
    for (const List& l : lists) {
        ASSERT_EQ((size_t)l.count, l.expected.size()) << l.name;
        for (int i = 0; i < l.count; i++) {
            EXPECT_EQ(l.rows[i].Value, std::get<0>(l.expected[i])) << l.name << i;
            const WCHAR* t = GetDatabaseString(l.rows[i].StringId);
            EXPECT_EQ(std::u16string(t ? t : u""), std::get<1>(l.expected[i])) << l.name << i;
            // Class 0 is no end mark either: real rows of the Margin and Quality lists have it as
            // well.
            EXPECT_EQ(l.rows[i].Class, std::get<2>(l.expected[i])) << l.name << i;
        }
    }
}
