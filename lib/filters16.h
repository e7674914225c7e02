// The capability filters on a 16-bit settings record: the filters' context
// filled from this layout (its codes and OptionFlags positions, the model's
// row of the 16-bit list) and the results of GetValidResolutionFlag written
// back into it.
#pragma once
#include "lib/devmode16.h"
#include "lib/filters.h"

// The context of a 16-bit record, with the wide copy of its print setting file name.
struct FILTERCTX16 {
    FILTERCTX c;
    WCHAR SolvaneFile[MAX_PATH];
};

// Fills the context from the record; the model's row is the 16-bit list's row of ModelIndex.
void FillFilterContext16(FILTERCTX16* c, const DRIVERDEVMODE16* pdm);
// Writes RasterResolution and dmPrintQuality back when the filter changed them.
void StoreFilterResults16(const FILTERCTX16* c, DRIVERDEVMODE16* pdm);

DWORD GetValidFormFlag16(const DRIVERDEVMODE16* pdm);
DWORD GetValidResolutionFlag16(DRIVERDEVMODE16* pdm);
LONG GetValidCopyFlag16(const DRIVERDEVMODE16* pdm);
BOOL IsNotRotatePaperSize16(const DRIVERDEVMODE16* pdm);
