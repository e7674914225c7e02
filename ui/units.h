// Unit conversions of the pages and the setting-file reader: lengths in 0.1
// and 0.01 mm to millimetre texts and back, and the split of comma-separated
// integers. One core works on ANSI text (the 16-bit driver builds the same
// one); the wide forms convert at its edge. Nothing wraps: a number that
// does not fit its 32-bit result is refused.
#pragma once
#include "platform/nt/windef.h"

// Characters of the ANSI buffer the text-to-number forms convert into, terminator included.
#define KV_UNITS_TEXT 64

// Fraction texts: Fracs[i] is "" for 0, else "." and i hundredths without a
// trailing zero; Fracs2[i] is "." and the digit i.
extern const char* const Fracs[100];
extern const char* const Fracs2[10];

// The cursor of a comma split, owned by the caller.
struct KV_SPLITA {
    LPCSTR lpStart;
};
struct KV_SPLIT {
    PCWSTR lpStart;
};

// ---- ANSI core: outputs of cb bytes, always terminated; the length written ----

// Whole millimetres of a 0.1 mm value, then its tenths; right-aligned to width when width > 0.
INT MM01ToStrA(PSTR out, INT cb, DWORD value, INT width);
// Whole millimetres of a 0.01 mm value, then its hundredths.
INT MM001ToStrA(PSTR out, INT cb, DWORD value, INT width);
// A signed 0.1 mm value with one decimal always: -125 gives "-12.5".
INT MM01ToStr2A(PSTR out, INT cb, LONG value);
// Unsigned, at most one decimal (later digits ignored); FALSE for a sign, an empty text, any other character.
BOOL StrToMM01A(LPCSTR text, DWORD* out);
// Unsigned, at most two decimals.
BOOL StrToMM001A(LPCSTR text, DWORD* out);
// Signed, at most one decimal; a lone minus sign gives 0; magnitudes above 2147483647 are refused.
BOOL StrToMM012A(LPCSTR text, LONG* out);
// The next signed integer of a comma-separated list: a text starts a split,
// null goes on. FALSE at the end, or for a field that is not an integer (the
// cursor then stays on it).
BOOL StrToLongA(KV_SPLITA* split, LPCSTR text, LONG* out);

// ---- wide forms: outputs of cch characters, always terminated ----

void MM01ToStr(PWSTR out, INT cch, DWORD value, INT width);
void MM001ToStr(PWSTR out, INT cch, DWORD value, INT width);
void MM01ToStr2(PWSTR out, INT cch, LONG value);
// The text is taken as ANSI, at most 63 characters.
BOOL StrToMM01(PCWSTR text, DWORD* out);
BOOL StrToMM001(PCWSTR text, DWORD* out);
BOOL StrToMM012(PCWSTR text, LONG* out);
BOOL StrToLong(KV_SPLIT* split, PCWSTR text, LONG* out);
