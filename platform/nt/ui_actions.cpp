// The host's user actions on dialogs and pages (typing, clicks, picks,
// spins, scrolls, help keys, the close box, draw requests), its reads of
// controls, the thread's logs and the answer queue of the common dialogs.
// A user action on a missing, disabled or hidden control fails and sends nothing.
#include <cstring>

#include "platform/nt/ui_internal.h"
#include "platform/nt/ui_strings.h"
#include "platform/nt/ui_windows.h"

namespace {

// The dialog an action works on: a dialog, or a sheet's current page.
UiWnd* Target(HWND hwnd)
{
    UiWnd* w = UiFromHandle(hwnd);
    if (!w) return nullptr;
    if (w->kind == KV_WND_SHEET) {
        HWND page = KvUiPage(hwnd, KvUiCurrentTab(hwnd));
        w = UiFromHandle(page);
    }
    return w && w->kind == KV_WND_DIALOG ? w : nullptr;
}

// A control a user can act on.
UiWnd* Actionable(HWND hwnd, WORD id)
{
    UiWnd* d = Target(hwnd);
    if (!d || !UiUsable(d)) return nullptr;
    UiWnd* c = UiChild(d, id);
    if (!c || !c->enabled || !c->visible) return nullptr;
    return c;
}

// A control to read, whatever its state.
UiWnd* Readable(HWND hwnd, WORD id) { return UiChild(Target(hwnd), id); }

BOOL Done()
{
    UiDrain();
    return TRUE;
}

// Radio buttons of the group a button is in: from the last WS_GROUP control
// at or before it to the next WS_GROUP control.
void ClearGroup(UiWnd* button)
{
    std::vector<UiWnd*>& all = button->parent->children;
    size_t at = 0;
    while (at < all.size() && all[at] != button) at++;
    size_t first = at;
    while (first > 0 && !(all[first]->style & WS_GROUP)) first--;
    for (size_t i = first; i < all.size(); i++) {
        if (i > first && (all[i]->style & WS_GROUP)) break;
        UiWnd* c = all[i];
        DWORD type = c->style & BS_TYPEMASK;
        if (c != button && c->kind == KV_CLASS_BUTTON && (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON))
            c->check = BST_UNCHECKED;
    }
}

bool IsList(const UiWnd* c) { return c->kind == KV_CLASS_COMBOBOX || c->kind == KV_CLASS_LISTBOX; }

BOOL PickAt(UiWnd* c, LONG index)
{
    if (!IsList(c) || index < 0 || index >= (LONG)c->items.size()) return FALSE;
    c->sel = index;
    UiNotify(c, c->kind == KV_CLASS_COMBOBOX ? CBN_SELCHANGE : LBN_SELCHANGE);
    return Done();
}

POINT Center(UiWnd* w)
{
    POINT o = UiScreenOrigin(w);
    return {o.x + (w->rc.right - w->rc.left) / 2, o.y + (w->rc.bottom - w->rc.top) / 2};
}

LONG Clamp(LONG v, LONG a, LONG b)
{
    LONG lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : v > hi ? hi : v;
}

template <typename T> BOOL Entry(const std::vector<T>& v, LONG i, T* out)
{
    if (!out || i < 0 || i >= (LONG)v.size()) return FALSE;
    *out = v[(size_t)i];
    return TRUE;
}

}  // namespace

BOOL KvUiSetText(HWND hwnd, WORD id, LPCWSTR text)
{
    UiWnd* c = Actionable(hwnd, id);
    if (!c || c->kind != KV_CLASS_EDIT) return FALSE;
    UiSetFocus(c);
    UiSetEditText(c, UiString(text));
    return Done();
}

BOOL KvUiType(HWND hwnd, WORD id, LPCWSTR text)
{
    UiWnd* c = Actionable(hwnd, id);
    if (!c || c->kind != KV_CLASS_EDIT) return FALSE;
    UiSetFocus(c);
    for (LPCWSTR p = text; p && *p && UiAlive(c); p++) {
        LONG s = c->selStart, e = c->selEnd;
        if (s == e && (LONG)c->text.size() >= c->limit) continue;
        c->text.replace((size_t)s, (size_t)(e - s), 1, *p);
        c->selStart = c->selEnd = s + 1;
        UiNotify(c, EN_CHANGE);
    }
    return Done();
}

BOOL KvUiClick(HWND hwnd, WORD id)
{
    UiWnd* d = Target(hwnd);
    if (!d || !UiUsable(d)) return FALSE;
    UiWnd* c = UiChild(d, id);
    if (!c && (id == IDOK || id == IDCANCEL)) {  // Enter and Esc reach a dialog without these buttons too
        UiSend(d, WM_COMMAND, MAKELONG(id, BN_CLICKED), 0);
        return Done();
    }
    if (!c || !c->enabled || !c->visible || c->kind != KV_CLASS_BUTTON) return FALSE;
    DWORD type = c->style & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return FALSE;
    UiSetFocus(c);
    if (!UiAlive(c)) return Done();
    if (type == BS_AUTOCHECKBOX) c->check = c->check ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON) {
        ClearGroup(c);
        c->check = BST_CHECKED;
    }
    UiNotify(c, BN_CLICKED);
    return Done();
}

BOOL KvUiPick(HWND hwnd, WORD id, LPCWSTR text)
{
    UiWnd* c = Actionable(hwnd, id);
    if (!c || !IsList(c)) return FALSE;
    std::u16string want = UiString(text);
    for (size_t i = 0; i < c->items.size(); i++) {
        if (c->items[i].text == want) return PickAt(c, (LONG)i);
    }
    return FALSE;
}

BOOL KvUiPickIndex(HWND hwnd, WORD id, LONG index)
{
    UiWnd* c = Actionable(hwnd, id);
    return c ? PickAt(c, index) : FALSE;
}

BOOL KvUiDblClick(HWND hwnd, WORD id, LONG index)
{
    UiWnd* c = Actionable(hwnd, id);
    if (!c || c->kind != KV_CLASS_LISTBOX || index < 0 || index >= (LONG)c->items.size()) return FALSE;
    c->sel = index;
    UiNotify(c, LBN_SELCHANGE);
    if (UiAlive(c)) UiNotify(c, LBN_DBLCLK);
    return Done();
}

BOOL KvUiSpin(HWND hwnd, WORD id, LONG delta)
{
    UiWnd* c = Actionable(hwnd, id);
    if (!c || c->kind != KV_CLASS_UPDOWN) return FALSE;
    LONG current = c->pos;
    bool intoBuddy = (c->style & UDS_SETBUDDYINT) && c->buddy && UiAlive(c->buddy);
    LONG fromBuddy;
    if (intoBuddy && UiParseInt(c->buddy->text, true, &fromBuddy)) current = fromBuddy;
    c->pos = Clamp(current + delta, c->lo, c->hi);
    if (intoBuddy) {
        WCHAR buf[16];
        wsprintfW(buf, u"%d", (int)c->pos);
        UiSetEditText(c->buddy, buf);
    }
    return Done();
}

BOOL KvUiScroll(HWND hwnd, WORD id, WORD code, LONG pos)
{
    UiWnd* c = Actionable(hwnd, id);
    if (!c || (c->kind != KV_CLASS_TRACKBAR && c->kind != KV_CLASS_SCROLLBAR)) return FALSE;
    if (c->kind == KV_CLASS_TRACKBAR) {
        LONG p = c->pos;
        switch (code) {
        case TB_LINEUP:
            p -= c->line;
            break;
        case TB_LINEDOWN:
            p += c->line;
            break;
        case TB_PAGEUP:
            p -= c->page;
            break;
        case TB_PAGEDOWN:
            p += c->page;
            break;
        case TB_THUMBPOSITION:
        case TB_THUMBTRACK:
            p = pos;
            break;
        case TB_TOP:
            p = c->lo;
            break;
        case TB_BOTTOM:
            p = c->hi;
            break;
        default:
            break;
        }
        c->pos = Clamp(p, c->lo, c->hi);
        pos = c->pos;
    }
    UiSend(c->parent, WM_HSCROLL, MAKELONG(code, (WORD)pos), (LPARAM)UiHandle(c));
    return Done();
}

BOOL KvUiPressF1(HWND hwnd, WORD id)
{
    UiWnd* d = Target(hwnd);
    if (!d || !UiUsable(d)) return FALSE;
    UiWnd* c = id ? Actionable(hwnd, id) : d;
    if (!c) return FALSE;
    HELPINFO hi = {};
    hi.cbSize = sizeof hi;
    hi.iContextType = HELPINFO_WINDOW;
    hi.iCtrlId = id;
    hi.hItemHandle = UiHandle(c);
    hi.MousePos = Center(c);
    UiSend(d, WM_HELP, 0, (LPARAM)&hi);
    return Done();
}

BOOL KvUiContextMenu(HWND hwnd, WORD id)
{
    UiWnd* d = Target(hwnd);
    if (!d || !UiUsable(d)) return FALSE;
    UiWnd* c = id ? Actionable(hwnd, id) : d;
    if (!c) return FALSE;
    POINT p = Center(c);
    UiSend(d, WM_CONTEXTMENU, (WPARAM)UiHandle(c), MAKELONG((WORD)p.x, (WORD)p.y));
    return Done();
}

BOOL KvUiClose(HWND hwnd)
{
    UiWnd* w = UiFromHandle(hwnd);
    if (w && w->kind == KV_WND_SHEET) return KvUiCancel(hwnd);
    UiWnd* d = Target(hwnd);
    if (!d || !UiUsable(d)) return FALSE;
    if (!UiSend(d, WM_SYSCOMMAND, SC_CLOSE, 0) && UiAlive(d) && !d->ended) {
        UiWnd* cancel = UiChild(d, IDCANCEL);
        UiSend(d, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), (LPARAM)(cancel ? UiHandle(cancel) : nullptr));
    }
    return Done();
}

LONG KvUiDraw(HWND hwnd, WORD id, LPCRECT rc, KVUI_DRAWOP* ops, LONG maxOps)
{
    UiWnd* d = Target(hwnd);
    if (!d || !UiUsable(d)) return -1;
    UiWnd* c = UiChild(d, id);
    if (!c || !UiOwnerDrawn(c)) return -1;
    UiThread* t = UiCurrent();
    size_t before = t->draws.size();
    if (c->kind == KV_CLASS_BUTTON) {
        UiDrawItem(c, 0, ODA_DRAWENTIRE, rc);
    } else {
        for (size_t i = 0; i < c->items.size() && UiAlive(c); i++) UiDrawItem(c, (UINT)i, ODA_DRAWENTIRE, rc);
    }
    LONG n = (LONG)(t->draws.size() - before);
    for (LONG i = 0; ops && i < n && i < maxOps; i++) ops[i] = t->draws[before + (size_t)i];
    UiDrain();
    return n;
}

// ---- reads ----

LONG KvUiText(HWND hwnd, WORD id, LPWSTR buf, LONG cch)
{
    UiWnd* c = Readable(hwnd, id);
    if (!c) return -1;
    std::u16string text = IsList(c) ? (c->sel >= 0 ? c->items[(size_t)c->sel].text : std::u16string()) : c->text;
    if (buf && cch > 0) UiCopyField(buf, (size_t)cch, text.c_str());
    return (LONG)text.size();
}

LONG KvUiChecked(HWND hwnd, WORD id)
{
    UiWnd* c = Readable(hwnd, id);
    return c ? (LONG)c->check : -1;
}

BOOL KvUiEnabled(HWND hwnd, WORD id)
{
    UiWnd* c = Readable(hwnd, id);
    return c && c->enabled;
}

BOOL KvUiVisible(HWND hwnd, WORD id)
{
    UiWnd* c = Readable(hwnd, id);
    return c && c->visible;
}

BOOL KvUiExists(HWND hwnd, WORD id) { return Readable(hwnd, id) != nullptr; }

LONG KvUiItemCount(HWND hwnd, WORD id)
{
    UiWnd* c = Readable(hwnd, id);
    return c && IsList(c) ? (LONG)c->items.size() : -1;
}

LONG KvUiItemText(HWND hwnd, WORD id, LONG index, LPWSTR buf, LONG cch)
{
    UiWnd* c = Readable(hwnd, id);
    if (!c || !IsList(c) || index < 0 || index >= (LONG)c->items.size()) return -1;
    const std::u16string& text = c->items[(size_t)index].text;
    if (buf && cch > 0) UiCopyField(buf, (size_t)cch, text.c_str());
    return (LONG)text.size();
}

LPARAM KvUiItemData(HWND hwnd, WORD id, LONG index)
{
    UiWnd* c = Readable(hwnd, id);
    if (!c || !IsList(c) || index < 0 || index >= (LONG)c->items.size()) return -1;
    return c->items[(size_t)index].data;
}

LONG KvUiSelection(HWND hwnd, WORD id)
{
    UiWnd* c = Readable(hwnd, id);
    return c && IsList(c) ? c->sel : -1;
}

LONG KvUiPosition(HWND hwnd, WORD id)
{
    UiWnd* c = Readable(hwnd, id);
    return c ? c->pos : -1;
}

WORD KvUiFocus(HWND hwnd)
{
    UiWnd* d = Target(hwnd);
    UiWnd* f = UiCurrent()->focus;
    if (!d || !f || !UiAlive(f)) return 0;
    return f->parent == d ? f->id : 0;
}

BOOL KvUiSelectedRange(HWND hwnd, WORD id, LONG* start, LONG* end)
{
    UiWnd* c = Readable(hwnd, id);
    if (!c || c->kind != KV_CLASS_EDIT) return FALSE;
    if (start) *start = c->selStart;
    if (end) *end = c->selEnd;
    return TRUE;
}

WORD KvUiIcon(HWND hwnd, WORD id)
{
    UiWnd* c = Readable(hwnd, id);
    return c ? KvResourcesIconId(c->icon) : 0;
}

WORD KvUiTemplate(HWND hwnd)
{
    UiWnd* d = Target(hwnd);
    return d ? d->templateId : 0;
}

LONG KvUiWindowCount() { return (LONG)UiCurrent()->windows.size(); }

// ---- logs ----

LONG KvUiMessageBoxCount() { return (LONG)UiCurrent()->msgBoxes.size(); }
BOOL KvUiMessageBoxEntry(LONG i, KVUI_MSGBOX* out) { return Entry(UiCurrent()->msgBoxes, i, out); }
LONG KvUiHelpCount() { return (LONG)UiCurrent()->helpCalls.size(); }
BOOL KvUiHelpEntry(LONG i, KVUI_HELPCALL* out) { return Entry(UiCurrent()->helpCalls, i, out); }
LONG KvUiRequestCount() { return (LONG)UiCurrent()->requests.size(); }
BOOL KvUiRequestEntry(LONG i, KVUI_REQUEST* out) { return Entry(UiCurrent()->requests, i, out); }
LONG KvUiSheetEventCount() { return (LONG)UiCurrent()->sheetEvents.size(); }
BOOL KvUiSheetEventEntry(LONG i, KVUI_SHEETEVENT* out) { return Entry(UiCurrent()->sheetEvents, i, out); }
LONG KvUiDrawCount() { return (LONG)UiCurrent()->draws.size(); }
BOOL KvUiDrawEntry(LONG i, KVUI_DRAWOP* out) { return Entry(UiCurrent()->draws, i, out); }

void KvUiClearLogs()
{
    UiThread* t = UiCurrent();
    t->msgBoxes.clear();
    t->helpCalls.clear();
    t->requests.clear();
    t->sheetEvents.clear();
    t->draws.clear();
    t->hasHeader = false;
}

// ---- answers ----

void KvUiQueueOpenFile(LPCWSTR path)
{
    UiAnswer a = {};
    a.kind = KVUI_REQ_OPEN;
    a.path = UiString(path, MAX_PATH);
    UiCurrent()->answers.push_back(a);
}

void KvUiQueueSaveFile(LPCWSTR path)
{
    UiAnswer a = {};
    a.kind = KVUI_REQ_SAVE;
    a.path = UiString(path, MAX_PATH);
    UiCurrent()->answers.push_back(a);
}

void KvUiQueueColor(COLORREF color, const COLORREF* custom16)
{
    UiAnswer a = {};
    a.kind = KVUI_REQ_COLOR;
    a.color = color;
    a.hasCustom = custom16 != nullptr;
    if (custom16) std::memcpy(a.custom, custom16, sizeof a.custom);
    UiCurrent()->answers.push_back(a);
}

void KvUiQueueCancel()
{
    UiAnswer a = {};
    UiCurrent()->answers.push_back(a);
}
