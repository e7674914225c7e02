// The one converter between the 16-bit settings record and the NT one, both
// directions: every setting moves to its field of the other layout, the
// codes and OptionFlags positions are mapped, 16-bit fields are widened and
// narrowed (saturating), and strings are converted in the ANSI code page
// within their fields. The 16-bit row number is kept in ModelIndex as it is
// (row 13 has no NT row); code that needs the model's row takes it apart.
#pragma once
#include "lib/devmode16.h"

// Fills the whole NT record from the 16-bit one: the NT header (versions,
// sizes, the signature, dmFields with DM_FORMNAME), the settings in NT codes.
void Dm16ToNt(const DRIVERDEVMODE16* pdm16, DRIVERDEVMODE* pdm);
// Fills the whole 16-bit record from the NT one: the 16-bit header, the
// settings in 16-bit codes; the NT-only settings (Signature, Priority,
// LongFeed) are left behind.
void DmNtTo16(const DRIVERDEVMODE* pdm, DRIVERDEVMODE16* pdm16);

// The code maps (an unknown code maps to 0; the three shifted settings map
// every value one to one).
WORD SourceNtTo16(WORD nt);
WORD Source16ToNt(WORD code16);
WORD DitheringNtTo16(WORD nt);
WORD Dithering16ToNt(WORD code16);
// DriverUses, MediaType and InkType: the 16-bit code is the NT code plus 1.
inline WORD ShiftNtTo16(WORD nt) { return (WORD)(nt + 1); }
inline WORD Shift16ToNt(WORD code16) { return (WORD)(code16 - 1); }
