// The plane writers at 0, 90, 180 and 270 degrees: an asymmetric page whose
// width is no multiple of 8 or 16, cut into bands that end in remainder
// strips, decodes to the 0-degree image turned by exactly the angle (checked
// against python3-pil's transpose and against the turn worked out here), for
// bit planes, byte planes through the error diffusion, and colour pixels;
// the mirrored writers follow the mapping table; the block turns give what
// the generic writer gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "back_fixture.h"
#include "back_peers.h"
#include "page_rig.h"
#include "render/raster/pageout.h"
#include "render/raster/planeout.h"

namespace {

// One decoded plane of the page: rows of (cx + 7) / 8 bytes.
struct PlaneImage {
    LONG cx = 0, cy = 0;
    std::string bits;
    int At(LONG x, LONG y) const
    {
        return RowBit(bits.substr((size_t)(y * ((cx + 7) / 8)), (size_t)((cx + 7) / 8)), x);
    }
};

// The page written with raw rows (native form, no code): planes of each row in turn.
std::vector<PlaneImage> WritePage(const RigJob& j, const std::function<void(PageRig*)>& paint, LONG* pBands = nullptr)
{
    PageRig rig;
    std::vector<PlaneImage> planes;
    EXPECT_TRUE(OpenRig(&rig, j));
    if (!rig.pdev) return planes;
    std::memset(rig.pdev->DitherMatrix, 127, sizeof rig.pdev->DitherMatrix);
    LONG bands = 0;
    PlotWholePage(&rig, [&](PageRig* r) {
        bands++;
        paint(r);
    });
    if (pBands) *pBands = bands;
    LONG cx = rig.pdev->cxRaster, cy = rig.pdev->cyRaster, cj = (cx + 7) / 8;
    int n = rig.pdev->cPlanes;
    EXPECT_EQ(rig.out.size(), (size_t)(cj * cy * n));
    planes.resize((size_t)n);
    for (int p = 0; p < n; p++) {
        planes[p].cx = cx;
        planes[p].cy = cy;
        for (LONG y = 0; y < cy && (size_t)((y * n + p + 1) * cj) <= rig.out.size(); y++)
            planes[p].bits += rig.out.substr((size_t)((y * n + p) * cj), (size_t)cj);
    }
    CloseRig(&rig);
    return planes;
}

// The page picture turned by the angle as the table gives it for the whole
// page: 90 against the clock, 270 with it.
PlaneImage Turn(const PagePicture& ink, int p, LONG W, LONG H, int angle)
{
    PlaneImage img;
    bool turned = angle == 90 || angle == 270;
    img.cx = turned ? H : W;
    img.cy = turned ? W : H;
    LONG cj = (img.cx + 7) / 8;
    img.bits.assign((size_t)(cj * img.cy), '\0');
    for (LONG r = 0; r < img.cy; r++)
        for (LONG x = 0; x < img.cx; x++) {
            LONG px = x, py = r;  // angle 0
            if (angle == 90) px = W - 1 - r, py = x;
            if (angle == 180) px = W - 1 - x, py = H - 1 - r;
            if (angle == 270) px = r, py = H - 1 - x;
            if (ink(p, px, py)) img.bits[(size_t)(r * cj + x / 8)] |= (char)(0x80 >> (x & 7));
        }
    return img;
}

// PIL's transpose of a plane image.
bool PilTranspose(PeerDir* dir, const PlaneImage& in, int angle, PlaneImage* out)
{
    static const char* const kOps[] = {nullptr, "ROTATE_90", "ROTATE_180", "ROTATE_270"};
    std::string src = dir->path + "/in.bin", dst = dir->path + "/out.bin", py = dir->path + "/t.py";
    if (!WriteBytes(src, in.bits)) return false;
    std::string script = "import sys\nfrom PIL import Image\nim = Image.frombytes('1', (" + std::to_string(in.cx) +
                         ", " + std::to_string(in.cy) + "), open(sys.argv[1], 'rb').read())\n" +
                         "t = im.transpose(Image." + kOps[angle / 90] + ")\n" +
                         "open(sys.argv[2], 'wb').write(t.tobytes())\nprint(t.size[0], t.size[1])\n";
    if (!WriteBytes(py, script)) return false;
    if (!RunCommand(PilPython() + " '" + py + "' '" + src + "' '" + dst + "' >'" + dir->path + "/size.txt'"))
        return false;
    std::string size;
    if (!ReadBytes(dir->path + "/size.txt", &size) || std::sscanf(size.c_str(), "%d %d", &out->cx, &out->cy) != 2)
        return false;
    return ReadBytes(dst, &out->bits);
}

struct Geometry {
    LONG W, H, bandLines;
};
const Geometry kGeometries[] = {{37, 70, 32}, {1000, 45, 16}};

TEST(PageRotation, BitPlanesAtEachAngleAreTheZeroDegreeImageTurned)
{
    bool pil = !PilPython().empty();
    PeerDir dir;
    if (pil) {
        ASSERT_TRUE(MakePeerDir(&dir));
    }
    for (const Geometry& g : kGeometries) {
        for (WORD method : {(WORD)1, (WORD)0}) {
            std::vector<PlaneImage> zero;
            for (int angle : {0, 90, 180, 270}) {
                SCOPED_TRACE(testing::Message()
                             << g.W << " x " << g.H << " planes " << (method ? 1 : 4) << " at " << angle);
                RigJob j;
                j.rotate = (WORD)angle;
                j.method = method;
                j.cxPage = g.W;
                j.cyPage = g.H;
                j.bandLines = g.bandLines;
                LONG bands = 0;
                std::vector<PlaneImage> out = WritePage(
                    j, [](PageRig* r) { PaintBand(r, AsymmetricInk); }, &bands);
                ASSERT_EQ(out.size(), method ? 1u : 4u);
                // Several bands, the far-end one a remainder strip at 90 and 180.
                EXPECT_GE(bands, 2);
                for (int p = 0; p < (int)out.size(); p++) {
                    PlaneImage want = Turn(AsymmetricInk, p, g.W, g.H, angle);
                    EXPECT_EQ(out[p].cx, want.cx);
                    EXPECT_EQ(out[p].cy, want.cy);
                    EXPECT_TRUE(out[p].bits == want.bits) << "plane " << p;
                }
                if (angle == 0) zero = out;
                if (angle != 0 && pil) {
                    PlaneImage t;
                    ASSERT_TRUE(PilTranspose(&dir, zero[0], angle, &t));
                    EXPECT_EQ(t.cx, out[0].cx);
                    EXPECT_EQ(t.cy, out[0].cy);
                    EXPECT_TRUE(t.bits == out[0].bits) << "PIL's turn of the 0-degree image differs";
                }
            }
        }
    }
    if (pil) RemovePeerDir(&dir);
    if (!pil) GTEST_SKIP() << "python3-pil is missing; the turns were checked against the test's own turn only";
}

// A colour picture of inks that the threshold 127 makes dots of whatever the orientation.
ULONG ColourAt(LONG x, LONG y)
{
    static const ULONG kColours[] = {0x02000000u, 0x020000FFu, 0x0200FF00u, 0x02FF0000u, 0x0200FFFFu, 0x01FFFFFFu};
    if (!AsymmetricInk(0, x, y) && !AsymmetricInk(1, x, y)) return 0;  // not drawn
    unsigned h = (unsigned)(x * 2654435761u) ^ (unsigned)(y * 40503u);
    return kColours[h % 6];
}

// Ink of plane p of a colour pixel with ColorAdjustMode 3 (largest component).
bool ColourInk(int p, LONG x, LONG y)
{
    ULONG c = ColourAt(x, y);
    if (!(c >> 24)) return false;
    int R = c & 0xFF, G = (c >> 8) & 0xFF, B = (c >> 16) & 0xFF;
    int m = std::max(R, std::max(G, B));
    int ink[4] = {255 - m, m - R, m - G, m - B};
    return 255 - ink[p] < 127;
}

TEST(PageRotation, ColourPixelsAtEachAngleAreTheZeroDegreeImageTurned)
{
    for (const Geometry& g : kGeometries) {
        for (int angle : {0, 90, 180, 270}) {
            SCOPED_TRACE(testing::Message() << g.W << " x " << g.H << " at " << angle);
            RigJob j;
            j.rotate = (WORD)angle;
            j.uses = 0;
            j.method = 0;
            j.cxPage = g.W;
            j.cyPage = g.H;
            j.bandLines = g.bandLines;
            std::vector<PlaneImage> out = WritePage(j, [](PageRig* r) { PaintRgbBand(r, ColourAt); });
            ASSERT_EQ(out.size(), 4u);
            for (int p = 0; p < 4; p++) EXPECT_TRUE(out[p].bits == Turn(ColourInk, p, g.W, g.H, angle).bits) << p;
        }
    }
}

TEST(PageRotation, ByteBandsGoThroughTheDiffusionInTheTurnedOrder)
{
    // Full ink and no ink take no random step, so the turned picture comes
    // out exactly; the diffusion of each row follows the raster order.
    for (int angle : {0, 90, 180, 270}) {
        SCOPED_TRACE(angle);
        RigJob j;
        j.rotate = (WORD)angle;
        j.dithering = DITHER_DIFFUSION;
        j.method = 0;
        j.cxPage = 37;
        j.cyPage = 70;
        j.bandLines = 32;
        std::vector<PlaneImage> out = WritePage(j, [](PageRig* r) { PaintBand(r, AsymmetricInk); });
        ASSERT_EQ(out.size(), 4u);
        for (int p = 0; p < 4; p++) EXPECT_TRUE(out[p].bits == Turn(AsymmetricInk, p, 37, 70, angle).bits) << p;
    }
}

TEST(PageRotation, TheFirstBandAt90DegreesYieldsExactlyItsRowsLastPositionFirst)
{
    // 37 columns in strips of 16: the first band is the remainder strip of 5
    // columns (32-36), then 16-31, then 0-15.
    RigJob j;
    j.rotate = 90;
    j.cxPage = 37;
    j.cyPage = 20;
    j.bandLines = 16;
    PageRig rig;
    ASSERT_TRUE(OpenRig(&rig, j));
    ASSERT_TRUE(RigBand(&rig, 0));
    EXPECT_EQ(rig.pdev->rclBand.left, 32);
    EXPECT_EQ(rig.pdev->rclBand.right, 37);
    // Column 32 + k of the page gets k + 1 dots from the top; it is raster row 4 - k.
    PaintBand(&rig, [](int, LONG x, LONG y) { return y <= x - 32; });
    PlotDump(&rig.ctx, nullptr, nullptr, nullptr);
    ASSERT_EQ(rig.out.size(), 5u * 3u);
    for (LONG r = 0; r < 5; r++) {
        std::string row = rig.out.substr((size_t)r * 3, 3);
        for (LONG x = 0; x < 20; x++) EXPECT_EQ(RowBit(row, x), x <= 4 - r ? 1 : 0) << "row " << r << " dot " << x;
    }
    CloseRig(&rig);
}

TEST(PageRotation, MirroredWritersFollowTheMappingTable)
{
    // One band holds the whole page, so that the table's rows are the page's.
    const LONG W = 29, H = 21;
    auto page = [&](LONG x, LONG y) { return AsymmetricInk(0, x, y); };
    for (const PLANEMAP& m : PlaneMap) {
        if (m.wMirror == 0) continue;
        for (WORD uses : {(WORD)1, (WORD)0}) {
            SCOPED_TRACE(testing::Message() << m.sAngle << " mirror " << m.wMirror << (uses ? " bits" : " colour"));
            RigJob j;
            j.rotate = (WORD)m.sAngle;
            j.mirror = m.wMirror;
            j.uses = uses;
            j.cxPage = W;
            j.cyPage = H;
            std::vector<PlaneImage> out = WritePage(j, [&](PageRig* r) {
                if (uses)
                    PaintBand(r, [&](int, LONG x, LONG y) { return page(x, y); });
                else
                    PaintRgbBand(r, [&](LONG x, LONG y) -> ULONG { return page(x, y) ? 0x02000000u : 0; });
            });
            ASSERT_EQ(out.size(), 1u);
            const PlaneImage& o = out[0];
            bool turned = m.sAngle == 90 || m.sAngle == 270;
            LONG E = turned ? W : H;
            ASSERT_EQ(o.cx, turned ? H : W);
            ASSERT_EQ(o.cy, E);
            // Raster row r, dot x come from band line and position: a band line
            // is a page row, a position a page column.
            for (LONG r = 0; r < o.cy; r++)
                for (LONG x = 0; x < o.cx; x++) {
                    LONG line = PlaneMapIndex(m.jLine, r, x, E, o.cx);
                    LONG pos = PlaneMapIndex(m.jPos, r, x, E, o.cx);
                    ASSERT_EQ(o.At(x, r), page(pos, line) ? 1 : 0) << "row " << r << " dot " << x;
                }
        }
    }
}

TEST(PageRotation, BlockTurnsGiveWhatTheGenericWriterGives)
{
    // The unmirrored rows of the table through the generic gather, and
    // through Plot1Line's padding shift, equal the block turns' rows.
    for (int angle : {0, 90, 180, 270}) {
        SCOPED_TRACE(angle);
        RigJob j;
        j.rotate = (WORD)angle;
        j.cxPage = 45;
        j.cyPage = 27;
        PageRig rig;
        ASSERT_TRUE(OpenRig(&rig, j));
        ASSERT_TRUE(RigBand(&rig, 0));
        PaintBand(&rig, AsymmetricInk);
        PlotKCMY(&rig.ctx);
        std::string fast = rig.out;
        rig.out.clear();
        const PLANEMAP* map = FindPlaneMap((SHORT)angle, 0);
        LONG cj = RasterRowBytes(&rig.ctx);
        std::vector<BYTE> row((size_t)cj);
        for (LONG r = 0; r < BandExtent(&rig.ctx); r++) {
            GatherBitRow(&rig.ctx, map, rig.pdev->pjPlane[0], r, row.data());
            Plot1Line(&rig.ctx, row.data(), cj, TRUE);
        }
        EXPECT_EQ(Hex(rig.out), Hex(fast));
        CloseRig(&rig);
    }
}

TEST(PageRotation, PaddingFirstExactlyWherePlot1LineShifts)
{
    // Plot1Line shifts at 0 mirrored X, 90 mirrored Y, 180 unless mirrored X, 270 unless mirrored Y.
    for (const PLANEMAP& m : PlaneMap) {
        bool shifts = (m.sAngle == 0 && m.wMirror == 1) || (m.sAngle == 90 && m.wMirror == 2) ||
                      (m.sAngle == 180 && m.wMirror != 1) || (m.sAngle == 270 && m.wMirror != 2);
        EXPECT_EQ(PlaneMapPaddingFirst(&m) != 0, shifts) << m.sAngle << " " << m.wMirror;
    }
    EXPECT_EQ(FindPlaneMap(90, 7)->wMirror, 0);  // a mirror value outside 1-2 is none
    EXPECT_EQ(FindPlaneMap(45, 0), &PlaneMap[0]);
}

}  // namespace
