// ICC profile conversion shared by the NT and 16-bit drivers: the B2A lut16
// table of a printer profile found and read out of the profile's bytes, and
// the four RGB-to-ink conversion tables evaluated from it (sRGB to the
// driver's Lab, through the table to the profile's device RGB, to K, C, M,
// Y). Each driver opens the file, finds where the profile starts, owns the
// work copies and the tables. Base types only: no device record, no engine.
#pragma once
#include "platform/nt/windef.h"

// The profile (all numbers big-endian), counted from its start.
#define ICC_HEADER_BYTES 128  // the header
#define ICC_INTENT_AT 64      // rendering intent; its low 16 bits are used
#define ICC_TAG_COUNT_AT 128  // number of tag entries
#define ICC_TAG_TABLE_AT 132  // tag entries {signature, offset, size}
#define ICC_TAG_ENTRY_BYTES 12
#define ICC_INTENTS 3  // B2A0, B2A1, B2A2: perceptual, relative colorimetric, saturation

// The lut16 ('mft2') table, counted from the tag's data.
#define ICC_LUT16_HEADER_BYTES 52  // type, 3 counts, matrix, entry counts
#define ICC_LUT16_INPUTS_AT 8
#define ICC_LUT16_OUTPUTS_AT 9
#define ICC_LUT16_GRID_AT 10
#define ICC_LUT16_IN_ENTRIES_AT 48
#define ICC_LUT16_OUT_ENTRIES_AT 50
#define ICC_CHANNELS 3         // inputs and outputs accepted
#define ICC_CURVE_ENTRIES 512  // entries of every input and output table accepted
#define ICC_GRID_MIN 2         // grid points per input accepted
#define ICC_GRID_MAX 17
#define ICC_CURVES_WORDS (ICC_CHANNELS * ICC_CURVE_ENTRIES)  // one set of three tables
#define ICC_CLUT_WORDS_MAX (ICC_GRID_MAX * ICC_GRID_MAX * ICC_GRID_MAX * ICC_CHANNELS)

// The conversion tables the profile fills: nine red and nine green levels by
// 256 blue values, red outermost, entries ink x 256.
#define ICC_INKS 4  // K, C, M, Y
#define ICC_TABLE_ENTRIES 20736
#define ICC_TRC_ENTRIES 256

// Where a profile's wanted table lies.
struct ICCLUT16 {
    ULONG DataAt;  // file position of the first input table
    WORD Intent;   // 0, 1 or 2: the tag read
    BYTE Grid;     // grid points per input
};

// The table's data in native byte order (the caller's memory).
struct ICCLUTDATA {
    BYTE Grid;
    USHORT* pInputCurves;   // ICC_CURVES_WORDS: table of L, of a, of b
    USHORT* pClut;          // Grid^3 points of three outputs, last input fastest
    USHORT* pOutputCurves;  // ICC_CURVES_WORDS: tables of the device R, G, B
};

// Correction factors of the white pass; each table build keeps its own.
struct ICCWHITE {
    double fx255, fy255, fz255;
};

// What a table build reads of the job.
struct ICCTABLECTX {
    WORD PrintMethod;  // 0 colour, otherwise monochrome (K only)
    BYTE jEntryShift;  // entries are stored shifted right by this (the 16-bit tables hold ink x 64)
};

// The sRGB transfer curve as 16-bit linear values, for red, green and blue alike.
extern const USHORT TRC[ICC_TRC_ENTRIES];

// The cube root, by Newton steps from above until they stop falling; the
// sign of a negative value is kept.
double cuberoot(double x);

// Copies the 6 n bytes at src + *pos as 3 n big-endian words into dst in
// native order and advances *pos; FALSE (nothing copied) when they do not
// all lie inside the size bytes of src.
BOOL get_block(USHORT* dst, ULONG n, const BYTE* src, ULONGLONG* pos, ULONG size);

// Words of the grid of a table with g points per input.
ULONG IccClutWords(BYTE g);

// Finds the B2A table of the profile's intent in the profile that starts at
// start: FALSE for an intent of 3 or more, a missing tag, an offset that
// leaves the file, or a table other than a lut16 of 3 inputs, 3 outputs, 2
// to 17 grid points and 512-entry tables.
BOOL IccFindLut16(const BYTE* pb, ULONG cb, ULONG start, ICCLUT16* pLut);
// Reads the input tables, the grid and the output tables of the table
// found into the copies (pData->Grid is set); FALSE when any runs past the file.
BOOL IccReadLut16(const BYTE* pb, ULONG cb, const ICCLUT16* pLut, ICCLUTDATA* pData);

// The white factors, from RGB white.
void IccWhiteFactors(ICCWHITE* pWhite);
// The driver's Lab of an RGB triple: L 0..100, a and b -100..100 (a on the
// scale 380 and b on 165 per unit of f).
void IccRgbToLab(const ICCWHITE* pWhite, int R, int G, int B, double lab[3]);
// The device R, G, B (0..65535) the table gives for a Lab value.
void IccEvalLut16(const ICCLUTDATA* pData, const double lab[3], LONG out[3]);
// The inks K, C, M, Y (0..65535) of a device R, G, B.
void IccDeviceToInks(const ICCTABLECTX* ctx, const LONG rgb[3], LONG inks[ICC_INKS]);

// Fills the four conversion tables for the grid of the colour tables, or
// with whiteOnly only computes the white factors.
void MakeIccConvertTable(const ICCTABLECTX* ctx, const ICCLUTDATA* pData, BOOL whiteOnly, ICCWHITE* pWhite,
                         USHORT* const pConvert[ICC_INKS]);
// The ink amounts of RGB black in their 8-bit form, from the tables' first entries.
void IccBlackPoint(const ICCTABLECTX* ctx, USHORT* const pConvert[ICC_INKS], USHORT BlackPoint[ICC_INKS]);
// The white pass, then the whole build and the black point.
void IccBuildTables(const ICCTABLECTX* ctx, const ICCLUTDATA* pData, USHORT* const pConvert[ICC_INKS],
                    USHORT BlackPoint[ICC_INKS]);
