// Common property sheet: the protocol of a two-page toy driver (events in
// order), pages that refuse to be left or applied, Cancel, a description
// without pages, descriptions of the wrong size, PSM_CHANGED per page, and
// two sheets running at once in two threads.
#include "platform/nt/ui_propsheet.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "platform/nt/ui_host.h"
#include "platform/nt/ui_modules.h"
#include "platform/nt/ui_windows.h"
#include "tests/platform/nt/ui_toy.h"
#include "tests/support/ui_script.h"

// Sheet events compare and print by kind and value.
bool operator==(const KVUI_SHEETEVENT& a, const KVUI_SHEETEVENT& b) { return a.event == b.event && a.value == b.value; }
// This and the comparison stay outside the unnamed namespace because gtest and std::vector find
// them through the namespace of the event type.
void PrintTo(const KVUI_SHEETEVENT& e, std::ostream* os) { *os << "{" << e.event << "," << e.value << "}"; }

namespace {

// Holds what the sheet is given, how the pages should answer, and what they saw. The sheet gets
// pointers to desc, pages and items, so a ToyDriver must outlive the call that runs it.
struct ToyDriver {
    HINSTANCE inst = nullptr;
    DLGPAGE pages[2] = {};
    OPTITEM items[2] = {};
    COMPROPSHEETUIW desc = {};
    WORD pageCount = 2;
    // A test can set a wrong size here to have the description refused.
    WORD pageSize = sizeof(DLGPAGE);
    // killResult is the answer left in the dialog and killReturn is the procedure's return value;
    // a page holds the sheet only with a nonzero result and TRUE together.
    LONG_PTR killResult[2] = {0, 0};
    INT_PTR killReturn[2] = {TRUE, TRUE};
    LONG_PTR applyResult[2] = {PSNRET_NOERROR, PSNRET_NOERROR};
    bool lParamSeen[2] = {false, false};
    std::u16string applied[2];
};

// Serves both pages; the page index picks the slots of the ToyDriver that this page reads and
// writes.
INT_PTR PageProc(HWND hDlg, UINT msg, WPARAM wp, LPARAM lp, int page)
{
    // The pointer is stored at WM_INITDIALOG, so that case takes the driver from lp instead and
    // WM_COMMAND does without it.
    ToyDriver* d = (ToyDriver*)GetWindowLongW(hDlg, DWL_USER);
    switch (msg) {
    case WM_INITDIALOG:
        // The page record's lParam carries the description's UserData, which ToySheet set to the
        // ToyDriver.
        SetWindowLongW(hDlg, DWL_USER, ((PROPSHEETPAGEW*)lp)->lParam);
        ((ToyDriver*)((PROPSHEETPAGEW*)lp)->lParam)->lParamSeen[page] = true;
        return TRUE;
    case WM_COMMAND:
        // Setting or typing text raises EN_CHANGE, and the parent sheet is told which page
        // changed.
        if (HIWORD(wp) == EN_CHANGE) SendMessageW(GetParent(hDlg), PSM_CHANGED, (WPARAM)hDlg, 0);
        return TRUE;
    case WM_NOTIFY:
        switch (((NMHDR*)lp)->code) {
        case PSN_KILLACTIVE:
            // A dialog procedure's return value only says that the message was handled; the real
            // answer goes into DWL_MSGRESULT.
            SetWindowLongW(hDlg, DWL_MSGRESULT, d->killResult[page]);
            return d->killReturn[page];
        case PSN_APPLY: {
            WCHAR buf[64];
            // The text is read when the page is applied, so it is the state at OK; at most 63
            // characters fit beside the closing zero.
            GetDlgItemTextW(hDlg, TOY_EDIT, buf, 64);
            d->applied[page] = buf;
            SetWindowLongW(hDlg, DWL_MSGRESULT, d->applyResult[page]);
            return TRUE;
        }
        default:
            return TRUE;
        }
    default:
        return FALSE;
    }
}
// A DLGPROC has no parameter for a page number, so each page gets its own thin wrapper.
INT_PTR Page0(HWND h, UINT m, WPARAM w, LPARAM l) { return PageProc(h, m, w, l, 0); }
INT_PTR Page1(HWND h, UINT m, WPARAM w, LPARAM l) { return PageProc(h, m, w, l, 1); }

LONG ToyCallback(PCPSUICBPARAM p)
{
    return p->Reason == CPSUICB_REASON_APPLYNOW ? CPSUICB_ACTION_ITEMS_APPLIED : CPSUICB_ACTION_NONE;
}

// Called once for each stage of the sheet, told apart by Reason. A positive return accepts the
// stage and -1 refuses it; the driver is found through lParamInit at every stage.
LONG ToySheet(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    ToyDriver* d = (ToyDriver*)info->lParamInit;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        DLGPROC procs[2] = {Page0, Page1};
        WORD templates[2] = {TOY_PAGE1, TOY_PAGE2};
        for (int i = 0; i < 2; i++) {
            // Clearing first drops anything left from an earlier run.
            d->pages[i] = {};
            d->pages[i].cbSize = d->pageSize;
            d->pages[i].DlgProc = procs[i];
            d->pages[i].DlgTemplateID = templates[i];
            d->items[i] = {};
            d->items[i].cbSize = sizeof(OPTITEM);
            d->items[i].DlgPageIdx = (BYTE)i;
            d->items[i].Flags = OPTIF_EXT_HIDE;
        }
        d->desc = {};
        d->desc.cbSize = sizeof d->desc;
        d->desc.hInstCaller = d->inst;
        d->desc.UserData = (ULONG_PTR)d;
        d->desc.pfnCallBack = ToyCallback;
        d->desc.pDlgPage = d->pages;
        // Both counts follow pageCount. With 0 the arrays are still filled, but the description
        // announces no pages and no items.
        d->desc.cDlgPage = d->pageCount;
        d->desc.pOptItem = d->items;
        d->desc.cOptItem = d->pageCount;
        DWORD result = 0;
        // Zero or less means the description was refused. Returning -1 then makes the whole sheet
        // call fail.
        if (info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, (LPARAM)&d->desc,
                                  (LPARAM)&result) <= 0)
            return -1;
        info->UserData = (ULONG_PTR)d;
        return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        PPROPSHEETUI_INFO_HEADER h = (PPROPSHEETUI_INFO_HEADER)lParam;
        h->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        h->pTitle = (LPWSTR)u"Plotter Queue";
        h->hInst = d->inst;
        h->IconID = IDI_CPSUI_PRINTER;
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        // Hands the result of the pages up to the sheet, from where it reaches the caller's DWORD.
        info->Result = (ULONG_PTR)((PSETRESULT_INFO)lParam)->Result;
        return 1;
    case PROPSHEETUI_REASON_DESTROY:
        return 1;
    default:
        return -1;
    }
}

// Copies the event log into a vector so that whole sequences can be compared at once.
std::vector<KVUI_SHEETEVENT> Events()
{
    std::vector<KVUI_SHEETEVENT> out;
    for (LONG i = 0; i < KvUiSheetEventCount(); i++) {
        KVUI_SHEETEVENT e;
        KvUiSheetEventEntry(i, &e);
        out.push_back(e);
    }
    return out;
}

struct SheetTest : testing::Test {
    ToyDriver driver;
    UiScripts scripts;
    HMODULE h = nullptr;
    void SetUp() override
    {
        h = ToyLoad();
        driver.inst = h;
    }
    void TearDown() override { FreeLibrary(h); }
    // Two answers come back: the return value is negative on failure, and result tells OK from
    // Cancel.
    LONG Run(DWORD* result) { return CommonPropertySheetUIW(nullptr, ToySheet, (LPARAM)&driver, result); }
};

TEST_F(SheetTest, OpenTabChangeOk)
{
    scripts.OnSheet([](HWND s) {
        EXPECT_EQ(KvUiTabCount(s), 2);
        EXPECT_EQ(UiTab(s, 0), u"First");
        EXPECT_EQ(UiTab(s, 1), u"Second");
        // A page is created on its first visit, so the second one does not exist yet.
        EXPECT_EQ(KvUiPage(s, 1), nullptr);
        EXPECT_TRUE(KvUiSelectTab(s, 1));
        EXPECT_TRUE(KvUiSetText(s, TOY_EDIT, u"second page"));  // acts on the current page
        EXPECT_TRUE(KvUiOk(s));
    });
    // 99 is neither OK nor Cancel, so a result that was never written would show.
    DWORD result = 99;
    EXPECT_GE(Run(&result), 0);
    EXPECT_EQ(result, (DWORD)CPSUI_OK);
    // Changing tabs asks page 0 to let go before page 1 is created. OK asks only the current page
    // 1, then applies the pages in order, 0 and 1, before the callback's APPLYNOW.
    std::vector<KVUI_SHEETEVENT> want = {{KVUI_EV_INIT, 0},      {KVUI_EV_GET_INFO_HEADER, 0}, {KVUI_EV_INITDIALOG, 0},
                                         {KVUI_EV_SETACTIVE, 0}, {KVUI_EV_KILLACTIVE, 0},      {KVUI_EV_INITDIALOG, 1},
                                         {KVUI_EV_SETACTIVE, 1}, {KVUI_EV_KILLACTIVE, 1},      {KVUI_EV_APPLY, 0},
                                         {KVUI_EV_APPLY, 1},     {KVUI_EV_APPLYNOW, 0},        {KVUI_EV_SET_RESULT, 1},
                                         {KVUI_EV_DESTROY, 0}};
    EXPECT_EQ(Events(), want);
    EXPECT_TRUE(driver.lParamSeen[0] && driver.lParamSeen[1]);  // the description's UserData
    EXPECT_EQ(driver.applied[1], u"second page");
    KVUI_SHEETHEADER hdr;
    ASSERT_TRUE(KvUiSheetHeader(&hdr));
    EXPECT_EQ(std::u16string(hdr.title), u"Plotter Queue");
    // The two header flags joined.
    EXPECT_EQ(hdr.flags, 6);
    EXPECT_EQ(hdr.iconId, (ULONG_PTR)IDI_CPSUI_PRINTER);
    EXPECT_EQ(KvUiWindowCount(), 0);
}

TEST_F(SheetTest, KillActiveAnswerDecidesTheTab)
{
    driver.killResult[0] = 1;  // with TRUE: stay
    scripts.OnSheet([this](HWND s) {
        EXPECT_FALSE(KvUiSelectTab(s, 1));
        EXPECT_EQ(KvUiCurrentTab(s), 0);
        EXPECT_FALSE(KvUiOk(s));       // OK asks the current page first
        driver.killReturn[0] = FALSE;  // the same result with FALSE lets it go
        EXPECT_TRUE(KvUiSelectTab(s, 1));
        EXPECT_EQ(KvUiCurrentTab(s), 1);
        KvUiCancel(s);
    });
    DWORD result = 99;
    Run(&result);
    EXPECT_EQ(result, (DWORD)CPSUI_CANCEL);
}

TEST_F(SheetTest, InvalidApplyKeepsTheSheetOnThatPage)
{
    driver.applyResult[1] = PSNRET_INVALID;
    scripts.OnSheet([](HWND s) {
        // Visiting the second tab creates its page; going back makes page 0 current, so the jump
        // to tab 1 after the refusal can be seen.
        KvUiSelectTab(s, 1);
        KvUiSelectTab(s, 0);
        // Drops the events of opening and changing tabs, so the list below starts with the OK.
        KvUiClearLogs();
        EXPECT_FALSE(KvUiOk(s));
        EXPECT_EQ(KvUiCurrentTab(s), 1);
        EXPECT_TRUE(KvUiCancel(s));
    });
    DWORD result = 99;
    Run(&result);
    // Page 0 accepts and page 1 refuses, so there is no APPLYNOW and page 1 becomes active. Cancel
    // then resets both pages, since both were made.
    std::vector<KVUI_SHEETEVENT> want = {{KVUI_EV_KILLACTIVE, 0}, {KVUI_EV_APPLY, 0},  {KVUI_EV_APPLY, 1},
                                         {KVUI_EV_SETACTIVE, 1},  {KVUI_EV_RESET, 0},  {KVUI_EV_RESET, 1},
                                         {KVUI_EV_SET_RESULT, 0}, {KVUI_EV_DESTROY, 0}};
    EXPECT_EQ(Events(), want);
    EXPECT_EQ(result, (DWORD)CPSUI_CANCEL);
}

TEST_F(SheetTest, NoScriptCancelsResettingOnlyPagesMade)
{
    DWORD result = 99;
    EXPECT_GE(Run(&result), 0);
    std::vector<KVUI_SHEETEVENT> events = Events();
    // Stops here if there are fewer than three events, because end() - 3 needs them.
    ASSERT_GE(events.size(), 3u);
    std::vector<KVUI_SHEETEVENT> tail(events.end() - 3, events.end());
    // Page 1 was never visited, so it gets no reset.
    EXPECT_EQ(tail, (std::vector<KVUI_SHEETEVENT>{{KVUI_EV_RESET, 0}, {KVUI_EV_SET_RESULT, 0}, {KVUI_EV_DESTROY, 0}}));
    EXPECT_EQ(result, (DWORD)CPSUI_CANCEL);
}

TEST_F(SheetTest, DescriptionWithoutPagesEndsAsOk)
{
    driver.pageCount = 0;
    DWORD result = 99;
    EXPECT_GE(Run(&result), 0);
    // With no page there is nothing to show: no dialog events appear, and the sheet gives OK
    // without a script.
    std::vector<KVUI_SHEETEVENT> want = {
        {KVUI_EV_INIT, 0}, {KVUI_EV_GET_INFO_HEADER, 0}, {KVUI_EV_SET_RESULT, 1}, {KVUI_EV_DESTROY, 0}};
    EXPECT_EQ(Events(), want);
    EXPECT_EQ(result, (DWORD)CPSUI_OK);
}

TEST_F(SheetTest, WrongRecordSizeIsRefused)
{
    driver.pageSize = 20;  // the 32-bit size of a page record
    DWORD result = 99;
    EXPECT_LT(Run(&result), 0);
    // The refusal comes during INIT, so neither a result nor a destroy event follows.
    EXPECT_EQ(Events(), (std::vector<KVUI_SHEETEVENT>{{KVUI_EV_INIT, 0}}));
}

TEST_F(SheetTest, ChangesAreKeptPerPage)
{
    scripts.OnSheet([](HWND s) {
        KvUiSetText(s, TOY_EDIT, u"a");
        KvUiType(s, TOY_EDIT, u"bc");
        KvUiSelectTab(s, 1);
        // One change for setting the text and one for each typed character: 1 + 2 = 3.
        EXPECT_EQ(KvUiChanged(KvUiPage(s, 0)), 3);
        EXPECT_EQ(KvUiChanged(KvUiPage(s, 1)), 0);
        // Holds if the control on the page left behind is hidden or if it refuses the text; when
        // hidden, the text is not tried.
        EXPECT_FALSE(KvUiVisible(KvUiPage(s, 0), TOY_EDIT) && KvUiSetText(KvUiPage(s, 0), TOY_EDIT, u"x"));
        KvUiCancel(s);
        EXPECT_FALSE(KvUiOk(s));  // closed
    });
    DWORD result;
    Run(&result);
}

TEST(SheetThreads, TwoSheetsAtOnce)
{
    HMODULE h = ToyLoad();
    // Each script waits here until the other sheet is open too, so the sheets really overlap. Both
    // must arrive before either goes on.
    std::latch bothOpen(2);
    ToyDriver drivers[2];
    DWORD results[2] = {9, 9};
    auto run = [&](int i) {
        drivers[i].inst = h;
        // Scripts are set up on the thread that runs the sheet.
        UiScripts scripts;
        scripts.OnSheet([&, i](HWND s) {
            bothOpen.arrive_and_wait();
            KvUiSetText(s, TOY_EDIT, i ? u"thread one" : u"thread zero");
            KvUiOk(s);
        });
        CommonPropertySheetUIW(nullptr, ToySheet, (LPARAM)&drivers[i], &results[i]);
        // The other sheet may still be open at this moment, so the count has to cover the calling
        // thread only.
        EXPECT_EQ(KvUiWindowCount(), 0);
    };
    std::thread a(run, 0), b(run, 1);
    // Both threads must end before their drivers and results are read and the module is freed.
    a.join();
    b.join();
    // Neither script changes tabs, so the text arrives through page 0, and each driver must hold
    // only its own thread's text.
    EXPECT_EQ(drivers[0].applied[0], u"thread zero");
    EXPECT_EQ(drivers[1].applied[0], u"thread one");
    EXPECT_EQ(results[0], (DWORD)CPSUI_OK);
    EXPECT_EQ(results[1], (DWORD)CPSUI_OK);
    FreeLibrary(h);
}

}  // namespace
