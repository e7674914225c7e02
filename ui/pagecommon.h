// What every page shares: the validation message (caption and text from the
// string table, the information icon, the named edit selected and focused)
// and the common apply (the print setting file or ICC profile and the colour
// table checked, then the whole current record committed).
#pragma once
#include "ui/pagectx.h"

// Characters of the caption and text buffers of a message.
#define KV_MESSAGE_CHARS 512

// Shows caption and text (NT string ids, mapped through the context); then,
// when editId is not 0, selects the edit's whole text and focuses it.
void ValidationMessage(HWND hDlg, const KV_PAGECTX* ctx, WORD captionId, WORD textId, WORD editId);
// PSN_APPLY of a page: TRUE with DWL_MSGRESULT PSNRET_NOERROR after the
// commit, or PSNRET_INVALID after the first failing check's message.
BOOL PageApply(HWND hDlg, KV_PAGECTX* ctx);
// The page's context from its block in DWL_USER (null before WM_INITDIALOG or for a bad block).
KV_PAGECTX* PageContext(HWND hDlg);
