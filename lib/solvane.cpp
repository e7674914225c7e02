// The print setting file's scan for the resolution key and the comparison of
// its maker and model words, with or without regard to case as each build's
// reader asks. A key longer than the key buffer can never be the resolution
// key; it is read on to its "=" and dropped, as an unbounded buffer would.
#include "lib/solvane.h"

#include "lib/solvane_scan.h"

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

}  // namespace

INT SolvaneScanResolution(const SOLVANEBYTES& src, bool matchCase)
{
    const size_t keyLen = sizeof kResolutionKey - 1;
    char key[SOLVANE_KEY_CHARS];
    BYTE c = 0;
    for (;;) {
        do {
            if (!src.next(src.ctx, &c)) return 0;
        } while (c != '@');
        size_t n = 0;
        bool tooLong = false;
        key[n++] = '@';
        for (;;) {
            if (!src.next(src.ctx, &c)) return 0;
            if (c == '=') break;
            if (n < SOLVANE_KEY_CHARS - 1)
                key[n++] = (char)c;
            else
                tooLong = true;
        }
        key[n] = 0;
        if (!tooLong && n == keyLen && SameWord(key, kResolutionKey, keyLen, matchCase)) break;
    }
    INT value = 0;
    for (;;) {
        if (!src.next(src.ctx, &c)) return 0;
        if (c == '\r' || c == '\n') break;
        if (c == ' ') continue;
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > kMaxResolution) return 0;  // an overflowing decimal is no value
    }
    return value == 300 || value == 600 ? value : 0;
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
