// Images through the kvprint executable into whole raster jobs, decoded by
// the raster peers: greys and colours at their own size and stretched, in
// CAD/text and photo/CG use, a mask that keeps the page where it is 0, and
// the same page turned by 90 degrees. The image files are checked against
// python3-pil's reader of them; the expected dots follow the grey formula
// (2B + 5R + 9G) >> 4 against the threshold 127 of no dithering, the inks of
// no colour adjustment (K = 255 - max, C = max - R, M = max - G, Y = max - B)
// above 128, and nearest-below sampling for stretched images.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/render/raster/raster_job.h"

namespace {

// Each playing test builds pictures from a fixed seed, writes them as PNM files, runs the
// executable on a job naming them and compares the decoded planes dot by dot with a prediction
// computed from the same pictures in memory. Put must therefore come before Play, and the list of
// Placed entries must repeat the job's image commands in their order. Play reuses the same job,
// output and error files in the fixture's directory, so results are carried between runs only in
// the returned Decoded values. Two tests go round Play: one checks the PNM writer against another
// reader, the other expects the executable to fail.
struct Picture {
    int kind;  // 4 (P4, 1 = black), 5 (P5), 6 (P6)
    int cx, cy;
    std::vector<uint8_t> px;  // P4/P5: one value a pixel (P4: 0 or 1); P6: red, green, blue
    uint8_t R(int x, int y) const { return kind == 6 ? px[3 * (y * cx + x)] : Grey(x, y); }
    uint8_t G(int x, int y) const { return kind == 6 ? px[3 * (y * cx + x) + 1] : Grey(x, y); }
    uint8_t B(int x, int y) const { return kind == 6 ? px[3 * (y * cx + x) + 2] : Grey(x, y); }
    uint8_t Grey(int x, int y) const { return kind == 4 ? (px[y * cx + x] ? 0 : 255) : px[y * cx + x]; }
};

// A picture with smooth ramps and noise so that thresholds fall everywhere.
Picture MakePicture(int kind, int cx, int cy, uint32_t seed)
{
    // The same arguments give the same picture, so a failure repeats and one Picture can serve
    // both as file and as expectation.
    Picture p{kind, cx, cy, {}};
    for (int y = 0; y < cy; y++)
        for (int x = 0; x < cx; x++)
            for (int c = 0; c < (kind == 6 ? 3 : 1); c++) {
                // Unsigned arithmetic wraps at 2^32 by definition. The seed advances once per
                // stored value, so the channels of a P6 pixel get different noise.
                seed = seed * 1103515245u + 12345u;
                // The top five bits add noise of 0 to 31 to a ramp that differs by channel: at x =
                // 10, y = 4 the first channel is 50 + 12 = 62 plus noise, so 62 to 93.
                int v = (x * (5 + 2 * c) + y * (3 + c) + (int)(seed >> 27)) % 256;
                // A bitmap is a checkerboard of cells 3 wide and 2 high, with single pixels
                // flipped by the seed's top bit; the result stays 0 or 1, as Grey and PnmBytes
                // expect.
                p.px.push_back(kind == 4 ? (uint8_t)(((x / 3 + y / 2) & 1) ^ (seed >> 31)) : (uint8_t)v);
            }
    return p;
}

std::string PnmBytes(const Picture& p)
{
    // The comment line makes the reader skip one inside the header. P4 has no maximum value, so
    // its pixels follow the height directly.
    std::string s = "P" + std::to_string(p.kind) + "\n# kvprint test\n" + std::to_string(p.cx) + " " +
                    std::to_string(p.cy) + "\n" + (p.kind == 4 ? "" : "255\n");
    if (p.kind != 4) return s + std::string(p.px.begin(), p.px.end());
    for (int y = 0; y < p.cy; y++)
        for (int x = 0; x < p.cx; x += 8) {
            uint8_t b = 0;
            // The leftmost pixel is the highest bit, and a row starts on a new byte: 13 pixels
            // take two bytes, the last three bits staying 0. The test on x + k keeps the short
            // last byte from taking pixels of the next row.
            for (int k = 0; k < 8 && x + k < p.cx; k++) b |= (uint8_t)(p.px[y * p.cx + x + k] << (7 - k));
            s += (char)b;
        }
    return s;
}

// Nearest-below sampling: the smallest s with (s + 1) x n >= (d + 1) x nSrc.
int Nearest(int d, int n, int nSrc) { return (int)(((int64_t)(d + 1) * nSrc + n - 1) / n - 1); }

// One image command as expected on the page. x1 and y1 lie just outside the rectangle, and the
// picture is borrowed, so it must outlive the entry.
struct Placed {
    const Picture* pic;
    int x0, y0, x1, y1;
};

// Ink of plane p at page dot (x, y): CAD/text and monochrome the grey
// threshold, photo colour the inks of no adjustment.
bool Ink(const std::vector<Placed>& placed, int planes, int p, int x, int y, bool* covered)
{
    *covered = false;
    // A later entry overwrites the result of an earlier one, as opaque images painted in job order
    // do; a dot under no image stays without ink.
    bool ink = false;
    for (const Placed& pl : placed) {
        if (x < pl.x0 || x >= pl.x1 || y < pl.y0 || y >= pl.y1) continue;
        *covered = true;
        int sx = Nearest(x - pl.x0, pl.x1 - pl.x0, pl.pic->cx), sy = Nearest(y - pl.y0, pl.y1 - pl.y0, pl.pic->cy);
        int R = pl.pic->R(sx, sy), G = pl.pic->G(sx, sy), B = pl.pic->B(sx, sy);
        if (planes == 1) {
            // The weights add up to 16, so a grey pixel keeps its value: 126 inks and 127 does
            // not.
            ink = ((2 * B + 5 * R + 9 * G) >> 4) < 127;
        } else {
            int mx = std::max(R, std::max(G, B));
            // Planes are indexed in the order K, C, M, Y. For R, G, B = 200, 40, 90 the amounts
            // are 55, 0, 160, 110, so only M inks. A grey pixel can ink K alone, and at the same
            // values as in the single-plane case, since 255 - 126 = 129 passes and 128 does not.
            int amount[4] = {255 - mx, mx - R, mx - G, mx - B};
            ink = amount[p] > 128;
        }
    }
    return ink;
}

class KvprintImageTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakePeerDir(&dir)); }
    void TearDown() override { RemovePeerDir(&dir); }
    std::string Put(const std::string& name, const Picture& p)
    {
        std::string path = dir.path + "/" + name;
        EXPECT_TRUE(WriteBytes(path, PnmBytes(p)));
        return path;
    }
    // Plays the job text; the decoded raster.
    rjob::Decoded Play(const std::string& model, const std::string& sets, const std::string& job, int planes)
    {
        std::string jobPath = dir.path + "/image.job", out = dir.path + "/out.bin";
        // The temporary stream closes at the end of this statement, so the job is fully on disk
        // before the command starts.
        std::ofstream(jobPath) << job;
        // Without this, a run that writes nothing could be judged by the output of the run before
        // it.
        std::remove(out.c_str());
        // The model is quoted because names hold spaces and parentheses; sets stays unquoted so
        // that the shell splits it into separate arguments.
        std::string cmd = "KVRD_MODULE='" KVRD_MODULE "' '" KVPRINT_EXE "' --model '" + model + "' " + sets + " -o '" +
                          out + "' '" + jobPath + "' 2>'" + dir.path + "/stderr'";
        int rc = std::system(cmd.c_str());
        std::string stream, err;
        ReadBytes(out, &stream);
        ReadBytes(dir.path + "/stderr", &err);
        // A fatal ASSERT cannot be used in a function that returns a value, so after a failure
        // Play still returns; callers check the plane count before reading dots.
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << err;
        rjob::Decoded d;
        std::string why;
        EXPECT_TRUE(rjob::DecodeRasterJob(stream, planes, &d, &dir, &why)) << why;
        return d;
    }
    PeerDir dir;
};

int Dot(const rjob::Decoded& d, size_t p, long x, long y)
{
    size_t rb = rjob::RowBytes(d.cx);
    // Rows are packed with the leftmost dot in the highest bit: x = 10 is byte 1, shifted by 5.
    // Nothing is range-checked here, so the caller must stay inside the decoded raster.
    return ((unsigned char)d.plane[p][(size_t)y * rb + (size_t)(x / 8)] >> (7 - x % 8)) & 1;
}

// Every dot of the window against the expected picture; the count of differences.
long Differences(const rjob::Decoded& d, const std::vector<Placed>& placed, int planes, int w, int h)
{
    // Dots outside the images count too, so stray ink in the window is a difference. Counting
    // gives one number per raster instead of a failure message per dot.
    long bad = 0;
    for (int p = 0; p < planes; p++)
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                bool covered;
                bool ink = Ink(placed, planes, p, x, y, &covered);
                if (Dot(d, (size_t)p, x, y) != (int)ink) bad++;
            }
    return bad;
}

TEST_F(KvprintImageTest, PilReadsTheImageFilesAsWritten)
{
    if (PilPython().empty()) GTEST_SKIP() << "python3-pil not installed";
    for (int kind : {4, 5, 6}) {
        // A width of 13 is no multiple of 8, so the P4 case also covers the padding at the end of
        // each row.
        Picture p = MakePicture(kind, 13, 7, 5);
        std::string path = Put("p.pnm", p), raw = dir.path + "/p.raw";
        ASSERT_TRUE(RunCommand(PilPython() + " -c \"from PIL import Image; im = Image.open('" + path +
                               "').convert('RGB'); open('" + raw + "', 'wb').write(im.tobytes())\""));
        std::string rgb;
        ASSERT_TRUE(ReadBytes(raw, &rgb));
        ASSERT_EQ(rgb.size(), (size_t)(3 * 13 * 7));
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < 13; x++) {
                size_t at = (size_t)(3 * (y * 13 + x));
                EXPECT_EQ((uint8_t)rgb[at], p.R(x, y)) << kind;
                EXPECT_EQ((uint8_t)rgb[at + 2], p.B(x, y)) << kind;
            }
    }
}

TEST_F(KvprintImageTest, MonochromeCadImagesAtTheirSizeAndStretchedAtBothAngles)
{
    Picture grey = MakePicture(5, 40, 30, 1), colour = MakePicture(6, 20, 10, 2), bits = MakePicture(4, 17, 9, 3);
    std::string g = Put("g.pgm", grey), c = Put("c.ppm", colour), b = Put("b.pbm", bits);
    std::string job = "image 10 10 50 40 " + g + "\nimage 100 10 120 20 " + c + "\nimage 200 10 257 45 " + c +
                      "\nimage 300 10 320 25 " + g + "\nimage 140 50 157 59 " + b + "\n";
    // In order: own size, own size, enlarged from 20 x 10 to 57 x 35, halved from 40 x 30, and a
    // bitmap at its own size.
    std::vector<Placed> placed = {{&grey, 10, 10, 50, 40},
                                  {&colour, 100, 10, 120, 20},
                                  {&colour, 200, 10, 257, 45},
                                  {&grey, 300, 10, 320, 25},
                                  {&bits, 140, 50, 157, 59}};
    const std::string sets = "--set uses=cad --set dithering=none --set method=1 --set compression=6";
    rjob::Decoded d0 = Play("Korvanta TIFF", sets + " --set rotate=0", job, 1);
    ASSERT_EQ(d0.plane.size(), 1u);
    EXPECT_EQ(Differences(d0, placed, 1, 360, 70), 0);

    // Turned by 90 degrees: the same page, one way or the other.
    rjob::Decoded d90 = Play("Korvanta TIFF", sets + " --set rotate=90", job, 1);
    ASSERT_EQ(d90.cx, d0.cy);
    ASSERT_EQ(d90.cy, d0.cx);
    // The direction of the turn is left open, so both are counted over the whole window and one
    // must match completely. Dot (0, 0) would land at (cy - 1, 0) clockwise and at (0, cx - 1) the
    // other way.
    long clockwise = 0, counter = 0;
    for (long y = 0; y < 70; y++)
        for (long x = 0; x < 360; x++) {
            int v = Dot(d0, 0, x, y);
            clockwise += Dot(d90, 0, d0.cy - 1 - y, x) != v;
            counter += Dot(d90, 0, y, d0.cx - 1 - x) != v;
        }
    EXPECT_TRUE(clockwise == 0 || counter == 0) << clockwise << " " << counter;
}

TEST_F(KvprintImageTest, PhotoImagesInkByTheFormulaOfNoAdjustment)
{
    Picture grey = MakePicture(5, 30, 20, 7), colour = MakePicture(6, 24, 16, 8);
    std::string g = Put("g.pgm", grey), c = Put("c.ppm", colour);
    std::string job = "image 20 20 50 40 " + g + "\nimage 80 30 104 46 " + c + "\n";
    std::vector<Placed> placed = {{&grey, 20, 20, 50, 40}, {&colour, 80, 30, 104, 46}};
    const std::string sets =
        "--set uses=photo --set dithering=none --set adjust=3 --set rotate=0 --set orientation=portrait";
    rjob::Decoded mono = Play("Korvanta WM7549/6904", sets + " --set method=1", job, 1);
    ASSERT_EQ(mono.plane.size(), 1u);
    EXPECT_EQ(Differences(mono, placed, 1, 140, 60), 0);
    // The same job again with four planes; the grey image must now appear in K only.
    rjob::Decoded cmyk = Play("Korvanta WM7549/6904", sets + " --set method=0", job, 4);
    ASSERT_EQ(cmyk.plane.size(), 4u);
    EXPECT_EQ(Differences(cmyk, placed, 4, 140, 60), 0);
}

TEST_F(KvprintImageTest, AMaskKeepsThePageWhereItIsZero)
{
    Picture grey = MakePicture(5, 32, 24, 4), mask = MakePicture(4, 32, 24, 9);
    std::string g = Put("g.pgm", grey), m = Put("m.pbm", mask);
    std::string under = "brush solid 0 0 0\nrect 0 0 60 40\nfill\nimage 60 0 92 24 " + g + "\n";
    const std::string sets = "--set uses=cad --set dithering=none --set method=1 --set compression=6";
    // The two jobs differ only in the masked image, so dots the mask keeps are compared with what
    // the driver itself drew there, not with a prediction.
    rjob::Decoded before = Play("Korvanta TIFF", sets, under, 1);
    rjob::Decoded after = Play("Korvanta TIFF", sets, under + "image 10 8 42 32 " + g + " mask " + m + "\n", 1);
    std::vector<Placed> image = {{&grey, 10, 8, 42, 32}};
    long bad = 0;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 100; x++) {
            bool covered;
            bool ink = Ink(image, 1, 0, x, y, &covered);
            // covered must be tested first: outside the image the mask index would be negative or
            // belong to another row.
            bool shown = covered && mask.px[(size_t)((y - 8) * 32 + (x - 10))];
            bad += Dot(after, 0, x, y) != (shown ? (int)ink : Dot(before, 0, x, y));
        }
    EXPECT_EQ(bad, 0);
}

}  // namespace

namespace {

TEST_F(KvprintImageTest, EveryStreamFormDecodesIntoTheImage)
{
    Picture grey = MakePicture(5, 45, 28, 12);
    std::string g = Put("g.pgm", grey);
    // The first copy is at its own 45 x 28; the second is squeezed to 30 across and stretched to
    // 48 down, so both directions are sampled in one image.
    std::vector<Placed> placed = {{&grey, 30, 12, 75, 40}, {&grey, 90, 12, 120, 60}};
    std::string job = "image 30 12 75 40 " + g + "\nimage 90 12 120 60 " + g + "\n";
    const std::string cad = "--set uses=cad --set dithering=none --set method=1 ";
    struct Case {
        const char* model;
        const char* sets;  // each turned to 0 degrees
        const char* form;
    } cases[] = {
        {"Korvanta HV5454-RAS", "--set binary=1 --set rotate=90", "binary"},
        {"Korvanta WM7549/6904", "--set orientation=portrait --set rotate=0", "rtl"},
        {"Korvanta TIFF", "--set rotate=0", "tiff"},
        {"Korvanta TIFF", "--set rotate=0 --set compression=6", "tiff"},
        {"Korvanta YB2585/4310(RASTER)", "--set rotate=90", "native"},
        {"Korvanta YB2585/4310(RASTER)", "--set rotate=90 --set compression=2", "native"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.sets);
        rjob::Decoded d = Play(c.model, cad + c.sets, job, 1);
        // Confirms that the settings really selected the intended stream; the dots alone could
        // match in another form.
        EXPECT_EQ(d.form, c.form);
        ASSERT_EQ(d.plane.size(), 1u);
        EXPECT_EQ(Differences(d, placed, 1, 140, 70), 0);
    }
}

}  // namespace

namespace {

TEST_F(KvprintImageTest, BadImagesAndArgumentsAreRefusedBeforeTheDriver)
{
    Picture grey = MakePicture(5, 8, 4, 1), bits = MakePicture(4, 8, 4, 2);
    std::string g = Put("g.pgm", grey), b = Put("b.pbm", bits);
    std::string pnm = PnmBytes(grey);
    // One byte short is the smallest lack of pixels the reader has to notice.
    WriteBytes(dir.path + "/short.pgm", pnm.substr(0, pnm.size() - 1));
    // The 70000 pixels are all present, so only the width in the header can be the reason for
    // refusal.
    WriteBytes(dir.path + "/huge.pgm", "P5 70000 1 255\n" + std::string(70000, '\0'));
    WriteBytes(dir.path + "/deep.pgm", "P5 1 1 65535\n\0\0");
    WriteBytes(dir.path + "/ascii.pgm", "P2 1 1 255\n0\n");
    struct Case {
        std::string line, message;
    } cases[] = {
        {"image 0 0 8 4 " + dir.path + "/short.pgm", "fewer pixels"},
        {"image 0 0 8 4 " + dir.path + "/huge.pgm", "bad header"},
        {"image 0 0 8 4 " + dir.path + "/deep.pgm", "maximum value"},
        {"image 0 0 8 4 " + dir.path + "/ascii.pgm", "no binary PNM"},
        {"image 0 0 8 4 " + dir.path + "/missing.pgm", "cannot be read"},
        {"image 0 0 8 4 " + g + " XORPEN", "not \"XORPEN\""},
        {"image 0 0 8 4 " + g + " mask " + g, "one-bit PBM"},
        {"image 0 0 16 8 " + g + " mask " + b, "own size"},
        {"image 0 0 16 8 " + g + " SRCINVERT", "SRCCOPY or SRCAND"},
        {"image 8 0 0 4 " + g, "X0 below X1"},
        {"image 0 0 8 " + g, "image X0 Y0 X1 Y1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string jobPath = dir.path + "/bad.job";
        std::ofstream(jobPath) << c.line << "\n";
        std::string cmd = "KVRD_MODULE='" KVRD_MODULE "' '" KVPRINT_EXE "' --model 'Korvanta TIFF' -o '" + dir.path +
                          "/out.bin' '" + jobPath + "' 2>'" + dir.path + "/stderr'";
        int rc = std::system(cmd.c_str());
        std::string err;
        ReadBytes(dir.path + "/stderr", &err);
        // The exact status is required, so a crash or another kind of failure does not pass as a
        // refusal.
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << err;
        // The text ties the refusal to its intended cause, since all the cases share one exit
        // status.
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

}  // namespace
