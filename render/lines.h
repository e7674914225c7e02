// Moves, draws, bare area points, Bezier segments and subpath closing in the
// three command forms, the plot window and clip rectangle commands, and the
// clipped move and draw used by the path walker.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

// Pen-up move; nothing when the point is the current position.
void ps_moveto(PDEV* pdev, const POINTL* ppt);
// Draw from the current position (always written).
void ps_lineto(PDEV* pdev, const POINTL* ppt);
// One more point of an open native area command; nothing when it is the current position.
void ps_point(PDEV* pdev, const POINTL* ppt);
// Cubic Bezier from the current position (native text only).
void ps_curveto(PDEV* pdev, const POINTL* ppt1, const POINTL* ppt2, const POINTL* ppt3);
// Closes the current subpath back to ptlStart; fill is set while an area is filled.
void ps_closepath(PDEV* pdev, BOOL fill);

// The moves and draws clipped to the plot window are in render/clipcmd.h.

// The plot window of a surface rectangle; null = the whole page.
void ps_clipwindow(PDEV* pdev, const RECTL* prect);
// The clip rectangle of a drawing call; null = clipping off.
void ps_clip(PDEV* pdev, const RECTL* prect);
