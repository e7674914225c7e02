// Copies between wide strings, ANSI strings and fixed buffers. Every copy is
// bounded by its destination's size and terminated inside it; a size of 0 or
// less writes nothing.
#pragma once
#include "platform/nt/windef.h"

// Copies at most n - 1 wide characters and zero-fills the rest of the n characters.
void CopyStringW(PWSTR pwstrDst, PCWSTR pwstrSrc, INT n);
// Converts a wide string to the ANSI code page into n bytes, terminated.
void CopyUnicode2Str(PSTR pstrDst, PCWSTR pwstrSrc, INT n);
// Converts cbSrc bytes of wide characters to the ANSI code page into cbDst
// bytes (no terminator added); the bytes written go to *pcbOut when given.
INT MyUnicodeToMultiByte(PSTR pstrDst, ULONG cbDst, ULONG* pcbOut, PCWSTR pwstrSrc, ULONG cbSrc);
// Characters of an ANSI string (a double-byte pair counts once) in the code
// page (0: the ANSI page); with cchDst >= 1 also converts it, terminated, into cchDst characters.
INT CopyStr2WideChar(UINT CodePage, PWSTR pwstrDst, LPCSTR pstrSrc, INT cchDst);
// Converts an ANSI string into cchDst wide characters, terminated; returns pwstrDst.
PWSTR strcpy2WChar(PWSTR pwstrDst, LPCSTR pstrSrc, INT cchDst);

// The rendering build's own code-page routines (the engine has no lead-byte
// call); only the rendering build defines them, with its side of kvsys.h.
// The current ANSI code page, from the engine.
UINT MyGetACP();
// TRUE for the double-byte code pages 932, 936, 949 and 950.
BOOL IsDBCSCodePage(UINT CodePage);
// TRUE when the byte opens a double-byte character: any byte from 0x80 up on a
// double-byte page, except Shift-JIS half-width katakana.
BOOL MyIsDBCSLeadByteEx(UINT CodePage, BYTE b);
