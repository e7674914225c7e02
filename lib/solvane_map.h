// The rendering build's one loader of print setting files and ICC profiles:
// the name must pass the data-file path policy, then the file is loaded and
// mapped as an engine module. The checks of the library, the raster
// engine's readers and the job header's copy of a print-mode block all load
// their file here.
#pragma once
#include <cstddef>

#include "platform/nt/windef.h"

// Loads and maps the named file (terminated within cchFile characters): the
// module, to be released with EngFreeModule, with its bytes and their count;
// null (and no bytes) when the name is refused or the file cannot be loaded
// or mapped.
HANDLE SolvaneMapFile(PCWSTR pwstrFile, size_t cchFile, const BYTE** ppData, ULONG* pcb);
