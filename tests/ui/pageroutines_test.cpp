// The page routines every page calls: the colour table check with files the
// test writes, the print setting file and ICC profile check, the default
// colour table name, the header texts, the colour swatch, the resolution
// list and the common apply.
#include <gtest/gtest.h>

#include "lib/filters.h"
#include "platform/nt/codepage.h"
#include "platform/nt/ui_gdi.h"
#include "platform/nt/ui_strings.h"
#include "platform/nt/ui_windows.h"
#include "tests/ui/ui_support.h"
#include "ui/colortable.h"
#include "ui/drawpen.h"
#include "ui/iccprofile.h"
#include "ui/layout.h"
#include "ui/pagecommon.h"
#include "ui/resolution.h"
#include "ui/resource_ids.h"

namespace {

// The table lies in the driver folder and the setting file in the colour folder; the check refuses
// a table outside these, as a case of ColorTableHeader shows.
const WCHAR kTable[] = KV_DRIVER_VERSION_DIRECTORY u"\\TEST.TBL";
const WCHAR kSetting[] = KV_COLOR_DIRECTORY u"\\TEST.WZ3";

// Maker word at 0 and model word at 16, each cut to 16 bytes and padded with zeros. The size must
// reach past the model word: the 31-byte case needs 16 + 6 = 22.
std::vector<BYTE> Header(const char* maker, const char* model, size_t size = 32)
{
    std::vector<BYTE> b(size, 0);
    std::memcpy(b.data(), maker, std::min(std::strlen(maker), (size_t)16));
    std::memcpy(b.data() + 16, model, std::min(std::strlen(model), (size_t)16));
    return b;
}

// Writes v with its low byte first and grows the buffer with zeros when needed: 1024 becomes 00 04
// 00 00. Offsets in the setting files are stored this way.
void Put32(std::vector<BYTE>& b, size_t at, DWORD v)
{
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; i++) b[at + i] = (BYTE)(v >> (8 * i));
}

// An ICC header at an offset: class, colour space and connection space big-endian at 12, 16, 20.
void PutIcc(std::vector<BYTE>& b, size_t at, const char* cls)
{
    // Room for a whole 128-byte ICC header, so an empty buffer becomes a file that is just the
    // header. The class must have four characters, since four are copied without a terminator.
    if (b.size() < at + 128) b.resize(at + 128);
    std::memcpy(&b[at + 12], cls, 4);
    std::memcpy(&b[at + 16], "RGB ", 4);
    std::memcpy(&b[at + 20], "Lab ", 4);
}

// Holds one open block and the context inside it. Each Open replaces both, so a pointer taken from
// the earlier block must not be used afterwards.
struct RoutineTest : UiTest {
    DocumentUiData* block = nullptr;
    KV_PAGECTX* ctx = nullptr;
    void Open(DWORD row)
    {
        // The block ends before its printer is closed, and both go before the spooler forgets the
        // printers.
        if (block) EndUiData(block);
        if (printer) ClosePrinter(printer);
        KvSpoolerReset();
        Install(row);
        block = FillUiData(printer, nullptr);
        ASSERT_NE(block, nullptr);
        ctx = &block->ctx;
    }
    void SetUp() override
    {
        UiTest::SetUp();
        // Gives ctx a value for the tests that open no printer row themselves.
        Open(ROW_PEN);
    }
    void TearDown() override
    {
        if (block) EndUiData(block);
        UiTest::TearDown();
    }
    // The record made to need the colour table check.
    void NeedTable(DWORD row)
    {
        // Open comes first because it replaces the record that the following lines fill.
        // ColorTableCheckSkippedWithoutOpening takes these conditions back one at a time.
        Open(row);
        KvSetFlag(ctx, OF_Raster, TRUE);
        KvSet(ctx, KS_DriverUses, 0);
        KvSet(ctx, KS_ColorAdjustMode, 1);
        KvSet(ctx, KS_PrintMethod, 0);
        KvSetText(ctx, KT_ColorTableFileName, kTable);
    }
    // Returns the newest message box's text, or an empty text when there was none, in which case
    // the caption is left untouched. Each message read here must carry the information icon alone.
    std::u16string LastMessage(std::u16string* caption = nullptr)
    {
        std::vector<KVUI_MSGBOX> m = MessageBoxes();
        if (m.empty()) return u"";
        if (caption) *caption = m.back().caption;
        EXPECT_EQ(m.back().flags, (UINT)MB_ICONINFORMATION);
        return m.back().text;
    }
};

TEST_F(RoutineTest, ColorTableHeader)
{
    std::u16string bad =
        u"The color table cannot be found or an invalid color table has been spcified\nPlease re-install the driver";
    struct Case {
        const char* name;
        std::vector<BYTE> file;  // empty: no file
        const WCHAR* path;
        BOOL ok;
    } cases[] = {
        {"maker's table", Header("KORVANTA", "WM2663"), kTable, TRUE},
        {"maker word in other case", Header("korVanta", "WM2663"), kTable, TRUE},
        {"refused model word", Header("KORVANTA", "WM1064"), kTable, FALSE},
        {"refused model word, longer", Header("KORVANTA", "wm1064xx"), kTable, FALSE},
        {"model word beside the refused one", Header("KORVANTA", "WM106"), kTable, TRUE},
        {"another maker", Header("OTHERCO", "WM2663"), kTable, FALSE},
        {"a 31-byte file", Header("KORVANTA", "WM2663", 31), kTable, FALSE},
        {"a missing file", {}, kTable, FALSE},
        {"outside the driver and colour folders", Header("KORVANTA", "WM2663"), u"C:\\DATA\\TEST.TBL", FALSE},
    };
    // The cases fix the rule for the header: the maker word matches in either letter case, and a
    // model word that starts with the six characters WM1064, also in either case, is refused.
    // "wm1064xx" therefore fails, while the shorter "WM106" passes.
    for (const Case& c : cases) {
        NeedTable(ROW_WM2663);
        KvSetText(ctx, KT_ColorTableFileName, c.path);
        // An empty vector stands for no file at all, so nothing is written and the path stays
        // missing.
        if (!c.file.empty()) {
            ASSERT_TRUE(KvFilesPut(c.path, c.file.data(), c.file.size()));
        }
        // Clears the messages of earlier cases, so that LastMessage answers for this one.
        KvUiClearLogs();
        EXPECT_EQ(ValidateColorTableFile(nullptr, ctx), c.ok) << c.name;
        std::u16string caption;
        EXPECT_EQ(LastMessage(&caption), c.ok ? u"" : bad) << c.name;
        if (!c.ok) {
            EXPECT_EQ(caption, u"Color table") << c.name;
        }
        // Removes the table, which the case of the missing file would otherwise find from an
        // earlier round.
        KvFilesReset();
    }
}

TEST_F(RoutineTest, ColorTableCheckSkippedWithoutOpening)
{
    struct Case {
        const char* name;
        DWORD row;
        int change;
    } cases[] = {
        {"CAD/TEXT", ROW_WM2663, 1},   {"no raster bit", ROW_WM2663, 2}, {"no colour adjustment", ROW_WM2663, 3},
        {"monochrome", ROW_WM2663, 4}, {"family 15", ROW_SOLVANE, 0},    {"family 19", ROW_PC19, 0},
    };
    // Change 0 leaves the settings of NeedTable as they are, so for families 15 and 19 the printer
    // row alone makes the check pass.
    for (const Case& c : cases) {
        NeedTable(c.row);
        if (c.change == 1) KvSet(ctx, KS_DriverUses, 1);
        if (c.change == 2) KvSetFlag(ctx, OF_RASTER_MODES, FALSE);
        if (c.change == 3) KvSet(ctx, KS_ColorAdjustMode, 3);
        if (c.change == 4) KvSet(ctx, KS_PrintMethod, 1);
        KvFilesClearLog();
        // No table was written, so a check that went on to the file would answer FALSE; the open
        // count confirms that it never got there.
        EXPECT_TRUE(ValidateColorTableFile(nullptr, ctx)) << c.name;
        EXPECT_EQ(KvFilesOpenCount(), 0u) << c.name;
    }
    NeedTable(ROW_WM63);  // family 16 checks monochrome too
    KvSet(ctx, KS_PrintMethod, 1);
    // The table is missing here too, so FALSE shows that this row's check went on to the file
    // although the print method is monochrome.
    EXPECT_FALSE(ValidateColorTableFile(nullptr, ctx));
}

// A family-19 print setting file: header, three inks, the zero end word, and an ICC header behind ink 0 quality 1.
std::vector<BYTE> SettingFile19(bool endWord = true, const char* cls = "prtr")
{
    std::vector<BYTE> b = Header("Korvanta", "wz2275");
    for (int i = 0; i < 3; i++) {
        // Ink entries follow one another from KV_PSF_INK_FIRST. Each starts with a nonzero word,
        // which keeps the list going, and has its name at 36.
        size_t at = KV_PSF_INK_FIRST + (size_t)i * KV_PSF_INK_SIZE;
        b.resize(at + KV_PSF_INK_SIZE, 0);
        Put32(b, at, 1);
        std::memcpy(&b[at + 36], "Ink", 3);
    }
    if (endWord) Put32(b, KV_PSF_INK_FIRST + 3 * KV_PSF_INK_SIZE, 0);
    // The slot index is ink * 37 + quality, in 4-byte words, so ink 0 at quality 1 lies 4 bytes
    // behind KV_PSF_ICC. It holds the file offset of the profile.
    Put32(b, (0 * 37 + 1) * 4 + KV_PSF_ICC, 1024);
    // Growing the file for the profile fills the gap with zeros, and a zero behind the inks would
    // count as the end word. The file without an end word therefore stops short of the profile.
    if (endWord) PutIcc(b, 1024, cls);
    return b;
}

TEST_F(RoutineTest, PrintSettingFileOfFamily19)
{
    std::u16string bad = u"The print setting file cannot be found or an invalid file has been spcified\n"
                         u"Please re-install the print setting file";
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        int method;  // PrintMethod
        WORD inkType;
        BOOL ok;
        WORD inkAfter;
    } cases[] = {
        {"good file", SettingFile19(), 0, 0, TRUE, 0},
        {"ink list without its end word", SettingFile19(false), 0, 0, FALSE, 0},
        {"a monitor profile", SettingFile19(true, "mntr"), 0, 0, FALSE, 0},
        {"ink type beyond the inks", SettingFile19(), 0, 5, TRUE, 0},
        {"monochrome: tone table past the end", SettingFile19(), 1, 0, FALSE, 0},
    };
    // The cases below rest on this colour class, so a change in the device table stops the test
    // here instead of failing each case.
    ASSERT_EQ(GetDeviceInfo(ROW_PC19)->ColorClass, 2);
    for (const Case& c : cases) {
        Open(ROW_PC19);
        KvSetFlag(ctx, OF_Raster, TRUE);
        KvSet(ctx, KS_PrintQuality, 1);
        KvSet(ctx, KS_ColorAdjustMode, 2);
        KvSet(ctx, KS_DriverUses, 0);
        KvSet(ctx, KS_PrintMethod, c.method);
        KvSet(ctx, KS_InkType, c.inkType);
        KvSetText(ctx, KT_IccProfileName, kSetting);
        std::vector<BYTE> file = c.file;
        if (c.inkType == 5) {  // the quality slot of ink 0 is the one read once the ink type is reset
            // The slot of ink 5 lies at 744 behind KV_PSF_ICC and now points far past the end of
            // the file. The case can pass only if the ink type is set back to 0 before the slot is
            // read.
            Put32(file, (5 * 37 + 1) * 4 + KV_PSF_ICC, 0x7FFFFFF0);
        }
        // The table starts 100 bytes before the end of the file, so it is cut off and must be
        // refused.
        if (c.method == 1) Put32(file, (0 * 37 + 1) * 4 + KV_PSF_TONE, (DWORD)file.size() - 100);
        ASSERT_TRUE(KvFilesPut(kSetting, file.data(), file.size()));
        KvUiClearLogs();
        EXPECT_EQ(ValidateICCProfile(nullptr, ctx, FALSE), c.ok) << c.name;
        EXPECT_EQ(LastMessage(), c.ok ? u"" : bad) << c.name;
        // The ink type is compared for accepted files only; a refused one says nothing about it
        // here.
        if (c.ok) {
            EXPECT_EQ(KvGet(ctx, KS_InkType), c.inkAfter) << c.name;
        }
    }
    // A tone table of 512 bytes behind the monochrome slot passes.
    std::vector<BYTE> mono = SettingFile19();
    // Continues with the printer and settings of the last case. The file ends exactly where the
    // table does, at 2048 + 512 = 2560, the smallest size that can pass.
    Put32(mono, (0 * 37 + 1) * 4 + KV_PSF_TONE, 2048);
    mono.resize(2048 + KV_PSF_TONE_BYTES, 0);
    ASSERT_TRUE(KvFilesPut(kSetting, mono.data(), mono.size()));
    KvSet(ctx, KS_PrintMethod, 1);
    KvSet(ctx, KS_InkType, 0);
    EXPECT_TRUE(ValidateICCProfile(nullptr, ctx, FALSE));
}

TEST_F(RoutineTest, ProfilesOfFamilies15And16)
{
    Open(ROW_SOLVANE);
    KvSetFlag(ctx, OF_Raster, TRUE);
    KvSet(ctx, KS_PrintQuality, 0);
    KvSetText(ctx, KT_IccProfileName, kSetting);
    KvFilesClearLog();
    // No file exists yet under this name, so quality 0 must be accepted without a look at it.
    EXPECT_TRUE(ValidateICCProfile(nullptr, ctx, FALSE));  // "Plotter setting": nothing is opened
    EXPECT_EQ(KvFilesOpenCount(), 0u);

    std::vector<BYTE> f15 = Header("KORVANTA", "WM1064-69");
    // Family 15 has one slot for each quality, KV_PSF_SOLVANE_STEP apart; quality 1 is given the
    // offset 512, where the profile header goes.
    Put32(f15, 1 * KV_PSF_SOLVANE_STEP + KV_PSF_SOLVANE_ICC, 512);
    PutIcc(f15, 512, "prtr");
    ASSERT_TRUE(KvFilesPut(kSetting, f15.data(), f15.size()));
    KvSet(ctx, KS_PrintQuality, 1);
    KvSet(ctx, KS_ColorAdjustMode, 2);
    KvSet(ctx, KS_DriverUses, 0);
    EXPECT_TRUE(ValidateICCProfile(nullptr, ctx, FALSE));
    // Overwrites the class in place, so the two files differ in nothing but "prtr" and "mntr".
    PutIcc(f15, 512, "mntr");
    ASSERT_TRUE(KvFilesPut(kSetting, f15.data(), f15.size()));
    KvUiClearLogs();
    EXPECT_FALSE(ValidateICCProfile(nullptr, ctx, FALSE));
    std::u16string caption;
    LastMessage(&caption);
    EXPECT_EQ(caption, u"Print Setting File");

    // Family 16 takes a plain profile, so the ICC header starts at offset 0 with no setting file
    // around it, and the message speaks of a profile.
    Open(ROW_WM63);
    const WCHAR kProfile[] = KV_COLOR_DIRECTORY u"\\TEST.ICM";
    KvSetFlag(ctx, OF_Raster, TRUE);
    KvSet(ctx, KS_ColorAdjustMode, 2);
    KvSet(ctx, KS_DriverUses, 0);
    KvSetText(ctx, KT_IccProfileName, kProfile);
    std::vector<BYTE> icc;
    PutIcc(icc, 0, "prtr");
    ASSERT_TRUE(KvFilesPut(kProfile, icc.data(), icc.size()));
    EXPECT_TRUE(ValidateICCProfile(nullptr, ctx, FALSE));
    PutIcc(icc, 0, "mntr");
    ASSERT_TRUE(KvFilesPut(kProfile, icc.data(), icc.size()));
    KvUiClearLogs();
    EXPECT_FALSE(ValidateICCProfile(nullptr, ctx, FALSE));
    EXPECT_EQ(
        LastMessage(&caption),
        u"The ICC Profile cannot be found or an invalid file has been spcified\nPlease re-install the ICC Profile");
    EXPECT_EQ(caption, u"ICC Profile");
    // ICC numbers are big-endian, so reading them on a little-endian machine needs this byte swap.
    EXPECT_EQ(LongToCharLong(0x11223344u), 0x44332211u);
}

TEST_F(RoutineTest, DefaultColorTableName)
{
    std::u16string dir = KV_DRIVER_VERSION_DIRECTORY u"\\";
    struct Case {
        DWORD row;
        WORD media, ink;
        std::u16string name;
    } cases[] = {
        {ROW_WM2663, 2, 1, dir + u"PSG_GA30.TBL"}, {32, 2, 1, dir + u"PSG_GA20.TBL"},
        {32, 0, 0, dir + u"PMM_GS20.TBL"},         {32, 1, 0, dir + u"PGL_GS20.TBL"},
        {41, 0, 0, dir + u"WM63AXST.TBC"},         {ROW_WM63, 2, 1, dir + u"WM63AXST.TBC"},
    };
    // Media 0, 1 and 2 give PMM, PGL and PSG, ink 0 and 1 give GS and GA, and the last digits
    // follow the printer row. The rows with a .TBC name get the same file for both pairs of media
    // and ink tried.
    for (const Case& c : cases) {
        Open(c.row);
        KvSet(ctx, KS_MediaType, c.media);
        KvSet(ctx, KS_InkType, c.ink);
        MakeColorTableFileName(ctx);
        WCHAR name[MAX_PATH];
        KvGetText(ctx, KT_ColorTableFileName, name, MAX_PATH);
        EXPECT_EQ(std::u16string(name), c.name) << c.row;
    }
    // When the driver's folder can't be asked for, the name is stored without a folder. The
    // context is still that of the last case, ROW_WM63.
    KvSpoolerFailGetPrinterDriver(ERROR_INVALID_HANDLE);
    MakeColorTableFileName(ctx);
    WCHAR name[MAX_PATH];
    KvGetText(ctx, KT_ColorTableFileName, name, MAX_PATH);
    EXPECT_EQ(std::u16string(name), u"WM63AXST.TBC");
    // The failure stays set until it is cleared, and the next step needs the folder again.
    KvSpoolerFailGetPrinterDriver(0);
    // The drive's 3 characters, 246 and a backslash make 250; a 12-character name such as
    // PSG_GA30.TBL brings that to 262, more than MAX_PATH, 260, can hold.
    std::u16string longPath = u"C:\\" + std::u16string(246, u'D') + u"\\KVRD.DLL";  // a 250-character folder
    Open(ROW_WM2663);
    KvSpoolerSetDriverFiles(kPrinterName, longPath.c_str(), nullptr, nullptr, nullptr);
    // With an old name in place, a length of 0 proves that the field was emptied and not just left
    // alone.
    KvSetText(ctx, KT_ColorTableFileName, u"OLD.TBL");
    MakeColorTableFileName(ctx);
    EXPECT_EQ(KvGetText(ctx, KT_ColorTableFileName, name, MAX_PATH), 0u);  // never a cut name
}

TEST_F(RoutineTest, HeaderTexts)
{
    NeedTable(ROW_WM2663);
    std::vector<BYTE> file = Header("KORVANTA", "WM2663", 200);
    std::memcpy(&file[64], "PhotoGloss paper", 16);
    // Fills all 32 bytes of the ink text and leaves no terminator inside them, so the reader has
    // to stop by length.
    std::memcpy(&file[128], "GA inks of thirty-two characters", 32);
    ASSERT_TRUE(KvFilesPut(kTable, file.data(), file.size()));
    WCHAR text[64];
    EXPECT_TRUE(GetTypeFromColorTableFile(ctx, KV_TABLE_MEDIA_TEXT, text, 64));
    EXPECT_EQ(std::u16string(text), u"PhotoGloss paper");
    EXPECT_TRUE(GetTypeFromColorTableFile(ctx, KV_TABLE_INK_TEXT, text, 64));
    EXPECT_EQ(std::u16string(text), u"GA inks of thirty-two characters");
    // A short buffer still counts as success: five characters and the terminator.
    WCHAR small[6];
    EXPECT_TRUE(GetTypeFromColorTableFile(ctx, KV_TABLE_INK_TEXT, small, 6));
    EXPECT_EQ(std::u16string(small), u"GA in");
    file.resize(100);
    ASSERT_TRUE(KvFilesPut(kTable, file.data(), file.size()));
    EXPECT_FALSE(GetTypeFromColorTableFile(ctx, KV_TABLE_MEDIA_TEXT, text, 64));  // 64 bytes are not there

    // The header text is converted with the ANSI code page; 932 has two-byte characters, which the
    // 32-byte limit can split.
    ASSERT_TRUE(KvSetAnsiCodePage(932));
    std::vector<BYTE> sjis(200, 0);
    std::memset(&sjis[64], 'A', 31);
    sjis[64 + 31] = 0x82;  // a lead byte whose trail byte would be the 33rd
    sjis[64 + 32] = 0xA0;
    ASSERT_TRUE(KvFilesPut(kTable, sjis.data(), sjis.size()));
    EXPECT_TRUE(GetTypeFromColorTableFile(ctx, KV_TABLE_MEDIA_TEXT, text, 64));
    // The lead byte at 95 is the 32nd of the text and its trail byte falls outside, so the half
    // character is dropped and 31 letters remain.
    EXPECT_EQ(std::u16string(text), std::u16string(31, u'A'));
}

TEST_F(RoutineTest, ColourSwatch)
{
    HDC dc = CreateCompatibleDC(nullptr);
    DRAWITEMSTRUCT dis = {};
    dis.hDC = dc;
    dis.rcItem = {0, 0, 40, 14};
    // The draw log keeps earlier entries, so counts and indexes are taken from this starting
    // point.
    LONG first = KvUiDrawCount();
    DrawPenColor(&dis, RGB(10, 20, 30));
    ASSERT_EQ(KvUiDrawCount() - first, 2);
    KVUI_DRAWOP fill, frame;
    KvUiDrawEntry(first, &fill);
    KvUiDrawEntry(first + 1, &frame);
    EXPECT_EQ(fill.op, (DWORD)KV_DRAW_FILLRECT);
    EXPECT_EQ(fill.color, RGB(10, 20, 30));
    EXPECT_EQ(frame.op, (DWORD)KV_DRAW_FRAMERECT);
    EXPECT_EQ(frame.color, 0u);
    EXPECT_EQ(frame.rc.right, 40);
    first = KvUiDrawCount();
    // With KV_COLOR_OFF set the colour is not shown: the swatch is filled white and two diagonal
    // lines are added, which makes four operations instead of two.
    DrawPenColor(&dis, KV_COLOR_OFF | RGB(10, 20, 30));
    ASSERT_EQ(KvUiDrawCount() - first, 4);
    KVUI_DRAWOP ops[4];
    for (int i = 0; i < 4; i++) KvUiDrawEntry(first + i, &ops[i]);
    EXPECT_EQ(ops[0].color, 0xFFFFFFu);
    EXPECT_EQ(ops[2].op, (DWORD)KV_DRAW_LINE);
    EXPECT_EQ(ops[2].rc.left, 0);
    // The rectangle's right and bottom edges lie outside it, so the lines reach 14 - 1 = 13 and 40
    // - 1 = 39.
    EXPECT_EQ(ops[2].rc.bottom, 13);
    EXPECT_EQ(ops[3].op, (DWORD)KV_DRAW_LINE);
    EXPECT_EQ(ops[3].rc.left, 39);
    DeleteDC(dc);
    // Counted after DeleteDC, so brushes or pens left over from either drawing would show.
    EXPECT_EQ(KvGdiLive(), 0);
}

INT_PTR PlainProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The items of a list as their item data.
std::vector<LPARAM> Data(HWND d, WORD id)
{
    std::vector<LPARAM> out;
    for (LONG i = 0; i < KvUiItemCount(d, id); i++) out.push_back(KvUiItemData(d, id, i));
    return out;
}

TEST_F(RoutineTest, ResolutionList)
{
    struct Case {
        DWORD row;
        WORD dialog, list;
        SHORT dpi;
        std::vector<LPARAM> items;
        LONG selection;
    } cases[] = {
        {ROW_PEN, IDD_OPTIONS, IDC_RESOLUTION_PRG, 254, {254, 508, 1016, 2540}, 0},
        {ROW_PEN, IDD_OPTIONS, IDC_RESOLUTION_PRG, 1016, {254, 508, 1016, 2540}, 2},
        {ROW_PEN, IDD_OPTIONS, IDC_RESOLUTION_PRG, 777, {254, 508, 1016, 2540}, 0},
        {ROW_PENLESS, IDD_OPTIONS_PENLESS, IDC_RESOLUTION, 0, {}, 0},
    };
    // A resolution of 0 keeps the one the printer row came with. The value 777 is not in the list,
    // and the first item is selected for it.
    for (const Case& c : cases) {
        Open(c.row);
        if (c.dpi) KvSet(ctx, KS_dmPrintQuality, c.dpi);
        std::vector<LPARAM> items;
        LONG selection = -1;
        // These start at values the checks below reject or rarely meet; other in particular stays
        // TRUE, and so fails, when the script never runs.
        BOOL enabled = FALSE, other = TRUE;
        DWORD expectedClass = GetValidResolutionFlag(&block->committedDevmode);
        scripts.OnDialog(c.dialog, [&](HWND d) {
            InitializeResolution(d, ctx);
            items = Data(d, c.list);
            selection = KvUiSelection(d, c.list);
            enabled = KvUiEnabled(d, c.list);
            // The dialogs can offer two resolution lists; after the routine has run, the one not
            // used must be gone from the window.
            other = KvUiExists(d, c.list == IDC_RESOLUTION ? IDC_RESOLUTION_PRG : IDC_RESOLUTION);
        });
        DialogBoxParamW(ghInstance, MAKEINTRESOURCEW(c.dialog), nullptr, PlainProc, 0);
        if (!c.items.empty()) {
            EXPECT_EQ(items, c.items) << c.row << " " << c.dpi;
        } else {
            LONG rows = 0;
            // Where a case names no items, the expected number is the count of table rows in the
            // printer's resolution class.
            for (DWORD i = 0; i <= KV_RESO_ROWS; i++) rows += ResoTable[i].Class == expectedClass;
            EXPECT_EQ((LONG)items.size(), rows);
            EXPECT_GT(rows, 0);
        }
        EXPECT_EQ(selection, c.selection) << c.row << " " << c.dpi;
        // A list with a single item leaves nothing to choose and is disabled.
        EXPECT_EQ(enabled, items.size() != 1);
        EXPECT_FALSE(other);
    }
}

TEST_F(RoutineTest, ApplyCommitsOrRefuses)
{
    NeedTable(ROW_WM2663);
    std::vector<BYTE> good = Header("KORVANTA", "WM2663");
    ASSERT_TRUE(KvFilesPut(kTable, good.data(), good.size()));
    // The edits need a record of their own: were the context still on the committed one, a refused
    // apply would have changed it already.
    std::memcpy(&block->workingDevmode, &block->committedDevmode, sizeof(DRIVERDEVMODE));
    block->pCurDevmode = &block->workingDevmode;
    SyncPageContext(block);
    KvSet(ctx, KS_Scale, 222);
    scripts.OnDialog(IDD_ABOUT, [&](HWND d) {
        // PageApply answers TRUE whether it commits or refuses; the verdict is the dialog's
        // DWL_MSGRESULT, which the property sheet reads.
        EXPECT_TRUE(PageApply(d, ctx));
        EXPECT_EQ(GetWindowLongW(d, DWL_MSGRESULT), PSNRET_NOERROR);
        EXPECT_EQ(block->committedDevmode.dmExtra.Scale, 222);
        KvSet(ctx, KS_Scale, 333);
        // With the table missing the colour table check fails, so 333 stays in the working record
        // and the committed scale remains 222.
        KvFilesSetMissing(kTable);
        EXPECT_TRUE(PageApply(d, ctx));
        EXPECT_EQ(GetWindowLongW(d, DWL_MSGRESULT), PSNRET_INVALID);
        EXPECT_EQ(block->committedDevmode.dmExtra.Scale, 222);
    });
    DialogBoxParamW(ghInstance, MAKEINTRESOURCEW(IDD_ABOUT), nullptr, PlainProc, 0);
    // The single box belongs to the refused apply; the successful one shows none.
    EXPECT_EQ(KvUiMessageBoxCount(), 1);
}

TEST_F(RoutineTest, ValidationMessageSelectsAndFocusesTheEdit)
{
    scripts.OnDialog(IDD_USER_PAPER, [&](HWND d) {
        SetDlgItemTextW(d, IDC_MEDIA_NAME, u"Roll 1");
        // Takes the caption and text as string ids and then the edit to return to. "Roll 1" has
        // six characters, so the whole text is selected as 0 to 6, ready to be typed over.
        ValidationMessage(d, ctx, IDS_MEDIA_NAME, IDS_MEDIA_NAME_TAKEN, IDC_MEDIA_NAME);
        LONG s = -1, e = -1;
        KvUiSelectedRange(d, IDC_MEDIA_NAME, &s, &e);
        EXPECT_EQ(s, 0);
        EXPECT_EQ(e, 6);
        EXPECT_EQ(KvUiFocus(d), IDC_MEDIA_NAME);
    });
    DialogBoxParamW(ghInstance, MAKEINTRESOURCEW(IDD_USER_PAPER), nullptr, PlainProc, 0);
    std::u16string caption;
    EXPECT_EQ(LastMessage(&caption), u"The same medium name already exists");
    EXPECT_EQ(caption, u"Media Name");
    EXPECT_TRUE(ValidatePaperSize(nullptr, ctx));
}

}  // namespace
