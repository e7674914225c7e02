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
