// The colour swatch of the pen dialogs, the graphics page and the cut page.
#pragma once
#include "platform/nt/ui_defs.h"

// Bit 31 of a colour: the pen's output is off; the swatch shows a crossed white box.
#define KV_COLOR_OFF 0x80000000u

// Draws the item's rectangle filled with the colour and outlined in black;
// with bit 31 set, filled white and crossed by both diagonals.
void DrawPenColor(const DRAWITEMSTRUCT* pdis, COLORREF color);
