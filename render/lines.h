// Subpath closing, and the plot window and clip rectangle commands of the
// three command forms. The line writers stand above the window clipping
// (render/clipcmd.h), which stands above the unclipped moves and draws of
// render/moves.h; those come with this header for the line writers' callers.
#pragma once
#include "platform/nt/windef.h"
#include "render/moves.h"

struct PDEV;

// Closes the current subpath back to ptlStart: a bare area point while a native area is filled,
// else a draw clipped to the window.
void ps_closepath(PDEV* pdev, BOOL fill);

// The plot window of a surface rectangle; null = the whole page.
void ps_clipwindow(PDEV* pdev, const RECTL* prect);
// The clip rectangle of a drawing call; null = clipping off.
void ps_clip(PDEV* pdev, const RECTL* prect);
