// The minimal formatter: d, l, u, x, X, c, s, b and f conversions of one
// 32-bit argument each, any other character after "%" written as itself.
#include "lib/kvsprintf.h"

const char DigitString[] = "0123456789ABCDEF";

namespace {

constexpr int kMaxDigits = 12;    // a 32-bit value in decimal, with room to spare
constexpr int kMinHexDigits = 2;  // "%x" keeps at least two digits
constexpr int kFractionBits = 8;  // "%f" values are 24.8 fixed point
constexpr ULONG kFractionMask = 0xFF;

// The output buffer being filled: room for cbMax characters before the terminator.
struct Sink {
    PSTR buf;
    INT cbMax;
    INT used;
};

void PutChar(Sink* s, char c)
{
    if (s->used < s->cbMax) s->buf[s->used++] = c;
}

void PutString(Sink* s, LPCSTR psz)
{
    if (!psz) return;
    while (*psz && s->used < s->cbMax) s->buf[s->used++] = *psz++;
}

// Writes v in the base, with at least minDigits digits.
void PutUnsigned(Sink* s, ULONG v, ULONG base, int minDigits)
{
    char digits[kMaxDigits];
    int n = 0;
    do {
        digits[n++] = DigitString[v % base];
        v /= base;
    } while (v && n < kMaxDigits);
    while (n < minDigits && n < kMaxDigits) digits[n++] = '0';
    while (n > 0) PutChar(s, digits[--n]);
}

// Writes v signed in decimal; the magnitude is taken unsigned so that the most negative value stays right.
void PutSigned(Sink* s, LONG v)
{
    ULONG mag = (ULONG)v;
    if (v < 0) {
        PutChar(s, '-');
        mag = 0u - mag;
    }
    PutUnsigned(s, mag, 10, 1);
}

// Writes a 24.8 fixed-point value: sign, integer part, and when the fraction is
// not 0 a point and its thousandths rounded to nearest, trailing zeros dropped.
void PutFixed(Sink* s, LONG v)
{
    ULONG mag = (ULONG)v;
    if (v < 0) {
        PutChar(s, '-');
        mag = 0u - mag;
    }
    PutUnsigned(s, mag >> kFractionBits, 10, 1);
    ULONG fraction = mag & kFractionMask;
    if (fraction == 0) return;
    ULONG thousandths = ((fraction * 100000 / 256) + 50) / 100;
    char digits[3] = {(char)('0' + thousandths / 100), (char)('0' + thousandths / 10 % 10),
                      (char)('0' + thousandths % 10)};
    int n = 3;
    while (n > 0 && digits[n - 1] == '0') n--;
    if (n == 0) return;
    PutChar(s, '.');
    for (int i = 0; i < n; i++) PutChar(s, digits[i]);
}

}  // namespace

INT VSPRINTF(PSTR pszBuf, INT cbBuf, LPCSTR pszFormat, va_list args)
{
    if (!pszBuf || cbBuf <= 0) return 0;
    Sink s = {pszBuf, cbBuf - 1, 0};
    for (LPCSTR p = pszFormat ? pszFormat : ""; *p && s.used < s.cbMax; p++) {
        if (*p != '%') {
            PutChar(&s, *p);
            continue;
        }
        char conv = *++p;
        if (conv == 0) break;  // a "%" at the very end ends the output
        switch (conv) {
        case 'd':
        case 'l':
            PutSigned(&s, va_arg(args, LONG));
            break;
        case 'u':
            PutUnsigned(&s, va_arg(args, ULONG), 10, 1);
            break;
        case 'x':
        case 'X':
            PutUnsigned(&s, va_arg(args, ULONG), 16, kMinHexDigits);
            break;
        case 'c':
            PutChar(&s, (char)(va_arg(args, LONG) & 0xFF));
            break;
        case 's':
            PutString(&s, va_arg(args, LPCSTR));
            break;
        case 'b':
            PutString(&s, va_arg(args, LONG) ? "true" : "false");
            break;
        case 'f':
            PutFixed(&s, va_arg(args, LONG));
            break;
        default:
            PutChar(&s, conv);
            break;
        }
    }
    pszBuf[s.used] = 0;
    return s.used;
}

INT SPRINTF(PSTR pszBuf, INT cbBuf, LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    INT n = VSPRINTF(pszBuf, cbBuf, pszFormat, args);
    va_end(args);
    return n;
}
