// The memory-bitmap routines of the stand-in 16-bit GDI, as recorders: each
// keeps the arguments of its last call and a call count, and answers what the
// host set. DMREALIZEOBJECT answers a size query with a fixed size and, when
// it realizes, writes a marker of that size where it is asked to (after the
// driver's own object).
#pragma once
#include "platform/win16/gdi16.h"

#define KV_W16_DM_OBJECT_SIZE 16  // bytes of GDI's own physical object
#define KV_W16_DM_MARKER 0xD5     // the bytes it writes

typedef INT16 (*PFN16_ENUMCALLBACK)(void* lpLogObj, void* lpData);

KV_W16_API INT16 DMOUTPUT(void* lpDestDev, INT16 wStyle, INT16 wCount, POINT16* lpPoints, void* lpPPen, void* lpPBrush,
                          DRAWMODE16* lpDrawMode, RECT16* lpClipRect);
KV_W16_API DWORD DMCOLORINFO(void* lpDestDev, DWORD dwColorIn, DWORD* lpPColor);
KV_W16_API INT16 DMENUMOBJ(void* lpDestDev, INT16 wStyle, PFN16_ENUMCALLBACK lpCallback, void* lpClientData);
KV_W16_API DWORD DMREALIZEOBJECT(void* lpDestDev, INT16 wStyle, void* lpInObj, void* lpOutObj,
                                 TEXTXFORM16* lpTextXForm);
KV_W16_API BOOL16 DMBITBLT(void* lpDestDev, INT16 wDestX, INT16 wDestY, void* lpSrcDev, INT16 wSrcX, INT16 wSrcY,
                           INT16 wXext, INT16 wYext, DWORD Rop3, void* lpPBrush, DRAWMODE16* lpDrawMode);
KV_W16_API DWORD DMPIXEL(void* lpDestDev, INT16 x, INT16 y, DWORD dwPhysColor, DRAWMODE16* lpDrawMode);

// ---- host side ----

#define KV_W16_DM_OUTPUT 0
#define KV_W16_DM_COLORINFO 1
#define KV_W16_DM_ENUMOBJ 2
#define KV_W16_DM_REALIZEOBJECT 3
#define KV_W16_DM_BITBLT 4
#define KV_W16_DM_PIXEL 5
#define KV_W16_DM_ROUTINES 6

// The arguments of one call, as far as the routine has them.
struct KVW16_DMCALL {
    void* lpDestDev;
    INT16 wStyle;  // OUTPUT, ENUMOBJ, REALIZEOBJECT
    INT16 wCount;  // OUTPUT
    void* lpIn;    // OUTPUT points, REALIZEOBJECT input, BITBLT source, ENUMOBJ callback data
    void* lpOut;   // REALIZEOBJECT output, COLORINFO physical colour
    void* lpPen;
    void* lpBrush;
    DRAWMODE16* lpDrawMode;
    RECT16* lpClip;
    INT16 x, y, srcX, srcY, cx, cy;  // BITBLT and PIXEL positions and extents
    DWORD dwValue;                   // COLORINFO colour, BITBLT ROP, PIXEL colour
};

// What a routine answers from now on (default 1; COLORINFO its input colour when 0xFFFFFFFF).
KV_W16_API void KvW16DmSetResult(int routine, DWORD result);
KV_W16_API LONG KvW16DmCallCount(int routine);
KV_W16_API BOOL KvW16DmLastCall(int routine, KVW16_DMCALL* pCall);
KV_W16_API void KvW16DmReset();
