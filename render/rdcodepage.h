// Code-page routines of the rendering driver: the ANSI code page from the
// engine and the double-byte lead-byte tests used by device text.
#pragma once
#include "platform/nt/windef.h"

// The engine's current ANSI code page.
UINT MyGetACP();
// TRUE for the double-byte code pages 932, 936, 949 and 950.
BOOL IsDBCSCodePage(UINT cp);
// TRUE when the byte opens a double-byte character of the code page.
BOOL MyIsDBCSLeadByteEx(UINT cp, BYTE b);
