// Device text of the rendering driver: the text entry's helpers that draw a
// batch of glyphs with the device's own font, as TrueType outlines or as
// double-byte JIS characters, the character commands with their caches in
// the graphic state (size, direction, slant, HP-GL/2 font), the glyph
// measures they take, and the Shift-JIS helpers.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi_text.h"
#include "render/cgs.h"

struct PDEV;

// flDraw bits of the text entry.
#define FLDRAW_TRUETYPE 0x0004u            // TrueType outlines are being drawn
#define FLDRAW_GLYPHBITS CGS_FLDRAW_GLYPH  // glyph bitmaps are being drawn (render/cgs.h)
#define FLDRAW_FONT_ALT 0x2000u            // HP-GL/2 alternate (two-byte) font selected
#define FLDRAW_FONT_43 0x4000u             // HP-GL/2 font 43 (half-width katakana) selected

// Kinds of ps_selectfont.
#define TEXTFONT_STANDARD 0
#define TEXTFONT_ALTERNATE 1
#define TEXTFONT_KANA 2

// Rotation classes of a double-byte character in a vertical font.
#define DBCS_TURN_BACK 1  // ideographic comma and full stops: turned back by 90 degrees
#define DBCS_UPRIGHT 2    // bars, dashes, brackets, arrows: kept as they are
#define DBCS_TURN 3       // every other character: turned by 90 degrees

#define TEXT_SLANT_ON 54      // slant of an italic font in the native forms
#define TEXT_ANGLE_FULL 3600  // tenths of a degree in a turn
#define TEXT_ANGLE_QUARTER 900
#define TEXT_LABEL_HEIGHT_PCT 80  // single-byte label height, percent of the glyph height
#define TEXT_KANJI_SHRINK_PCT 86  // the larger size of a two-byte character in the native forms
#define TEXT_PJL_DROP_PCT 11      // families 7, 10, 16: characters sit lower by this part of their size
#define TEXT_DBCS_DROP_PCT 6      // two-byte characters outside HP-GL/2 sit lower by this part
#define TEXT_ITALIC_WIDEN_PCT 21  // a clip is widened for italics by this part of its height

// Character commands, each writing only a change of its cache.
// Character width and height in dots; kanji marks a two-byte character.
void ps_alphascale(PDEV* pdev, LONG w, LONG h, BOOL kanji);
// Character direction in tenths of a degree, counter-clockwise.
void ps_alpharotate(PDEV* pdev, LONG tenths);
// Slant of an italic font on or off.
void ps_alphaitalic(PDEV* pdev, BOOL on);
// HP-GL/2 font: TEXTFONT_STANDARD, TEXTFONT_ALTERNATE or TEXTFONT_KANA.
void ps_selectfont(PDEV* pdev, LONG kind);

// The length of the vector (a, b), integer part.
LONG iHipot(LONG a, LONG b);
// Width and height in dots, direction in tenths of a degree and descent of one
// glyph; FALSE when the glyph cannot be had.
BOOL GetPointSize(PDEV* pdev, FONTOBJ* pfo, const GLYPHPOS* pgp, XFORMOBJ* pxform, SIZEL* psize, LONG* pangle,
                  LONG* pdescent);

// TRUE for a half-width katakana byte of Shift-JIS (0xA1 to 0xDF).
BOOL _ismbbkana(UINT c);
// The JIS X 0208 code of a Shift-JIS code; 0 for a code that has none.
UINT _mbcjmstojis(UINT c);
// The rotation class of a Shift-JIS code in a vertical font.
LONG CheckDBCSRotate(UINT c);

// One batch of glyphs of the text entry: outlines in TrueType outline mode
// (device characters where an outline fails), else device characters.
BOOL DrawGlyphs(PDEV* pdev, ULONG count, GLYPHPOS* pgp, FONTOBJ* pfo, STROBJ* pstro, const WCHAR* pwsz, MIX mix);
// Device characters: the slant, then the single-byte or the Shift-JIS writer by the font's character set.
BOOL DrawDeviceGlyphs(PDEV* pdev, ULONG count, GLYPHPOS* pgp, FONTOBJ* pfo, const WCHAR* pwsz);
// Single-byte device characters in the code page of the system.
BOOL DrawDeviceChar(PDEV* pdev, ULONG count, GLYPHPOS* pgp, FONTOBJ* pfo, const WCHAR* pwsz, BYTE charset);
// Shift-JIS device characters, turned for a vertical font; FALSE for a font of another character set.
BOOL DrawDeviceKanji(PDEV* pdev, ULONG count, GLYPHPOS* pgp, FONTOBJ* pfo, const WCHAR* pwsz, BOOL vertical,
                     BYTE charset);
// Glyph bitmaps of one batch into the band in the colours of the brushes; FALSE when a glyph or the
// renderer fails.
BOOL DrawGlyphBits(PDEV* pdev, ULONG count, GLYPHPOS* pgp, FONTOBJ* pfo, CLIPOBJ* pco, BRUSHOBJ* pboFore,
                   BRUSHOBJ* pboOpaque, MIX mix);
// One glyph's outline, stroked or filled; FALSE when the outline cannot be had.
BOOL DrawTrueTypeGlyphs(PDEV* pdev, FONTOBJ* pfo, GLYPHPOS* pgp, XFORMOBJ* pxo);

// The single-byte label of one character at a device position (shared by the
// two device writers): move, direction, size, font and label command, the
// byte and the terminator. kana selects the half-width katakana rules of a
// Shift-JIS font.
void SendSingleByteChar(PDEV* pdev, const POINTL* ppt, LONG angle, const SIZEL* psize, BYTE b, BOOL kana);
// The byte of a character in the system code page, or FALSE when it is to be dropped: no byte, the
// terminator of the job's form, or a lead byte without its trail. *pcb gets 1 or 2, pb the bytes.
BOOL bCharBytes(PDEV* pdev, WCHAR wc, BYTE pb[2], ULONG* pcb);
// The device position of a glyph: its origin moved by the job's origin offset.
POINTL TextOrigin(PDEV* pdev, const GLYPHPOS* pgp);
