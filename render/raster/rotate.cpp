// Band rotation: 8 x 16-pixel blocks turned by 90 or 270 degrees through
// nibble lookup tables, whole bit rows reversed for 180 degrees, and the row
// shifter that moves a turned row's padding bits to its end. The tables are
// worked out by the compiler from the definitions of the turns.
#include "render/raster/rotate.h"

#include <bit>
#include <cstdint>
#include <cstring>

#define ROTATE_LINES 8       // band lines of a block
#define ROTATE_GROUPS 4      // groups of four pixel columns in a block line
#define ROTATE_SHIFT_WORD 8  // row bytes the shifter moves together

// Entry n of line k of pattern90: pixel t of the nibble (bit 8 >> t) goes to
// turned row 3 - t of its group, line k in bit 0x80 >> k.
static constexpr ULONG Entry90(int k, int n)
{
    ULONG v = 0;
    for (int t = 0; t < 4; t++)
        if (n & (8 >> t)) v |= (ULONG)(0x80u >> k) << (8 * (3 - t));
    return v;
}
// Entry n of line k of pattern270: pixel t goes to turned row t, line k in bit 0x01 << k.
static constexpr ULONG Entry270(int k, int n)
{
    ULONG v = 0;
    for (int t = 0; t < 4; t++)
        if (n & (8 >> t)) v |= (ULONG)(0x01u << k) << (8 * t);
    return v;
}
// b with its bit order reversed.
static constexpr BYTE Reverse(int b)
{
    int v = 0;
    for (int k = 0; k < 8; k++)
        if (b & (1 << k)) v |= 0x80 >> k;
    return (BYTE)v;
}

#define KV_ROW16(f, k)                                                                                                 \
    {                                                                                                                  \
        f(k, 0), f(k, 1), f(k, 2), f(k, 3), f(k, 4), f(k, 5), f(k, 6), f(k, 7), f(k, 8), f(k, 9), f(k, 10), f(k, 11),  \
            f(k, 12), f(k, 13), f(k, 14), f(k, 15)                                                                     \
    }
#define KV_LINES8(f)                                                                                                   \
    {                                                                                                                  \
        KV_ROW16(f, 0), KV_ROW16(f, 1), KV_ROW16(f, 2), KV_ROW16(f, 3), KV_ROW16(f, 4), KV_ROW16(f, 5),                \
            KV_ROW16(f, 6), KV_ROW16(f, 7)                                                                             \
    }
#define KV_REV16(b)                                                                                                    \
    Reverse(b + 0), Reverse(b + 1), Reverse(b + 2), Reverse(b + 3), Reverse(b + 4), Reverse(b + 5), Reverse(b + 6),    \
        Reverse(b + 7), Reverse(b + 8), Reverse(b + 9), Reverse(b + 10), Reverse(b + 11), Reverse(b + 12),             \
        Reverse(b + 13), Reverse(b + 14), Reverse(b + 15)

constexpr ULONG pattern90[8][16] = KV_LINES8(Entry90);
constexpr ULONG pattern270[8][16] = KV_LINES8(Entry270);
constexpr BYTE pattern180[256] = {
    KV_REV16(0x00), KV_REV16(0x10), KV_REV16(0x20), KV_REV16(0x30), KV_REV16(0x40), KV_REV16(0x50),
    KV_REV16(0x60), KV_REV16(0x70), KV_REV16(0x80), KV_REV16(0x90), KV_REV16(0xA0), KV_REV16(0xB0),
    KV_REV16(0xC0), KV_REV16(0xD0), KV_REV16(0xE0), KV_REV16(0xF0),
};
static_assert(pattern180[0xD3] == 0xCB && pattern180[0xF9] == 0x9F);
static_assert(pattern90[0][8] == 0x80000000u && pattern270[0][8] == 0x01u);

// The block is all ink or all blank: its turn is itself.
static BOOL bUniformBlock(const BYTE* block)
{
    uint64_t a, b;
    std::memcpy(&a, block, sizeof a);
    std::memcpy(&b, block + sizeof a, sizeof b);
    return a == b && (a == 0 || a == ~(uint64_t)0);
}

// Looks the four nibbles of every line up in the table and ORs them into one
// word per group; group q's word holds turned rows base(q) .. base(q) + 3.
static void Turn(const BYTE* block, BYTE* result, const ULONG (*pattern)[16], bool b90)
{
    ULONG w[ROTATE_GROUPS] = {0, 0, 0, 0};
    for (int k = 0; k < ROTATE_LINES; k++) {
        BYTE hi = block[2 * k], lo = block[2 * k + 1];
        w[0] |= pattern[k][hi >> 4];
        w[1] |= pattern[k][hi & 0xF];
        w[2] |= pattern[k][lo >> 4];
        w[3] |= pattern[k][lo & 0xF];
    }
    for (int q = 0; q < ROTATE_GROUPS; q++) {
        int base = b90 ? 12 - 4 * q : 4 * q;
        for (int m = 0; m < 4; m++) result[base + m] = (BYTE)(w[q] >> (8 * m));
    }
}

const BYTE* Rotate90(const BYTE* block, BYTE* result)
{
    if (bUniformBlock(block)) return block;
    Turn(block, result, pattern90, true);
    return result;
}

const BYTE* Rotate270(const BYTE* block, BYTE* result)
{
    if (bUniformBlock(block)) return block;
    Turn(block, result, pattern270, false);
    return result;
}

BYTE* Rotate180(const RASTERCTX* ctx, const BYTE* row, LONG cj)
{
    BYTE* dst = ctx->pRowBuffer;
    if (cj < 1 || !dst || (ULONG)cj > ctx->cjRowBuffer) return dst;
    for (LONG i = 0; i < cj; i++) dst[cj - 1 - i] = pattern180[row[i]];
    return dst;
}

// Eight row bytes from p as a word, the first byte on top.
static uint64_t LoadHigh(const BYTE* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    return w;
}

static void StoreHigh(BYTE* p, uint64_t w)
{
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    std::memcpy(p, &w, sizeof w);
}

void ShiftImage(BYTE* row, LONG cj, UINT shift, BOOL bFillOnes)
{
    if (cj < 1 || shift < 1 || shift > 7) return;
    LONG i = 0;
    // Eight bytes at a time while the byte behind them is in the row.
    for (; i + ROTATE_SHIFT_WORD < cj; i += ROTATE_SHIFT_WORD)
        StoreHigh(row + i, (LoadHigh(row + i) << shift) | (uint64_t)(row[i + ROTATE_SHIFT_WORD] >> (8 - shift)));
    for (; i < cj - 1; i++) row[i] = (BYTE)((row[i] << shift) | (row[i + 1] >> (8 - shift)));
    row[cj - 1] = (BYTE)((row[cj - 1] << shift) | (bFillOnes ? (1u << shift) - 1 : 0));
}
