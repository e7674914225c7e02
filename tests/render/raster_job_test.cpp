// Whole raster jobs played in-process through the engine stand-in with the
// driver linked in: a wrapper of DrvNextBand paints a known asymmetric
// picture into each band's memory (page raster dots of rclBand) before the
// driver writes the band; the stream of every form decodes with its peers
// into that picture turned by the raster angle, with the marks of the
// family. A short write anywhere in a raster page leaves exactly a prefix of
// the job.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/defaults.h"
#include "lib/ppdobj.h"
#include "platform/ledger.h"
#include "platform/nt/spooler.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/output.h"
#include "tests/render/raster/raster_job.h"
#include "tests/render/render_support.h"

namespace {

// The picture: ink of plane p at page raster dot (x, y); an "F" in the
// top-left corner, a diagonal and sparse noise, a little different per plane.
bool Picture(int p, LONG x, LONG y)
{
    bool f = (x >= 4 && x < 12 && y >= 4 && y < 60) || (y >= 4 && y < 12 && x >= 4 && x < 48) ||
             (y >= 28 && y < 34 && x >= 4 && x < 32);
    bool diagonal = x == 2 * y + 9;
    unsigned h = (unsigned)(x * 73856093u) ^ (unsigned)(y * 19349663u) ^ (unsigned)(p * 83492791u);
    return f || diagonal || h % 97u == 0;
}

PFN_DrvNextBand g_pfnNextBand;

// Paints the band memory with the picture: bit planes, byte planes (ink 0)
// or the colour band (black stroke pixels).
void PaintBand(PDEV* pdev)
{
    const RECTL& b = pdev->rclBand;
    bool turned = pdev->sRasterRotation == 90 || pdev->sRasterRotation == 270;
    bool cad = pdev->dm.dmExtra.DriverUses == 1;
    bool bytes = pdev->dm.dmExtra.Dithering == DITHER_DIFFUSION;
    LONG x0 = turned ? b.left : 0, x1 = turned ? b.right : pdev->cxPageRaster;
    LONG y0 = turned ? 0 : b.top, y1 = turned ? pdev->cyPageRaster : b.bottom;
    for (LONG y = y0; y < y1; y++)
        for (LONG x = x0; x < x1; x++) {
            LONG line = y - y0, pos = x - x0;
            size_t row = (size_t)line * pdev->cjBandRow;
            if (!cad) {
                if (Picture(0, x, y)) pdev->pulRgbBand[row + pos] = 0x02000000u;
                continue;
            }
            for (int p = 0; p < pdev->cPlanes; p++) {
                if (!Picture(p, x, y)) continue;
                if (bytes)
                    pdev->pjPlane[p][row + pos] = 0;
                else
                    pdev->pjPlane[p][row + pos / 8] |= (BYTE)(0x80 >> (pos & 7));
            }
        }
}

// The engine's DrvNextBand, with the picture painted into the band first.
BOOL PaintingNextBand(SURFOBJ* pso, POINTL* pptl)
{
    PDEV* pdev = (PDEV*)pso->dhpdev;
    if (pdev->flState & FS_RASTERPASS) {
        PaintBand(pdev);
        pdev->flState |= FS_RASTERMET;
    }
    return g_pfnNextBand(pso, pptl);
}

// The model's default record with some private settings changed.
DRIVERDEVMODE ModelRecord(const char16_t* model, const std::function<void(DRIVEREXTRA*)>& change)
{
    PPDDATA* ppd = PpdCreate(u"C:\\KVRD.PPD", model);
    DRIVERDEVMODE dm;
    SetDefaultDevMode(&dm, model, ppd);
    PpdDelete(ppd);
    // A small application paper, so that the picture and the peers stay quick.
    dm.dmPublic.dmPaperSize = PAPER_APPLICATION;
    dm.dmPublic.dmPaperWidth = 700;
    dm.dmPublic.dmPaperLength = 900;
    dm.dmPublic.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    if (change) change(&dm.dmExtra);
    return dm;
}

// The expected plane: the picture turned by the raster angle, as PIL's
// transpose turns it (90 against the clock).
std::string Turned(int p, bool cad, LONG W, LONG H, int angle)
{
    bool turned = angle == 90 || angle == 270;
    LONG cx = turned ? H : W, cy = turned ? W : H;
    size_t cj = (size_t)(cx + 7) / 8;
    std::string bits(cj * (size_t)cy, '\0');
    if (!cad && p != 0) return bits;  // black strokes are K ink only
    for (LONG r = 0; r < cy; r++)
        for (LONG x = 0; x < cx; x++) {
            LONG px = x, py = r;
            if (angle == 90) px = W - 1 - r, py = x;
            if (angle == 180) px = W - 1 - x, py = H - 1 - r;
            if (angle == 270) px = r, py = H - 1 - x;
            if (Picture(cad ? p : 0, px, py)) bits[(size_t)r * cj + (size_t)x / 8] |= (char)(0x80 >> (x & 7));
        }
    return bits;
}

struct JobCase {
    const char* what;
    const char16_t* model;
    std::function<void(DRIVEREXTRA*)> change;
    const char* form;
    const char* code;
    int angle;  // -1: whatever the model gives
};

class RasterJobTest : public testing::Test {
protected:
    void SetUp() override
    {
        hPpdSemaphore = nullptr;
        ASSERT_TRUE(MakePeerDir(&dir));
    }
    void TearDown() override
    {
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
        RemovePeerDir(&dir);
    }
    // Plays one page with the painting wrapper; the stream, or "" when a call failed.
    std::string Play(const JobCase& c)
    {
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
        KvLedgerResetAll();
        tp = TestPrinter{};
        DRIVERDEVMODE dm = ModelRecord(c.model, c.change);
        if (!SetupPrinter(tp, c.model) || !EnableAll(tp, &dm.dmPublic)) return "";
        g_pfnNextBand = (PFN_DrvNextBand)tp.dev.apfn[INDEX_DrvNextBand];
        tp.dev.apfn[INDEX_DrvNextBand] = (PFN)PaintingNextBand;
        std::memset(Pdev(tp)->DitherMatrix, 127, sizeof Pdev(tp)->DitherMatrix);
        if (!KvEngStartDoc(&tp.dev, (LPWSTR)u"doc", 1) || !KvEngStartPage(&tp.dev) || !KvEngEndPage(&tp.dev) ||
            !KvEngEndDoc(&tp.dev, 0))
            return "";
        return SinkBytes(tp.name.c_str());
    }
    TestPrinter tp{};
    PeerDir dir;
};

TEST_F(RasterJobTest, EveryStreamFormDecodesIntoThePaintedPictureTurnedByTheRasterAngle)
{
    const JobCase cases[] = {
        {"binary raster packet", u"Korvanta HV5454-RAS", [](DRIVEREXTRA* x) { x->OptionFlags |= OF_Binary; }, "binary",
         "pcx", -1},
        {"RTL", u"Korvanta WM7549/6904", nullptr, "rtl", "packbits", -1},
        {"RTL turned", u"Korvanta WM7549/6904", [](DRIVEREXTRA* x) { x->Rotate = 90; }, "rtl", "packbits", -1},
        {"TIFF, Group 4", u"Korvanta TIFF", nullptr, "tiff", "group4", -1},
        {"TIFF, Group 4 big-endian at 180", u"Korvanta TIFF",
         [](DRIVEREXTRA* x) {
             x->Compression = 5;
             x->Rotate = 180;
         },
         "tiff", "group4", 180},
        {"TIFF, PackBits", u"Korvanta TIFF", [](DRIVEREXTRA* x) { x->Compression = 6; }, "tiff", "packbits", -1},
        {"native header, PCX at the default 270 degrees", u"Korvanta YB2585/4310(RASTER)", nullptr, "native", "pcx",
         270},
        {"native header, KVA", u"Korvanta YB2585/4310(RASTER)", [](DRIVEREXTRA* x) { x->Compression = 2; }, "native",
         "kva", 270},
        {"native header, KVA at 0 degrees", u"Korvanta YB2585/4310(RASTER)",
         [](DRIVEREXTRA* x) {
             x->Compression = 2;
             x->Rotate = 90;
         },
         "native", "kva", 0},
    };
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string stream = Play(c);
        ASSERT_FALSE(stream.empty());
        PDEV* pdev = Pdev(tp);
        if (c.angle >= 0) {
            EXPECT_EQ(pdev->sRasterRotation, c.angle);
        }
        rjob::Decoded d;
        std::string why;
        ASSERT_TRUE(rjob::DecodeRasterJob(stream, pdev->cPlanes, &d, &dir, &why)) << why;
        EXPECT_EQ(d.form, c.form);
        EXPECT_EQ(d.code, c.code);
        EXPECT_FALSE(d.peers.empty());
        EXPECT_TRUE(d.afterEnd);
        ASSERT_EQ(d.cx, pdev->cxRaster);
        ASSERT_EQ(d.cy, pdev->cyRaster);
        ASSERT_EQ(d.plane.size(), (size_t)pdev->cPlanes);
        const DRIVEREXTRA& x = pdev->dm.dmExtra;
        bool cad = x.DriverUses == 1;
        DWORD fam = x.DeviceFamily;
        bool endDot = (fam == 4 || fam == 6 || fam == 9 || fam == 10 || fam == 16) && (x.OptionFlags & OF_Feed);
        for (int p = 0; p < pdev->cPlanes; p++) {
            std::string want = Turned(p, cad, pdev->cxPageRaster, pdev->cyPageRaster, pdev->sRasterRotation);
            if (endDot && p == pdev->cPlanes - 1) want[want.size() - (size_t)(d.cx + 7) / 8] |= (char)0x80;
            EXPECT_TRUE(d.plane[(size_t)p] == want) << "plane " << p << " decoded by " << d.peers.front();
        }
    }
}

TEST_F(RasterJobTest, AShortWriteAnywhereInARasterPageLeavesAPrefixOfTheJob)
{
    const JobCase c = {
        "native PCX", u"Korvanta YB2585/4310(RASTER)", [](DRIVEREXTRA* x) { x->RasterUseMem = 1; }, "native", "pcx",
        270};
    std::string full = Play(c);
    ASSERT_FALSE(full.empty());
    ULONG writes = KvSpoolerWriteCount(tp.name.c_str());
    std::vector<DWORD> sizes;
    for (ULONG i = 0; i < writes; i++) sizes.push_back(KvSpoolerWriteSize(tp.name.c_str(), i));
    ASSERT_GT(writes, 3u);
    // Every write of the job, cut to half its size (the first to one byte).
    for (ULONG n = 1; n <= writes; n++) {
        SCOPED_TRACE(n);
        DWORD k = n == 1 ? 1 : sizes[n - 1] / 2;
        size_t prefix = k;
        for (ULONG i = 0; i + 1 < n; i++) prefix += sizes[i];
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
        KvLedgerResetAll();
        tp = TestPrinter{};
        DRIVERDEVMODE dm = ModelRecord(c.model, c.change);
        ASSERT_TRUE(SetupPrinter(tp, c.model));
        ASSERT_TRUE(EnableAll(tp, &dm.dmPublic));
        g_pfnNextBand = (PFN_DrvNextBand)tp.dev.apfn[INDEX_DrvNextBand];
        tp.dev.apfn[INDEX_DrvNextBand] = (PFN)PaintingNextBand;
        std::memset(Pdev(tp)->DitherMatrix, 127, sizeof Pdev(tp)->DitherMatrix);
        KvSpoolerShortWriteAt(n, k);
        KvEngStartDoc(&tp.dev, (LPWSTR)u"doc", 1);
        KvEngStartPage(&tp.dev);
        KvEngEndPage(&tp.dev);
        KvEngEndDoc(&tp.dev, 0);
        std::string got = SinkBytes(tp.name.c_str());
        EXPECT_EQ(got.size(), prefix);
        EXPECT_TRUE(got == full.substr(0, got.size()));
        EXPECT_EQ(KvSpoolerWriteCount(tp.name.c_str()), n);  // nothing written after the short write
        EXPECT_TRUE(Pdev(tp)->flState & FS_OUTPUTFAILED);
    }
}

}  // namespace
