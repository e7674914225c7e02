// Default settings: SetDefaultDevMode builds a whole record for a model,
// get_defaults fills one of the eight setting groups (the pages reset one page
// with it), bNotIccFileSetDefault falls back to the plotter's own quality when
// the print setting file cannot be used.
#pragma once
#include "lib/devmode.h"
#include "lib/modeldb.h"
#include "lib/ppdobj.h"

// Setting groups of get_defaults.
#define DEFGROUP_PAPER 0
#define DEFGROUP_OPTIONS 1
#define DEFGROUP_PENS 2
#define DEFGROUP_LINETYPES 3
#define DEFGROUP_GRAPHICS 4
#define DEFGROUP_COLOR 5
#define DEFGROUP_TONECURVE 6
#define DEFGROUP_CUTLINE 7
#define DEFGROUP_LAST 7

#define KV_DEFAULT_PENS 8             // pens numbered by the defaults
#define KV_DEFAULT_PEN_WIDTH 30       // 0.01 mm
#define KV_DEFAULT_SCALE 100          // percent
#define KV_DEFAULT_TTRESOLUTION 20    // TrueType raster resolution
#define KV_DEFAULT_PAPER_WIDTH 2100   // 0.1 mm (A4)
#define KV_DEFAULT_PAPER_LENGTH 2970  // 0.1 mm (A4)
#define KV_DEFAULT_COLOR_RANGE 64
#define KV_DEFAULT_COLOR_VALUE 50  // each of the six colour adjustments

// Builds the default record for the model; the device name may be null. TRUE.
// (defaultrecord.cpp: the builds that carry the model object.)
BOOL SetDefaultDevMode(DRIVERDEVMODE* pdm, PCWSTR pwstrDeviceName, const PPDDATA* pPpd);

// Fills one setting group; the path (the model object's data-file name) is
// read by group 5 only; a group above 7 does nothing.
void get_defaults(DRIVERDEVMODE* pdm, INT group, PCWSTR pwstrPath);
// The same with the model's row given instead of looked up by ModelIndex (the
// 16-bit build runs the groups on an NT-layout record of its own model list).
void get_defaults_row(DRIVERDEVMODE* pdm, INT group, PCWSTR pwstrPath, const DEVICE_INFO* row);

// Families 15 and 19: falls back when the print setting file cannot be used; TRUE.
// Other families: FALSE, nothing changed.
BOOL bNotIccFileSetDefault(DRIVERDEVMODE* pdm);

// The default print setting file: the directory of the path (everything
// before its last backslash, or the whole path without one) and the file name
// ("\\STM.TBU") into a MAX_PATH field; FALSE, the field empty, when it does not fit.
BOOL BuildDefaultFilePath(PWSTR pwstrOut, PCWSTR pwstrPath, PCWSTR pwstrFile);

// Default codes of single settings, as the groups set them.
WORD DefaultPaperSource(DWORD family);
WORD DefaultPaperMargin(DWORD family);
WORD DefaultPrintMethod(DWORD family);
WORD DefaultCompression(DWORD family, DWORD optionFlags);
WORD DefaultDithering(DWORD family);
WORD DefaultDriverUses(DWORD family);
WORD DefaultColorAdjustMode(DWORD family);
WORD DefaultInkType(PCWSTR pwstrModelName);
