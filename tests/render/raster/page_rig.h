// Test rig of the raster page output: a device record in plain memory with
// the raster set-up of one job, its context record filled as the NT side
// fills it but with a writer that keeps the job's bytes, bands made smaller
// than the memory budget gives so that pages have several bands with
// remainder strips, a band walk by the band flow's table, and a page picture
// painted into each band.
#pragma once
#include <functional>
#include <string>

#include "render/pdev.h"
#include "render/raster/rasterctx.h"

struct RigJob {
    DWORD family = 14;  // native form, the raster angle is Rotate itself
    ULONG flags = 0;    // OptionFlags besides Raster
    WORD compression = 0;
    WORD rotate = 0;
    WORD uses = 1;       // CAD/text
    WORD dithering = 1;  // bit planes
    WORD method = 1;     // monochrome
    WORD adjust = 3;     // ColorAdjustMode
    WORD mirror = 0;
    LONG cxPage = 37, cyPage = 50;
    LONG bandLines = 0;  // band lines of the turned strip or rows of a band; 0 keeps the set-up's
    SHORT dpi = 300;
};

struct PageRig {
    PDEV* pdev = nullptr;
    RASTERCTX ctx;
    std::string out;  // every byte written
    ULONG cWrites = 0;
};

// Sets the job up (InitializeRaster, then the smaller bands); false when the set-up fails.
bool OpenRig(PageRig* rig, const RigJob& job);
// Releases the raster memory and the record.
void CloseRig(PageRig* rig);
// Fills the context from the record again (after the band or a field changed).
void RigContext(PageRig* rig);

// Sets band i the way the band flow does (rectangle, band memory cleared to
// white) and refills the context; false past the page.
bool RigBand(PageRig* rig, LONG i);

// Page picture of the tests: ink of plane p at page raster dot (x, y).
typedef std::function<bool(int p, LONG x, LONG y)> PagePicture;
// Paints the picture into the current band's bit planes (bit set = ink) or
// byte planes (ink bytes 0, white 255).
void PaintBand(PageRig* rig, const PagePicture& ink);
// Paints the colour band: pixel (x, y) gets colour(x, y) (0x00BBGGRR with
// the kind in the top byte; kind 0 for white).
void PaintRgbBand(PageRig* rig, const std::function<ULONG(LONG x, LONG y)>& colour);

// Walks every band of the page: RigBand, paint, then the plane writer through PlotDump.
void PlotWholePage(PageRig* rig, const std::function<void(PageRig*)>& paint);

// An asymmetric picture: a thick "F" near the page corner, a diagonal and noise.
bool AsymmetricInk(int p, LONG x, LONG y);

// Bit x of a packed row.
inline int RowBit(const std::string& row, LONG x)
{
    return ((unsigned char)row[(size_t)(x >> 3)] >> (7 - (x & 7))) & 1;
}
