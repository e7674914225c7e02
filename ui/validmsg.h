// The validation message of a page: caption and text from the string table,
// the information icon, and the named edit selected and focused.
#pragma once
#include "ui/pagectx.h"

// Characters of the caption and text buffers of a message.
#define KV_MESSAGE_CHARS 512

// Shows caption and text (NT string ids, mapped through the context); then,
// when editId is not 0, selects the edit's whole text and focuses it.
void ValidationMessage(HWND hDlg, const KV_PAGECTX* ctx, WORD captionId, WORD textId, WORD editId);
