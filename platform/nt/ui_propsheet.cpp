// Common property sheet of the stand-in user-mode system: the protocol of
// CommonPropertySheetUIW (INIT with the driver's description, the info
// header, pages made from their templates on first visit, PSN_SETACTIVE and
// PSN_KILLACTIVE on tab changes, PSN_APPLY to every page made and the
// APPLYNOW callback on OK, PSN_RESET on Cancel, then SET_RESULT and DESTROY),
// its log of events, and the host's sheet actions.
#include "platform/nt/ui_propsheet.h"

#include <algorithm>

#include "platform/nt/lasterror.h"
#include "platform/nt/ui_internal.h"
#include "platform/nt/ui_windows.h"

namespace {

constexpr WORD kMaxPages = 64;     // pages of one description
constexpr LONG kSheetMargin = 40;  // room below the pages for the buttons

// The position in UiSheet::pages is the tab index used in notifications, the event log and the
// host calls. wnd stays null until the tab is first visited, and that null is how OK and Cancel
// know to skip the page.
struct UiPage {
    const KVRES_DIALOG* tmpl;
    const DLGPAGE* desc;
    UiWnd* wnd;
    std::u16string tab;
    PROPSHEETPAGEW psp;
    // PSM_CHANGED messages counted for this page; nothing here sets it back, not even a successful
    // apply.
    LONG changed;
};

}  // namespace

// The address of this record is the hComPropSheet handle the driver gets. The same info record is
// passed on every call to the driver's function, so whatever the driver stores in UserData or
// Result is still there at the next reason.
struct UiSheet {
    UiThread* thread;
    PFNPROPSHEETUI fn;
    PROPSHEETUI_INFO info;
    PCOMPROPSHEETUIW desc;
    std::vector<UiPage> pages;
    LONG current;
    UiWnd* wnd;
    // True from just before the first page is made until Close begins; the host's sheet actions
    // find the sheet only in that span.
    bool open;
};

namespace {

void Event(DWORD event, LONG value) { UiCurrent()->sheetEvents.push_back({event, value}); }

UiSheet* SheetOfHandle(HANDLE h)
{
    // The handle is only compared with the thread's live sheets and not dereferenced, so a stale
    // or foreign value simply finds nothing.
    for (UiSheet* s : UiCurrent()->sheets) {
        if ((HANDLE)s == h) return s;
    }
    return nullptr;
}

// The sheet of a sheet window or of one of its pages, when it is open.
UiSheet* SheetOfWindow(HWND h)
{
    UiWnd* w = UiFromHandle(h);
    if (!w || !w->sheet || !w->sheet->open) return nullptr;
    return w->sheet;
}

// Checks counts, pointers and record sizes before anything is read through them. A zero count may
// come with a null pointer; 64 pages pass and 65 do not.
bool ValidDescription(const COMPROPSHEETUIW* d)
{
    if (!d || d->cbSize != sizeof(COMPROPSHEETUIW)) return false;
    if (d->cDlgPage > kMaxPages || (d->cDlgPage && !d->pDlgPage)) return false;
    for (WORD i = 0; i < d->cDlgPage; i++) {
        if (d->pDlgPage[i].cbSize != sizeof(DLGPAGE) || !d->pDlgPage[i].DlgProc) return false;
    }
    if (d->cOptItem && !d->pOptItem) return false;
    for (WORD i = 0; i < d->cOptItem; i++) {
        if (d->pOptItem[i].cbSize != sizeof(OPTITEM)) return false;
    }
    return true;
}

// The driver calls this through info.pfnComPropSheet during INIT to hand over its description.
LONG_PTR ComPropSheet(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2)
{
    UiSheet* s = SheetOfHandle(hComPropSheet);
    if (!s || Function != CPSFUNC_ADD_PCOMPROPSHEETUIW) return (SetLastError(ERROR_INVALID_PARAMETER), -1);
    PCOMPROPSHEETUIW d = (PCOMPROPSHEETUIW)lParam1;
    // A sheet takes one description; a second call fails even when its description is valid.
    if (s->desc || !ValidDescription(d)) return (SetLastError(ERROR_INVALID_PARAMETER), -1);
    // Only the pointer is kept, so the description with its page and item arrays must stay valid
    // until the driver has been called with DESTROY.
    s->desc = d;
    if (lParam2) *(DWORD*)lParam2 = d->cDlgPage;
    return 1;
}

// Sends a notification to page i and returns the page's answer. The event is logged before the
// window is checked, so it appears in the log even when the page has no live window; the answer is
// then 0, which callers take as consent.
LRESULT Notify(UiSheet* s, LONG i, UINT code, DWORD event)
{
    Event(event, i);
    UiWnd* page = s->pages[(size_t)i].wnd;
    if (!UiAlive(page)) return 0;
    PSHNOTIFY n = {};
    n.hdr.hwndFrom = UiHandle(s->wnd);
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    return UiSend(page, WM_NOTIFY, 0, (LPARAM)&n);
}

// Passes the page's own psp as the dialog's init parameter. That address stays good for the life
// of the sheet because the pages vector is filled completely before the first page is made and
// does not grow afterwards.
void MakePage(UiSheet* s, LONG i)
{
    UiPage& p = s->pages[(size_t)i];
    p.psp = {};
    p.psp.dwSize = sizeof p.psp;
    p.psp.hInstance = s->desc->hInstCaller;
    p.psp.pszTemplate = MAKEINTRESOURCEW(p.desc->DlgTemplateID);
    p.psp.pfnDlgProc = p.desc->DlgProc;
    p.psp.lParam = (LPARAM)s->desc->UserData;
    Event(KVUI_EV_INITDIALOG, i);
    // p.wnd is still null while the dialog is being created, so a PSM_CHANGED sent from inside
    // that call is not counted for the page.
    p.wnd = UiCreateDialog(p.tmpl, s->desc->hInstCaller, s->wnd, true, false, p.desc->DlgProc, (LPARAM)&p.psp);
    if (p.wnd) p.wnd->sheet = s;
}

void Show(UiSheet* s)
{
    for (size_t k = 0; k < s->pages.size(); k++) {
        if (UiAlive(s->pages[k].wnd)) s->pages[k].wnd->visible = (LONG)k == s->current;
    }
}

// Leaves the current page for another; false when the current page refuses.
bool Activate(UiSheet* s, LONG i, bool askCurrent)
{
    // Choosing the tab already shown succeeds without any notification.
    if (i == s->current) return true;
    // A nonzero answer is a refusal and leaves the current tab as it was. Ok passes askCurrent as
    // false, since there the sheet has to move to the page that rejected its data.
    if (askCurrent && Notify(s, s->current, PSN_KILLACTIVE, KVUI_EV_KILLACTIVE)) return false;
    // The page's handler may itself have cancelled the sheet; making a new page then would leave a
    // window that Close has already passed by.
    if (!s->open) return false;
    s->current = i;
    if (!s->pages[(size_t)i].wnd) MakePage(s, i);
    Show(s);
    Notify(s, i, PSN_SETACTIVE, KVUI_EV_SETACTIVE);
    return true;
}

void SetResultAndDestroy(UiSheet* s, LRESULT result)
{
    SETRESULT_INFO sri = {};
    sri.cbSize = sizeof sri;
    sri.hSetResult = (HANDLE)s;
    sri.Result = result;
    s->info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    Event(KVUI_EV_SET_RESULT, (LONG)result);
    s->fn(&s->info, (LPARAM)&sri);
    s->info.Reason = PROPSHEETUI_REASON_DESTROY;
    Event(KVUI_EV_DESTROY, 0);
    s->fn(&s->info, 0);
}

void Close(UiSheet* s, LRESULT result)
{
    // Cleared first, so that page procedures and the driver's function cannot start another OK,
    // Cancel or tab change through the sheet handle while it is being torn down. The sheet window
    // and the record stay until CommonPropertySheetUIW unwinds, because its callers on the stack
    // still use them.
    s->open = false;
    for (UiPage& p : s->pages) {
        if (p.wnd) UiDestroy(p.wnd);
        p.wnd = nullptr;
    }
    SetResultAndDestroy(s, result);
}

// Returns true only when the sheet was closed with CPSUI_OK. The current page can refuse first
// through PSN_KILLACTIVE, then each page made is asked to apply in tab order.
bool Ok(UiSheet* s)
{
    if (Notify(s, s->current, PSN_KILLACTIVE, KVUI_EV_KILLACTIVE)) return false;
    for (size_t i = 0; i < s->pages.size() && s->open; i++) {
        if (!s->pages[i].wnd) continue;
        LRESULT r = Notify(s, (LONG)i, PSN_APPLY, KVUI_EV_APPLY);
        // The first refusal stops the round. With pages 0, 1 and 2 made and page 1 refusing, page
        // 0 has already applied, page 2 is not asked, and tab 1 becomes current with the sheet
        // still open.
        if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
            Activate(s, (LONG)i, false);
            return false;
        }
    }
    // The loop also ends when a page closed the sheet while applying; its windows are gone and the
    // driver has had its DESTROY, so the callback must not run.
    if (!s->open) return false;
    if (s->desc->pfnCallBack) {
        CPSUICBPARAM p = {};
        p.cbSize = sizeof p;
        p.Reason = CPSUICB_REASON_APPLYNOW;
        p.hDlg = UiAlive(s->pages[(size_t)s->current].wnd) ? UiHandle(s->pages[(size_t)s->current].wnd) : nullptr;
        p.pOptItem = s->desc->pOptItem;
        p.cOptItem = s->desc->cOptItem;
        p.pCurItem = s->desc->pOptItem;
        p.UserData = s->desc->UserData;
        Event(KVUI_EV_APPLYNOW, 0);
        s->desc->pfnCallBack(&p);
    }
    Close(s, CPSUI_OK);
    return true;
}

// Pages cannot refuse here: the answers to PSN_RESET are ignored and PSN_KILLACTIVE is not sent.
void Cancel(UiSheet* s)
{
    for (size_t i = 0; i < s->pages.size(); i++) {
        if (s->pages[i].wnd) Notify(s, (LONG)i, PSN_RESET, KVUI_EV_RESET);
    }
    Close(s, CPSUI_CANCEL);
}

void Forget(UiSheet* s)
{
    std::vector<UiSheet*>& v = s->thread->sheets;
    v.erase(std::remove(v.begin(), v.end(), s), v.end());
    delete s;
}

}  // namespace

// Runs the whole life of a sheet before returning. No user input is awaited: one queued host
// script acts on the open sheet, and a sheet still open after it is cancelled.
LONG CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, PDWORD pResult)
{
    if (!pfnPropSheetUI) return (SetLastError(ERROR_INVALID_PARAMETER), ERR_CPSUI_GETLASTERROR);
    UiThread* t = UiCurrent();
    UiSheet* s = new UiSheet{};
    s->thread = t;
    s->fn = pfnPropSheetUI;
    s->current = 0;
    // Listed before the INIT call, because the driver calls ComPropSheet from inside it and the
    // handle is looked up in this list.
    t->sheets.push_back(s);
    s->info.cbSize = sizeof s->info;
    s->info.Version = PROPSHEETUI_INFO_VERSION;
    s->info.Reason = PROPSHEETUI_REASON_INIT;
    s->info.hComPropSheet = (HANDLE)s;
    s->info.pfnComPropSheet = ComPropSheet;
    s->info.lParamInit = lParam;
    Event(KVUI_EV_INIT, 0);
    // A driver that declines INIT gets no further calls, not even DESTROY, and *pResult is left
    // untouched.
    if (pfnPropSheetUI(&s->info, 0) <= 0) {
        Forget(s);
        return ERR_CPSUI_GETLASTERROR;
    }

    PROPSHEETUI_INFO_HEADER hdr = {};
    hdr.cbSize = sizeof hdr;
    hdr.hWndParent = hWndOwner;
    s->info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    Event(KVUI_EV_GET_INFO_HEADER, 0);
    pfnPropSheetUI(&s->info, (LPARAM)&hdr);
    // Copied to the thread rather than the sheet, so KvUiSheetHeader can still answer after the
    // sheet is gone.
    t->header = {};
    t->header.flags = hdr.Flags;
    t->header.hasTitle = hdr.pTitle != nullptr;
    UiCopyField(t->header.title, KVUI_LOG_NAME, hdr.pTitle);
    t->header.hInst = hdr.hInst;
    t->header.iconId = hdr.IconID;
    t->hasHeader = true;

    LONG answer = 1;
    if (!s->desc || s->desc->cDlgPage == 0) {  // nothing to show: the sheet ends as OK
        SetResultAndDestroy(s, CPSUI_OK);
    } else {
        LONG cx = 0, cy = 0;
        bool missing = false;
        // Every template is found before any window exists, so one missing template ends the sheet
        // with no page made. The largest width and height are taken separately: templates of
        // 200x150 and 180x170 give a page area of 200x170.
        for (WORD i = 0; i < s->desc->cDlgPage; i++) {
            UiPage p = {};
            p.desc = &s->desc->pDlgPage[i];
            p.tmpl = KvResourcesFindDialog(s->desc->hInstCaller, p.desc->DlgTemplateID);
            if (!p.tmpl) {
                missing = true;
                break;
            }
            p.tab = p.desc->pTabName ? UiString(p.desc->pTabName) : UiString(p.tmpl->caption);
            cx = std::max(cx, (LONG)p.tmpl->cx);
            cy = std::max(cy, (LONG)p.tmpl->cy);
            s->pages.push_back(p);
        }
        if (missing) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            // The driver has accepted INIT, so it still gets SET_RESULT and DESTROY to let go of
            // its data.
            SetResultAndDestroy(s, CPSUI_CANCEL);
            answer = ERR_CPSUI_NO_PAGES_MADE;
        } else {
            s->wnd = UiNewWindow(KV_WND_SHEET, UiFromHandle(hWndOwner), false);
            s->wnd->sheet = s;
            s->wnd->text = UiString(hdr.pTitle);
            s->wnd->rc = {0, 0, cx + 2 * KV_UI_PAGE_X, cy + KV_UI_PAGE_Y + kSheetMargin};
            s->open = true;
            MakePage(s, 0);
            Show(s);
            Notify(s, 0, PSN_SETACTIVE, KVUI_EV_SETACTIVE);
            // Messages posted while the first page was set up are handled before the script looks
            // at the sheet; one of them may even close it, hence the check of open below.
            UiDrain();
            if (s->open && !t->sheetScripts.empty()) {
                UiScript script = t->sheetScripts.front();
                // Taken off the queue before it runs, so a sheet opened from within the script
                // gets the next script and not this one again.
                t->sheetScripts.pop_front();
                script.fn(UiHandle(s->wnd), script.ctx);
            }
            if (s->open) Cancel(s);
            UiDestroy(s->wnd);
        }
    }
    if (pResult) *pResult = (DWORD)s->info.Result;
    Forget(s);
    return answer;
}

// Handles PSM_CHANGED, whose wp is the handle of the page that changed; TRUE means the page
// belongs to this sheet and was counted.
LRESULT UiSheetProc(UiWnd* w, UINT msg, WPARAM wp, LPARAM)
{
    UiSheet* s = w->sheet;
    if (!s || msg != PSM_CHANGED) return 0;
    for (UiPage& p : s->pages) {
        if (p.wnd && UiHandle(p.wnd) == (HWND)wp) {
            p.changed++;
            return TRUE;
        }
    }
    return 0;
}

bool UiSheetOpen(UiSheet* s) { return s && s->open; }

// Drops the records only: no driver function is called and no window is destroyed here.
void UiSheetForget(UiThread* t)
{
    for (UiSheet* s : t->sheets) delete s;
    t->sheets.clear();
}

// Scripts wait in order, and each sheet that opens its window and is still open after its first
// messages uses up one.
void KvUiOnNextSheet(KVUI_SCRIPT script, void* ctx)
{
    if (script) UiCurrent()->sheetScripts.push_back({0, script, ctx});
}

LONG KvUiTabCount(HWND hSheet)
{
    UiSheet* s = SheetOfWindow(hSheet);
    return s ? (LONG)s->pages.size() : -1;
}

LONG KvUiTabName(HWND hSheet, LONG tab, LPWSTR buf, LONG cch)
{
    UiSheet* s = SheetOfWindow(hSheet);
    if (!s || tab < 0 || tab >= (LONG)s->pages.size()) return -1;
    const std::u16string& name = s->pages[(size_t)tab].tab;
    if (buf && cch > 0) UiCopyField(buf, (size_t)cch, name.c_str());
    // The full length of the name, whatever cch is, so a null buffer can be used to ask for it.
    return (LONG)name.size();
}

LONG KvUiCurrentTab(HWND hSheet)
{
    UiSheet* s = SheetOfWindow(hSheet);
    return s ? s->current : -1;
}

// Null also for a valid tab that has not been visited, as its page has no window yet.
HWND KvUiPage(HWND hSheet, LONG tab)
{
    UiSheet* s = SheetOfWindow(hSheet);
    if (!s || tab < 0 || tab >= (LONG)s->pages.size() || !s->pages[(size_t)tab].wnd) return nullptr;
    return UiHandle(s->pages[(size_t)tab].wnd);
}

// FALSE when the current page refuses to be left. s can still be used after a page closes the
// sheet, since the record is freed only when CommonPropertySheetUIW returns.
BOOL KvUiSelectTab(HWND hSheet, LONG tab)
{
    UiSheet* s = SheetOfWindow(hSheet);
    if (!s || tab < 0 || tab >= (LONG)s->pages.size()) return FALSE;
    bool ok = Activate(s, tab, true);
    UiDrain();
    return ok;
}

BOOL KvUiOk(HWND hSheet)
{
    UiSheet* s = SheetOfWindow(hSheet);
    if (!s) return FALSE;
    bool ok = Ok(s);
    UiDrain();
    return ok;
}

BOOL KvUiCancel(HWND hSheet)
{
    UiSheet* s = SheetOfWindow(hSheet);
    if (!s) return FALSE;
    Cancel(s);
    UiDrain();
    return TRUE;
}

LONG KvUiChanged(HWND hPage)
{
    UiWnd* w = UiFromHandle(hPage);
    if (!w || !w->sheet) return 0;
    for (const UiPage& p : w->sheet->pages) {
        if (p.wnd == w) return p.changed;
    }
    return 0;
}

// Answers for the latest sheet on this thread that got past INIT; FALSE until there has been one.
BOOL KvUiSheetHeader(KVUI_SHEETHEADER* out)
{
    UiThread* t = UiCurrent();
    if (!out || !t->hasHeader) return FALSE;
    *out = t->header;
    return TRUE;
}
