// The validation message; the caption and text are loaded into buffers of the
// call, so sheets in several threads do not share them.
#include "ui/validmsg.h"

#include "platform/nt/ui_help.h"
#include "platform/nt/ui_resources.h"
#include "platform/nt/ui_windows.h"
#include "ui/layout.h"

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
