// The page of every sheet slot until that page is built: it keeps the sheet's
// block as its dialog's user data and answers PSN_APPLY with the common apply.
#include "platform/nt/ui_windows.h"
#include "ui/pagecommon.h"
#include "ui/sheets.h"

INT_PTR PendingPageProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongW(hDlg, DWL_USER, ((const PROPSHEETPAGEW*)lParam)->lParam);
        return TRUE;
    case WM_NOTIFY: {
        KV_PAGECTX* ctx = PageContext(hDlg);
        if (ctx && ((const NMHDR*)lParam)->code == PSN_APPLY) return PageApply(hDlg, ctx);
        return FALSE;
    }
    default:
        return FALSE;
    }
}
