// Checks of a print setting file (the file a settings record names in its
// IccProfileName): the resolution its quality record asks for, and whether a
// file belongs to the print-and-cut model. They take the name and the one
// setting they read, so that every driver passes them from its own record.
// The interface build reads the file (solvane_ui.cpp); the rendering build
// maps it as an engine module (solvane_render.cpp).
#pragma once
#include <cstddef>

#include "platform/nt/windef.h"

// Key buffer of the setting-line scan, in characters with the terminator.
#define SOLVANE_KEY_CHARS 256
// First quality record's offset word, and the distance between records.
#define SOLVANE_RECORD_BASE 120
#define SOLVANE_RECORD_SIZE 40

// The resolution quality record wQuality of the file asks for: 300 or 600, or
// 0 when the file cannot be read or names neither. The name must end within
// cchFile characters.
INT GetResolutionFromSolvane(PCWSTR pwstrFile, size_t cchFile, WORD wQuality);
// TRUE when the file opens and belongs to the model (or wPrintMethod is not 0).
BOOL CheckWZ2275File(PCWSTR pwstrFile, size_t cchFile, WORD wPrintMethod);
