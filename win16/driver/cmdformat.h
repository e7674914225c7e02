// The 16-bit command formatter: a zero-terminated template with conversions
// and a checked list of 32-bit arguments becomes text written to the spool job
// in pieces of at least 64 characters; and the number writers it uses.
#pragma once
#include <cstddef>
#include <type_traits>

#include "platform/win16/w16types.h"

struct PDEVICE;

#define KV16_FORMAT_PIECE 64   // characters pending that are written at once
#define KV16_FORMAT_BUFFER 96  // local buffer
#define KV16_NUMBER_MAX 16     // longest text one conversion makes

// Arguments the template's conversions take: %c, %d, %f (low 16 bits of
// their value), %D, %F, %x (32 bits); %% and unknown conversions take none;
// -1 when the template ends inside a conversion that is never complete.
constexpr int CommandArgCount(const char* t)
{
    int n = 0;
    for (; *t; t++) {
        if (*t != '%') continue;
        const char c = *++t;
        if (c == 0) break;
        if (c == 'c' || c == 'd' || c == 'f' || c == 'D' || c == 'F' || c == 'x') n++;
    }
    return n;
}

// A template whose conversion count is checked against the argument count at compile time.
template <size_t N> struct CommandTemplate {
    const char* text;
    consteval CommandTemplate(const char* s) : text(s)
    {
        if (CommandArgCount(s) != (int)N) throw "the template's conversions do not match the arguments";
    }
};

// Formats with count arguments; FALSE, nothing written, when the count is not the template's.
BOOL FormatCommandV(PDEVICE* pdev, const char* text, const LONG* args, size_t count);

template <size_t N>
inline void FormatCommand(PDEVICE* pdev, std::type_identity_t<CommandTemplate<N>> t, const LONG (&args)[N])
{
    FormatCommandV(pdev, t.text, args, N);
}
inline void FormatCommand(PDEVICE* pdev, CommandTemplate<0> t) { FormatCommandV(pdev, t.text, nullptr, 0); }

// Number writers: the characters written at buf (no terminator).
int PutDecimal16(char* buf, INT16 v);
int PutDecimal32(char* buf, LONG v);
int PutHex32(char* buf, DWORD v);
// "." and the three digits of v (0-999) without trailing zeros; nothing for 0.
int PutThousandths(char* buf, int v);
