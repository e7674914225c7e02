// Taking a 16-bit settings record from outside: the test of a stored record
// (exact size, versions, sizes, a model row of the list and the printer's
// model name), and the one repair every record taken gets, made of the NT
// repair's building blocks.
#pragma once
#include "lib/devmode16.h"

// TRUE when the block is a 16-bit record of the printer's model: exactly
// 3216 bytes, versions 0x0400 and 0x070C, sizes 148 and 3068, ModelIndex 0-62
// and DeviceName equal to the model name without regard to case.
BOOL IsValidStoredDevmode16(const void* pData, DWORD cb, const char* pszModelName);
// TRUE when two ANSI names are equal without regard to (ASCII) case, each
// ended by its terminator or after n bytes; double-byte characters compare exactly.
BOOL SameNameNoCase16(const char* a, const char* b, size_t n);
// Repairs a record: ModelIndex 0-62 (else 0) with that row's family, the
// 16-bit codes, counts, divisors, strings ended and zero-filled inside their
// fields, paper extents and FeedLength within 160000, the two file names
// through the path policy, no form-name bit in dmFields (the layout has no
// such field), a positive dmPrintQuality (RasterResolution, else 254). The
// header and every other value are kept.
void SanitizeDevmode16(DRIVERDEVMODE16* pdm);
