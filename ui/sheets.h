// Property sheet assembly: the page slots and their procedures, the
// templates of each TemplateGroup, the descriptions handed to the common
// property sheet, its callbacks, and the routines behind the document calls.
#pragma once
#include "platform/nt/ui_propsheet.h"
#include "ui/uidll.h"

#define KV_TEMPLATE_GROUPS 20  // rows of Templates

// The procedure of each page slot, in sheet order.
extern const DLGPROC Procs[KV_PAGE_SLOTS];
// The template of each slot per TemplateGroup (0 = none).
extern const WORD Templates[KV_TEMPLATE_GROUPS][KV_PAGE_SLOTS];

// Fills the common part of a description: owner, help file, pages and a hidden item per page.
BOOL FillSheetDescription(DocumentUiData* pUiData, PCOMPROPSHEETUIW cps, PDLGPAGE pPages, WORD cPages);
// The five page flags of the block: which slots the sheet shows.
void SetDlgFlags(DocumentUiData* pUiData);
// The printer sheet's description (one About page), or null.
PCOMPROPSHEETUIW PrepareDataForCommonUi1(DocumentUiData* pUiData, PDLGPAGE pPages, const DEVICEPROPERTYHEADER* pHeader);
// The document sheet's description (the pages only with DM_PROMPT), or null.
PCOMPROPSHEETUIW PrepareDataForCommonUi2(DocumentUiData* pUiData, PDLGPAGE pPages,
                                         const DOCUMENTPROPERTYHEADER* pHeader);
LONG DocumentPropertyCallback(PCPSUICBPARAM pParam);
LONG PrinterPropertyCallback(PCPSUICBPARAM pParam);
// CommonPropertySheetUIW of "compstui.dll", loaded for the call; -1 when it is missing.
LONG CallCompstui(HWND hWnd, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, PDWORD pResult);
// The body of the document calls: the sheet with DM_PROMPT (CPSUI_OK, CPSUI_CANCEL or -1), else SimpleDocumentProperties.
LONG PsDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pdmOutput, DEVMODEW* pdmInput,
                          DWORD fMode);
// The document call without a sheet: 4684, 1 or -1.
LONG SimpleDocumentProperties(PDOCUMENTPROPERTYHEADER pHeader);
// Gives the current record out to the caller's record of cbOut bytes.
void GiveOutRecord(DocumentUiData* pUiData, const DEVMODEW* pdmIn, DEVMODEW* pdmOut, DWORD cbOut);
// The About page of the printer sheet and the About box of the paper page.
INT_PTR AboutDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AboutPropDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
// The page of every slot until its own page is built: it keeps the block and commits on apply.
INT_PTR PendingPageProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
