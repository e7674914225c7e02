// Dialogs of the stand-in dialog host: windows made from a module's
// templates, WM_MEASUREITEM for owner-drawn lists and WM_INITDIALOG, and the
// modal run of DialogBoxParamW with its script: a script that returns with
// the dialog still open, or none, gets a Cancel click and then IDCANCEL.
#include "platform/nt/lasterror.h"
#include "platform/nt/ui_internal.h"
#include "platform/nt/ui_windows.h"

namespace {

// The first control a dialog gives the focus to after WM_INITDIALOG answered TRUE.
UiWnd* FirstFocusable(UiWnd* dlg)
{
    for (UiWnd* c : dlg->children) {
        if (c->enabled && c->visible && (c->style & WS_TABSTOP) && c->kind != KV_CLASS_STATIC) return c;
    }
    return nullptr;
}

// Takes the first script registered for a template on this thread.
bool TakeScript(WORD templateId, UiScript* out)
{
    // The list belongs to the current thread, so only scripts registered on the thread that runs
    // the dialog can match.
    std::vector<UiScript>& scripts = UiCurrent()->dialogScripts;
    for (size_t i = 0; i < scripts.size(); i++) {
        if (scripts[i].templateId == templateId) {
            *out = scripts[i];
            // Removed before it runs, so a nested dialog of the same template takes the next
            // registration and not this one again.
            scripts.erase(scripts.begin() + (long)i);
            return true;
        }
    }
    return false;
}

}  // namespace

// Builds the dialog and its controls first, then asks for item heights, then sends WM_INITDIALOG,
// so the procedure finds its controls in place. Returns null when the procedure destroyed the
// dialog; one that was merely ended is still returned, because its caller reads the result from
// it.
UiWnd* UiCreateDialog(const KVRES_DIALOG* t, HINSTANCE inst, UiWnd* parent, bool child, bool modal, DLGPROC proc,
                      LPARAM initParam)
{
    UiWnd* w = UiNewWindow(KV_WND_DIALOG, parent, child);
    w->text = UiString(t->caption);
    w->rc = {0, 0, t->cx, t->cy};
    w->proc = proc;
    w->modal = modal;
    w->inst = inst;
    w->templateId = t->id;
    UiWnd* previous = nullptr;
    for (WORD i = 0; i < t->cControls; i++) {
        const KVRES_CONTROL& k = t->controls[i];
        UiWnd* c = UiNewWindow(k.cls, w, true);
        c->id = k.id;
        c->style = k.style;
        c->text = UiString(k.text);
        c->rc = {k.x, k.y, k.x + k.cx, k.y + k.cy};
        c->enabled = !(k.style & WS_DISABLED);
        c->visible = (k.style & WS_VISIBLE) != 0;
        // The buddy is the template entry directly before the up-down and must be an edit: edit,
        // up-down pairs them, while edit, static, up-down leaves the buddy unset.
        if (k.cls == KV_CLASS_UPDOWN && (k.style & UDS_AUTOBUDDY) && previous && previous->kind == KV_CLASS_EDIT)
            c->buddy = previous;
        if (k.cls == KV_CLASS_UPDOWN) {
            c->lo = 0;
            c->hi = 100;
        }
        previous = c;
    }
    // Loops over a copy because the procedure runs inside the loop and may change the child list.
    for (UiWnd* c : std::vector<UiWnd*>(w->children)) {
        if (c->kind == KV_CLASS_BUTTON || !UiOwnerDrawn(c)) continue;
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = c->kind == KV_CLASS_COMBOBOX ? ODT_COMBOBOX : ODT_LISTBOX;
        mis.CtlID = c->id;
        mis.itemWidth = (UINT)(c->rc.right - c->rc.left);
        mis.itemHeight = KV_UI_ITEM_HEIGHT;
        UiSend(w, WM_MEASUREITEM, c->id, (LPARAM)&mis);
        // The height was preset, so an ignored message keeps the default; an answer of zero is
        // discarded.
        if (UiAlive(c) && mis.itemHeight) c->itemHeight = mis.itemHeight;
    }
    UiWnd* first = FirstFocusable(w);
    LRESULT r = UiSend(w, WM_INITDIALOG, (WPARAM)(first ? UiHandle(first) : nullptr), initParam);
    // A zero answer leaves the focus as the procedure set it. The first control is looked up again
    // because WM_INITDIALOG may have disabled or hidden the earlier one.
    if (UiAlive(w) && r && !w->ended && w->visible) {
        UiWnd* f = FirstFocusable(w);
        if (f) UiSetFocus(f);
    }
    return UiAlive(w) ? w : nullptr;
}

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam)
{
    if (!IS_INTRESOURCE(lpTemplateName)) return (SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND), -1);
    WORD id = (WORD)(ULONG_PTR)lpTemplateName;
    const KVRES_DIALOG* t = KvResourcesFindDialog(hInstance, id);
    if (!t) return (SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND), -1);
    UiThread* th = UiCurrent();
    UiWnd* owner = UiFromHandle(hWndParent);
    UiWnd* before = th->focus;
    UiWnd* w = UiCreateDialog(t, hInstance, owner, false, true, lpDialogFunc, dwInitParam);
    if (!w) return -1;
    UiDrain();
    UiScript script;
    // TakeScript comes last in the test, so a dialog that ended during WM_INITDIALOG leaves its
    // script registered for a later run.
    if (UiAlive(w) && !w->ended && TakeScript(id, &script)) script.fn(UiHandle(w), script.ctx);
    if (UiAlive(w) && !w->ended) {
        UiWnd* cancel = UiChild(w, IDCANCEL);
        UiSend(w, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), (LPARAM)(cancel ? UiHandle(cancel) : nullptr));
        UiDrain();
    }
    // Stands unless the window is alive and ended: EndDialog with IDOK gives 1, while a Cancel
    // click the procedure ignores gives 2.
    INT_PTR result = IDCANCEL;
    if (UiAlive(w)) {
        if (w->ended) result = w->endResult;
        UiDestroy(w);
    }
    if (before && UiAlive(before) && before->enabled && before->visible) UiSetFocus(before);
    return result;
}

// Only marks the dialog; DialogBoxParamW destroys it later. A second call fails, so the first
// result stands.
BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    UiWnd* w = UiFromHandle(hDlg);
    if (!w || w->kind != KV_WND_DIALOG || !w->modal || w->ended) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    w->ended = true;
    w->endResult = nResult;
    return TRUE;
}

// Registrations for one template are used up in the order they were made. The context is kept as a
// bare pointer, so it must stay valid until the script has run.
void KvUiOnDialog(WORD templateId, KVUI_SCRIPT script, void* ctx)
{
    if (script) UiCurrent()->dialogScripts.push_back({templateId, script, ctx});
}
