// The run-length row decoder: the rows of the escapes and runs, malformed
// code that would run past its row or its end (read and written inside their
// buffers only), and whole run-length bitmaps drawn by the byte-plane
// renderer compared with python3-pil's BMP reader of the same bitmaps.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/raster/bmpsrc.h"
#include "render/raster/stretch.h"
#include "tests/render/raster/back_peers.h"
#include "tests/render/raster/blt_rig.h"

namespace {

typedef std::vector<BYTE> Bytes;

// Decodes one row of code into cj bytes that start as fill; the row and how
// much code was used (-1 for null).
struct Decoded {
    Bytes row;
    long used;
};
Decoded Decode(const Bytes& code, LONG cj, ULONG format, BYTE fill = 0xEE)
{
    // The code in a buffer of its exact size, so that a read past it is caught by the sanitizer.
    std::vector<BYTE> src(code);
    Decoded d{Bytes((size_t)cj, fill), -1};
    const BYTE* next = RLEDecode(src.data(), src.data() + src.size(), d.row.data(), cj, format);
    if (next) d.used = (long)(next - src.data());
    return d;
}

TEST(RleDecode, RowsOfRunsAndEscapes)
{
    Decoded a = Decode({0x04, 0x0A, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00}, 7, BMF_8RLE);
    EXPECT_EQ(a.row, (Bytes{0x0A, 0x0A, 0x0A, 0x0A, 0x01, 0x02, 0x03}));
    EXPECT_EQ(a.used, 10);
    Decoded b = Decode({0x05, 0xAB, 0x00, 0x00}, 3, BMF_4RLE);
    EXPECT_EQ(b.row, (Bytes{0xAB, 0xAB, 0xA0}));  // A B A B A, the last byte's low nibble 0
    EXPECT_EQ(b.used, 4);
    // A half byte carries into the next run; an absolute run of 3 pixels in 2 bytes is padded to a word.
    Decoded c = Decode({0x01, 0x50, 0x00, 0x03, 0x12, 0x30, 0x02, 0x77, 0x00, 0x00}, 4, BMF_4RLE);
    EXPECT_EQ(c.row, (Bytes{0x51, 0x23, 0x77, 0xEE}));
    EXPECT_EQ(c.used, 10);
    // An absolute run of 5 pixels in 3 bytes takes a pad byte.
    Decoded d = Decode({0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x00, 0x00}, 4, BMF_4RLE);
    EXPECT_EQ(d.row, (Bytes{0x12, 0x34, 0x50, 0xEE}));
    EXPECT_EQ(d.used, 8);
}

TEST(RleDecode, MalformedCodeStaysInsideItsBuffers)
{
    struct Case {
        const char* what;
        ULONG format;
        Bytes code;
        Bytes row;  // 4 bytes
        long used;
    } cases[] = {
        {"a run past the row is cut", BMF_8RLE, {0x09, 0x11, 0x00, 0x00}, {0x11, 0x11, 0x11, 0x11}, 4},
        {"an absolute run past the row is cut", BMF_8RLE, {0x00, 0x06, 1, 2, 3, 4, 5, 6, 0x00, 0x00}, {1, 2, 3, 4}, 10},
        {"no end of line: the next row's code lands in this row", BMF_8RLE, {0x02, 0x01, 0x03, 0x02}, {1, 1, 2, 2}, -1},
        {"end of bitmap", BMF_8RLE, {0x01, 0x09, 0x00, 0x01, 0x02, 0x05}, {9, 0xEE, 0xEE, 0xEE}, -1},
        {"delta", BMF_8RLE, {0x00, 0x02, 0x05, 0x01, 0x02, 0x07}, {0xEE, 0xEE, 0xEE, 0xEE}, -1},
        {"an absolute run cut short", BMF_8RLE, {0x00, 0x05, 7, 8}, {7, 8, 0xEE, 0xEE}, -1},
        {"a pad byte missing", BMF_8RLE, {0x00, 0x03, 7, 8, 9}, {7, 8, 9, 0xEE}, -1},
        {"half a pair", BMF_8RLE, {0x02, 0x04, 0x00}, {4, 4, 0xEE, 0xEE}, -1},
        {"4-bit run past the row", BMF_4RLE, {0xFF, 0x12, 0x00, 0x00}, {0x12, 0x12, 0x12, 0x12}, 4},
        {"4-bit absolute run cut short", BMF_4RLE, {0x00, 0x08, 0x12}, {0x12, 0xEE, 0xEE, 0xEE}, -1},
        {"empty code", BMF_8RLE, {}, {0xEE, 0xEE, 0xEE, 0xEE}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d = Decode(c.code, 4, c.format);
        EXPECT_EQ(d.row, c.row);
        EXPECT_EQ(d.used, c.used);
    }
    // A null code returns at once and leaves the row.
    Bytes row(4, 0x33);
    EXPECT_EQ(RLEDecode(nullptr, nullptr, row.data(), 4, BMF_8RLE), nullptr);
    EXPECT_EQ(row, Bytes(4, 0x33));
}

// A test-side run-length encoder: runs of equal pixels and absolute runs,
// each row ended by an end-of-line escape, the bitmap by end of bitmap.
Bytes EncodeRle(const std::vector<Bytes>& bottomUpRows, bool four)
{
    Bytes out;
    for (const Bytes& row : bottomUpRows) {
        size_t i = 0;
        while (i < row.size()) {
            size_t n = 1;
            while (i + n < row.size() && row[i + n] == row[i] && n < 255) n++;
            if (n >= 2 || row.size() - i < 3) {
                out.push_back((BYTE)n);
                out.push_back(four ? (BYTE)(row[i] << 4 | row[i]) : row[i]);
                i += n;
                continue;
            }
            size_t m = 0;  // literal pixels up to the next run of two
            while (i + m < row.size() && m < 254 && !(i + m + 1 < row.size() && row[i + m] == row[i + m + 1])) m++;
            if (m < 3) m = std::min<size_t>(3, row.size() - i);
            // PIL reads only half of an odd 4-bit absolute run (rounded down): such runs go as single pixels.
            if (four) m &= ~(size_t)1;
            if (m < 3) {
                out.push_back(1);
                out.push_back(four ? (BYTE)(row[i] << 4 | row[i]) : row[i]);
                i++;
                continue;
            }
            out.push_back(0);
            out.push_back((BYTE)m);
            size_t bytes = four ? (m + 1) / 2 : m;
            for (size_t k = 0; k < bytes; k++) {
                if (four) {
                    BYTE hi = row[i + 2 * k], lo = 2 * k + 1 < m ? row[i + 2 * k + 1] : 0;
                    out.push_back((BYTE)(hi << 4 | lo));
                } else {
                    out.push_back(row[i + k]);
                }
            }
            if (bytes & 1) out.push_back(0);
            i += m;
        }
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

void Le(Bytes& b, uint32_t v, int n)
{
    for (int i = 0; i < n; i++) b.push_back((BYTE)(v >> (8 * i)));
}

// The code as a BMP file: file and information headers, a grey palette, the code.
std::string BmpFile(const Bytes& code, int w, int h, bool four)
{
    int colours = four ? 16 : 256;
    Bytes f;
    uint32_t offset = 14 + 40 + 4 * colours;
    f.push_back('B');
    f.push_back('M');
    Le(f, offset + (uint32_t)code.size(), 4);
    Le(f, 0, 4);
    Le(f, offset, 4);
    Le(f, 40, 4);
    Le(f, (uint32_t)w, 4);
    Le(f, (uint32_t)h, 4);
    Le(f, 1, 2);
    Le(f, four ? 4 : 8, 2);
    Le(f, four ? 2 : 1, 4);  // BI_RLE4, BI_RLE8
    Le(f, (uint32_t)code.size(), 4);
    Le(f, 2835, 4);
    Le(f, 2835, 4);
    Le(f, (uint32_t)colours, 4);
    Le(f, 0, 4);
    for (int i = 0; i < colours; i++) {
        BYTE g = (BYTE)(four ? i * 17 : i);
        f.push_back(g);
        f.push_back(g);
        f.push_back(g);
        f.push_back(0);
    }
    f.insert(f.end(), code.begin(), code.end());
    return std::string(f.begin(), f.end());
}

TEST(RleDecode, BitmapsDrawnAsPilReadsThem)
{
    if (PilPython().empty()) GTEST_SKIP() << "python3-pil not installed";
    PeerDir dir;
    ASSERT_TRUE(MakePeerDir(&dir));
    std::mt19937 rng(11);
    for (bool four : {false, true}) {
        for (int w : {1, 7, 33}) {
            SCOPED_TRACE(testing::Message() << (four ? "4-bit " : "8-bit ") << w);
            const int h = 9;
            // Rows with long runs, short runs and noise, bottom row first as the code stores them.
            std::vector<Bytes> rows;
            for (int y = 0; y < h; y++) {
                Bytes r((size_t)w);
                for (int x = 0; x < w; x++) {
                    int kind = (y + x / 5) % 3;
                    int v = kind == 0 ? y * 3 + 1 : kind == 1 ? (x / 2) * 7 : (int)(rng() % 256);
                    r[(size_t)x] = (BYTE)(four ? v & 15 : v & 255);
                }
                rows.push_back(r);
            }
            Bytes code = EncodeRle(rows, four);
            std::string bmp = dir.path + "/rle.bmp", out = dir.path + "/rle.raw";
            ASSERT_TRUE(WriteBytes(bmp, BmpFile(code, w, h, four)));
            ASSERT_TRUE(RunCommand(PilPython() + " -c \"from PIL import Image; im = Image.open('" + bmp + "'); open('" +
                                   out + "', 'wb').write(im.tobytes())\""));
            std::string pil;
            ASSERT_TRUE(ReadBytes(out, &pil));
            ASSERT_EQ(pil.size(), (size_t)(w * h));

            KVENG_BITMAP* src =
                KvEngCreateBitmap(four ? BMF_4RLE : BMF_8RLE, w, h, FALSE, code.data(), (ULONG)code.size());
            ASSERT_NE(src, nullptr);
            BltXlate grey = BltXlate::Grey(four ? 16 : 256);
            BltRig rig(1, 257, 1, 40, h);
            BltCall call{{0, 0, w, h}, {0, 0, w, h}};
            call.xlate = &grey.xo;
            ASSERT_EQ(BltDraw(StretchData, rig, src, call), h);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    BYTE index = (BYTE)pil[(size_t)(y * w + x)];
                    ASSERT_EQ(rig.Byte(0, x, y), four ? index * 17 : index) << x << " " << y;
                }
            // The colour band takes no run-length source.
            BltRig colour(0, 1, 0, 40, h);
            EXPECT_EQ(BltDraw(StretchRgbData, colour, src, call), -1);
            KvEngReleaseBitmap(src);
        }
    }
    RemovePeerDir(&dir);
}

}  // namespace
