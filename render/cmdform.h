// What every command emitter shares: the command form of the job (from
// render/jobform.h), surface to device coordinates, the number coding of the
// native binary form, the 1/5080-inch scaling of family 5 and the command
// terminator. The number lists of the text forms are written by the output
// channel (render/output.h).
#pragma once
#include "lib/devmode.h"
#include "lib/family.h"
#include "platform/nt/windef.h"
#include "render/jobform.h"
#include "render/pdev.h"

#define ETX 0x03              // text terminator of the text forms
#define BIN_TERM 0x80         // terminator of the native binary form
#define BIN_COORD_MAX 3       // bytes of the longest binary coordinate
#define WINDOW_POINT_BYTES 3  // bytes of a fixed-width binary coordinate (windows, polygon points)
#define SCALE_5080 5080       // family 5 counts in 1/5080 inch
#define NUMLINE_MAX 64        // room for a command word and four numbers

// The range of a three-byte binary coordinate.
#define BIN_COORD_LOW (-0x800000)
#define BIN_COORD_HIGH 0x7FFFFF

// Raster operations of a mix that the emitters test.
#define ROP2_MASKPEN 9      // mask pen: the device lays ink over ink (merging)
#define ROP2_NOP_BACK 11    // background operation "no operation" of a mix
#define ROP3_NOP_BACK 0xAA  // background half "leave the destination" of a ROP4

inline ULONG Family(const PDEV* pdev) { return pdev->dm.dmExtra.DeviceFamily; }
inline ULONG Flags(const PDEV* pdev) { return pdev->dm.dmExtra.OptionFlags; }

// TRUE when areas go out as polygons with a fill command (HP-GL/2; families 3,
// 21, 22; family 2 unless it writes the binary form with a BinaryClass other
// than 3); FALSE for the native hatch-fill command with bare vertices.
BOOL UsesSolidAreaForm(const PDEV* pdev);

// The model row of the job (0 when the index is out of the table).
ULONG ModelRow(const PDEV* pdev);
// The model's BinaryClass, PaperFeedClass and PolygonLimit.
ULONG ModelBinaryClass(const PDEV* pdev);
ULONG ModelPaperFeedClass(const PDEV* pdev);
LONG ModelPolygonLimit(const PDEV* pdev);

// Printable height in dots: height of rclPrintable (0.1 mm) x resolution / 254.
LONG PrintableHeightDots(const PDEV* pdev);
// Printable width in dots.
LONG PrintableWidthDots(const PDEV* pdev);
// The origin offset of the job in dots: OffsetPoint (0.1 mm) x resolution / 254 when in use, else 0.
void GetOriginOffset(const PDEV* pdev, LONG* pdx, LONG* pdy);

// Device coordinates (x, H - y) of a surface point; the binary form also scales by RasterScale / 100.
inline void DeviceCoord(const PDEV* pdev, LONG x, LONG y, LONG* px, LONG* py)
{
    *px = x;
    *py = pdev->cgs.lDevHeight - y;
}
// A binary coordinate held to the three-byte range, so a far point stays off the page instead of wrapping onto it.
inline LONG BinaryCoord(int64_t v)
{
    return (LONG)(v < BIN_COORD_LOW ? BIN_COORD_LOW : v > BIN_COORD_HIGH ? BIN_COORD_HIGH : v);
}
// Multiplies by the coordinate scale percentage and divides by 100, truncating; held to the binary range.
inline LONG BinaryScale(const PDEV* pdev, LONG v) { return BinaryCoord((int64_t)v * pdev->RasterScale / 100); }

// Byte count (0-3) of a binary move/draw coordinate (held to the binary range); the low bytes go to scratch, least
// significant first.
LONG GetCoordLength(LONG value, BYTE* scratch);
// Stores the low n bytes of value big-endian at dest; returns n.
LONG PutData(LONG value, BYTE* dest, LONG n);
// Converts count values in place from dots to 1/5080 inch, rounding half away from zero.
void ScalingCoord(PDEV* pdev, LONG* values, LONG count);
// Writes the terminator of the job's form; double_byte asks HP-GL/2 for NUL ETX.
BOOL ps_term(PDEV* pdev, BOOL double_byte);
