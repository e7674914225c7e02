// Records of the 16-bit driver interface, declared by us with the interface's
// field widths and native pointers: the device capabilities (GDIINFO16, 110
// bytes, byte-exact), points and rectangles, the drawing mode, logical pens,
// brushes and fonts, text metrics, the device font header, the text
// transform, the document information, the physical bitmap header, DIB
// headers, the font engine's outline and glyph records; and the numbers of
// the escapes, output styles and object kinds GDI hands the driver.
#pragma once
#include <cstddef>

#include "platform/win16/w16types.h"

// ---------------------------------------------------------------------------
// Escapes of CONTROL
// ---------------------------------------------------------------------------
#define NEWFRAME 1
#define ABORTDOC 2
#define NEXTBAND 3
#define QUERYESCSUPPORT 8
#define SETABORTPROC 9
#define STARTDOC 10
#define ENDDOC 11
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define SETCOPYCOUNT 17
#define PASSTHROUGH 19
#define GETVECTORPENSIZE 26
#define GETVECTORBRUSHSIZE 27
#define RESETDEVICE 128
#define QUERYDIBSUPPORT 3073

// ENABLE styles.
#define ENABLE_STYLE_DEVICE 0x0000   // build the device record
#define ENABLE_STYLE_INFO_DC 0x8000  // the same for an information context
#define ENABLE_STYLE_INQUIRE 0x0001  // fill the GDIINFO16

// OUTPUT styles.
#define OS_ARC 3
#define OS_SCANLINES 4
#define OS_RECTANGLE 6
#define OS_ELLIPSE 7
#define OS_POLYLINE 18
#define OS_WINDPOLYGON 20
#define OS_ALTPOLYGON 22
#define OS_PIE 23
#define OS_POLYMARKER 24
#define OS_CHORD 39
#define OS_CIRCLE 55
#define OS_ROUNDRECT 72

// Object kinds of REALIZEOBJECT and ENUMOBJ; the negative kind deletes.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_FONT 3
#define OBJ_PBITMAP 5

// Pen and brush styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define BS_SOLID 0
#define BS_HOLLOW 1
#define BS_HATCHED 2
#define BS_PATTERN 3

// Background modes and the copy raster operation.
#define TRANSPARENT 1
#define OPAQUE 2
#define R2_COPYPEN 13
#define SRCCOPY 0x00CC0020u

// dpRaster bit of a banding device.
#define RC_BANDING 0x0002

#pragma pack(push, 1)

struct POINT16 {
    INT16 x;
    INT16 y;
};

struct RECT16 {
    INT16 left;
    INT16 top;
    INT16 right;
    INT16 bottom;
};

// The device capabilities that ENABLE fills for GDI.
struct GDIINFO16 {
    INT16 dpVersion;
    INT16 dpTechnology;
    INT16 dpHorzSize;
    INT16 dpVertSize;
    INT16 dpHorzRes;
    INT16 dpVertRes;
    INT16 dpBitsPixel;
    INT16 dpPlanes;
    INT16 dpNumBrushes;
    INT16 dpNumPens;
    INT16 dpFutureUse;  // word 20
    INT16 dpNumFonts;
    INT16 dpNumColors;
    UINT16 dpDEVICEsize;
    UINT16 dpCurves;
    UINT16 dpLines;
    UINT16 dpPolygonals;
    UINT16 dpText;
    UINT16 dpClip;
    UINT16 dpRaster;
    INT16 dpAspectX;
    INT16 dpAspectY;
    INT16 dpAspectXY;
    INT16 dpStyleLen;
    POINT16 dpMLoWin;
    POINT16 dpMLoVpt;
    POINT16 dpMHiWin;
    POINT16 dpMHiVpt;
    POINT16 dpELoWin;
    POINT16 dpELoVpt;
    POINT16 dpEHiWin;
    POINT16 dpEHiVpt;
    POINT16 dpTwpWin;
    POINT16 dpTwpVpt;
    INT16 dpLogPixelsX;
    INT16 dpLogPixelsY;
    INT16 dpDCManage;
    INT16 dpCaps1;
    INT16 dpReserved[7];
};

// The drawing mode GDI hands with every drawing call.
struct DRAWMODE16 {
    INT16 Rop2;
    INT16 bkMode;
    DWORD bkColor;    // physical
    DWORD TextColor;  // physical
    INT16 TBreakExtra;
    INT16 BreakExtra;
    INT16 BreakErr;
    INT16 BreakRem;
    INT16 BreakCount;
    INT16 CharExtra;
    DWORD LbkColor;    // logical
    DWORD LTextColor;  // logical
};

// A logical pen and the flag byte that follows it (line end in bits 0-2,
// line join in bits 3-5).
struct LOGPEN16 {
    UINT16 lopnStyle;
    POINT16 lopnWidth;
    DWORD lopnColor;
    BYTE lopnEndJoin;
};

// A logical brush; a pattern brush points at its physical bitmap.
struct LOGBRUSH16 {
    UINT16 lbStyle;
    DWORD lbColor;
    INT16 lbHatch;
    DWORD lbBkColor;
    const void* lbPattern;
};

#define LF_FACESIZE16 32

struct LOGFONT16 {
    INT16 lfHeight;
    INT16 lfWidth;
    INT16 lfEscapement;
    INT16 lfOrientation;
    INT16 lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE16];
};

struct TEXTMETRIC16 {
    INT16 tmHeight;
    INT16 tmAscent;
    INT16 tmDescent;
    INT16 tmInternalLeading;
    INT16 tmExternalLeading;
    INT16 tmAveCharWidth;
    INT16 tmMaxCharWidth;
    INT16 tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    INT16 tmOverhang;
    INT16 tmDigitizedAspectX;
    INT16 tmDigitizedAspectY;
};

// The 54-byte header of a font; the device and face names are byte offsets
// from the header's start, so a realized font stays one checkable block.
struct FONTINFO16 {
    UINT16 dfType;  // bit 0 of the second byte: realized by the font engine
    UINT16 dfPoints;
    UINT16 dfVertRes;
    UINT16 dfHorizRes;
    UINT16 dfAscent;
    UINT16 dfInternalLeading;
    UINT16 dfExternalLeading;
    BYTE dfItalic;
    BYTE dfUnderline;
    BYTE dfStrikeOut;
    UINT16 dfWeight;
    BYTE dfCharSet;
    UINT16 dfPixWidth;
    UINT16 dfPixHeight;
    BYTE dfPitchAndFamily;
    UINT16 dfAvgWidth;
    UINT16 dfMaxWidth;
    BYTE dfFirstChar;
    BYTE dfLastChar;
    BYTE dfDefaultChar;
    BYTE dfBreakChar;
    UINT16 dfWidthBytes;
    DWORD dfDevice;  // offset of the device name
    DWORD dfFace;    // offset of the face name
    DWORD dfBitsPointer;
    DWORD dfBitsOffset;
    BYTE dfReserved;
    UINT16 dfReserved2;
};

#define FONTINFO16_ENGINE_FLAG 0x0100  // dfType: the font belongs to the font engine

// The text transform GDI hands with a font.
struct TEXTXFORM16 {
    INT16 txfHeight;
    INT16 txfWidth;
    INT16 txfEscapement;
    INT16 txfOrientation;
    INT16 txfWeight;
    BYTE txfItalic;
    BYTE txfUnderline;
    BYTE txfStrikeOut;
    BYTE txfOutPrecision;
    BYTE txfClipPrecision;
    BYTE txfAccelerator;
    INT16 txfOverhang;
};

#pragma pack(pop)

// The document information of STARTDOC.
struct DOCINFO16 {
    INT16 cbSize;
    const char* lpszDocName;
    const char* lpszOutput;  // null: the port given to ENABLE
};

// The physical bitmap header (a memory bitmap, or the band of a device): its
// first word is 0, the device record's tag word is not.
struct BITMAP16 {
    INT16 bmType;
    INT16 bmWidth;
    INT16 bmHeight;
    INT16 bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    BYTE* bmBits;
    DWORD bmWidthPlanes;  // width bytes x height
    void* bmlpPDevice;
    UINT16 bmSegmentIndex;
    UINT16 bmScanSegment;
    UINT16 bmFillBytes;
    UINT16 bmReserved1;
    UINT16 bmReserved2;
};

#pragma pack(push, 2)
struct BITMAPINFOHEADER16 {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
#pragma pack(pop)

struct RGBQUAD16 {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// Font engine outlines: 16.16 fixed points, a contour header and its records
// of lines and quadratic splines.
struct FIXED16 {
    UINT16 fract;
    INT16 value;
};
struct POINTFX16 {
    FIXED16 x;
    FIXED16 y;
};
#define TT_POLYGON_TYPE16 24
#define TT_PRIM_LINE16 1
#define TT_PRIM_QSPLINE16 2
struct TTPOLYGONHEADER16 {
    DWORD cb;  // bytes of the contour, header included
    DWORD dwType;
    POINTFX16 pfxStart;
};
struct TTPOLYCURVE16 {
    UINT16 wType;
    UINT16 cpfx;
    POINTFX16 apfx[1];
};

// A glyph's box and advance.
struct GLYPHMETRICS16 {
    UINT16 gmBlackBoxX;
    UINT16 gmBlackBoxY;
    POINT16 gmptGlyphOrigin;
    INT16 gmCellIncX;
    INT16 gmCellIncY;
};

static_assert(sizeof(GDIINFO16) == 110, "GDIINFO is 110 bytes");
static_assert(offsetof(GDIINFO16, dpTechnology) == 2);
static_assert(offsetof(GDIINFO16, dpHorzSize) == 4);
static_assert(offsetof(GDIINFO16, dpVertSize) == 6);
static_assert(offsetof(GDIINFO16, dpHorzRes) == 8);
static_assert(offsetof(GDIINFO16, dpVertRes) == 10);
static_assert(offsetof(GDIINFO16, dpBitsPixel) == 12);
static_assert(offsetof(GDIINFO16, dpPlanes) == 14);
static_assert(offsetof(GDIINFO16, dpNumBrushes) == 16);
static_assert(offsetof(GDIINFO16, dpNumPens) == 18);
static_assert(offsetof(GDIINFO16, dpFutureUse) == 20);
static_assert(offsetof(GDIINFO16, dpNumFonts) == 22);
static_assert(offsetof(GDIINFO16, dpNumColors) == 24);
static_assert(offsetof(GDIINFO16, dpDEVICEsize) == 26);
static_assert(offsetof(GDIINFO16, dpCurves) == 28);
static_assert(offsetof(GDIINFO16, dpLines) == 30);
static_assert(offsetof(GDIINFO16, dpPolygonals) == 32);
static_assert(offsetof(GDIINFO16, dpText) == 34);
static_assert(offsetof(GDIINFO16, dpClip) == 36);
static_assert(offsetof(GDIINFO16, dpRaster) == 38);
static_assert(offsetof(GDIINFO16, dpAspectX) == 40);
static_assert(offsetof(GDIINFO16, dpAspectXY) == 44);
static_assert(offsetof(GDIINFO16, dpStyleLen) == 46);
static_assert(offsetof(GDIINFO16, dpMLoWin) == 48);
static_assert(offsetof(GDIINFO16, dpMLoVpt) == 52);
static_assert(offsetof(GDIINFO16, dpMHiWin) == 56);
static_assert(offsetof(GDIINFO16, dpMHiVpt) == 60);
static_assert(offsetof(GDIINFO16, dpELoWin) == 64);
static_assert(offsetof(GDIINFO16, dpELoVpt) == 68);
static_assert(offsetof(GDIINFO16, dpEHiWin) == 72);
static_assert(offsetof(GDIINFO16, dpEHiVpt) == 76);
static_assert(offsetof(GDIINFO16, dpTwpWin) == 80);
static_assert(offsetof(GDIINFO16, dpTwpVpt) == 84);
static_assert(offsetof(GDIINFO16, dpLogPixelsX) == 88);
static_assert(offsetof(GDIINFO16, dpLogPixelsY) == 90);
static_assert(offsetof(GDIINFO16, dpDCManage) == 92);
static_assert(offsetof(GDIINFO16, dpCaps1) == 94);
static_assert(sizeof(LOGFONT16) == 50, "LOGFONT is 50 bytes");
static_assert(sizeof(FONTINFO16) == 54, "FONTINFO header is 54 bytes");
static_assert(offsetof(FONTINFO16, dfDevice) == 35 && offsetof(FONTINFO16, dfFace) == 39);
static_assert(sizeof(TEXTXFORM16) == 18, "text transform is 18 bytes");
static_assert(sizeof(LOGPEN16) == 11, "logical pen and its flag byte");
static_assert(sizeof(BITMAPINFOHEADER16) == 40);
static_assert(sizeof(RGBQUAD16) == 4);
