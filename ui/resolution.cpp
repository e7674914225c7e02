// The resolution list of the options and graphics pages, and the page size
// check that the layout gives.
#include "ui/resolution.h"

#include "lib/modeldb.h"
#include "platform/nt/ui_windows.h"
#include "ui/layout.h"
#include "ui/resource_ids.h"

namespace {

// Families whose resolution list is 2720 (the others use the programmable resolution list 2320).
bool RasterList(DWORD family)
{
    switch (family) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 14:
    case 15:
    case 16:
    case 19:
    case 20:
    case 21:
    case 22:
        return true;
    default:
        return false;
    }
}

}  // namespace

void InitializeResolution(HWND hDlg, KV_PAGECTX* ctx)
{
    // The family picks one list and label pair. A number that RasterList doesn't name, an unknown
    // one included, gets the programmable pair.
    bool raster = RasterList((DWORD)KvGet(ctx, KS_DeviceFamily));
    HWND list = GetDlgItem(hDlg, KvCtl(ctx, raster ? IDC_RESOLUTION : IDC_RESOLUTION_PRG));
    HWND label = GetDlgItem(hDlg, KvCtl(ctx, raster ? IDC_RESOLUTION_LABEL : IDC_RESOLUTION_PRG_LABEL));
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    DWORD cls = KvResolutionClass(ctx);
    LONG dpi = KvGet(ctx, KS_dmPrintQuality);
    LONG offered = 0, selected = -1;
    for (DWORD i = 0; i < ctx->pLayout->resoRows; i++) {
        const RESOENTRY& row = ctx->pLayout->resoTable[i];
        if (row.Class != cls) continue;
        const WCHAR* text = GetDatabaseString(row.StringId);
        // A row without a string still goes in with empty text, so its dpi can be chosen and the
        // count stays in step with the list.
        LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)(text ? text : u""));
        SendMessageW(list, CB_SETITEMDATA, (WPARAM)at, row.Dpi);
        // The count of rows added so far serves as the list index of this row, which holds only
        // while the combo box appends and doesn't sort. The first row with the record's dpi wins
        // over later duplicates.
        if (row.Dpi == dpi && selected < 0) selected = offered;
        offered++;
    }
    SendMessageW(list, CB_SETCURSEL, (WPARAM)(selected < 0 ? 0 : selected), 0);
    // Just a count of one disables the controls; with no matching row they stay enabled over an
    // empty list.
    BOOL several = offered != 1;
    EnableWindow(list, several);
    EnableWindow(label, several);
}

BOOL ValidatePaperSize(HWND hDlg, KV_PAGECTX* ctx) { return ctx->pLayout->ValidatePaperSize(hDlg, ctx); }
