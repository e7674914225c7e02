// Row encoders with exact bytes: PCX, the KVA run code, PackBits with its
// framing, Group 4 codes and the end-of-facsimile block; the worst rows fit
// the buffers the raster set-up gives; a context whose buffers are too small
// writes nothing; the decimal numbers of the escapes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "back_fixture.h"
#include "back_kvadecode.h"
#include "render/raster/encoders.h"
#include "render/raster/rasterio.h"

namespace {

// A row of n bytes of one value.
std::vector<BYTE> Fill(size_t n, BYTE v) { return std::vector<BYTE>(n, v); }

// A row of zero bits, then one bits from bit `ones` on, cj bytes long.
std::vector<BYTE> ZerosThenOnes(LONG ones, LONG cj)
{
    std::vector<BYTE> row((size_t)cj, 0);
    for (LONG x = ones; x < cj * 8; x++) SetBit(row.data(), x, 1);
    return row;
}

struct CodeCase {
    const char* name;
    std::vector<BYTE> row;
    const char* code;
};

std::string Pcx(const std::vector<BYTE>& row)
{
    BackJob job;
    SetUpBackJob(&job, BackSettings{.cx = (LONG)row.size() * 8, .compression = 1});
    PCXOut(&job.ctx, row.data(), (LONG)row.size());
    return job.out;
}

std::string Kva(const std::vector<BYTE>& row)
{
    BackJob job;
    SetUpBackJob(&job, BackSettings{.cx = (LONG)row.size() * 8, .compression = 2});
    KVAOut(&job.ctx, row.data(), (LONG)row.size());
    return job.out;
}

std::string PackBitsOf(const std::vector<BYTE>& row)
{
    BackJob job;
    SetUpBackJob(&job, BackSettings{.cx = (LONG)row.size() * 8, .compression = 6, .family = 14});
    PackBitsOut(&job.ctx, row.data(), (LONG)row.size(), TRUE);
    return job.out;
}

TEST(RowEncoders, PcxCodes)
{
    std::vector<BYTE> mixed = {0x01, 0x01, 0xC5, 0xBF, 0xBF, 0xBF};
    const CodeCase cases[] = {
        {"70 x 55", Fill(70, 0x55), "FF 55 C7 55"},
        {"single C0", {0xC0}, "C1 C0"},
        {"single BF", {0xBF}, "BF"},
        {"runs", mixed, "C2 01 C1 C5 C3 BF"},
        {"126 x FF", Fill(126, 0xFF), "FF FF FF FF"},
        {"127 x 00", Fill(127, 0x00), "FF 00 FF 00 00"},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(Hex(Pcx(c.row)), c.code) << c.name;
}

TEST(RowEncoders, PcxEncodeCountsItsBytes)
{
    BYTE dst[2];
    EXPECT_EQ(PCXEncode(dst, 0x3F, 1), 1);
    EXPECT_EQ(dst[0], 0x3F);
    EXPECT_EQ(PCXEncode(dst, 0x3F, 2), 2);
    EXPECT_EQ(Hex(dst, 2), "C2 3F");
    EXPECT_EQ(PCXEncode(dst, 0xC3, 1), 2);
    EXPECT_EQ(Hex(dst, 2), "C1 C3");
}

TEST(RowEncoders, KvaCodes)
{
    std::vector<BYTE> r4673((size_t)(4673 / 8 + 1), 0);
    r4673.back() = 0x7F;  // 4673 zero bits, then ones
    const CodeCase cases[] = {
        {"white", {0x00, 0x00, 0x00, 0x00}, "00"},
        {"first bit", {0x80, 0x00, 0x00, 0x00}, "07 80 00"},
        {"nibble", {0x0F, 0x00, 0x00, 0x00}, "BB 00"},
        {"byte runs", {0x00, 0xFF, 0x00, 0x00}, "FF 00"},
        {"black", {0xFF, 0xFF, 0xFF, 0xFF}, "07 00"},
        {"3C C3", {0x3C, 0xC3}, "9B 99 B0 00"},
        {"run 8", ZerosThenOnes(8, 2), "F0 00"},
        {"run 9", ZerosThenOnes(9, 2), "08 00"},
        {"run 64", ZerosThenOnes(64, 9), "3F 00"},
        {"run 65", ZerosThenOnes(65, 9), "40 00 00"},
        {"run 576", ZerosThenOnes(576, 73), "5F F0 00"},
        {"run 577", ZerosThenOnes(577, 73), "60 00 00"},
        {"run 4672", ZerosThenOnes(4672, 585), "6F FF 00"},
        {"run 4673", r4673, "71 24 10 00"},
        {"run 70000", ZerosThenOnes(70000, 8751), "71 17 00 00"},  // low 16 bits of 70000: 0x1170
    };
    for (const CodeCase& c : cases) EXPECT_EQ(Hex(Kva(c.row)), c.code) << c.name;
}

TEST(RowEncoders, KvaEncodeCompletesWholeBytes)
{
    BYTE dst[4];
    KVANIBBLE st = {FALSE, 0};
    EXPECT_EQ(KVAEncode(3, dst, &st), 0);  // one nibble waits
    EXPECT_TRUE(st.bPending);
    EXPECT_EQ(st.jHigh, 0xA);
    EXPECT_EQ(KVAEncode(4673, dst, &st), 3);  // A7 12 41, nothing waits
    EXPECT_EQ(Hex(dst, 3), "A7 12 41");
    EXPECT_FALSE(st.bPending);
    EXPECT_EQ(KVAEncode(0, dst, &st), 1);  // 0000 0111
    EXPECT_EQ(dst[0], 0x07);
    EXPECT_EQ(KVAEncode(1, dst, &st), 0);
    EXPECT_EQ(KVAEncode(9, dst, &st), 1);  // 8 completed by 0, 8 waits
    EXPECT_EQ(dst[0], 0x80);
    EXPECT_EQ(st.jHigh, 0x8);
}

TEST(RowEncoders, PackBitsCodes)
{
    std::vector<BYTE> lit130(130);
    for (size_t i = 0; i < lit130.size(); i++) lit130[i] = (BYTE)i;
    std::string lit130code = "7F";
    for (int i = 0; i < 128; i++) lit130code += " " + Hex(&lit130[(size_t)i], 1);
    lit130code += " 01 80 81";
    std::vector<BYTE> run129 = Fill(129, 0x41);
    run129.push_back(0x42);
    const CodeCase cases[] = {
        {"repeat then literal", {0x41, 0x41, 0x41, 0x42}, "FE 41 00 42"},
        {"last pair joins the literal", {0x41, 0x42, 0x43, 0x43}, "03 41 42 43 43"},
        {"pairs", {0x41, 0x41, 0x42, 0x42, 0x43, 0x43}, "FF 41 FF 42 01 43 43"},
        {"300 x 41", Fill(300, 0x41), "81 41 81 41 D5 41"},
        {"pair inside a literal", {0x01, 0x02, 0x02, 0x03, 0x04}, "04 01 02 02 03 04"},
        {"triple ends a literal", {0x01, 0x02, 0x02, 0x02, 0x05}, "00 01 FE 02 00 05"},
        {"rest of one opens a literal", run129, "81 41 01 41 42"},
        {"literal over 128", lit130, lit130code.c_str()},
        {"one byte", {0x80}, "00 80"},
        {"two equal bytes", {0x07, 0x07}, "01 07 07"},
        {"row of 128", Fill(128, 0x00), "81 00"},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(Hex(PackBitsOf(c.row)), c.code) << c.name;
}

// The framing of a PackBits row by form and family.
TEST(RowEncoders, PackBitsFraming)
{
    std::vector<BYTE> row = {0x41, 0x41, 0x41, 0x42};
    std::string code = FromHex("FE 41 00 42");
    struct Case {
        const char* name;
        WORD family, method;
        ULONG flags;
        BOOL bLast;
        std::string want;
    } cases[] = {
        {"RTL last plane", 7, 0, RCF_HPGL2, TRUE, "\x1b*b4W" + code},
        {"RTL other plane", 7, 0, RCF_HPGL2, FALSE, "\x1b*b4V" + code},
        {"family 15 monochrome", 15, 1, RCF_HPGL2, TRUE, "\x1b*b4V" + code + "\x1b*b0V\x1b*b0V\x1b*b0W"},
        {"family 15 colour", 15, 0, RCF_HPGL2, FALSE, "\x1b*b4V" + code},
        {"TIFF", 14, 1, RCF_TIFF, TRUE, code},
    };
    for (const Case& c : cases) {
        BackJob job;
        SetUpBackJob(
            &job, BackSettings{.cx = 32, .compression = 3, .family = c.family, .flags = c.flags, .method = c.method});
        PackBitsOut(&job.ctx, row.data(), 4, c.bLast);
        EXPECT_EQ(Hex(job.out), Hex(c.want)) << c.name;
    }
}

// Decodes PackBits; false on the count 0x80 or a code that runs short.
bool UnpackBits(const std::string& code, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < code.size();) {
        int n = (signed char)code[i++];
        if (n == -128) return false;
        if (n >= 0) {
            if (i + (size_t)n + 1 > code.size()) return false;
            out->append(code, i, (size_t)n + 1);
            i += (size_t)n + 1;
        } else {
            if (i >= code.size()) return false;
            out->append((size_t)(1 - n), code[i++]);
        }
    }
    return true;
}

// The longest codes stay within the bound and the set-up's buffer, never
// use 0x80 and decode back.
TEST(RowEncoders, PackBitsWorstRowsFitTheBuffer)
{
    std::mt19937 rng(7);
    for (int t = 0; t < 3000; t++) {
        LONG cj = 1 + (LONG)(rng() % 700);
        std::vector<BYTE> row((size_t)cj);
        // Alphabets of 2 or 3 bytes make pairs and triples that close short literals.
        int alphabet = 2 + (int)(rng() % 2);
        for (BYTE& b : row) b = (BYTE)(rng() % alphabet);
        if (t % 3 == 0)
            for (LONG i = 0; i < cj; i++) row[(size_t)i] = (BYTE)((i % 4 == 1 || i % 4 == 2) ? 9 : i);
        BackJob job;
        SetUpBackJob(&job, BackSettings{.cx = cj * 8, .compression = 6, .family = 14});
        LONG n = PackBitsEncode(&job.ctx, row.data(), cj);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, PackBitsWorstCase(cj));
        ASSERT_LE(PackBitsWorstCase(cj), PackBitsBufferSize(cj * 8 - 7));
        std::string back;
        ASSERT_TRUE(UnpackBits(std::string((const char*)job.compressBuffer.data(), (size_t)n), &back));
        ASSERT_EQ(back, std::string(row.begin(), row.end()));
    }
}

TEST(RowEncoders, PackBitsRefusesABufferTooSmall)
{
    BackJob job;
    SetUpBackJob(&job, BackSettings{.cx = 64, .compression = 3, .flags = RCF_HPGL2});
    std::vector<BYTE> row(8, 0x12);
    job.ctx.cjCompressBuffer = (ULONG)PackBitsWorstCase(8) - 1;
    EXPECT_EQ(PackBitsEncode(&job.ctx, row.data(), 8), -1);
    PackBitsOut(&job.ctx, row.data(), 8, TRUE);
    EXPECT_EQ(job.out, "");
}

// Group 4 bits of rows coded one after another on a fresh coder, with the
// end-of-facsimile block.
std::string Group4(LONG cx, const std::vector<std::vector<BYTE>>& rows, bool bEnd)
{
    BackJob job;
    SetUpBackJob(&job, BackSettings{.cx = cx, .compression = 4, .family = 14, .flags = RCF_TIFF});
    InitializeMMRStatus(&job.ctx);
    for (const auto& r : rows) MMROut(&job.ctx, r.data(), (LONG)r.size());
    if (bEnd) MMREndOfFacsimile(&job.ctx);
    return job.out;
}

const std::string EOL = "000000000001";

TEST(RowEncoders, Group4WhiteRowIsOneV0Bit)
{
    BackJob job;
    SetUpBackJob(&job, BackSettings{.cx = 37, .compression = 4, .family = 14, .flags = RCF_TIFF});
    InitializeMMRStatus(&job.ctx);
    std::vector<BYTE> white(5, 0);
    MMROut(&job.ctx, white.data(), 5);
    EXPECT_EQ(job.out, "");
    EXPECT_EQ(job.cMmrBits, 1);
    EXPECT_EQ(job.jMmrPending, 0x80);
    for (int k = 1; k < 8; k++) MMROut(&job.ctx, white.data(), 5);
    EXPECT_EQ(Hex(job.out), "FF");
    EXPECT_EQ(job.cMmrBits, 0);
    // One more row, then the block: 1, two EOLs, padding 0 bits.
    MMROut(&job.ctx, white.data(), 5);
    MMREndOfFacsimile(&job.ctx);
    EXPECT_EQ(Hex(job.out), "FF 80 08 00 80");
    EXPECT_EQ(job.cMmrBits, 0);
}

TEST(RowEncoders, Group4Codes)
{
    const LONG cx = 3010;
    std::vector<BYTE> black3000((size_t)RowBytes(cx), 0);
    for (LONG x = 0; x < 3000; x++) SetBit(black3000.data(), x, 1);
    std::vector<BYTE> white((size_t)RowBytes(cx), 0);
    std::vector<BYTE> shifted = white;  // black 2 ... 2999 under a black 0 ... 2999
    for (LONG x = 2; x < 3000; x++) SetBit(shifted.data(), x, 1);
    std::vector<BYTE> pass = white;  // black 5 ... 9 only: the reference's black run ends before
    for (LONG x = 5; x < 10; x++) SetBit(pass.data(), x, 1);
    std::vector<BYTE> late = white;  // black from 20 on, under black 5 ... 9
    for (LONG x = 20; x < cx; x++) SetBit(late.data(), x, 1);
    struct Case {
        const char* name;
        std::vector<std::vector<BYTE>> rows;
        std::string bits;
    } cases[] = {
        // H, white 0, black make-up 2560, make-up 384, terminating 56; then V0 at the end.
        {"run of 3000",
         {black3000},
         "001"
         "00110101"
         "000000011111"
         "000000110100"
         "000000101000"
         "1"},
        // V0 on the same row, then VR2 for the start moved by 2 and V0 for the end.
        {"vertical",
         {black3000, shifted},
         "001"
         "00110101"
         "000000011111"
         "000000110100"
         "000000101000"
         "1"
         "000011"
         "1"
         "1"},
        // Second row: H, white 5, black 5, then V0. Third row: the black run 5 ... 9 above
        // ends before a1 = 20: pass; then H, white 10, black 2990 (2560 + 384, terminating 46).
        {"pass",
         {white, pass, late},
         "1"
         "001"
         "1100"
         "0011"
         "1"
         "0001"
         "001"
         "00111"
         "000000011111"
         "000000110100"
         "000001010110"},
    };
    for (const Case& c : cases) {
        std::string bits = BitString(Group4(cx, c.rows, true));
        std::string want = c.bits + EOL + EOL;
        want.append((8 - want.size() % 8) % 8, '0');
        EXPECT_EQ(bits, want) << c.name;
    }
}

TEST(RowEncoders, Group4RunsAboveTwoMakeUps)
{
    // H, white 6000 = make-up 2560, 2560, 832 and terminating 48; black 100 = make-up 64 and terminating 36.
    const LONG cx = 6100;
    std::vector<BYTE> row((size_t)RowBytes(cx), 0);
    for (LONG x = 6000; x < cx; x++) SetBit(row.data(), x, 1);
    std::string want = "001"
                       "000000011111"
                       "000000011111"
                       "011010010"
                       "00001011"
                       "0000001111"
                       "000011010100";
    want += EOL + EOL;
    want.append((8 - want.size() % 8) % 8, '0');
    EXPECT_EQ(BitString(Group4(cx, {row}, true)), want);
}

// Adversarial rows against changing references: no row completes more bytes
// than the bound, which stays inside the set-up's buffer.
TEST(RowEncoders, Group4WorstRowsFitTheBuffer)
{
    std::mt19937 rng(11);
    const LONG widths[] = {1, 2, 3, 13, 37, 64, 255, 1728, 5000};
    for (LONG cx : widths) {
        ASSERT_LE(MMRWorstCase(cx), MMRBufferSize(cx)) << cx;
        ASSERT_LE((int64_t)(cx + MMR_END_MARKS) * 4, MMRBufferSize(cx)) << cx;
        BackJob job;
        SetUpBackJob(&job, BackSettings{.cx = cx, .compression = 4, .family = 14, .flags = RCF_TIFF});
        InitializeMMRStatus(&job.ctx);
        size_t most = 0;
        for (int t = 0; t < 200; t++) {
            std::vector<BYTE> row((size_t)RowBytes(cx), 0);
            int pattern = t % 5;
            for (LONG x = 0; x < cx; x++) {
                int v = pattern == 0   ? (int)(x & 1)
                        : pattern == 1 ? (int)(((x + t) / 4) & 1)
                        : pattern == 2 ? (int)((x / 3 + t) & 1)
                        : pattern == 3 ? (int)(rng() & 1)
                                       : (int)((x % 7) == (t % 7));
                SetBit(row.data(), x, v);
            }
            ClearOutput(&job);
            MMROut(&job.ctx, row.data(), (LONG)row.size());
            most = std::max(most, job.out.size());
        }
        EXPECT_LE((int64_t)most, MMRWorstCase(cx)) << cx;
    }
}

TEST(RowEncoders, Group4RefusesBuffersTooSmall)
{
    BackJob job;
    SetUpBackJob(&job, BackSettings{.cx = 100, .compression = 4, .family = 14, .flags = RCF_TIFF});
    InitializeMMRStatus(&job.ctx);
    std::vector<BYTE> row(13, 0x5A);
    job.ctx.cjMmrLine = (100 + MMR_END_MARKS) * 4 - 1;
    MMROut(&job.ctx, row.data(), 13);
    job.ctx.cjMmrLine = (ULONG)MMRBufferSize(100);
    job.ctx.cjCompressBuffer = (ULONG)MMRWorstCase(100) - 1;
    MMROut(&job.ctx, row.data(), 13);
    EXPECT_EQ(job.out, "");
    EXPECT_EQ(job.cMmrBits, 0);
}

// Long PCX and KVA rows go out in a few writes of at most one buffer each.
TEST(RowEncoders, PcxAndKvaWriteInChunks)
{
    std::vector<BYTE> row(3000);
    for (size_t i = 0; i < row.size(); i++) row[i] = (BYTE)(0xC0 + (i & 1));  // 6000 code bytes
    BackJob job;
    SetUpBackJob(&job, BackSettings{.cx = 24000, .compression = 1});
    PCXOut(&job.ctx, row.data(), 3000);
    EXPECT_EQ(job.out.size(), 6000u);
    EXPECT_LE(job.writes.size(), 6u);
    for (ULONG cb : job.writes) EXPECT_LE(cb, (ULONG)PCX_CHUNK);

    for (size_t i = 0; i < row.size(); i++) row[i] = 0x55;  // runs of 1: one nibble each
    SetUpBackJob(&job, BackSettings{.cx = 24000, .compression = 2});
    KVAOut(&job.ctx, row.data(), 3000);
    EXPECT_LE(job.writes.size(), 13u);
    for (ULONG cb : job.writes) EXPECT_LE(cb, (ULONG)KVA_CHUNK);
    std::vector<BYTE> back;
    size_t pos = 0;
    ASSERT_TRUE(KvaDecodeRow((const BYTE*)job.out.data(), job.out.size(), &pos, 3000, &back));
    EXPECT_EQ(pos, job.out.size());
    EXPECT_EQ(back, row);
}

TEST(RasterOutput, DecimalEscapes)
{
    struct Case {
        const char* lead;
        LONG n;
        char final;
        const char* want;
    } cases[] = {
        {"*b", 0, 'W', "\x1b*b0W"},
        {"*b", 12, 'V', "\x1b*b12V"},
        {"*r", -4, 'U', "\x1b*r-4U"},
        {"*r", 2147483647, 'T', "\x1b*r2147483647T"},
        {"*r", INT32_MIN, 'T', "\x1b*r-2147483648T"},
    };
    for (const Case& c : cases) {
        BackJob job;
        SetUpBackJob(&job, BackSettings{});
        EXPECT_TRUE(RasterEscNum(&job.ctx, c.lead, c.n, c.final));
        EXPECT_EQ(job.out, c.want);
    }
}

// Output that has failed stays failed for the encoders: they only pass the writer's answer on.
TEST(RasterOutput, NoWriterWritesNothing)
{
    BackJob job;
    SetUpBackJob(&job, BackSettings{});
    job.ctx.pfnWrite = nullptr;
    EXPECT_FALSE(RasterPuts(&job.ctx, "x"));
    EXPECT_TRUE(RasterWrite(&job.ctx, "", 0));
}

}  // namespace
