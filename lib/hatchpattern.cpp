// The hatching file's header checks and the built-in hatch patterns, shared
// by both drivers' readers of KORVANTA.HAT.
#include "lib/hatchpattern.h"

#include <cstring>

namespace {

constexpr LONG kRowBytes = 2;  // bytes of one pattern row
constexpr LONG kRows = 16;
constexpr LONG kMid = 8;             // row and column of the horizontal and vertical lines
constexpr size_t kHeaderCount = 48;  // offsets inside the file header
constexpr size_t kHeaderWidth = 50;
constexpr size_t kHeaderHeight = 52;

LONG I16At(const BYTE* pb) { return (SHORT)(pb[0] | (pb[1] << 8)); }

// Sets the dot (x, y) of a 16 x 16 pattern.
void SetDot(BYTE* pat, LONG x, LONG y) { pat[y * kRowBytes + x / 8] |= (BYTE)(0x80 >> (x % 8)); }

}  // namespace

LONG GetHatchDataNum(const BYTE* header)
{
    LONG n = I16At(header + kHeaderCount);
    return n >= 1 && n <= HATCHFILE_RECORDS_MAX ? n : 0;
}

BOOL GetHatchSize(const BYTE* header, SIZEL* psize)
{
    psize->cx = I16At(header + kHeaderWidth);
    psize->cy = I16At(header + kHeaderHeight);
    return psize->cx == HATCHFILE_PATTERN_SIZE && psize->cy == HATCHFILE_PATTERN_SIZE;
}

SHORT GetHatchPattern(LONG style)
{
    return style >= 0 && style < HATCH_PATTERN_STYLES ? (SHORT)style : (SHORT)HATCH_STYLE_NONE;
}

BOOL HatchHeaderMatches(const BYTE* pb)
{
    static const char szText[] = HATCHFILE_HEADER_TEXT;
    for (size_t i = 0; i < HATCHFILE_HEADER_SIZE; i++) {
        BYTE a = pb[i], b = (BYTE)szText[i < sizeof szText ? i : sizeof szText - 1];
        if (a >= 'a' && a <= 'z') a = (BYTE)(a - 'a' + 'A');
        if (a != b) return FALSE;
        if (a == 0) return TRUE;
    }
    return FALSE;
}

void BuiltinHatchPattern(LONG style, BYTE* pat)
{
    std::memset(pat, 0, HATCH_PATTERN_SIZE_BYTES);
    for (LONG r = 0; r < kRows; r++) {
        if (style == 0 || style == 4) SetDot(pat, r, kMid);
        if (style == 1 || style == 4) SetDot(pat, kMid, r);
        if (style == 2 || style == 5) SetDot(pat, r, r);
        if (style == 3 || style == 5) SetDot(pat, kRows - 1 - r, r);
    }
}
