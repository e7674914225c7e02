// CONTROL through the job harness with the raster and command-generator
// stand-ins: the band rectangles, the page and band machine of the four
// modes, the escapes' answers, the spool channel's failures and the
// allocation failures of a job.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lib/filters16.h"
#include "platform/win16/memory16.h"
#include "platform/win16/spool16.h"
#include "tests/win16/driver/driver_support.h"

namespace {

// ---- SetBandRect ----

std::unique_ptr<PDEVICE> BandDevice(INT16 rotation)
{
    // A page of 1000 x 700 dots at scale 100, so scaled and unscaled sizes agree. The band is 256
    // dots deep along the page's height, or along its width when the page is turned by 90 or 270
    // degrees; the test's bands are then columns instead of rows.
    auto p = std::make_unique<PDEVICE>();
    std::memset(p.get(), 0, sizeof(PDEVICE));
    p->Tag = PDEVICE_TAG;
    p->dm = Defaults16Of(0);
    p->dm.dmPublic.dmPrintQuality = 300;
    p->Rotation = rotation;
    p->ScaledWidth = p->PageWidthDots = 1000;
    p->ScaledLength = p->PageLengthDots = 700;
    p->Scale = 100;
    p->Band.bmWidth = rotation == 90 || rotation == 270 ? 256 : 1000;
    p->Band.bmHeight = rotation == 90 || rotation == 270 ? 1000 : 256;
    return p;
}

struct Rect {
    LONG l, t, r, b;
};

// Rotations 0 and 270 go through the page forwards, 180 and 90 backwards: the first of three bands
// then starts at 2 x 256 = 512. A band is cut at the page edge, so the one from 512 ends at 700
// where bands are rows, while the columns keep their full 256 dots up to 768 because the page is
// 1000 wide. Both the record's BandRect and the caller's rectangle must carry the result.
TEST(SetBandRect16, BandsOfAPageByRotation)
{
    struct Case {
        INT16 rotation;
        Rect bands[3];
    } cases[] = {
        {0, {{0, 0, 1000, 256}, {0, 256, 1000, 512}, {0, 512, 1000, 700}}},
        {180, {{0, 512, 1000, 700}, {0, 256, 1000, 512}, {0, 0, 1000, 256}}},
        {270, {{0, 0, 256, 700}, {256, 0, 512, 700}, {512, 0, 768, 700}}},
        {90, {{512, 0, 768, 700}, {256, 0, 512, 700}, {0, 0, 256, 700}}},
    };
    for (const Case& c : cases) {
        auto p = BandDevice(c.rotation);
        if (c.rotation == 90 || c.rotation == 270) p->ScaledWidth = p->PageWidthDots = 1000;
        // SetBandRect counts bands from 0, whereas BandIndex in the job tests below starts at 1.
        for (LONG i = 0; i < 3; i++) {
            RECT16 r;
            SetBandRect(p.get(), &r, i, 3);
            const Rect& w = c.bands[i];
            EXPECT_EQ(p->BandRect.left, w.l) << c.rotation << " band " << i;
            EXPECT_EQ(p->BandRect.top, w.t) << c.rotation << " band " << i;
            EXPECT_EQ(p->BandRect.right, w.r) << c.rotation << " band " << i;
            EXPECT_EQ(p->BandRect.bottom, w.b) << c.rotation << " band " << i;
            EXPECT_EQ(p->BandOriginX, w.l);
            EXPECT_EQ(p->BandOriginY, w.t);
            EXPECT_EQ(r.left, w.l);
            EXPECT_EQ(r.bottom, w.b);
        }
    }
}

TEST(SetBandRect16, OverlapScaleAndClearedBuffers)
{
    auto p = BandDevice(0);
    p->PageFlags = PF_RasterJob;
    RECT16 r;
    SetBandRect(p.get(), &r, 1, 3);
    EXPECT_EQ(r.left, 0);
    // The overlap widens the band on both sides: 256 - 59 = 197 at the top and 512 + 59 = 571 at
    // the bottom.
    EXPECT_EQ(r.top, 197);  // an overlap of 59 dots at 300 dpi
    EXPECT_EQ(r.right, 1000);
    EXPECT_EQ(r.bottom, 571);
    EXPECT_EQ(p->BandRectUnscaled.top, 196);  // (197 x 100 - 100) / 100
    // The unscaled rectangle is one dot larger at the bottom as well, 572 for 571.
    EXPECT_EQ(p->BandRectUnscaled.bottom, 572);
    // a scale other than 100: GDI replays the whole unscaled page in every band
    p->Scale = 200;
    // At scale 200 the 1000 x 700 page covers 2000 x 1400 dots, and the rectangle handed back is
    // the page in its unscaled size.
    p->ScaledWidth = 2000;
    p->ScaledLength = 1400;
    SetBandRect(p.get(), &r, 1, 6);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1000);
    EXPECT_EQ(r.bottom, 700);
    // the band buffers: CAD/TEXT planes 0 (0xFF with error diffusion), PHOTO/CG planes 0-2 0xFF and plane 3 0
    std::vector<BYTE> planes[4];
    p->BandSize = 64;
    for (int i = 0; i < 4; i++) {
        // 0x5A is neither of the two fill values, so a plane that still holds it was not touched.
        // That is how the case with one plane shows that PlaneCount limits the clearing.
        planes[i].assign(64, 0x5A);
        p->BandPlanes[i] = planes[i].data();
    }
    struct Case {
        WORD uses, dither;
        INT16 planeCount;
        BYTE want[4];
    } cases[] = {
        {USES16_CAD, DITHER16_FINE, 4, {0, 0, 0, 0}},
        {USES16_CAD, DITHER16_DIFFUSION, 1, {0xFF, 0x5A, 0x5A, 0x5A}},
        {USES16_PHOTO, DITHER16_DIFFUSION, 4, {0xFF, 0xFF, 0xFF, 0}},
    };
    for (const Case& c : cases) {
        // Refilling with the same size keeps each vector's storage where it is, so the pointers in
        // BandPlanes stay valid.
        for (auto& pl : planes) pl.assign(64, 0x5A);
        p->dm.dmExtra.DriverUses = c.uses;
        p->dm.dmExtra.Dithering = c.dither;
        p->PlaneCount = c.planeCount;
        SetBandRect(p.get(), &r, 0, 1);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(planes[i][0], c.want[i]) << c.uses << " plane " << i;
            // The last byte is checked as well as the first, so a fill shorter than BandSize is
            // noticed.
            EXPECT_EQ(planes[i][63], c.want[i]) << c.uses << " plane " << i;
        }
    }
    // The buffers belong to the local vectors, so the record must let go of them before it is
    // destroyed.
    for (int i = 0; i < 4; i++) p->BandPlanes[i] = nullptr;
}

// ---- the machine through the harness ----

// What the inspector does: mark the page drawn in some bands, or defer vector output.
struct Script {
    std::vector<INT16> rasterInBands;  // BandIndex values during which raster output is "drawn"
    // BandIndex of the band in which vector output is put off; 0 turns this off.
    INT16 deferInBand = 0;
    bool plotDataInFirstBand = false;
    // Total number of bands to force on the page, counting the vector band where the mode has one;
    // 0 keeps what ENABLE worked out.
    INT16 forceBandCount = 0;
    // This and the two vectors after it get one entry per band, in the order the bands were handed
    // out, so the same index describes the same band in all three.
    std::vector<RECT16> bands;
    std::vector<POINT16> origins;
    std::vector<INT16> bandCounts;
};

// The harness calls this at several points of a job. After ENABLE it can resize the bands; at each
// band it records what the driver handed out and then sets the page flags that real drawing would
// have set. The driver sees those flags at its next NEXTBAND, so a script steers the page machine
// without any drawing.
void Inspect(void* ctx, UINT16 at, void* pv, const RECT16* rect)
{
    Script* s = (Script*)ctx;
    PDEVICE* p = (PDEVICE*)pv;
    if (at == KVW16_AT_ENABLED && s->forceBandCount) {
        // bands of the page length divided by the raster band count (the vector band comes on top)
        const INT16 vector = (p->dm.dmExtra.OptionFlags & (OF_VectorRaster | OF_RasterVector)) ? 1 : 0;
        // Rounds up so that the raster bands cover the whole page: 1000 rows with a forced count
        // of 4 and a vector band give (1000 + 4 - 1 - 1) / 3 = 334. The divisor is the number of
        // raster bands, so a forced count has to be larger than the vector band's share.
        const LONG rows = (p->PageAlong + s->forceBandCount - vector - 1) / (s->forceBandCount - vector);
        // Has to match the direction in which SetBandRect steps: the width for pages turned by 90
        // or 270 degrees, otherwise the height.
        if (p->Rotation == 90 || p->Rotation == 270)
            p->Band.bmWidth = (INT16)rows;
        else
            p->Band.bmHeight = (INT16)rows;
        p->BandCount = s->forceBandCount;
    }
    // Everything below belongs to a band; the rectangle is read only from here on.
    if (at != KVW16_AT_BAND) return;
    s->bands.push_back(*rect);
    s->origins.push_back({(INT16)p->BandOriginX, (INT16)p->BandOriginY});
    s->bandCounts.push_back(p->BandIndex);
    for (INT16 b : s->rasterInBands)
        if (b == p->BandIndex) p->PageFlags |= PF_RasterMet;
    if (s->deferInBand && s->deferInBand == p->BandIndex) p->PageFlags |= PF_VectorDeferred;
    if (s->plotDataInFirstBand && p->BandIndex == 1) p->PageFlags |= PF_PlotDataStarted;
}

// Owns everything the harness's job record points to: the model name, the items of each page, the
// page array and the script. It therefore has to stay alive and in place while the job plays.
// Tests fill pageItems and script first and let Play build the record.
struct Job {
    std::string model;
    std::vector<std::vector<KVW16_ITEM>> pageItems;
    std::vector<KVW16_PAGE> pages;
    KVW16_JOB job = {};
    Script script;

    explicit Job(const std::string& m, size_t pageCount = 1) : model(m), pageItems(pageCount) {}
    // Rebuilds the page array from pageItems, so items added since the last call are picked up.
    // Only the fields named here are written; docInfo or abortDoc set through an earlier Make()
    // survive the second call inside Play.
    KVW16_JOB& Make()
    {
        pages.clear();
        for (auto& items : pageItems) pages.push_back({items.data(), (ULONG)items.size()});
        job.device = model.c_str();
        job.port = "LPT1:";
        job.docName = "Drawing";
        job.pages = pages.data();
        job.pageCount = (ULONG)pages.size();
        job.inspect = Inspect;
        job.inspectCtx = &script;
        return job;
    }
};

// Only the pointers are stored, so the caller's input and output buffers must last until the job
// has been played.
KVW16_ITEM Escape(INT16 escape, void* in, void* out = nullptr)
{
    KVW16_ITEM it = {};
    it.kind = KVW16_ITEM_ESCAPE;
    it.escape = escape;
    it.in = in;
    it.out = out;
    return it;
}

// Plays a job through the static driver with the printer set up for the record.
KVW16_RUN Play(Job& j, const DRIVERDEVMODE16* settings = nullptr)
{
    // The order matters: the settings go to a printer that has to be installed first. With no
    // settings given, the job runs on what InstallPrinter16 set up.
    KVW16_DRIVER d = AttachStaticDriver();
    InstallPrinter16(j.model.c_str());
    if (settings) StoreSettings16(*settings);
    KVW16_RUN run;
    EXPECT_TRUE(KvW16PlayJob(&d, &j.Make(), &run));
    KvW16UnloadDriver(&d);
    return run;
}

std::vector<KVW16_SPOOLCALL> SpoolLog()
{
    std::vector<KVW16_SPOOLCALL> log(KvW16SpoolLogCount());
    for (size_t i = 0; i < log.size(); i++) KvW16SpoolLogEntry((LONG)i, &log[i]);
    return log;
}

DRIVERDEVMODE16 RasterSettings(DWORD family = FAMILY_INKJET)
{
    const DWORD row = RowOfFamily(family);
    DRIVERDEVMODE16 dm = Defaults16Of(row);
    return dm;
}

TEST(Control16, VectorPageIsOneWholePageBand)
{
    Job j("Korvanta Plotter");
    KVW16_RUN run = Play(j);
    EXPECT_TRUE(run.completed);
    EXPECT_EQ(run.gdiInfo.dpRaster & RC_BANDING, 0) << "a vector page ends with NEWFRAME";
    // a cutter-pen model bands: the page twice, then the empty rectangle
    DRIVERDEVMODE16 dm = Defaults16Of(0);
    // The two flags together stand for a cutter pen that exists and is in use; they alone turn
    // this vector model into a banding one.
    dm.dmExtra.OptionFlags |= OF_CutterPenSet | OF_CutterPenAvailable;
    Job c("Korvanta Plotter");
    run = Play(c, &dm);
    EXPECT_EQ(run.bands, 2u);
    ASSERT_EQ(c.script.bands.size(), 2u);
    EXPECT_EQ(c.script.bands[0].left, 0);
    EXPECT_EQ(c.script.bands[0].top, 0);
    EXPECT_EQ(c.script.bands[0].right, 2720);
    EXPECT_EQ(c.script.bands[0].bottom, 1800);
    EXPECT_EQ(c.script.bands[1].right, 2720);
}

TEST(Control16, RasterPageDrawnOnlyInItsThirdBand)
{
    DRIVERDEVMODE16 dm = RasterSettings();
    Job j(dm.dmPublic.dmDeviceName);
    j.script.forceBandCount = 3;
    // Nothing is drawn in the first two bands, so raster output starts late, in band 3. The trace
    // shows how that is made up for: the two bands passed over are sent as white ones first, then
    // the third is dumped, and the rows on paper still line up.
    j.script.rasterInBands = {3};
    KVW16_RUN run = Play(j, &dm);
    EXPECT_EQ(run.bands, 3u);
    EXPECT_EQ(JobTrace16Text(JT_RASTER_OUTPUT), "start white0 white1 dump end");
    EXPECT_EQ(JobTrace16Text(JT_COMMANDS), "startdoc sendpage enddoc") << "the page end marks the layout due";
}

TEST(Control16, VectorRasterPages)
{
    DRIVERDEVMODE16 dm = Defaults16Of(0);
    dm.dmExtra.OptionFlags |= OF_VectorRaster;
    Job none("Korvanta Plotter");
    // The vector band comes first in this mode. Unless raster output was met during it, there is
    // nothing to replay and the raster pass is left out.
    KVW16_RUN run = Play(none, &dm);
    EXPECT_EQ(run.bands, 1u) << "without raster output the page ends after its vector band";
    EXPECT_EQ(JobTrace16Text(JT_RASTER_OUTPUT), "");

    Job drawn("Korvanta Plotter");
    // Band 1 is the vector band; meeting raster output there is what calls for the raster pass.
    // The forced 4 bands leave three for it, hence three dumps.
    drawn.script.rasterInBands = {1};
    drawn.script.forceBandCount = 4;  // the vector band and three raster bands
    run = Play(drawn, &dm);
    EXPECT_EQ(run.bands, 4u);
    // the raster starts on entering the raster pass: no white bands
    EXPECT_EQ(JobTrace16Text(JT_RASTER_OUTPUT), "start dump dump dump end");
}

TEST(Control16, RasterVectorDeferredVectorBandIsTheWholePage)
{
    DRIVERDEVMODE16 dm = RasterSettings(FAMILY_PRINTCUT20);
    ASSERT_TRUE(dm.dmExtra.OptionFlags & OF_RasterVector);
    Job j(dm.dmPublic.dmDeviceName);
    j.script.forceBandCount = 3;  // two raster bands and the vector band
    j.script.rasterInBands = {1};
    // Band 2 is the last raster band. Vector output put off there makes the driver add a third
    // band, which must have its origin at 0,0 because the plotted coordinates refer to the whole
    // page and not to a strip of it.
    j.script.deferInBand = 2;
    KVW16_RUN run = Play(j, &dm);
    EXPECT_EQ(run.bands, 3u);
    ASSERT_EQ(j.script.bands.size(), 3u);
    EXPECT_EQ(j.script.origins[2].x, 0);
    EXPECT_EQ(j.script.origins[2].y, 0);
    EXPECT_EQ(j.script.bands[2].left, 0);
    EXPECT_EQ(j.script.bands[2].top, 0);
    EXPECT_GT(j.script.bands[2].right, 0);
    EXPECT_EQ(JobTrace16Text(JT_RASTER_OUTPUT), "start dump dump end");
    // without deferred output the page has only the raster bands
    Job k(dm.dmPublic.dmDeviceName);
    k.script.forceBandCount = 3;
    run = Play(k, &dm);
    // Of the forced three, the vector band is dropped because nothing was deferred.
    EXPECT_EQ(run.bands, 2u);
}

TEST(Control16, PassThroughPagesGetNoBandsAndNoJobEnd)
{
    DRIVERDEVMODE16 dm = RasterSettings();
    // The data of a PASSTHROUGH escape starts with its length as a 16-bit word, low byte first: 3,
    // 0 and then three bytes. Only those three reach the spooler.
    BYTE data[] = {3, 0, 'a', 'b', 'c'};
    Job j(dm.dmPublic.dmDeviceName, 2);
    // Sets PF_PlotDataStarted on the first page, as if plot data had already gone out. The
    // pass-through data on the second page then makes the application responsible for the rest, so
    // neither bands nor the job end are produced.
    j.script.plotDataInFirstBand = true;
    j.pageItems[1].push_back(Escape(PASSTHROUGH, data));
    KVW16_RUN run = Play(j, &dm);
    EXPECT_TRUE(run.completed);
    const ULONG firstPageBands = run.bands;
    EXPECT_GT(firstPageBands, 0u);
    // The inspector adds one entry per band, so an equal count means that it was not called for a
    // band of page two.
    EXPECT_EQ(j.script.bandCounts.size(), firstPageBands) << "the pass-through page has no bands";
    EXPECT_EQ(std::string((const char*)run.data, run.cbData), "abc");
    EXPECT_EQ(JobTrace16Text(JT_COMMANDS).find("enddoc"), std::string::npos);
    // the same job without the pass-through data ends the job
    Job k(dm.dmPublic.dmDeviceName, 2);
    k.script.plotDataInFirstBand = true;
    Play(k, &dm);
    EXPECT_NE(JobTrace16Text(JT_COMMANDS).find("enddoc"), std::string::npos);
}

TEST(Control16, TiffJobsSecondPageGetsNoBands)
{
    const DWORD row = RowOfFamily(FAMILY_TIFF);
    DRIVERDEVMODE16 dm = Defaults16Of(row);
    ASSERT_TRUE(dm.dmExtra.OptionFlags & OF_TiffOutput);
    Job j(dm.dmPublic.dmDeviceName, 2);
    // Both pages are counted, yet the bands equal those of a job with one page, as the comparison
    // at the end shows.
    KVW16_RUN run = Play(j, &dm);
    EXPECT_EQ(run.pages, 2u);
    EXPECT_EQ(j.script.bands.size(), run.bands);
    EXPECT_GT(run.bands, 0u);
    for (INT16 b : j.script.bandCounts) EXPECT_LE(b, run.bands);
    // all bands belong to the first page
    Job one(dm.dmPublic.dmDeviceName, 1);
    KVW16_RUN single = Play(one, &dm);
    EXPECT_EQ(single.bands, run.bands);
}

TEST(Control16, EscapeAnswers)
{
    KVW16_DRIVER d = AttachStaticDriver();
    InstallPrinter16("Korvanta Plotter");
    auto p = std::make_unique<PDEVICE>();
    // The record is enabled directly, without the harness, so the escapes are answered while no
    // job is open.
    ASSERT_GT(ENABLE(p.get(), 0, "Korvanta Plotter", "LPT1:", nullptr), 0);
    struct Q {
        WORD escape;
        INT16 want;
    } queries[] = {{1, 1},  {2, 1},  {3, 1},  {8, 1},   {9, 1},    {10, 1}, {11, 1}, {12, 1}, {13, 1},
                   {19, 1}, {26, 1}, {27, 1}, {128, 1}, {3073, 0}, {17, 0}, {4, 0},  {100, 0}};
    // 17 is SETCOPYCOUNT, which this model refuses; the test on copies below expects 1 for it from
    // a model that can set them.
    for (const Q& q : queries) {
        WORD e = q.escape;
        EXPECT_EQ(CONTROL(p.get(), QUERYESCSUPPORT, &e, nullptr), q.want) << q.escape;
    }
    EXPECT_EQ(CONTROL(p.get(), QUERYESCSUPPORT, nullptr, nullptr), 0);
    WORD dib = 0;
    EXPECT_EQ(CONTROL(p.get(), QUERYDIBSUPPORT, nullptr, &dib), 1);
    EXPECT_EQ(dib, 8);
    POINT16 pt;
    EXPECT_EQ(CONTROL(p.get(), GETPRINTINGOFFSET, nullptr, &pt), 1);
    EXPECT_EQ(pt.x, 125);
    EXPECT_EQ(pt.y, 230);
    EXPECT_EQ(CONTROL(p.get(), GETPHYSPAGESIZE, nullptr, &pt), 1);
    // A4 landscape is 297 x 210 mm, and 254 dots per inch are 10 per millimetre.
    EXPECT_EQ(pt.x, 2970);
    EXPECT_EQ(pt.y, 2100);
    p->dm.dmPublic.dmPrintQuality = 300;  // A4 landscape at 300 dpi
    EXPECT_EQ(CONTROL(p.get(), GETPHYSPAGESIZE, nullptr, &pt), 1);
    // The expected sizes are one dot above the rounded conversion: 2970 x 300 / 254 rounds to 3508
    // and 2100 x 300 / 254 to 2480.
    EXPECT_EQ(pt.x, 3509);
    EXPECT_EQ(pt.y, 2481);
    EXPECT_EQ(CONTROL(p.get(), GETVECTORPENSIZE, nullptr, &pt), 1);
    EXPECT_EQ(pt.x, 1);
    // copies on a model that cannot set them
    SHORT n = 5, out = 0;
    // The escape succeeds, but the count handed back is the one in force, 1, and not the 5 asked
    // for.
    EXPECT_EQ(CONTROL(p.get(), SETCOPYCOUNT, &n, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(CONTROL(p.get(), SETCOPYCOUNT, nullptr, nullptr), 1);
    // a foreign record for RESETDEVICE
    auto foreign = std::make_unique<PDEVICE>();
    // A zeroed record lacks PDEVICE_TAG. CONTROL refuses it both as the old record of a
    // RESETDEVICE and as the device itself.
    std::memset(foreign.get(), 0, sizeof(PDEVICE));
    EXPECT_EQ(CONTROL(p.get(), RESETDEVICE, foreign.get(), nullptr), 0);
    EXPECT_EQ(CONTROL(p.get(), RESETDEVICE, nullptr, nullptr), 0);
    EXPECT_EQ(CONTROL(p.get(), 999, nullptr, nullptr), 0);
    EXPECT_EQ(CONTROL(foreign.get(), NEWFRAME, nullptr, nullptr), 0) << "not a device record";
    // without a job NEXTBAND answers 0
    RECT16 r;
    EXPECT_EQ(CONTROL(p.get(), NEXTBAND, nullptr, &r), 0);
    EXPECT_EQ(CONTROL(p.get(), STARTDOC, nullptr, nullptr), 0);
    DISABLE(p.get());
    KvW16UnloadDriver(&d);
}

TEST(Control16, CopiesWhereTheyCanBeSet)
{
    DWORD row = KV16_MODEL_COUNT;
    // KV16_MODEL_COUNT serves as "not found yet", so the loop stops at the first model whose
    // copies can be set. The assertion after it keeps that marker from being used as a row.
    for (DWORD r = 0; r < KV16_MODEL_COUNT && row == KV16_MODEL_COUNT; r++) {
        DRIVERDEVMODE16 dm = Defaults16Of(r);
        if (GetValidCopyFlag16(&dm) == COPY_SETTABLE) row = r;
    }
    ASSERT_LT(row, (DWORD)KV16_MODEL_COUNT);
    KVW16_DRIVER d = AttachStaticDriver();
    InstallPrinter16(GetModelName16(row));
    auto p = std::make_unique<PDEVICE>();
    ASSERT_GT(ENABLE(p.get(), 0, GetModelName16(row), "LPT1:", nullptr), 0);
    WORD e = SETCOPYCOUNT;
    EXPECT_EQ(CONTROL(p.get(), QUERYESCSUPPORT, &e, nullptr), 1);
    struct C {
        SHORT in, out;
    } cases[] = {{0, 1}, {150, 99}, {7, 7}, {-3, 1}};
    // The count is clamped to 1 to 99, and the clamped value goes both to the caller and into the
    // record: 0 and -3 become 1, 150 becomes 99.
    for (const C& c : cases) {
        SHORT n = c.in, out = 0;
        EXPECT_EQ(CONTROL(p.get(), SETCOPYCOUNT, &n, &out), 1);
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_EQ(p->Copies, c.out);
    }
    DISABLE(p.get());
    KvW16UnloadDriver(&d);
}

TEST(Control16, PrintAndCutLongPlotContinuation)
{
    DRIVERDEVMODE16 dm = RasterSettings(FAMILY_PRINTCUT19);
    dm.dmExtra.OptionFlags |= OF16_LongPlot;
    dm.dmExtra.OutputMode = 0;
    Job j(dm.dmPublic.dmDeviceName, 2);
    KVW16_RUN run = Play(j, &dm);
    EXPECT_TRUE(run.completed);
    EXPECT_EQ(std::string((const char*)run.data, run.cbData),
              std::string("\x1B%-12345X@PJL SET PandC MODE = P&C_END\n"))
        << "39 bytes before the second page's bands";
    EXPECT_EQ(run.cbData, 39u);
}

TEST(Control16, AFailedWriteEndsTheJobAndTheBands)
{
    DRIVERDEVMODE16 dm = RasterSettings();
    BYTE data[] = {2, 0, 'x', 'y'};
    Job j(dm.dmPublic.dmDeviceName);
    for (int i = 0; i < 5; i++) j.pageItems[0].push_back(Escape(PASSTHROUGH, data));
    // Set before Play, so the steps that attach the driver and install the printer must leave the
    // spooler's state alone. Of the five pass-through items two are written, the third fails, and
    // the last two meet a closed job.
    KvW16SpoolFailWriteAt(3);
    KVW16_RUN run = Play(j, &dm);
    EXPECT_FALSE(run.completed) << "NEXTBAND answers 0";
    int ends = 0, closes = 0;
    size_t lastSpool = 0;
    const std::vector<KVW16_SPOOLCALL> log = SpoolLog();
    for (size_t i = 0; i < log.size(); i++) {
        ends += log[i].kind == KV_W16_SPOOL_ENDPAGE;
        closes += log[i].kind == KV_W16_SPOOL_CLOSE;
        if (log[i].kind == KV_W16_SPOOL_CLOSE) lastSpool = i;
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(lastSpool, log.size() - 1) << "no spool call after the job was closed";
    EXPECT_EQ(std::string((const char*)run.data, run.cbData), "xyxy");
}

TEST(Control16, OpenJobFailuresAndTheOutputName)
{
    DRIVERDEVMODE16 dm = RasterSettings();
    for (HPJOB16 v : {(HPJOB16)0, (HPJOB16)-2}) {
        // Each value has to come back from STARTDOC as it is. The raster memory is set up before
        // the job is opened, so a refused open must also release it.
        KvW16SpoolSetOpenResult(TRUE, v);
        Job j(dm.dmPublic.dmDeviceName);
        KVW16_RUN run = Play(j, &dm);
        EXPECT_EQ(run.startDocResult, v);
        EXPECT_EQ(run.job, -1) << "nothing opened";
        EXPECT_EQ(KvW16MemLiveCount(), 0) << "raster memory freed";
        EXPECT_FALSE(run.completed);
    }
    KvW16SpoolSetOpenResult(FALSE, 0);
    Job j(dm.dmPublic.dmDeviceName);
    // Make() is called early only to reach the job record; Play calls it again and keeps this
    // field.
    j.Make().docInfo = TRUE;
    KVW16_RUN run = Play(j, &dm);
    KVW16_JOBINFO info;
    ASSERT_TRUE(KvW16SpoolJobInfo(run.job, &info));
    EXPECT_STREQ(info.szOutput, "LPT1:");
    EXPECT_STREQ(info.szTitle, "Drawing");
    EXPECT_FALSE(info.open);
}

TEST(Control16, RasterSetUpFailures)
{
    DRIVERDEVMODE16 dm = RasterSettings();
    for (JOBCALL16 c : {JC_ALLOC, JC_COLORTABLE}) {
        Job j(dm.dmPublic.dmDeviceName);
        KVW16_DRIVER d = AttachStaticDriver();
        // The steps of Play are written out here so that the failure is set after the driver has
        // been attached and before the job starts.
        JobTrace16Fail(c, true);
        InstallPrinter16(j.model.c_str());
        StoreSettings16(dm);
        KVW16_RUN run;
        ASSERT_TRUE(KvW16PlayJob(&d, &j.Make(), &run));
        KvW16UnloadDriver(&d);
        EXPECT_EQ(run.startDocResult, -1);
        EXPECT_EQ(run.job, -1);
        EXPECT_EQ(KvW16MemLiveCount(), 0);
    }
}

TEST(Control16, EveryFailingAllocationOfAJobIsClean)
{
    DRIVERDEVMODE16 dm = RasterSettings(FAMILY_PRINTCUT20);
    dm.dmExtra.Dithering = DITHER16_DIFFUSION;
    LONG attempts = 0;
    {
        Job j(dm.dmPublic.dmDeviceName, 2);
        Play(j, &dm);
        // An undisturbed run counts the allocations, and the loop then repeats the same job once
        // for each of them. An allocation added to the driver later is covered without changing
        // this test.
        attempts = KvW16MemAllocationCount();
    }
    ASSERT_GT(attempts, 2);
    for (LONG n = 1; n <= attempts; n++) {
        SCOPED_TRACE(n);
        // The resets start the count again, so n means the nth allocation of this run.
        KvW16MemReset();
        KvW16SpoolReset();
        KvW16MemFailAllocation(n);
        Job j(dm.dmPublic.dmDeviceName, 2);
        KVW16_RUN run = Play(j, &dm);
        // Whichever allocation fails, STARTDOC must be the call that reports it, and no job may
        // exist by then. That holds only as long as a job gets all its memory before the spooler
        // is opened.
        EXPECT_EQ(run.startDocResult, -1);
        EXPECT_EQ(KvW16MemLiveCount(), 0);
        EXPECT_EQ(KvW16SpoolJobCount(), 0);
    }
}

TEST(Control16, AbortDocDeletesTheJob)
{
    DRIVERDEVMODE16 dm = RasterSettings();
    Job j(dm.dmPublic.dmDeviceName);
    // Ends the job with ABORTDOC in place of a normal end, so the spooler must show it as deleted
    // and not just closed.
    j.Make().abortDoc = TRUE;
    KVW16_RUN run = Play(j, &dm);
    KVW16_JOBINFO info;
    ASSERT_TRUE(KvW16SpoolJobInfo(run.job, &info));
    EXPECT_TRUE(info.deleted);
    EXPECT_EQ(KvW16MemLiveCount(), 0);
}

TEST(Control16, ResetDeviceCarriesTheJob)
{
    DRIVERDEVMODE16 dm = RasterSettings();
    KVW16_DRIVER d = AttachStaticDriver();
    InstallPrinter16(dm.dmPublic.dmDeviceName);
    StoreSettings16(dm);
    // The sequence is the one of a device context reset in mid-job: a second record is enabled
    // while the first has a job open, then RESETDEVICE moves the job over.
    auto oldp = std::make_unique<PDEVICE>();
    auto newp = std::make_unique<PDEVICE>();
    ASSERT_GT(ENABLE(oldp.get(), 0, dm.dmPublic.dmDeviceName, "LPT1:", nullptr), 0);
    ASSERT_GT(ENABLE(newp.get(), 0, dm.dmPublic.dmDeviceName, "LPT1:", nullptr), 0);
    HDC16 hdc = 0x4000;
    CONTROL(oldp.get(), SETABORTPROC, &hdc, nullptr);
    ASSERT_GT(CONTROL(oldp.get(), STARTDOC, (void*)"doc", nullptr), 0);
    // An arbitrary mark in the dither matrix; finding it in the new record proves that the matrix
    // was carried along and not built afresh.
    oldp->DitherMatrix[5] = 9;
    EXPECT_EQ(CONTROL(newp.get(), RESETDEVICE, oldp.get(), nullptr), 1);
    EXPECT_EQ(newp->JobHandle, oldp->JobHandle);
    EXPECT_EQ(newp->JobOpen, 1);
    EXPECT_EQ(newp->AbortDC, 0x4000);
    EXPECT_EQ(newp->DitherMatrix[5], 9);
    EXPECT_NE(newp->BandPlanes[0], nullptr);
    // The new record has planes of its own by now, as the line before shows.
    EXPECT_EQ(oldp->BandPlanes[0], nullptr) << "the old record's raster memory is freed";
    // The job ends through the new record alone, and nothing may be left allocated although the
    // old one is not disabled yet.
    EXPECT_EQ(CONTROL(newp.get(), ENDDOC, nullptr, nullptr), 1);
    EXPECT_EQ(KvW16MemLiveCount(), 0);
    DISABLE(oldp.get());
    DISABLE(newp.get());
    KvW16UnloadDriver(&d);
}

TEST(Control16, DisableFreesWhatAnOpenJobHolds)
{
    DRIVERDEVMODE16 dm = RasterSettings();
    KVW16_DRIVER d = AttachStaticDriver();
    InstallPrinter16(dm.dmPublic.dmDeviceName);
    StoreSettings16(dm);
    auto p = std::make_unique<PDEVICE>();
    ASSERT_GT(ENABLE(p.get(), 0, dm.dmPublic.dmDeviceName, "LPT1:", nullptr), 0);
    ASSERT_GT(CONTROL(p.get(), STARTDOC, (void*)"doc", nullptr), 0);
    // The refusal must leave the first job as it was, since the ABORTDOC below still has to end
    // it.
    EXPECT_EQ(CONTROL(p.get(), STARTDOC, (void*)"doc", nullptr), -1) << "one job at a time";
    // Stands in for memory that drawing code hangs on the record. It is locked, so the release has
    // to cope with a lock count of 1.
    p->FontScratch = GlobalAlloc(GHND16, 100);
    GlobalLock(p->FontScratch);
    CONTROL(p.get(), ABORTDOC, nullptr, nullptr);
    ASSERT_GT(CONTROL(p.get(), STARTDOC, (void*)"doc", nullptr), 0);
    // Makes sure that there is something to free; without it the zero after DISABLE would prove
    // nothing.
    EXPECT_GT(KvW16MemLiveCount(), 1);
    DISABLE(p.get());
    EXPECT_EQ(KvW16MemLiveCount(), 0);
    // Escapes may still arrive for a record that is already disabled; this one must do no harm.
    CONTROL(p.get(), ABORTDOC, nullptr, nullptr);
    KvW16UnloadDriver(&d);
}

}  // namespace
