// The spooler's calls into a printer interface driver, declared by us: the
// records of the print-queue check and the printer upgrade, and the types of
// the entries a host takes from the driver by name.
#pragma once
#include "platform/nt/ui_propsheet.h"

// Record of DevQueryPrintEx.
struct DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW* pDevMode;
    LPWSTR pszErrorStr;
    DWORD cchErrorStr;
    DWORD cchNeeded;
};
typedef DEVQUERYPRINT_INFO* PDEVQUERYPRINT_INFO;

// Record of DrvUpgradePrinter at level 1.
struct DRIVER_UPGRADE_INFO_1 {
    LPWSTR pPrinterName;
    LPWSTR pOldDriverDirectory;
};

typedef LONG (*PFN_DRVDOCUMENTPROPERTYSHEETS)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
typedef LONG (*PFN_DRVDEVICEPROPERTYSHEETS)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
typedef LONG (*PFN_DRVDOCUMENTPROPERTIES)(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pdmOutput,
                                          DEVMODEW* pdmInput, DWORD fMode);
typedef LONG (*PFN_DRVADVANCEDDOCUMENTPROPERTIES)(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pdmOutput,
                                                  DEVMODEW* pdmInput);
typedef BOOL (*PFN_DRVCONVERTDEVMODE)(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                      DWORD fMode);
typedef DWORD (*PFN_DRVDEVICECAPABILITIES)(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                           DEVMODEW* pDevMode);
typedef BOOL (*PFN_DEVQUERYPRINTEX)(PDEVQUERYPRINT_INFO pDQPInfo);
typedef BOOL (*PFN_DRVUPGRADEPRINTER)(DWORD Level, LPBYTE pDriverUpgradeInfo);
