// The 16-bit command formatter and its number writers.
#include "win16/driver/cmdformat.h"

#include <cstdint>

#include "win16/driver/spoolchan.h"

namespace {

// Writes the magnitude's digits, most significant first.
int PutMagnitude(char* buf, uint64_t m)
{
    // The digits come out lowest first and are reversed below. A 64-bit value has at most 20
    // digits, and the loop runs once even for 0, which gives "0".
    char digits[24];
    int n = 0;
    do {
        digits[n++] = (char)('0' + m % 10);
        m /= 10;
    } while (m);
    for (int i = 0; i < n; i++) buf[i] = digits[n - 1 - i];
    return n;
}

// "%f" and "%F": a sign, the integer part of |v| / 1000 and the thousandths.
int PutFixed(char* buf, int64_t v)
{
    int n = 0;
    // Callers pass values widened from 16 or 32 bits, so the negation cannot overflow. The sign is
    // written apart from the digits, so -500 keeps it and becomes "-0.5".
    const uint64_t m = v < 0 ? (uint64_t)-v : (uint64_t)v;
    if (v < 0) buf[n++] = '-';
    n += PutMagnitude(buf + n, m / 1000);
    n += PutThousandths(buf + n, (int)(m % 1000));
    return n;
}

}  // namespace

int PutDecimal16(char* buf, INT16 v) { return PutDecimal32(buf, v); }

int PutDecimal32(char* buf, LONG v)
{
    int n = 0;
    // Widened first because the lowest LONG, -2147483648, has no positive counterpart in 32 bits.
    const int64_t w = v;
    if (w < 0) buf[n++] = '-';
    return n + PutMagnitude(buf + n, (uint64_t)(w < 0 ? -w : w));
}

int PutHex32(char* buf, DWORD v)
{
    static const char kDigits[] = "0123456789ABCDEF";
    char digits[8];
    int n = 0;
    do {
        digits[n++] = kDigits[v & 0xF];
        v >>= 4;
    } while (v);
    for (int i = 0; i < n; i++) buf[i] = digits[n - 1 - i];
    return n;
}

int PutThousandths(char* buf, int v)
{
    // Zero must leave here, since the loop that drops trailing zeros stops only at a nonzero
    // digit. 50 becomes "050", then ".05", and 3 is returned.
    if (v <= 0 || v > 999) return 0;
    char d[3] = {(char)('0' + v / 100), (char)('0' + v / 10 % 10), (char)('0' + v % 10)};
    int last = 2;
    while (d[last] == '0') last--;
    buf[0] = '.';
    for (int i = 0; i <= last; i++) buf[1 + i] = d[i];
    return last + 2;
}

BOOL FormatCommandV(PDEVICE* pdev, const char* text, const LONG* args, size_t count)
{
    if (!pdev || !text || CommandArgCount(text) != (int)count) return FALSE;
    char buf[KV16_FORMAT_BUFFER];
    int pending = 0;
    size_t next = 0;
    for (const char* t = text; *t; t++) {
        // a step that might not fit goes after what is pending
        if (pending + KV16_NUMBER_MAX > KV16_FORMAT_BUFFER) {
            WriteJobData(pdev, buf, (DWORD)pending);
            pending = 0;
        }
        if (*t != '%') {
            buf[pending++] = *t;
        } else {
            const char c = *++t;
            // Leaves the whole loop with t still on the terminator; another step of t would read
            // past the template.
            if (c == 0) break;
            switch (c) {
            case '%':
                buf[pending++] = '%';
                break;
            case 'c':
                buf[pending++] = (char)(BYTE)args[next++];
                break;
            case 'd':
                // The cast keeps the low 16 bits with their sign, so 65535 prints as -1.
                pending += PutDecimal16(buf + pending, (INT16)args[next++]);
                break;
            case 'D':
                pending += PutDecimal32(buf + pending, args[next++]);
                break;
            case 'f':
                pending += PutFixed(buf + pending, (INT16)args[next++]);
                break;
            case 'F':
                pending += PutFixed(buf + pending, args[next++]);
                break;
            case 'x':
                pending += PutHex32(buf + pending, (DWORD)args[next++]);
                break;
            default:
                break;  // the character after "%" is dropped
            }
        }
        // A step thus starts with at most 63 characters pending, and the longest conversion,
        // "-2147483.648", adds 12.
        if (pending >= KV16_FORMAT_PIECE) {
            WriteJobData(pdev, buf, (DWORD)pending);
            pending = 0;
        }
    }
    // The remainder may be shorter than a piece; an empty template writes nothing.
    if (pending > 0) WriteJobData(pdev, buf, (DWORD)pending);
    return TRUE;
}
