// Print setting file readers over the file's bytes: the print-mode block's
// size line and the strict end rule, the plot-mode block's values and its
// pass choice, the embedded profile's start and the monochrome tone table,
// offsets near 2^32, and every prefix of a valid file read in a buffer of
// exactly its size.
#include "render/raster/solvaneread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "tests/lib/solvane_fixture.h"

namespace {

const std::string kResolutionLine = "@PJL SET RESOLUTION=600\r\n";

// The bytes in a heap block of exactly their size, so that a read past the
// end is caught by the sanitizers.
struct ExactBytes {
    std::unique_ptr<BYTE[]> p;
    ULONG n;
    explicit ExactBytes(const std::vector<BYTE>& v, size_t n_) : p(new BYTE[n_ ? n_ : 1]), n((ULONG)n_)
    {
        if (n_) std::memcpy(p.get(), v.data(), n_);
    }
};

std::vector<BYTE> Binary(size_t n)
{
    std::vector<BYTE> b(n);
    for (size_t i = 0; i < n; i++) b[i] = (BYTE)(0x80 + i);
    return b;
}

TEST(PrintModeBlock, SizeLineAndEndRule)
{
    struct Case {
        const char* what;
        std::string text;
        size_t binary;
        bool tail;
        BOOL ok;
        ULONG textSize, dataSize;
    } cases[] = {
        {"resolution line, a space before 24", kResolutionLine + "@PJL PRINTMODE FORMAT:BINARY SIZE= 24\r\n", 24, true,
         TRUE, 64, 24},
        {"the binary part ends the file", kResolutionLine + "@PJL PRINTMODE FORMAT:BINARY SIZE= 24\r\n", 24, false,
         FALSE, 0, 0},
        {"two spaces before 16", "@PJL PRINTMODE FORMAT:BINARY SIZE=  16\r\n", 16, true, TRUE, 40, 16},
        {"spaces between the digits", "@PJL PRINTMODE FORMAT:BINARY SIZE=1 6 \r\n", 16, true, TRUE, 40, 16},
        {"a letter among the digits", "@PJL PRINTMODE FORMAT:BINARY SIZE=1x6\r\n", 16, true, FALSE, 0, 0},
        {"LF does not end the number", "@PJL PRINTMODE FORMAT:BINARY SIZE=16\n\n", 16, true, FALSE, 0, 0},
        {"the key in lower case", "@pjl printmode format:binary size=16\r\n", 16, true, FALSE, 0, 0},
        {"a space before =", "@PJL PRINTMODE FORMAT:BINARY SIZE =16\r\n", 16, true, FALSE, 0, 0},
        {"no size line", kResolutionLine, 16, true, FALSE, 0, 0},
        {"an empty size", "@PJL PRINTMODE FORMAT:BINARY SIZE=\r\n", 0, true, TRUE, 36, 0},
        {"text before the key counts", "xx" + kResolutionLine + "@PJL PRINTMODE FORMAT:BINARY SIZE=3\r\n", 3, true,
         TRUE, 2 + 25 + 37, 3},
        {"a size past the file", "@PJL PRINTMODE FORMAT:BINARY SIZE=5000\r\n", 16, true, FALSE, 0, 0},
        {"a size that wraps 32 bits", "@PJL PRINTMODE FORMAT:BINARY SIZE=4294967300\r\n", 16, true, FALSE, 0, 0},
        {"a long key is dropped", "@" + std::string(300, 'K') + "=1\r\n@PJL PRINTMODE FORMAT:BINARY SIZE=2\r\n", 2,
         true, TRUE, 306 + 36, 2},
    };
    for (const Case& c : cases) {
        SolvaneQualityData q;
        q.block = PrintModeBlock(c.text, Binary(c.binary));
        std::vector<BYTE> f = SolvaneTbuBytes({q}, c.tail);
        PRINTMODEBLOCK b;
        EXPECT_EQ(FindPrintModeBlock(f.data(), (ULONG)f.size(), 1, &b), c.ok) << c.what;
        if (!c.ok) continue;
        EXPECT_EQ(b.Offset, kSolvaneDataAt) << c.what;
        EXPECT_EQ(b.TextSize, c.textSize) << c.what;
        EXPECT_EQ(b.DataSize, c.dataSize) << c.what;
        const std::vector<BYTE> bin = Binary(c.binary);
        const auto at = f.begin() + b.Offset + b.TextSize;
        EXPECT_EQ(std::vector<BYTE>(at, at + (ptrdiff_t)bin.size()), bin) << c.what;
    }
}

TEST(PrintModeBlock, QualityRecordsAndOffsets)
{
    SolvaneQualityData q1, q2;
    q1.block = PrintModeBlock(PrintModeText("", 4), Binary(4));
    q2.block = PrintModeBlock(PrintModeText(kResolutionLine, 30), Binary(30));
    std::vector<BYTE> f = SolvaneTbuBytes({q1, q2});
    PRINTMODEBLOCK b1, b2;
    ASSERT_TRUE(FindPrintModeBlock(f.data(), (ULONG)f.size(), 1, &b1));
    ASSERT_TRUE(FindPrintModeBlock(f.data(), (ULONG)f.size(), 2, &b2));
    EXPECT_EQ(b1.DataSize, 4u);
    EXPECT_EQ(b2.DataSize, 30u);
    EXPECT_GT(b2.Offset, b1.Offset);
    // Quality 3 has no record: its offset word is 0, which ends the list, and
    // the file's head is never scanned as a block.
    EXPECT_FALSE(FindPrintModeBlock(f.data(), (ULONG)f.size(), 3, &b1));

    struct Bad {
        const char* what;
        DWORD offset;
    } bad[] = {
        {"the block offset is the file size", (DWORD)f.size()},
        {"the block offset past the file", (DWORD)f.size() + 100},
        {"an offset near 2^32", 0xFFFFFFF0u},
    };
    for (const Bad& c : bad) {
        std::vector<BYTE> g = f;
        PutLe32At(g, 160, c.offset);
        EXPECT_FALSE(FindPrintModeBlock(g.data(), (ULONG)g.size(), 1, &b1)) << c.what;
    }
    // The record's offset word itself beyond the file: quality 60000.
    EXPECT_FALSE(FindPrintModeBlock(f.data(), (ULONG)f.size(), 60000, &b1));
    EXPECT_FALSE(FindPrintModeBlock(nullptr, 0, 1, &b1));
}

// A plot-mode block of three pass values: N = 3, values 2, 4, 8,
// unidirectional, FINE, last value 5.
std::vector<BYTE> FineBlock() { return PlotModeBlock({2, 4, 8}, 1, "FINE", 5); }

TEST(PlotModeBlock, ValuesPassAndName)
{
    SolvaneWz3Ink ink0, ink1;
    ink0.q[1].plotColour = FineBlock();
    ink0.q[1].plotMono = PlotModeBlock({6}, 0, "MONO", 9);
    ink1.q[2].plotColour = PlotModeBlock({1, 3}, 0, "SUPERFIN", 77);  // an 8-character name
    std::vector<BYTE> f = SolvaneWz3Bytes({ink0, ink1});
    struct Case {
        const char* what;
        WORD ink, quality, method, pass;
        USHORT wantPass, wantDirection;
        const char* wantName;
        USHORT wantValue;
    } cases[] = {
        {"the example block, pass 1", 0, 1, 0, 1, 4, 1, "FINE", 5},
        {"pass 0", 0, 1, 0, 0, 2, 1, "FINE", 5},
        {"pass 2", 0, 1, 0, 2, 8, 1, "FINE", 5},
        {"pass 3 of 3 values takes the first", 0, 1, 0, 3, 2, 1, "FINE", 5},
        {"a pass far beyond N takes the first", 0, 1, 0, 60000, 2, 1, "FINE", 5},
        {"monochrome reads its own slot", 0, 1, 1, 0, 6, 0, "MONO", 9},
        {"an 8-character name is cut to 7", 1, 2, 0, 1, 3, 0, "SUPERFI", 77},
    };
    for (const Case& c : cases) {
        PLOTMODEREC r;
        ASSERT_TRUE(ReadPlotModeBlock(f.data(), (ULONG)f.size(), c.ink, c.quality, c.method, c.pass, &r)) << c.what;
        EXPECT_EQ(r.Pass, c.wantPass) << c.what;
        EXPECT_EQ(r.Direction, c.wantDirection) << c.what;
        EXPECT_STREQ(r.Name, c.wantName) << c.what;
        EXPECT_EQ(r.Value, c.wantValue) << c.what;
    }
}

TEST(PlotModeBlock, RefusedReads)
{
    SolvaneWz3Ink ink;
    ink.q[1].plotColour = FineBlock();
    PLOTMODEREC r;
    // The block ends the file: its last value's end is not below the size.
    std::vector<BYTE> f = SolvaneWz3Bytes({ink}, false);
    EXPECT_FALSE(ReadPlotModeBlock(f.data(), (ULONG)f.size(), 0, 1, 0, 1, &r));
    f.push_back(0);
    EXPECT_TRUE(ReadPlotModeBlock(f.data(), (ULONG)f.size(), 0, 1, 0, 1, &r));
    // A slot without a block holds 0: no block, the file's head is never read as one.
    EXPECT_FALSE(ReadPlotModeBlock(f.data(), (ULONG)f.size(), 0, 2, 0, 1, &r));
    const size_t slot = SolvaneInkSlot(0, 1, 160);
    struct Bad {
        const char* what;
        DWORD b;
    } bad[] = {
        {"the block at the file size", (DWORD)f.size()},
        {"the block at the last byte", (DWORD)f.size() - 1},
        {"a block near 2^32", 0xFFFFFFFEu},
    };
    for (const Bad& c : bad) {
        std::vector<BYTE> g = f;
        PutLe32At(g, slot, c.b);
        EXPECT_FALSE(ReadPlotModeBlock(g.data(), (ULONG)g.size(), 0, 1, 0, 1, &r)) << c.what;
    }
    // N near 65535 puts the tail past the file.
    std::vector<BYTE> g = f;
    PutLe16At(g, kSolvaneDataAt + 4, 0xFFFF);
    EXPECT_FALSE(ReadPlotModeBlock(g.data(), (ULONG)g.size(), 0, 1, 0, 1, &r));
    // An ink whose slot lies past the file.
    EXPECT_FALSE(ReadPlotModeBlock(f.data(), (ULONG)f.size(), 60000, 1, 0, 1, &r));
}

TEST(SolvaneIcc, ProfileStartOfEachFamily)
{
    const std::vector<BYTE> profile = Binary(200);
    SolvaneQualityData q1, q2;
    q1.block = PrintModeBlock(PrintModeText("", 2), Binary(2));
    q2.block = q1.block;
    q2.icc = profile;
    std::vector<BYTE> tbu = SolvaneTbuBytes({q1, q2});
    ULONG start = 7;
    EXPECT_FALSE(SolvaneIccStart(tbu.data(), (ULONG)tbu.size(), 15, 1, 0, &start)) << "quality 1 embeds none";
    ASSERT_TRUE(SolvaneIccStart(tbu.data(), (ULONG)tbu.size(), 15, 2, 0, &start));
    EXPECT_EQ(std::memcmp(tbu.data() + start, profile.data(), profile.size()), 0);
    // Any other family reads a plain profile from its first byte.
    EXPECT_TRUE(SolvaneIccStart(tbu.data(), (ULONG)tbu.size(), 16, 2, 0, &start));
    EXPECT_EQ(start, 0u);

    SolvaneWz3Ink ink0, ink1;
    ink1.q[2].icc = profile;
    std::vector<BYTE> wz3 = SolvaneWz3Bytes({ink0, ink1});
    ASSERT_TRUE(SolvaneIccStart(wz3.data(), (ULONG)wz3.size(), 19, 2, 1, &start));
    EXPECT_EQ(std::memcmp(wz3.data() + start, profile.data(), profile.size()), 0);
    EXPECT_FALSE(SolvaneIccStart(wz3.data(), (ULONG)wz3.size(), 19, 2, 0, &start)) << "ink 0 embeds none";
    // The pointer word must lie inside the file whole.
    const size_t slot = SolvaneInkSlot(1, 2, 172);
    EXPECT_FALSE(SolvaneIccStart(wz3.data(), (ULONG)slot + 3, 19, 2, 1, &start));
    EXPECT_TRUE(SolvaneIccStart(wz3.data(), (ULONG)slot + 4, 19, 2, 1, &start));
}

TEST(SolvaneIcc, ColourSlotOfQuality3IsTheProfileSlotOfQuality0)
{
    SolvaneWz3Ink ink;
    ink.q[3].plotColour = FineBlock();
    std::vector<BYTE> f = SolvaneWz3Bytes({ink});
    ULONG start = 0;
    ASSERT_TRUE(SolvaneIccStart(f.data(), (ULONG)f.size(), 19, 0, 0, &start));
    PLOTMODEREC r;
    ASSERT_TRUE(ReadPlotModeBlock(f.data(), (ULONG)f.size(), 0, 3, 0, 1, &r));
    EXPECT_EQ(std::memcmp(f.data() + start, FineBlock().data(), FineBlock().size()), 0);
}

TEST(MonoToneTable, LowBytesAndBounds)
{
    BYTE want[256];
    for (int i = 0; i < 256; i++) want[i] = (BYTE)(255 - i / 2);
    SolvaneWz3Ink ink;
    ink.q[1].tone = ToneTableWords(want);
    BYTE tone[256];
    // Without a tail the table's last high byte ends the file; the low bytes lie inside.
    std::vector<BYTE> f = SolvaneWz3Bytes({ink}, false);
    ASSERT_TRUE(ReadMonoToneTable(f.data(), (ULONG)f.size(), 0, 1, tone));
    EXPECT_EQ(std::memcmp(tone, want, 256), 0);
    EXPECT_TRUE(ReadMonoToneTable(f.data(), (ULONG)f.size() - 1, 0, 1, tone)) << "the last low byte is the last byte";
    EXPECT_FALSE(ReadMonoToneTable(f.data(), (ULONG)f.size() - 2, 0, 1, tone));
    EXPECT_FALSE(ReadMonoToneTable(f.data(), (ULONG)f.size(), 0, 2, tone)) << "a zero pointer";
    std::vector<BYTE> g = f;
    PutLe32At(g, SolvaneInkSlot(0, 1, 212), 0xFFFFFF00u);
    EXPECT_FALSE(ReadMonoToneTable(g.data(), (ULONG)g.size(), 0, 1, tone)) << "a table near 2^32";
}

// Every prefix of a valid file is read or refused, never read past; the
// reads succeed exactly from the first length that holds what they use.
TEST(SolvaneReaders, EveryPrefix)
{
    SolvaneQualityData q;
    q.block = PrintModeBlock(PrintModeText(kResolutionLine, 24), Binary(24));
    q.icc = Binary(64);
    const std::vector<BYTE> tbu = SolvaneTbuBytes({q});
    BYTE want[256] = {};
    SolvaneWz3Ink ink;
    ink.q[1].plotColour = FineBlock();
    ink.q[1].tone = ToneTableWords(want);
    ink.q[2].icc = Binary(64);
    const std::vector<BYTE> wz3 = SolvaneWz3Bytes({ink});

    bool blockSeen = false, plotSeen = false, toneSeen = false;
    for (size_t n = 0; n <= tbu.size(); n++) {
        ExactBytes e(tbu, n);
        PRINTMODEBLOCK b;
        ULONG start;
        BOOL ok = FindPrintModeBlock(e.p.get(), e.n, 1, &b);
        EXPECT_FALSE(blockSeen && !ok) << "prefix " << n;
        blockSeen = blockSeen || ok;
        if (ok) {
            EXPECT_LT((ULONGLONG)b.Offset + b.TextSize + b.DataSize, n);
        }
        SolvaneIccStart(e.p.get(), e.n, 15, 1, 0, &start);
    }
    EXPECT_TRUE(blockSeen);
    for (size_t n = 0; n <= wz3.size(); n++) {
        ExactBytes e(wz3, n);
        PLOTMODEREC r;
        BYTE tone[256];
        ULONG start;
        BOOL plot = ReadPlotModeBlock(e.p.get(), e.n, 0, 1, 0, 1, &r);
        BOOL t = ReadMonoToneTable(e.p.get(), e.n, 0, 1, tone);
        EXPECT_FALSE(plotSeen && !plot) << "prefix " << n;
        EXPECT_FALSE(toneSeen && !t) << "prefix " << n;
        plotSeen = plotSeen || plot;
        toneSeen = toneSeen || t;
        SolvaneIccStart(e.p.get(), e.n, 19, 2, 0, &start);
    }
    EXPECT_TRUE(plotSeen);
    EXPECT_TRUE(toneSeen);
}

}  // namespace
