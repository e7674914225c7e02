// The page end (feed or cut), the job end and the cut-line test of the
// print-and-cut families.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"

struct PDEV;

// Writes the feed or page-end command; length in dots (native text only).
void ps_feed(PDEV* pdev, LONG length, BOOL cut);
// Ends a page whose header was sent.
void ps_sendpage(PDEV* pdev);
// Ends the job: returns the device to its neutral state and closes the plot data.
void ps_enddoc(PDEV* pdev);
// TRUE when a stroke of this colour (0x00RRGGBB) and these attributes is a cut line.
BOOL CheckCutLine(PDEV* pdev, const ULONG* pcolor, const LINEATTRS* plineattrs, XFORMOBJ* pxo);
