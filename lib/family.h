// What the device family decides: one row of traits per family 0-22, read by
// the defaults, the command generator, the page headers and ends and the
// raster set-up instead of lists of family numbers.
#pragma once
#include "platform/nt/windef.h"

// Header and page-end block of the HP-GL/2 form.
#define HPGL2_BLOCK_QM 0        // maker block ("QM" settings), plain page end
#define HPGL2_BLOCK_RTL 1       // RTL ink-jet: the header only resets the state, "PG;" ends a page
#define HPGL2_BLOCK_PJL7 2      // PJL block of family 7
#define HPGL2_BLOCK_PJL10 3     // PJL block of families 10 and 16
#define HPGL2_BLOCK_SOLVANE 4   // PJL job with the print setting file; the page end closes the job
#define HPGL2_BLOCK_PC19 5      // print-and-cut PJL block of family 19
#define HPGL2_BLOCK_PC20 6      // print-and-cut block of family 20
#define HPGL2_BLOCK_PENLESS 7   // penless block; "AF" ends a page

// Width class of the HP-GL/2 pen and line-width tables, 0.01 mm.
#define FAMILY_WIDTH_DEFAULT 8  // every family the tables do not name

struct FAMILY_TRAITS {
    BYTE bPjl;              // HP-GL/2 behind PJL lines (7, 10, 16)
    BYTE bPenless;          // penless plotters (2, 3, 21, 22)
    BYTE bPrintCut;         // print-and-cut output: a raster pass, then the cut lines (19, 20)
    BYTE bPrintCutDefaults; // take the print-and-cut defaults: error diffusion, DriverUses 0 (15, 19, 20)
    BYTE bHpgl2Block;       // HPGL2_BLOCK_* of the header and the page end
    BYTE bRotateAsSet;      // the page rotation is the Rotate setting (4, 9, 14, 15, 19, 20)
    BYTE bHpgl2PageFeed;    // the HP-GL/2 page end advances the paper on every page
    BYTE bLongPlotStep;     // long plots continue by stepping the input window (7, 10, 15, 16, 20)
    SHORT sLineWidth;       // default HP-GL/2 line width (line attributes), 0.01 mm
    SHORT sMinPenWidth;     // smallest HP-GL/2 pen width (pen selection), 0.01 mm
};

// The row of a family; a number outside 0-22 or without a family of its own
// gets the row of the families no rule names.
const FAMILY_TRAITS* FamilyTraits(DWORD family);

inline BOOL IsPjlFamily(DWORD family) { return FamilyTraits(family)->bPjl; }
inline BOOL IsPenless(DWORD family) { return FamilyTraits(family)->bPenless; }
inline BOOL IsPrintCut(DWORD family) { return FamilyTraits(family)->bPrintCut; }
