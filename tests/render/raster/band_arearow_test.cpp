// Rectangles filled a row at a time (each row's repeat of pattern entries
// and thresholds worked out once, then written a byte or a pixel at a time)
// against the pixel-by-pixel rule: bit planes with and without zero
// thresholds, byte planes and the colour band over a band that is not blank;
// bit, mask and colour patterns, origins negative and positive, edges inside
// a byte and across bytes, widths that are not a multiple of 8, rectangles
// cut by the clip and the band, and every operation pair the painters use.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/raster/bandarea.h"
#include "tests/render/raster/band_rig.h"

namespace {

LONG TrueMod(LONG v, LONG s)
{
    LONG m = v % s;
    return m < 0 ? m + s : m;
}

// The fore and back operation of a 16-bit code as the painters read it.
void Halves(ULONG op, ULONG* f, ULONG* b)
{
    if (op == BOP_BLACK || op == BOP_WHITE || op == BOP_ADDINK || op == BOP_LIGHTEN || op == BOP_INVERT) {
        *f = *b = op;
        return;
    }
    ULONG h[2] = {op & 0xFF, (op >> 8) & 0xFF};
    for (ULONG& v : h)
        if ((v >= 2 && v <= 8) || v == 10 || v == 12 || v == 14 || v == 15) v = BOP_COPY;
    *f = h[0], *b = h[1];
}

// A bit-plane pixel: a dot where ink v lies below the threshold.
bool Dot(const BandRig& r, BYTE v, LONG x, LONG y) { return v < r.matrix[x & 15][y & 15]; }

bool NewBit(const BandRig& r, ULONG op, BYTE v, LONG x, LONG y, bool d)
{
    switch (op) {
    case BOP_BLACK:
        return true;
    case BOP_WHITE:
        return false;
    case BOP_ADDINK:
        return v == BAND_WHITE ? d : v == 0 ? true : d || Dot(r, v, x, y);
    case BOP_LIGHTEN:
        return v == BAND_WHITE ? false : v == 0 ? d : d && !(r.matrix[x & 15][y & 15] < v);
    case BOP_INVERT:
        return v == 0 ? d : v == BAND_WHITE ? !d : Dot(r, v, x, y) ? d : !d;
    case BOP_MASK:
        return d || Dot(r, v, x, y);
    case BOP_NOP:
        return d;
    default:
        return Dot(r, v, x, y);
    }
}

BYTE NewByte(ULONG op, BYTE v, BYTE d)
{
    switch (op) {
    case BOP_BLACK:
        return 0;
    case BOP_WHITE:
        return BAND_WHITE;
    case BOP_MASK:
    case BOP_ADDINK:
        return (BYTE)(d & v);
    case BOP_LIGHTEN:
        return (BYTE)(d | v);
    case BOP_INVERT:
        return (BYTE)(d ^ v);
    case BOP_NOP:
        return d;
    default:
        return v;
    }
}

struct Fill {
    RECTL rect;
    bool clipped;
    RECTL clip;
    POINTL origin;
    LONG cx, cy;  // pattern columns and rows
    bool colour;  // a colour pattern
};

// The band after the fill, worked out one pixel at a time from the rig as it is now.
void PixelByPixel(BandRig* r, const Fill& f, const std::vector<BYTE>& bits, const std::vector<BYTE>& colours,
                  const BYTE* fore, const BYTE* back, ULONG op)
{
    ULONG opF, opB;
    Halves(op, &opF, &opB);
    LONG stride = r->t.pulRgb ? 3 : r->t.cPlanes;
    for (LONG y = 0; y < r->t.cy; y++) {
        for (LONG x = 0; x < r->t.cx; x++) {
            if (x < f.rect.left || x >= f.rect.right || y < f.rect.top || y >= f.rect.bottom) continue;
            if (f.clipped && (x < f.clip.left || x >= f.clip.right || y < f.clip.top || y >= f.clip.bottom)) continue;
            LONG px = TrueMod(x - f.origin.x, f.cx), py = TrueMod(y - f.origin.y, f.cy);
            bool isFore = true;
            const BYTE* c;
            if (f.colour) {
                c = &colours[(size_t)((py * f.cx + px) * stride)];
            } else {
                isFore = (bits[(size_t)(py * ((f.cx + 7) / 8) + px / 8)] & (0x80 >> (px % 8))) != 0;
                c = isFore ? fore : back;
            }
            ULONG o = isFore ? opF : opB;
            if (r->t.pulRgb) {
                ULONG& d = r->t.pulRgb[(size_t)y * r->t.cjRow + x];
                if (o == BOP_NOP) continue;
                d = BandRgbApply(o == BOP_INVERT ? 7 : o, c, d);
                continue;
            }
            for (SHORT p = 0; p < r->t.cPlanes; p++) {
                BYTE* row = r->t.pjPlane[p] + (size_t)y * r->t.cjRow;
                if (r->t.bBytePlanes) {
                    row[x] = NewByte(o, c[p], row[x]);
                    continue;
                }
                BYTE bit = (BYTE)(0x80 >> (x & 7));
                if (NewBit(*r, o, c[p], x, y, (row[x >> 3] & bit) != 0))
                    row[x >> 3] |= bit;
                else
                    row[x >> 3] &= (BYTE)~bit;
            }
        }
    }
}

enum Target { kBits, kBitsZero, kBytes, kRgb };

void MakeRig(BandRig* r, Target target, std::mt19937* rng)
{
    if (target == kRgb) {
        RigRgb(r, 77, 20);
        for (int i = 0; i < BAND_MATRIX_SIZE; i++)
            for (int j = 0; j < BAND_MATRIX_SIZE; j++) r->matrix[i][j] = (BYTE)(*rng)();
        for (size_t i = 0; i < 77 * 20; i++) r->t.pulRgb[i] = (ULONG)(*rng)();
        return;
    }
    RigPlanes(r, 77, 20, 3, target == kBytes);
    if (target == kBitsZero) {
        for (int i = 0; i < BAND_MATRIX_SIZE; i += 3) r->matrix[i][(i * 7) % 16] = 0;
        r->t.bNoZeroThreshold = FALSE;
    }
    for (SHORT p = 0; p < r->t.cPlanes; p++)
        for (LONG i = 0; i < r->t.cjRow * r->t.cy; i++) r->t.pjPlane[p][i] = (BYTE)(*rng)();
}

TEST(AreaRows, EqualThePixelByPixelRule)
{
    const std::vector<Fill> fills = {
        {{0, 0, 77, 20}, false, {}, {0, 0}, 8, 8, false},                 // the whole band
        {{2, 1, 6, 3}, false, {}, {0, 0}, 8, 8, false},                   // inside one byte
        {{7, 0, 9, 20}, false, {}, {3, 2}, 8, 8, false},                  // across one byte edge
        {{5, 3, 70, 17}, false, {}, {-3, -5}, 16, 16, false},             // negative origin
        {{-9, -4, 90, 30}, false, {}, {21, 37}, 16, 16, false},           // cut by the band, origin past it
        {{1, 0, 76, 20}, true, {13, 2, 58, 11}, {-100, 7}, 5, 5, false},  // clipped, size not a multiple of 8
        {{0, 0, 77, 20}, true, {-5, 6, 33, 7}, {2, -1}, 12, 12, false},   // one clipped row
        {{3, 2, 75, 19}, false, {}, {-7, 4}, 37, 3, false},               // a mask wider than high
        {{0, 0, 77, 20}, false, {}, {-1, -1}, 1500, 2, false},            // repeat longer than a row's cache
        {{4, 4, 61, 15}, false, {}, {-2, 9}, 8, 8, true},                 // colour pattern
        {{0, 1, 77, 19}, true, {9, 0, 46, 20}, {5, -6}, 3, 3, true},      // small colour pattern, clipped
        {{10, 5, 10, 9}, false, {}, {0, 0}, 8, 8, false},                 // empty
    };
    const ULONG ops[] = {BOP_COPY | (BOP_COPY << 8),
                         BOP_COPY | (BOP_NOP << 8),
                         BOP_MASK | (BOP_MASK << 8),
                         15 | (6 << 8),
                         BOP_ADDINK,
                         BOP_LIGHTEN,
                         BOP_INVERT,
                         BOP_BLACK,
                         BOP_WHITE,
                         BOP_NOP | (BOP_COPY << 8)};
    const BYTE inkSets[][2][BAND_PLANES_MAX] = {
        {{0, 128, 255, 0}, {255, 60, 0, 0}},
        {{200, 1, 254, 0}, {255, 255, 255, 0}},
    };
    std::mt19937 rng(11);
    for (Target target : {kBits, kBitsZero, kBytes, kRgb}) {
        for (const Fill& f : fills) {
            for (ULONG op : ops) {
                for (const auto& inks : inkSets) {
                    BandRig r;
                    MakeRig(&r, target, &rng);
                    std::vector<BYTE> bits((size_t)((f.cx + 7) / 8 * f.cy));
                    for (BYTE& b : bits) b = (BYTE)rng();
                    std::vector<BYTE> colours((size_t)(f.cx * f.cy * BAND_PLANES_MAX));
                    for (BYTE& b : colours) b = (BYTE)rng();
                    BandRig want = r;
                    for (SHORT p = 0; p < want.t.cPlanes; p++) want.t.pjPlane[p] = want.mem[p].data() + RIG_GUARD;
                    if (target == kRgb) want.t.pulRgb = want.rgb.data() + RIG_GUARD;
                    want.t.pMatrix = want.matrix;
                    PixelByPixel(&want, f, bits, colours, inks[0], inks[1], op);
                    const BYTE* pat = f.colour ? colours.data() : bits.data();
                    doRectWH(&r.t, &f.rect, inks[0], inks[1], f.colour, f.clipped ? &f.clip : nullptr, &f.origin, pat,
                             f.cx, f.cy, op);
                    std::string what = "target " + std::to_string(target) + " rect " + std::to_string(f.rect.left) +
                                       "," + std::to_string(f.rect.top) + " pattern " + std::to_string(f.cx) + "x" +
                                       std::to_string(f.cy) + " op " + std::to_string(op);
                    for (SHORT p = 0; p < r.t.cPlanes; p++) ASSERT_EQ(r.mem[p], want.mem[p]) << what << " plane " << p;
                    ASSERT_EQ(r.rgb, want.rgb) << what;
                    ASSERT_TRUE(RigGuardsIntact(&r)) << what;
                }
            }
        }
    }
}

}  // namespace
