// The font engine of the stand-in 16-bit GDI, with two faces of our own
// ("Kvtest Roman", proportional, and "Kvtest Mono"): enumeration, realizing
// a font into a FONTINFO16 block (marked as the engine's), deleting it,
// character widths, the font context, one glyph outline (one contour of a
// line record and a three-point quadratic-spline record, 16.16 points) and a
// small glyph bitmap.
#pragma once
#include "platform/win16/gdi16.h"

#define KV_W16_ENGINE_FACES 2
#define KV_W16_ENGINE_FIRST_CHAR 0x20
#define KV_W16_ENGINE_LAST_CHAR 0xFF
#define KV_W16_ENGINE_GLYPH_SIZE 8  // the glyph bitmap is 8 x 8 dots, rows of 4 bytes
#define KV_W16_ENGINE_FONT_SIZE 64  // bytes of a realized font: the header and the engine's part
#define KV_W16_ENGINE_OUTLINE_SIZE 64
#define KV_W16_ENGINE_BITMAP_SIZE 32
#define FONTTYPE16_ENGINE 0x0004

typedef INT16 (*PFN16_ENGINEENUM)(const LOGFONT16* lpLogFont, const TEXTMETRIC16* lpMetrics, INT16 nFontType,
                                  void* lpData);

// Calls the callback for each face (or the named one); the last callback result, 1 when none ran.
KV_W16_API INT16 ENGINEENUMERATEFONT(const char* lpFaceName, PFN16_ENGINEENUM lpCallback, void* lpData);
// Realizes a font of a face at the transform's height into lpFont; with a
// null lpFont the size needed. 0 when the face is not the engine's.
KV_W16_API DWORD ENGINEREALIZEFONT(const LOGFONT16* lpLogFont, const TEXTXFORM16* lpTextXForm, FONTINFO16* lpFont);
// Forgets a realized font; FALSE for a block that is none.
KV_W16_API BOOL16 ENGINEDELETEFONT(FONTINFO16* lpFont);
// Advance widths of the characters first-last in dots; FALSE for a font that is not realized.
KV_W16_API BOOL16 ENGINEGETCHARWIDTH(const FONTINFO16* lpFont, BYTE chFirst, BYTE chLast, INT16* lpWidths);
// Sets the font the glyph calls work on; FALSE for a font that is not realized.
KV_W16_API BOOL16 ENGINESETFONTCONTEXT(const FONTINFO16* lpFont, INT16 nContext);
// The glyph's outline into cb bytes and its metrics; the bytes needed with a null buffer; 0 on failure.
KV_W16_API DWORD ENGINEGETGLYPHOUTLINE(const FONTINFO16* lpFont, UINT16 ch, GLYPHMETRICS16* lpMetrics, BYTE* lpBuffer,
                                       DWORD cb);
// The glyph's 1-bit bitmap (top row first, leftmost dot in bit 7) and its metrics; as the outline call.
KV_W16_API DWORD ENGINEGETGLYPHBITMAP(const FONTINFO16* lpFont, UINT16 ch, GLYPHMETRICS16* lpMetrics, BYTE* lpBuffer,
                                      DWORD cb);

// ---- host side ----
KV_W16_API LONG KvW16EngineLiveFonts();
KV_W16_API LONG KvW16EngineContextCalls();
KV_W16_API void KvW16EngineReset();
