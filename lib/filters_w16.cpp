// The capability filters on a 16-bit settings record, through the filters'
// context record.
#include <cstring>

#include "lib/filters16.h"
#include "lib/kvstring.h"
#include "lib/modeldb16.h"

// Lets the shared filter rules run on the 16-bit record by translating its layout into a
// FILTERCTX16. Each entry point fills a context on its stack and hands the inner FILTERCTX to the
// shared function. Only GetValidResolutionFlag16 writes anything back, through
// StoreFilterResults16.
void FillFilterContext16(FILTERCTX16* c16, const DRIVERDEVMODE16* pdm)
{
    const DRIVEREXTRA16* x = &pdm->dmExtra;
    const DWORD f = x->OptionFlags;
    FILTERCTX* c = &c16->c;
    c->Family = x->DeviceFamily;
    c->Row = GetDeviceInfo16Nt(x->ModelIndex);
    // Some option bits have 16-bit positions of their own (the OF16_ names) while others share the
    // NT masks, so check each mask before reusing it.
    c->RasterModes = (f & OF_RASTER_MODES) != 0;
    c->Binary = (f & OF16_Binary) != 0;
    c->Hpgl2 = (f & OF_HPGL2) != 0;
    c->LongPlot = (f & OF16_LongPlot) != 0;
    c->RasterCopies = (f & OF_RasterCopies) != 0;
    c->PaperMarginSelect = (f & OF_PaperMarginSelect) != 0;
    c->Flat = (f & OF_Flat) != 0;
    c->CutPaper = x->PaperSource == SOURCE16_CUT;
    c->PaperMargin = x->PaperMargin;
    c->PrintMethod = x->PrintMethod;
    c->PrintQuality = x->PrintQuality;
    c->OutputMode = x->OutputMode;
    c->CutterMode = x->CutterMode;
    c->PaperCode = pdm->dmPublic.dmPaperSize;
    c->Resolution = pdm->dmPublic.dmPrintQuality;
    c->RasterResolution = x->RasterResolution;
    c->ResolutionSet = FALSE;
    c->RasterResolutionSet = FALSE;
    // the name ends inside its field or at its last byte
    char name[MAX_PATH];
    // A name that fills its whole field has no terminator, so it is ended in a local copy before
    // it is widened.
    std::memcpy(name, x->IccProfileName, MAX_PATH - 1);
    name[MAX_PATH - 1] = 0;
    strcpy2WChar(c16->SolvaneFile, name, MAX_PATH);
    // The pointer aims into this same structure. A copied FILTERCTX16 would still point at the
    // original's buffer.
    c->SolvaneFile = c16->SolvaneFile;
    c->cchSolvaneFile = MAX_PATH;
}

void StoreFilterResults16(const FILTERCTX16* c, DRIVERDEVMODE16* pdm)
{
    if (c->c.ResolutionSet) pdm->dmPublic.dmPrintQuality = c->c.Resolution;
    if (c->c.RasterResolutionSet) pdm->dmExtra.RasterResolution = c->c.RasterResolution;
}

DWORD GetValidFormFlag16(const DRIVERDEVMODE16* pdm)
{
    FILTERCTX16 c;
    FillFilterContext16(&c, pdm);
    return GetValidFormFlagCtx(&c.c);
}

DWORD GetValidResolutionFlag16(DRIVERDEVMODE16* pdm)
{
    FILTERCTX16 c;
    FillFilterContext16(&c, pdm);
    const DWORD cls = GetValidResolutionFlagCtx(&c.c);
    // Must follow the filter call, which sets the two flags tested in the store.
    StoreFilterResults16(&c, pdm);
    return cls;
}

LONG GetValidCopyFlag16(const DRIVERDEVMODE16* pdm)
{
    FILTERCTX16 c;
    FillFilterContext16(&c, pdm);
    return GetValidCopyFlagCtx(&c.c);
}

BOOL IsNotRotatePaperSize16(const DRIVERDEVMODE16* pdm)
{
    FILTERCTX16 c;
    FillFilterContext16(&c, pdm);
    return IsNotRotatePaperSizeCtx(&c.c);
}
