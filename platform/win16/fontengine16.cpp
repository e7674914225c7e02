// Font engine of the 16-bit stand-in: two fixed faces whose metrics scale
// with the requested height; realized fonts are remembered by address until
// deleted.
#include "platform/win16/fontengine16.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/ledger.h"

namespace {

// Simulates a font engine whose glyph shapes and widths are computed from a face number and a
// height instead of font data. Realizing writes both into the caller's block behind the font
// header and records the block's address; the width and glyph calls accept only recorded addresses
// and read the block back. The caller owns the memory, so a font must be deleted here before its
// block is freed or reused. One non-recursive lock guards the address list, the context and the
// call counter, and the internal helpers rely on their callers to hold it.
constexpr INT16 kDefaultHeight = 100;  // dots, when the transform gives none
constexpr INT16 kEm = 1000;            // units of the width tables
constexpr INT16 kAscentPerEm = 800;

struct Face {
    const char* name;
    BYTE pitchAndFamily;
    INT16 widthAt;  // width of every character in em units (mono), or 0 for the proportional table
};

const Face kFaces[KV_W16_ENGINE_FACES] = {
    {"Kvtest Roman", 0x12, 0},
    {"Kvtest Mono", 0x31, 600},
};

// Proportional widths: narrow for "il.,", wide for "MW", 500 otherwise.
INT16 RomanWidth(BYTE c)
{
    if (c == 'i' || c == 'l' || c == '.' || c == ',' || c == ' ') return 250;
    if (c == 'M' || c == 'W') return 900;
    return 500;
}

// The engine's part of a realized font, after the 54-byte header.
struct EnginePart {
    BYTE face;
    BYTE pad;
    INT16 height;
    char tag[6];
};
// The part takes 10 bytes after the 54-byte header, which fills the 64-byte block exactly; a new
// field needs a larger KV_W16_ENGINE_FONT_SIZE.
static_assert(sizeof(FONTINFO16) + sizeof(EnginePart) <= KV_W16_ENGINE_FONT_SIZE);

std::mutex g_lock;
std::vector<const FONTINFO16*> g_fonts;
const FONTINFO16* g_context = nullptr;
LONG g_contextCalls = 0;

// The match is case-sensitive and stops after LF_FACESIZE16 characters, so a name field without a
// terminator is not read past its end. A null or unknown name gives -1.
int FaceOf(const char* name)
{
    for (int i = 0; i < KV_W16_ENGINE_FACES; i++) {
        if (name && strncmp(name, kFaces[i].name, LF_FACESIZE16) == 0) return i;
    }
    return -1;
}

// Compares addresses without reading through f, so a null or stale pointer can be tested. It takes
// no lock itself, because its callers already hold g_lock and locking again would deadlock.
bool Realized(const FONTINFO16* f)
{
    for (const FONTINFO16* p : g_fonts) {
        if (p == f) return true;
    }
    return false;
}

const EnginePart* PartOf(const FONTINFO16* f) { return (const EnginePart*)((const BYTE*)f + sizeof(FONTINFO16)); }

// Scales em units to dots, rounding down: at height 100 a Roman 'x' is 500 * 100 / 1000 = 50 dots
// and a Mono one 60. The block's face and height must already be set.
INT16 Width(const FONTINFO16* f, BYTE c)
{
    const EnginePart* e = PartOf(f);
    const INT16 em = kFaces[e->face].widthAt ? kFaces[e->face].widthAt : RomanWidth(c);
    return (INT16)((LONG)em * e->height / kEm);
}

FIXED16 Fix(INT16 v) { return FIXED16{0, v}; }

void Metrics(const FONTINFO16* f, UINT16 ch, GLYPHMETRICS16* m)
{
    if (!m) return;
    const INT16 h = PartOf(f)->height;
    m->gmBlackBoxX = KV_W16_ENGINE_GLYPH_SIZE;
    m->gmBlackBoxY = KV_W16_ENGINE_GLYPH_SIZE;
    // The origin lies at the ascent, 80 dots up for a height of 100, while the black box stays 8 x
    // 8 at any height.
    m->gmptGlyphOrigin = POINT16{0, (INT16)((LONG)h * kAscentPerEm / kEm)};
    m->gmCellIncX = Width(f, (BYTE)ch);
    m->gmCellIncY = 0;
}

long Live(char* desc, size_t cb)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (cb) desc[0] = 0;
    if (!g_fonts.empty() && cb) std::snprintf(desc, cb, "%zu engine fonts not deleted\n", g_fonts.size());
    return (long)g_fonts.size();
}

KvLedgerAutoRegister g_register("win16 font engine", Live, KvW16EngineReset);

}  // namespace

INT16 ENGINEENUMERATEFONT(const char* lpFaceName, PFN16_ENGINEENUM lpCallback, void* lpData)
{
    if (!lpCallback) return 0;
    INT16 result = 1;
    for (int i = 0; i < KV_W16_ENGINE_FACES; i++) {
        // A null name lets both faces through; an unknown one matches neither, so the initial
        // result of 1 is returned.
        if (lpFaceName && FaceOf(lpFaceName) != i) continue;
        LOGFONT16 lf = {};
        lf.lfHeight = kDefaultHeight;
        lf.lfWeight = 400;
        lf.lfPitchAndFamily = kFaces[i].pitchAndFamily;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", kFaces[i].name);
        TEXTMETRIC16 tm = {};
        tm.tmHeight = kDefaultHeight;
        tm.tmAscent = (INT16)(kDefaultHeight * kAscentPerEm / kEm);
        tm.tmDescent = (INT16)(tm.tmHeight - tm.tmAscent);
        tm.tmAveCharWidth = (INT16)(kDefaultHeight / 2);
        tm.tmMaxCharWidth = (INT16)(kDefaultHeight * 9 / 10);
        tm.tmWeight = 400;
        tm.tmFirstChar = KV_W16_ENGINE_FIRST_CHAR;
        tm.tmLastChar = KV_W16_ENGINE_LAST_CHAR;
        // The default character is stored as an offset from the first one: 63 - 32 = 31.
        tm.tmDefaultChar = '?' - KV_W16_ENGINE_FIRST_CHAR;
        tm.tmPitchAndFamily = kFaces[i].pitchAndFamily;
        // g_lock is not held here, so the callback may call back into the engine.
        result = lpCallback(&lf, &tm, FONTTYPE16_ENGINE, lpData);
        if (result == 0) break;
    }
    return result;
}

DWORD ENGINEREALIZEFONT(const LOGFONT16* lpLogFont, const TEXTXFORM16* lpTextXForm, FONTINFO16* lpFont)
{
    if (!lpLogFont) return 0;
    const int face = FaceOf(lpLogFont->lfFaceName);
    if (face < 0) return 0;
    if (!lpFont) return KV_W16_ENGINE_FONT_SIZE;
    // A nonzero transform height wins over the logical font's. With no transform and lfHeight -120
    // the font becomes 120 dots high with an ascent of 96; if both are zero the default of 100
    // applies.
    INT16 h = lpTextXForm && lpTextXForm->txfHeight ? lpTextXForm->txfHeight : lpLogFont->lfHeight;
    if (h < 0) h = (INT16)-h;
    if (h == 0) h = kDefaultHeight;
    // The whole block is cleared, so lpFont must have room for KV_W16_ENGINE_FONT_SIZE bytes, the
    // size a call with a null lpFont returns.
    std::memset(lpFont, 0, KV_W16_ENGINE_FONT_SIZE);
    lpFont->dfType = FONTINFO16_ENGINE_FLAG;
    lpFont->dfPixHeight = (UINT16)h;
    lpFont->dfAscent = (UINT16)((LONG)h * kAscentPerEm / kEm);
    lpFont->dfWeight = 400;
    lpFont->dfPitchAndFamily = kFaces[face].pitchAndFamily;
    lpFont->dfFirstChar = KV_W16_ENGINE_FIRST_CHAR;
    lpFont->dfLastChar = KV_W16_ENGINE_LAST_CHAR;
    EnginePart* e = (EnginePart*)((BYTE*)lpFont + sizeof(FONTINFO16));
    e->face = (BYTE)face;
    e->height = h;
    std::memcpy(e->tag, "KVENG", 6);
    // Width reads the face and height from the engine's part, so these two lines must follow its
    // setup.
    lpFont->dfAvgWidth = (UINT16)Width(lpFont, 'x');
    lpFont->dfMaxWidth = (UINT16)Width(lpFont, 'W');
    std::lock_guard<std::mutex> guard(g_lock);
    // Realizing into the same block again refreshes it without a second entry, so one delete is
    // still enough.
    if (!Realized(lpFont)) g_fonts.push_back(lpFont);
    return KV_W16_ENGINE_FONT_SIZE;
}

// Only drops the address; the block stays with the caller. A second delete of the same font
// returns FALSE.
BOOL16 ENGINEDELETEFONT(FONTINFO16* lpFont)
{
    std::lock_guard<std::mutex> guard(g_lock);
    for (size_t i = 0; i < g_fonts.size(); i++) {
        if (g_fonts[i] != lpFont) continue;
        g_fonts.erase(g_fonts.begin() + (long)i);
        if (g_context == lpFont) g_context = nullptr;
        return TRUE;
    }
    return FALSE;
}

BOOL16 ENGINEGETCHARWIDTH(const FONTINFO16* lpFont, BYTE chFirst, BYTE chLast, INT16* lpWidths)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!Realized(lpFont) || !lpWidths || chLast < chFirst) return FALSE;
    // The int counter lets the loop end when chLast is 0xFF, where a BYTE would wrap to 0.
    // lpWidths needs chLast - chFirst + 1 entries.
    for (int c = chFirst; c <= chLast; c++) lpWidths[c - chFirst] = Width(lpFont, (BYTE)c);
    return TRUE;
}

BOOL16 ENGINESETFONTCONTEXT(const FONTINFO16* lpFont, INT16 nContext)
{
    (void)nContext;
    std::lock_guard<std::mutex> guard(g_lock);
    // Counted before the check, so refused calls are included.
    g_contextCalls++;
    if (!Realized(lpFont)) return FALSE;
    g_context = lpFont;
    return TRUE;
}

DWORD ENGINEGETGLYPHOUTLINE(const FONTINFO16* lpFont, UINT16 ch, GLYPHMETRICS16* lpMetrics, BYTE* lpBuffer, DWORD cb)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!Realized(lpFont)) return 0;
    // Metrics are filled before the buffer checks, so a size query or a too small buffer still
    // delivers them.
    Metrics(lpFont, ch, lpMetrics);
    if (!lpBuffer) return KV_W16_ENGINE_OUTLINE_SIZE;
    if (cb < KV_W16_ENGINE_OUTLINE_SIZE) return 0;
    const INT16 h = PartOf(lpFont)->height;
    const INT16 w = Width(lpFont, (BYTE)ch);
    BYTE* p = lpBuffer;
    // The three records fill the 64 bytes exactly: 16 for this header, 4 + 16 for the line and 4 +
    // 24 for the curve. Another point means changing KV_W16_ENGINE_OUTLINE_SIZE.
    TTPOLYGONHEADER16 head = {KV_W16_ENGINE_OUTLINE_SIZE, TT_POLYGON_TYPE16, {Fix(0), Fix(0)}};
    std::memcpy(p, &head, sizeof head);
    p += sizeof head;
    // a line up the left side and along the top
    const UINT16 line[2] = {TT_PRIM_LINE16, 2};
    const POINTFX16 linePts[2] = {{Fix(0), Fix(h)}, {Fix(w), Fix(h)}};
    std::memcpy(p, line, sizeof line);
    std::memcpy(p + sizeof line, linePts, sizeof linePts);
    p += sizeof line + sizeof linePts;
    // a quadratic curve back down to the start
    const UINT16 spline[2] = {TT_PRIM_QSPLINE16, 3};
    // The first two points are control points and the last is the end point, which closes the
    // contour at its start.
    const POINTFX16 splinePts[3] = {{Fix(w), Fix(0)}, {Fix((INT16)(w / 2)), Fix(0)}, {Fix(0), Fix(0)}};
    std::memcpy(p, spline, sizeof spline);
    std::memcpy(p + sizeof spline, splinePts, sizeof splinePts);
    return KV_W16_ENGINE_OUTLINE_SIZE;
}

DWORD ENGINEGETGLYPHBITMAP(const FONTINFO16* lpFont, UINT16 ch, GLYPHMETRICS16* lpMetrics, BYTE* lpBuffer, DWORD cb)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!Realized(lpFont)) return 0;
    Metrics(lpFont, ch, lpMetrics);
    if (!lpBuffer) return KV_W16_ENGINE_BITMAP_SIZE;
    if (cb < KV_W16_ENGINE_BITMAP_SIZE) return 0;
    std::memset(lpBuffer, 0, KV_W16_ENGINE_BITMAP_SIZE);
    // a frame with the character's low bits across its middle row
    for (int r = 0; r < KV_W16_ENGINE_GLYPH_SIZE; r++) {
        BYTE row = (r == 0 || r == KV_W16_ENGINE_GLYPH_SIZE - 1) ? 0xFF : 0x81;
        // Six character bits land in bits 1-6, leaving the frame's bits 7 and 0 intact: 'A' (0x41)
        // gives 0x81 | 0x02 = 0x83.
        if (r == KV_W16_ENGINE_GLYPH_SIZE / 2) row = (BYTE)(0x81 | ((ch & 0x3F) << 1));
        lpBuffer[r * 4] = row;
    }
    return KV_W16_ENGINE_BITMAP_SIZE;
}

LONG KvW16EngineLiveFonts()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return (LONG)g_fonts.size();
}

LONG KvW16EngineContextCalls()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_contextCalls;
}

void KvW16EngineReset()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_fonts.clear();
    g_context = nullptr;
    g_contextCalls = 0;
}
