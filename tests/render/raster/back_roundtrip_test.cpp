// Round trips of the row encoders through independent decoders: 5,000 random
// rows (1-300 bytes, run-heavy and noisy, widths not multiples of 8) through
// PIL and Ghostscript (PackBits), PIL and pcxtoppm (PCX behind a test-only
// header) and the test's KVA decoder; Group 4 pages through Ghostscript's raw
// strip decoder and libtiff, in both byte orders; padding bits change nothing.
#include <gtest/gtest.h>

#include "back_fixture.h"
#include "back_kvadecode.h"
#include "back_peers.h"
#include "render/raster/encoders.h"

namespace {

// Must stay at 2 or more, because images 0 and 1 pin the shortest and the longest row.
const int kImages = 50;         // images of one width each
// Also the height written in the PCX header and passed to the peers, so an image has to hold
// exactly this many rows.
const int kRowsPerImage = 100;  // 5,000 rows in all

struct RandomImage {
    LONG cx;
    std::vector<std::vector<BYTE>> rows;  // padding bits random
};

// Widths of 1 to 300 bytes, never a multiple of 8 pixels.
std::vector<RandomImage> RandomImages(unsigned seed)
{
    // The engine is seeded by the caller, so a failing image number and width come back on the
    // next run.
    std::mt19937 rng(seed);
    std::vector<RandomImage> images(kImages);
    for (int i = 0; i < kImages; i++) {
        LONG cj = 1 + (LONG)(rng() % 300);
        // The two extreme lengths are forced after the draw, so they are covered whatever the seed
        // gives.
        if (i == 0) cj = 1;
        if (i == 1) cj = 300;
        // Uses 1 to 7 pixels of the last byte, which leaves 1 to 7 padding bits. With cj = 300 the
        // width runs from 2393 to 2399; with cj = 1 it runs from 1 to 7.
        LONG cx = (cj - 1) * 8 + 1 + (LONG)(rng() % 7);
        images[i].cx = cx;
        for (int r = 0; r < kRowsPerImage; r++)
            images[i].rows.push_back(RandomRow(rng, cx, (RowKind)(r % ROW_KINDS), true));
    }
    return images;
}

// The rows packed back to back, padding bits cleared.
std::string Packed(const RandomImage& im)
{
    // The expected value for PIL, which hands its rows back with padding bits 0, while the rows in
    // im carry random ones.
    std::string s;
    for (const auto& r : im.rows) {
        std::vector<BYTE> c = ClearPadding(r, im.cx);
        s.append(c.begin(), c.end());
    }
    return s;
}

// The same clearing for rows already joined in one string. It steps by whole rows of cx pixels, so
// bytes after the last complete row stay as they are.
std::string ClearPaddingOf(const std::string& rows, LONG cx)
{
    std::string s = rows;
    size_t cj = (size_t)RowBytes(cx);
    for (size_t at = 0; at + cj <= s.size(); at += cj) {
        std::vector<BYTE> r(s.begin() + (long)at, s.begin() + (long)(at + cj));
        r = ClearPadding(r, cx);
        std::copy(r.begin(), r.end(), s.begin() + (long)at);
    }
    return s;
}

// A 128-byte PCX header of this test (version 3, one plane of 1 bit, no
// palette): the raster header that carries it is written elsewhere.
std::string TestPcxHeader(LONG cx, LONG cy)
{
    // Fields not set below stay 0, among them the left and top edges of the image.
    std::string h(128, '\0');
    auto put16 = [&](size_t at, unsigned v) {
        // Low byte first, as PCX stores its words: 300 becomes 2C 01.
        h[at] = (char)v;
        h[at + 1] = (char)(v >> 8);
    };
    h[0] = 0x0A;
    h[1] = 3;
    h[2] = 1;
    h[3] = 1;
    // The header holds the last column and the last row, not the size, so a width of 13 is stored
    // as 12.
    put16(8, (unsigned)cx - 1);
    put16(10, (unsigned)cy - 1);
    put16(12, 300);
    put16(14, 300);
    h[65] = 1;
    // The length of an unpacked row, by which a decoder splits the run-length data into rows; it
    // has to match the length given to PCXOut.
    put16(66, (unsigned)RowBytes(cx));
    put16(68, 1);
    return h;
}

TEST(RowEncoderPeers, PackBitsThroughPilAndGhostscript)
{
    // One peer is enough to run the test; it skips at once only when both are missing.
    bool pil = !PilPython().empty(), gs = GsPresent();
    if (!pil && !gs) GTEST_SKIP() << "neither python3-pil nor ghostscript is installed";
    std::vector<RandomImage> images = RandomImages(1);
    std::vector<PilImage> pilImages;
    std::string all, allRows;
    for (const RandomImage& im : images) {
        BackJob job;
        SetUpBackJob(&job, BackSettings{.cx = im.cx, .compression = 6, .family = 14, .flags = RCF_TIFF});
        for (const auto& r : im.rows) {
            // The coder works on a copy, and allRows is filled from r, so the expected bytes do
            // not depend on what the call does to its buffer.
            std::vector<BYTE> row = r;
            PackBitsOut(&job.ctx, row.data(), (LONG)row.size(), TRUE);
            allRows.append(r.begin(), r.end());
        }
        all += job.out;
        pilImages.push_back(PilImage{"packbits", (int)im.cx, kRowsPerImage, job.out, ""});
    }
    PeerDir dir;
    ASSERT_TRUE(MakePeerDir(&dir));
    if (pil) {
        ASSERT_TRUE(PilDecode(&dir, &pilImages));
        for (size_t i = 0; i < images.size(); i++)
            ASSERT_EQ(pilImages[i].decoded, Packed(images[i])) << "image " << i << ", width " << images[i].cx;
    }
    if (gs) {
        // PackBits codes every bit of a row, padding included; the whole job in one stream.
        std::string back;
        ASSERT_TRUE(GsRunLengthDecode(&dir, all, &back));
        // Unlike the comparison with PIL, this one includes the random padding bits. The stream
        // carries no widths, so images of different widths can simply follow one another.
        EXPECT_EQ(back, allRows);
    }
    RemovePeerDir(&dir);
    // GTEST_SKIP returns from the test, so it comes after the checks and after the folder is
    // removed. A mismatch found earlier still counts as a failure; otherwise the result shows as
    // skipped and names the peer that did not run.
    if (!pil) GTEST_SKIP() << "python3-pil is not installed; checked by ghostscript only";
    if (!gs) GTEST_SKIP() << "ghostscript is not installed; checked by python3-pil only";
}

TEST(RowEncoderPeers, PcxThroughPilAndPcxtoppm)
{
    bool pil = !PilPython().empty(), pnm = PcxToPpmPresent();
    if (!pil && !pnm) GTEST_SKIP() << "neither python3-pil nor netpbm is installed";
    std::vector<RandomImage> images = RandomImages(2);
    std::vector<PilImage> pilImages;
    std::vector<std::string> files, inverted;
    for (const RandomImage& im : images) {
        BackJob job;
        SetUpBackJob(&job, BackSettings{.cx = im.cx, .compression = 1});
        std::string rows;
        for (const auto& r : im.rows) {
            // PCX rows arrive inverted: ink is 0.
            std::vector<BYTE> row = r;
            for (BYTE& b : row) b = (BYTE)~b;
            PCXOut(&job.ctx, row.data(), (LONG)row.size());
            // Taken from the buffer after the call, so PCXOut has to leave the row unchanged for
            // the comparison to mean anything.
            rows.append(row.begin(), row.end());
        }
        std::string file = TestPcxHeader(im.cx, kRowsPerImage) + job.out;
        files.push_back(file);
        // Padding is cleared after the inversion; the other way round, the cleared bits would turn
        // into ones. Both peers give 1 for a pixel that is not black, so the inverted rows are
        // compared directly.
        inverted.push_back(ClearPaddingOf(rows, im.cx));
        pilImages.push_back(PilImage{"pcx", (int)im.cx, kRowsPerImage, file, ""});
    }
    PeerDir dir;
    ASSERT_TRUE(MakePeerDir(&dir));
    if (pil) {
        ASSERT_TRUE(PilDecode(&dir, &pilImages));
        for (size_t i = 0; i < images.size(); i++)
            ASSERT_EQ(pilImages[i].decoded, inverted[i]) << "image " << i << ", width " << images[i].cx;
    }
    if (pnm) {
        for (size_t i = 0; i < images.size(); i++) {
            std::string back;
            // Runs once for each file, whereas PIL takes the whole list in one run.
            ASSERT_TRUE(PcxToPpmDecode(&dir, files[i], (int)images[i].cx, kRowsPerImage, &back)) << i;
            ASSERT_EQ(back, inverted[i]) << "image " << i << ", width " << images[i].cx;
        }
    }
    RemovePeerDir(&dir);
    if (!pil) GTEST_SKIP() << "python3-pil is not installed; checked by pcxtoppm only";
    if (!pnm) GTEST_SKIP() << "netpbm is not installed; checked by python3-pil only";
}

TEST(RowEncoderPeers, KvaThroughTheTestDecoder)
{
    std::vector<RandomImage> images = RandomImages(3);
    for (const RandomImage& im : images) {
        BackJob job;
        SetUpBackJob(&job, BackSettings{.cx = im.cx, .compression = 2});
        for (const auto& r : im.rows) {
            std::vector<BYTE> row = r;
            KVAOut(&job.ctx, row.data(), (LONG)row.size());
        }
        // The coded rows carry no index: each starts where the one before ended, so they are
        // decoded in order with pos carried along.
        size_t pos = 0;
        for (size_t k = 0; k < im.rows.size(); k++) {
            std::vector<BYTE> back;
            ASSERT_TRUE(KvaDecodeRow((const BYTE*)job.out.data(), job.out.size(), &pos, im.rows[k].size(), &back))
                << "width " << im.cx << ", row " << k;
            // Compared with the padding bits as they were drawn, so the coder has to keep every
            // bit of the row.
            ASSERT_EQ(back, im.rows[k]) << "width " << im.cx << ", row " << k;
        }
        // Nothing may be left over after the last row.
        EXPECT_EQ(pos, job.out.size());
    }
}

// Group 4 pages: rows of the given kind for a width.
enum PageKind { PAGE_WHITE, PAGE_BLACK, PAGE_RANDOM, PAGE_RUNS3000 };

std::vector<std::vector<BYTE>> Group4Page(LONG cx, int cy, PageKind kind, std::mt19937& rng)
{
    std::vector<std::vector<BYTE>> rows;
    for (int y = 0; y < cy; y++) {
        std::vector<BYTE> row((size_t)RowBytes(cx), 0);
        switch (kind) {
        case PAGE_WHITE:
            break;
        case PAGE_BLACK:
            // Set pixel by pixel because filling with 0xFF would also set the padding bits, and
            // these rows are later compared byte for byte with decoded ones whose padding is 0.
            for (LONG x = 0; x < cx; x++) SetBit(row.data(), x, 1);
            break;
        case PAGE_RANDOM:
            row = RandomRow(rng, cx, (RowKind)(y % ROW_KINDS), false);
            break;
        // The change at pixel 3000 in row 0 moves to 2903 in row 1. That shift of 97 is far beyond
        // the 3 pixels a vertical code can express, so the run lengths themselves get coded, and
        // 2903 needs more than one make-up code. At width 13 no row has a change inside it: rows 0
        // to 30 are white and rows 31 to 59 black.
        case PAGE_RUNS3000:
            // Runs of 3000 in alternating colours, shifted from row to row.
            for (LONG x = 0; x < cx; x++) SetBit(row.data(), x, (int)(((x + 97 * y) / 3000) & 1));
            break;
        }
        rows.push_back(row);
    }
    return rows;
}

// Codes a page; its rows' padding bits random when bNoisyPadding.
std::string CodeGroup4(LONG cx, const std::vector<std::vector<BYTE>>& rows, bool bNoisyPadding, std::mt19937& rng)
{
    BackJob job;
    SetUpBackJob(&job,
                 BackSettings{.cx = cx, .cy = (LONG)rows.size(), .compression = 4, .family = 14, .flags = RCF_TIFF});
    // Group 4 codes each row against the one above, so the state is set up once before the first
    // row, the rows go in from top to bottom, and the end code follows the last.
    InitializeMMRStatus(&job.ctx);
    for (const auto& r : rows) {
        std::vector<BYTE> row = r;
        // Draws from rng only when asked to; otherwise the rows keep the padding they came with.
        if (bNoisyPadding)
            for (LONG p = cx; p < (LONG)row.size() * 8; p++) SetBit(row.data(), p, (int)(rng() & 1));
        MMROut(&job.ctx, row.data(), (LONG)row.size());
    }
    MMREndOfFacsimile(&job.ctx);
    return job.out;
}

TEST(RowEncoderPeers, Group4PaddingChangesNothing)
{
    std::mt19937 rng(5);
    // These leave 3, 3 and 7 padding bits in the last byte.
    const LONG widths[] = {13, 37, 1001};
    for (LONG cx : widths) {
        auto rows = Group4Page(cx, 40, PAGE_RANDOM, rng);
        // The call without noise draws nothing from rng, so it does not matter which of the two
        // arguments is evaluated first.
        EXPECT_EQ(CodeGroup4(cx, rows, false, rng), CodeGroup4(cx, rows, true, rng)) << cx;
    }
}

TEST(RowEncoderPeers, Group4ThroughGhostscriptAndLibtiff)
{
    bool gs = GsPresent(), tiff = TiffcpPresent();
    if (!gs && !tiff) GTEST_SKIP() << "neither ghostscript nor libtiff-tools is installed";
    std::mt19937 rng(9);
    PeerDir dir;
    ASSERT_TRUE(MakePeerDir(&dir));
    // 13 and 37 leave padding bits, while 1728 and 20000 end on a whole byte. Only 20000 is wide
    // enough for several runs of 3000 in one row.
    const LONG widths[] = {13, 37, 1728, 20000};
    const PageKind kinds[] = {PAGE_WHITE, PAGE_BLACK, PAGE_RANDOM, PAGE_RUNS3000};
    // Same order as kinds, since k indexes both.
    const char* const names[] = {"white", "black", "random", "runs of 3000"};
    int cases = 0;
    for (LONG cx : widths)
        for (int k = 0; k < 4; k++) {
            int cy = cx > 2000 ? 24 : 60;
            auto rows = Group4Page(cx, cy, kinds[k], rng);
            std::string want;
            for (const auto& r : rows) want.append(r.begin(), r.end());
            // Coded with random padding while want has zeros there, so a padding bit taken for a
            // pixel would show up as a mismatch.
            std::string strip = CodeGroup4(cx, rows, true, rng);
            std::string back;
            if (gs) {
                ASSERT_TRUE(GsGroup4Decode(&dir, strip, (int)cx, cy, &back)) << cx << " " << names[k];
                EXPECT_EQ(back, want) << "ghostscript, width " << cx << ", " << names[k];
            }
            if (tiff) {
                // Only the TIFF wrapped around the strip changes its byte order; the coded strip
                // is the same in both passes.
                for (bool be : {false, true}) {
                    ASSERT_TRUE(TiffcpGroup4Decode(&dir, strip, (int)cx, cy, be, &back)) << cx << " " << names[k];
                    EXPECT_EQ(back, want) << "libtiff " << (be ? "MM" : "II") << ", width " << cx << ", " << names[k];
                }
            }
            cases++;
        }
    // 4 widths times 4 kinds, counted whichever peers are present; update it when either list
    // changes.
    EXPECT_EQ(cases, 16);
    RemovePeerDir(&dir);
    if (!gs) GTEST_SKIP() << "ghostscript is not installed; checked by libtiff only";
    if (!tiff) GTEST_SKIP() << "libtiff-tools is not installed; checked by ghostscript only";
}

}  // namespace
