// The entry points a 16-bit printer driver exports to GDI, as GDI calls them:
// their calling shapes, their export names and ordinals, and the table of them
// that the job harness fills from a loaded module.
#pragma once
#include "platform/win16/gdi16.h"

typedef INT16 (*PFN16_LIBMAIN)(HINSTANCE16 hInstance, UINT16 wDataSeg, UINT16 cbHeapSize, const char* lpszCmdLine);
typedef INT16 (*PFN16_ENABLE)(void* lpDevInfo, UINT16 wStyle, const char* lpDestDevType, const char* lpOutputFile,
                              void* lpData);
typedef void (*PFN16_DISABLE)(void* lpDestDev);
typedef INT16 (*PFN16_CONTROL)(void* lpDestDev, INT16 wFunction, void* lpInData, void* lpOutData);
typedef DWORD (*PFN16_REALIZEOBJECT)(void* lpDestDev, INT16 wStyle, void* lpInObj, void* lpOutObj,
                                     TEXTXFORM16* lpTextXForm);
typedef DWORD (*PFN16_COLORINFO)(void* lpDestDev, DWORD dwColorIn, DWORD* lpPColor);
typedef INT16 (*PFN16_OUTPUT)(void* lpDestDev, INT16 wStyle, INT16 wCount, POINT16* lpPoints, void* lpPPen,
                              void* lpPBrush, DRAWMODE16* lpDrawMode, RECT16* lpClipRect);
typedef BOOL16 (*PFN16_DEVBITBLT)(void* lpDestDev, INT16 wDestX, INT16 wDestY, BITMAP16* lpSrcDev, INT16 wSrcX,
                                  INT16 wSrcY, INT16 wXext, INT16 wYext, DWORD Rop3, void* lpPBrush,
                                  DRAWMODE16* lpDrawMode);

// Export names and their ordinals in the 16-bit driver interface.
#define KV_W16_EXPORT_LIBMAIN "LibMain"
#define KV_W16_EXPORT_CONTROL "CONTROL"
#define KV_W16_EXPORT_DISABLE "DISABLE"
#define KV_W16_EXPORT_ENABLE "ENABLE"
#define KV_W16_EXPORT_REALIZEOBJECT "REALIZEOBJECT"
#define KV_W16_EXPORT_COLORINFO "COLORINFO"
#define KV_W16_EXPORT_OUTPUT "OUTPUT"
#define KV_W16_EXPORT_DEVBITBLT "DEVBITBLT"

// The driver's entries as GDI reaches them; an entry the driver lacks is null.
struct KVW16_DRIVER {
    void* hModule;  // the loaded module, null for a table a test filled
    HINSTANCE16 hInstance;
    INT16 libMainResult;
    PFN16_LIBMAIN LibMain;
    PFN16_ENABLE Enable;
    PFN16_DISABLE Disable;
    PFN16_CONTROL Control;
    PFN16_REALIZEOBJECT RealizeObject;
    PFN16_COLORINFO ColorInfo;
    PFN16_OUTPUT Output;
    PFN16_DEVBITBLT DevBitBlt;
};
