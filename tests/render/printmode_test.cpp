// The print-mode block in the family-15 job header: the block ReadSolvane
// found is copied from the job's print setting file with DryTime (high byte
// first) in bytes 22 and 23 of a binary part of 24 bytes or more, a shorter
// binary part unchanged; the positions are checked again against the file
// as it is when the header is written, and a file that cannot be had
// writes nothing.
#include <cstring>

#include "platform/nt/files.h"
#include "platform/nt/modules.h"
#include "render/printmode.h"
#include "render/raster/solvane_nt.h"
#include "tests/lib/solvane_fixture.h"
#include "tests/render/vector_fixture.h"

namespace {

const std::string kText = "@PJL SET RESOLUTION=600\r\n@PJL SET MODE=UV\r\n";

std::vector<BYTE> Binary(size_t n)
{
    std::vector<BYTE> b(n);
    for (size_t i = 0; i < n; i++) b[i] = (BYTE)(0x40 + i);
    return b;
}

class PrintModeTest : public VecTest {
protected:
    // A family-15 record naming the fixture file, the block of quality 1 read.
    std::string Block(const std::vector<BYTE>& file, WORD dryTime, bool readFirst = true)
    {
        Setup();
        EXPECT_TRUE(PutSolvane(file));
        DRIVEREXTRA* px = &pdev->dm.dmExtra;
        px->DeviceFamily = 15;
        px->PrintQuality = 1;
        px->DryTime = dryTime;
        std::memcpy(px->IccProfileName, kSolvaneFile, sizeof kSolvaneFile);
        if (readFirst) {
            EXPECT_TRUE(ReadSolvane(pdev));
        }
        ClearOut();
        OutputSolvaneData(pdev);
        EXPECT_EQ(KvModulesLive(), 0);
        return Out();
    }
};

std::vector<BYTE> FileWith(size_t binary, bool tail = true)
{
    SolvaneQualityData q;
    q.block = PrintModeBlock(PrintModeText(kText, binary), Binary(binary));
    return SolvaneTbuBytes({q}, tail);
}

TEST_F(PrintModeTest, TextThenBinaryWithDryTime)
{
    const std::string text = PrintModeText(kText, 30);
    std::vector<BYTE> bin = Binary(30);
    bin[22] = 0x12;
    bin[23] = 0x34;
    EXPECT_EQ(Block(FileWith(30), 0x1234), text + std::string(bin.begin(), bin.end()));
    // The file itself is not changed.
    std::vector<BYTE> stored(FileWith(30).size());
    KvFilesGet(kSolvaneFile, stored.data(), stored.size());
    EXPECT_EQ(stored, FileWith(30));
}

TEST_F(PrintModeTest, BinaryPartsOfEachSize)
{
    struct Case {
        size_t binary;
        bool patched;
    } cases[] = {{24, true}, {23, false}, {0, false}, {100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binary);
        std::vector<BYTE> bin = Binary(c.binary);
        if (c.patched) {
            bin[22] = 0xAB;
            bin[23] = 0xCD;
        }
        EXPECT_EQ(Block(FileWith(c.binary), 0xABCD),
                  PrintModeText(kText, c.binary) + std::string(bin.begin(), bin.end()));
    }
}

TEST_F(PrintModeTest, PositionsCheckedAgainstTheFileAsItIsNow)
{
    // The block was found in a whole file; the file then loses its tail byte,
    // so the binary part ends it: the text alone is written.
    std::vector<BYTE> whole = FileWith(24);
    Setup();
    ASSERT_TRUE(PutSolvane(whole));
    DRIVEREXTRA* px = &pdev->dm.dmExtra;
    px->DeviceFamily = 15;
    px->PrintQuality = 1;
    std::memcpy(px->IccProfileName, kSolvaneFile, sizeof kSolvaneFile);
    ASSERT_TRUE(ReadSolvane(pdev));
    ASSERT_TRUE(PutSolvane(FileWith(24, false)));
    ClearOut();
    OutputSolvaneData(pdev);
    EXPECT_EQ(Out(), PrintModeText(kText, 24));
    // Cut inside the text part: nothing.
    std::vector<BYTE> cut = whole;
    cut.resize(kSolvaneDataAt + 10);
    ASSERT_TRUE(PutSolvane(cut));
    ClearOut();
    OutputSolvaneData(pdev);
    EXPECT_EQ(Out(), "");
    // Gone: nothing.
    KvFilesSetMissing(kSolvaneFile);
    ClearOut();
    OutputSolvaneData(pdev);
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(KvModulesLive(), 0);
}

TEST_F(PrintModeTest, NoBlockReadWritesNothing) { EXPECT_EQ(Block(FileWith(24), 0, false), ""); }

}  // namespace
