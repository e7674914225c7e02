// The page end, the job end and the cut-line test of the print-and-cut
// families; the feed command they write comes with render/feed.h.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"
#include "render/feed.h"

struct PDEV;

// Ends a page whose header was sent.
void ps_sendpage(PDEV* pdev);
// Ends the job: returns the device to its neutral state and closes the plot data.
void ps_enddoc(PDEV* pdev);
// TRUE when a stroke of this colour (0x00RRGGBB) and these attributes is a cut line.
BOOL CheckCutLine(PDEV* pdev, const ULONG* pcolor, const LINEATTRS* plineattrs, XFORMOBJ* pxo);
