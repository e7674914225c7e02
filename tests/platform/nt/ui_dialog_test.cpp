// Dialog host: modal runs and their scripts, the message rules of the
// controls (what the program's calls send and what a user's actions send),
// GetDlgItemInt, up-downs, trackbars and scroll bars, posted messages, the
// close box, help keys and per-thread windows.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/ledger.h"
#include "platform/nt/ui_host.h"
#include "platform/nt/ui_modules.h"
#include "platform/nt/ui_resources.h"
#include "platform/nt/ui_windows.h"
#include "tests/platform/nt/ui_toy.h"
#include "tests/support/ui_script.h"

namespace {

// Runs a toy dialog in which a script plays the user and checks which messages reach the dialog
// procedure. A test passes its script to Run, which opens the modal dialog; the script acts on the
// controls while it is up, and Run returns the dialog's result. The procedure logs what it
// receives in the ToyState that t_toy points to, and the tests compare the log from a mark
// onwards. That pointer has to be set before a dialog opens, which the fixture does.
struct Msg {
    UINT msg;
    WORD id;
    WORD code;
};

// The toy dialog's procedure: logs commands, scrolls and help, ends on OK and Cancel.
struct ToyState {
    std::vector<Msg> log;
    // The module that holds the templates; the procedure needs it to open the nested dialog.
    HINSTANCE inst = nullptr;
    INT_PTR nestedResult = 0;
    bool answerClose = false;
    bool postOnClick = false;
    // Stays at -1 until a check box command arrives, so 0 and 1 are both real readings.
    LONG checkAtClick = -1;
};
// Set on the test's own thread alone; on another thread it is null, so ToyProc must not run there.
thread_local ToyState* t_toy = nullptr;

// Returns TRUE for a message it has dealt with and FALSE to leave it to the dialog host. The
// nested dialog uses this procedure too, so both write to the same log.
INT_PTR ToyProc(HWND hDlg, UINT msg, WPARAM wp, LPARAM lp)
{
    ToyState* s = t_toy;
    switch (msg) {
    case WM_INITDIALOG:
        // lp is the last argument of DialogBoxParamW, kept in the window so that a script can read
        // it back.
        SetWindowLongW(hDlg, DWL_USER, lp);
        s->log.push_back({msg, 0, 0});
        return TRUE;
    case WM_COMMAND:
        s->log.push_back({msg, LOWORD(wp), HIWORD(wp)});
        // Reads the box while the command is being handled, which shows whether the click toggled
        // it before or after notifying.
        if (LOWORD(wp) == TOY_AUTOCHECK || LOWORD(wp) == TOY_CHECK)
            s->checkAtClick = (LONG)IsDlgButtonChecked(hDlg, LOWORD(wp));
        if (LOWORD(wp) == IDOK) EndDialog(hDlg, IDOK);
        if (LOWORD(wp) == IDCANCEL) EndDialog(hDlg, IDCANCEL);
        // The nested call is modal: this handler does not go on until the nested dialog has ended,
        // and its result is stored for the test.
        if (LOWORD(wp) == TOY_NEST_BUTTON)
            s->nestedResult = DialogBoxParamW(s->inst, MAKEINTRESOURCEW(TOY_NESTED), hDlg, ToyProc, 0);
        if (LOWORD(wp) == TOY_CHECK && s->postOnClick) {
            // The low word is the control id and the high word the code, the same packing a real
            // command has. The code 77 makes the posted command easy to tell from a click.
            PostMessageW(hDlg, WM_COMMAND, MAKELONG(TOY_SWATCH, 77), 0);
            s->log.push_back({WM_USER, 0, 0});  // the handler goes on after posting
        }
        return TRUE;
    case WM_HSCROLL:
        // lp carries the handle of the control and the low word of wp the scroll code. Trackbars
        // and scroll bars both arrive here, so the id tells them apart.
        s->log.push_back({msg, (WORD)GetDlgCtrlID((HWND)lp), LOWORD(wp)});
        return TRUE;
    case WM_SYSCOMMAND:
        s->log.push_back({msg, 0, 0});
        // TRUE ends the matter here with result 42. FALSE hands the close back to the host, which
        // turns it into a click on Cancel.
        if (s->answerClose) {
            EndDialog(hDlg, 42);
            return TRUE;
        }
        return FALSE;
    case WM_MEASUREITEM:
        ((MEASUREITEMSTRUCT*)lp)->itemHeight = 12;
        return TRUE;
    default:
        return FALSE;
    }
}

struct DialogTest : testing::Test {
    ToyState state;
    UiScripts scripts;
    HMODULE h = nullptr;
    void SetUp() override
    {
        h = ToyLoad();
        state.inst = h;
        // Must come before the first dialog opens, because ToyProc uses the pointer without a test
        // for null.
        t_toy = &state;
    }
    void TearDown() override
    {
        t_toy = nullptr;
        FreeLibrary(h);
    }
    INT_PTR Run(std::function<void(HWND)> script)
    {
        // Scripts are tied to a template id. With none registered, the host ends the dialog by
        // clicking Cancel.
        if (script) scripts.OnDialog(TOY_DIALOG, script);
        return DialogBoxParamW(h, MAKEINTRESOURCEW(TOY_DIALOG), nullptr, ToyProc, 1234);
    }
    // Commands with a code since the mark.
    std::vector<std::pair<WORD, WORD>> Commands(size_t from = 0)
    {
        std::vector<std::pair<WORD, WORD>> out;
        for (size_t i = from; i < state.log.size(); i++) {
            if (state.log[i].msg == WM_COMMAND) out.push_back({state.log[i].id, state.log[i].code});
        }
        return out;
    }
};

TEST_F(DialogTest, ScriptEndsTheDialogWithItsChoice)
{
    EXPECT_EQ(Run([](HWND d) {
                  EXPECT_EQ(GetWindowLongW(d, DWL_USER), 1234);
                  EXPECT_EQ(KvUiTemplate(d), TOY_DIALOG);
                  EXPECT_TRUE(KvUiClick(d, IDOK));
                  EXPECT_FALSE(KvUiClick(d, IDOK));  // the dialog has ended
              }),
              IDOK);
    EXPECT_EQ(KvUiWindowCount(), 0);
}

TEST_F(DialogTest, NestedScriptEndsItsOwnDialog)
{
    // Registered before the outer dialog opens, since the click on the nest button runs the nested
    // dialog to its end.
    scripts.OnDialog(TOY_NESTED, [](HWND n) { KvUiClick(n, IDOK); });
    // The outer script returns without ending its own dialog, so the outer result is Cancel while
    // the nested one is OK.
    EXPECT_EQ(Run([](HWND d) { KvUiClick(d, TOY_NEST_BUTTON); }), IDCANCEL);
    EXPECT_EQ(state.nestedResult, IDOK);
}

TEST_F(DialogTest, EarlyReturnOrNoScriptGivesCancelClick)
{
    EXPECT_EQ(Run([](HWND d) { KvUiSetText(d, TOY_EDIT, u"x"); }), IDCANCEL);
    auto cmds = Commands();
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.back(), (std::pair<WORD, WORD>{IDCANCEL, BN_CLICKED}));
    // Emptied so that the next run's commands can be compared as a complete list.
    state.log.clear();
    EXPECT_EQ(Run(nullptr), IDCANCEL);
    EXPECT_EQ(Commands(), (std::vector<std::pair<WORD, WORD>>{{IDCANCEL, BN_CLICKED}}));
}

TEST_F(DialogTest, ProgramCallsSendOnlyEditChanges)
{
    Run([this](HWND d) {
        // Remembers the log's length; what is logged beyond this index was caused by the calls
        // that follow.
        size_t mark = state.log.size();
        SetDlgItemTextW(d, TOY_EDIT, u"start");  // the same text still sends EN_CHANGE
        SetDlgItemInt(d, TOY_EDIT, (UINT)-5, TRUE);
        SendDlgItemMessageW(d, TOY_EDIT, WM_SETTEXT, 0, (LPARAM)u"7");
        HWND combo = GetDlgItem(d, TOY_COMBO);
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)u"one");
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)u"two");
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        CheckDlgButton(d, TOY_AUTOCHECK, BST_CHECKED);
        CheckRadioButton(d, TOY_RADIO_A, TOY_RADIO_C, TOY_RADIO_B);
        SendDlgItemMessageW(d, TOY_TRACK, TBM_SETPOS, TRUE, 30);
        SetScrollPos(GetDlgItem(d, TOY_SCROLL), SB_CTL, 20, TRUE);
        // The three entries come from the three ways of setting the edit's text. Filling and
        // selecting in the combo, checking boxes, and moving the trackbar and the scroll bar add
        // no command.
        EXPECT_EQ(Commands(mark), (std::vector<std::pair<WORD, WORD>>{
                                      {TOY_EDIT, EN_CHANGE}, {TOY_EDIT, EN_CHANGE}, {TOY_EDIT, EN_CHANGE}}));
        EXPECT_EQ(UiText(d, TOY_EDIT), u"7");
        EXPECT_EQ(UiText(d, TOY_COMBO), u"two");
        EXPECT_EQ(KvUiChecked(d, TOY_RADIO_B), 1);
        EXPECT_EQ(KvUiChecked(d, TOY_RADIO_A), 0);
        EXPECT_EQ(KvUiPosition(d, TOY_TRACK), 30);
        EXPECT_EQ(GetScrollPos(GetDlgItem(d, TOY_SCROLL), SB_CTL), 20);
    });
}

TEST_F(DialogTest, UserPicksAndClicks)
{
    Run([this](HWND d) {
        HWND combo = GetDlgItem(d, TOY_COMBO);
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)u"one");
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)u"two");
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        size_t mark = state.log.size();
        EXPECT_TRUE(KvUiPick(d, TOY_COMBO, u"one"));  // the entry already shown still notifies
        EXPECT_TRUE(KvUiPickIndex(d, TOY_COMBO, 1));
        // The combo holds two entries, so an unknown text and index 2 are both refused, and
        // neither adds a notification to the log.
        EXPECT_FALSE(KvUiPick(d, TOY_COMBO, u"three"));
        EXPECT_FALSE(KvUiPickIndex(d, TOY_COMBO, 2));
        EXPECT_EQ(Commands(mark),
                  (std::vector<std::pair<WORD, WORD>>{{TOY_COMBO, CBN_SELCHANGE}, {TOY_COMBO, CBN_SELCHANGE}}));
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);

        EXPECT_TRUE(KvUiClick(d, TOY_AUTOCHECK));  // toggled before BN_CLICKED
        EXPECT_EQ(state.checkAtClick, 1);
        EXPECT_TRUE(KvUiClick(d, TOY_CHECK));  // a plain box is left as it is
        EXPECT_EQ(state.checkAtClick, 0);
        EXPECT_EQ(KvUiChecked(d, TOY_CHECK), 0);

        // Radios A and C share a group and D belongs to another, so the click on C clears A and
        // leaves D checked.
        CheckDlgButton(d, TOY_RADIO_A, BST_CHECKED);
        CheckDlgButton(d, TOY_RADIO_D, BST_CHECKED);
        EXPECT_TRUE(KvUiClick(d, TOY_RADIO_C));  // clears its own group only
        EXPECT_EQ(KvUiChecked(d, TOY_RADIO_A), 0);
        EXPECT_EQ(KvUiChecked(d, TOY_RADIO_C), 1);
        EXPECT_EQ(KvUiChecked(d, TOY_RADIO_D), 1);
        EXPECT_EQ(KvUiFocus(d), TOY_RADIO_C);
    });
}

TEST_F(DialogTest, DisabledOrHiddenControlsRefuseUsers)
{
    Run([this](HWND d) {
        // Each refusal has to be silent as well: returning FALSE is not enough if a command still
        // reaches the procedure.
        size_t mark = state.log.size();
        EXPECT_FALSE(KvUiSetText(d, TOY_DISABLED, u"1"));
        EXPECT_FALSE(KvUiClick(d, TOY_HIDDEN));
        EnableWindow(GetDlgItem(d, TOY_AUTOCHECK), FALSE);
        EXPECT_FALSE(KvUiClick(d, TOY_AUTOCHECK));
        ShowWindow(GetDlgItem(d, TOY_EDIT), SW_HIDE);
        EXPECT_FALSE(KvUiType(d, TOY_EDIT, u"1"));
        EXPECT_FALSE(KvUiVisible(d, TOY_EDIT));
        EXPECT_EQ(KvUiChecked(d, TOY_AUTOCHECK), 0);
        EXPECT_TRUE(Commands(mark).empty());
        // No control has this id, and the click is refused instead of being sent on.
        EXPECT_FALSE(KvUiClick(d, 999));
    });
}

TEST_F(DialogTest, TypingReplacesTheSelection)
{
    Run([this](HWND d) {
        // From 0 to -1 selects the whole text; it is the five letters of "start", hence the range
        // 0 to 5.
        SendDlgItemMessageW(d, TOY_EDIT, EM_SETSEL, 0, -1);
        LONG s, e;
        EXPECT_TRUE(KvUiSelectedRange(d, TOY_EDIT, &s, &e));
        EXPECT_EQ(s, 0);
        EXPECT_EQ(e, 5);
        size_t mark = state.log.size();
        EXPECT_TRUE(KvUiType(d, TOY_EDIT, u"12"));
        EXPECT_EQ(UiText(d, TOY_EDIT), u"12");
        // One EN_CHANGE for each typed character, so two for "12", whereas setting a text sends a
        // single one.
        EXPECT_EQ(Commands(mark).size(), 2u);
        EXPECT_EQ(KvUiFocus(d), TOY_EDIT);
        WCHAR buf[3];
        EXPECT_EQ(GetDlgItemTextW(d, TOY_EDIT, buf, 2), 1u);  // at most cch - 1, terminated
        EXPECT_EQ(std::u16string(buf), u"1");
    });
}

TEST_F(DialogTest, GetDlgItemIntRules)
{
    struct Case {
        const WCHAR* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    } cases[] = {
        {u"42", FALSE, TRUE, 42},
        {u"  42", TRUE, TRUE, 42},
        {u"-42", TRUE, TRUE, (UINT)-42},
        {u"-42", FALSE, FALSE, 0},
        {u"", TRUE, FALSE, 0},
        {u"4 2", TRUE, FALSE, 0},
        {u"42 ", TRUE, FALSE, 0},
        {u"1.5", TRUE, FALSE, 0},
        {u"-", TRUE, FALSE, 0},
        {u"4294967295", FALSE, TRUE, 4294967295u},
        {u"4294967296", FALSE, FALSE, 0},
        {u"2147483647", TRUE, TRUE, 2147483647u},
        {u"2147483648", TRUE, FALSE, 0},
        {u"-2147483648", TRUE, TRUE, 0x80000000u},
        {u"99999999999", TRUE, FALSE, 0},
    };
    Run([&](HWND d) {
        for (const Case& c : cases) {
            SetDlgItemTextW(d, TOY_EDIT, c.text);
            // Neither TRUE nor FALSE, so the comparison shows that the call wrote its answer.
            BOOL ok = 99;
            UINT v = GetDlgItemInt(d, TOY_EDIT, &ok, c.isSigned);
            EXPECT_EQ(ok, c.ok) << Narrow(c.text);
            // A failed conversion gives 0, the same number the text "0" would, so a caller has to
            // look at the flag.
            EXPECT_EQ(v, c.value) << Narrow(c.text);
        }
    });
}

TEST_F(DialogTest, UpDownWritesItsBuddyWithinRange)
{
    Run([this](HWND d) {
        // UDM_SETRANGE takes the upper limit in the low word and the lower one in the high word:
        // 25 to 400.
        SendDlgItemMessageW(d, TOY_UPDOWN, UDM_SETRANGE, 0, MAKELONG(400, 25));
        SetDlgItemInt(d, TOY_EDIT, 399, FALSE);
        size_t mark = state.log.size();
        EXPECT_TRUE(KvUiSpin(d, TOY_UPDOWN, 1));
        EXPECT_EQ(UiText(d, TOY_EDIT), u"400");
        EXPECT_TRUE(KvUiSpin(d, TOY_UPDOWN, 1));  // held at the top, still written
        EXPECT_EQ(UiText(d, TOY_EDIT), u"400");
        EXPECT_EQ(Commands(mark), (std::vector<std::pair<WORD, WORD>>{{TOY_EDIT, EN_CHANGE}, {TOY_EDIT, EN_CHANGE}}));
        SetDlgItemTextW(d, TOY_EDIT, u"abc");
        // The text is not a number, and the large step down still ends at the lower limit and
        // replaces it.
        EXPECT_TRUE(KvUiSpin(d, TOY_UPDOWN, -500));
        EXPECT_EQ(UiText(d, TOY_EDIT), u"25");
    });
}

TEST_F(DialogTest, TrackbarMovesItselfScrollBarDoesNot)
{
    Run([this](HWND d) {
        // Here the low word is the minimum and the high word the maximum, the reverse of the
        // up-down's range.
        SendDlgItemMessageW(d, TOY_TRACK, TBM_SETRANGE, TRUE, MAKELONG(1, 6));
        SendDlgItemMessageW(d, TOY_TRACK, TBM_SETLINESIZE, 0, 1);
        SendDlgItemMessageW(d, TOY_TRACK, TBM_SETPAGESIZE, 0, 1);
        SendDlgItemMessageW(d, TOY_TRACK, TBM_SETPOS, TRUE, 2);
        // Each step starts where the last one ended. From 2, page up gives 1 and line up is held
        // there; line down gives 2, the thumb goes to 5, bottom to 6, page down is held, a thumb
        // position of 9 is cut to 6, and top returns to 1.
        struct Step {
            WORD code;
            LONG pos;
            LONG expect;
        } steps[] = {{TB_PAGEUP, 0, 1}, {TB_LINEUP, 0, 1},   {TB_LINEDOWN, 0, 2},      {TB_THUMBTRACK, 5, 5},
                     {TB_BOTTOM, 0, 6}, {TB_PAGEDOWN, 0, 6}, {TB_THUMBPOSITION, 9, 6}, {TB_TOP, 0, 1}};
        for (const Step& s : steps) {
            size_t mark = state.log.size();
            EXPECT_TRUE(KvUiScroll(d, TOY_TRACK, s.code, s.pos));
            EXPECT_EQ(SendDlgItemMessageW(d, TOY_TRACK, TBM_GETPOS, 0, 0), s.expect) << s.code;
            ASSERT_EQ(state.log.size(), mark + 1);  // one WM_HSCROLL, no end-of-track
            EXPECT_EQ(state.log.back().msg, (UINT)WM_HSCROLL);
            EXPECT_EQ(state.log.back().id, TOY_TRACK);
            EXPECT_EQ(state.log.back().code, s.code);
        }
        HWND bar = GetDlgItem(d, TOY_SCROLL);
        SetScrollRange(bar, SB_CTL, 0, 255, TRUE);
        SetScrollPos(bar, SB_CTL, 10, TRUE);
        EXPECT_TRUE(KvUiScroll(d, TOY_SCROLL, SB_LINERIGHT, 0));
        // The bar reports the scroll but stays at 10, since moving it is up to the dialog
        // procedure, and the toy does not do so.
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
        EXPECT_EQ(state.log.back().id, TOY_SCROLL);
        // Returns the position from before, 10, while the new one is cut from 300 to the top of
        // the range, 255.
        EXPECT_EQ(SetScrollPos(bar, SB_CTL, 300, TRUE), 10);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 255);
    });
}

TEST_F(DialogTest, PostedMessagesRunAfterTheHandlerChain)
{
    state.postOnClick = true;
    Run([this](HWND d) {
        size_t mark = state.log.size();
        KvUiClick(d, TOY_CHECK);
        // The click has run the posted command as well by the time it returns: the click, the
        // marker and the posted command make three entries.
        ASSERT_EQ(state.log.size(), mark + 3);
        EXPECT_EQ(state.log[mark].id, TOY_CHECK);
        EXPECT_EQ(state.log[mark + 1].msg, (UINT)WM_USER);  // the handler finished first
        EXPECT_EQ(state.log[mark + 2].id, TOY_SWATCH);
        EXPECT_EQ(state.log[mark + 2].code, 77);
    });
}

TEST_F(DialogTest, CloseBoxUnansweredBecomesCancel)
{
    EXPECT_EQ(Run([](HWND d) { KvUiClose(d); }), IDCANCEL);
    EXPECT_EQ(Commands().back(), (std::pair<WORD, WORD>{IDCANCEL, BN_CLICKED}));
    state.answerClose = true;
    state.log.clear();
    // The procedure ends the dialog itself, so its own result comes back and no Cancel command is
    // sent.
    EXPECT_EQ(Run([](HWND d) { KvUiClose(d); }), 42);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(DialogTest, ListsKeepTextsAndDataUnsorted)
{
    Run([](HWND d) {
        HWND list = GetDlgItem(d, TOY_LIST);
        // Adding returns the entry's index: "b" gets 0 and "a" gets 1, so the order of adding is
        // kept.
        EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)u"b"), 0);
        EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)u"a"), 1);
        SendMessageW(list, LB_SETITEMDATA, 1, 77);
        EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 77);
        EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 5, 0), LB_ERR);
        EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 9, 0), LB_ERR);
        // The refused selection of entry 9 leaves the list with nothing selected.
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
        EXPECT_EQ(UiItem(d, TOY_LIST, 0), u"b");
        HWND combo = GetDlgItem(d, TOY_COMBO);
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)u"Fine");
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)u"Coarse");
        // The length leaves out the terminator, so a buffer for the text needs one character more.
        EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 1, 0), 6);
        WCHAR buf[16];
        EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 0, (LPARAM)buf), 4);
        EXPECT_EQ(std::u16string(buf), u"Fine");
        // A start of -1 searches from the top of the list, and the match ignores case but needs
        // the whole text.
        EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"coarse"), 1);
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    });
}

TEST_F(DialogTest, OwnerDrawnListsAreMeasured)
{
    Run([](HWND d) {
        HWND c = GetDlgItem(d, TOY_ODCOMBO);
        SendMessageW(c, CB_ADDSTRING, 0, (LPARAM)u"");
        SendMessageW(c, CB_ADDSTRING, 0, (LPARAM)u"");
        KVUI_DRAWOP ops[4];
        // The result is the number of drawing steps recorded, so 0 is a valid answer that differs
        // from the -1 of a control that is not owner-drawn.
        EXPECT_EQ(KvUiDraw(d, TOY_ODCOMBO, nullptr, ops, 4), 0);  // the toy draws nothing
        EXPECT_EQ(KvUiDraw(d, TOY_EDIT, nullptr, ops, 4), -1);    // not owner-drawn
    });
}

TEST_F(DialogTest, WindowsBelongToTheirThread)
{
    Run([this](HWND d) {
        // Starts as true, so the false expected below must come from the other thread. Since
        // IsWindow is expected to fail there, the click is tried as well.
        bool seenElsewhere = true;
        std::thread other([&] { seenElsewhere = IsWindow(d) || KvUiClick(d, IDOK); });
        other.join();
        EXPECT_FALSE(seenElsewhere);
        EXPECT_TRUE(IsWindow(d));
    });
}

TEST_F(DialogTest, UnusedScriptIsALiveItem)
{
    scripts.OnDialog(TOY_NESTED, [](HWND) {});
    char report[512];
    EXPECT_GT(KvLedgerLive(report, sizeof report), 0);
    EXPECT_NE(std::string(report).find("unused scripts"), std::string::npos) << report;
    // Opening the nested dialog uses up the waiting script, so it no longer counts as live when
    // the test ends.
    Run([](HWND d) { KvUiClick(d, TOY_NEST_BUTTON); });
}

TEST_F(DialogTest, MissingTemplateFails)
{
    // A failure to create the dialog gives -1, which cannot be confused with IDOK or IDCANCEL. An
    // unknown template and a null module both end this way.
    EXPECT_EQ(DialogBoxParamW(h, MAKEINTRESOURCEW(12345), nullptr, ToyProc, 0), -1);
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(TOY_DIALOG), nullptr, ToyProc, 0), -1);
}

}  // namespace
