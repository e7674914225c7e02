// The driver's realization of an engine brush: the layout DrvRealizeBrush
// writes and the fills read. The hatch state of an area reads its hatch slot,
// so the layout stands below both the brushes and the areas.
#pragma once
#include <cstddef>

#include "platform/nt/windef.h"

#define BRUSH_HEADER_SIZE 32   // bytes before the pattern bits
#define BRUSH_PATTERN_HATCH 6  // hatch index from which a brush is a pattern brush

// A brush as the driver realizes it: the header words, then the pattern bits
// (rows top first, padded to whole 32-bit words; none for a hatch), then the
// colour table (one 0x00RRGGBB per entry of a translation table, else none).
struct DEVBRUSH {
    LONG cx, cy;          // pattern width and height
    ULONG iBitmapFormat;  // BMF_ format of the pattern
    ULONG fjBitmap;       // bitmap flags (BMF_TOPDOWN: rows are stored top first)
    ULONG cColors;        // colour table entries
    ULONG offColors;      // colour table offset from the brush's start
    ULONG iHatch;         // 0-5 a standard hatch, 6 or more a pattern brush
    ULONG iHatchSlot;     // hatch slot of the current use (a user slot is 6 + its index)
};
static_assert(sizeof(DEVBRUSH) == BRUSH_HEADER_SIZE, "pattern bits follow a 32-byte header");
static_assert(offsetof(DEVBRUSH, iHatch) == 24, "hatch index is the seventh word");
