// The user hatching file KORVANTA.HAT and the hatch styles: the built-in
// 16 x 16 patterns of the six hatch styles, the user records loaded into the
// hatch slots of the PDEV when a device record is created, and the choice of
// a slot (pattern, colour, style) for a hatched brush. The file's layout,
// header checks and built-in patterns are the library's (lib/hatchpattern.h),
// shared with the 16-bit driver.
#pragma once
#include "lib/hatchpattern.h"
#include "platform/nt/windef.h"

struct PDEV;

// Loads the user records of the hatching file into the slots; slots 0-5 always get the built-in patterns.
void SetUserHatching(PDEV* pdev, HDEV hdev);
// The 32 pattern bytes for a hatch brush of style *pstyle and colour *pcolor (0x00RRGGBB);
// a matching user record may replace the colour and sets the style to 6 + its index.
const BYTE* SetHatchBrushStyle(PDEV* pdev, ULONG* pcolor, ULONG* pstyle);
