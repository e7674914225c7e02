// Whole raster jobs played by the kvprint executable, one per stream form:
// the binary raster packet, RTL, TIFF (Group 4 and PackBits) and the native
// header (PCX and KVA); the private raster fields and the paper size of
// --set reach the driver. Each stream decodes with its peers into the drawn
// picture: a white page of the raster's size with the job's black rectangle.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/tools/kvprint_host.h"

#include "tests/render/raster/raster_job.h"

namespace {

// Dots the job's filled rectangle covers: (10, 10) to (100, 100), right and bottom excluded.
const size_t kRectDots = 90 * 90;

using Result = KvRun;

class KvprintRasterTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakePeerDir(&dir)); }
    void TearDown() override { RemovePeerDir(&dir); }
    // Plays a filled rectangle for the model with the settings; the stream.
    Result Run(const std::string& model, const std::string& sets)
    {
        std::string job = dir.path + "/rect.job";
        std::ofstream(job) << "brush solid 0 0 0\nrect 10 10 100 100\nfill\n";
        std::string out = dir.path + "/out.bin";
        std::remove(out.c_str());
        std::string cmd = "KVRD_MODULE='" KVRD_MODULE "' '" KVPRINT_EXE "' --model '" + model + "' " + sets + " -o '" +
                          out + "' '" + job + "' 2>'" + dir.path + "/stderr'";
        int rc = std::system(cmd.c_str());
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(out), ReadFile(dir.path + "/stderr")};
    }
    PeerDir dir;
};

// Planes of an RTL raster: the transfer escapes of its first row.
int RtlPlanes(const std::string& s)
{
    std::vector<rstream::RtlToken> toks;
    std::vector<rstream::RtlRow> rows;
    if (!rstream::TokenizeRtl(s, &toks) || !rstream::RtlRows(toks, &rows) || rows.empty()) return 1;
    return (int)rows[0].planes.size();
}

TEST_F(KvprintRasterTest, EveryStreamFormDecodesIntoAWhitePageOfTheRastersSize)
{
    struct Case {
        const char* model;
        const char* sets;
        const char* form;
        const char* code;
    } cases[] = {
        {"Korvanta HV5454-RAS", "--set binary=1", "binary", "pcx"},
        {"Korvanta WM7549/6904", "", "rtl", "packbits"},
        {"Korvanta TIFF", "", "tiff", "group4"},
        {"Korvanta TIFF", "--set compression=6", "tiff", "packbits"},
        {"Korvanta YB2585/4310(RASTER)", "", "native", "pcx"},
        {"Korvanta YB2585/4310(RASTER)", "--set compression=2", "native", "kva"},
        {
            "Korvanta YB2585/4310(RASTER)",
            "--set compression=2 --set rotate=90",
            "native",
            "kva",
        },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.sets);
        Result r = Run(c.model, c.sets);
        ASSERT_EQ(r.status, 0) << r.err;
        int planes = c.form == std::string("rtl") ? RtlPlanes(r.out) : 1;
        rjob::Decoded d;
        std::string why;
        ASSERT_TRUE(rjob::DecodeRasterJob(r.out, planes, &d, &dir, &why)) << why;
        EXPECT_EQ(d.form, c.form);
        EXPECT_EQ(d.code, c.code);
        EXPECT_FALSE(d.peers.empty());
        EXPECT_TRUE(d.afterEnd);
        ASSERT_GT(d.cx, 100);
        ASSERT_GT(d.cy, 100);
        // The filled rectangle, black ink only: its area in the first plane, nothing in the others.
        for (size_t p = 0; p < d.plane.size(); p++) {
            size_t n = 0;
            for (char ch : d.plane[p]) n += (size_t)__builtin_popcount((unsigned char)ch);
            EXPECT_EQ(n, p == 0 ? kRectDots : 0u) << "plane " << p;
        }
    }
}

TEST_F(KvprintRasterTest, PrivateFieldsAndThePaperSizeReachTheDriver)
{
    // The application's own paper: a smaller raster.
    Result a = Run("Korvanta TIFF", "");
    Result b = Run("Korvanta TIFF", "--set papersize=700,900");
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    rstream::TiffFile ta, tb;
    ASSERT_TRUE(rstream::ReadTiff(a.out, &ta));
    ASSERT_TRUE(rstream::ReadTiff(b.out, &tb));
    EXPECT_LT(tb.Value(256), ta.Value(256));
    EXPECT_LT(tb.Value(257), ta.Value(257));
    EXPECT_LE(tb.Value(256), 900u * 400u / 254u);  // at most the paper's longer side in dots at 400 dpi
    // The rotation: the native family turns by 270 unless Rotate is 90.
    Result t = Run("Korvanta YB2585/4310(RASTER)", "--set compression=2");
    Result u = Run("Korvanta YB2585/4310(RASTER)", "--set compression=2 --set rotate=90");
    rstream::NativeHeader ht, hu;
    ASSERT_TRUE(rstream::FindNativeHeader(t.out, &ht));
    ASSERT_TRUE(rstream::FindNativeHeader(u.out, &hu));
    EXPECT_EQ(ht.cx, hu.cy);
    EXPECT_EQ(ht.cy, hu.cx);
    EXPECT_NE(ht.cx, ht.cy);
    // The output method: a vector job writes no raster data.
    Result v = Run("Korvanta YB2585/4310(RASTER)", "--set output=vector");
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_EQ(v.out.find("KORVANTA\x01"), std::string::npos);
    // A value the driver does not know is reset by its sanitiser: Compression
    // 9 becomes the family's default, PCX.
    Result s = Run("Korvanta YB2585/4310(RASTER)", "--set compression=9");
    ASSERT_EQ(s.status, 0) << s.err;
    rstream::NativeHeader n;
    ASSERT_TRUE(rstream::FindNativeHeader(s.out, &n));
    EXPECT_EQ(n.kind, 0x18u);
    // CAD use with error diffusion and the memory budget still give the rectangle alone.
    Result e = Run("Korvanta YB2585/4310(RASTER)",
                   "--set uses=cad --set dithering=diffusion --set memory=3 --set method=1 --set compression=2");
    ASSERT_EQ(e.status, 0) << e.err;
    rjob::Decoded d;
    std::string why;
    ASSERT_TRUE(rjob::DecodeRasterJob(e.out, 1, &d, &dir, &why)) << why;
    size_t dots = 0;
    for (char ch : d.plane[0]) dots += (size_t)__builtin_popcount((unsigned char)ch);
    EXPECT_EQ(dots, kRectDots);
}

}  // namespace
