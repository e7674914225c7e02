// Sheet assembly: the tabs of every kind of model, the document calls with
// and without a sheet, what goes out to the caller's record and what does
// not, the printer sheet's printer properties and its About page, and two
// document sheets in two threads at once.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "lib/validate.h"
#include "platform/nt/ui_strings.h"
#include "platform/nt/ui_windows.h"
#include "platform/nt/version.h"
#include "tests/ui/ui_support.h"
#include "ui/layout.h"
#include "ui/resource_ids.h"
#include "ui/sheets.h"

namespace {

// Runs the document and printer entry points against scripted sheets. A script is queued with
// OnSheet before the call, runs with the sheet's window while the call is under way, inspects or
// edits the sheet and closes it with OK or Cancel; the test then checks the answer and the output.
// Output goes to a buffer filled with a guard byte, which shows both what was written and what was
// left alone. Merged supplies the expected record for calls that open no sheet, and BlockOf gives
// scripts access to the block behind the pages.
constexpr BYTE kGuard = 0xAB;
// DM_PROMPT opens the sheet and DM_COPY has its result written out; most sheet tests need both.
constexpr DWORD kPromptCopy = DM_PROMPT | DM_COPY;

struct SheetsTest : UiTest {
    // 64 bytes longer than a full record, so that a write past its end lands on guard bytes.
    std::vector<BYTE> out = std::vector<BYTE>(KV_DRIVERDEVMODE_SIZE + 64, kGuard);
    DEVMODEW* Out() { return (DEVMODEW*)out.data(); }
    // Checks from the given offset to the end: 0 means nothing was written at all,
    // KV_DRIVERDEVMODE_SIZE means nothing went past a full record.
    bool Untouched(size_t from = 0)
    {
        for (size_t i = from; i < out.size(); i++) {
            if (out[i] != kGuard) return false;
        }
        return true;
    }
    LONG Document(HANDLE h, DEVMODEW* in, DWORD mode)
    {
        return DrvDocumentProperties(nullptr, h, kPrinterName, Out(), in, mode);
    }
};

// The block of a sheet, reached as its pages reach it.
DocumentUiData* BlockOf(HWND sheet)
{
    // Needs an open sheet, so it is called only from inside a script; the pointer must not be kept
    // after the sheet closes.
    return (DocumentUiData*)GetWindowLongW(KvUiPage(sheet, KvUiCurrentTab(sheet)), DWL_USER);
}

// The committed record of a call without a sheet, made by the library's own
// calls: the defaults, the printer's stored record, then the caller's.
DRIVERDEVMODE Merged(DWORD row, const DEVMODEW* in, const DEVMODEW* stored = nullptr)
{
    DRIVERDEVMODE dm = DefaultRecord(row, DeviceName_Info[row].ModelName);
    PPDDATA* ppd = PpdCreate(kDataFile, DeviceName_Info[row].ModelName);
    ValidateSetDevMode(&dm, stored, stored ? stored->dmSize + stored->dmDriverExtra : 0, ppd);
    // Applied last, so the caller's valid fields win over the stored ones.
    ValidateSetDevMode(&dm, in, in ? in->dmSize + in->dmDriverExtra : 0, ppd);
    PpdDelete(ppd);
    return dm;
}

TEST_F(SheetsTest, TabsPerModel)
{
    // An empty template list means that only the tab names are compared for that row.
    struct Case {
        DWORD row;
        std::vector<std::u16string> tabs;
        std::vector<WORD> templates;
    } cases[] = {
        {ROW_PEN, {u"Paper", u"Options"}, {3000, 3001}},
        {ROW_CUTTER, {u"Paper", u"Options"}, {}},
        {ROW_PC19, {u"Paper", u"Options", u"Cut", u"Graphics", u"Color adjustment"}, {3200, 3410, 3411, 3412, 3505}},
        {ROW_TIFF, {u"Paper", u"Graphics", u"Color adjustment"}, {3309, 3405, 3500}},
        {ROW_SOLVANE, {u"Paper", u"Options", u"Graphics", u"Color adjustment"}, {3200, 3207, 3402, 3503}},
        {ROW_JAPANESE, {u"用紙", u"ｵﾌﾟｼｮﾝ", u"Graphics", u"Color adjustment"}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        WCHAR name[32];
        // Each row gets a printer of its own, such as "Row 9" for the cutter, so no settings carry
        // over from the pass before.
        wsprintfW(name, u"Row %d", (int)c.row);
        HANDLE h = InstallPrinter(name, c.row);
        std::vector<std::u16string> tabs;
        std::vector<WORD> templates;
        // The lists are filled while DrvDocumentProperties runs and compared after it returns.
        scripts.OnSheet([&](HWND s) {
            tabs = Tabs(s);
            for (LONG i = 0; i < KvUiTabCount(s); i++) {
                // Each page is brought to the front before its template is read, which also checks
                // that every tab can be opened.
                EXPECT_TRUE(KvUiSelectTab(s, i));
                templates.push_back(KvUiTemplate(KvUiPage(s, i)));
            }
            KvUiCancel(s);
        });
        EXPECT_EQ(DrvDocumentProperties(nullptr, h, name, Out(), nullptr, kPromptCopy), IDCANCEL) << c.row;
        EXPECT_EQ(tabs, c.tabs) << c.row;
        if (!c.templates.empty()) {
            EXPECT_EQ(templates, c.templates) << c.row;
        }
        ClosePrinter(h);
        n++;
    }
    EXPECT_EQ(n, 6);
}

TEST_F(SheetsTest, AdvancedCallShowsNoPaperPage)
{
    std::vector<std::u16string> tabs;
    scripts.OnSheet([&](HWND s) {
        tabs = Tabs(s);
        KvUiOk(s);
    });
    // The pen model has Paper and Options in a document sheet; here only Options may remain. OK is
    // answered with 1.
    EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, printer, kPrinterName, Out(), nullptr), 1);
    EXPECT_EQ(tabs, std::vector<std::u16string>{u"Options"});
    // Without an output record the call only reports the size needed; no script is queued, as no
    // sheet is due.
    EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, printer, kPrinterName, nullptr, nullptr), KV_DRIVERDEVMODE_SIZE);
}

TEST_F(SheetsTest, ModeZeroOrNoOutputTouchesNothing)
{
    DRIVERDEVMODE in = DefaultRecord(ROW_PEN, u"App");
    EXPECT_EQ(Document(printer, &in.dmPublic, 0), KV_DRIVERDEVMODE_SIZE);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(DrvDocumentProperties(nullptr, printer, kPrinterName, nullptr, &in.dmPublic, kPromptCopy),
              KV_DRIVERDEVMODE_SIZE);
    // DM_PROMPT was set in the second call, so the empty event list shows that a missing output
    // record suppresses the sheet as well.
    EXPECT_EQ(KvUiSheetEventCount(), 0);
}

TEST_F(SheetsTest, CopyWithoutPromptGivesTheMergedRecord)
{
    DRIVERDEVMODE stored = DefaultRecord(ROW_PEN, u"Stored");
    stored.dmExtra.FontCode = 77;
    // Stored 150 against the caller's 250 shows which record is applied last.
    stored.dmExtra.Scale = 150;
    ASSERT_TRUE(KvSpoolerSetDevMode(kPrinterName, &stored, sizeof stored));
    DRIVERDEVMODE in = DefaultRecord(ROW_PEN, u"App");
    in.dmExtra.Scale = 250;
    in.dmPublic.dmOrientation = in.dmPublic.dmOrientation == 1 ? 2 : 1;
    EXPECT_EQ(Document(printer, &in.dmPublic, DM_COPY), 1);
    DRIVERDEVMODE want = Merged(ROW_PEN, &in.dmPublic, &stored.dmPublic);
    EXPECT_EQ(std::memcmp(out.data(), &want, sizeof want), 0);
    EXPECT_TRUE(Untouched(KV_DRIVERDEVMODE_SIZE));
    // Merged relies on the same library calls as the driver, so these two fields are also checked
    // against values set by hand.
    EXPECT_EQ(Out()->dmOrientation, in.dmPublic.dmOrientation);
    EXPECT_EQ(((DRIVERDEVMODE*)out.data())->dmExtra.Scale, 250);
}

TEST_F(SheetsTest, ShortPrivatePartStillGetsTheWholeRecord)
{
    DRIVERDEVMODE in = DefaultRecord(ROW_PEN, u"App");
    // The record declares 100 private bytes. Through this entry point the output still has the
    // full private size, unlike DrvDocumentPropertySheets, which is told the buffer's size and
    // follows the caller's shape.
    in.dmPublic.dmDriverExtra = 100;
    EXPECT_EQ(Document(printer, &in.dmPublic, DM_COPY), 1);
    EXPECT_EQ(Out()->dmDriverExtra, KV_DRIVEREXTRA_SIZE);
    DRIVERDEVMODE want = Merged(ROW_PEN, &in.dmPublic);
    EXPECT_EQ(std::memcmp(out.data(), &want, sizeof want), 0);
}

TEST_F(SheetsTest, OkGivesTheWorkingRecordCancelNothing)
{
    scripts.OnSheet([](HWND s) {
        DocumentUiData* p = BlockOf(s);
        ASSERT_TRUE(IsValidUiData(p));
        // The pages edit the working record, so an edit reaches the output only when OK is chosen.
        EXPECT_EQ(p->ctx.pRecord, &p->workingDevmode);
        KvSet(&p->ctx, KS_Scale, 321);  // an edit the pages would make
        KvUiOk(s);
    });
    EXPECT_EQ(Document(printer, nullptr, kPromptCopy), IDOK);
    EXPECT_EQ(((DRIVERDEVMODE*)out.data())->dmExtra.Scale, 321);
    // Clears the first result away; otherwise the record left by OK would hide whether Cancel
    // wrote anything.
    std::fill(out.begin(), out.end(), kGuard);
    scripts.OnSheet([](HWND s) {
        KvSet(&BlockOf(s)->ctx, KS_Scale, 123);
        KvUiCancel(s);
    });
    EXPECT_EQ(Document(printer, nullptr, kPromptCopy), IDCANCEL);
    EXPECT_TRUE(Untouched());
}

TEST_F(SheetsTest, MissingInterfaceLibrary)
{
    KvModuleRemove(u"compstui.dll");
    // The two entry points report the same failure differently: -1 here, 0 from the advanced call.
    EXPECT_EQ(Document(printer, nullptr, kPromptCopy), -1);
    EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, printer, kPrinterName, Out(), nullptr), 0);
    EXPECT_TRUE(Untouched());
    KvModuleRemoveEntry(u"compstui.dll", "CommonPropertySheetUIW");
}

TEST_F(SheetsTest, NothingWrittenPastTheCallersSize)
{
    DOCUMENTPROPERTYHEADER hdr = {};
    hdr.cbSize = sizeof hdr;
    hdr.hPrinter = printer;
    hdr.pszPrinterName = kPrinterName;
    hdr.pdmOut = Out();
    // Less than a full record, so the first call has to choose between cutting it off and writing
    // nothing.
    hdr.cbOut = 300;
    hdr.fMode = DM_COPY;
    // With no sheet information passed, the function answers at once, as a plain copy without a
    // sheet.
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, (LPARAM)&hdr), 1);
    // cbOut is also an output: it comes back holding the size needed, which is why it is set to
    // 300 again before each later call.
    EXPECT_EQ(hdr.cbOut, (DWORD)KV_DRIVERDEVMODE_SIZE);
    EXPECT_TRUE(Untouched(0));  // the whole record does not fit: nothing is written
    DRIVERDEVMODE shape = DefaultRecord(ROW_PEN, u"App");
    // The public part plus this private part make exactly 300 bytes, so a record of the caller's
    // shape fits where the full one did not.
    shape.dmPublic.dmDriverExtra = 300 - DEVMODE_SIZE_0401;  // a caller's record of 300 bytes
    hdr.pdmIn = &shape.dmPublic;
    hdr.cbOut = 300;
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, (LPARAM)&hdr), 1);
    EXPECT_TRUE(Untouched(300));
    EXPECT_EQ(Out()->dmDriverExtra, 300 - DEVMODE_SIZE_0401);
    std::fill(out.begin(), out.end(), kGuard);
    hdr.cbOut = 300;
    hdr.fMode = kPromptCopy;
    scripts.OnSheet([](HWND s) { KvUiOk(s); });
    // Starts at a value that is not expected back, so the check below shows that the call really
    // set it.
    DWORD result = 9;
    // The same limit has to hold when the record is written by a sheet closed with OK.
    EXPECT_GE(CommonPropertySheetUIW(nullptr, DrvDocumentPropertySheets, (LPARAM)&hdr, &result), 0);
    EXPECT_EQ(result, (DWORD)CPSUI_OK);
    EXPECT_TRUE(Untouched(300));
}

TEST_F(SheetsTest, DamagedBlockIsRefusedAndLeftAlone)
{
    scripts.OnSheet([](HWND s) {
        DocumentUiData* p = BlockOf(s);
        DocumentUiData* saved = p->pSelfEnd;
        // Breaks the mark by which IsValidUiData knows a block; the rest of the block stays
        // intact.
        p->pSelfEnd = nullptr;
        // Taken after the damage, so that any write by the refused calls shows up as a difference.
        std::vector<BYTE> before((BYTE*)p, (BYTE*)p + sizeof *p);
        PROPSHEETUI_INFO info = {};
        info.cbSize = sizeof info;
        DOCUMENTPROPERTYHEADER hdr = {};
        hdr.cbSize = sizeof hdr;
        info.lParamInit = (LPARAM)&hdr;
        info.UserData = (ULONG_PTR)p;
        SETRESULT_INFO sri = {sizeof sri, 0, nullptr, CPSUI_OK};
        // Both reasons would normally act on the block, one to deliver the result and one to free
        // it; each must answer -1 without touching it.
        for (WORD reason : {PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_DESTROY}) {
            info.Reason = reason;
            EXPECT_EQ(DrvDocumentPropertySheets(&info, (LPARAM)&sri), -1);
        }
        EXPECT_EQ(std::memcmp(before.data(), p, sizeof *p), 0);
        // Put back before the sheet closes, because closing runs the same function on this block
        // and has to find it valid to release it.
        p->pSelfEnd = saved;
        KvUiCancel(s);
    });
    EXPECT_EQ(Document(printer, nullptr, kPromptCopy), IDCANCEL);
}

TEST_F(SheetsTest, InitFailsWhenTheDescriptionIsNotTaken)
{
    DOCUMENTPROPERTYHEADER hdr = {};
    hdr.cbSize = sizeof hdr;
    hdr.hPrinter = printer;
    hdr.fMode = kPromptCopy;
    PROPSHEETUI_INFO info = {};
    info.cbSize = sizeof info;
    info.Reason = PROPSHEETUI_REASON_INIT;
    info.lParamInit = (LPARAM)&hdr;
    // Stands in for the interface library and refuses every request. Init must then fail and leave
    // UserData at 0, so that no later call finds a block there.
    info.pfnComPropSheet = [](HANDLE, UINT, LPARAM, LPARAM) -> LONG_PTR { return 0; };
    EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), -1);
    EXPECT_EQ(info.UserData, 0u);
    hdr.cbSize = 28;  // the 32-bit size of the header
    // This one accepts everything, so the header's size is the only thing left that can make Init
    // fail.
    info.pfnComPropSheet = [](HANDLE, UINT, LPARAM, LPARAM) -> LONG_PTR { return 1; };
    EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), -1);
}

struct PrinterSheetTest : UiTest {
    // Returns the sheet's own result, or -1 if the sheet could not be run; 9 would mean that no
    // result was set.
    LONG Run(WORD flags)
    {
        DEVICEPROPERTYHEADER hdr = {};
        hdr.cbSize = sizeof hdr;
        hdr.Flags = flags;
        hdr.hPrinter = printer;
        hdr.pszPrinterName = kPrinterName;
        DWORD result = 9;
        return CommonPropertySheetUIW(nullptr, DrvDevicePropertySheets, (LPARAM)&hdr, &result) >= 0 ? (LONG)result : -1;
    }
};

TEST_F(PrinterSheetTest, OkStoresThePrinterProperties)
{
    WORD shown = 0;
    scripts.OnSheet([&](HWND s) {
        shown = KvUiTemplate(KvUiPage(s, 0));
        EXPECT_EQ(UiText(KvUiPage(s, 0), IDC_DRIVER_VERSION), u"Version 7.12");
        // No field was edited: OK alone is enough to store the properties.
        KvUiOk(s);
    });
    EXPECT_EQ(Run(0), CPSUI_OK);
    EXPECT_EQ(shown, IDD_ABOUT_PAGE);
    DWORD type = 0, size = 0;
    // The returned count is the length of the value in bytes: 4 for the size, 36 for the data.
    EXPECT_EQ(KvSpoolerGetValue(kPrinterName, u"PrinterDataSize", &type, &size, 4), 4);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(size, 36u);
    // Larger than the 36 bytes expected, so a value that is too long is seen as such.
    BYTE data[64];
    EXPECT_EQ(KvSpoolerGetValue(kPrinterName, u"PrinterData", &type, data, sizeof data), 36);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    BYTE want[36] = {0x0C, 0x07, 0x24, 0x00};
    std::memcpy(want + 4, "Korvanta Plotter", 16);
    EXPECT_EQ(std::memcmp(data, want, 36), 0);
}

TEST_F(PrinterSheetTest, WithoutPermissionNothingIsStored)
{
    scripts.OnSheet([](HWND s) { KvUiOk(s); });
    // The sheet still ends with OK; the flag affects only the storing.
    EXPECT_EQ(Run(DPS_NOPERMISSION), CPSUI_OK);
    // -1 means that the value does not exist, so not even the size was written.
    EXPECT_EQ(KvSpoolerGetValue(kPrinterName, u"PrinterData", nullptr, nullptr, 0), -1);
    EXPECT_EQ(KvSpoolerGetValue(kPrinterName, u"PrinterDataSize", nullptr, nullptr, 0), -1);
}

TEST_F(PrinterSheetTest, OlderSystemsShowTheOtherHint)
{
    // Set before the sheet opens, since the version decides which template the page is made from.
    KvSetWindowsVersion(4, 0);
    WORD shown = 0;
    scripts.OnSheet([&](HWND s) {
        shown = KvUiTemplate(KvUiPage(s, 0));
        KvUiCancel(s);
    });
    EXPECT_EQ(Run(0), CPSUI_CANCEL);
    EXPECT_EQ(shown, IDD_ABOUT_PAGE_NT4);
}

TEST_F(PrinterSheetTest, AboutBoxEndsWithOneOnClose)
{
    // Closing the window and pressing the button must end the dialog with the same value.
    scripts.OnDialog(IDD_ABOUT, [](HWND d) { KvUiClose(d); });
    EXPECT_EQ(DialogBoxParamW(ghInstance, MAKEINTRESOURCEW(IDD_ABOUT), nullptr, AboutPropDlgProc, 0), 1);
    scripts.OnDialog(IDD_ABOUT, [](HWND d) { KvUiClick(d, IDOK); });
    EXPECT_EQ(DialogBoxParamW(ghInstance, MAKEINTRESOURCEW(IDD_ABOUT), nullptr, AboutPropDlgProc, 0), 1);
}

TEST_F(SheetsTest, TwoDocumentSheetsInTwoThreads)
{
    WCHAR second[] = u"Plotter 2";
    HANDLE p2 = InstallPrinter(second, ROW_PEN);
    // Neither script goes on until both sheets are open, so the edits overlap and any state shared
    // between sheets would mix them up. Both calls must therefore reach their sheet.
    std::latch bothOpen(2);
    std::vector<BYTE> outs[2] = {std::vector<BYTE>(KV_DRIVERDEVMODE_SIZE), std::vector<BYTE>(KV_DRIVERDEVMODE_SIZE)};
    LONG answers[2] = {0, 0};
    HANDLE printers[2] = {printer, p2};
    auto run = [&](int i) {
        // Scripts belong to the thread that runs the sheet, so each thread queues its own instead
        // of using the fixture's.
        UiScripts own;
        own.OnSheet([&, i](HWND s) {
            bothOpen.arrive_and_wait();
            // Scale 100 in the first sheet and 101 in the second, so a swapped or shared block
            // shows in the outputs.
            KvSet(&BlockOf(s)->ctx, KS_Scale, 100 + i);
            KvUiOk(s);
        });
        answers[i] =
            DrvDocumentProperties(nullptr, printers[i], kPrinterName, (DEVMODEW*)outs[i].data(), nullptr, kPromptCopy);
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    EXPECT_EQ(answers[0], IDOK);
    EXPECT_EQ(answers[1], IDOK);
    EXPECT_EQ(((DRIVERDEVMODE*)outs[0].data())->dmExtra.Scale, 100);
    EXPECT_EQ(((DRIVERDEVMODE*)outs[1].data())->dmExtra.Scale, 101);
    ClosePrinter(p2);
}

}  // namespace
