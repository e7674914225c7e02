// What both drivers share of the user hatching file KORVANTA.HAT and the
// hatch styles: the file's layout, the checks of its header (text, record
// count, pattern size), the style a record replaces, and the built-in
// 16 x 16 pattern of each of the six hatch styles.
#pragma once
#include "platform/nt/windef.h"

#define HATCHFILE_NAME u"KORVANTA.HAT"
#define HATCHFILE_NAME_A "KORVANTA.HAT"
#define HATCHFILE_HEADER_TEXT "KORVANTA USER HATCHING VER 1.00"
#define HATCHFILE_HEADER_SIZE 48     // bytes of the header text field
#define HATCHFILE_RECORDS_OFFSET 64  // first record
#define HATCHFILE_RECORD_SIZE 64     // 32-byte head and 32 bytes of pattern
#define HATCHFILE_HEAD_SIZE 32
#define HATCHFILE_PATTERN_SIZE 16    // width and height a file must give
#define HATCHFILE_RECORDS_MAX 32     // records a file may hold
#define HATCH_PATTERN_STYLES 6       // hatch styles 0-5
#define HATCH_STYLE_NONE 6           // stored style of a record that matches no brush
#define HATCH_PATTERN_SIZE_BYTES 32  // a 16 x 16 pattern, 2 bytes a row, MSB leftmost

// Offsets inside a record head and the file header.
#define HATCHFILE_HEAD_STYLE 0
#define HATCHFILE_HEAD_ANYCOLOR 2
#define HATCHFILE_HEAD_KEEPCOLOR 3
#define HATCHFILE_HEAD_COLOR 16
#define HATCHFILE_HEAD_NEWCOLOR 20

// The record count of a file header when it is 1 to 32, else 0.
LONG GetHatchDataNum(const BYTE* header);
// TRUE when the header's pattern width and height are both 16; both go to psize either way.
BOOL GetHatchSize(const BYTE* header, SIZEL* psize);
// The style itself when it is 0 to 5, else 6.
SHORT GetHatchPattern(LONG style);
// TRUE when the header's 48-byte text field holds the expected text,
// terminated inside it, letter case aside.
BOOL HatchHeaderMatches(const BYTE* header);
// The built-in pattern of a hatch style 0-5 into 32 bytes.
void BuiltinHatchPattern(LONG style, BYTE* pattern);
