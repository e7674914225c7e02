// Text services of the stand-in NT graphics engine that a driver calls: the
// glyph data and font metrics it reads (GLYPHDATA, IFIMETRICS), the string
// object's glyph enumeration, and the font object's glyphs, transform and
// metrics. The text records themselves (STROBJ, FONTOBJ, GLYPHPOS ...) are in
// platform/nt/winddi.h.
#pragma once
#include "platform/nt/winddi.h"

typedef SHORT FWORD;     // a length in the font's design units
typedef LONG PTRDIFF32;  // a byte offset from the start of a record

// Character sets of IFIMETRICS.jWinCharSet.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128

// IFIMETRICS.fsSelection
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_BOLD 0x0020
#define FM_SEL_REGULAR 0x0040

// IFIMETRICS.flInfo
#define FM_INFO_TECH_TRUETYPE 0x00000001u
#define FM_INFO_TECH_BITMAP 0x00000002u
#define FM_INFO_TECH_OUTLINE_NOT_TRUETYPE 0x00000010u
#define FM_INFO_1BPP 0x00000100u
#define FM_INFO_RETURNS_OUTLINES 0x00000800u
#define FM_INFO_RETURNS_BITMAPS 0x00001000u

// One glyph as FONTOBJ_cGetGlyphs hands it out: its bitmap or outline and its
// metrics in device space. fxD is the advance along the baseline in 28.4.
struct GLYPHDATA {
    GLYPHDEF gdf;
    HGLYPH hg;
    FIX fxD;          // advance width
    FIX fxA;          // leading side bearing
    FIX fxAB;         // advance up to the trailing edge of the ink
    FIX fxInkTop;     // ink above the baseline (up is positive)
    FIX fxInkBottom;  // ink below the baseline (negative below)
    RECTL rclInk;     // ink box relative to the glyph origin, dots
};
typedef GLYPHDATA* PGLYPHDATA;

// The metrics of a font face, followed in the same block by its names. The
// design units run with y up from the baseline; the ascender and descender
// are both positive distances.
struct IFIMETRICS {
    ULONG cjThis;               // bytes of the record and its names
    ULONG cjIfiExtra;           // 0
    PTRDIFF32 dpwszFamilyName;  // offsets of zero-terminated names
    PTRDIFF32 dpwszStyleName;
    PTRDIFF32 dpwszFaceName;
    PTRDIFF32 dpwszUniqueName;
    PTRDIFF32 dpFontSim;  // 0: no simulation record
    LONG lEmbedId;
    LONG lItalicAngle;
    LONG lCharBias;
    PTRDIFF32 dpCharSets;  // 0
    BYTE jWinCharSet;
    BYTE jWinPitchAndFamily;
    USHORT usWinWeight;
    ULONG flInfo;
    USHORT fsSelection;
    USHORT fsType;
    FWORD fwdUnitsPerEm;
    FWORD fwdLowestPPEm;
    FWORD fwdWinAscender;
    FWORD fwdWinDescender;
    FWORD fwdMacAscender;
    FWORD fwdMacDescender;
    FWORD fwdMacLineGap;
    FWORD fwdTypoAscender;
    FWORD fwdTypoDescender;
    FWORD fwdTypoLineGap;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    FWORD fwdCapHeight;
    FWORD fwdXHeight;
    WCHAR wcFirstChar;
    WCHAR wcLastChar;
    WCHAR wcDefaultChar;
    WCHAR wcBreakChar;
};
typedef IFIMETRICS* PIFIMETRICS;

// String objects: starts the enumeration of the glyph positions again.
KV_PLATFORM_API void STROBJ_vEnumStart(STROBJ* pstro);
// The next batch of glyph positions: its count and first position; TRUE
// while more batches follow.
KV_PLATFORM_API BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos);

// Font objects: the data of cGlyph glyphs (the engine hands out one at a
// time) in the form iMode asks (FO_GLYPHBITS or FO_PATHOBJ) through a
// GLYPHDATA pointer written to *ppvGlyph; the count returned, 0 on failure.
// The data stay valid until the next call for the same font.
KV_PLATFORM_API ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
// The transform from the font's design units to device space.
KV_PLATFORM_API XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo);
// The face's metrics.
KV_PLATFORM_API IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo);
