// The NT driver's print setting file readers and ICC tables on a device
// record in plain memory: the file named by IccProfileName through the path
// policy and the module loader, the PDEV's fields and tables filled, every
// failure of a load, a map or an allocation refused with nothing left
// behind, and the raster set-up failing when the file is gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "lib/kvsys.h"
#include "platform/nt/files.h"
#include "platform/nt/memory.h"
#include "platform/nt/modules.h"
#include "render/pdev.h"
#include "render/raster/icc.h"
#include "render/raster/icc_nt.h"
#include "render/raster/raster_setup.h"
#include "render/raster/solvane_nt.h"
#include "tests/lib/solvane_fixture.h"
#include "tests/render/raster/back_iccfixture.h"

namespace {

// The tests pass these names with sizeof, so the terminating null is copied into IccProfileName
// with the text. kProfile lies under the driver version directory and loads; kOutside lies
// elsewhere and is refused by its path.
const char16_t kProfile[] = KV_DRIVER_VERSION_DIRECTORY u"\\PHOTO.ICM";
const char16_t kOutside[] = u"C:\\Users\\Public\\STM.TBU";

// 25 bytes for the first line and 39 for the second, each with its CR LF. The SIZE field matches
// the length of Binary24, and the tests compare against 64 and 24 literally, so text, data and
// expectations change together.
const std::string kBlockText = "@PJL SET RESOLUTION=600\r\n@PJL PRINTMODE FORMAT:BINARY SIZE= 24\r\n";  // 64 bytes

std::vector<BYTE> Binary24()
{
    std::vector<BYTE> b(24);
    for (int i = 0; i < 24; i++) b[i] = (BYTE)(0xA0 + i);
    return b;
}

// A device record in plain memory with its four conversion tables.
struct Job {
    // Owned by Job, along with whatever tables pConvertTable still holds at destruction.
    PDEV* pdev;
    // The size is in bytes, not characters, and must fit IccProfileName, as nothing checks it
    // here. The zeroed record leaves ink type, print method and print pass at 0. The four tables
    // are allocated under KV_MEM_TAG, so a live count of 4 is the baseline while one Job exists.
    explicit Job(WORD family, const char16_t* file, size_t bytes)
    {
        pdev = (PDEV*)std::calloc(1, sizeof(PDEV));
        pdev->dwSignature = pdev->dwSignatureEnd = PDEV_SIGNATURE;
        DRIVEREXTRA& x = pdev->dm.dmExtra;
        x.DeviceFamily = family;
        x.PrintQuality = 1;
        std::memcpy(x.IccProfileName, file, bytes);
        for (USHORT*& t : pdev->pConvertTable)
            t = (USHORT*)EngAllocMem(FL_ZERO_MEMORY, ICC_TABLE_ENTRIES * sizeof(USHORT), KV_MEM_TAG);
    }
    ~Job()
    {
        for (USHORT* t : pdev->pConvertTable) EngFreeMem(t);
        std::free(pdev);
    }
};

bool Put(const char16_t* name, const std::vector<BYTE>& bytes) { return KvFilesPut(name, bytes.data(), bytes.size()); }

// The grid is constant, so every input colour converts to the same result and a test may look at
// any table entry. A channel of 0 gives full ink in its complement: (0, 65535, 65535) fills the
// cyan table with 65535.
std::vector<BYTE> Profile(uint16_t r, uint16_t g, uint16_t b)
{
    IccProfilePlan s;
    s.tags[0].grid = ConstantGrid(r, g, b);
    std::vector<uint8_t> p = MakeIccProfile(s);
    return std::vector<BYTE>(p.begin(), p.end());
}

TEST(ReadSolvaneNt, BlockOfTheQuality)
{
    SolvaneQualityData q1, q2;
    // Quality 1 gets a block with only 2 data bytes, so picking the wrong record shows up in the
    // sizes checked below.
    q1.block = PrintModeBlock(PrintModeText("", 2), std::vector<BYTE>(2));
    q2.block = PrintModeBlock(kBlockText, Binary24());
    std::vector<BYTE> f = SolvaneTbuBytes({q1, q2});
    ASSERT_TRUE(PutSolvane(f));
    Job job(15, kSolvaneFile, sizeof kSolvaneFile);
    job.pdev->dm.dmExtra.PrintQuality = 2;
    ASSERT_TRUE(ReadSolvane(job.pdev));
    EXPECT_EQ(job.pdev->PrintModeTextSize, 64u);
    EXPECT_EQ(job.pdev->PrintModeDataSize, 24u);
    // PrintModeOffset counts from the start of the file, which is why the file's bytes are kept in
    // f for the comparison.
    EXPECT_EQ(std::memcmp(f.data() + job.pdev->PrintModeOffset, kBlockText.data(), 64), 0);
    EXPECT_EQ(KvModulesLive(), 0);
}

TEST(ReadSolvaneNt, RefusedFiles)
{
    SolvaneQualityData q;
    q.block = PrintModeBlock(kBlockText, Binary24());
    ASSERT_TRUE(PutSolvane(SolvaneTbuBytes({q})));
    struct Case {
        const char* what;
        const char16_t* file;
        size_t bytes;
        // With 0 neither failure is armed, and the file name alone must cause the refusal.
        int fail;  // 1 the load, 2 the map
    } cases[] = {
        {"a name outside the data directories", kOutside, sizeof kOutside, 0},
        {"a missing file", kSolvaneWz3File, sizeof kSolvaneWz3File, 0},
        {"the load fails", kSolvaneFile, sizeof kSolvaneFile, 1},
        {"the map fails", kSolvaneFile, sizeof kSolvaneFile, 2},
    };
    for (const Case& c : cases) {
        Job job(15, c.file, c.bytes);
        // A stale size, to prove that a refused read clears the field rather than leaving the last
        // job's value.
        job.pdev->PrintModeTextSize = 7;
        ULONG loads = KvModulesLoadCount();
        if (c.fail == 1) KvModulesFailLoadAt(1);
        if (c.fail == 2) KvModulesFailMapAt(1);
        EXPECT_FALSE(ReadSolvane(job.pdev)) << c.what;
        EXPECT_EQ(job.pdev->PrintModeTextSize, 0u) << c.what;
        EXPECT_EQ(KvModulesLive(), 0) << c.what;
        // Compares addresses, not text; this works because the case table holds the kOutside array
        // itself.
        if (c.file == kOutside) {
            EXPECT_EQ(KvModulesLoadCount(), loads) << "a refused name is never loaded";
        }
    }
    // Reset before the last case, so that its refusal comes from the file's layout and not from a
    // failure armed in the loop.
    KvModulesReset();
    // A file whose block ends it: refused.
    ASSERT_TRUE(PutSolvane(SolvaneTbuBytes({q}, false)));
    Job job(15, kSolvaneFile, sizeof kSolvaneFile);
    EXPECT_FALSE(ReadSolvane(job.pdev));
}

TEST(ReadPlotModeNt, RecordOfInkQualityMethodAndPass)
{
    SolvaneWz3Ink ink0, ink1;
    // Only ink 1 at quality 1 has blocks. The colour block answers print method 0 and the mono
    // block method 1, with different values in each field so a mix-up is visible.
    ink1.q[1].plotColour = PlotModeBlock({2, 4, 8}, 1, "FINE", 5);
    ink1.q[1].plotMono = PlotModeBlock({3}, 0, "MONOCHRO", 6);
    ASSERT_TRUE(Put(kSolvaneWz3File, SolvaneWz3Bytes({ink0, ink1})));
    Job job(19, kSolvaneWz3File, sizeof kSolvaneWz3File);
    DRIVEREXTRA& x = job.pdev->dm.dmExtra;
    x.InkType = 1;
    x.PrintPass = 1;
    ASSERT_TRUE(ReadPlotMode(job.pdev));
    // PrintPass is a zero-based index: 1 in {2, 4, 8} selects 4.
    EXPECT_EQ(job.pdev->PlotModePass, 4);
    EXPECT_EQ(job.pdev->PlotModeDirection, 1);
    EXPECT_STREQ(job.pdev->PlotModeName, "FINE");
    EXPECT_EQ(job.pdev->PlotModeValue, 5);
    x.PrintMethod = 1;
    ASSERT_TRUE(ReadPlotMode(job.pdev));
    EXPECT_EQ(job.pdev->PlotModePass, 3);  // pass 1 of one value: the first
    EXPECT_EQ(job.pdev->PlotModeDirection, 0);
    // The eight-character name comes back cut to seven.
    EXPECT_STREQ(job.pdev->PlotModeName, "MONOCHR");
    x.InkType = 0;
    EXPECT_FALSE(ReadPlotMode(job.pdev)) << "ink 0 has no block";
    // The 3 from the previous successful read must not survive the refusal.
    EXPECT_EQ(job.pdev->PlotModePass, 0);
    EXPECT_EQ(KvModulesLive(), 0);
}

TEST(MakeIccColorTableNt, PlainEmbeddedAndRefused)
{
    // Family 16: a plain profile.
    ASSERT_TRUE(Put(kProfile, Profile(65535, 0, 65535)));
    {
        Job job(16, kProfile, sizeof kProfile);
        ASSERT_TRUE(MakeIccColorTable(job.pdev));
        EXPECT_TRUE(job.pdev->bColorTablesMade);
        // Green is 0 in the profile, so table 2 is full, while table 0 stays empty.
        EXPECT_EQ(job.pdev->pConvertTable[2][12345], 65535);
        EXPECT_EQ(job.pdev->pConvertTable[0][12345], 0);
        EXPECT_EQ(job.pdev->BlackPoint[2], 255);
        EXPECT_EQ(job.pdev->pIccClut, nullptr);
        EXPECT_EQ(job.pdev->pIccInputCurves, nullptr);
        EXPECT_EQ(job.pdev->pIccOutputCurves, nullptr);
        EXPECT_EQ(KvMemLiveCount(KV_MEM_TAG), 4) << "only the conversion tables stay";
    }
    // Family 15: the profile of the quality's record; family 19: of the ink and quality.
    SolvaneQualityData q;
    q.block = PrintModeBlock(kBlockText, Binary24());
    q.icc = Profile(0, 65535, 65535);
    ASSERT_TRUE(PutSolvane(SolvaneTbuBytes({q})));
    {
        Job job(15, kSolvaneFile, sizeof kSolvaneFile);
        ASSERT_TRUE(MakeIccColorTable(job.pdev));
        EXPECT_EQ(job.pdev->pConvertTable[1][100], 65535);  // cyan
        job.pdev->dm.dmExtra.PrintQuality = 2;
        EXPECT_FALSE(MakeIccColorTable(job.pdev)) << "quality 2 has no record";
    }
    // Ink 0 stays empty and ink 1 has a profile at quality 2 only, so both settings must be
    // honoured to find it.
    SolvaneWz3Ink ink0, ink1;
    ink1.q[2].icc = Profile(65535, 65535, 0);
    ASSERT_TRUE(Put(kSolvaneWz3File, SolvaneWz3Bytes({ink0, ink1})));
    {
        Job job(19, kSolvaneWz3File, sizeof kSolvaneWz3File);
        job.pdev->dm.dmExtra.InkType = 1;
        job.pdev->dm.dmExtra.PrintQuality = 2;
        ASSERT_TRUE(MakeIccColorTable(job.pdev));
        EXPECT_EQ(job.pdev->pConvertTable[3][100], 65535);  // yellow
        job.pdev->dm.dmExtra.InkType = 0;
        EXPECT_FALSE(MakeIccColorTable(job.pdev)) << "ink 0 embeds no profile";
    }
    // Every allocation of the three work copies refused in turn, a missing
    // conversion table, a missing file: FALSE, nothing held.
    for (int n = 1; n <= 3; n++) {
        Job job(16, kProfile, sizeof kProfile);
        // Armed after Job has allocated its four tables, so n counts only what MakeIccColorTable
        // allocates.
        KvMemFailAllocation(n);
        EXPECT_FALSE(MakeIccColorTable(job.pdev)) << "allocation " << n;
        EXPECT_FALSE(job.pdev->bColorTablesMade);
        EXPECT_EQ(job.pdev->pIccClut, nullptr);
        EXPECT_EQ(job.pdev->pIccInputCurves, nullptr);
        EXPECT_EQ(job.pdev->pIccOutputCurves, nullptr);
        // For n = 3 two work copies already exist when the third is refused; both must be freed to
        // get back to Job's four tables.
        EXPECT_EQ(KvMemLiveCount(KV_MEM_TAG), 4);
        // Disarmed before the next Job allocates its tables.
        KvMemFailAllocation(0);
    }
    {
        Job job(16, kProfile, sizeof kProfile);
        EngFreeMem(job.pdev->pConvertTable[3]);
        // Cleared because Job's destructor frees every entry; the old pointer would be freed
        // twice.
        job.pdev->pConvertTable[3] = nullptr;
        EXPECT_FALSE(MakeIccColorTable(job.pdev));
    }
    {
        Job job(16, kOutside, sizeof kOutside);
        EXPECT_FALSE(MakeIccColorTable(job.pdev));
    }
    EXPECT_EQ(KvModulesLive(), 0);
}

TEST(MakeIccMonoTableNt, ToneTableOfInkAndQuality)
{
    BYTE tone[256];
    // The exclusive-or gives 256 distinct values that differ from their index, such as 0x5A at
    // entry 0, so neither an identity table nor a shifted copy would pass.
    for (int i = 0; i < 256; i++) tone[i] = (BYTE)(i ^ 0x5A);
    SolvaneWz3Ink ink;
    ink.q[1].tone = ToneTableWords(tone);
    ASSERT_TRUE(Put(kSolvaneWz3File, SolvaneWz3Bytes({ink})));
    Job job(19, kSolvaneWz3File, sizeof kSolvaneWz3File);
    ASSERT_TRUE(MakeIccMonoTable(job.pdev));
    EXPECT_EQ(std::memcmp(job.pdev->ToneTable[0], tone, 256), 0);
    job.pdev->dm.dmExtra.PrintQuality = 2;
    // A filler that the real table does not have at entry 0, where 0x5A would stand, so a write
    // there would show.
    std::memset(job.pdev->ToneTable[0], 7, 256);
    EXPECT_FALSE(MakeIccMonoTable(job.pdev));
    EXPECT_EQ(job.pdev->ToneTable[0][0], 7) << "a refused table leaves the tone table";
    // Back to the quality that has a table, leaving the family as the only reason for refusal.
    job.pdev->dm.dmExtra.PrintQuality = 1;
    job.pdev->dm.dmExtra.DeviceFamily = 15;
    EXPECT_FALSE(MakeIccMonoTable(job.pdev)) << "only family 19";
    EXPECT_EQ(KvModulesLive(), 0);
}

// The raster set-up reads the blocks and builds the ICC tables; with the
// file removed the surface fails and every buffer is given back.
TEST(InitializeRasterNt, PrintSettingFileOrFailure)
{
    SolvaneQualityData q;
    q.block = PrintModeBlock(kBlockText, Binary24());
    q.icc = Profile(65535, 0, 65535);
    ASSERT_TRUE(PutSolvane(SolvaneTbuBytes({q})));
    // Built without Job, as InitializeRaster does its own allocating; the live count must
    // therefore end at 0, not 4.
    PDEV* pdev = (PDEV*)std::calloc(1, sizeof(PDEV));
    pdev->dwSignature = pdev->dwSignatureEnd = PDEV_SIGNATURE;
    pdev->dm.dmPublic.dmSize = sizeof(DEVMODEW);
    pdev->dm.dmPublic.dmPaperSize = PAPER_ISO_A4;
    DRIVEREXTRA& x = pdev->dm.dmExtra;
    x.OptionFlags = OF_Raster | OF_HPGL2;
    x.DeviceFamily = 15;
    x.ModelIndex = 0;
    x.DriverUses = 0;
    x.PrintMethod = 0;
    x.Dithering = 3;
    x.ColorAdjustMode = 3;  // no colour tables: the print-mode block alone
    x.PrintQuality = 1;
    std::memcpy(x.IccProfileName, kSolvaneFile, sizeof kSolvaneFile);
    pdev->cxPageRaster = 320;
    pdev->cyPageRaster = 200;
    pdev->RasterDpi = 600;
    ASSERT_TRUE(InitializeRaster(pdev));
    EXPECT_EQ(pdev->PrintModeTextSize, 64u);
    EXPECT_EQ(pdev->PrintModeDataSize, 24u);
    // Gives back the first set-up's buffers before the same record is set up again, or the final
    // count could not reach 0.
    FreeRasterMemory(pdev);
    KvFilesSetMissing(kSolvaneFile);
    EXPECT_FALSE(InitializeRaster(pdev));
    EXPECT_EQ(KvMemLiveCount(KV_MEM_TAG), 0);
    EXPECT_EQ(KvModulesLive(), 0);
    std::free(pdev);
}

}  // namespace
