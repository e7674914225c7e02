// The settings accessor: a second layout written for the test (the NT record
// with the paper source coded 1-7 and the application 1/2 as the 16-bit
// record codes them, and an id map for two controls and one string) gives the
// page routines the same lists, selections and answers in NT codes as the NT
// layout; bounded texts, clamped counts and entries of the NT layout.
#include <gtest/gtest.h>

#include "lib/filters.h"
#include "platform/nt/ui_resources.h"
#include "platform/nt/ui_windows.h"
#include "tests/ui/ui_support.h"
#include "ui/colortable.h"
#include "ui/layout.h"
#include "ui/resolution.h"
#include "ui/resource_ids.h"
#include "ui/settingfile.h"

namespace {

// Ids of the test layout's own dialog, controls and message; the page routines ask for the NT ids
// and reach these through kTestMap.
constexpr WORD kTestDialog = 9301;
constexpr WORD kTestList = 620, kTestLabel = 621;
constexpr WORD kTestMessage = 9422;

const KVRES_CONTROL kControls[] = {
    {kTestLabel, KV_CLASS_STATIC, WS_VISIBLE, u"Resolution:", 8, 8, 80, 12},
    {kTestList, KV_CLASS_COMBOBOX, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr, 90, 8, 150, 100},
};
const KVRES_DIALOG kDialogs[] = {{kTestDialog, u"Test layout", 260, 120, kControls, 2}};
const KVRES_STRING kStrings[] = {{kTestMessage, u"Test: the colour table is refused"}};
// Each table is followed by its entry count, so a string or dialog added above needs its count
// raised here.
const KVRES_DIRECTORY kDirectory = {kStrings, 1, kDialogs, 1, nullptr, 0, nullptr, 0};
KvResourcesAutoRegister g_resources(&kDirectory);

// Paper sources as the 16-bit record codes them.
const WORD kSources16[][2] = {{1, SOURCE_ROLL},  {2, SOURCE_CUT},  {3, SOURCE_PLOTTER}, {4, SOURCE_AROLL},
                              {5, SOURCE_BROLL}, {6, SOURCE_AUTO}, {7, SOURCE_TAKEUP}};

// Turns a record code into the NT code. Source 7 becomes SOURCE_TAKEUP and application 2 becomes
// 1; a source code outside the table gives 0, and other settings pass unchanged.
LONG ToNt(int setting, LONG v)
{
    if (setting == KS_PaperSource) {
        for (auto& s : kSources16) {
            if (s[0] == v) return s[1];
        }
        return 0;
    }
    if (setting == KS_DriverUses) return v - 1;
    return v;
}

// The inverse of ToNt, searching the same table by its second column, so the seven sources and
// both applications survive a round trip. An unknown source gives 0.
LONG FromNt(int setting, LONG v)
{
    if (setting == KS_PaperSource) {
        for (auto& s : kSources16) {
            if (s[1] == v) return s[0];
        }
        return 0;
    }
    if (setting == KS_DriverUses) return v + 1;
    return v;
}

const KV_IDPAIR kPairs[] = {
    {KV_ID_CONTROL, IDC_RESOLUTION, kTestList},
    {KV_ID_CONTROL, IDC_RESOLUTION_LABEL, kTestLabel},
    {KV_ID_STRING, IDS_BAD_COLOR_TABLE, kTestMessage},
};
// The count must match kPairs. An id without a pair comes back as it is, as CodesReadInNtTerms
// shows with IDS_COLOR_TABLE.
const KV_IDMAP kTestMap = {kPairs, 3};

// Starts from a copy of NtLayout, so the record size and everything else stay the NT ones and just
// the two code conversions differ. A difference in a page routine's result then comes from the
// codes or the id map.
KV_LAYOUT TestLayout()
{
    KV_LAYOUT l = NtLayout;
    l.ToNt = ToNt;
    l.FromNt = FromNt;
    return l;
}

INT_PTR PlainProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The selection starts at -2, which neither an item index nor the usual -1 for "no selection" can
// equal, so a script that never ran shows up.
struct Listed {
    std::vector<std::u16string> texts;
    std::vector<LPARAM> data;
    LONG selection = -2;
    BOOL enabled = FALSE;
};

// Runs InitializeResolution inside a real dialog and copies the list out. The script is registered
// before DialogBoxParamW, which blocks until the dialog ends, and it reads the list while the
// window still exists.
Listed ListOf(UiScripts& scripts, WORD dialog, WORD list, KV_PAGECTX* ctx)
{
    Listed out;
    scripts.OnDialog(dialog, [&](HWND d) {
        InitializeResolution(d, ctx);
        for (LONG i = 0; i < KvUiItemCount(d, list); i++) {
            out.texts.push_back(UiItem(d, list, i));
            out.data.push_back(KvUiItemData(d, list, i));
        }
        out.selection = KvUiSelection(d, list);
        out.enabled = KvUiEnabled(d, list);
    });
    DialogBoxParamW(ghInstance, MAKEINTRESOURCEW(dialog), nullptr, PlainProc, 0);
    return out;
}

// The context named test points at recoded and layout, which are members so that they live as long
// as the context does.
struct LayoutTest : UiTest {
    DocumentUiData* block = nullptr;
    DRIVERDEVMODE recoded;
    KV_LAYOUT layout;
    KV_PAGECTX test;
    // May be called again within one test: the old block ends before its printer is closed, and
    // both go before the spooler is reset. If no block comes back, the ASSERT leaves before Recode
    // would use it.
    void Open(DWORD row)
    {
        if (block) EndUiData(block);
        if (printer) ClosePrinter(printer);
        KvSpoolerReset();
        Install(row);
        block = FillUiData(printer, nullptr);
        ASSERT_NE(block, nullptr);
        Recode();
    }
    // The same settings in the test layout's codes.
    void Recode()
    {
        // This is a copy, so a later change to committedDevmode reaches the test context only
        // after another Recode.
        recoded = block->committedDevmode;
        layout = TestLayout();
        test = block->ctx;
        // Neither record pointer leads back to the block, so writes through test leave the NT
        // record alone.
        test.pRecord = &recoded;
        test.pCommitted = nullptr;
        test.pLayout = &layout;
        test.pIdMap = &kTestMap;
        // The copied record still holds NT codes. Reading through nt and writing through test
        // converts them; without this, application 0 would be read by ToNt as -1.
        KV_PAGECTX nt = block->ctx;
        KvSet(&test, KS_PaperSource, KvGet(&nt, KS_PaperSource));
        KvSet(&test, KS_DriverUses, KvGet(&nt, KS_DriverUses));
    }
    void TearDown() override
    {
        if (block) EndUiData(block);
        UiTest::TearDown();
    }
};

TEST_F(LayoutTest, CodesReadInNtTerms)
{
    Open(ROW_WM2663);
    EXPECT_EQ(KvGet(&test, KS_PaperSource), KvGet(&block->ctx, KS_PaperSource));
    EXPECT_EQ(KvGet(&test, KS_DriverUses), KvGet(&block->ctx, KS_DriverUses));
    // Both values go in as NT codes; the raw fields then hold 7 and 2, and reading through the
    // accessor gives the NT codes back.
    KvSet(&test, KS_PaperSource, SOURCE_TAKEUP);
    KvSet(&test, KS_DriverUses, 1);
    EXPECT_EQ(recoded.dmExtra.PaperSource, 7);  // as the 16-bit record holds them
    EXPECT_EQ(recoded.dmExtra.DriverUses, 2);
    EXPECT_EQ(KvGet(&test, KS_PaperSource), SOURCE_TAKEUP);
    EXPECT_EQ(KvCtl(&test, IDC_RESOLUTION), kTestList);
    EXPECT_EQ(KvCtl(&block->ctx, IDC_RESOLUTION), IDC_RESOLUTION);  // the NT map is the identity
    EXPECT_EQ(KvStr(&test, IDS_COLOR_TABLE), IDS_COLOR_TABLE);
}

TEST_F(LayoutTest, ResolutionListIsTheSameOverBothLayouts)
{
    // Zero leaves the resolution the printer row came with; 600 is written into the record.
    for (SHORT dpi : {(SHORT)0, (SHORT)600}) {
        Open(ROW_PENLESS);
        if (dpi) {
            block->committedDevmode.dmPublic.dmPrintQuality = dpi;
            // The resolution was written past the test context, so its copy has to be made again.
            Recode();
        }
        Listed nt = ListOf(scripts, IDD_OPTIONS_PENLESS, IDC_RESOLUTION, &block->ctx);
        // The routine asks for IDC_RESOLUTION both times; here the id map leads it to kTestList in
        // the test's own dialog.
        Listed other = ListOf(scripts, kTestDialog, kTestList, &test);
        // Two empty lists would compare equal, so the NT list must have items for the comparison
        // to mean anything.
        ASSERT_FALSE(nt.texts.empty());
        EXPECT_EQ(other.texts, nt.texts);
        EXPECT_EQ(other.data, nt.data);
        EXPECT_EQ(other.selection, nt.selection);
        EXPECT_EQ(other.enabled, nt.enabled);
    }
}

TEST_F(LayoutTest, ColorTableCheckIsTheSameOverBothLayouts)
{
    const WCHAR kTable[] = KV_DRIVER_VERSION_DIRECTORY u"\\TEST.TBL";
    // A 32-byte header with the maker's word at 0 and the model word at 16, the rest zero; the two
    // files differ just in the model word.
    BYTE good[32] = "KORVANTA";
    std::memcpy(good + 16, "WM2663", 6);
    BYTE bad[32] = "KORVANTA";
    std::memcpy(bad + 16, "WM1064", 6);
    for (const BYTE* file : {good, bad}) {
        Open(ROW_WM2663);
        // These settings together make the check open the file: raster output, application 0,
        // colour adjustment 1 and colour printing. They are set on the block first, because Recode
        // copies them across.
        KvSetFlag(&block->ctx, OF_Raster, TRUE);
        KvSet(&block->ctx, KS_DriverUses, 0);
        KvSet(&block->ctx, KS_ColorAdjustMode, 1);
        KvSet(&block->ctx, KS_PrintMethod, 0);
        KvSetText(&block->ctx, KT_ColorTableFileName, kTable);
        Recode();
        EXPECT_EQ(recoded.dmExtra.DriverUses, 1);  // "PHOTO/CG" in the test layout's code
        ASSERT_TRUE(KvFilesPut(kTable, file, 32));
        KvUiClearLogs();
        BOOL nt = ValidateColorTableFile(nullptr, &block->ctx);
        BOOL other = ValidateColorTableFile(nullptr, &test);
        EXPECT_EQ(other, nt);
        // Compares addresses, which works because the loop's pointers are those of the two arrays.
        EXPECT_EQ(nt, file == good);
        std::vector<KVUI_MSGBOX> m = MessageBoxes();
        if (file == bad) {
            // One box for each call, in call order: m[0] is the NT layout's and m[1] the test
            // layout's. The text id is in kTestMap, while the caption has no pair and stays the
            // same.
            ASSERT_EQ(m.size(), 2u);
            EXPECT_EQ(std::u16string(m[1].text), u"Test: the colour table is refused");
            EXPECT_EQ(std::u16string(m[1].caption), std::u16string(m[0].caption));
        } else {
            EXPECT_TRUE(m.empty());
        }
    }
    Open(ROW_WM2663);  // CAD/TEXT skips the check in both layouts
    KvSetFlag(&block->ctx, OF_Raster, TRUE);
    KvSet(&block->ctx, KS_DriverUses, 1);
    KvSet(&block->ctx, KS_ColorAdjustMode, 1);
    Recode();
    EXPECT_EQ(recoded.dmExtra.DriverUses, 2);
    // No file was written for this case, so TRUE with an open count of zero shows that the check
    // ended before it looked for one.
    KvFilesClearLog();
    EXPECT_TRUE(ValidateColorTableFile(nullptr, &test));
    EXPECT_EQ(KvFilesOpenCount(), 0u);
}

TEST_F(LayoutTest, TextsAreBoundedByTheirFields)
{
    Open(ROW_PEN);
    KV_PAGECTX* ctx = &block->ctx;
    // A field of CCHFORMNAME characters keeps one for the terminator, so the first text just fits
    // and the second is one too long.
    std::u16string fits(CCHFORMNAME - 1, u'x'), tooLong(CCHFORMNAME, u'y');
    EXPECT_TRUE(KvSetText(ctx, KT_FormName, fits.c_str()));
    EXPECT_FALSE(KvSetText(ctx, KT_FormName, tooLong.c_str()));
    WCHAR buf[64];
    EXPECT_EQ(KvGetText(ctx, KT_FormName, buf, 64), (DWORD)fits.size());
    EXPECT_EQ(std::u16string(buf), fits);  // left as it was
    // The return value is the full length of the stored text, even when the buffer cuts it: room
    // for 4 gives three characters and the terminator.
    EXPECT_EQ(KvGetText(ctx, KT_FormName, buf, 4), (DWORD)fits.size());
    EXPECT_EQ(std::u16string(buf), u"xxx");
    for (WCHAR& c : block->pCurDevmode->dmExtra.InkTypeName) c = u'z';  // a field without its terminator
    EXPECT_EQ(KvGetText(ctx, KT_InkTypeName, buf, 64), (DWORD)KV_INK_NAME_CHARS - 1);
    KvClearText(ctx, KT_InkTypeName);
    EXPECT_EQ(KvGetText(ctx, KT_InkTypeName, buf, 64), 0u);
}

TEST_F(LayoutTest, EntriesAndCountsStayInTheirTables)
{
    Open(ROW_PEN);
    KV_PAGECTX* ctx = &block->ctx;
    // A count beyond the table, as a damaged record may hold, is read as KV_MAX_PENS, so a loop
    // over the pens stays within the entries.
    block->pCurDevmode->dmExtra.PenCount = 200;
    EXPECT_EQ(KvPenCount(ctx), KV_MAX_PENS);
    PENENTRY pen = {3, RGB(1, 2, 3), 10, 50, 0, 0};
    // Index 63 is the last pen and 64 the first refused; the papers, curves, colours and scales
    // below are tried at their limits in the same way.
    EXPECT_TRUE(KvSetPen(ctx, 63, &pen));
    EXPECT_FALSE(KvSetPen(ctx, 64, &pen));
    PENENTRY back;
    EXPECT_TRUE(KvGetPen(ctx, 63, &back));
    EXPECT_EQ(back.Width, 50);
    USERPAPER app = {u"From the application", 1000, 2000};
    EXPECT_TRUE(KvSetUserPaper(ctx, KV_USER_APP, &app));
    EXPECT_EQ(block->pCurDevmode->dmExtra.AppPaperSize.Length, 2000);
    EXPECT_FALSE(KvSetUserPaper(ctx, KV_USER_APP + 1, &app));
    BYTE curve[KV_TONE_POINTS] = {0, 255, 255, 7};
    EXPECT_TRUE(KvSetToneCurve(ctx, 3, curve));
    EXPECT_FALSE(KvSetToneCurve(ctx, 4, curve));
    EXPECT_EQ(block->pCurDevmode->dmExtra.ColorDetail[3][3], 7);
    COLORREF custom[16] = {1, 2, 3};
    EXPECT_TRUE(KvSetCustomColors(ctx, KV_CUSTOM_CUTLINE, custom));
    EXPECT_EQ(block->pCurDevmode->dmExtra.CutLineCustColors[2], 3u);
    EXPECT_FALSE(KvSetCustomColors(ctx, 2, custom));
    // Past the last index, 3, a read answers 0 and a write is refused.
    EXPECT_EQ(KvGet(ctx, KS_LineScale, 4), 0);
    EXPECT_FALSE(KvSet(ctx, KS_LineScale, 1, 4));
    // Taken as an unsigned 16-bit number, -819 would come back as 64717.
    KvSet(ctx, KS_LineScale, -819, 3);
    EXPECT_EQ(KvGet(ctx, KS_LineScale, 3), -819);  // signed fields read signed
    EXPECT_TRUE(KvFlag(ctx, 0) == FALSE);
    KvSetFlag(ctx, OF_Priority, TRUE);
    EXPECT_TRUE(KvFlag(ctx, OF_Priority | OF_HPGL2));
}

TEST_F(LayoutTest, BackupRestoreAndCommit)
{
    Open(ROW_PEN);
    std::memcpy(&block->workingDevmode, &block->committedDevmode, sizeof(DRIVERDEVMODE));
    block->pCurDevmode = &block->workingDevmode;
    // The context still points at the former record until it is synchronised, so this must follow
    // each change of pCurDevmode.
    SyncPageContext(block);
    KV_PAGECTX* ctx = &block->ctx;
    std::vector<BYTE> save(ctx->pLayout->recordSize);
    KvBackup(ctx, save.data());
    KvSet(ctx, KS_Scale, 77);
    KvRestore(ctx, save.data());
    // The working record began as a copy of the committed one, so the committed scale is what the
    // restore must bring back after 77.
    EXPECT_EQ(KvGet(ctx, KS_Scale), block->committedDevmode.dmExtra.Scale);
    KvSet(ctx, KS_Scale, 88);
    KvCommit(ctx);
    EXPECT_EQ(block->committedDevmode.dmExtra.Scale, 88);
    KvGetDefaults(ctx, DEFGROUP_OPTIONS);
    // The defaults go into the working record, the one the context edits.
    EXPECT_EQ(KvGet(ctx, KS_Scale), 100);
    EXPECT_EQ(KvFormClass(ctx), GetValidFormFlag(&block->workingDevmode));
    EXPECT_EQ(KvDeviceInfo(ctx), GetDeviceInfo(ROW_PEN));
}

}  // namespace

namespace {

// Reads up to 65536 bytes. A negative result gives an empty string, which the caller rejects for
// the NT file before it compares the two.
std::string Bytes(const WCHAR* path)
{
    std::string out(1 << 16, '\0');
    LONG n = KvFilesGet(path, out.data(), out.size());
    out.resize(n < 0 ? 0 : (size_t)n);
    return out;
}

TEST_F(LayoutTest, SettingFilesAreTheSameOverBothLayouts)
{
    const WCHAR kNt[] = u"C:\\WINDOWS\\system32\\nt.kvt";
    const WCHAR kTest[] = u"C:\\WINDOWS\\system32\\test.kvt";
    for (DWORD row : {0u, 22u, (DWORD)ROW_PC19, (DWORD)ROW_JAPANESE, (DWORD)ROW_PENLESS}) {
        SCOPED_TRACE(row);
        Open(row);
        // The first file is written from the NT record directly, the second through the accessor
        // from recoded values; equal bytes mean that the file carries NT codes either way.
        ASSERT_TRUE(SaveConfigurationFile(&block->committedDevmode, kNt));
        ASSERT_TRUE(SaveSettingsFile(&test, kTest, &NtSettingDialect));
        const std::string nt = Bytes(kNt);
        EXPECT_FALSE(nt.empty());
        EXPECT_EQ(Bytes(kTest), nt);
        // read back through the test layout: its own codes again
        const WORD feed = GetDeviceInfo(row)->PaperFeedClass;
        const LONG source = KvGet(&test, KS_PaperSource);
        // Moves the source to a value that differs from the saved one, so the load has to bring it
        // back rather than find it there. Feed classes 0 and 2 keep theirs.
        if (feed != 0 && feed != 2) KvSet(&test, KS_PaperSource, SOURCE_AUTO == source ? SOURCE_ROLL : SOURCE_AUTO);
        ASSERT_TRUE(LoadSettingsFile(&test, kNt, &NtSettingDialect));
        // Reads the record the file was saved from, as the reference for the loaded source.
        KV_PAGECTX nt2 = block->ctx;
        nt2.pRecord = &block->committedDevmode;
        EXPECT_EQ(KvGet(&test, KS_PaperSource), KvGet(&nt2, KS_PaperSource));
        KvFilesReset();
    }
}

}  // namespace
