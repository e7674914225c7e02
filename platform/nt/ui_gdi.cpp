// Recording device contexts of the stand-in user-mode system: DCs of windows
// and memory DCs, pens, brushes and bitmaps, the stock objects and the fixed
// system colours; every drawing call becomes a record in the drawing
// thread's log. Live DCs and non-stock objects are kept in a ledger.
#include "platform/nt/ui_gdi.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "platform/ledger.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/ui_drawlog.h"

namespace {

// A COLORREF holds red in its low byte, so this is red 0x0A, green 0x24, blue 0x6A.
constexpr COLORREF kHighlight = 0x006A240Au;  // COLOR_HIGHLIGHT
// Pens and brushes keep only 24 bits of colour, so this value can't be mistaken for a real one. It
// marks a null pen as well.
constexpr COLORREF kNoFill = 0xFFFFFFFFu;     // a rectangle drawn with the null brush
constexpr uintptr_t kSysColorBrushes = 64;    // (HBRUSH)(COLOR_xxx + 1) stands for a system colour

enum ObjKind { kPen = 1, kBrush, kBitmap };

// One record serves the three kinds, each using only some of the fields. Its own address is the
// handle given to callers.
struct GdiObj {
    ObjKind kind;
    bool stock;
    bool isNull;  // null pen or brush
    COLORREF color;
    INT style, width;
    WORD bitmapId, cx, cy;
};

// The window and control id are copied into each record drawn through the DC. The selected objects
// are borrowed pointers that the DC never frees.
struct GdiDC {
    HWND hwnd;
    WORD ctlId;
    bool memory;
    GdiObj* pen;
    GdiObj* brush;
    GdiObj* bitmap;
    POINT cur;
};

// The enum below indexes these rows, so both must change together. They are not in Objects(), so
// the ledger does not count them.
GdiObj g_stock[] = {
    {kBrush, true, false, 0xFFFFFF, 0, 0, 0, 0, 0},       // WHITE_BRUSH
    {kBrush, true, false, 0x000000, 0, 0, 0, 0, 0},       // BLACK_BRUSH
    {kBrush, true, true, 0, 0, 0, 0, 0, 0},               // NULL_BRUSH
    {kPen, true, false, 0xFFFFFF, PS_SOLID, 1, 0, 0, 0},  // WHITE_PEN
    {kPen, true, false, 0x000000, PS_SOLID, 1, 0, 0, 0},  // BLACK_PEN
    {kPen, true, true, 0, PS_NULL, 0, 0, 0, 0},           // NULL_PEN
    {kBitmap, true, false, 0, 0, 0, 0, 1, 1},             // the bitmap of a new memory DC
};
enum { kWhiteBrush, kBlackBrush, kNullBrush, kWhitePen, kBlackPen, kNullPen, kDefaultBitmap };

// Guards both maps and what they point to. ObjOf, DCOf and BrushColor rely on the caller holding
// it; it is not recursive, so they must not take it themselves.
std::mutex g_lock;
// Made on first use and never destroyed, so the map is usable during static initialisation and at
// exit, whatever the order of other static objects.
std::unordered_map<void*, GdiObj*>& Objects()
{
    static std::unordered_map<void*, GdiObj*>* m = new std::unordered_map<void*, GdiObj*>;
    return *m;
}
std::unordered_map<void*, GdiDC*>& DCs()
{
    static std::unordered_map<void*, GdiDC*>* m = new std::unordered_map<void*, GdiDC*>;
    return *m;
}

// Compares addresses and never reads through the handle, so an unknown or already deleted one just
// gives null.
GdiObj* ObjOf(HGDIOBJ h)
{
    for (GdiObj& s : g_stock) {
        if (h == &s) return &s;
    }
    auto it = Objects().find(h);
    return it == Objects().end() ? nullptr : it->second;
}

GdiDC* DCOf(HDC h)
{
    auto it = DCs().find(h);
    return it == DCs().end() ? nullptr : it->second;
}

// A brush's colour: a system colour for the small values, else the object's; false for no brush.
bool BrushColor(HBRUSH h, COLORREF* color)
{
    // Handle 14, for example, is COLOR_HIGHLIGHT + 1 and gives kHighlight. Zero is excluded here
    // and then fails in ObjOf, which makes a null brush handle an error.
    if ((uintptr_t)h && (uintptr_t)h <= kSysColorBrushes) {
        *color = GetSysColor((INT)((uintptr_t)h - 1));
        return true;
    }
    GdiObj* o = ObjOf(h);
    if (!o || o->kind != kBrush) return false;
    *color = o->isNull ? kNoFill : o->color;
    return true;
}

// Starts from a zeroed record, so fields that a drawing call does not set read as zero in the log.
KVUI_DRAWOP NewOp(const GdiDC* dc, DWORD op)
{
    KVUI_DRAWOP r = {};
    r.op = op;
    r.hwnd = dc->hwnd;
    r.ctlId = dc->ctlId;
    return r;
}

// Takes the lock itself, so it must not be called with g_lock held.
HGDIOBJ NewObj(const GdiObj& o)
{
    GdiObj* p = new GdiObj(o);
    std::lock_guard<std::mutex> hold(g_lock);
    Objects()[p] = p;
    return p;
}

// Returns the total of live DCs and objects. The description is written only when that total is
// not zero, so callers must not read it otherwise.
long LedgerLive(char* desc, size_t cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    long pens = 0, brushes = 0, bitmaps = 0;
    for (auto& e : Objects()) {
        if (e.second->kind == kPen)
            pens++;
        else if (e.second->kind == kBrush)
            brushes++;
        else
            bitmaps++;
    }
    long dcs = (long)DCs().size();
    long n = pens + brushes + bitmaps + dcs;
    if (n) std::snprintf(desc, cb, "%ld DCs, %ld pens, %ld brushes, %ld bitmaps", dcs, pens, brushes, bitmaps);
    return n;
}

// Every handle given out earlier becomes unknown, except those of stock objects. DCs are freed
// without touching their selected objects, so deleting the objects first does no harm.
void LedgerReset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    for (auto& e : Objects()) delete e.second;
    for (auto& e : DCs()) delete e.second;
    Objects().clear();
    DCs().clear();
}

KvLedgerAutoRegister g_ledger("ui gdi", LedgerLive, LedgerReset);

}  // namespace

// Other indexes give black without an error, so a brush handle of 1, index 0, fills with black.
DWORD GetSysColor(INT nIndex)
{
    switch (nIndex) {
    case COLOR_WINDOW:
        return 0xFFFFFF;
    case COLOR_HIGHLIGHT:
        return kHighlight;
    default:
        return 0;
    }
}

HGDIOBJ GetStockObject(INT i)
{
    switch (i) {
    case WHITE_BRUSH:
        return &g_stock[kWhiteBrush];
    case BLACK_BRUSH:
        return &g_stock[kBlackBrush];
    case NULL_BRUSH:
        return &g_stock[kNullBrush];
    case WHITE_PEN:
        return &g_stock[kWhitePen];
    case BLACK_PEN:
        return &g_stock[kBlackPen];
    case NULL_PEN:
        return &g_stock[kNullPen];
    default:
        return nullptr;
    }
}

HPEN CreatePen(INT iStyle, INT cWidth, COLORREF color)
{
    // PS_NULL sets isNull, and outlines and lines drawn with such a pen are then logged as kNoFill
    // and not in its colour.
    return NewObj({kPen, false, iStyle == PS_NULL, color & 0xFFFFFF, iStyle, cWidth, 0, 0, 0});
}

HBRUSH CreateSolidBrush(COLORREF color) { return NewObj({kBrush, false, false, color & 0xFFFFFF, 0, 0, 0, 0, 0}); }

// The id is what BitBlt writes to the log; no pixels are kept.
HBITMAP KvGdiNewBitmap(WORD id, WORD cx, WORD cy) { return NewObj({kBitmap, false, false, 0, 0, 0, id, cx, cy}); }

BOOL DeleteObject(HGDIOBJ ho)
{
    std::lock_guard<std::mutex> hold(g_lock);
    GdiObj* o = ObjOf(ho);
    if (!o) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    // Stock objects are static, so deleting one reports success and frees nothing.
    if (o->stock) return TRUE;
    // DCs hold bare pointers, so freeing a selected object would leave one dangling. Callers
    // select the old object back or delete the DC first.
    for (auto& e : DCs()) {  // an object still selected into a DC is not deleted
        if (e.second->pen == o || e.second->brush == o || e.second->bitmap == o) return FALSE;
    }
    Objects().erase(ho);
    delete o;
    return TRUE;
}

// Each call makes a new DC that counts as live until DeleteDC. It has no bitmap, which is why it
// cannot be a BitBlt source.
HDC KvGdiWindowDC(HWND hwnd, WORD ctlId)
{
    GdiDC* dc = new GdiDC{hwnd, ctlId, false, &g_stock[kBlackPen], &g_stock[kWhiteBrush], nullptr, {0, 0}};
    std::lock_guard<std::mutex> hold(g_lock);
    DCs()[dc] = dc;
    return dc;
}

// The 1x1 stock bitmap gives the first SelectObject of a bitmap an old handle to return, which the
// caller can select back later.
HDC CreateCompatibleDC(HDC hdc)
{
    (void)hdc;
    GdiDC* dc =
        new GdiDC{nullptr, 0, true, &g_stock[kBlackPen], &g_stock[kWhiteBrush], &g_stock[kDefaultBitmap], {0, 0}};
    std::lock_guard<std::mutex> hold(g_lock);
    DCs()[dc] = dc;
    return dc;
}

// Objects selected into the DC stay alive, and DeleteObject accepts them once no other DC holds
// them.
BOOL DeleteDC(HDC hdc)
{
    std::lock_guard<std::mutex> hold(g_lock);
    GdiDC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    DCs().erase(hdc);
    delete dc;
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    std::lock_guard<std::mutex> hold(g_lock);
    GdiDC* dc = DCOf(hdc);
    GdiObj* o = ObjOf(h);
    if (!dc || !o) return (SetLastError(ERROR_INVALID_PARAMETER), nullptr);
    GdiObj** slot = o->kind == kPen ? &dc->pen : o->kind == kBrush ? &dc->brush : &dc->bitmap;
    // Only memory DCs take bitmaps. This refusal returns null without setting the last error,
    // unlike a bad handle.
    if (o->kind == kBitmap && !dc->memory) return nullptr;
    GdiObj* old = *slot;
    *slot = o;
    return old;
}

// The record is filled under the lock from copies of the rectangle and colour, then logged after
// the lock is released, so UiLogDraw never runs with g_lock held. The other drawing calls follow
// the same pattern.
INT FillRect(HDC hDC, LPCRECT lprc, HBRUSH hbr)
{
    KVUI_DRAWOP op;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        GdiDC* dc = DCOf(hDC);
        COLORREF color;
        if (!dc || !lprc || !BrushColor(hbr, &color)) return FALSE;
        op = NewOp(dc, KV_DRAW_FILLRECT);
        op.rc = *lprc;
        op.color = color;
    }
    UiLogDraw(op);
    return TRUE;
}

INT FrameRect(HDC hDC, LPCRECT lprc, HBRUSH hbr)
{
    KVUI_DRAWOP op;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        GdiDC* dc = DCOf(hDC);
        COLORREF color;
        if (!dc || !lprc || !BrushColor(hbr, &color)) return FALSE;
        op = NewOp(dc, KV_DRAW_FRAMERECT);
        op.rc = *lprc;
        op.color = color;
    }
    UiLogDraw(op);
    return TRUE;
}

BOOL Rectangle(HDC hdc, INT left, INT top, INT right, INT bottom)
{
    KVUI_DRAWOP op;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        GdiDC* dc = DCOf(hdc);
        if (!dc) return FALSE;
        op = NewOp(dc, KV_DRAW_RECTANGLE);
        op.rc = {left, top, right, bottom};
        // The fill goes into color and the outline into color2. A fresh DC logs 0xFFFFFF and 0,
        // from its white brush and black pen.
        op.color = dc->brush->isNull ? kNoFill : dc->brush->color;
        op.color2 = dc->pen->isNull ? kNoFill : dc->pen->color;
    }
    UiLogDraw(op);
    return TRUE;
}

// Moves the position without logging anything; the next LineTo starts from it.
BOOL MoveToEx(HDC hdc, INT x, INT y, LPPOINT lppt)
{
    std::lock_guard<std::mutex> hold(g_lock);
    GdiDC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    if (lppt) *lppt = dc->cur;
    dc->cur = {x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, INT x, INT y)
{
    KVUI_DRAWOP op;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        GdiDC* dc = DCOf(hdc);
        if (!dc) return FALSE;
        op = NewOp(dc, KV_DRAW_LINE);
        // Holds start and end points, not an ordered rectangle: a line from (10, 10) to (5, 20)
        // has left 10 and right 5.
        op.rc = {dc->cur.x, dc->cur.y, x, y};
        op.color = dc->pen->isNull ? kNoFill : dc->pen->color;
        // Moves on to the end point, so successive calls draw a connected path.
        dc->cur = {x, y};
    }
    UiLogDraw(op);
    return TRUE;
}

BOOL TextOutW(HDC hdc, INT x, INT y, LPCWSTR lpString, INT c)
{
    KVUI_DRAWOP op;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        GdiDC* dc = DCOf(hdc);
        // A null string is accepted only with a count of zero, which logs an empty text.
        if (!dc || (!lpString && c > 0) || c < 0) return FALSE;
        op = NewOp(dc, KV_DRAW_TEXT);
        op.rc = {x, y, x, y};
        // Longer text is cut to leave room for the terminator, and the call still succeeds.
        INT n = c < KV_DRAW_TEXT_CHARS - 1 ? c : KV_DRAW_TEXT_CHARS - 1;
        for (INT i = 0; i < n; i++) op.text[i] = lpString[i];
        op.text[n] = 0;
    }
    UiLogDraw(op);
    return TRUE;
}

BOOL DrawFocusRect(HDC hDC, LPCRECT lprc)
{
    KVUI_DRAWOP op;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        GdiDC* dc = DCOf(hDC);
        if (!dc || !lprc) return FALSE;
        op = NewOp(dc, KV_DRAW_FOCUSRECT);
        op.rc = *lprc;
    }
    UiLogDraw(op);
    return TRUE;
}

BOOL BitBlt(HDC hdc, INT x, INT y, INT cx, INT cy, HDC hdcSrc, INT x1, INT y1, DWORD rop)
{
    (void)x1;
    (void)y1;
    KVUI_DRAWOP op;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        GdiDC* dc = DCOf(hdc);
        GdiDC* src = DCOf(hdcSrc);
        if (!dc || !src || !src->bitmap) return FALSE;
        op = NewOp(dc, KV_DRAW_BITBLT);
        // Turns position and size into edges: x 10 and cx 16 give left 10 and right 26. The source
        // offsets are not recorded.
        op.rc = {x, y, x + cx, y + cy};
        op.bitmapId = src->bitmap->bitmapId;
        op.rop = rop;
    }
    UiLogDraw(op);
    return TRUE;
}

LONG KvGdiLive()
{
    // Only the count matters here; snprintf cuts the description to fit the small buffer.
    char desc[8];
    return (LONG)LedgerLive(desc, sizeof desc);
}
