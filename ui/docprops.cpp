// The older document calls: DrvDocumentProperties and
// DrvAdvancedDocumentProperties over the common body PsDocumentProperties,
// which runs the document sheet through "compstui.dll" (loaded for the call)
// only when a prompt is asked for.
#include "platform/nt/ui_modules.h"
#include "platform/nt/ui_windows.h"
#include "ui/exports.h"
#include "ui/sheets.h"

// Packs the arguments of the older calls into a DOCUMENTPROPERTYHEADER and runs it with or without
// a sheet. The exported calls answer the record size when there is no output, and otherwise go to
// PsDocumentProperties. That calls SimpleDocumentProperties when no prompt is wanted, or shows the
// sheet through CallCompstui, and each exported call maps the outcome to its own return values.
LONG CallCompstui(HWND hWnd, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, PDWORD pResult)
{
    HMODULE h = LoadLibraryW(u"compstui.dll");
    if (!h) return -1;
    PFN_COMMONPROPERTYSHEETUIW pfn = (PFN_COMMONPROPERTYSHEETUIW)GetProcAddress(h, "CommonPropertySheetUIW");
    LONG r = pfn ? pfn(hWnd, pfnPropSheetUI, lParam, pResult) : -1;
    FreeLibrary(h);
    return r;
}

LONG PsDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pdmOutput, DEVMODEW* pdmInput,
                          DWORD fMode)
{
    DOCUMENTPROPERTYHEADER hdr = {};
    hdr.cbSize = sizeof hdr;
    hdr.hPrinter = hPrinter;
    hdr.pszPrinterName = pDeviceName;
    hdr.pdmIn = pdmInput;
    hdr.pdmOut = pdmOutput;
    // These calls carry no output size; 0 makes GiveOutRecord assume a full record.
    hdr.cbOut = 0;
    hdr.fMode = fMode;
    if (!(fMode & DM_PROMPT)) return SimpleDocumentProperties(&hdr);
    // Preset so that a sheet that ends without setting a result counts as cancelled.
    DWORD result = CPSUI_CANCEL;
    if (CallCompstui(hWnd, DrvDocumentPropertySheets, (LPARAM)&hdr, &result) < 0) return -1;
    return result == CPSUI_OK ? CPSUI_OK : CPSUI_CANCEL;
}

LONG DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pdmOutput, DEVMODEW* pdmInput,
                           DWORD fMode)
{
    if (fMode == 0 || !pdmOutput) return KV_DRIVERDEVMODE_SIZE;
    LONG r = PsDocumentProperties(hWnd, hPrinter, pDeviceName, pdmOutput, pdmInput, fMode);
    // Failures, and results of a call without a prompt, go back unmapped.
    if (!(fMode & DM_PROMPT) || r < 0) return r;
    return r == CPSUI_OK ? IDOK : IDCANCEL;
}

LONG DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pdmOutput,
                                   DEVMODEW* pdmInput)
{
    if (!pdmOutput) return KV_DRIVERDEVMODE_SIZE;
    LONG r = PsDocumentProperties(hWnd, hPrinter, pDeviceName, pdmOutput, pdmInput, DM_ADVANCED | DM_PROMPT | DM_COPY);
    // Failure and cancel both become 0 here.
    return r == CPSUI_OK ? 1 : 0;
}
