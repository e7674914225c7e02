// Recording device contexts of the stand-in user-mode system: nothing is
// drawn; every drawing call is kept as a record (operation, rectangle or
// points, colour, text, bitmap id). DCs and non-stock objects are in a ledger.
#pragma once
#include "platform/nt/ui_defs.h"

// Stock objects.
#define WHITE_BRUSH 0
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8

// Pen styles.
#define PS_SOLID 0
#define PS_DOT 2
#define PS_NULL 5

// Raster operations of BitBlt.
#define SRCCOPY 0x00CC0020u

KV_PLATFORM_API INT FillRect(HDC hDC, LPCRECT lprc, HBRUSH hbr);
KV_PLATFORM_API INT FrameRect(HDC hDC, LPCRECT lprc, HBRUSH hbr);
// Outlined with the selected pen and filled with the selected brush.
KV_PLATFORM_API BOOL Rectangle(HDC hdc, INT left, INT top, INT right, INT bottom);
KV_PLATFORM_API BOOL MoveToEx(HDC hdc, INT x, INT y, LPPOINT lppt);
KV_PLATFORM_API BOOL LineTo(HDC hdc, INT x, INT y);
KV_PLATFORM_API BOOL TextOutW(HDC hdc, INT x, INT y, LPCWSTR lpString, INT c);
KV_PLATFORM_API BOOL DrawFocusRect(HDC hDC, LPCRECT lprc);
// Copies from the bitmap selected into the source DC; the record keeps its id.
KV_PLATFORM_API BOOL BitBlt(HDC hdc, INT x, INT y, INT cx, INT cy, HDC hdcSrc, INT x1, INT y1, DWORD rop);

KV_PLATFORM_API HDC CreateCompatibleDC(HDC hdc);
KV_PLATFORM_API BOOL DeleteDC(HDC hdc);
// The object selected before; null for a bad DC or object.
KV_PLATFORM_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// Stock objects are never deleted (TRUE, nothing happens).
KV_PLATFORM_API BOOL DeleteObject(HGDIOBJ ho);
KV_PLATFORM_API HPEN CreatePen(INT iStyle, INT cWidth, COLORREF color);
KV_PLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);
KV_PLATFORM_API HGDIOBJ GetStockObject(INT i);
// Fixed system colours: COLOR_WINDOW white, COLOR_HIGHLIGHT 0x6A240A; others black.
KV_PLATFORM_API DWORD GetSysColor(INT nIndex);

// ---- records ----

// Operations of a record.
#define KV_DRAW_FILLRECT 1
#define KV_DRAW_FRAMERECT 2
#define KV_DRAW_RECTANGLE 3
#define KV_DRAW_LINE 4  // rc.left/top to rc.right/bottom
#define KV_DRAW_TEXT 5  // at rc.left/top
#define KV_DRAW_FOCUSRECT 6
#define KV_DRAW_BITBLT 7  // destination rectangle
#define KV_DRAW_TEXT_CHARS 64

struct KVUI_DRAWOP {
    DWORD op;
    HWND hwnd;  // the window the DC draws on; null for a memory DC
    WORD ctlId;
    RECT rc;
    COLORREF color;   // brush (fill, frame), pen (line), fill (rectangle)
    COLORREF color2;  // outline of a rectangle
    WORD bitmapId;    // source of a blit
    DWORD rop;
    WCHAR text[KV_DRAW_TEXT_CHARS];
};

// ---- for the other services of the platform ----

// A DC that draws on a window; its records go to the thread's draw log.
KV_PLATFORM_API HDC KvGdiWindowDC(HWND hwnd, WORD ctlId);
// A new bitmap object of an id and size.
KV_PLATFORM_API HBITMAP KvGdiNewBitmap(WORD id, WORD cx, WORD cy);
// Live DCs and objects.
KV_PLATFORM_API LONG KvGdiLive();
