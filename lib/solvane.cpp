// The print setting file's scan of "@key=value" lines for one key and its
// value, and the comparison of its maker and model words, with or without
// regard to case as each reader asks. A key longer than the key buffer can
// never be the key looked for; it is read on to its "=" and dropped, as an
// unbounded buffer would.
#include "lib/solvane.h"

#include "lib/solvane_scan.h"

#include <cstring>

namespace {

constexpr char kResolutionKey[] = "@PJL SET RESOLUTION";
constexpr char kMakerWord[] = "Korvanta";
constexpr char kModelWord[] = "WZ2275";
constexpr int kMaxResolution = 600;  // larger values are no resolution of the file
static_assert(SOLVANE_FIELD_SIZE + sizeof kModelWord - 1 == SOLVANE_MODEL_WORD_END);

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// Compares n bytes of text with a word, with or without regard to case.
bool SameWord(const char* text, const char* word, size_t n, bool matchCase)
{
    for (size_t i = 0; i < n; i++) {
        char a = text[i], b = word[i];
        if (!matchCase) {
            a = FoldAscii(a);
            b = FoldAscii(b);
        }
        if (a != b) return false;
    }
    return true;
}

// The next byte of a file in memory, never its last one.
bool NextInMemory(void* ctx, BYTE* c)
{
    SOLVANEMEMORY* m = (SOLVANEMEMORY*)ctx;
    if (m->pos >= m->size || m->pos + 1 >= m->size) return false;
    *c = m->data[m->pos++];
    return true;
}

}  // namespace

SOLVANEBYTES SolvaneMemoryBytes(SOLVANEMEMORY* m) { return SOLVANEBYTES{NextInMemory, m}; }

BOOL SolvaneScanKey(const SOLVANEBYTES& src, const SOLVANEKEYSCAN& scan, ULONGLONG* pValue)
{
    const size_t keyLen = std::strlen(scan.key);
    char key[SOLVANE_KEY_CHARS];
    BYTE c = 0;
    for (;;) {
        do {
            if (!src.next(src.ctx, &c)) return FALSE;
        } while (c != '@');
        size_t n = 0;
        bool tooLong = false;
        key[n++] = '@';
        for (;;) {
            if (!src.next(src.ctx, &c)) return FALSE;
            if (c == '=') break;
            if (n < SOLVANE_KEY_CHARS - 1)
                key[n++] = (char)c;
            else
                tooLong = true;
        }
        key[n] = 0;
        if (!tooLong && n == keyLen && SameWord(key, scan.key, keyLen, scan.matchCase)) break;
    }
    ULONGLONG value = 0;
    for (;;) {
        if (!src.next(src.ctx, &c)) return FALSE;
        if (c == '\r' || (c == '\n' && scan.lfEnds)) break;
        if (c == ' ') continue;
        if (c < '0' || c > '9') return FALSE;
        const ULONGLONG digit = (ULONGLONG)(c - '0');
        // A value growing past the limit is no value (and never wraps).
        if (digit > scan.maxValue || value > (scan.maxValue - digit) / 10) return FALSE;
        value = value * 10 + digit;
    }
    if (scan.takeOneMore && !src.next(src.ctx, &c)) return FALSE;
    *pValue = value;
    return TRUE;
}

INT SolvaneScanResolution(const SOLVANEBYTES& src, bool matchCase)
{
    const SOLVANEKEYSCAN scan{kResolutionKey, matchCase, true, false, kMaxResolution};
    ULONGLONG value = 0;
    if (!SolvaneScanKey(src, scan, &value)) return 0;
    return value == 300 || value == 600 ? (INT)value : 0;
}

BOOL SolvaneIsModelHead(const char* maker, const char* model, bool matchCase)
{
    return SameWord(maker, kMakerWord, sizeof kMakerWord - 1, matchCase) &&
           SameWord(model, kModelWord, sizeof kModelWord - 1, matchCase);
}

DWORD SolvaneRecordOffsetPos(WORD wQuality) { return SOLVANE_RECORD_BASE + SOLVANE_RECORD_SIZE * (DWORD)wQuality; }

DWORD SolvaneOffsetWord(const BYTE* p)
{
    return (DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | (DWORD)p[3] << 24;
}
