// Checks of the print setting file named by a settings record's
// IccProfileName: the resolution its quality record asks for, and whether a
// file belongs to the print-and-cut model. The interface build reads the
// file; the rendering build maps it as an engine module.
#pragma once
#include "lib/devmode.h"
#include "platform/nt/windef.h"

// Key buffer of the setting-line scan, in characters with the terminator.
#define SOLVANE_KEY_CHARS 256
// First quality record's offset word, and the distance between records.
#define SOLVANE_RECORD_BASE 120
#define SOLVANE_RECORD_SIZE 40

// 300 or 600, or 0 when the file cannot be read or names neither.
INT GetResolutionFromSolvane(const DRIVEREXTRA* pExtra);
// TRUE when the file opens and belongs to the model (or PrintMethod is not 0).
BOOL CheckWZ2275File(const DRIVEREXTRA* pExtra);
