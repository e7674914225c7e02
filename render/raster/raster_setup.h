// Raster set-up of a surface: output rotation, raster row and band geometry
// within the band memory budget, and the band, line and table buffers.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

#define KV_BAND_MEMORY_DEFAULT 2097152u  // 2 MB for RasterUseMem 1 or outside 2-6
#define KV_RASTER_ALIGN 16               // row widths and band heights are multiples of this
#define KV_BAND_ROWS_MIN 16              // smallest band
#define KV_CONVERT_TABLE_SIZE 41472      // 9 x 9 x 256 16-bit entries
#define KV_RASTER_BUFFER_MAX 0x40000000  // largest single raster buffer (1 GB)

// Sets up the raster state of the surface; FALSE (all raster memory released) on failure.
BOOL InitializeRaster(PDEV* pdev);
// Takes every buffer the job needs; FALSE at the first refusal.
BOOL AllocRasterMemory(PDEV* pdev);
// Releases every raster buffer still held, in a fixed order.
void FreeRasterMemory(PDEV* pdev);
// The low 32 bits of a x b.
LONG lMul(LONG a, LONG b);
// a / b truncated toward zero; 0 for a divisor of 0.
LONG lDiv(LONG a, LONG b);
