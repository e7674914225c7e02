// Host side of the stand-in user interface: scripts that drive dialogs and
// sheets as a user would, the reads a test makes of a window, the logs of
// message boxes, help calls, drawings, file and colour requests and sheet
// events, and the queue of answers the common dialogs give. All of it is kept
// per thread; unused scripts and answers are live items of the ledger.
#pragma once
#include "platform/nt/ui_defs.h"
#include "platform/nt/ui_gdi.h"

// A script: runs with the dialog (or the sheet) once it is up.
typedef void (*KVUI_SCRIPT)(HWND hwnd, void* ctx);

// The next modal dialog made from this template runs the script once. A
// script that returns with the dialog still open gets a Cancel click.
KV_PLATFORM_API void KvUiOnDialog(WORD templateId, KVUI_SCRIPT script, void* ctx);
// The next property sheet of this thread runs the script once it shows its
// first page; without one, or when it returns with the sheet open, the sheet is cancelled.
KV_PLATFORM_API void KvUiOnNextSheet(KVUI_SCRIPT script, void* ctx);

// ---- a sheet ----

KV_PLATFORM_API LONG KvUiTabCount(HWND hSheet);
// The tab's name (its template's caption); its length, -1 for no such tab.
KV_PLATFORM_API LONG KvUiTabName(HWND hSheet, LONG tab, LPWSTR buf, LONG cch);
KV_PLATFORM_API LONG KvUiCurrentTab(HWND hSheet);
// The page window of a tab, null while the tab was never shown.
KV_PLATFORM_API HWND KvUiPage(HWND hSheet, LONG tab);
// TRUE when the tab became current (the current page may refuse to be left).
KV_PLATFORM_API BOOL KvUiSelectTab(HWND hSheet, LONG tab);
// TRUE when the sheet closed.
KV_PLATFORM_API BOOL KvUiOk(HWND hSheet);
KV_PLATFORM_API BOOL KvUiCancel(HWND hSheet);
// PSM_CHANGED messages a page sent.
KV_PLATFORM_API LONG KvUiChanged(HWND hPage);

// ---- user actions on a control of a dialog or of a sheet's current page ----
// Each fails (FALSE) on a control that is missing, disabled or hidden.

// Sets an edit's whole text: one EN_CHANGE.
KV_PLATFORM_API BOOL KvUiSetText(HWND hwnd, WORD id, LPCWSTR text);
// Types into an edit, replacing its selection: one EN_CHANGE per character.
KV_PLATFORM_API BOOL KvUiType(HWND hwnd, WORD id, LPCWSTR text);
// Clicks a button (IDOK and IDCANCEL also without a button of their own).
KV_PLATFORM_API BOOL KvUiClick(HWND hwnd, WORD id);
// Picks a list entry by text (exact) or by index: CBN_SELCHANGE / LBN_SELCHANGE.
KV_PLATFORM_API BOOL KvUiPick(HWND hwnd, WORD id, LPCWSTR text);
KV_PLATFORM_API BOOL KvUiPickIndex(HWND hwnd, WORD id, LONG index);
// Double-clicks a list box entry: LBN_SELCHANGE, then LBN_DBLCLK.
KV_PLATFORM_API BOOL KvUiDblClick(HWND hwnd, WORD id, LONG index);
// Steps an up-down by delta (its buddy edit gets the new number).
KV_PLATFORM_API BOOL KvUiSpin(HWND hwnd, WORD id, LONG delta);
// A scroll action on a trackbar (which moves itself) or scroll bar (which does not).
KV_PLATFORM_API BOOL KvUiScroll(HWND hwnd, WORD id, WORD code, LONG pos);
// F1 on a control (WM_HELP), or the context menu key (WM_CONTEXTMENU); id 0 is the dialog.
KV_PLATFORM_API BOOL KvUiPressF1(HWND hwnd, WORD id);
KV_PLATFORM_API BOOL KvUiContextMenu(HWND hwnd, WORD id);
// The close box (SC_CLOSE); unanswered, it becomes a Cancel click.
KV_PLATFORM_API BOOL KvUiClose(HWND hwnd);
// Asks an owner-drawn control to draw (every item of a list); the records
// made, up to maxOps of them copied; -1 on failure. A null rect is the control's.
KV_PLATFORM_API LONG KvUiDraw(HWND hwnd, WORD id, LPCRECT rc, KVUI_DRAWOP* ops, LONG maxOps);

// ---- reads ----

// A control's text (a list: its selected entry); its length, -1 for no control.
KV_PLATFORM_API LONG KvUiText(HWND hwnd, WORD id, LPWSTR buf, LONG cch);
KV_PLATFORM_API LONG KvUiChecked(HWND hwnd, WORD id);
KV_PLATFORM_API BOOL KvUiEnabled(HWND hwnd, WORD id);
KV_PLATFORM_API BOOL KvUiVisible(HWND hwnd, WORD id);
KV_PLATFORM_API BOOL KvUiExists(HWND hwnd, WORD id);
KV_PLATFORM_API LONG KvUiItemCount(HWND hwnd, WORD id);
KV_PLATFORM_API LONG KvUiItemText(HWND hwnd, WORD id, LONG index, LPWSTR buf, LONG cch);
KV_PLATFORM_API LPARAM KvUiItemData(HWND hwnd, WORD id, LONG index);
// Selected index of a list, position of an up-down, trackbar or scroll bar.
KV_PLATFORM_API LONG KvUiSelection(HWND hwnd, WORD id);
KV_PLATFORM_API LONG KvUiPosition(HWND hwnd, WORD id);
// The id of the focused control of the dialog (or page), 0 when the focus is elsewhere.
KV_PLATFORM_API WORD KvUiFocus(HWND hwnd);
// An edit's selection.
KV_PLATFORM_API BOOL KvUiSelectedRange(HWND hwnd, WORD id, LONG* start, LONG* end);
// The icon id a static shows, 0 for none.
KV_PLATFORM_API WORD KvUiIcon(HWND hwnd, WORD id);
// The template a dialog was made from.
KV_PLATFORM_API WORD KvUiTemplate(HWND hwnd);
// Live windows of this thread.
KV_PLATFORM_API LONG KvUiWindowCount();

// ---- logs ----

#define KVUI_LOG_TEXT 1024
#define KVUI_LOG_NAME 260

struct KVUI_MSGBOX {
    HWND hwnd;
    WCHAR caption[KVUI_LOG_NAME];
    WCHAR text[KVUI_LOG_TEXT];
    UINT flags;
};

struct KVUI_HELPCALL {
    HWND hwnd;
    WCHAR file[KVUI_LOG_NAME];  // empty for a null file
    BOOL hasFile;
    UINT command;
    WORD ctlId;      // the control of HELP_WM_HELP and HELP_CONTEXTMENU
    DWORD helpId;    // its help id in the table, 0 when absent
    POINT pos;       // HELP_SETPOPUP_POS
    ULONG_PTR data;  // HELP_CONTEXTPOPUP's context and every other command's data
};

// Kinds of file and colour requests.
#define KVUI_REQ_OPEN 1
#define KVUI_REQ_SAVE 2
#define KVUI_REQ_COLOR 3

struct KVUI_REQUEST {
    DWORD kind;
    HWND owner;
    WCHAR filter[KVUI_LOG_TEXT];  // the filter strings joined by '|'
    DWORD filterIndex;
    WCHAR file[KVUI_LOG_NAME];  // initial file text
    WCHAR initialDir[KVUI_LOG_NAME];
    BOOL hasInitialDir;
    DWORD flags;
    COLORREF color;  // initial colour
    COLORREF custom[16];
    BOOL answered;  // TRUE when a queued answer was given
};

// Sheet events, in the order the interface made them.
#define KVUI_EV_INIT 1
#define KVUI_EV_GET_INFO_HEADER 2
#define KVUI_EV_INITDIALOG 3
#define KVUI_EV_SETACTIVE 4
#define KVUI_EV_KILLACTIVE 5
#define KVUI_EV_APPLY 6
#define KVUI_EV_RESET 7
#define KVUI_EV_APPLYNOW 8
#define KVUI_EV_SET_RESULT 9
#define KVUI_EV_DESTROY 10

struct KVUI_SHEETEVENT {
    DWORD event;
    LONG value;  // the page, or SET_RESULT's result
};

// What GET_INFO_HEADER gave for the last sheet of the thread.
struct KVUI_SHEETHEADER {
    WORD flags;
    WCHAR title[KVUI_LOG_NAME];
    BOOL hasTitle;
    HINSTANCE hInst;
    ULONG_PTR iconId;
};

KV_PLATFORM_API LONG KvUiMessageBoxCount();
KV_PLATFORM_API BOOL KvUiMessageBoxEntry(LONG i, KVUI_MSGBOX* out);
KV_PLATFORM_API LONG KvUiHelpCount();
KV_PLATFORM_API BOOL KvUiHelpEntry(LONG i, KVUI_HELPCALL* out);
KV_PLATFORM_API LONG KvUiRequestCount();
KV_PLATFORM_API BOOL KvUiRequestEntry(LONG i, KVUI_REQUEST* out);
KV_PLATFORM_API LONG KvUiSheetEventCount();
KV_PLATFORM_API BOOL KvUiSheetEventEntry(LONG i, KVUI_SHEETEVENT* out);
KV_PLATFORM_API BOOL KvUiSheetHeader(KVUI_SHEETHEADER* out);
// Every drawing record of the thread (focus changes, updates, draw requests).
KV_PLATFORM_API LONG KvUiDrawCount();
KV_PLATFORM_API BOOL KvUiDrawEntry(LONG i, KVUI_DRAWOP* out);
// Empties the logs of this thread.
KV_PLATFORM_API void KvUiClearLogs();

// ---- answers of the common dialogs ----

KV_PLATFORM_API void KvUiQueueOpenFile(LPCWSTR path);
KV_PLATFORM_API void KvUiQueueSaveFile(LPCWSTR path);
// A colour and the 16 custom colours the dialog gives back (null: those it was given).
KV_PLATFORM_API void KvUiQueueColor(COLORREF color, const COLORREF* custom16);
KV_PLATFORM_API void KvUiQueueCancel();
