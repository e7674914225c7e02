// The user hatching file KORVANTA.HAT and the hatch styles: the built-in
// 16 x 16 patterns of the six hatch styles, the user records loaded into the
// hatch slots of the PDEV when a device record is created, and the choice of
// a slot (pattern, colour, style) for a hatched brush.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

#define HATCHFILE_NAME u"KORVANTA.HAT"
#define HATCHFILE_HEADER_TEXT "KORVANTA USER HATCHING VER 1.00"
#define HATCHFILE_HEADER_SIZE 48     // bytes of the header text field
#define HATCHFILE_RECORDS_OFFSET 64  // first record
#define HATCHFILE_RECORD_SIZE 64     // 32-byte head and 32 bytes of pattern
#define HATCHFILE_HEAD_SIZE 32
#define HATCHFILE_PATTERN_SIZE 16  // width and height a file must give
#define HATCH_STYLE_NONE 6         // stored style of a record that matches no brush

// Loads the user records of the hatching file into the slots; slots 0-5 always get the built-in patterns.
void SetUserHatching(PDEV* pdev, HDEV hdev);
// The 32 pattern bytes for a hatch brush of style *pstyle and colour *pcolor (0x00RRGGBB);
// a matching user record may replace the colour and sets the style to 6 + its index.
const BYTE* SetHatchBrushStyle(PDEV* pdev, ULONG* pcolor, ULONG* pstyle);
// The record count of a file header when it is 1 to 32, else 0.
LONG GetHatchDataNum(const BYTE* header);
// TRUE when the header's pattern width and height are both 16; both go to psize either way.
BOOL GetHatchSize(const BYTE* header, SIZEL* psize);
// The style itself when it is 0 to 5, else 6.
SHORT GetHatchPattern(LONG style);
