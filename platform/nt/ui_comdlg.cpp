// Common dialogs of the stand-in user-mode system: every request is logged,
// then answered from the thread's queue (a path, a colour with its custom
// colours, or cancel). An empty queue, or an answer of another kind, is a
// cancel; the answer of another kind stays queued.
#include "platform/nt/ui_comdlg.h"

#include <cstring>

#include "platform/nt/lasterror.h"
#include "platform/nt/ui_internal.h"
#include "platform/nt/ui_strings.h"

namespace {

// The filter strings of a request joined by '|', as the log keeps them.
void FilterText(LPCWSTR filter, WCHAR* out, size_t cch)
{
    size_t n = 0;
    out[0] = 0;
    if (!filter) return;
    for (const WCHAR* p = filter; *p && n + 1 < cch;) {
        while (*p && n + 1 < cch) out[n++] = *p++;
        if (n + 1 < cch) out[n++] = u'|';
        p++;
    }
    out[n] = 0;
}

// Takes the next answer when it is of the kind asked; false leaves the queue (cancel).
bool TakeAnswer(DWORD kind, UiAnswer* out)
{
    std::deque<UiAnswer>& q = UiCurrent()->answers;
    if (q.empty()) return false;
    if (q.front().kind == 0) {
        q.pop_front();
        return false;
    }
    if (q.front().kind != kind) return false;
    *out = q.front();
    q.pop_front();
    return true;
}

BOOL FileRequest(LPOPENFILENAMEW ofn, DWORD kind)
{
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEW)) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    KVUI_REQUEST r = {};
    r.kind = kind;
    r.owner = ofn->hwndOwner;
    FilterText(ofn->lpstrFilter, r.filter, KVUI_LOG_TEXT);
    r.filterIndex = ofn->nFilterIndex;
    if (ofn->lpstrFile && ofn->nMaxFile) {
        std::u16string initial = UiString(ofn->lpstrFile, ofn->nMaxFile);
        UiCopyField(r.file, KVUI_LOG_NAME, initial.c_str());
    }
    r.hasInitialDir = ofn->lpstrInitialDir != nullptr;
    UiCopyField(r.initialDir, KVUI_LOG_NAME, ofn->lpstrInitialDir);
    r.flags = ofn->Flags;
    UiAnswer a;
    bool answered = TakeAnswer(kind, &a);
    r.answered = answered;
    UiCurrent()->requests.push_back(r);
    if (!answered) return FALSE;
    if (!ofn->lpstrFile || a.path.size() + 1 > ofn->nMaxFile) return FALSE;
    std::memcpy(ofn->lpstrFile, a.path.c_str(), (a.path.size() + 1) * sizeof(WCHAR));
    size_t slash = a.path.find_last_of(u'\\');
    size_t dot = a.path.find_last_of(u'.');
    ofn->nFileOffset = (WORD)(slash == std::u16string::npos ? 0 : slash + 1);
    ofn->nFileExtension = (WORD)(dot == std::u16string::npos || dot < ofn->nFileOffset ? a.path.size() : dot + 1);
    if (!(ofn->Flags & OFN_NOCHANGEDIR) && slash != std::u16string::npos) {
        std::u16string folder = a.path.substr(0, slash == 2 ? 3 : slash);
        SetCurrentDirectoryW(folder.c_str());
    }
    return TRUE;
}

}  // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return FileRequest(lpofn, KVUI_REQ_OPEN); }

BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return FileRequest(lpofn, KVUI_REQ_SAVE); }

BOOL ChooseColorW(LPCHOOSECOLORW lpcc)
{
    if (!lpcc || lpcc->lStructSize != sizeof(CHOOSECOLORW) || !lpcc->lpCustColors)
        return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    KVUI_REQUEST r = {};
    r.kind = KVUI_REQ_COLOR;
    r.owner = lpcc->hwndOwner;
    r.color = lpcc->rgbResult;
    r.flags = lpcc->Flags;
    std::memcpy(r.custom, lpcc->lpCustColors, sizeof r.custom);
    UiAnswer a;
    r.answered = TakeAnswer(KVUI_REQ_COLOR, &a);
    UiCurrent()->requests.push_back(r);
    if (!r.answered) return FALSE;
    lpcc->rgbResult = a.color;
    if (a.hasCustom) std::memcpy(lpcc->lpCustColors, a.custom, sizeof a.custom);
    return TRUE;
}
