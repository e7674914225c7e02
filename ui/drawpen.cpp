// The colour swatch: a fill of the colour (white with a cross when the
// output is off) and a one-pixel black outline.
#include "ui/drawpen.h"

#include "platform/nt/ui_gdi.h"

void DrawPenColor(const DRAWITEMSTRUCT* pdis, COLORREF color)
{
    const RECT& rc = pdis->rcItem;
    bool off = (color & KV_COLOR_OFF) != 0;
    HBRUSH brush = CreateSolidBrush(off ? RGB(255, 255, 255) : (color & 0xFFFFFF));
    FillRect(pdis->hDC, &rc, brush);
    DeleteObject(brush);
    FrameRect(pdis->hDC, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
    if (!off) return;
    HGDIOBJ old = SelectObject(pdis->hDC, GetStockObject(BLACK_PEN));
    MoveToEx(pdis->hDC, rc.left, rc.top, nullptr);
    LineTo(pdis->hDC, rc.right - 1, rc.bottom - 1);
    MoveToEx(pdis->hDC, rc.right - 1, rc.top, nullptr);
    LineTo(pdis->hDC, rc.left, rc.bottom - 1);
    SelectObject(pdis->hDC, old);
}
