// Capability filters of the model database: for a settings record, the paper
// class, resolution class and copy support, whether the paper may be turned,
// and the default pen colours.
#pragma once
#include "lib/devmode.h"

// Resolution classes (ResoTable) that GetValidResolutionFlag gives.
#define RESO_CLASS_NATIVE 0x1
#define RESO_CLASS_INKJET_VECTOR 0x2
#define RESO_CLASS_5080 0x4
#define RESO_CLASS_PJL_VECTOR 0x8
#define RESO_CLASS_RASTER 0x101
#define RESO_CLASS_300 0x102
#define RESO_CLASS_PJL_RASTER 0x108
#define RESO_CLASS_BINARY 0x201
#define RESO_CLASS_HPGL2 0x401
#define RESO_CLASS_HPGL2_RASTER 0x501
#define RESO_CLASS_PJL_720 0x908
#define RESO_CLASS_TIFF 0x1000
#define RESO_CLASS_600 0x2100
#define RESO_CLASS_1200 0x4900

// GetValidCopyFlag answers.
#define COPY_SETTABLE 1
#define COPY_NOT_SETTABLE 0
#define COPY_NEVER 2
#define COPY_UNDECIDED (-1)

struct DEVICE_INFO;

// What the filters read of a settings record, filled from either layout
// (FillFilterContext for the NT record, the 16-bit build's filler for its
// own): the family, the model's row, the option bits they test, the paper
// source as a meaning and the few settings they read. GetValidResolutionFlag's
// results come back in it and go to the record through the layout's filler.
struct FILTERCTX {
    DWORD Family;
    const DEVICE_INFO* Row;  // the model's row of the model list
    BOOL RasterModes;        // Raster, VectorRaster or RasterVector
    BOOL Binary;
    BOOL Hpgl2;
    BOOL LongPlot;
    BOOL RasterCopies;
    BOOL PaperMarginSelect;
    BOOL Flat;
    BOOL CutPaper;  // PaperSource is cut paper
    WORD PaperMargin;
    WORD PrintMethod;
    WORD PrintQuality;
    WORD OutputMode;
    WORD CutterMode;
    SHORT PaperCode;   // dmPaperSize
    SHORT Resolution;  // dmPrintQuality; family 15 may lower it to 300
    WORD RasterResolution;
    BOOL ResolutionSet;        // GetValidResolutionFlagCtx changed Resolution
    BOOL RasterResolutionSet;  // ... and RasterResolution
    const WCHAR* SolvaneFile;  // family 15: the print setting file (read only when its resolution is asked)
    size_t cchSolvaneFile;
};

// Fills the context from an NT-layout record's public part and private part with the model's row.
void FillFilterContext(FILTERCTX* c, const DEVMODEW* pub, const DRIVEREXTRA* pdx, const DEVICE_INFO* row);
// Writes GetValidResolutionFlagCtx's results back into an NT-layout record.
void StoreFilterResults(const FILTERCTX* c, DEVMODEW* pub, DRIVEREXTRA* pdx);
DWORD GetValidFormFlagCtx(const FILTERCTX* c);
DWORD GetValidResolutionFlagCtx(FILTERCTX* c);
LONG GetValidCopyFlagCtx(const FILTERCTX* c);
BOOL IsNotRotatePaperSizeCtx(const FILTERCTX* c);
// GetValidCopyFlag of an NT-layout record with the model's row given.
LONG GetValidCopyFlagRow(const DRIVERDEVMODE* pdm, const DEVICE_INFO* row);

// The paper class of the record, in the high 16 bits.
DWORD GetValidFormFlag(const DRIVERDEVMODE* pdm);
// The resolution class of the record; sets RasterResolution on families 15
// and 19, and may lower dmPrintQuality to 300 on family 15.
DWORD GetValidResolutionFlag(DRIVERDEVMODE* pdm);
// 1 copies settable, 0 or 2 not settable, -1 not decided by the model.
LONG GetValidCopyFlag(const DRIVERDEVMODE* pdm);
// TRUE when the paper must keep its orientation.
BOOL IsNotRotatePaperSize(const DRIVERDEVMODE* pdm);
// Default colour of pens 1-10, 0 for any other pen.
COLORREF GetDefaultColor(ULONG pen);
