// Windows of the stand-in dialog host: the per-thread state and its ledger,
// window records and their lifetime, message dispatch, focus, posted
// messages, owner drawing, and the window calls the drivers make.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/ledger.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/ui_internal.h"
#include "platform/nt/ui_windows.h"

namespace {

constexpr DWORD kMagic = 0x57494E44;  // "WIND"

std::mutex g_lock;
std::vector<UiThread*>& Threads()
{
    static std::vector<UiThread*>* t = new std::vector<UiThread*>;  // outlives static users
    return *t;
}
std::atomic<unsigned> g_generation{1};
thread_local UiThread* t_state = nullptr;
thread_local unsigned t_generation = 0;

void FreeThread(UiThread* t)
{
    for (UiWnd* w : t->windows) {
        w->magic = 0;
        delete w;
    }
    t->windows.clear();
    UiSheetForget(t);
    delete t;
}

long LedgerLive(char* desc, size_t cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    long windows = 0, scripts = 0, answers = 0;
    for (UiThread* t : Threads()) {
        windows += (long)t->windows.size();
        scripts += (long)(t->dialogScripts.size() + t->sheetScripts.size());
        answers += (long)t->answers.size();
    }
    long n = windows + scripts + answers;
    if (n) std::snprintf(desc, cb, "%ld windows, %ld unused scripts, %ld unused answers", windows, scripts, answers);
    return n;
}

void LedgerReset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    for (UiThread* t : Threads()) FreeThread(t);
    Threads().clear();
    g_generation++;
}

KvLedgerAutoRegister g_ledger("ui windows", LedgerLive, LedgerReset);

}  // namespace

UiThread* UiCurrent()
{
    unsigned gen = g_generation.load();
    if (t_state && t_generation == gen) return t_state;
    std::lock_guard<std::mutex> hold(g_lock);
    t_state = new UiThread;
    t_generation = g_generation.load();
    Threads().push_back(t_state);
    return t_state;
}

UiWnd* UiFromHandle(HWND h)
{
    if (!h) return nullptr;
    UiThread* t = UiCurrent();
    UiWnd* w = (UiWnd*)h;
    return t->windows.count(w) ? w : nullptr;
}

bool UiAlive(UiWnd* w) { return w && UiCurrent()->windows.count(w) && w->magic == kMagic; }

UiWnd* UiNewWindow(int kind, UiWnd* parent, bool child)
{
    UiThread* t = UiCurrent();
    UiWnd* w = new UiWnd{};
    w->magic = kMagic;
    w->thread = t;
    w->parent = parent;
    w->child = child;
    w->kind = kind;
    w->enabled = true;
    w->visible = true;
    w->sel = -1;
    w->limit = 30000;
    w->itemHeight = KV_UI_ITEM_HEIGHT;
    w->lo = 0;
    w->hi = 100;
    w->line = 1;
    w->page = 20;
    t->windows.insert(w);
    if (child && parent) parent->children.push_back(w);
    return w;
}

void UiDestroy(UiWnd* w)
{
    if (!UiAlive(w)) return;
    UiThread* t = w->thread;
    while (!w->children.empty()) UiDestroy(w->children.back());
    if (w->kind == KV_WND_DIALOG && w->proc) UiSend(w, WM_DESTROY, 0, 0);
    for (UiPosted& p : t->posted) {
        if (p.wnd == w) p.wnd = nullptr;
    }
    if (t->focus == w) t->focus = nullptr;
    if (w->child && w->parent && UiAlive(w->parent)) {
        std::vector<UiWnd*>& sib = w->parent->children;
        for (size_t i = 0; i < sib.size(); i++) {
            if (sib[i] == w) {
                sib.erase(sib.begin() + (long)i);
                break;
            }
        }
    }
    for (UiWnd* o : t->windows) {
        if (o->buddy == w) o->buddy = nullptr;
    }
    t->windows.erase(w);
    w->magic = 0;
    delete w;
}

LRESULT UiSend(UiWnd* w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!UiAlive(w)) return 0;
    if (w->kind == KV_WND_SHEET) return UiSheetProc(w, msg, wp, lp);
    if (w->kind != KV_WND_DIALOG) return UiControlProc(w, msg, wp, lp);
    if (!w->proc) return 0;
    UiThread* t = w->thread;
    if (msg == WM_NOTIFY) w->msgResult = 0;
    t->depth++;
    INT_PTR r = w->proc(UiHandle(w), msg, wp, lp);
    t->depth--;
    if (!r) return 0;
    if (msg == WM_NOTIFY) return UiAlive(w) ? w->msgResult : 0;
    return r;
}

void UiNotify(UiWnd* ctl, WORD code)
{
    if (!UiAlive(ctl) || !ctl->parent) return;
    UiSend(ctl->parent, WM_COMMAND, (WPARAM)MAKELONG(ctl->id, code), (LPARAM)UiHandle(ctl));
}

void UiDrain()
{
    UiThread* t = UiCurrent();
    while (!t->posted.empty()) {
        UiPosted p = t->posted.front();
        t->posted.pop_front();
        if (p.wnd && UiAlive(p.wnd)) UiSend(p.wnd, p.msg, p.wp, p.lp);
    }
}

bool UiOwnerDrawn(const UiWnd* w)
{
    switch (w->kind) {
    case KV_CLASS_BUTTON:
        return (w->style & BS_TYPEMASK) == BS_OWNERDRAW;
    case KV_CLASS_COMBOBOX:
        return (w->style & CBS_OWNERDRAWFIXED) != 0;
    case KV_CLASS_LISTBOX:
        return (w->style & LBS_OWNERDRAWFIXED) != 0;
    default:
        return false;
    }
}

UiWnd* UiSetFocus(UiWnd* w)
{
    UiThread* t = UiCurrent();
    UiWnd* old = t->focus;
    if (w == old) return old;
    t->focus = w;
    bool oldButton = old && UiAlive(old) && old->kind == KV_CLASS_BUTTON && UiOwnerDrawn(old);
    if (oldButton) UiDrawItem(old, 0, ODA_FOCUS, nullptr);
    if (w && w->kind == KV_CLASS_BUTTON && UiOwnerDrawn(w)) UiDrawItem(w, 0, ODA_FOCUS, nullptr);
    return old;
}

UiWnd* UiChild(UiWnd* dlg, WORD id)
{
    if (!UiAlive(dlg)) return nullptr;
    for (UiWnd* c : dlg->children) {
        if (c->id == id && c->kind != KV_WND_DIALOG) return c;
    }
    return nullptr;
}

POINT UiScreenOrigin(UiWnd* w)
{
    POINT p = {w->rc.left, w->rc.top};
    if (w->child && w->parent) {
        POINT o = UiScreenOrigin(w->parent);
        if (w->kind == KV_WND_DIALOG) {  // a page of a sheet
            o.x += KV_UI_PAGE_X;
            o.y += KV_UI_PAGE_Y;
            return o;
        }
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

LONG UiDrawItem(UiWnd* ctl, UINT itemId, UINT action, const RECT* rc)
{
    if (!UiAlive(ctl) || !ctl->parent || !UiOwnerDrawn(ctl)) return -1;
    UiThread* t = ctl->thread;
    size_t before = t->draws.size();
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ctl->kind == KV_CLASS_BUTTON     ? ODT_BUTTON
                  : ctl->kind == KV_CLASS_COMBOBOX ? ODT_COMBOBOX
                                                   : ODT_LISTBOX;
    dis.CtlID = ctl->id;
    dis.itemID = itemId;
    dis.itemAction = action;
    if (t->focus == ctl) dis.itemState |= ODS_FOCUS;
    if (!ctl->enabled) dis.itemState |= ODS_DISABLED;
    dis.hwndItem = UiHandle(ctl);
    if (ctl->kind == KV_CLASS_BUTTON) {
        dis.rcItem = {0, 0, ctl->rc.right - ctl->rc.left, ctl->rc.bottom - ctl->rc.top};
    } else {
        LONG h = (LONG)ctl->itemHeight;
        dis.rcItem = {0, (LONG)itemId * h, ctl->rc.right - ctl->rc.left, (LONG)(itemId + 1) * h};
        if ((LONG)itemId == ctl->sel) dis.itemState |= ODS_SELECTED;
        if (itemId < ctl->items.size()) dis.itemData = (ULONG_PTR)ctl->items[itemId].data;
    }
    if (rc) dis.rcItem = *rc;
    dis.hDC = KvGdiWindowDC(UiHandle(ctl), ctl->id);
    UiSend(ctl->parent, WM_DRAWITEM, ctl->id, (LPARAM)&dis);
    DeleteDC(dis.hDC);
    return (LONG)(t->draws.size() - before);
}

void UiLogDraw(const KVUI_DRAWOP& op) { UiCurrent()->draws.push_back(op); }

bool UiUsable(UiWnd* dlg)
{
    if (!UiAlive(dlg)) return false;
    if (dlg->kind == KV_WND_SHEET) return UiSheetOpen(dlg->sheet);
    if (dlg->kind != KV_WND_DIALOG || dlg->ended) return false;
    if (dlg->sheet && !UiSheetOpen(dlg->sheet)) return false;
    return dlg->visible;
}

void UiCopyField(WCHAR* dst, size_t cch, const WCHAR* src)
{
    if (!dst || !cch) return;
    size_t n = 0;
    while (src && src[n] && n + 1 < cch) {
        dst[n] = src[n];
        n++;
    }
    dst[n] = 0;
}

std::u16string UiString(LPCWSTR p, size_t max)
{
    if (!p) return std::u16string();
    size_t n = 0;
    while (n < max && p[n]) n++;
    return std::u16string(p, n);
}

// ---- window calls ----

HWND GetDlgItem(HWND hDlg, INT nIDDlgItem)
{
    UiWnd* c = UiChild(UiFromHandle(hDlg), (WORD)nIDDlgItem);
    if (!c) SetLastError(ERROR_INVALID_PARAMETER);
    return c ? UiHandle(c) : nullptr;
}

INT GetDlgCtrlID(HWND hWnd)
{
    UiWnd* w = UiFromHandle(hWnd);
    return w ? w->id : 0;
}

HWND GetParent(HWND hWnd)
{
    UiWnd* w = UiFromHandle(hWnd);
    return w && w->parent && UiAlive(w->parent) ? UiHandle(w->parent) : nullptr;
}

BOOL IsWindow(HWND hWnd) { return UiFromHandle(hWnd) != nullptr; }

LONG_PTR GetWindowLongW(HWND hWnd, INT nIndex)
{
    UiWnd* w = UiFromHandle(hWnd);
    if (!w) return (SetLastError(ERROR_INVALID_PARAMETER), 0);
    switch (nIndex) {
    case DWL_USER:
        return w->user;
    case DWL_MSGRESULT:
        return w->msgResult;
    case GWL_ID:
        return w->id;
    default:
        return (SetLastError(ERROR_INVALID_PARAMETER), 0);
    }
}

LONG_PTR SetWindowLongW(HWND hWnd, INT nIndex, LONG_PTR dwNewLong)
{
    UiWnd* w = UiFromHandle(hWnd);
    if (!w) return (SetLastError(ERROR_INVALID_PARAMETER), 0);
    LONG_PTR old;
    switch (nIndex) {
    case DWL_USER:
        old = w->user;
        w->user = dwNewLong;
        return old;
    case DWL_MSGRESULT:
        old = w->msgResult;
        w->msgResult = dwNewLong;
        return old;
    default:
        return (SetLastError(ERROR_INVALID_PARAMETER), 0);
    }
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    UiWnd* w = UiFromHandle(hWnd);
    if (!w) return FALSE;
    BOOL wasDisabled = !w->enabled;
    w->enabled = bEnable != FALSE;
    if (!w->enabled && w->thread->focus == w) w->thread->focus = nullptr;
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    UiWnd* w = UiFromHandle(hWnd);
    return w && w->enabled;
}

BOOL ShowWindow(HWND hWnd, INT nCmdShow)
{
    UiWnd* w = UiFromHandle(hWnd);
    if (!w) return FALSE;
    BOOL wasVisible = w->visible;
    w->visible = nCmdShow != SW_HIDE;
    if (!w->visible && w->thread->focus == w) w->thread->focus = nullptr;
    return wasVisible;
}

BOOL IsWindowVisible(HWND hWnd)
{
    UiWnd* w = UiFromHandle(hWnd);
    return w && w->visible;
}

HWND SetFocus(HWND hWnd)
{
    UiWnd* w = nullptr;
    if (hWnd) {
        w = UiFromHandle(hWnd);
        if (!w || !w->enabled || !w->visible) return (SetLastError(ERROR_INVALID_PARAMETER), nullptr);
    }
    UiWnd* old = UiSetFocus(w);
    return old && UiAlive(old) ? UiHandle(old) : nullptr;
}

HWND GetFocus()
{
    UiWnd* f = UiCurrent()->focus;
    return f && UiAlive(f) ? UiHandle(f) : nullptr;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    UiWnd* w = UiFromHandle(hWnd);
    if (!w || !lpRect) return FALSE;
    POINT o = UiScreenOrigin(w);
    *lpRect = {o.x, o.y, o.x + (w->rc.right - w->rc.left), o.y + (w->rc.bottom - w->rc.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    UiWnd* w = UiFromHandle(hWnd);
    if (!w || !lpRect) return FALSE;
    *lpRect = {0, 0, w->rc.right - w->rc.left, w->rc.bottom - w->rc.top};
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, LPCRECT, BOOL)
{
    UiWnd* w = UiFromHandle(hWnd);
    if (!w) return FALSE;
    w->invalid = true;
    for (UiWnd* c : w->children) c->invalid = true;
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    UiWnd* w = UiFromHandle(hWnd);
    if (!w) return FALSE;
    std::vector<UiWnd*> due;
    if (w->invalid && UiOwnerDrawn(w)) due.push_back(w);
    for (UiWnd* c : w->children) {
        if (c->invalid && UiOwnerDrawn(c)) due.push_back(c);
    }
    w->invalid = false;
    for (UiWnd* c : w->children) c->invalid = false;
    for (UiWnd* c : due) {
        if (!UiAlive(c)) continue;
        if (c->kind == KV_CLASS_BUTTON) {
            UiDrawItem(c, 0, ODA_DRAWENTIRE, nullptr);
        } else {
            for (size_t i = 0; i < c->items.size() && UiAlive(c); i++) UiDrawItem(c, (UINT)i, ODA_DRAWENTIRE, nullptr);
        }
    }
    return TRUE;
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    UiWnd* w = UiFromHandle(hWnd);
    return w ? UiSend(w, Msg, wParam, lParam) : 0;
}

LRESULT SendDlgItemMessageW(HWND hDlg, INT nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    UiWnd* c = UiChild(UiFromHandle(hDlg), (WORD)nIDDlgItem);
    return c ? UiSend(c, Msg, wParam, lParam) : 0;
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    UiWnd* w = UiFromHandle(hWnd);
    if (!w) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    w->thread->posted.push_back({w, Msg, wParam, lParam});
    return TRUE;
}
