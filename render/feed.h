// Paper commands the page header and the page end both write: the feed or
// page-end command of every form and family, the paper source, and the %P
// setting lines of families 21 and 22.
#pragma once
#include "lib/devmode.h"
#include "platform/nt/windef.h"

struct PDEV;

// Writes the feed or page-end command; length in dots (native text only).
void ps_feed(PDEV* pdev, LONG length, BOOL cut);
// Writes the paper-source command for sources 7, 260 and 261.
void ps_papersource(PDEV* pdev, LONG source);
// Writes a %P setting line: "%P" (binary 0x12 0x01), the text, the terminator.
void ps_settingline(PDEV* pdev, const char* text);

// TRUE for the penless families that frame their plot data with %P setting lines.
inline BOOL HasSettingLines(ULONG family) { return family == FAMILY_PENLESS21 || family == FAMILY_PENLESS22; }
