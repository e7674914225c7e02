// Dialog host of the stand-in user-mode system: dialogs made from templates,
// their controls and the calls the drivers' pages make on them. Windows,
// focus, posted messages and modal dialogs belong to the thread that made
// them, so sheets can run in several threads at once.
#pragma once
#include "platform/nt/ui_defs.h"

// Runs a modal dialog from a template of the module; the value given to
// EndDialog, or -1 (last error set) when the template is missing.
KV_PLATFORM_API INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                        DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Ends a modal dialog with a result once the current handler returns.
KV_PLATFORM_API BOOL EndDialog(HWND hDlg, INT_PTR nResult);

KV_PLATFORM_API HWND GetDlgItem(HWND hDlg, INT nIDDlgItem);
KV_PLATFORM_API INT GetDlgCtrlID(HWND hWnd);
KV_PLATFORM_API HWND GetParent(HWND hWnd);
KV_PLATFORM_API BOOL IsWindow(HWND hWnd);
// DWL_USER, DWL_MSGRESULT (pointer-sized) and GWL_ID.
KV_PLATFORM_API LONG_PTR GetWindowLongW(HWND hWnd, INT nIndex);
KV_PLATFORM_API LONG_PTR SetWindowLongW(HWND hWnd, INT nIndex, LONG_PTR dwNewLong);

// TRUE when the window was disabled before.
KV_PLATFORM_API BOOL EnableWindow(HWND hWnd, BOOL bEnable);
KV_PLATFORM_API BOOL IsWindowEnabled(HWND hWnd);
// TRUE when the window was visible before.
KV_PLATFORM_API BOOL ShowWindow(HWND hWnd, INT nCmdShow);
KV_PLATFORM_API BOOL IsWindowVisible(HWND hWnd);
// The window that had the focus; null when the window cannot take it.
KV_PLATFORM_API HWND SetFocus(HWND hWnd);
KV_PLATFORM_API HWND GetFocus();
// Screen rectangle; client rectangle (0, 0, width, height).
KV_PLATFORM_API BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
KV_PLATFORM_API BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
// Marks the window for drawing; UpdateWindow then draws what is marked.
KV_PLATFORM_API BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL bErase);
KV_PLATFORM_API BOOL UpdateWindow(HWND hWnd);

KV_PLATFORM_API LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KV_PLATFORM_API LRESULT SendDlgItemMessageW(HWND hDlg, INT nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
// Queues a message; it runs once the current handler chain has returned.
KV_PLATFORM_API BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

KV_PLATFORM_API BOOL SetDlgItemTextW(HWND hDlg, INT nIDDlgItem, LPCWSTR lpString);
KV_PLATFORM_API UINT GetDlgItemTextW(HWND hDlg, INT nIDDlgItem, LPWSTR lpString, INT cchMax);
KV_PLATFORM_API BOOL SetDlgItemInt(HWND hDlg, INT nIDDlgItem, UINT uValue, BOOL bSigned);
// Leading blanks, an optional minus sign (signed form) and digits; 0 and
// *lpTranslated FALSE for an empty text, any other character or a value beyond 32 bits.
KV_PLATFORM_API UINT GetDlgItemInt(HWND hDlg, INT nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
KV_PLATFORM_API BOOL CheckDlgButton(HWND hDlg, INT nIDButton, UINT uCheck);
KV_PLATFORM_API UINT IsDlgButtonChecked(HWND hDlg, INT nIDButton);
KV_PLATFORM_API BOOL CheckRadioButton(HWND hDlg, INT nIDFirstButton, INT nIDLastButton, INT nIDCheckButton);

// Scroll bar controls (nBar SB_CTL); the previous position.
KV_PLATFORM_API INT SetScrollPos(HWND hWnd, INT nBar, INT nPos, BOOL bRedraw);
KV_PLATFORM_API INT GetScrollPos(HWND hWnd, INT nBar);
KV_PLATFORM_API BOOL SetScrollRange(HWND hWnd, INT nBar, INT nMinPos, INT nMaxPos, BOOL bRedraw);
KV_PLATFORM_API BOOL GetScrollRange(HWND hWnd, INT nBar, INT* lpMinPos, INT* lpMaxPos);
