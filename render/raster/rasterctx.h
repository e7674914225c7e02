// The context record of the raster back end shared by the NT and 16-bit
// drivers: plain values of the job and the page, the raster buffers, pointers
// to the counters that live in the driver's own device record, and one byte
// writer. Each driver fills it from its own records in one place; the row
// encoders, the band rotation, the error diffusion and the row writers built
// on them read nothing else. Only base types: no device record, no engine.
#pragma once
#include "platform/nt/windef.h"

#define RASTER_PLANES_MAX 4          // K, C, M, Y
#define RASTER_SLOT_ALIGN 16         // row-buffer slots: cxRaster rounded up to this many bytes
#define RASTER_DITHER_DIFFUSION 257  // Dithering value of error diffusion (NT value code)
#define RASTER_USES_CAD 1            // DriverUses of CAD/text use (ink planes); 0 is photo/CG

// Stream forms, chosen by the flags in this order: binary, RTL, TIFF, native.
#define RASTER_FORM_BINARY 0  // binary raster packet
#define RASTER_FORM_RTL 1     // PCL/RTL raster escapes
#define RASTER_FORM_TIFF 2    // TIFF header and directory
#define RASTER_FORM_NATIVE 3  // native raster header

// Option bits of the context (its own positions; each driver maps its
// OptionFlags layout onto them).
#define RCF_BINARY 0x0001u        // native binary form
#define RCF_HPGL2 0x0002u         // HP-GL/2, raster as RTL escapes
#define RCF_TIFF 0x0004u          // TiffOutput
#define RCF_VECTORRASTER 0x0008u  // vector pass first on the page
#define RCF_FEED 0x0010u          // Feed
#define RCF_LONGPLOT 0x0020u      // LongPlot
#define RCF_RASTER 0x0040u        // raster-only output method
#define RCF_PAPERCUT 0x0080u      // PaperCut

// Writes cb bytes to the job; FALSE once output has failed (NT: pswrite;
// 16-bit: its spool writer). pvWriter is handed back unchanged.
typedef BOOL (*RASTERWRITE)(void* pvWriter, const void* pv, ULONG cb);

struct RASTERCTX {
    // Job settings.
    WORD wCompression;  // row code 1-7 (others: raw rows)
    WORD wFamily;       // DeviceFamily 0-22
    ULONG flOptions;    // RCF_* bits
    WORD DriverUses;    // 1 CAD/text, 0 photo/CG
    WORD Dithering;     // NT value codes: 1, 2, 3, 257 (error diffusion)
    WORD PrintMethod;   // 0 colour, otherwise monochrome
    WORD Mirror;        // 0 none, 1 X, 2 Y
    WORD OutputMode;    // 1 print only
    DWORD SaveMedia;
    ULONG cPage;  // page number, from 1

    // Page raster, after rotation.
    LONG cxRaster;          // dots per raster row
    LONG cyRaster;          // rows of the page raster
    SHORT cPlanes;          // 4 colour, 1 monochrome
    SHORT sRasterRotation;  // 0, 90, 180 or 270
    SHORT RasterDpi;

    // Band being written (filled for the plane writers).
    BYTE* pjPlane[RASTER_PLANES_MAX];  // band planes K, C, M, Y
    LONG cjBandRow;                    // bytes (bit planes) or pixels of one band line
    RECTL rclBand;                     // the band in page raster dots

    // Buffers (sizes in bytes).
    BYTE* pRowBuffer;  // output row buffer, in slots (RasterSlot)
    ULONG cjRowBuffer;
    BYTE* pCompressBuffer;  // PackBits / Group 4 output of one row
    ULONG cjCompressBuffer;
    BYTE* pRotateRow[RASTER_PLANES_MAX];   // turned bit rows of each plane
    SHORT* pErrorLine[RASTER_PLANES_MAX];  // error lines of each plane, (cxRaster + 7) / 8 * 8 + 16 entries
    ULONG* pMmrLine[2];                    // Group 4 changing-element buffers
    ULONG cjMmrLine;                       // bytes of each

    // Counters kept in the driver's device record.
    LONG* pcRowsSent;        // rows counted for the page's start and end marks
    LONG* pcBlankRows;       // blank rows held back for one skip escape
    ULONG** ppMmrReference;  // Group 4 reference line
    ULONG** ppMmrCoding;     // Group 4 coding line
    BYTE* pjMmrPending;      // Group 4 partly filled output byte
    LONG* pcMmrBits;         // bits used in it, 0-7
    LONG* plRandSeed;        // error-diffusion generator (15 bits)
    LONG* pcRandSteps;       // its step counter

    // The byte writer.
    RASTERWRITE pfnWrite;
    void* pvWriter;
};

// The stream form the option bits choose.
inline int RasterForm(const RASTERCTX* ctx)
{
    if (ctx->flOptions & RCF_BINARY) return RASTER_FORM_BINARY;
    if (ctx->flOptions & RCF_HPGL2) return RASTER_FORM_RTL;
    if (ctx->flOptions & RCF_TIFF) return RASTER_FORM_TIFF;
    return RASTER_FORM_NATIVE;
}

// Bytes of one row-buffer slot: cxRaster rounded up to a multiple of 16.
inline LONG RasterSlot(const RASTERCTX* ctx)
{
    return (LONG)(((int64_t)ctx->cxRaster + RASTER_SLOT_ALIGN - 1) / RASTER_SLOT_ALIGN * RASTER_SLOT_ALIGN);
}

// Bytes of one 1-bit raster row: (cxRaster + 7) / 8.
inline LONG RasterRowBytes(const RASTERCTX* ctx) { return (LONG)(((int64_t)ctx->cxRaster + 7) / 8); }
