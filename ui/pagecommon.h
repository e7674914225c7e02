// What every page shares: the common apply (the print setting file or ICC
// profile and the colour table checked, then the whole current record
// committed) and the page's context; the validation message comes with it.
#pragma once
#include "ui/pagectx.h"
#include "ui/validmsg.h"

// PSN_APPLY of a page: TRUE with DWL_MSGRESULT PSNRET_NOERROR after the
// commit, or PSNRET_INVALID after the first failing check's message.
BOOL PageApply(HWND hDlg, KV_PAGECTX* ctx);
// The page's context from its block in DWL_USER (null before WM_INITDIALOG or for a bad block).
KV_PAGECTX* PageContext(HWND hDlg);
