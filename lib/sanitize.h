// The one repair a settings record gets after it is taken from outside (a
// caller, the printer data, a setting file, a conversion): counts clamped to
// their arrays, codes that select a table row or a branch reset to their
// defaults when unknown, divisors made non-zero, strings terminated inside
// their fields, sizes kept inside the page limits, data-file names through the
// path policy. Every other value is kept as given.
#pragma once
#include <cstddef>

#include "lib/devmode.h"

// Repairs the private part of a record of the current layout; the model row
// gives DeviceFamily and DeviceName (a row outside the list leaves them).
void SanitizeDriverExtra(DRIVEREXTRA* pdx, DWORD modelIndex);

// Repairs a whole record: the strings of its public part and its private part.
void SanitizeDevmode(DRIVERDEVMODE* pdm, DWORD modelIndex);

// ---- building blocks, for records of other layouts ----

// Ends a wide string inside its n characters (the last one becomes 0 when none is).
void TerminateStringW(WCHAR* pwstr, size_t n);
// Ends an ANSI string inside its n bytes.
void TerminateStringA(char* pstr, size_t n);
// The value when it is one of the n valid codes, else the default.
WORD SanitizeCode(WORD value, const WORD* pValid, int n, WORD wDefault);
// The page limit in 0.1 mm: 460000 with LongFeed, else 160000.
LONG PageLimit(DWORD optionFlags);
// A paper extent: the default when not positive, the limit when above it.
LONG SanitizeExtent(LONG value, LONG lDefault, LONG limit);
// Empties a data-file name (n characters) that the path policy refuses;
// TRUE when the name was kept.
BOOL SanitizeFileNameW(WCHAR* pwstr, size_t n);
