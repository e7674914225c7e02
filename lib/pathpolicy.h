// Where the drivers may open the data files that settings name (colour table
// files, ICC profiles, print setting files): only inside the printer-driver
// directory or the colour directory. Every opener of such a file asks here
// first; a refused name is treated as a missing file.
#pragma once
#include <cstddef>

#include "platform/nt/windef.h"

// Longest name the policy looks at, in characters without the terminator.
#define KV_POLICY_MAX_PATH 1024

// TRUE when the name, terminated within cchMax characters, is a plain
// absolute path (drive letter, no "..", no device or UNC form) that lies
// inside the printer-driver directory or the colour directory (their whole
// trees), compared without regard to case.
BOOL IsAllowedDataFile(PCWSTR pwszPath, size_t cchMax);

// TRUE when the name is such a plain absolute path lying inside the tree of
// the given directory (a drive-letter path itself).
BOOL IsPathInsideDirectory(PCWSTR pwszPath, size_t cchMax, PCWSTR pwszDirectory);
