// Raster set-up: band geometry within the memory budget, the buffers each
// kind of job takes, refused pages, and every failing allocation.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lib/kvsys.h"
#include "platform/nt/memory.h"
#include "render/pdev.h"
#include "render/raster/raster_setup.h"

namespace {

// A device record in plain memory: the raster set-up reads its settings and
// takes its buffers, and sends nothing to a printer.
struct TestPdev {
    // Owned by the fixture: MakeTestPdev allocates it and FreeTestPdev releases it. Copying a
    // TestPdev copies only the pointer, so just one copy may be freed.
    PDEV* pdev;
};

// The record comes from calloc, not from the kvsys allocator, so KvMemLiveCount can be expected to
// be 0 while the record itself is still alive. The zero fill also makes each buffer pointer start
// out null, which the buffer counts rely on.
TestPdev MakeTestPdev(ULONG optionFlags)
{
    TestPdev t{(PDEV*)std::calloc(1, sizeof(PDEV))};
    t.pdev->dwSignature = t.pdev->dwSignatureEnd = PDEV_SIGNATURE;
    t.pdev->dm.dmPublic.dmSize = sizeof(DEVMODEW);
    t.pdev->dm.dmExtra.OptionFlags = optionFlags;
    return t;
}

// Releases the record only. Raster buffers still hanging from it would be lost, so
// FreeRasterMemory has to run first after a successful set-up.
void FreeTestPdev(TestPdev& t)
{
    std::free(t.pdev);
    t.pdev = nullptr;
}

// The defaults describe a mono CAD job that is neither turned nor compressed, and each case
// changes only the fields it is about. As the cases use them, uses is 1 for CAD and 0 for photo,
// method is 1 for mono and 0 for colour, and mem 1, 2 and 6 select 2, 4 and 38 MB.
struct Job {
    // ColorAdjustMode 2: photo jobs take the conversion tables and read no colour table file.
    WORD family = 4, uses = 1, method = 1, dithering = 3, mem = 1, rotate = 90, compression = 1, adjust = 2;
    // 4800 dots are exactly 600 bytes at one bit a dot, so no rounding hides in the row size.
    // 100000 rows exceed even the 66416-row band of the 38 MB case, so the budget limits the band
    // unless a case shortens the page.
    LONG cxPage = 4800, cyPage = 100000;
    ULONG flags = 0;  // OptionFlags besides Raster
    SHORT orientation = DMORIENT_PORTRAIT;
    WORD source = 0;  // PaperSource; SOURCE_CUT with A4 is a sheet that is not turned
};

// Writes every setting that a Job carries, so one record can serve case after case without
// settings leaking between them. It leaves the buffer pointers alone; the caller frees the
// previous case's buffers before the next set-up.
void Prepare(PDEV* pdev, const Job& j)
{
    DRIVEREXTRA& x = pdev->dm.dmExtra;
    // A plain assignment, so flags from the previous case, and those given to MakeTestPdev, are
    // dropped.
    x.OptionFlags = OF_Raster | j.flags;
    x.PaperSource = j.source;
    pdev->dm.dmPublic.dmOrientation = j.orientation;
    pdev->dm.dmPublic.dmPaperSize = PAPER_ISO_A4;
    x.DeviceFamily = j.family;
    x.DriverUses = j.uses;
    x.PrintMethod = j.method;
    x.Dithering = j.dithering;
    x.RasterUseMem = j.mem;
    x.Rotate = j.rotate;
    x.Compression = j.compression;
    x.ColorAdjustMode = j.adjust;
    x.PrintQuality = 4;  // no print setting file block on families 15 and 19
    pdev->cxPageRaster = j.cxPage;
    pdev->cyPageRaster = j.cyPage;
}

// Expected heights are the budget divided by the bytes of a row, brought up to a multiple of 16.
// For the first case 2097152 / 600 gives 3495, which becomes 3504; the band may thus exceed the
// budget slightly. When the page is turned, the same sum gives the strip's width and cyBand is the
// page length.
TEST(RasterSetupTest, BandGeometryFollowsTheBudget)
{
    TestPdev t = MakeTestPdev(0);
    struct Case {
        const char* what;
        Job job;
        LONG cxBand, cyBand, cjBandRow;
        SHORT rotation;
    } cases[] = {
        {"mono CAD 2 MB, 4800-dot row", Job{}, 4800, 3504, 600, 0},
        {"colour photo 4 MB, 1000-dot row",
         [] {
             // The width rounds up from 1000 to 1008 dots. The budget works out at four bytes a
             // dot: 4194304 / 4032 gives 1040 rows, already a multiple of 16. cjBandRow still
             // counts one byte a dot.
             Job j;
             j.uses = 0;
             j.method = 0;
             j.mem = 2;
             j.cxPage = 1000;
             return j;
         }(),
         1008, 1040, 1008, 0},
        {"mono CAD 38 MB",
         [] {
             Job j;
             // 39845888 / 600 gives 66409 rows, rounded up to 66416.
             j.mem = 6;
             return j;
         }(),
         4800, 66416, 600, 0},
        {"budget class outside 2-6 is 2 MB",
         [] {
             Job j;
             j.mem = 7;
             return j;
         }(),
         4800, 3504, 600, 0},
        {"page shorter than a band",
         [] {
             Job j;
             // The page length caps the band before rounding: 100 rows become 112.
             j.cyPage = 100;
             return j;
         }(),
         4800, 112, 600, 0},
        {"row longer than the budget keeps 16 rows",
         [] {
             Job j;
             j.uses = 0;
             j.method = 0;
             // One row takes 2400000 bytes, more than the 2 MB budget, so the division gives 0 and
             // the 16-row minimum applies.
             j.cxPage = 600000;
             j.cyPage = 1000;
             return j;
         }(),
         600000, 16, 600000, 0},
        {"turned CAD page: strips of columns",
         [] {
             Job j;
             j.rotate = 0;
             j.cxPage = 1000;
             j.cyPage = 4800;
             return j;
         }(),
         1008, 4800, 126, 270},  // capped at the 1000 rows (rounded to 1008) the turned page has
        {"turned CAD error diffusion: byte strips",
         [] {
             Job j;
             j.rotate = 0;
             // Diffusion needs a byte for each dot instead of a bit, so a column of 4800 dots
             // takes 4800 bytes: 2097152 / 4800 gives 436, rounded up to 448.
             j.dithering = 257;
             j.cxPage = 1000;
             j.cyPage = 4800;
             return j;
         }(),
         448, 4800, 448, 270},
        {"TIFF family keeps the setting",
         [] {
             Job j;
             j.family = 14;
             j.rotate = 180;
             return j;
         }(),
         4800, 3504, 600, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(t.pdev, c.job);
        ASSERT_TRUE(InitializeRaster(t.pdev));
        EXPECT_EQ(t.pdev->sRasterRotation, c.rotation);
        EXPECT_EQ(t.pdev->cxBand, c.cxBand);
        EXPECT_EQ(t.pdev->cyBand, c.cyBand);
        EXPECT_EQ(t.pdev->cjBandRow, c.cjBandRow);
        // One plane is the band's row bytes times its height, also for photo jobs, whose four-byte
        // band is larger than this figure.
        EXPECT_EQ(t.pdev->cjPlane, c.cjBandRow * c.cyBand);
        // Each set-up must restart the random state, even on a record that was used before.
        EXPECT_EQ(t.pdev->cgs.lRandSeed, 1);
        EXPECT_EQ(t.pdev->cgs.cRandSteps, 1);
        FreeRasterMemory(t.pdev);
        EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
    }
    FreeTestPdev(t);
}

// Rotate 45 is accepted in the native language because there anything but 90 means 270, while
// family 14 takes the setting as it is and ignores the orientation. Under HP-GL/2 landscape
// contributes 270, so landscape with a setting of 90 makes 360, which wraps to 0.
TEST(RasterSetupTest, RotationByLanguageFamilyAndOrientation)
{
    TestPdev t = MakeTestPdev(0);
    struct Case {
        WORD family, rotate;
        ULONG flags;
        SHORT orientation;
        WORD source;
        SHORT rotation;
    } cases[] = {
        // Native language: only "is it 90" counts, whatever the value.
        {4, 90, 0, DMORIENT_PORTRAIT, 0, 0},
        {4, 0, 0, DMORIENT_LANDSCAPE, 0, 270},
        {4, 180, 0, DMORIENT_PORTRAIT, 0, 270},
        {4, 45, 0, DMORIENT_PORTRAIT, 0, 270},
        {14, 270, 0, DMORIENT_PORTRAIT, 0, 270},
        {14, 0, 0, DMORIENT_LANDSCAPE, 0, 0},
        // HP-GL/2: orientation plus the setting, a sheet that is not turned adds 90, at most once past 360.
        {4, 0, OF_HPGL2, DMORIENT_PORTRAIT, 0, 0},
        {4, 90, OF_HPGL2, DMORIENT_PORTRAIT, 0, 90},
        {4, 0, OF_HPGL2, DMORIENT_LANDSCAPE, 0, 270},
        {4, 90, OF_HPGL2, DMORIENT_LANDSCAPE, 0, 0},
        {4, 270, OF_HPGL2, DMORIENT_LANDSCAPE, SOURCE_CUT, 180},  // family 4 never adds 90
        {7, 0, OF_HPGL2, DMORIENT_PORTRAIT, SOURCE_CUT, 90},
        {16, 180, OF_HPGL2, DMORIENT_PORTRAIT, SOURCE_CUT, 270},
        {10, 270, OF_HPGL2, DMORIENT_LANDSCAPE, SOURCE_CUT, 270},  // 270 + 270 + 90 - 360
        {7, 0, OF_HPGL2, DMORIENT_PORTRAIT, 0, 0},                 // roll paper is turned as usual
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " rotate " << c.rotate << " flags " << c.flags
                                        << " orientation " << c.orientation << " source " << c.source);
        Job j;
        j.family = c.family;
        j.rotate = c.rotate;
        j.flags = c.flags;
        j.orientation = c.orientation;
        j.source = c.source;
        Prepare(t.pdev, j);
        ASSERT_TRUE(InitializeRaster(t.pdev));
        EXPECT_EQ(t.pdev->sRasterRotation, c.rotation);
        FreeRasterMemory(t.pdev);
    }
    FreeTestPdev(t);
}

// CAD jobs take one plane for mono and four for colour; photo jobs take the RGB band instead. On a
// turned colour job, diffusion swaps the four rotate rows for four error lines. Conversion tables
// depend on family as well as adjustment: colour CAD takes them on family 19 but not on family 4,
// and a mono photo on family 19 takes none.
TEST(RasterSetupTest, EachJobTakesItsBuffers)
{
    TestPdev t = MakeTestPdev(0);
    struct Case {
        const char* what;
        Job job;
        int planes, errorLines, rotateRows, tables;
        BOOL rgb, compress, group4;
    } cases[] = {
        {"mono CAD", Job{}, 1, 0, 0, 0, FALSE, FALSE, FALSE},
        {"colour CAD PackBits",
         [] {
             Job j;
             j.method = 0;
             j.compression = 3;
             return j;
         }(),
         4, 0, 0, 0, FALSE, TRUE, FALSE},
        {"colour CAD turned",
         [] {
             Job j;
             j.method = 0;
             j.rotate = 0;
             return j;
         }(),
         4, 0, 4, 0, FALSE, FALSE, FALSE},
        {"colour CAD turned with diffusion",
         [] {
             Job j;
             j.method = 0;
             j.rotate = 0;
             j.dithering = 257;
             return j;
         }(),
         4, 4, 0, 0, FALSE, FALSE, FALSE},
        {"colour photo Group 4",
         [] {
             Job j;
             j.uses = 0;
             j.method = 0;
             j.compression = 4;
             return j;
         }(),
         0, 0, 0, 4, TRUE, TRUE, TRUE},
        {"colour photo without adjustment",
         [] {
             Job j;
             j.uses = 0;
             j.method = 0;
             j.adjust = 3;
             return j;
         }(),
         0, 0, 0, 0, TRUE, FALSE, FALSE},
        {"family 19 mono photo",
         [] {
             Job j;
             j.family = 19;
             j.uses = 0;
             j.method = 1;
             return j;
         }(),
         0, 0, 0, 0, TRUE, FALSE, FALSE},
        {"family 19 colour CAD",
         [] {
             Job j;
             j.family = 19;
             j.method = 0;
             return j;
         }(),
         4, 0, 0, 4, FALSE, FALSE, FALSE},
    };
    // Counts the filled slots of a four-pointer array. The error lines and tables are cast to byte
    // pointers because only their being null matters here.
    auto count = [](BYTE* const* a) {
        return (a[0] != nullptr) + (a[1] != nullptr) + (a[2] != nullptr) + (a[3] != nullptr);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(t.pdev, c.job);
        ASSERT_TRUE(InitializeRaster(t.pdev));
        EXPECT_EQ(count(t.pdev->pjPlane), c.planes);
        EXPECT_EQ(count((BYTE* const*)t.pdev->pErrorLine), c.errorLines);
        EXPECT_EQ(count(t.pdev->pRotateRow), c.rotateRows);
        EXPECT_EQ(count((BYTE* const*)t.pdev->pConvertTable), c.tables);
        EXPECT_EQ(t.pdev->pulRgbBand != nullptr, c.rgb);
        EXPECT_EQ(t.pdev->pCompressBuffer != nullptr, c.compress);
        EXPECT_EQ(t.pdev->pMmrLine[0] != nullptr && t.pdev->pMmrLine[1] != nullptr, c.group4);
        EXPECT_NE(t.pdev->pRowBuffer, nullptr);
        FreeRasterMemory(t.pdev);
        EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
        // The pointer must be cleared as well as freed, since the next case reuses the record and
        // a stale pointer would pass for a buffer.
        EXPECT_EQ(t.pdev->pRowBuffer, nullptr);
    }
    FreeTestPdev(t);
}

// A first, successful run counts the allocations, then each one is made to fail in turn. The loop
// never calls FreeRasterMemory, so InitializeRaster itself has to release whatever it had taken
// before the failure.
TEST(RasterSetupTest, EveryFailingAllocationReleasesAll)
{
    TestPdev t = MakeTestPdev(0);
    // Chosen to reach as many kinds of buffer as one job can: a colour photo with diffusion for
    // the error lines, compression 5 for the Group 4 buffers, and the default adjustment for the
    // tables.
    Job j;
    j.uses = 0;
    j.method = 0;
    j.dithering = 257;
    j.compression = 5;
    LONG before = KvMemAllocationCount();
    Prepare(t.pdev, j);
    ASSERT_TRUE(InitializeRaster(t.pdev));
    // The counter is cumulative, so only the difference belongs to this set-up.
    LONG made = KvMemAllocationCount() - before;
    FreeRasterMemory(t.pdev);
    EXPECT_EQ(made, 1 + 4 + 1 + 3 + 4);  // colour band, error lines, row, Group 4 buffers, tables
    // Stopping at made keeps every armed failure within reach of the set-up; a larger n would let
    // it succeed.
    for (LONG n = 1; n <= made; n++) {
        SCOPED_TRACE(n);
        KvMemFailAllocation(n);
        EXPECT_FALSE(InitializeRaster(t.pdev));
        EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
    }
    FreeTestPdev(t);
}

// A refusal must leave nothing allocated, because these cases do not call FreeRasterMemory
// afterwards.
TEST(RasterSetupTest, PagesThatCannotBeRepresentedAreRefused)
{
    TestPdev t = MakeTestPdev(0);
    struct Case {
        const char* what;
        Job job;
    } cases[] = {
        {"rotation setting outside the four angles",
         [] {
             Job j;
             j.flags = OF_HPGL2;
             j.rotate = 45;
             return j;
         }()},
        {"TIFF rotation outside the four angles",
         [] {
             Job j;
             j.family = 14;
             j.rotate = 45;
             return j;
         }()},
        {"empty page",
         [] {
             Job j;
             j.cxPage = 0;
             return j;
         }()},
        {"more bands than the band index counts",
         [] {
             // The wide row forces 16-row bands, so 640000 rows would need 40000 of them.
             Job j;
             j.uses = 0;
             j.method = 0;
             j.cxPage = 600000;
             j.cyPage = 16 * 40000;
             return j;
         }()},
        {"band beyond any buffer",
         [] {
             // The width is already a multiple of 16, so rounding cannot overflow it. At four
             // bytes a dot even the minimum 16 rows come to about 137 GB, far beyond a 32-bit
             // size.
             Job j;
             j.uses = 0;
             j.method = 0;
             j.mem = 6;
             j.cxPage = 0x7FFFFFF0;
             return j;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(t.pdev, c.job);
        EXPECT_FALSE(InitializeRaster(t.pdev));
        EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
    }
    FreeTestPdev(t);
}

TEST(RasterSetupTest, MultiplyKeepsTheLowWordAndDivideTruncates)
{
    // The full product is 0x100010000, and its low 32 bits are 0x10000.
    EXPECT_EQ(lMul(0x10000, 0x10001), 0x10000);
    EXPECT_EQ(lMul(-3, 7), -21);
    EXPECT_EQ(lDiv(-7, 2), -3);
    EXPECT_EQ(lDiv(7, -2), -3);
    // Division by zero yields 0 instead of trapping.
    EXPECT_EQ(lDiv(5, 0), 0);
    // The quotient 2147483648 does not fit a LONG, so the result stays the smallest value. That
    // value is written as a subtraction because 2147483648 is too large for an int literal.
    EXPECT_EQ(lDiv(-2147483647 - 1, -1), -2147483647 - 1);
}

}  // namespace
