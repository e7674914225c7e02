// MakeColorTable of the NT driver: the colour table file read from the file
// store through the engine's module loader (sizes, names the path policy
// refuses, failing loads, maps and allocations), the tables-filled flag, the
// tone tables of each case and their tail, and the copy released on every path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/kvsys.h"
#include "platform/nt/files.h"
#include "platform/nt/memory.h"
#include "platform/nt/modules.h"
#include "lib/tonecurve.h"
#include "render/pdev.h"
#include "render/raster/colortable_nt.h"
#include "tests/render/raster/back_ctfile.h"

namespace {

const char16_t kTable[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\MODEL.TBL";

// A photo/CG colour job on a device record in plain memory, with its four conversion tables.
struct ColourJob {
    PDEV* pdev;
    ColourJob()
    {
        pdev = (PDEV*)std::calloc(1, sizeof(PDEV));
        pdev->dwSignature = pdev->dwSignatureEnd = PDEV_SIGNATURE;
        DRIVEREXTRA& x = pdev->dm.dmExtra;
        x.DeviceFamily = 14;
        x.DriverUses = 0;
        x.PrintMethod = 0;
        x.PrintQuality = 4;
        x.ColorAdjustMode = 1;
        x.Dithering = 3;
        x.Brightness = x.Contrast = x.Lightness = x.Saturation = x.BlackPrint = x.BlackIntensity = 50;
        for (BYTE* curve : x.ColorDetail) {
            std::memset(curve, KV_TONE_NO_POINT, KV_TONE_POINTS);
            curve[0] = 0;
            curve[KV_TONE_POINTS - 1] = 100;
        }
        std::memcpy(x.ColorTableFileName, kTable, sizeof kTable);
        pdev->RasterDpi = 300;
        pdev->cPlanes = 4;
        for (USHORT*& t : pdev->pConvertTable)
            t = (USHORT*)EngAllocMem(FL_ZERO_MEMORY, CT_TABLE_ENTRIES * sizeof(USHORT), KV_MEM_TAG);
    }
    ~ColourJob()
    {
        for (USHORT* t : pdev->pConvertTable) EngFreeMem(t);
        std::free(pdev);
    }
    std::vector<USHORT> Table(int p) const
    {
        return std::vector<USHORT>(pdev->pConvertTable[p], pdev->pConvertTable[p] + CT_TABLE_ENTRIES);
    }
};

bool PutTable(const std::vector<uint8_t>& file, const char16_t* name = kTable)
{
    return KvFilesPut(name, file.data(), file.size());
}

TEST(MakeColorTableNt, FileSizesAndNames)
{
    struct Case {
        const char* what;
        size_t cb;
        const char16_t* name;
        bool made;
    } cases[] = {
        {"one byte short of the grid", CT_FILE_BYTES - 1, kTable, false},
        {"exactly the grid", CT_FILE_BYTES, kTable, true},
        {"longer: the rest is not read", 20000, kTable, true},
        {"the colour directory", CT_FILE_BYTES, u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\A.TBC", true},
        {"outside both directories", CT_FILE_BYTES, u"C:\\TEMP\\MODEL.TBL", false},
        {"a way out of the driver directory", CT_FILE_BYTES,
         u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\..\\..\\MODEL.TBL", false},
    };
    std::vector<USHORT> reference[CT_INKS];
    {
        ColourJob job;
        ASSERT_TRUE(PutTable(MakeCtFile()));
        ASSERT_TRUE(MakeColorTable(job.pdev));
        for (int p = 0; p < CT_INKS; p++) reference[p] = job.Table(p);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvFilesReset();
        ColourJob job;
        std::memset(job.pdev->dm.dmExtra.ColorTableFileName, 0, sizeof job.pdev->dm.dmExtra.ColorTableFileName);
        std::memcpy(job.pdev->dm.dmExtra.ColorTableFileName, c.name,
                    std::char_traits<char16_t>::length(c.name) * sizeof(char16_t));
        ASSERT_TRUE(PutTable(MakeCtFile(CtParams(), AnalyticCell, c.cb), c.name));
        LONG blocks = KvMemLiveCount(KV_TAG_ANY);
        EXPECT_EQ(MakeColorTable(job.pdev), c.made);
        EXPECT_EQ(job.pdev->bColorTablesMade, c.made);
        EXPECT_EQ(job.pdev->pColorTableFile, nullptr);
        EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), blocks);
        EXPECT_EQ(KvModulesLive(), 0);
        if (c.made) {
            for (int p = 0; p < CT_INKS; p++) EXPECT_EQ(job.Table(p), reference[p]) << p;
        }
    }
}

TEST(MakeColorTableNt, FailuresOfTheModuleLoaderAndMemory)
{
    ASSERT_TRUE(PutTable(MakeCtFile()));
    for (int failure = 0; failure < 3; failure++) {
        SCOPED_TRACE(failure);
        ColourJob job;
        LONG blocks = KvMemLiveCount(KV_TAG_ANY);
        if (failure == 0) KvModulesFailLoadAt(1);
        if (failure == 1) KvModulesFailMapAt(1);
        if (failure == 2) KvMemFailAllocation(1);
        EXPECT_FALSE(MakeColorTable(job.pdev));
        EXPECT_FALSE(job.pdev->bColorTablesMade);
        EXPECT_EQ(job.pdev->pColorTableFile, nullptr);
        EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), blocks);
        EXPECT_EQ(KvModulesLive(), 0);
    }
    // A missing file and no file name at all.
    ColourJob job;
    KvFilesSetMissing(kTable);
    EXPECT_FALSE(MakeColorTable(job.pdev));
    job.pdev->dm.dmExtra.ColorTableFileName[0] = 0;
    EXPECT_FALSE(MakeColorTable(job.pdev));
}

TEST(MakeColorTableNt, ToneTablesOfEachCase)
{
    ASSERT_TRUE(PutTable(MakeCtFile()));
    auto identity = [](const BYTE* t) {
        for (int i = 0; i < 256; i++)
            if (t[i] != i) return false;
        return true;
    };
    {
        // Photo colour with the driver's tables: the tone curves of the settings.
        ColourJob job;
        job.pdev->dm.dmExtra.ColorDetail[2][KV_TONE_POINTS - 1] = 50;  // magenta 0 to 50 percent
        ASSERT_TRUE(MakeColorTable(job.pdev));
        BYTE half[256];
        ColorWaveModify(job.pdev->dm.dmExtra.ColorDetail[2], half);
        EXPECT_EQ(half[255], 127);
        EXPECT_EQ(std::memcmp(job.pdev->ToneTable[2], half, 256), 0);
        EXPECT_TRUE(identity(job.pdev->ToneTable[0]));
    }
    {
        // CAD/text: the fixed tables; no conversion tables are filled.
        ColourJob job;
        job.pdev->dm.dmExtra.DriverUses = 1;
        ASSERT_TRUE(MakeColorTable(job.pdev));
        EXPECT_FALSE(job.pdev->bColorTablesMade);
        EXPECT_EQ(job.pdev->ToneTable[1][0], 255);
        EXPECT_EQ(job.pdev->ToneTable[1][255], 0);
    }
    {
        // Family 19 with ICC mode at quality 4 builds nothing, yet its inks
        // pass through the tone tables: they are the identity.
        ColourJob job;
        job.pdev->dm.dmExtra.DeviceFamily = 19;
        job.pdev->dm.dmExtra.ColorAdjustMode = 2;
        std::memset(job.pdev->ToneTable, 0, sizeof job.pdev->ToneTable);
        ASSERT_TRUE(MakeColorTable(job.pdev));
        for (int p = 0; p < CT_INKS; p++) EXPECT_TRUE(identity(job.pdev->ToneTable[p])) << p;
    }
    {
        // Families 16 and 19 without adjustment take the tone curves after the case.
        ColourJob job;
        job.pdev->dm.dmExtra.DeviceFamily = 16;
        job.pdev->dm.dmExtra.ColorAdjustMode = 3;
        job.pdev->dm.dmExtra.ColorDetail[0][KV_TONE_POINTS - 1] = 50;
        ASSERT_TRUE(MakeColorTable(job.pdev));
        EXPECT_EQ(job.pdev->ToneTable[0][255], 127);
        EXPECT_FALSE(job.pdev->bColorTablesMade);
    }
    {
        // Family 16 monochrome with the driver's tables: the grey curve in table K.
        ColourJob job;
        job.pdev->dm.dmExtra.DeviceFamily = 16;
        job.pdev->dm.dmExtra.PrintMethod = 1;
        ASSERT_TRUE(MakeColorTable(job.pdev));
        EXPECT_TRUE(job.pdev->bColorTablesMade);
        EXPECT_EQ(job.pdev->pConvertTable[0][CT_GREY_ENTRIES - 1], AnalyticCell(0, 7, 0, 0));
    }
}

TEST(MakeColorTableNt, BlackSettingsOfTheJobReachTheTables)
{
    ASSERT_TRUE(PutTable(MakeCtFile()));
    ColourJob job;
    job.pdev->dm.dmExtra.BlackPrint = 100;
    ASSERT_TRUE(MakeColorTable(job.pdev));
    // All black and G = 256: no grey balance, no black correction.
    for (int p = 0; p < CT_INKS; p++)
        for (int c = 0; c < 256; c++) EXPECT_EQ(job.pdev->BlackTable[p][c], 0);
    job.pdev->dm.dmExtra.BlackPrint = 0;
    ASSERT_TRUE(MakeColorTable(job.pdev));
    EXPECT_EQ(job.pdev->BlackTable[2][100], 32 * 100);
}

TEST(MakeDitherPatternNt, MatrixOfTheJob)
{
    ColourJob job;
    job.pdev->dm.dmExtra.Dithering = 2;
    job.pdev->sRasterRotation = 0;
    MakeDitherPattern(job.pdev);
    EXPECT_EQ(job.pdev->DitherMatrix[0][1], dot_16x16_gray[16]);  // photo at 0 degrees: transposed
    job.pdev->dm.dmExtra.DriverUses = 1;
    MakeDitherPattern(job.pdev);
    EXPECT_EQ(job.pdev->DitherMatrix[0][1], dot_16x16_gray[1]);
}

}  // namespace
