// The row coders that look at a word of the row at a time (Group 4 changing
// elements, PackBits repeat runs, the padding shift, the uniform-block turn)
// against plain references written here pixel by pixel or byte by byte:
// white, black and alternating rows, runs that start and end next to and
// across word boundaries, widths that are not a multiple of 8 or 64, random
// padding bits and rows shorter than the image.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "back_fixture.h"
#include "render/raster/encoders.h"
#include "render/raster/rotate.h"

namespace {

// ---- Group 4: a coder that follows the coding rules pixel by pixel ----

// The code word (aligned to the top of 16 bits) as '0' and '1'.
std::string CodeBits(USHORT code, USHORT cBits)
{
    std::string s;
    for (int k = 0; k < cBits; k++) s += ((code >> (15 - k)) & 1) ? '1' : '0';
    return s;
}

std::string RunBits(LONG run, int colour)
{
    std::string s;
    auto pick = [&](const MMRCODE& c) {
        return colour ? CodeBits(c.usBlack, c.cBlack) : CodeBits(c.usWhite, c.cWhite);
    };
    for (; run >= MMR_MAKEUP_MAX + 64; run -= MMR_MAKEUP_MAX) s += pick(makeup[MMR_MAKEUP_ROWS - 1]);
    if (run >= 64) s += pick(makeup[run / 64 - 1]);
    return s + pick(runl[run % 64]);
}

// Pixel colours of a row of cj bytes over cx pixels: past the row's bytes
// every pixel keeps the colour before it.
std::vector<int> Pixels(const std::vector<BYTE>& row, LONG cx)
{
    std::vector<int> px((size_t)cx);
    for (LONG x = 0; x < cx; x++)
        px[(size_t)x] = x < (LONG)row.size() * 8 ? GetBit(row.data(), x) : x > 0 ? px[(size_t)x - 1] : 0;
    return px;
}

// The first changing element right of a (or at 0 when a is -1); colour
// filters by the colour the element changes to (-1: any). cx when none.
LONG NextChange(const std::vector<int>& px, LONG a, int colour)
{
    for (LONG x = a + 1; x < (LONG)px.size(); x++) {
        int before = x > 0 ? px[(size_t)x - 1] : 0;
        if (px[(size_t)x] != before && (colour < 0 || px[(size_t)x] == colour)) return x;
    }
    return (LONG)px.size();
}

std::string PlainGroup4(LONG cx, const std::vector<std::vector<BYTE>>& rows)
{
    static const char* const vertical[7] = {"0000010", "000010", "010", "1", "011", "000011", "0000011"};
    std::string bits;
    std::vector<int> ref((size_t)cx, 0);
    for (const std::vector<BYTE>& r : rows) {
        std::vector<int> cur = Pixels(r, cx);
        LONG a0 = -1;
        int colour = 0;
        while (a0 < cx) {
            LONG a1 = NextChange(cur, a0, -1);
            LONG b1 = NextChange(ref, a0, 1 - colour);
            LONG b2 = NextChange(ref, b1, -1);
            if (b2 < a1) {
                bits += "0001";
                a0 = b2;
            } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
                bits += vertical[a1 - b1 + 3];
                a0 = a1;
                colour = 1 - colour;
            } else {
                LONG a2 = NextChange(cur, a1, -1);
                bits += "001" + RunBits(a1 - (a0 < 0 ? 0 : a0), colour) + RunBits(a2 - a1, 1 - colour);
                a0 = a2;
            }
        }
        ref = cur;
    }
    bits += "000000000001000000000001";
    while (bits.size() % 8) bits += '0';
    std::string out;
    for (size_t i = 0; i < bits.size(); i += 8) {
        BYTE b = 0;
        for (int k = 0; k < 8; k++) b = (BYTE)(b << 1 | (bits[i + k] == '1'));
        out += (char)b;
    }
    return out;
}

std::string FastGroup4(LONG cx, const std::vector<std::vector<BYTE>>& rows)
{
    BackJob job;
    SetUpBackJob(&job, BackSettings{.cx = cx, .compression = 4, .family = 14, .flags = RCF_TIFF});
    InitializeMMRStatus(&job.ctx);
    for (const std::vector<BYTE>& r : rows) MMROut(&job.ctx, r.data(), (LONG)r.size());
    MMREndOfFacsimile(&job.ctx);
    return job.out;
}

// Ink over pixels [from, to) of an otherwise blank row of cx pixels.
std::vector<BYTE> Ink(LONG cx, LONG from, LONG to)
{
    std::vector<BYTE> row((size_t)RowBytes(cx), 0);
    for (LONG x = std::max<LONG>(from, 0); x < std::min(to, cx); x++) SetBit(row.data(), x, 1);
    return row;
}

TEST(WordScan, Group4EqualsThePlainCoder)
{
    std::mt19937 rng(41);
    for (LONG cx : {1, 5, 7, 8, 9, 63, 64, 65, 127, 128, 129, 200, 1000, 2561, 4099}) {
        LONG cj = RowBytes(cx);
        std::vector<std::vector<BYTE>> rows = {
            std::vector<BYTE>((size_t)cj, 0x00),
            std::vector<BYTE>((size_t)cj, 0xFF),
            std::vector<BYTE>((size_t)cj, 0xFF),
            std::vector<BYTE>((size_t)cj, 0xAA),
            std::vector<BYTE>((size_t)cj, 0x55),
            std::vector<BYTE>((size_t)cj, 0x00),
            Ink(cx, 60, 70),
            Ink(cx, 63, 65),
            Ink(cx, 64, 128),
            Ink(cx, 127, 129),
            Ink(cx, 0, 1),
            Ink(cx, cx - 1, cx),
            Ink(cx, cx - 64, cx),
            Ink(cx, 1, cx - 1),
            Ink(cx, 3, 5),
            std::vector<BYTE>((size_t)cj, 0x00),
        };
        // Random rows with their padding bits set at random, each followed by
        // itself moved a few pixels (vertical modes) and by a blank row (pass modes).
        for (int t = 0; t < 12; t++) {
            std::vector<BYTE> r = RandomRow(rng, cx, (RowKind)(t % ROW_KINDS), true);
            rows.push_back(r);
            std::vector<BYTE> moved((size_t)cj, 0);
            LONG d = 1 + t % 4;
            for (LONG x = 0; x + d < cx; x++) SetBit(moved.data(), x + d, GetBit(r.data(), x));
            rows.push_back(moved);
            if (t % 3 == 0) rows.push_back(std::vector<BYTE>((size_t)cj, 0));
        }
        // A row given with fewer bytes than the image is wide.
        if (cj > 2) rows.push_back(std::vector<BYTE>((size_t)cj - 2, 0xF0));
        rows.push_back(std::vector<BYTE>((size_t)cj, 0xFF));
        EXPECT_EQ(Hex(FastGroup4(cx, rows)), Hex(PlainGroup4(cx, rows))) << "width " << cx;
    }
}

// ---- PackBits: the run rules one byte at a time ----

std::string PlainPackBits(const std::vector<BYTE>& row)
{
    LONG cj = (LONG)row.size();
    std::string out;
    auto literal = [&](LONG from, LONG len) {
        for (; len > 0; from += 128, len -= 128) {
            LONG piece = len > 128 ? 128 : len;
            out += (char)(piece - 1);
            out.append((const char*)row.data() + from, (size_t)piece);
        }
    };
    LONG lit = -1, i = 0;
    while (i < cj - 2) {
        BYTE b = row[(size_t)i];
        if (row[(size_t)i + 1] != b || (lit >= 0 && row[(size_t)i + 2] != b)) {
            if (lit < 0) lit = i;
            i++;
            continue;
        }
        if (lit >= 0) {
            literal(lit, i - lit);
            lit = -1;
        }
        LONG k = 2;
        while (i + k < cj && row[(size_t)(i + k)] == b) k++;
        i += k;
        for (; k > 128; k -= 128) {
            out += (char)(1 - 128);
            out += (char)b;
        }
        if (k == 1) {
            lit = i - 1;
        } else {
            out += (char)(1 - k);
            out += (char)b;
        }
    }
    if (i < cj && lit < 0) lit = i;
    if (lit >= 0) literal(lit, cj - lit);
    return out;
}

std::string FastPackBits(const std::vector<BYTE>& row)
{
    BackJob job;
    SetUpBackJob(&job, BackSettings{.cx = (LONG)row.size() * 8, .compression = 6, .family = 14});
    LONG n = PackBitsEncode(&job.ctx, row.data(), (LONG)row.size());
    return n < 0 ? "refused" : std::string((const char*)job.compressBuffer.data(), (size_t)n);
}

TEST(WordScan, PackBitsEqualsTheByteRules)
{
    std::vector<std::vector<BYTE>> rows;
    for (LONG cj : {1, 2, 3, 7, 8, 9, 15, 16, 17, 127, 128, 129, 130, 257, 2483}) {
        rows.push_back(std::vector<BYTE>((size_t)cj, 0x00));
        rows.push_back(std::vector<BYTE>((size_t)cj, 0xFF));
        std::vector<BYTE> alt((size_t)cj);
        for (LONG i = 0; i < cj; i++) alt[(size_t)i] = (BYTE)(i & 1 ? 0xAA : 0x55);
        rows.push_back(alt);
        // A run of 0x00 ending at every offset near a word boundary, and one
        // byte that differs in the last positions of a long run.
        for (LONG end : {1, 2, 3, 7, 8, 9, 10, 15, 16, 17, 24, 25}) {
            if (end >= cj) continue;
            std::vector<BYTE> r((size_t)cj, 0x3C);
            for (LONG i = 0; i < end; i++) r[(size_t)i] = 0;
            rows.push_back(r);
            std::vector<BYTE> tail((size_t)cj, 0);
            tail[(size_t)(cj - 1 - end % cj)] = 0x01;
            rows.push_back(tail);
        }
    }
    std::mt19937 rng(5);
    for (int t = 0; t < 400; t++) {
        std::vector<BYTE> r(1 + rng() % 600);
        // Runs of random lengths from a small alphabet, some across 8-byte boundaries.
        for (size_t i = 0; i < r.size();) {
            size_t len = 1 + rng() % (t % 2 ? 4 : 40);
            BYTE v = (BYTE)(rng() % 3);
            for (size_t k = 0; k < len && i < r.size(); k++) r[i++] = v;
        }
        rows.push_back(r);
    }
    for (const std::vector<BYTE>& r : rows)
        ASSERT_EQ(Hex(FastPackBits(r)), Hex(PlainPackBits(r))) << Hex(r.data(), r.size());
}

// ---- The padding shift and the turn of uniform blocks ----

TEST(WordScan, ShiftImageEqualsABitByBitShift)
{
    std::mt19937 rng(11);
    for (LONG cj = 1; cj <= 40; cj++) {
        for (UINT shift = 1; shift <= 7; shift++) {
            for (BOOL ones : {FALSE, TRUE}) {
                std::vector<BYTE> row((size_t)cj);
                for (BYTE& b : row) b = (BYTE)rng();
                std::vector<BYTE> want((size_t)cj, 0);
                for (LONG x = 0; x < cj * 8; x++) {
                    LONG from = x + (LONG)shift;
                    SetBit(want.data(), x, from < cj * 8 ? GetBit(row.data(), from) : ones ? 1 : 0);
                }
                ShiftImage(row.data(), cj, shift, ones);
                ASSERT_EQ(Hex(row.data(), row.size()), Hex(want.data(), want.size()))
                    << cj << " bytes, shift " << shift << (ones ? ", ones" : "");
            }
        }
    }
}

TEST(WordScan, BlankBlockIsItsOwnTurn)
{
    BYTE block[ROTATE_BLOCK] = {};
    BYTE r[ROTATE_BLOCK];
    std::memset(r, 0x5A, sizeof r);
    EXPECT_EQ(Rotate90(block, r), block);
    EXPECT_EQ(Rotate270(block, r), block);
    for (BYTE b : r) EXPECT_EQ(b, 0x5A);  // the result was not touched
    // One dot in the last byte is a block like any other.
    block[ROTATE_BLOCK - 1] = 0x01;
    const BYTE* t = Rotate270(block, r);
    EXPECT_EQ(t, r);
    int dots = 0;
    for (int i = 0; i < ROTATE_BLOCK; i++) dots += std::popcount(t[i]);
    EXPECT_EQ(dots, 1);
}

}  // namespace
