// The minimal formatter that writes the numbers and words of the command
// stream and the setting files: one conversion character per "%", no flags,
// widths or precisions; the output is bounded and always terminated.
#pragma once
#include <cstdarg>

#include "platform/nt/windef.h"

// Digits for hexadecimal output, "0123456789ABCDEF".
extern const char DigitString[];

// Formats into cbBuf bytes, terminated; returns the characters written
// (the terminator not counted). cbBuf <= 0 writes nothing and returns 0.
// Numbers are passed as 32-bit LONG or ULONG values, "%s" takes a string
// pointer (null writes nothing).
INT VSPRINTF(PSTR pszBuf, INT cbBuf, LPCSTR pszFormat, va_list args);
// VSPRINTF over its own arguments.
INT SPRINTF(PSTR pszBuf, INT cbBuf, LPCSTR pszFormat, ...);
