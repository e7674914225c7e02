// Pens and colours: the pen chosen for a colour and width on a pen plotter,
// the HP-GL/2 pen definition (PW, PC, SP), the HP-GL/2 background colour and
// the transparency switch.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

#define COLOR_WHITE 0xFFFFFFu
#define COLOR_BLACK 0x000000u

// -1 when the colours differ by more than ColorRange in a channel, else the sum of the differences.
SHORT CheckRGBRange(const PDEV* pdev, ULONG rgb, ULONG colorref);
// Sets the current colour (0x00RRGGBB); FALSE when it maps to a pen that is switched off.
BOOL ps_setrgbcolor(PDEV* pdev, const ULONG* pcolor);
// Selects the pen for the current colour and width; FALSE when no pen may draw.
BOOL ps_setnewpen(PDEV* pdev);
// Sets the HP-GL/2 background colour (PC0).
void ps_setbkcolor(PDEV* pdev, const ULONG* pcolor);
// Writes TR1; or TR0;.
void ps_transparencymode(PDEV* pdev, BOOL on);
// The grey value (2B + 9G + 5R) / 16 of a 0x00RRGGBB colour, in all three channels.
ULONG GreyOf(ULONG rgb);
