// Colour table files and dither patterns, shared by the NT and 16-bit
// drivers: which tables a job builds, the fixed CAD/text tone tables, black
// generation and grey balance from the file's parameter block and the user's
// black settings, the RGB-to-ink conversion tables resampled from the file's
// hue/value/saturation grid, the family-16 grey curve, and the two built-in
// dither patterns. The builders read the file's bytes within the length
// given and plain values of a small context record; each driver fills the
// context from its own records, opens the file and owns the tables.
#pragma once
#include "platform/nt/windef.h"

// The colour table file (all numbers big-endian).
#define CT_FILE_BYTES 12864    // header, parameters and the whole grid
#define CT_FILE_PAD 64         // zeroed bytes a reader keeps behind the copy
#define CT_FILE_MIN_NT 12864   // shortest file the NT driver takes
#define CT_FILE_MIN_16 12865   // shortest file the 16-bit driver takes
#define CT_P0_AT 256           // black curve exponent x 256 at BlackIntensity 50
#define CT_BLACKPRINT_AT 258   // black print on the 0 to 256 scale
#define CT_WEIGHT_M_AT 264     // common factor of the grey-balance weights
#define CT_WEIGHT_C_AT 266     // cyan, magenta, yellow weights follow
#define CT_BOOST_PEAK_AT 272   // cyan boost peak
#define CT_BOOST_DIV_AT 274    // cyan boost divisor
#define CT_GRID_AT 320         // 49 hue rows x 8 value x 8 saturation x 4 inks
#define CT_GRID_HUE_STEP 256   // bytes of one hue row
#define CT_GRID_VALUE_STEP 32  // bytes of one value level
#define CT_GRID_SAT_STEP 4     // bytes of one saturation level
#define CT_GREY_TOP_AT 544     // cell (0, 7, 0, K): the top knot of the grey axis
#define CT_HUE_CIRCLE 12288    // hue 0..12287, 48 rows of 256
#define CT_HUE_SECTOR 2048     // one sixth of the circle

// The conversion tables.
#define CT_INKS 4                // K, C, M, Y
#define CT_LEVELS 9              // red and green levels 0, 32, 64, 96, 128, 159, 191, 223, 255
#define CT_RED_STEP 2304         // entries per red level
#define CT_GREEN_STEP 256        // entries per green level
#define CT_TABLE_ENTRIES 20736   // 9 x 9 x 256
#define CT_GREY_ENTRIES 4081     // the family-16 grey curve, indexed by 5R + 9G + 2B
#define CT_GREY_CURVE_MAX 16320  // 255 x 64
#define CT_ENTRY_SHIFT_NT 0      // the NT tables hold ink x 256
#define CT_ENTRY_SHIFT_16 2      // the 16-bit tables hold ink x 64

// Cases of MakeColorTable, in the order they are tried.
#define CT_CASE_ICC_COLOR 1  // ICC or print setting file colour
#define CT_CASE_ICC_MONO 2   // family 19 monochrome ICC
#define CT_CASE_CAD 3        // fixed CAD/text tone tables
#define CT_CASE_FILE 4       // colour table file: black generation and conversion tables
#define CT_CASE_GREY16 5     // family 16 monochrome grey curve
#define CT_CASE_NONE 6       // nothing

#define DITHER_CELLS 16  // the threshold matrix is 16 x 16

// What the builders read of a job. Values are the NT value codes; the
// 16-bit driver converts its own codes when it fills the record.
struct COLORTABLECTX {
    WORD wFamily;      // DeviceFamily
    WORD ColorClass;   // the model's colour class
    WORD DriverUses;   // 0 photo/CG, 1 CAD/text
    WORD PrintMethod;  // 0 colour, otherwise monochrome
    WORD PrintQuality;
    WORD ColorAdjustMode;  // 1 driver tables, 2 ICC, 3 none, 4 ICC for bitmaps
    WORD Dithering;        // 1, 2, 3, 257
    WORD Brightness;       // 0..100, 50 = no change
    WORD BlackPrint;
    WORD BlackIntensity;
    SHORT RasterDpi;
    SHORT sRotation;       // 0, 90, 180 or 270
    ULONG cbFileMin;       // shortest colour table file taken (CT_FILE_MIN_*)
    BYTE jEntryShift;      // conversion table entries are stored shifted right by this
    BOOL bTransposePhoto;  // photo/CG use at 0 and 180 degrees transposes the dither pattern
};

// The tables the file-driven cases fill (the caller's memory).
struct COLORTABLES {
    USHORT (*BlackTable)[256];  // [CT_INKS][256]
    USHORT* BlackPoint;         // [CT_INKS]
    USHORT* pConvert[CT_INKS];  // CT_TABLE_ENTRIES each (K holds the grey curve in case 5)
};

extern const BYTE dot_16x16_gray[DITHER_CELLS * DITHER_CELLS];
extern const BYTE bit_patterns_32[DITHER_CELLS * DITHER_CELLS];

// The case MakeColorTable takes for the job.
int ColorTableCase(const COLORTABLECTX* ctx);
// TRUE when families 16 and 19 in photo colour with ColorAdjustMode 3 or 4
// turn the ColorDetail curves into the tone tables after the case.
BOOL ColorTableCurvesAfter(const COLORTABLECTX* ctx);

// The fixed tone tables of CAD/text use (monochrome by Brightness, colour by
// the four ink constants), entry 255 of each table then 0.
void MakeCadToneTables(const COLORTABLECTX* ctx, BYTE tone[CT_INKS][256]);

// G of the black curve from the file's P0 and BlackIntensity (64-bit).
int64_t BlackCurveG(int64_t P0, int64_t intensity);
// The start s and end e of the black print curve from BlackPrint and the file's value at 258.
void BlackPrintCurve(int64_t blackPrint, int64_t fileValue, int64_t* s, int64_t* e);

// Black generation, grey balance and BlackPoint from the file (case 4, steps
// 3 to 8); FALSE when the file is shorter than ctx->cbFileMin or its G is 0
// or less (the file counts as missing then).
BOOL MakeBlackTable(const COLORTABLECTX* ctx, const BYTE* pbFile, ULONG cbFile, const COLORTABLES* t);
// The four conversion tables from the grid, BlackTable and BlackPoint, then
// BlackPoint in its 8-bit form; FALSE for a file shorter than ctx->cbFileMin.
BOOL MakeConvertTables(const COLORTABLECTX* ctx, const BYTE* pbFile, ULONG cbFile, const COLORTABLES* t);
// Case 5: BlackTable K and the 4,081-entry grey curve in table K; FALSE as MakeBlackTable.
BOOL MakeGreyCurve16(const COLORTABLECTX* ctx, const BYTE* pbFile, ULONG cbFile, const COLORTABLES* t);

// Fills the 16 x 16 threshold matrix (row i at byte 16 i) for the job's
// Dithering; error diffusion leaves it as it is.
void MakeDitherMatrix(const COLORTABLECTX* ctx, BYTE matrix[DITHER_CELLS][DITHER_CELLS]);
