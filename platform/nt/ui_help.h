// Message boxes and the help engine of the stand-in user-mode system: every
// call is logged for the host; a message box is answered IDOK.
#pragma once
#include "platform/nt/ui_defs.h"

KV_PLATFORM_API INT MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
// HELP_WM_HELP and HELP_CONTEXTMENU look the window's control id up in the
// table at dwData ({control id, help id} pairs ending in 0); HELP_SETPOPUP_POS
// keeps the point (MAKELONG(x, y)), HELP_CONTEXTPOPUP the context.
KV_PLATFORM_API BOOL WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);
