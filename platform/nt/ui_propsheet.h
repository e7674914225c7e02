// Common property sheet of the stand-in user-mode system ("compstui.dll"):
// CommonPropertySheetUIW and the function it hands the driver, with the
// records of the interface and of the spooler's sheet calls. The values the
// drivers rely on are kept; the rest are ours. Every cbSize must be the size
// of our own declaration.
#pragma once
#include "platform/nt/ui_defs.h"

struct DEVMODEW;  // the public DEVMODE, declared with the settings record

// Functions of pfnComPropSheet.
#define CPSFUNC_ADD_PCOMPROPSHEETUIW 3

// Reasons of the driver's sheet function.
#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3
#define PROPSHEETUI_INFO_VERSION 0x0100

// Results of a sheet.
#define CPSUI_CANCEL 0
#define CPSUI_OK 1
// Negative answers of CommonPropertySheetUIW.
#define ERR_CPSUI_GETLASTERROR (-1)
#define ERR_CPSUI_NO_PAGES_MADE (-2)

// Callback reasons and actions.
#define CPSUICB_REASON_APPLYNOW 6
#define CPSUICB_ACTION_NONE 0
#define CPSUICB_ACTION_ITEMS_APPLIED 4

// Description, item and header flags.
#define CPSUIF_UPDATE_PERMISSION 0x0001
#define OPTIF_EXT_HIDE 0x00000080
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004

// The interface's printer icon.
#define IDI_CPSUI_PRINTER 64062

// Modes of the document calls (DOCUMENTPROPERTYHEADER fMode) and sheet flags.
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_ADVANCED 0x10
#define DM_NOPERMISSION 0x20
#define DPS_NOPERMISSION 1

typedef LONG_PTR (*PFNCOMPROPSHEET)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

struct PROPSHEETUI_INFO {
    WORD cbSize;
    WORD Version;
    WORD Flags;
    WORD Reason;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
typedef PROPSHEETUI_INFO* PPROPSHEETUI_INFO;

// The driver's sheet function.
typedef LONG (*PFNPROPSHEETUI)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);

struct PROPSHEETUI_INFO_HEADER {
    WORD cbSize;
    WORD Flags;
    LPWSTR pTitle;
    HWND hWndParent;
    HINSTANCE hInst;
    ULONG_PTR IconID;
};
typedef PROPSHEETUI_INFO_HEADER* PPROPSHEETUI_INFO_HEADER;

struct SETRESULT_INFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult;
    LRESULT Result;
};
typedef SETRESULT_INFO* PSETRESULT_INFO;

// One page of a description.
struct DLGPAGE {
    WORD cbSize;
    WORD Flags;
    DLGPROC DlgProc;
    LPWSTR pTabName;  // null: the template's caption
    ULONG_PTR IconID;
    WORD DlgTemplateID;
};
typedef DLGPAGE* PDLGPAGE;

// One option item; the drivers give only hidden placeholders.
struct OPTITEM {
    WORD cbSize;
    BYTE Level;
    BYTE DlgPageIdx;
    DWORD Flags;
    ULONG_PTR UserData;
    LPWSTR pName;
    LONG_PTR Sel;
    PVOID pExtChkBox;
    PVOID pOptType;
    DWORD HelpIndex;
    BYTE DMPubID;
    BYTE UserItemID;
    WORD wReserved;
    PVOID pOIExt;
    ULONG_PTR dwReserved[3];
};
typedef OPTITEM* POPTITEM;

struct CPSUICBPARAM {
    WORD cbSize;
    WORD Reason;
    HWND hDlg;
    POPTITEM pOptItem;
    WORD cOptItem;
    WORD Flags;
    POPTITEM pCurItem;
    LONG OldSel;
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
typedef CPSUICBPARAM* PCPSUICBPARAM;
typedef LONG (*PFNCOMPROPSHEETCALLBACK)(PCPSUICBPARAM pCPSUICBParam);

// A sheet description.
struct COMPROPSHEETUIW {
    WORD cbSize;
    WORD Flags;
    HINSTANCE hInstCaller;
    LPWSTR pCallerName;  // a string id of hInstCaller when below 0x10000
    ULONG_PTR UserData;  // handed to every page as PROPSHEETPAGE lParam
    LPWSTR pHelpFile;
    PFNCOMPROPSHEETCALLBACK pfnCallBack;
    POPTITEM pOptItem;
    PDLGPAGE pDlgPage;
    WORD cOptItem;
    WORD cDlgPage;
    ULONG_PTR IconID;
    LPWSTR pOptItemName;
    WORD CallerVersion;
    WORD OptItemVersion;
    ULONG_PTR dwReserved[4];
};
typedef COMPROPSHEETUIW* PCOMPROPSHEETUIW;

// The spooler's headers of the document and device sheets.
struct DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    DEVMODEW* pdmIn;
    DEVMODEW* pdmOut;
    DWORD cbOut;
    DWORD fMode;
};
typedef DOCUMENTPROPERTYHEADER* PDOCUMENTPROPERTYHEADER;

struct DEVICEPROPERTYHEADER {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};
typedef DEVICEPROPERTYHEADER* PDEVICEPROPERTYHEADER;

// Runs the driver's sheet function through the protocol; *pResult gets
// CPSUI_OK or CPSUI_CANCEL. At least 0 when the sheet ran, negative when it could not.
typedef LONG (*PFN_COMMONPROPERTYSHEETUIW)(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                           PDWORD pResult);
KV_PLATFORM_API LONG CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                            PDWORD pResult);
