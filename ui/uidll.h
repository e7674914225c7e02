// The interface driver's globals (its instance, the lock and the one-entry
// model cache) and the per-sheet block DocumentUiData that every page works
// on, with the routines that make, fill and end it.
#pragma once
#include "lib/devmode.h"
#include "lib/ppdobj.h"
#include "lib/printerprops.h"
#include "platform/nt/sync.h"
#include "platform/nt/ui_propsheet.h"
#include "ui/pagectx.h"

#define KV_PAGE_SLOTS 5          // Paper, Options, Cut, Graphics, Colour
#define KV_UI_HEAP_INITIAL 8192  // initial size of a sheet's private heap
#define KV_MESSAGE_BUFFER 128    // characters of GetString's buffer
#define KV_EDIT_BUFFER 512       // characters of a page's edit-text buffer
#define KV_HELP_FILE_NAME u"\\KVRDUI.HLP"
#define KV_HELP_FILE_EXTRA 24  // bytes added to the driver directory for the help file's name

// Page slots.
#define SLOT_PAPER 0
#define SLOT_OPTIONS 1
#define SLOT_CUT 2
#define SLOT_GRAPHICS 3
#define SLOT_COLOR 4

// One block per open sheet (document sheet, device sheet, or one call
// without a sheet), zero-filled from a private heap that holds every string
// of the sheet. A block whose first and last fields are not both its own
// address is refused.
struct DocumentUiData {
    DocumentUiData* pSelf;  // self tag
    BOOL bPermission;       // the caller may change settings
    HANDLE hPrinter;
    PPDDATA* pPpd;
    HANDLE hHeap;
    PFNCOMPROPSHEET pfnComPropSheet;
    HANDLE hComPropSheet;
    PWSTR pDriverName;                    // PRINTER_INFO_2 pDriverName, on the heap
    PrinterProperties printerProperties;  // version 0x070C, size 36
    PWSTR pHelpFile;                      // on the heap, or null
    DRIVERDEVMODE* pCurDevmode;           // the working record while a sheet prompts, else the committed one
    DEVMODEW* pdmOut;                     // the header's pdmOut
    DWORD fMode;                          // the header's fMode
    HINSTANCE hInstance;
    BOOL bPaperPage;  // FALSE with DM_ADVANCED
    WORD PageFlags[KV_PAGE_SLOTS];
    WORD cPapers;
    HGLOBAL hPaperList;
    // page state
    KV_PAGECTX ctx;                  // what the pages work through
    WCHAR wcbuf[KV_EDIT_BUFFER];     // a page's edit text, read into the block of its own sheet
    DRIVERDEVMODE resultDevmode;     // converted out to the caller
    DRIVERDEVMODE printerDevmode;    // defaults merged with the printer's stored record
    DRIVERDEVMODE committedDevmode;  // defaults, printer record and (unless Priority) the caller's
    DRIVERDEVMODE workingDevmode;    // edited while a sheet prompts
    // further page state
    DocumentUiData* pSelfEnd;  // end tag
};

// Globals of the DLL.
extern HINSTANCE ghInstance;
extern CRITICAL_SECTION psuiSemaphore;

// Empties the model cache.
void InitPpdCache();
// Frees the cached model object, even while sheets hold it.
void FlushPpdCache();
// The model object of the printer's driver: the cached one when the data file
// (ignoring case) and the model name (exact) match and useCache is set, else a
// new one, which becomes the cached one while the cache is free. Null when
// the driver information or the object cannot be had.
PPDDATA* LoadPpdFile(HANDLE hPrinter, BOOL bUseCache);
// Releases a model object of LoadPpdFile.
void UnloadPpdFile(PPDDATA* pPpd);
// The cached object and its users, for the tests.
const PPDDATA* CachedPpdData();
ULONG CachedPpdRefCount();

// A filled block for the printer and the caller's record (null allowed), or null.
DocumentUiData* FillUiData(HANDLE hPrinter, const DEVMODEW* pdmIn);
// TRUE when the block's two tags are its own address.
BOOL IsValidUiData(const DocumentUiData* pUiData);
// Ends a block: unloads the model object, frees the paper list, destroys the heap.
void EndUiData(DocumentUiData* pUiData);
// A copy of the string on the heap, or null.
PWSTR GetStringFromUnicode(PCWSTR pwstr, HANDLE hHeap);
// The help file: the driver's, else the driver directory and "\KVRDUI.HLP"; on the heap, or null.
PWSTR GetHelpFileName(HANDLE hPrinter, HANDLE hHeap);
// The text of a list entry or caption from the string table, in this thread's
// buffer (at most 127 characters); valid until the thread's next call.
PWSTR GetString(HINSTANCE hInstance, UINT id);
// Bytes of a caller's record as its own header declares them (0 for none).
size_t CallerRecordSize(const DEVMODEW* pdm);
