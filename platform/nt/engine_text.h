// The host side of the stand-in engine's text: realized fonts of the engine's
// one built-in face (a few Latin letters, a half-width katakana, kanji and the
// punctuation a vertical font turns, as simple outlines), the text call that
// is journaled and replayed in every band like the other drawing calls, and
// the switches that make glyphs fail.
#pragma once
#include "platform/nt/engine_job.h"
#include "platform/nt/winddi_text.h"

#define KVENG_TAG_FONT 0x46455654u    // "TVEF"
#define KVENG_TAG_STROBJ 0x54455654u  // "TVET"

#define KVFONT_EM 1000             // design units of the em
#define KVFONT_ASCENDER 800        // design units above the baseline
#define KVFONT_DESCENDER 200       // design units below it
#define KVFONT_ITALIC_SHEAR 0.21f  // x shift per unit of height of a simulated italic
#define KVFONT_FACE_MAX 32         // characters of a face name, terminator included
#define KVFONT_HEIGHT_MAX 100000   // largest em height in dots
#define KVENG_TEXT_MAX 4096        // characters of one text call

// What a realized font is asked to be.
struct KVENG_FONTDESC {
    FLONG flType;           // FO_TYPE_DEVICE, FO_TYPE_TRUETYPE or FO_TYPE_RASTER
    const WCHAR* pwszFace;  // face name ("@" first for a vertical font); null: "Kv Sans"
    BYTE jCharSet;          // ANSI_CHARSET or SHIFTJIS_CHARSET
    LONG lHeight;           // em height in dots, 1 to KVFONT_HEIGHT_MAX
    LONG lWidth;            // em width in dots, 0 = the height
    LONG lAngle;            // baseline direction, tenths of a degree counter-clockwise on the page
    BOOL bItalic;           // simulated italic (FO_SIM_ITALIC)
    BOOL bBold;             // simulated bold (FO_SIM_BOLD)
};

struct KVENG_GLYPHSLOT;  // the glyph data last handed out (engine_text.cpp)

// A realized font: the FONTOBJ a driver sees, first.
struct KVENG_FONT {
    FONTOBJ fo;
    ULONG tag;
    LONG cRef;
    KVENG_FONTDESC desc;
    WCHAR wszFace[KVFONT_FACE_MAX];
    KVENG_XFORM* pxf;        // design units to device space
    IFIMETRICS* pifi;        // metrics with the names behind them
    KVENG_GLYPHSLOT* pslot;  // glyph data of the last FONTOBJ_cGetGlyphs
};

// A realized font of the built-in face; null for a description out of range.
KV_PLATFORM_API KVENG_FONT* KvEngCreateFont(const KVENG_FONTDESC* pdesc);
KV_PLATFORM_API KVENG_FONT* KvEngRetainFont(KVENG_FONT* pfont);
KV_PLATFORM_API void KvEngReleaseFont(KVENG_FONT* pfont);
KV_PLATFORM_API LONG KvEngFontsLive();
// The glyph handle of a character in the built-in face (0, the box of a
// missing character, when it has none).
KV_PLATFORM_API HGLYPH KvEngGlyphOf(WCHAR wc);
// The glyph's advance vector from one glyph origin to the next, 28.4 device units.
KV_PLATFORM_API POINTFIX KvEngGlyphAdvance(KVENG_FONT* pfont, HGLYPH hg);

// A string object of the characters at (x, y), the first glyph's origin on
// the baseline: the glyphs follow each other by their advances along the
// font's direction. It carries its glyph positions or hands them out in
// batches as KvEngTextSetBatch last said. Deleted with KvEngDeleteString.
KV_PLATFORM_API STROBJ* KvEngCreateString(KVENG_FONT* pfont, const WCHAR* pwsz, ULONG cwc, LONG x, LONG y);
KV_PLATFORM_API void KvEngDeleteString(STROBJ* pstro);

// Draws a string at (x, y), the first glyph's origin on the baseline: the
// glyphs follow each other by their advances along the font's direction. The
// opaque brush, when given, fills the string's background box (prclOpaque).
// The clip, brushes and font are kept by the call; on a banded surface the
// call is journaled and played in every band.
KV_PLATFORM_API BOOL KvEngTextOut(KVENG_DEVICE* pdev, KVENG_FONT* pfont, const WCHAR* pwsz, ULONG cwc, LONG x, LONG y,
                                  KVENG_CLIP* pclip, KVENG_BRUSH* pbrFore, KVENG_BRUSH* pbrOpaque, MIX mix);

// Strings of later text calls carry their glyph positions (0, the default),
// or hand them out only through STROBJ_bEnum in batches of c glyphs.
KV_PLATFORM_API void KvEngTextSetBatch(ULONG c);
// From now on the glyph of a character fails in one mode of
// FONTOBJ_cGetGlyphs (FO_GLYPHBITS or FO_PATHOBJ); the ledger reset clears.
KV_PLATFORM_API void KvEngTextFailGlyph(ULONG iMode, WCHAR wc);
// Glyph data handed out since the last reset, per mode.
KV_PLATFORM_API ULONG KvEngTextGlyphCalls(ULONG iMode);
