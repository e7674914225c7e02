// Message boxes and the help engine of the stand-in user-mode system: each
// call is logged in the calling thread's log; a message box is answered IDOK;
// help for a control is looked up in the caller's table of help ids.
#include "platform/nt/ui_help.h"

#include "platform/nt/ui_internal.h"

namespace {

// The help id of a control in a table of {control id, help id} pairs ending in a zero control id.
DWORD LookUp(const DWORD* table, WORD ctlId)
{
    if (!table) return 0;
    for (const DWORD* p = table; p[0]; p += 2) {
        if (p[0] == ctlId) return p[1];
    }
    return 0;
}

}  // namespace

INT MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    KVUI_MSGBOX m = {};
    m.hwnd = hWnd;
    UiCopyField(m.caption, KVUI_LOG_NAME, lpCaption);
    UiCopyField(m.text, KVUI_LOG_TEXT, lpText);
    m.flags = uType;
    UiCurrent()->msgBoxes.push_back(m);
    return IDOK;
}

BOOL WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData)
{
    KVUI_HELPCALL c = {};
    c.hwnd = hWndMain;
    c.hasFile = lpszHelp != nullptr;
    UiCopyField(c.file, KVUI_LOG_NAME, lpszHelp);
    c.command = uCommand;
    c.data = dwData;
    UiWnd* w = UiFromHandle(hWndMain);
    switch (uCommand) {
    case HELP_WM_HELP:
    case HELP_CONTEXTMENU:
        c.ctlId = w ? w->id : 0;
        c.helpId = LookUp((const DWORD*)dwData, c.ctlId);
        break;
    case HELP_SETPOPUP_POS:
        c.pos = {(SHORT)LOWORD(dwData), (SHORT)HIWORD(dwData)};
        break;
    default:
        break;
    }
    UiCurrent()->helpCalls.push_back(c);
    return lpszHelp != nullptr;
}
