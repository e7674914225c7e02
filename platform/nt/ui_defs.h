// Declarations of the stand-in Windows user interface: window and GDI handle
// types, messages and notification codes, control styles, and the records
// that travel with WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM and WM_HELP. The
// values are ours; only the behaviour the drivers rely on follows Windows.
#pragma once
#include "platform/nt/windef.h"

typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef HANDLE HICON;
typedef HANDLE HBITMAP;
typedef HANDLE HBRUSH;
typedef HANDLE HPEN;
typedef HANDLE HGDIOBJ;
typedef HANDLE HHEAP;
typedef HANDLE HRSRC;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

// Dialog procedure: TRUE when it handled the message.
typedef INT_PTR (*DLGPROC)(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
// An entry taken by name; cast to its own type before the call.
typedef void (*FARPROC)();

// Integer resource names.
#define MAKEINTRESOURCEW(id) ((LPWSTR)(ULONG_PTR)(WORD)(id))
#define IS_INTRESOURCE(p) (((ULONG_PTR)(p) >> 16) == 0)

// Longest text of a window and of a list entry, in characters.
#define KV_UI_MAX_TEXT 1024

// ---- messages ----
#define WM_DESTROY 0x0002
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_CLOSE 0x0010
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_USER 0x0400

// WM_SYSCOMMAND code.
#define SC_CLOSE 0xF060

// Edit messages.
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_LIMITTEXT 0x00C5

// Button messages and states.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0
#define BST_CHECKED 1

// Static messages.
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171

// Combo box (drop-down list) messages; CB_ERR for a bad index.
#define CB_ERR (-1)
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRINGEXACT 0x0158
#define CB_SETCURSEL 0x014E
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151

// List box messages; LB_ERR for a bad index.
#define LB_ERR (-1)
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A

// Up-down messages: UDM_SETRANGE's lParam is MAKELONG(upper, lower).
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)

// Trackbar messages: TBM_SETRANGE's lParam is MAKELONG(min, max).
#define TBM_GETPOS (WM_USER + 0)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)

// Property sheet message from a page: the page changed (wParam is the page).
#define PSM_CHANGED (WM_USER + 104)

// Notification codes (high word of WM_COMMAND's wParam).
#define BN_CLICKED 0
#define EN_CHANGE 0x0300
#define CBN_SELCHANGE 1
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2

// Property sheet notifications (NMHDR code of WM_NOTIFY).
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)

// Answers of PSN_APPLY.
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

// Scroll codes (low word of WM_HSCROLL's wParam); trackbars use the same.
#define SB_LINELEFT 0
#define SB_LINERIGHT 1
#define SB_PAGELEFT 2
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_LEFT 6
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SB_LINEUP SB_LINELEFT
#define SB_LINEDOWN SB_LINERIGHT
#define SB_PAGEUP SB_PAGELEFT
#define SB_PAGEDOWN SB_PAGERIGHT
#define SB_TOP SB_LEFT
#define SB_BOTTOM SB_RIGHT
#define TB_LINEUP SB_LINELEFT
#define TB_LINEDOWN SB_LINERIGHT
#define TB_PAGEUP SB_PAGELEFT
#define TB_PAGEDOWN SB_PAGERIGHT
#define TB_THUMBPOSITION SB_THUMBPOSITION
#define TB_THUMBTRACK SB_THUMBTRACK
#define TB_TOP SB_TOP
#define TB_BOTTOM SB_BOTTOM
// The bar of SetScrollPos and kin: the control itself.
#define SB_CTL 2

// Dialog results and standard control ids.
#define IDOK 1
#define IDCANCEL 2

// GetWindowLongW / SetWindowLongW indexes of a dialog; both hold pointer-sized values.
#define DWL_MSGRESULT 0
#define DWL_USER 8
#define GWL_ID (-12)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOW 5

// ---- window styles (the template's style word) ----
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u

// Button kinds (low four bits) and the owner-drawn kind.
#define BS_PUSHBUTTON 0x0
#define BS_DEFPUSHBUTTON 0x1
#define BS_CHECKBOX 0x2
#define BS_AUTOCHECKBOX 0x3
#define BS_RADIOBUTTON 0x4
#define BS_AUTORADIOBUTTON 0x9
#define BS_GROUPBOX 0x7
#define BS_OWNERDRAW 0xB
#define BS_TYPEMASK 0xF

// Static styles.
#define SS_LEFT 0x0
#define SS_ICON 0x3

// Edit styles.
#define ES_AUTOHSCROLL 0x80
#define ES_NUMBER 0x2000

// Combo box styles: every list is a drop-down list; owner-drawn lists have fixed item heights.
#define CBS_DROPDOWNLIST 0x3
#define CBS_OWNERDRAWFIXED 0x10
#define CBS_HASSTRINGS 0x200

// List box styles.
#define LBS_NOTIFY 0x1
#define LBS_OWNERDRAWFIXED 0x10
#define LBS_HASSTRINGS 0x40

// Up-down styles.
#define UDS_SETBUDDYINT 0x2
#define UDS_ALIGNRIGHT 0x4
#define UDS_AUTOBUDDY 0x10

// Trackbar style.
#define TBS_AUTOTICKS 0x1

// Scroll bar style.
#define SBS_HORZ 0x0

// Control classes of a template entry.
#define KV_CLASS_BUTTON 1
#define KV_CLASS_EDIT 2
#define KV_CLASS_STATIC 3
#define KV_CLASS_LISTBOX 4
#define KV_CLASS_COMBOBOX 5
#define KV_CLASS_SCROLLBAR 6
#define KV_CLASS_UPDOWN 7
#define KV_CLASS_TRACKBAR 8

// ---- records of the messages ----

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

// WM_NOTIFY of a property sheet to its page.
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};

// The page description a page receives with WM_INITDIALOG.
struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    LPCWSTR pszTemplate;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
};

// Owner-drawn item kinds, actions and states.
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x1
#define ODA_SELECT 0x2
#define ODA_FOCUS 0x4
#define ODS_SELECTED 0x1
#define ODS_DISABLED 0x4
#define ODS_FOCUS 0x10

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

// WM_HELP's record (lParam).
#define HELPINFO_WINDOW 1
struct HELPINFO {
    UINT cbSize;
    INT iContextType;
    INT iCtrlId;
    HANDLE hItemHandle;
    ULONG_PTR dwContextId;
    POINT MousePos;
};
typedef HELPINFO* LPHELPINFO;

// WinHelpW commands.
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_CONTEXTMENU 0x000A
#define HELP_WM_HELP 0x000C
#define HELP_SETPOPUP_POS 0x000D
#define HELP_CONTEXTPOPUP 0x0008

// MessageBoxW flags and answers.
#define MB_OK 0x0
#define MB_ICONINFORMATION 0x40
#define MB_ICONEXCLAMATION 0x30

// System colours of GetSysColor.
#define COLOR_WINDOW 5
#define COLOR_HIGHLIGHT 13
