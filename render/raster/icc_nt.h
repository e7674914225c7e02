// The NT driver's side of the ICC profile conversion: the profile (a plain
// file, or the one a print setting file embeds) mapped through the
// library's loader, its table read into work copies in engine memory, and
// the PDEV's conversion tables, black point and monochrome tone table built
// from it.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

// The four conversion tables and BlackPoint from the profile's B2A table of
// its intent; sets the PDEV's tables-filled flag. FALSE when the file, the
// profile, the table or memory cannot be had, or a conversion table is
// missing. The work copies are released before it returns.
BOOL MakeIccColorTable(PDEV* pdev);
// Family 19: ToneTable K from the print setting file's monochrome tone
// table of the job's ink and quality; FALSE for any other family or when the
// table cannot be read.
BOOL MakeIccMonoTable(PDEV* pdev);
