// The validation message and the common apply of the pages; the caption and
// text are loaded into buffers of the call, so sheets in several threads do
// not share them.
#include "ui/pagecommon.h"

#include "platform/nt/ui_help.h"
#include "platform/nt/ui_resources.h"
#include "platform/nt/ui_windows.h"
#include "ui/colortable.h"
#include "ui/iccprofile.h"
#include "ui/layout.h"
#include "ui/uidll.h"

void ValidationMessage(HWND hDlg, const KV_PAGECTX* ctx, WORD captionId, WORD textId, WORD editId)
{
    WCHAR szTitle[KV_MESSAGE_CHARS];
    WCHAR szMsg[KV_MESSAGE_CHARS];
    LoadStringW(ctx->hInstance, KvStr(ctx, captionId), szTitle, KV_MESSAGE_CHARS);
    LoadStringW(ctx->hInstance, KvStr(ctx, textId), szMsg, KV_MESSAGE_CHARS);
    MessageBoxW(hDlg, szMsg, szTitle, MB_ICONINFORMATION);
    if (!editId) return;
    HWND edit = GetDlgItem(hDlg, KvCtl(ctx, editId));
    if (!edit) return;
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
}

BOOL PageApply(HWND hDlg, KV_PAGECTX* ctx)
{
    if (ValidateICCProfile(hDlg, ctx, FALSE) && ValidateColorTableFile(hDlg, ctx)) {
        KvCommit(ctx);
        SetWindowLongW(hDlg, DWL_MSGRESULT, PSNRET_NOERROR);
    } else {
        SetWindowLongW(hDlg, DWL_MSGRESULT, PSNRET_INVALID);
    }
    return TRUE;
}

KV_PAGECTX* PageContext(HWND hDlg)
{
    DocumentUiData* p = (DocumentUiData*)GetWindowLongW(hDlg, DWL_USER);
    return IsValidUiData(p) ? &p->ctx : nullptr;
}
