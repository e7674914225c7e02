// The band flow's entries into the raster page output. The raster back end
// writes through its context's writer; here that writer is the PDEV's output
// channel, so failed writes stay sticky as for every other byte of the job.
#include "render/rasterpage.h"

#include "render/output.h"
#include "render/pdev.h"
#include "render/raster/diffusion.h"
#include "render/raster/pageout.h"
#include "render/raster/planeout.h"
#include "render/raster/raster_nt.h"

// The raster back end's byte writer: the output channel.
static BOOL bWriteJob(void* pvPdev, const void* pv, ULONG cb) { return pswrite((PDEV*)pvPdev, pv, cb); }

static void vContext(PDEV* pdev, RASTERCTX* ctx) { FillRasterCtx(pdev, ctx, bWriteJob, pdev); }

void PlotStartRaster(PDEV* pdev)
{
    RASTERCTX ctx;
    vContext(pdev, &ctx);
    PlotStartRasterNT(pdev, &ctx);
}

void PlotWhiteData(PDEV* pdev, LONG iBand)
{
    RASTERCTX ctx;
    vContext(pdev, &ctx);
    PlotWhiteData(&ctx, BandRowsAt(pdev, iBand));
}

void PlotDump(PDEV* pdev)
{
    RASTERCTX ctx;
    vContext(pdev, &ctx);
    PlotDump(&ctx, PlotRGB, PlotMirrorRGB, pdev);
}

void PlotEndRaster(PDEV* pdev)
{
    RASTERCTX ctx;
    vContext(pdev, &ctx);
    PlotEndRaster(&ctx);
}

void InitializeErrorStatus(PDEV* pdev)
{
    RASTERCTX ctx;
    vContext(pdev, &ctx);
    InitializeErrorStatus(&ctx);
}
