// Common dialogs of the stand-in user-mode system ("COMDLG32.DLL"): the file
// and colour choosers, answered from a queue the host fills; every request is
// logged. The chosen file's folder becomes the current directory unless
// OFN_NOCHANGEDIR; an empty queue answers cancel.
#pragma once
#include "platform/nt/ui_defs.h"

#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;  // pairs of terminated strings, ending in an empty one
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    PVOID lpfnHook;
    LPCWSTR lpTemplateName;
};
typedef OPENFILENAMEW* LPOPENFILENAMEW;

struct CHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;  // 16 colours, written back on OK
    DWORD Flags;
    LPARAM lCustData;
    PVOID lpfnHook;
    LPCWSTR lpTemplateName;
};
typedef CHOOSECOLORW* LPCHOOSECOLORW;

// The entries as the drivers take them with GetProcAddress.
typedef BOOL (*PFN_GETOPENFILENAMEW)(LPOPENFILENAMEW);
typedef BOOL (*PFN_GETSAVEFILENAMEW)(LPOPENFILENAMEW);
typedef BOOL (*PFN_CHOOSECOLORW)(LPCHOOSECOLORW);

// TRUE with the queued path in lpstrFile; FALSE on cancel, a wrong size or a short buffer.
KV_PLATFORM_API BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn);
KV_PLATFORM_API BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn);
// TRUE with the queued colour and its 16 custom colours written back.
KV_PLATFORM_API BOOL ChooseColorW(LPCHOOSECOLORW lpcc);
