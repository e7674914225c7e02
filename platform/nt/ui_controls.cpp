// Controls of the stand-in dialog host: single-line edit, static, buttons
// and check boxes, drop-down lists, list boxes, up-downs with their buddy,
// trackbars and scroll bars, each answering the messages the drivers send;
// and the dialog-item calls built on them. Text the program sets on an edit
// sends EN_CHANGE; selections, checks and positions set by the program send nothing.
#include <cstring>

#include "platform/nt/lasterror.h"
#include "platform/nt/ui_internal.h"
#include "platform/nt/ui_strings.h"
#include "platform/nt/ui_windows.h"

namespace {

LRESULT GetText(const std::u16string& text, WPARAM cch, LPARAM buf)
{
    WCHAR* out = (WCHAR*)buf;
    if (!out || cch == 0) return 0;
    size_t n = text.size() < cch - 1 ? text.size() : cch - 1;
    std::memcpy(out, text.data(), n * sizeof(WCHAR));
    out[n] = 0;
    return (LRESULT)n;
}

LONG Clamp(LONG v, LONG a, LONG b)
{
    LONG lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : v > hi ? hi : v;
}

LRESULT EditProc(UiWnd* w, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SETTEXT:
        UiSetEditText(w, UiString((LPCWSTR)lp));
        return TRUE;
    case EM_SETSEL: {
        LONG len = (LONG)w->text.size();
        LONG s = (LONG)wp, e = (LONG)lp;
        if (s < 0) {  // -1: no selection, the caret stays
            w->selStart = w->selEnd;
            return 0;
        }
        if (e < 0 || e > len) e = len;
        if (s > len) s = len;
        w->selStart = s < e ? s : e;
        w->selEnd = s < e ? e : s;
        return 0;
    }
    case EM_GETSEL:
        if (wp) *(DWORD*)wp = (DWORD)w->selStart;
        if (lp) *(DWORD*)lp = (DWORD)w->selEnd;
        return MAKELONG(w->selStart, w->selEnd);
    case EM_LIMITTEXT:
        w->limit = wp ? (LONG)wp : 30000;
        return 0;
    default:
        return 0;
    }
}

LRESULT ButtonProc(UiWnd* w, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
    case BM_GETCHECK:
        return w->check;
    case BM_SETCHECK:
        w->check = (UINT)wp;
        return 0;
    default:
        return 0;
    }
}

// Lists: the shared part of the combo box and list box messages.
LRESULT ListProc(UiWnd* w, UINT msg, WPARAM wp, LPARAM lp, bool combo)
{
    LONG count = (LONG)w->items.size();
    LONG i = (LONG)wp;
    bool valid = i >= 0 && i < count;
    const LRESULT err = combo ? CB_ERR : LB_ERR;
    switch (msg) {
    case CB_ADDSTRING:
    case LB_ADDSTRING:
        w->items.push_back({UiString((LPCWSTR)lp), 0});
        return count;
    case CB_INSERTSTRING:
    case LB_INSERTSTRING:
        if (i < 0 || i > count) i = count;
        w->items.insert(w->items.begin() + i, UiItem{UiString((LPCWSTR)lp), 0});
        if (w->sel >= i) w->sel++;
        return i;
    case CB_DELETESTRING:
    case LB_DELETESTRING:
        if (!valid) return err;
        w->items.erase(w->items.begin() + i);
        if (w->sel == i)
            w->sel = -1;
        else if (w->sel > i)
            w->sel--;
        return count - 1;
    case CB_RESETCONTENT:
    case LB_RESETCONTENT:
        w->items.clear();
        w->sel = -1;
        return 0;
    case CB_GETCOUNT:
    case LB_GETCOUNT:
        return count;
    case CB_SETCURSEL:
    case LB_SETCURSEL:
        w->sel = valid ? i : -1;
        return valid ? i : err;
    case CB_GETCURSEL:
    case LB_GETCURSEL:
        return w->sel >= 0 ? w->sel : err;
    case CB_SETITEMDATA:
    case LB_SETITEMDATA:
        if (!valid) return err;
        w->items[(size_t)i].data = lp;
        return TRUE;
    case CB_GETITEMDATA:
    case LB_GETITEMDATA:
        return valid ? w->items[(size_t)i].data : err;
    case CB_GETLBTEXT:
    case LB_GETTEXT: {
        if (!valid || !lp) return err;
        const std::u16string& t = w->items[(size_t)i].text;
        std::memcpy((WCHAR*)lp, t.data(), t.size() * sizeof(WCHAR));
        ((WCHAR*)lp)[t.size()] = 0;
        return (LRESULT)t.size();
    }
    case CB_GETLBTEXTLEN:
    case LB_GETTEXTLEN:
        return valid ? (LRESULT)w->items[(size_t)i].text.size() : err;
    case CB_FINDSTRINGEXACT: {
        LPCWSTR text = (LPCWSTR)lp;
        for (LONG k = 0; k < count; k++) {  // after the start entry, wrapping round
            LONG j = i < 0 ? k : (i + 1 + k) % count;
            if (lstrcmpiW(w->items[(size_t)j].text.c_str(), text) == 0) return j;
        }
        return err;
    }
    case WM_GETTEXT:
        return GetText(w->sel >= 0 ? w->items[(size_t)w->sel].text : std::u16string(), wp, lp);
    case WM_GETTEXTLENGTH:
        return w->sel >= 0 ? (LRESULT)w->items[(size_t)w->sel].text.size() : 0;
    default:
        return 0;
    }
}

// Writes an up-down's position into its buddy edit (which sends EN_CHANGE).
void WriteBuddy(UiWnd* w)
{
    if (!(w->style & UDS_SETBUDDYINT) || !w->buddy || !UiAlive(w->buddy)) return;
    WCHAR buf[16];
    wsprintfW(buf, u"%d", (int)w->pos);
    UiSetEditText(w->buddy, buf);
}

LRESULT UpDownProc(UiWnd* w, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case UDM_SETRANGE:
        w->hi = (SHORT)LOWORD(lp);
        w->lo = (SHORT)HIWORD(lp);
        w->pos = Clamp(w->pos, w->lo, w->hi);
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(w->hi, w->lo);
    case UDM_SETPOS: {
        LONG old = w->pos;
        w->pos = Clamp((SHORT)LOWORD(lp), w->lo, w->hi);
        WriteBuddy(w);
        return old;
    }
    case UDM_GETPOS: {
        if ((w->style & UDS_SETBUDDYINT) && w->buddy && UiAlive(w->buddy)) {
            LONG v;
            if (!UiParseInt(w->buddy->text, true, &v)) return MAKELONG(w->pos, 1);
            return MAKELONG(Clamp(v, w->lo, w->hi), 0);
        }
        return MAKELONG(w->pos, 0);
    }
    case UDM_SETBUDDY: {
        UiWnd* old = w->buddy;
        w->buddy = UiFromHandle((HWND)wp);
        return (LRESULT)old;
    }
    case UDM_GETBUDDY:
        return (LRESULT)w->buddy;
    default:
        return 0;
    }
}

LRESULT TrackbarProc(UiWnd* w, UINT msg, WPARAM, LPARAM lp)
{
    switch (msg) {
    case TBM_GETPOS:
        return w->pos;
    case TBM_GETRANGEMIN:
        return w->lo;
    case TBM_GETRANGEMAX:
        return w->hi;
    case TBM_SETPOS:
        w->pos = Clamp((LONG)lp, w->lo, w->hi);
        return 0;
    case TBM_SETRANGE:
        w->lo = (SHORT)LOWORD(lp);
        w->hi = (SHORT)HIWORD(lp);
        w->pos = Clamp(w->pos, w->lo, w->hi);
        return 0;
    case TBM_SETRANGEMIN:
        w->lo = (LONG)lp;
        w->pos = Clamp(w->pos, w->lo, w->hi);
        return 0;
    case TBM_SETRANGEMAX:
        w->hi = (LONG)lp;
        w->pos = Clamp(w->pos, w->lo, w->hi);
        return 0;
    case TBM_SETTICFREQ:
        return 0;
    case TBM_SETPAGESIZE: {
        LONG old = w->page;
        w->page = (LONG)lp;
        return old;
    }
    case TBM_GETPAGESIZE:
        return w->page;
    case TBM_SETLINESIZE: {
        LONG old = w->line;
        w->line = (LONG)lp;
        return old;
    }
    case TBM_GETLINESIZE:
        return w->line;
    default:
        return 0;
    }
}

UiWnd* ScrollControl(HWND hWnd, INT nBar)
{
    UiWnd* w = UiFromHandle(hWnd);
    if (!w || nBar != SB_CTL || w->kind != KV_CLASS_SCROLLBAR) return (SetLastError(ERROR_INVALID_PARAMETER), nullptr);
    return w;
}

}  // namespace

void UiSetEditText(UiWnd* w, const std::u16string& text)
{
    w->text = text.size() > KV_UI_MAX_TEXT ? text.substr(0, KV_UI_MAX_TEXT) : text;
    w->selStart = w->selEnd = 0;
    UiNotify(w, EN_CHANGE);
}

bool UiParseInt(const std::u16string& text, bool isSigned, LONG* out)
{
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') i++;
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == u'-') {
        negative = true;
        i++;
    }
    if (i >= text.size()) return false;
    uint64_t v = 0;
    for (; i < text.size(); i++) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        v = v * 10 + (uint64_t)(text[i] - u'0');
        if (v > 0xFFFFFFFFull) return false;
    }
    if (isSigned) {
        if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull) return false;
        *out = negative ? (LONG)(0 - v) : (LONG)v;
    } else {
        *out = (LONG)(ULONG)v;
    }
    return true;
}

LRESULT UiControlProc(UiWnd* w, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (w->kind) {
    case KV_CLASS_COMBOBOX:
        return ListProc(w, msg, wp, lp, true);
    case KV_CLASS_LISTBOX:
        return ListProc(w, msg, wp, lp, false);
    default:
        break;
    }
    switch (msg) {
    case WM_SETTEXT:
        if (w->kind == KV_CLASS_EDIT) return EditProc(w, msg, wp, lp);
        w->text = UiString((LPCWSTR)lp);
        return TRUE;
    case WM_GETTEXT:
        return GetText(w->text, wp, lp);
    case WM_GETTEXTLENGTH:
        return (LRESULT)w->text.size();
    default:
        break;
    }
    switch (w->kind) {
    case KV_CLASS_EDIT:
        return EditProc(w, msg, wp, lp);
    case KV_CLASS_BUTTON:
        return ButtonProc(w, msg, wp, lp);
    case KV_CLASS_STATIC:
        if (msg == STM_SETICON) {
            HICON old = w->icon;
            w->icon = (HICON)wp;
            return (LRESULT)old;
        }
        return msg == STM_GETICON ? (LRESULT)w->icon : 0;
    case KV_CLASS_UPDOWN:
        return UpDownProc(w, msg, wp, lp);
    case KV_CLASS_TRACKBAR:
        return TrackbarProc(w, msg, wp, lp);
    default:
        return 0;
    }
}

// ---- dialog-item calls ----

BOOL SetDlgItemTextW(HWND hDlg, INT nIDDlgItem, LPCWSTR lpString)
{
    UiWnd* c = UiChild(UiFromHandle(hDlg), (WORD)nIDDlgItem);
    if (!c) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    UiSend(c, WM_SETTEXT, 0, (LPARAM)(lpString ? lpString : u""));
    return TRUE;
}

UINT GetDlgItemTextW(HWND hDlg, INT nIDDlgItem, LPWSTR lpString, INT cchMax)
{
    UiWnd* c = UiChild(UiFromHandle(hDlg), (WORD)nIDDlgItem);
    if (!c) {
        if (lpString && cchMax > 0) lpString[0] = 0;
        return (SetLastError(ERROR_INVALID_PARAMETER), 0);
    }
    return (UINT)UiSend(c, WM_GETTEXT, cchMax > 0 ? (WPARAM)cchMax : 0, (LPARAM)lpString);
}

BOOL SetDlgItemInt(HWND hDlg, INT nIDDlgItem, UINT uValue, BOOL bSigned)
{
    WCHAR buf[16];
    if (bSigned)
        wsprintfW(buf, u"%d", (int)uValue);
    else
        wsprintfW(buf, u"%u", uValue);
    return SetDlgItemTextW(hDlg, nIDDlgItem, buf);
}

UINT GetDlgItemInt(HWND hDlg, INT nIDDlgItem, BOOL* lpTranslated, BOOL bSigned)
{
    if (lpTranslated) *lpTranslated = FALSE;
    UiWnd* c = UiChild(UiFromHandle(hDlg), (WORD)nIDDlgItem);
    if (!c) return 0;
    std::u16string text;
    if (c->kind == KV_CLASS_COMBOBOX || c->kind == KV_CLASS_LISTBOX) {
        if (c->sel >= 0) text = c->items[(size_t)c->sel].text;
    } else {
        text = c->text;
    }
    LONG v;
    if (!UiParseInt(text, bSigned != FALSE, &v)) return 0;
    if (lpTranslated) *lpTranslated = TRUE;
    return (UINT)v;
}

BOOL CheckDlgButton(HWND hDlg, INT nIDButton, UINT uCheck)
{
    UiWnd* c = UiChild(UiFromHandle(hDlg), (WORD)nIDButton);
    if (!c || c->kind != KV_CLASS_BUTTON) return FALSE;
    c->check = uCheck;
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, INT nIDButton)
{
    UiWnd* c = UiChild(UiFromHandle(hDlg), (WORD)nIDButton);
    return c && c->kind == KV_CLASS_BUTTON ? c->check : 0;
}

BOOL CheckRadioButton(HWND hDlg, INT nIDFirstButton, INT nIDLastButton, INT nIDCheckButton)
{
    UiWnd* d = UiFromHandle(hDlg);
    if (!d) return FALSE;
    for (UiWnd* c : d->children) {
        if (c->kind != KV_CLASS_BUTTON || c->id < nIDFirstButton || c->id > nIDLastButton) continue;
        c->check = c->id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED;
    }
    return TRUE;
}

INT SetScrollPos(HWND hWnd, INT nBar, INT nPos, BOOL)
{
    UiWnd* w = ScrollControl(hWnd, nBar);
    if (!w) return 0;
    INT old = (INT)w->pos;
    w->pos = Clamp(nPos, w->lo, w->hi);
    return old;
}

INT GetScrollPos(HWND hWnd, INT nBar)
{
    UiWnd* w = ScrollControl(hWnd, nBar);
    return w ? (INT)w->pos : 0;
}

BOOL SetScrollRange(HWND hWnd, INT nBar, INT nMinPos, INT nMaxPos, BOOL)
{
    UiWnd* w = ScrollControl(hWnd, nBar);
    if (!w) return FALSE;
    w->lo = nMinPos;
    w->hi = nMaxPos;
    w->pos = Clamp(w->pos, w->lo, w->hi);
    return TRUE;
}

BOOL GetScrollRange(HWND hWnd, INT nBar, INT* lpMinPos, INT* lpMaxPos)
{
    UiWnd* w = ScrollControl(hWnd, nBar);
    if (!w) return FALSE;
    if (lpMinPos) *lpMinPos = (INT)w->lo;
    if (lpMaxPos) *lpMaxPos = (INT)w->hi;
    return TRUE;
}
