// The device record PDEV of the rendering driver: one per device context,
// shared by the rendering core and the raster engine. It begins with a tag
// word, holds the job's settings, the graphic state, the output channel and
// repeats the tag right after the output buffer to catch overruns; the band and
// raster state, the hatch tables and the colour-file state follow.
#pragma once
#include <cstddef>

#include "lib/devmode.h"
#include "lib/ppdobj.h"
#include "lib/printerprops.h"
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"
#include "render/cgs.h"

#define PDEV_SIGNATURE 0x4B564444u  // both tag words ("DDVK" in memory)
#define PS_BUFFER_SIZE 4096         // output buffer of the channel

// flState bits.
#define FS_HEADERSENT 0x00000001u     // the job's first page header has gone out
#define FS_DOCSTARTED 0x00000002u     // DrvStartDoc seen
#define FS_OUTPUTFAILED 0x00000004u   // a spooler write failed (sticky)
#define FS_PASSTHROUGH 0x00000008u    // raw data were passed through
#define FS_PAGESTARTED 0x00000010u    // DrvStartPage seen, page not ended
#define FS_RESETJOB 0x00000020u       // job continues on a reset device record
#define FS_VECTORPASS 0x00000100u     // vector pass
#define FS_RASTERPASS 0x00000200u     // raster pass
#define FS_RASTERMET 0x00000400u      // raster output met in this page
#define FS_SRCROWORDER 0x00001000u    // source row-order flag
#define FS_ROPSRCDEST 0x00002000u     // source combined with the destination
#define FS_ROPSRCINVERT 0x00004000u   // source inverted
#define FS_RASTERFIRST 0x00008000u    // job in raster-only or raster-first mode
#define FS_ROPBACKGROUND 0x00010000u  // background half of the ROP is not a plain one
#define FS_ROPFOREGROUND 0x00020000u  // foreground half of the ROP is not a plain one
#define FS_MASKROWORDER 0x00040000u   // mask row-order flag
#define FS_RASTERSTARTED 0x00080000u  // raster data of the page started
#define FS_CUTLINEMET 0x00100000u     // cut line met in the print pass

#define RASTER_PLANES 4    // K, C, M, Y
#define HATCH_BUILTIN 6    // built-in hatch slots 0-5
#define HATCH_USER_MAX 32  // user hatch records
#define HATCH_SLOTS (HATCH_BUILTIN + HATCH_USER_MAX)
#define HATCH_PATTERN_BYTES 32
#define PLOTMODE_NAME_SIZE 8

struct PDEVHEAP;  // the device's private heap (render/pdevheap.h)

// One hatch slot: a built-in pattern or a user record of the hatching file.
struct HATCHSLOT {
    SHORT sStyle;                         // hatch style 0-5, 6 = matches no brush
    BYTE bAnyColor;                       // applies to a brush of any colour
    BYTE bKeepColor;                      // the brush keeps its colour
    ULONG ulColor;                        // colour the brush must have, 0x00RRGGBB
    ULONG ulNewColor;                     // replacement colour, 0x00RRGGBB
    BYTE abPattern[HATCH_PATTERN_BYTES];  // 16 rows of 2 bytes, MSB leftmost
};

struct PDEV {
    DWORD dwSignature;
    DRIVERDEVMODE dm;  // the job's settings after the merge
    PrinterProperties* pPrinterProperties;
    HANDLE hDriverModule;  // own file, loaded for the record's life
    PDEVHEAP* pHeap;
    HANDLE hPrinter;
    WCHAR* pwszDocName;  // heap copy of the document name, or null
    LONG lResolution;    // dmPrintQuality after the merge
    LONG lCopies;
    HDEV hdev;
    HSURF hsurf;
    HPALETTE hpal;
    PPDDATA* pPpd;  // the model object
    CGS cgs;
    ULONG flState;       // FS_* bits
    RECTL rclPrintable;  // 0.1 mm, paper-corner origin, y up (bottom >= top)
    SIZEL sizlPaper;     // paper width and length, 0.1 mm
    ULONG cPage;

    // Output channel.
    ULONG cjBuffer;  // buffer size (PS_BUFFER_SIZE)
    BYTE* pbNext;    // next free byte of abBuffer
    ULONG cjHeld;    // bytes held in abBuffer
    BYTE abBuffer[PS_BUFFER_SIZE];
    DWORD dwSignatureEnd;

    // Band and raster state.
    SHORT iBand;                       // current band, from 0
    LONG cxSurface, cySurface;         // device surface in dots
    LONG cxRaster, cyRaster;           // output row length and row count after rotation
    LONG cRowsSent;                    // raster rows written for the page
    SHORT sRasterRotation;             // 0, 90, 180 or 270
    LONG cxBand, cyBand;               // band bitmap in pixels
    LONG cjBandRow;                    // row pitch of one plane (bytes, or pixels of the colour band)
    LONG cjPlane;                      // cjBandRow x cyBand
    BYTE* pjPlane[RASTER_PLANES];      // band planes K, C, M, Y
    ULONG* pulRgbBand;                 // colour band (photo/CG use)
    SHORT* pErrorLine[RASTER_PLANES];  // error-diffusion lines K, C, M, Y
    BYTE* pRotateRow[RASTER_PLANES];   // turned bit-plane rows K, C, M, Y
    BYTE* pRowBuffer;                  // output row buffer
    BYTE* pCompressBuffer;             // PackBits / Group 4 output
    BYTE* pColorTableFile;             // colour table file image while tables are built
    BYTE DitherMatrix[16][16];
    BYTE ToneTable[RASTER_PLANES][256];
    USHORT BlackTable[RASTER_PLANES][256];
    USHORT BlackPoint[RASTER_PLANES];
    SHORT cPlanes;        // 4 colour, 1 monochrome
    RECTL rclBand;        // current band in page raster dots
    RECTL rclBandStroke;  // band grown across the band direction
    SHORT RasterScale;    // percent
    SHORT RasterDpi;
    LONG cxPageRaster, cyPageRaster;  // page in raster dots

    // Hatch tables.
    SHORT sHatchWidth, sHatchHeight;  // user pattern size (16 x 16 without user patterns)
    LONG cUserHatch;                  // user records loaded
    HATCHSLOT HatchSlot[HATCH_SLOTS];

    POINTL ptlOriginOffset;  // OffsetPoint of the job, 0.1 mm

    USHORT* pConvertTable[RASTER_PLANES];  // RGB-to-ink tables, 9 x 9 x 256 entries each
    BOOL bColorTablesMade;                 // MakeColorTable filled the conversion tables
    // Group 4 coder state.
    ULONG* pMmrLine[2];  // changing-element buffers
    ULONG* pMmrReference;
    ULONG* pMmrCoding;
    BYTE jMmrPending;  // partly filled output byte
    LONG cMmrBits;     // bits used in jMmrPending
    USHORT* pIccClut;  // ICC work copies while the tables are built
    USHORT* pIccOutputCurves;
    USHORT* pIccInputCurves;
    ULONG PrintModeOffset, PrintModeTextSize, PrintModeDataSize;
    RECTL rclStyleBand;  // band extent for the styled-line painter
    USHORT PlotModePass, PlotModeDirection;
    CHAR PlotModeName[PLOTMODE_NAME_SIZE];
    USHORT PlotModeValue;
    DWORD dwWriteError;  // error of the spooler write that failed (with FS_OUTPUTFAILED)
};

static_assert(offsetof(PDEV, dwSignature) == 0, "first tag at offset 0");
static_assert(offsetof(PDEV, dm) == 4, "settings record at offset 4");
static_assert(offsetof(PDEV, dwSignatureEnd) == offsetof(PDEV, abBuffer) + PS_BUFFER_SIZE,
              "second tag right after the output buffer");

// TRUE when the pointer is a device record with both tags intact.
BOOL bValidatePDEV(const PDEV* pdev);
