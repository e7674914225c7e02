// Memory-bitmap routines of the 16-bit stand-in: recorders of their last call.
#include "platform/win16/dmbitmap16.h"

#include <cstring>
#include <mutex>

#include "platform/ledger.h"

namespace {

constexpr DWORD kEchoColor = 0xFFFFFFFFu;  // COLORINFO answers its input

std::mutex g_lock;
DWORD g_result[KV_W16_DM_ROUTINES];
LONG g_count[KV_W16_DM_ROUTINES];
KVW16_DMCALL g_last[KV_W16_DM_ROUTINES];

void ResetLocked()
{
    for (int i = 0; i < KV_W16_DM_ROUTINES; i++) {
        g_result[i] = i == KV_W16_DM_COLORINFO ? kEchoColor : 1;
        g_count[i] = 0;
        g_last[i] = {};
    }
}

struct Init {
    Init() { ResetLocked(); }
} g_init;

DWORD Record(int routine, const KVW16_DMCALL& call)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_count[routine]++;
    g_last[routine] = call;
    return g_result[routine];
}

long Live(char* desc, size_t cb)
{
    if (cb) desc[0] = 0;
    return 0;
}

KvLedgerAutoRegister g_register("win16 memory bitmaps", Live, KvW16DmReset);

}  // namespace

INT16 DMOUTPUT(void* lpDestDev, INT16 wStyle, INT16 wCount, POINT16* lpPoints, void* lpPPen, void* lpPBrush,
               DRAWMODE16* lpDrawMode, RECT16* lpClipRect)
{
    KVW16_DMCALL c = {};
    c.lpDestDev = lpDestDev;
    c.wStyle = wStyle;
    c.wCount = wCount;
    c.lpIn = lpPoints;
    c.lpPen = lpPPen;
    c.lpBrush = lpPBrush;
    c.lpDrawMode = lpDrawMode;
    c.lpClip = lpClipRect;
    return (INT16)Record(KV_W16_DM_OUTPUT, c);
}

DWORD DMCOLORINFO(void* lpDestDev, DWORD dwColorIn, DWORD* lpPColor)
{
    KVW16_DMCALL c = {};
    c.lpDestDev = lpDestDev;
    c.dwValue = dwColorIn;
    c.lpOut = lpPColor;
    DWORD r = Record(KV_W16_DM_COLORINFO, c);
    if (r == kEchoColor) r = dwColorIn;
    if (lpPColor) *lpPColor = r;
    return r;
}

INT16 DMENUMOBJ(void* lpDestDev, INT16 wStyle, PFN16_ENUMCALLBACK lpCallback, void* lpClientData)
{
    KVW16_DMCALL c = {};
    c.lpDestDev = lpDestDev;
    c.wStyle = wStyle;
    c.lpIn = lpClientData;
    c.lpOut = (void*)lpCallback;
    return (INT16)Record(KV_W16_DM_ENUMOBJ, c);
}

DWORD DMREALIZEOBJECT(void* lpDestDev, INT16 wStyle, void* lpInObj, void* lpOutObj, TEXTXFORM16* lpTextXForm)
{
    (void)lpTextXForm;
    KVW16_DMCALL c = {};
    c.lpDestDev = lpDestDev;
    c.wStyle = wStyle;
    c.lpIn = lpInObj;
    c.lpOut = lpOutObj;
    DWORD r = Record(KV_W16_DM_REALIZEOBJECT, c);
    if (wStyle > 0 && !lpOutObj) return KV_W16_DM_OBJECT_SIZE;
    if (wStyle > 0) std::memset(lpOutObj, KV_W16_DM_MARKER, KV_W16_DM_OBJECT_SIZE);
    return r;
}

BOOL16 DMBITBLT(void* lpDestDev, INT16 wDestX, INT16 wDestY, void* lpSrcDev, INT16 wSrcX, INT16 wSrcY, INT16 wXext,
                INT16 wYext, DWORD Rop3, void* lpPBrush, DRAWMODE16* lpDrawMode)
{
    KVW16_DMCALL c = {};
    c.lpDestDev = lpDestDev;
    c.x = wDestX;
    c.y = wDestY;
    c.lpIn = lpSrcDev;
    c.srcX = wSrcX;
    c.srcY = wSrcY;
    c.cx = wXext;
    c.cy = wYext;
    c.dwValue = Rop3;
    c.lpBrush = lpPBrush;
    c.lpDrawMode = lpDrawMode;
    return (BOOL16)Record(KV_W16_DM_BITBLT, c);
}

DWORD DMPIXEL(void* lpDestDev, INT16 x, INT16 y, DWORD dwPhysColor, DRAWMODE16* lpDrawMode)
{
    KVW16_DMCALL c = {};
    c.lpDestDev = lpDestDev;
    c.x = x;
    c.y = y;
    c.dwValue = dwPhysColor;
    c.lpDrawMode = lpDrawMode;
    return Record(KV_W16_DM_PIXEL, c);
}

void KvW16DmSetResult(int routine, DWORD result)
{
    if (routine < 0 || routine >= KV_W16_DM_ROUTINES) return;
    std::lock_guard<std::mutex> guard(g_lock);
    g_result[routine] = result;
}

LONG KvW16DmCallCount(int routine)
{
    if (routine < 0 || routine >= KV_W16_DM_ROUTINES) return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    return g_count[routine];
}

BOOL KvW16DmLastCall(int routine, KVW16_DMCALL* pCall)
{
    if (routine < 0 || routine >= KV_W16_DM_ROUTINES || !pCall) return FALSE;
    std::lock_guard<std::mutex> guard(g_lock);
    *pCall = g_last[routine];
    return g_count[routine] > 0;
}

void KvW16DmReset()
{
    std::lock_guard<std::mutex> guard(g_lock);
    ResetLocked();
}
