// Solid spans copied into bit planes, written from the row's threshold
// bytes, against the dot-by-dot rule (a dot where the ink lies below the
// threshold, every pixel outside the spans kept): inks from none to full,
// matrices with and without zero thresholds, spans inside one byte, across
// bytes and 16-pixel repeats, reaching out of the band, and byte planes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "band_rig.h"

namespace {

// The planes after the spans, worked out one pixel at a time from `before`.
std::vector<std::vector<BYTE>> DotByDot(const BandRig& r, const std::vector<std::vector<BYTE>>& before, LONG y,
                                        const std::vector<LONG>& spans, const BYTE* inks)
{
    std::vector<std::vector<BYTE>> want = before;
    if (y < 0 || y >= r.t.cy) return want;
    for (size_t i = 2; i + 1 < spans.size(); i += 2) {
        for (LONG x = std::max<LONG>(spans[i], 0); x < std::min(spans[i + 1], r.t.cx); x++) {
            for (SHORT p = 0; p < r.t.cPlanes; p++) {
                BYTE* row = want[(size_t)p].data() + RIG_GUARD + (size_t)y * r.t.cjRow;
                if (r.t.bBytePlanes) {
                    row[x] = inks[p];
                    continue;
                }
                BYTE bit = (BYTE)(0x80 >> (x & 7));
                if (inks[p] < r.matrix[x & 15][y & 15])
                    row[x >> 3] |= bit;
                else
                    row[x >> 3] &= (BYTE)~bit;
            }
        }
    }
    return want;
}

TEST(SolidSpans, EqualTheDotByDotRule)
{
    struct Span {
        LONG x0, x1;
    };
    const std::vector<std::vector<Span>> lists = {
        {{2, 6}},   {{0, 1}},
        {{7, 9}},   {{8, 16}},
        {{15, 17}}, {{3, 45}},
        {{-5, 3}},  {{60, 90}},
        {{0, 77}},  {{1, 2}, {5, 30}, {33, 34}, {40, 76}},
        {{16, 48}}, {{9, 10}, {10, 12}},
    };
    const BYTE inks[] = {0, 1, 60, 128, 200, 254, 255};
    std::mt19937 rng(3);
    for (bool zeros : {false, true}) {
        for (bool bytes : {false, true}) {
            for (BYTE ink : inks) {
                for (const std::vector<Span>& list : lists) {
                    for (LONG y : {0L, 5L, 13L, 19L, -1L, 20L}) {
                        BandRig r;
                        RigPlanes(&r, 77, 20, 3, bytes);
                        if (zeros)
                            for (int i = 0; i < BAND_MATRIX_SIZE; i += 3) r.matrix[i][(i * 7) % 16] = 0;
                        r.t.bNoZeroThreshold = !zeros;
                        // A band that is not blank: random bits in every plane.
                        for (SHORT p = 0; p < r.t.cPlanes; p++)
                            for (LONG i = 0; i < r.t.cjRow * r.t.cy; i++) r.t.pjPlane[p][i] = (BYTE)rng();
                        std::vector<LONG> spans = {0, y};
                        for (const Span& s : list) spans.insert(spans.end(), {s.x0, s.x1});
                        // The three planes take different inks.
                        BYTE planeInks[BAND_PLANES_MAX] = {ink, (BYTE)(255 - ink), (BYTE)(ink / 2)};
                        std::vector<std::vector<BYTE>> before(r.mem, r.mem + r.t.cPlanes);
                        std::vector<std::vector<BYTE>> want = DotByDot(r, before, y, spans, planeInks);
                        doScanline(&r.t, planeInks, (LONG)spans.size() / 2, spans.data(), BOP_COPY);
                        for (SHORT p = 0; p < r.t.cPlanes; p++)
                            ASSERT_EQ(r.mem[p], want[(size_t)p])
                                << "ink " << (int)ink << " row " << y << " first span " << list[0].x0 << "-"
                                << list[0].x1 << " plane " << p << (zeros ? " zero thresholds" : "")
                                << (bytes ? " byte planes" : "");
                        ASSERT_TRUE(RigGuardsIntact(&r));
                    }
                }
            }
        }
    }
}

}  // namespace
