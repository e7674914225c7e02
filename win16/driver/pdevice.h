// The 16-bit device record PDEVICE: one block of dpDEVICEsize bytes that GDI
// allocates after the inquiry and hands to every entry. Its first word is the
// tag (0 is a memory bitmap's physical header instead); then the band bitmap
// header, the job's settings record, the page flags and the state of the
// command generator, text, band, page, raster and hatch code, in the fixed
// order of the record. Pointers are native, so the byte size is this build's.
#pragma once
#include <cstddef>

#include "lib/devmode16.h"
#include "platform/win16/gdi16.h"

#define PDEVICE_TAG 0x564B
#define KV16_PORT_CHARS 260  // the whole port or file name given to ENABLE

// PageFlags.
#define PF_PlotDataStarted 0x0001
#define PF_PassThroughUsed 0x0002
#define PF_CurveInProgress 0x0004
#define PF_PlotModeDue 0x0008
#define PF_VectorBand 0x0010
#define PF_RasterPass 0x0020
#define PF_RasterMet 0x0040
#define PF_DibFlip 0x0080
#define PF_DdbSource 0x0100
#define PF_RasterJob 0x0200
#define PF_RasterStarted 0x0400
#define PF_VectorDeferred 0x0800
// What every page end through NEXTBAND keeps.
#define PF_PAGE_KEEP 0xF38F

// Hatch table: slots 0-7 built in (solid, empty, the six hatch styles), user records from 8.
#define HATCH16_SLOTS 40
#define HATCH16_BUILTIN 8
#define HATCH16_USER_MAX 32
#define HATCH16_PATTERN_BYTES 32

// Raster state sizes.
#define KV16_RASTER_PLANES 4
#define KV16_DITHER_CELLS 256
#define KV16_CURVE_ENTRIES 256
#define KV16_SOLVANE_STATE 3

// A rectangle in 32-bit page dots (right and bottom exclusive).
struct RECT32 {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct HATCHSLOT16 {
    INT16 Style;
    BYTE AnyColor;
    BYTE KeepColor;
    DWORD Color;     // as stored in the file (red in the low byte)
    DWORD NewColor;  // as stored in the file
    BYTE Pattern[HATCH16_PATTERN_BYTES];
};

// Command-generator state (filled by the command generator).
struct CGS16 {
    INT16 CurrentPen;
    DWORD BkColor;
    INT16 FillPattern;
    INT16 LineType;
    INT16 PenWidth;
    INT16 PenSpeed;
    INT16 PenForce;
    RECT32 PlotWindow;
    LONG CurrentX;
    LONG CurrentY;
    DWORD RandomSeed;  // error-diffusion random generator
    DWORD RandomStep;
    DWORD RandomLine;
    BYTE Text[64];    // text parameters
    BYTE Layout[64];  // page layout
};

// Line-attribute geometry of the styled and wide line painter.
struct LINEGEOM16 {
    BYTE State[64];
};

// Text position and justification, and the span state of the scan-line output.
struct TEXTSTATE16 {
    BYTE State[64];
};

struct PDEVICE {
    // 1. tag
    WORD Tag;
    // 2. band bitmap header
    BITMAP16 Band;
    // 3.
    HDC16 AbortDC;
    // 4. the job's settings; OptionFlags bit 31 is FpuPresent here. Kept at a
    // 4-byte boundary so that the record's 4-aligned 32-bit fields are.
    alignas(4) DRIVERDEVMODE16 dm;
    // 5.
    WORD PageFlags;
    WORD PageFlagsReserved;
    // 6.
    WORD TextFlags;
    // 7.
    CGS16 cgs;
    // 8.
    LINEGEOM16 LineGeom;
    // 9.
    char PortName[KV16_PORT_CHARS];
    // 10.
    INT16 JobOpen;
    INT16 FirstPage;
    // 11.
    TEXTSTATE16 TextState;
    // 12. band state
    INT16 BandIndex;
    INT16 BandCount;
    LONG BandOriginX;
    LONG BandOriginY;
    INT16 Rotation;
    INT16 Copies;
    INT16 PlaneCount;
    LONG PageAcross;
    LONG PageAlong;
    DWORD RowsSent;
    HPJOB16 JobHandle;
    RECT32 BandRect;
    // 13. page size
    LONG PageWidthDots;
    LONG PageLengthDots;
    LONG ScaledWidth;
    LONG ScaledLength;
    WORD Scale;
    INT16 EffectiveDpi;
    // 14.
    BYTE* OutlineBuffer;
    WORD OutlineBufferSize;
    // 15.
    HGLOBAL16 FontScratch;
    WORD TextRunKind;
    // 16.
    DWORD BandSize;
    // 17. raster state
    BYTE* BandPlanes[KV16_RASTER_PLANES];
    BYTE* RotateBuffers[KV16_RASTER_PLANES];
    BYTE* RowBuffer;
    BYTE* RgbRowBuffers[KV16_RASTER_PLANES];
    BYTE* CompressBuffer;
    WORD* DiffusionBuffers[KV16_RASTER_PLANES];
    BYTE* ColorTableData;
    BYTE DitherMatrix[KV16_DITHER_CELLS];
    DWORD SolvaneState[KV16_SOLVANE_STATE];
    WORD CurveSelect[KV_TONE_CURVES];
    BYTE ColorCurves[KV_TONE_CURVES][KV16_CURVE_ENTRIES];
    // 18. hatch table
    INT16 HatchWidth;
    INT16 HatchHeight;
    INT16 HatchUserCount;
    HATCHSLOT16 HatchSlots[HATCH16_SLOTS];
    // 19.
    LONG OriginOffsetX;
    LONG OriginOffsetY;
    // 20. further raster state
    BYTE* MmrLines[2];
    BYTE MmrState[32];
    BYTE* ColorBlocks[KV16_RASTER_PLANES];
    RECT32 BandRectUnscaled;
};

static_assert(offsetof(PDEVICE, Tag) == 0, "the tag is the record's first word");
static_assert(sizeof(PDEVICE) < 0x10000, "dpDEVICEsize is a 16-bit count");

// Modes of a device, from the settings' OptionFlags.
#define MODE16_VECTOR 0
#define MODE16_RASTER 1        // OF_Raster
#define MODE16_VECTORRASTER 2  // OF_VectorRaster
#define MODE16_RASTERVECTOR 3  // OF_RasterVector

// The mode of a device record.
inline int DeviceMode(const PDEVICE* pdev)
{
    const DWORD f = pdev->dm.dmExtra.OptionFlags;
    if (f & OF_Raster) return MODE16_RASTER;
    if (f & OF_VectorRaster) return MODE16_VECTORRASTER;
    if (f & OF_RasterVector) return MODE16_RASTERVECTOR;
    return MODE16_VECTOR;
}
inline BOOL IsRasterMode(const PDEVICE* pdev) { return (pdev->dm.dmExtra.OptionFlags & OF_RASTER_MODES) != 0; }
