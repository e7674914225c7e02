// Resolution list and paper size check shared by the options and graphics pages.
#pragma once
#include "ui/pagectx.h"

// Fills the resolution list of the family (2720, or 2320 for the pen and
// cutting families) with the layout's resolution rows of the record's exact
// class, the dpi as item data, the record's dpi selected (else the first);
// list and label are disabled when one row is offered.
void InitializeResolution(HWND hDlg, KV_PAGECTX* ctx);
// The build's page size check (TRUE on NT).
BOOL ValidatePaperSize(HWND hDlg, KV_PAGECTX* ctx);
