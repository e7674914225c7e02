// The printer sheet: one About page, and on OK with permission the printer
// properties stored as printer data (how a printer gets the record the
// rendering driver needs); the About page and the About box.
#include "lib/printerprops.h"
#include "platform/nt/ui_heap.h"
#include "platform/nt/ui_windows.h"
#include "platform/nt/version.h"
#include "ui/exports.h"
#include "ui/layout.h"
#include "ui/resource_ids.h"
#include "ui/sheets.h"

namespace {

// Runs the printer sheet by the reasons the common property sheet sends. INIT makes a
// DocumentUiData block, describes one page, registers it and stores the block in UserData, where
// the later reasons find it until DESTROY ends it. PrinterPropertyCallback reaches the same block
// through the description's UserData and saves the properties on apply.
constexpr DWORD kMajorWithPreferences = 5;  // the hint names "Printing Preferences" from this version on

}  // namespace

PCOMPROPSHEETUIW PrepareDataForCommonUi1(DocumentUiData* p, PDLGPAGE pPages, const DEVICEPROPERTYHEADER* pHeader)
{
    (void)pHeader;
    PCOMPROPSHEETUIW cps = (PCOMPROPSHEETUIW)HeapAlloc(p->hHeap, HEAP_ZERO_MEMORY, sizeof(COMPROPSHEETUIW));
    if (!cps) return nullptr;
    p->hInstance = ghInstance;
    p->pHelpFile = GetHelpFileName(p->hPrinter, p->hHeap);
    SyncPageContext(p);
    OSVERSIONINFOW version = {};
    // GetVersionExW fails unless the structure's size is set beforehand.
    version.dwOSVersionInfoSize = sizeof version;
    BOOL known = GetVersionExW(&version);
    pPages[0] = {};
    pPages[0].cbSize = sizeof(DLGPAGE);
    pPages[0].DlgProc = AboutDlgProc;
    // A version that cannot be read gets the older template, as does major version 4.
    pPages[0].DlgTemplateID =
        known && version.dwMajorVersion >= kMajorWithPreferences ? IDD_ABOUT_PAGE : IDD_ABOUT_PAGE_NT4;
    return FillSheetDescription(p, cps, pPages, 1) ? cps : nullptr;
}

LONG PrinterPropertyCallback(PCPSUICBPARAM pParam)
{
    DocumentUiData* p = pParam ? (DocumentUiData*)pParam->UserData : nullptr;
    // The order of the tests matters: p is null when pParam is, so the block must be checked
    // before bPermission is read.
    if (!IsValidUiData(p) || !p->bPermission || pParam->Reason != CPSUICB_REASON_APPLYNOW) return CPSUICB_ACTION_NONE;
    SavePrinterProperties(p->hPrinter, &p->printerProperties, PRINTERPROPERTIES_SIZE);
    pParam->Result = CPSUI_OK;
    return CPSUICB_ACTION_ITEMS_APPLIED;
}

LONG DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam)
{
    if (!pPSUIInfo) return -1;
    PDEVICEPROPERTYHEADER hdr = (PDEVICEPROPERTYHEADER)pPSUIInfo->lParamInit;
    if (!hdr || hdr->cbSize != sizeof(DEVICEPROPERTYHEADER)) return -1;
    // INIT alone makes a block; the other reasons depend on the pointer it left in UserData.
    DocumentUiData* p = nullptr;
    if (pPSUIInfo->Reason == PROPSHEETUI_REASON_INIT) {
        p = FillUiData(hdr->hPrinter, nullptr);
    } else {
        p = (DocumentUiData*)pPSUIInfo->UserData;
    }
    if (!IsValidUiData(p)) return -1;

    switch (pPSUIInfo->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        // Must be set before the description is built, because FillSheetDescription turns it into
        // CPSUIF_UPDATE_PERMISSION.
        p->bPermission = (hdr->Flags & DPS_NOPERMISSION) == 0;
        PDLGPAGE page = (PDLGPAGE)HeapAlloc(p->hHeap, HEAP_ZERO_MEMORY, sizeof(DLGPAGE));
        PCOMPROPSHEETUIW cps = page ? PrepareDataForCommonUi1(p, page, hdr) : nullptr;
        if (cps) {
            cps->pfnCallBack = PrinterPropertyCallback;
            p->pfnComPropSheet = pPSUIInfo->pfnComPropSheet;
            p->hComPropSheet = pPSUIInfo->hComPropSheet;
            DWORD result = 0;
            // Only a positive answer means the page was added; the block is handed to UserData
            // after that.
            if (p->pfnComPropSheet &&
                p->pfnComPropSheet(p->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, (LPARAM)cps, (LPARAM)&result) > 0) {
                pPSUIInfo->UserData = (ULONG_PTR)p;
                pPSUIInfo->Result = 0;
                return 1;
            }
        }
        // Reached when an INIT step failed. UserData does not hold the block yet, so no later
        // reason could end it.
        EndUiData(p);
        return -1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        PPROPSHEETUI_INFO_HEADER h = (PPROPSHEETUI_INFO_HEADER)lParam;
        if (!h) return -1;
        h->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        h->pTitle = hdr->pszPrinterName;
        h->hInst = ghInstance;
        h->IconID = IDI_CPSUI_PRINTER;
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
        EndUiData(p);
        // Cleared so that the pointer to the ended block is not picked up again.
        pPSUIInfo->UserData = 0;
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
        PSETRESULT_INFO sri = (PSETRESULT_INFO)lParam;
        if (!sri) return -1;
        // Passes the sheet's result on to whoever opened it.
        pPSUIInfo->Result = (ULONG_PTR)sri->Result;
        return 1;
    }
    default:
        return -1;
    }
}

INT_PTR AboutDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(hDlg, 1);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR AboutPropDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The system uses the low four bits of this wParam itself, so they are masked off before the
    // comparison. Other messages go on to AboutDlgProc.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        EndDialog(hDlg, 1);
        return TRUE;
    }
    return AboutDlgProc(hDlg, message, wParam, lParam);
}
