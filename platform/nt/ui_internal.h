// Internals of the stand-in dialog host shared by its files: the window
// record, the per-thread state (windows, focus, posted messages, scripts,
// logs, queued answers) and the routines that send, notify, focus and draw.
#pragma once
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/nt/ui_defs.h"
#include "platform/nt/ui_drawlog.h"
#include "platform/nt/ui_gdi.h"
#include "platform/nt/ui_host.h"
#include "platform/nt/ui_resources.h"

// Window kinds beside the control classes KV_CLASS_*.
#define KV_WND_DIALOG 100
#define KV_WND_SHEET 101

// Screen place of a sheet's pages, and the item height of owner-drawn lists
// whose procedure does not answer WM_MEASUREITEM.
#define KV_UI_PAGE_X 8
#define KV_UI_PAGE_Y 32
#define KV_UI_ITEM_HEIGHT 16

struct UiSheet;
struct UiThread;

struct UiItem {
    std::u16string text;
    LPARAM data;
};

struct UiWnd {
    DWORD magic;
    UiThread* thread;
    UiWnd* parent;  // the dialog of a control, the sheet of a page, the owner of a modal dialog
    bool child;     // a control or a page (placed inside its parent)
    std::vector<UiWnd*> children;
    int kind;  // KV_CLASS_* or KV_WND_*
    WORD id;
    DWORD style;
    std::u16string text;
    RECT rc;  // in the parent's client area (top-level windows: on the screen)
    bool enabled;
    bool visible;
    bool invalid;
    // dialogs
    DLGPROC proc;
    HINSTANCE inst;
    WORD templateId;
    LONG_PTR user;
    LONG_PTR msgResult;
    bool modal;
    bool ended;
    INT_PTR endResult;
    // buttons
    UINT check;
    // edits
    LONG selStart, selEnd, limit;
    // lists
    std::vector<UiItem> items;
    LONG sel;
    UINT itemHeight;
    // up-downs, trackbars and scroll bars
    LONG lo, hi, pos, line, page;
    UiWnd* buddy;
    // statics
    HICON icon;
    // sheets and pages
    UiSheet* sheet;
};

struct UiPosted {
    UiWnd* wnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

struct UiScript {
    WORD templateId;
    KVUI_SCRIPT fn;
    void* ctx;
};

struct UiAnswer {
    DWORD kind;  // KVUI_REQ_OPEN, KVUI_REQ_SAVE, KVUI_REQ_COLOR, or 0 for cancel
    std::u16string path;
    COLORREF color;
    bool hasCustom;
    COLORREF custom[16];
};

struct UiThread {
    std::unordered_set<UiWnd*> windows;
    UiWnd* focus = nullptr;
    std::deque<UiPosted> posted;
    int depth = 0;  // handlers running
    std::vector<UiScript> dialogScripts;
    std::deque<UiScript> sheetScripts;
    std::deque<UiAnswer> answers;
    std::vector<UiSheet*> sheets;
    std::vector<KVUI_MSGBOX> msgBoxes;
    std::vector<KVUI_HELPCALL> helpCalls;
    std::vector<KVUI_REQUEST> requests;
    std::vector<KVUI_SHEETEVENT> sheetEvents;
    KVUI_SHEETHEADER header = {};
    bool hasHeader = false;
    std::vector<KVUI_DRAWOP> draws;
};

// The state of the calling thread (made on first use).
UiThread* UiCurrent();
// The window of a handle when it is a live window of this thread, else null.
UiWnd* UiFromHandle(HWND h);
inline HWND UiHandle(UiWnd* w) { return (HWND)w; }
bool UiAlive(UiWnd* w);

// A new window of a kind, placed under its parent (appended to its children when child).
UiWnd* UiNewWindow(int kind, UiWnd* parent, bool child);
// Destroys a window and its children (dialogs get WM_DESTROY first).
void UiDestroy(UiWnd* w);

// Sends a message to a window's procedure (dialog, sheet or control).
LRESULT UiSend(UiWnd* w, UINT msg, WPARAM wp, LPARAM lp);
// WM_COMMAND of a control to its dialog.
void UiNotify(UiWnd* ctl, WORD code);
// Runs the posted messages of this thread until none is left.
void UiDrain();
// Moves the focus (owner-drawn buttons that gain or lose it draw with ODA_FOCUS).
UiWnd* UiSetFocus(UiWnd* w);
// The control of a dialog with an id, or null.
UiWnd* UiChild(UiWnd* dlg, WORD id);
// Screen position of a window's top-left corner.
POINT UiScreenOrigin(UiWnd* w);
// Sends WM_DRAWITEM for one item of an owner-drawn control; the records made.
LONG UiDrawItem(UiWnd* ctl, UINT itemId, UINT action, const RECT* rc);
bool UiOwnerDrawn(const UiWnd* w);
// TRUE for a dialog a user can act on: alive, not ended, its sheet still open.
bool UiUsable(UiWnd* dlg);

// Controls: the procedure of every control class, and the parse of GetDlgItemInt.
LRESULT UiControlProc(UiWnd* w, UINT msg, WPARAM wp, LPARAM lp);
bool UiParseInt(const std::u16string& text, bool isSigned, LONG* out);
// Sets an edit's text as the program does (EN_CHANGE follows).
void UiSetEditText(UiWnd* w, const std::u16string& text);

// Dialogs from templates.
UiWnd* UiCreateDialog(const KVRES_DIALOG* t, HINSTANCE inst, UiWnd* parent, bool child, bool modal, DLGPROC proc,
                      LPARAM initParam);

// Sheets: the procedure of a sheet window, whether a page's sheet is open, and the reset of all sheets.
LRESULT UiSheetProc(UiWnd* w, UINT msg, WPARAM wp, LPARAM lp);
bool UiSheetOpen(UiSheet* s);
void UiSheetForget(UiThread* t);

// Copies a string into a fixed field, cut and terminated.
void UiCopyField(WCHAR* dst, size_t cch, const WCHAR* src);
std::u16string UiString(LPCWSTR p, size_t max = KV_UI_MAX_TEXT);
