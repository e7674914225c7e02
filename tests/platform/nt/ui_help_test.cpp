// Message boxes, help calls and the common dialogs: what is logged, what the
// help tables give, the answer queue, custom colours and the current directory.
#include "platform/nt/ui_help.h"

#include <gtest/gtest.h>

#include "platform/ledger.h"
#include "platform/nt/files.h"
#include "platform/nt/ui_comdlg.h"
#include "platform/nt/ui_host.h"
#include "platform/nt/ui_modules.h"
#include "platform/nt/ui_strings.h"
#include "platform/nt/ui_windows.h"
#include "tests/platform/nt/ui_toy.h"
#include "tests/support/ui_script.h"

namespace {

// Sends help requests, message boxes and common dialog calls through the UI layer and checks both
// the answers and the logged records. HelpProc turns the dialog's help messages into WinHelpW
// calls, which the test reads back once the dialog has ended. For the common dialogs a test queues
// an answer first; a request of the matching kind uses it up, and with nothing queued the request
// is cancelled. Records are read by index from zero, so each test relies on starting with empty
// logs.
const DWORD kHelpIds[] = {TOY_EDIT, 1013, TOY_COMBO, 1000, 0, 0};

INT_PTR HelpProc(HWND hDlg, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_HELP: {
        HELPINFO* hi = (HELPINFO*)lp;
        // The combo box skips the table and makes two calls, one for the position and one for the
        // topic, so its table entry of 1000 is not used.
        if (hi->iCtrlId == TOY_COMBO) {
            RECT rc;
            GetWindowRect((HWND)hi->hItemHandle, &rc);
            // The position travels in one value, x in the low word and y in the high word: (10,
            // 30) becomes 30 * 65536 + 10 = 1966090.
            WinHelpW(hDlg, u"K.HLP", HELP_SETPOPUP_POS, MAKELONG(rc.left, rc.top));
            WinHelpW(hDlg, u"K.HLP", HELP_CONTEXTPOPUP, 1005);
        } else {
            // The table holds pairs of control id and help id, closed by a pair of zeros. TOY_EDIT
            // therefore finds 1013, and a control without a pair ends with help id 0.
            WinHelpW((HWND)hi->hItemHandle, u"K.HLP", HELP_WM_HELP, (ULONG_PTR)kHelpIds);
        }
        return TRUE;
    }
    case WM_CONTEXTMENU:
        // For WM_CONTEXTMENU the window asked about arrives in wp. No file name is passed, so the
        // record has hasFile false.
        WinHelpW((HWND)wp, nullptr, HELP_CONTEXTMENU, (ULONG_PTR)kHelpIds);
        return TRUE;
    default:
        return FALSE;
    }
}

TEST(UiHelp, MessageBoxesAreLoggedAndAnsweredOk)
{
    EXPECT_EQ(MessageBoxW(nullptr, u"Incorrect value", u"Scaling", MB_ICONINFORMATION), IDOK);
    ASSERT_EQ(KvUiMessageBoxCount(), 1);
    KVUI_MSGBOX m;
    ASSERT_TRUE(KvUiMessageBoxEntry(0, &m));
    EXPECT_EQ(std::u16string(m.caption), u"Scaling");
    EXPECT_EQ(std::u16string(m.text), u"Incorrect value");
    EXPECT_EQ(m.flags, (UINT)MB_ICONINFORMATION);
}

TEST(UiHelp, HelpCallsLookUpTheirTables)
{
    HMODULE h = ToyLoad();
    UiScripts scripts;
    scripts.OnDialog(TOY_DIALOG, [](HWND d) {
        KvUiPressF1(d, TOY_EDIT);
        KvUiPressF1(d, TOY_COMBO);
        KvUiContextMenu(d, TOY_EDIT);
        KvUiPressF1(d, TOY_AUTOCHECK);
    });
    DialogBoxParamW(h, MAKEINTRESOURCEW(TOY_DIALOG), nullptr, HelpProc, 0);
    // Four actions give five records because F1 on the combo box logs two.
    ASSERT_EQ(KvUiHelpCount(), 5);
    KVUI_HELPCALL c[5];
    for (int i = 0; i < 5; i++) ASSERT_TRUE(KvUiHelpEntry(i, &c[i]));
    EXPECT_EQ(c[0].command, (UINT)HELP_WM_HELP);
    EXPECT_EQ(c[0].ctlId, TOY_EDIT);
    EXPECT_EQ(c[0].helpId, 1013u);
    EXPECT_EQ(std::u16string(c[0].file), u"K.HLP");
    EXPECT_EQ(c[1].command, (UINT)HELP_SETPOPUP_POS);
    EXPECT_EQ(c[1].pos.x, 10);  // the combo's top-left corner on the screen
    EXPECT_EQ(c[1].pos.y, 30);
    EXPECT_EQ(c[2].command, (UINT)HELP_CONTEXTPOPUP);
    EXPECT_EQ(c[2].data, 1005u);
    EXPECT_EQ(c[3].command, (UINT)HELP_CONTEXTMENU);
    EXPECT_EQ(c[3].helpId, 1013u);
    EXPECT_FALSE(c[3].hasFile);
    EXPECT_EQ(c[4].helpId, 0u);  // not in the table
    FreeLibrary(h);
}

std::u16string RequestFilter(LONG i)
{
    KVUI_REQUEST r;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function returns a
    // string.
    EXPECT_TRUE(KvUiRequestEntry(i, &r));
    return r.filter;
}

TEST(UiComdlg, FileRequestsAreLoggedAndAnswered)
{
    ASSERT_TRUE(KvFilesPut(KV_COLOR_DIRECTORY u"\\A.TBL", "x", 1));
    // The buffer works both ways: the request logs the text it starts with, then the chosen path
    // overwrites it.
    WCHAR file[MAX_PATH] = u"*.tbl";
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = u"Color Table Files(*.tbl)\0*.tbl\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = KV_DRIVER_DIRECTORY;
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));  // empty queue: cancel
    KvUiQueueOpenFile(KV_COLOR_DIRECTORY u"\\A.TBL");
    EXPECT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::u16string(file), KV_COLOR_DIRECTORY u"\\A.TBL");
    // The file name starts after the folder and one backslash, hence size + 1.
    EXPECT_EQ(ofn.nFileOffset, std::u16string(KV_COLOR_DIRECTORY).size() + 1);
    WCHAR cur[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cur);
    EXPECT_EQ(std::u16string(cur), KV_COLOR_DIRECTORY);  // the file's folder
    // The cancelled request is logged too, so the answered one has index 1.
    ASSERT_EQ(KvUiRequestCount(), 2);
    // Each zero that ends a string in the filter list is logged as a bar.
    EXPECT_EQ(RequestFilter(1), u"Color Table Files(*.tbl)|*.tbl|");
    KVUI_REQUEST r;
    KvUiRequestEntry(1, &r);
    EXPECT_EQ(r.kind, (DWORD)KVUI_REQ_OPEN);
    EXPECT_EQ(std::u16string(r.file), u"*.tbl");
    EXPECT_EQ(std::u16string(r.initialDir), KV_DRIVER_DIRECTORY);
    EXPECT_EQ(r.flags, (DWORD)(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST));
    EXPECT_TRUE(r.answered);

    // A folder other than the answer's, so that a change made in spite of OFN_NOCHANGEDIR would
    // show.
    SetCurrentDirectoryW(KV_SYSTEM_DIRECTORY);
    ofn.Flags |= OFN_NOCHANGEDIR;
    KvUiQueueSaveFile(KV_DRIVER_DIRECTORY u"\\S.KVT");
    // The refused request leaves the save answer in the queue for the next call.
    EXPECT_FALSE(GetOpenFileNameW(&ofn));  // a save answer does not answer an open request
    EXPECT_TRUE(GetSaveFileNameW(&ofn));
    GetCurrentDirectoryW(MAX_PATH, cur);
    EXPECT_EQ(std::u16string(cur), KV_SYSTEM_DIRECTORY);
    KvUiQueueCancel();
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    ofn.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
}

TEST(UiComdlg, ColourChooserWritesCustomColoursBack)
{
    COLORREF custom[16] = {};
    COLORREF answer[16];
    // Gives every slot a different grey; slot 15 is 0x0F0F0F.
    for (int i = 0; i < 16; i++) answer[i] = (COLORREF)(i * 0x10101);
    CHOOSECOLORW cc = {};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = RGB(1, 2, 3);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    KvUiQueueColor(RGB(200, 100, 50), answer);
    EXPECT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(200, 100, 50));
    EXPECT_EQ(custom[15], answer[15]);
    KVUI_REQUEST r;
    ASSERT_TRUE(KvUiRequestEntry(0, &r));
    EXPECT_EQ(r.color, RGB(1, 2, 3));
    // CC_RGBINIT is 1 and CC_FULLOPEN is 2, together 3.
    EXPECT_EQ(r.flags, 3u);
    EXPECT_EQ(r.custom[15], 0u);  // the colours it was given
    // The first call used up the only answer.
    EXPECT_FALSE(ChooseColorW(&cc));
}

TEST(UiComdlg, UnusedAnswerIsALiveItem)
{
    KvUiQueueColor(0, nullptr);
    char report[512];
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 1);
    EXPECT_NE(std::string(report).find("unused answers"), std::string::npos) << report;
    // Nothing takes the queued answer, so the reset clears it before the next test.
    KvLedgerResetAll();
}

}  // namespace
