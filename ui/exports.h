// The nine entries KVRDUI exports: its start-up, the document and printer
// sheets, the older document calls, and the four spooler queries.
#pragma once
#include "lib/devmode.h"
#include "platform/nt/ui_driverui.h"

extern "C" {
// C linkage keeps these names free of C++ decoration, since Windows looks the entries up by name.
// A changed name or parameter list would still compile here and break the caller only at run time.
KV_EXPORT BOOL DllInitialize(HINSTANCE hModule, ULONG ulReason, PVOID pReserved);
KV_EXPORT LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
KV_EXPORT LONG DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
// Each DEVMODEW pointer stands for the public head of a longer record whose private settings
// follow it, so sizeof(DEVMODEW) bytes are not enough room for one.
KV_EXPORT LONG DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pdmOutput,
                                     DEVMODEW* pdmInput, DWORD fMode);
KV_EXPORT LONG DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pdmOutput,
                                             DEVMODEW* pdmInput);
KV_EXPORT BOOL DrvConvertDevMode(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded, DWORD fMode);
KV_EXPORT DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                      DEVMODEW* pDevMode);
KV_EXPORT BOOL DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo);
KV_EXPORT BOOL DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo);
}
