// Unit conversions: the ANSI core over SPRINTF, and the wide forms that
// convert through strcpy2WChar and the ANSI code page at its edge.
#include "ui/units.h"

#include <cstdint>
#include <cstring>

#include "lib/kvsprintf.h"
#include "lib/kvstring.h"

const char* const Fracs[100] = {
    "",    ".01", ".02", ".03", ".04", ".05", ".06", ".07", ".08", ".09", ".1",  ".11", ".12", ".13", ".14",
    ".15", ".16", ".17", ".18", ".19", ".2",  ".21", ".22", ".23", ".24", ".25", ".26", ".27", ".28", ".29",
    ".3",  ".31", ".32", ".33", ".34", ".35", ".36", ".37", ".38", ".39", ".4",  ".41", ".42", ".43", ".44",
    ".45", ".46", ".47", ".48", ".49", ".5",  ".51", ".52", ".53", ".54", ".55", ".56", ".57", ".58", ".59",
    ".6",  ".61", ".62", ".63", ".64", ".65", ".66", ".67", ".68", ".69", ".7",  ".71", ".72", ".73", ".74",
    ".75", ".76", ".77", ".78", ".79", ".8",  ".81", ".82", ".83", ".84", ".85", ".86", ".87", ".88", ".89",
    ".9",  ".91", ".92", ".93", ".94", ".95", ".96", ".97", ".98", ".99",
};
const char* const Fracs2[10] = {".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9"};

namespace {

constexpr uint64_t kU32Max = 0xFFFFFFFFull;
constexpr uint64_t kI32Max = 0x7FFFFFFFull;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Puts width - length spaces in front of the text when that is positive.
INT Align(PSTR out, INT cb, const char* text, INT width)
{
    INT len = (INT)std::strlen(text);
    INT pad = width > len ? width - len : 0;
    if (cb <= 0) return 0;
    INT n = 0;
    for (INT i = 0; i < pad && n < cb - 1; i++) out[n++] = ' ';
    for (INT i = 0; i < len && n < cb - 1; i++) out[n++] = text[i];
    out[n] = 0;
    return n;
}

// Digits of a whole part into *v; stops at any non-digit; false when the value passes limit.
bool Whole(const char** pp, uint64_t limit, uint64_t* v)
{
    *v = 0;
    for (; IsDigit(**pp); (*pp)++) {
        *v = *v * 10 + (uint64_t)(**pp - '0');
        if (*v > limit) return false;
    }
    return true;
}

// A text with up to `decimals` tested decimal digits after a point; the value
// scaled by 10^decimals into *v (at most limit). Later digits are ignored.
bool Scaled(const char* p, int decimals, uint64_t limit, uint64_t* v)
{
    uint64_t whole;
    if (!Whole(&p, limit, &whole)) return false;
    if (*p != 0 && *p != '.') return false;
    uint64_t scale = decimals == 1 ? 10 : 100;
    uint64_t fraction = 0;
    if (*p == '.') {
        p++;
        uint64_t weight = scale / 10;
        for (int i = 0; i < decimals && *p; i++, p++) {
            if (!IsDigit(*p)) return false;
            fraction += (uint64_t)(*p - '0') * weight;
            weight /= 10;
        }
    }
    *v = whole * scale + fraction;
    return *v <= limit;
}

const char* SkipSpaces(const char* p)
{
    while (*p == ' ') p++;
    return p;
}

// The caller's wide text as ANSI in a zero-filled buffer; at most 63 characters are taken.
void ToAnsi(PCWSTR text, char* buf)
{
    std::memset(buf, 0, KV_UNITS_TEXT);
    if (text) CopyUnicode2Str(buf, text, KV_UNITS_TEXT);
}

}  // namespace

INT MM01ToStrA(PSTR out, INT cb, DWORD value, INT width)
{
    char text[KV_UNITS_TEXT];
    SPRINTF(text, sizeof text, "%u%s", (ULONG)(value / 10), Fracs[(value % 10) * 10]);
    return Align(out, cb, text, width);
}

INT MM001ToStrA(PSTR out, INT cb, DWORD value, INT width)
{
    char text[KV_UNITS_TEXT];
    SPRINTF(text, sizeof text, "%u%s", (ULONG)(value / 100), Fracs[value % 100]);
    return Align(out, cb, text, width);
}

INT MM01ToStr2A(PSTR out, INT cb, LONG value)
{
    char text[KV_UNITS_TEXT];
    ULONG mag = value < 0 ? 0u - (ULONG)value : (ULONG)value;
    SPRINTF(text, sizeof text, "%s%u%s", value < 0 ? "-" : "", mag / 10, Fracs2[mag % 10]);
    return Align(out, cb, text, 0);
}

BOOL StrToMM01A(LPCSTR text, DWORD* out)
{
    if (!text || !out) return FALSE;
    *out = 0;
    const char* p = SkipSpaces(text);
    if (*p == 0 || *p == '-') return FALSE;
    uint64_t v;
    if (!Scaled(p, 1, kU32Max, &v)) return FALSE;
    *out = (DWORD)v;
    return TRUE;
}

BOOL StrToMM001A(LPCSTR text, DWORD* out)
{
    if (!text || !out) return FALSE;
    *out = 0;
    const char* p = SkipSpaces(text);
    if (*p == 0 || *p == '-') return FALSE;
    uint64_t v;
    if (!Scaled(p, 2, kU32Max, &v)) return FALSE;
    *out = (DWORD)v;
    return TRUE;
}

BOOL StrToMM012A(LPCSTR text, LONG* out)
{
    if (!text || !out) return FALSE;
    *out = 0;
    const char* p = SkipSpaces(text);
    if (*p == 0) return FALSE;
    bool negative = *p == '-';
    if (negative) p++;
    uint64_t v;
    if (!Scaled(p, 1, kI32Max, &v)) return FALSE;
    *out = negative ? -(LONG)v : (LONG)v;
    return TRUE;
}

BOOL StrToLongA(KV_SPLITA* split, LPCSTR text, LONG* out)
{
    if (text) split->lpStart = text;
    if (!split->lpStart || !out) return FALSE;
    const char* p = split->lpStart;
    bool negative = *p == '-';
    if (negative) p++;
    uint64_t v;
    if (!Whole(&p, negative ? kI32Max + 1 : kI32Max, &v)) return FALSE;
    if (*p != 0 && *p != ',') return FALSE;
    split->lpStart = *p == ',' ? p + 1 : nullptr;
    *out = negative ? (LONG)(0 - v) : (LONG)v;
    return TRUE;
}

void MM01ToStr(PWSTR out, INT cch, DWORD value, INT width)
{
    char text[KV_UNITS_TEXT];
    MM01ToStrA(text, sizeof text, value, width);
    strcpy2WChar(out, text, cch);
}

void MM001ToStr(PWSTR out, INT cch, DWORD value, INT width)
{
    char text[KV_UNITS_TEXT];
    MM001ToStrA(text, sizeof text, value, width);
    strcpy2WChar(out, text, cch);
}

void MM01ToStr2(PWSTR out, INT cch, LONG value)
{
    char text[KV_UNITS_TEXT];
    MM01ToStr2A(text, sizeof text, value);
    strcpy2WChar(out, text, cch);
}

BOOL StrToMM01(PCWSTR text, DWORD* out)
{
    char buf[KV_UNITS_TEXT];
    ToAnsi(text, buf);
    return text && StrToMM01A(buf, out);
}

BOOL StrToMM001(PCWSTR text, DWORD* out)
{
    char buf[KV_UNITS_TEXT];
    ToAnsi(text, buf);
    return text && StrToMM001A(buf, out);
}

BOOL StrToMM012(PCWSTR text, LONG* out)
{
    char buf[KV_UNITS_TEXT];
    ToAnsi(text, buf);
    return text && StrToMM012A(buf, out);
}

// The rest of the text at the wide cursor is converted on its own; the ANSI
// split tells how far the field went, which is as far in the wide text (a
// field that parses is ASCII).
BOOL StrToLong(KV_SPLIT* split, PCWSTR text, LONG* out)
{
    if (text) split->lpStart = text;
    if (!split->lpStart || !out) return FALSE;
    char buf[KV_UNITS_TEXT];
    ToAnsi(split->lpStart, buf);
    KV_SPLITA a = {buf};
    if (!StrToLongA(&a, nullptr, out)) return FALSE;
    if (a.lpStart) {
        split->lpStart += a.lpStart - buf;
        return TRUE;
    }
    size_t n = 0;
    while (split->lpStart[n] && n < KV_UNITS_TEXT - 1) n++;
    if (split->lpStart[n]) return FALSE;  // the last field runs past the 63 characters taken
    split->lpStart = nullptr;
    return TRUE;
}
