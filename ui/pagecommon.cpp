// The common apply of the pages and the page's context.
#include "ui/pagecommon.h"

#include "platform/nt/ui_windows.h"
#include "ui/colortable.h"
#include "ui/iccprofile.h"
#include "ui/layout.h"
#include "ui/uidll.h"

// Runs a page's checks before its record is committed and passes the verdict through
// DWL_MSGRESULT, returning TRUE because the dialog manager reads that slot only then; PageContext
// checks the stored block before handing out its context.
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
