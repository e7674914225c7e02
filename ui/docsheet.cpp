// The document sheet: DrvDocumentPropertySheets answers the common property
// sheet's reasons (INIT builds the block and the description, SET_RESULT
// gives the record out, DESTROY ends the block), the page choice by model,
// the sheet's callback, and the document call without a sheet.
#include <cstring>

#include "lib/modeldb.h"
#include "lib/validate.h"
#include "platform/nt/ui_heap.h"
#include "ui/exports.h"
#include "ui/layout.h"
#include "ui/resource_ids.h"
#include "ui/sheets.h"

namespace {

// The header of a sheet: its size must be ours.
PDOCUMENTPROPERTYHEADER HeaderOf(LPARAM lParam)
{
    PDOCUMENTPROPERTYHEADER h = (PDOCUMENTPROPERTYHEADER)lParam;
    // A null header and one of another size both give null, so callers need a single test.
    return h && h->cbSize == sizeof(DOCUMENTPROPERTYHEADER) ? h : nullptr;
}

}  // namespace

BOOL FillSheetDescription(DocumentUiData* p, PCOMPROPSHEETUIW cps, PDLGPAGE pPages, WORD cPages)
{
    // One item is allocated even for zero pages, which happens when no prompt is asked for, so a
    // null result can only mean that the allocation failed.
    POPTITEM items = (POPTITEM)HeapAlloc(p->hHeap, HEAP_ZERO_MEMORY, sizeof(OPTITEM) * (cPages ? cPages : 1));
    if (!items) return FALSE;
    for (WORD i = 0; i < cPages; i++) {
        items[i].cbSize = sizeof(OPTITEM);
        items[i].Level = 0;
        // Item i belongs to page i, so the items and the page array must keep the same order and
        // count.
        items[i].DlgPageIdx = (BYTE)i;
        items[i].Flags = OPTIF_EXT_HIDE;
        items[i].DMPubID = 0;
    }
    cps->cbSize = sizeof(COMPROPSHEETUIW);
    // Reads bPermission, so the caller must have set it before building the description.
    cps->Flags = p->bPermission ? CPSUIF_UPDATE_PERMISSION : 0;
    cps->hInstCaller = ghInstance;
    cps->pCallerName = (LPWSTR)MAKEINTRESOURCEW(IDS_DRIVER_NAME);
    cps->UserData = (ULONG_PTR)p;
    cps->pHelpFile = p->pHelpFile;
    cps->pOptItem = items;
    cps->cOptItem = cPages;
    // The page array is stored by pointer and must live as long as the description does.
    cps->pDlgPage = pPages;
    cps->cDlgPage = cPages;
    cps->IconID = IDI_CPSUI_PRINTER;
    cps->pOptItemName = p->pDriverName;
    cps->CallerVersion = KV_DRIVER_VERSION;
    cps->OptItemVersion = 0;
    return TRUE;
}

void SetDlgFlags(DocumentUiData* p)
{
    const DRIVEREXTRA& x = p->pCurDevmode->dmExtra;
    const DEVICE_INFO* info = GetDeviceInfo(x.ModelIndex);
    // bPaperPage has to be set before this call; the other flags come from the record's family and
    // the model's classes.
    p->PageFlags[SLOT_PAPER] = p->bPaperPage ? 1 : 0;
    p->PageFlags[SLOT_OPTIONS] = x.DeviceFamily != FAMILY_TIFF ? 1 : 0;
    p->PageFlags[SLOT_CUT] = x.DeviceFamily == FAMILY_PRINTCUT19 || x.DeviceFamily == FAMILY_PRINTCUT20 ? 1 : 0;
    p->PageFlags[SLOT_GRAPHICS] = info->RasterClass != 0 ? 1 : 0;
    p->PageFlags[SLOT_COLOR] = info->ColorClass != 0 ? 1 : 0;
}

PCOMPROPSHEETUIW PrepareDataForCommonUi2(DocumentUiData* p, PDLGPAGE pPages, const DOCUMENTPROPERTYHEADER* pHeader)
{
    PCOMPROPSHEETUIW cps = (PCOMPROPSHEETUIW)HeapAlloc(p->hHeap, HEAP_ZERO_MEMORY, sizeof(COMPROPSHEETUIW));
    if (!cps) return nullptr;
    p->fMode = pHeader->fMode;
    p->pdmOut = pHeader->pdmOut;
    p->hInstance = ghInstance;
    // An advanced call leaves out the paper page; SetDlgFlags picks this up below.
    p->bPaperPage = (pHeader->fMode & DM_ADVANCED) == 0;
    p->pHelpFile = GetHelpFileName(p->hPrinter, p->hHeap);
    WORD cPages = 0;
    if (pHeader->fMode & DM_PROMPT) {
        std::memset(pPages, 0, sizeof(DLGPAGE) * KV_PAGE_SLOTS);
        // The pages start from a copy, so edits do not touch the committed record directly.
        // pCurDevmode must point to the copy before the model lookup and SetDlgFlags read through
        // it.
        std::memcpy(&p->workingDevmode, &p->committedDevmode, sizeof(DRIVERDEVMODE));
        p->pCurDevmode = &p->workingDevmode;
        WORD group = GetDeviceInfo(p->pCurDevmode->dmExtra.ModelIndex)->TemplateGroup;
        SetDlgFlags(p);
        // A group outside the template table yields no pages, which keeps the index into Templates
        // in range.
        for (int slot = 0; slot < KV_PAGE_SLOTS && group < KV_TEMPLATE_GROUPS; slot++) {
            // A skipped slot leaves no gap, since cPages counts separately: if only slots 0 and 2
            // are shown, they fill pPages[0] and pPages[1].
            if (!p->PageFlags[slot] || !Templates[group][slot]) continue;
            pPages[cPages].cbSize = sizeof(DLGPAGE);
            pPages[cPages].Flags = 0;
            pPages[cPages].DlgProc = Procs[slot];
            pPages[cPages].pTabName = nullptr;
            pPages[cPages].IconID = 0;
            pPages[cPages].DlgTemplateID = Templates[group][slot];
            cPages++;
        }
    }
    // Comes after the help file, instance and record pointers are set, so the context is
    // synchronised with the block's new values.
    SyncPageContext(p);
    return FillSheetDescription(p, cps, pPages, cPages) ? cps : nullptr;
}

LONG DocumentPropertyCallback(PCPSUICBPARAM pParam)
{
    DocumentUiData* p = pParam ? (DocumentUiData*)pParam->UserData : nullptr;
    // No record is written here. An apply only reports success, and the output is filled later, at
    // SET_RESULT.
    if (!IsValidUiData(p) || !p->bPermission || pParam->Reason != CPSUICB_REASON_APPLYNOW) return CPSUICB_ACTION_NONE;
    pParam->Result = CPSUI_OK;
    return CPSUICB_ACTION_ITEMS_APPLIED;
}

// The sheet's result record is what goes out; the pages' applies commit into
// the committed record, which only the call without a sheet gives out.
void GiveOutRecord(DocumentUiData* p, const DEVMODEW* pdmIn, DEVMODEW* pdmOut, DWORD cbOut)
{
    if (!pdmOut) return;
    // The conversion works on this copy, so the current record stays as it is.
    std::memcpy(&p->resultDevmode, p->pCurDevmode, sizeof(DRIVERDEVMODE));
    // A size of 0 means the caller did not state one, and room for a full record is assumed.
    DWORD cb = cbOut ? cbOut : KV_DRIVERDEVMODE_SIZE;
    ConvertDevmodeOut(&p->resultDevmode, pdmIn, CallerRecordSize(pdmIn), pdmOut, cb);
    // A shortened private part is overwritten whole, but never past what the caller said it holds.
    if (cb >= KV_DRIVERDEVMODE_SIZE && pdmOut->dmDriverExtra != p->resultDevmode.dmPublic.dmDriverExtra)
        std::memcpy(pdmOut, &p->resultDevmode, KV_DRIVERDEVMODE_SIZE);
}

LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam)
{
    // Without sheet information lParam is the header itself, and the call is answered directly. A
    // refused header arrives there as null and gives -1.
    if (!pPSUIInfo) return SimpleDocumentProperties(HeaderOf(lParam));
    PDOCUMENTPROPERTYHEADER hdr = HeaderOf(pPSUIInfo->lParamInit);
    if (!hdr) return -1;
    DocumentUiData* p = nullptr;
    if (pPSUIInfo->Reason == PROPSHEETUI_REASON_INIT) {
        // The caller's input record enters the block only here; later reasons reuse the block.
        p = FillUiData(hdr->hPrinter, hdr->pdmIn);
    } else {
        p = (DocumentUiData*)pPSUIInfo->UserData;
    }
    if (!IsValidUiData(p)) return -1;

    switch (pPSUIInfo->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        // Set before PrepareDataForCommonUi2, which passes it on to the description's flags.
        p->bPermission = (hdr->fMode & DM_NOPERMISSION) == 0;
        // Room for each slot, because the number of pages is known only after the model's flags
        // are read.
        PDLGPAGE pages = (PDLGPAGE)HeapAlloc(p->hHeap, HEAP_ZERO_MEMORY, sizeof(DLGPAGE) * KV_PAGE_SLOTS);
        PCOMPROPSHEETUIW cps = pages ? PrepareDataForCommonUi2(p, pages, hdr) : nullptr;
        if (cps) {
            cps->pfnCallBack = DocumentPropertyCallback;
            p->pfnComPropSheet = pPSUIInfo->pfnComPropSheet;
            p->hComPropSheet = pPSUIInfo->hComPropSheet;
            DWORD result = 0;
            // The block moves into UserData only when the pages were accepted; any other outcome
            // falls through to the clean-up below.
            if (p->pfnComPropSheet &&
                p->pfnComPropSheet(p->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, (LPARAM)cps, (LPARAM)&result) > 0) {
                pPSUIInfo->UserData = (ULONG_PTR)p;
                pPSUIInfo->Result = 0;
                return 1;
            }
        }
        // UserData was not set, so DESTROY could not find this block, and it has to be ended here.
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
        // Leaves no pointer to the ended block behind.
        pPSUIInfo->UserData = 0;
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
        PSETRESULT_INFO sri = (PSETRESULT_INFO)lParam;
        if (!sri) return -1;
        // The output is written only on OK, and only if the mode asked for an update or a copy; a
        // cancel leaves the caller's record untouched.
        if (sri->Result == CPSUI_OK && (p->fMode & (DM_UPDATE | DM_COPY)))
            GiveOutRecord(p, hdr->pdmIn, hdr->pdmOut, hdr->cbOut);
        pPSUIInfo->Result = (ULONG_PTR)sri->Result;
        return 1;
    }
    default:
        return -1;
    }
}

LONG SimpleDocumentProperties(PDOCUMENTPROPERTYHEADER pHeader)
{
    if (!pHeader) return -1;
    DWORD cbCaller = pHeader->cbOut;  // what the caller's output holds, when it said so
    // The field works in both directions: it brings the caller's size in and takes the needed size
    // out, so the old value must be saved first.
    pHeader->cbOut = KV_DRIVERDEVMODE_SIZE;
    // A size query ends here, before any block is made.
    if (pHeader->fMode == 0 || !pHeader->pdmOut) return KV_DRIVERDEVMODE_SIZE;
    DocumentUiData* p = FillUiData(pHeader->hPrinter, pHeader->pdmIn);
    if (!p) return -1;
    p->fMode = pHeader->fMode;
    // Passes the saved size, because cbOut now holds the full record size and would hide a smaller
    // output. With neither flag set, the call succeeds without writing.
    if (pHeader->fMode & (DM_UPDATE | DM_COPY)) GiveOutRecord(p, pHeader->pdmIn, pHeader->pdmOut, cbCaller);
    // No sheet will send DESTROY for this block, so it is ended within the call.
    EndUiData(p);
    return 1;
}
