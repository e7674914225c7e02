// Whole jobs through the kvprint executable with print setting files and ICC
// profiles installed: family 15's job header carries the quality's
// print-mode block with DryTime in its binary part, family 19's carries the
// plot-mode line of its ink, quality and pass; photo pages of families 15,
// 16 and 19 print through the profile's tables (a profile that maps every
// Lab value to one device colour inks only the planes that colour predicts),
// family 19's monochrome pages through the file's tone table; a removed or
// damaged file fails the job.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include "tests/tools/kvprint_host.h"

#include "tests/render/raster/raster_job.h"
#include "tests/tools/printset_files.h"

namespace {

using Result = KvRun;

const char kFamily15[] = "Korvanta WM1064-69/1064-87";
const char kFamily16[] = "Korvanta WM3041/9092";
const char kFamily19[] = "Korvanta WZ7392/3552";

size_t Dots(const std::string& plane)
{
    size_t bits = 0;
    for (unsigned char c : plane) bits += (size_t)__builtin_popcount(c);
    return bits;
}

// A small page with a wide black stroke and a filled square.
const char kPhotoJob[] =
    "pen 0 0 0 12\nmove 20 20\nline 200 160\nstroke\nbrush solid 0 0 0\nrect 40 100 120 180\nfill\n";

class KvprintPrintSetTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakePeerDir(&dir)); }
    void TearDown() override { RemovePeerDir(&dir); }
    Result Run(const std::string& model, const std::string& options)
    {
        std::string job = dir.path + "/photo.job";
        std::ofstream(job) << kPhotoJob;
        std::string out = dir.path + "/out.bin";
        std::remove(out.c_str());
        std::string cmd = "KVRD_MODULE='" KVRD_MODULE "' '" KVPRINT_EXE "' --model '" + model +
                          "' --set papersize=700,900 " + options + " -o '" + out + "' '" + job + "' 2>'" + dir.path +
                          "/stderr'";
        int rc = std::system(cmd.c_str());
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(out), ReadFile(dir.path + "/stderr")};
    }
    // The planes of the job's RTL raster, decoded by the peers; none when it sends no rows.
    std::vector<std::string> Planes(const std::string& stream)
    {
        std::vector<rstream::RtlToken> toks;
        std::vector<rstream::RtlRow> rows;
        EXPECT_TRUE(rstream::TokenizeRtl(stream, &toks) && rstream::RtlRows(toks, &rows));
        if (rows.empty()) return {};
        rjob::Decoded d;
        std::string why;
        EXPECT_TRUE(rjob::DecodeRasterJob(stream, (int)rows[0].planes.size(), &d, &dir, &why)) << why;
        return d.plane;
    }
    PeerDir dir;
};

TEST_F(KvprintPrintSetTest, Family15HeaderCarriesThePrintModeBlock)
{
    std::string file = printset::Install(dir.path, "UV.TBU", printset::Tbu());
    Result r = Run(kFamily15, file + "--set quality=2 --set uses=photo --set adjust=2");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = printset::TbuText();
    std::vector<BYTE> bin = printset::TbuBinary();
    bin[22] = bin[23] = 0;  // DryTime of the record, high byte first
    std::string block = text + std::string(bin.begin(), bin.end()) + "\x1B%-12345X@PJL ENTER LANGUAGE=HPGL2\n";
    size_t at = r.out.find(block);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(r.out.rfind("@PJL SET PRINTAREA=", at), r.out.find("@PJL SET PRINTAREA=")) << "inside the job block";
    // Quality 0, the plotter's own, reads no block.
    Result plain = Run(kFamily15, file + "--set quality=0 --set uses=photo --set adjust=2");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find(text), std::string::npos);
}

TEST_F(KvprintPrintSetTest, Family19HeaderCarriesThePlotModeLine)
{
    std::string file = printset::Install(dir.path, "PRG.WZ3", printset::Wz3());
    Result r = Run(kFamily19, file + "--set quality=1 --set ink=0 --set pass=1");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("@PJL SET PLOT MODE = NORMAL,600,4,UNI,FINE,5\n"), std::string::npos);
    // Pass 3 of three values takes the first; monochrome reads its own block.
    Result p = Run(kFamily19, file + "--set quality=2 --set pass=3");
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_NE(p.out.find("@PJL SET PLOT MODE = ENHANCED,600,2,UNI,FINE,5\n"), std::string::npos);
    Result m = Run(kFamily19, file + "--set quality=1 --set method=1 --set pass=2");
    ASSERT_EQ(m.status, 0) << m.err;
    EXPECT_NE(m.out.find(",8,BI,MONO,7\n"), std::string::npos);
    // The plotter's own quality reads no file and writes no values.
    Result q = Run(kFamily19, "--set quality=4");
    ASSERT_EQ(q.status, 0) << q.err;
    EXPECT_EQ(q.out.find("@PJL SET PLOT MODE = "), std::string::npos);
}

TEST_F(KvprintPrintSetTest, PhotoPagesPrintThroughTheProfile)
{
    const uint16_t cyan[3] = {0, 65535, 65535};
    struct Case {
        const char* what;
        const char* model;
        std::string options;
        int ink;  // the one plane that gets ink
    } cases[] = {
        {"family 15, magenta", kFamily15,
         printset::Install(dir.path, "UV.TBU", printset::Tbu()) + "--set quality=1 --set adjust=2", 2},
        {"family 15, cyan", kFamily15,
         printset::Install(dir.path, "CYAN.TBU", printset::Tbu(cyan)) + "--set quality=3 --set adjust=2", 1},
        {"family 19, magenta", kFamily19,
         printset::Install(dir.path, "PRG.WZ3", printset::Wz3()) + "--set quality=2 --set adjust=2", 2},
        {"family 16, a plain profile", kFamily16,
         printset::Install(dir.path, "PHOTO.ICM", printset::Profile(cyan)) + "--set adjust=2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string photo = " --set uses=photo --set method=0 --set dithering=diffusion";
        Result r = Run(c.model, c.options + photo);
        ASSERT_EQ(r.status, 0) << r.err;
        // The same page without colour adjustment: the black drawing is K alone, on every drawn dot.
        Result drawn = Run(c.model, c.options + photo + " --set adjust=3");
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        std::vector<std::string> planes = Planes(r.out), ref = Planes(drawn.out);
        ASSERT_EQ(planes.size(), 4u);
        ASSERT_EQ(ref.size(), 4u);
        EXPECT_GT(Dots(ref[0]), 1000u);
        for (int p = 0; p < 4; p++) {
            if (p == c.ink)
                EXPECT_TRUE(planes[p] == ref[0]) << "plane " << p << ": " << Dots(planes[p]) << " of " << Dots(ref[0]);
            else
                EXPECT_EQ(Dots(planes[p]), 0u) << "plane " << p;
        }
    }
}

TEST_F(KvprintPrintSetTest, Family19MonochromeThroughTheToneTable)
{
    std::string options = " --set quality=1 --set adjust=2 --set uses=photo --set method=1 --set dithering=diffusion";
    Result dark =
        Run(kFamily19, printset::Install(dir.path, "DARK.WZ3", printset::Wz3(printset::kMagenta, 128)) + options);
    ASSERT_EQ(dark.status, 0) << dark.err;
    std::vector<std::string> planes = Planes(dark.out);
    ASSERT_EQ(planes.size(), 1u);
    // Black through the tone table is full ink: the drawn dots of the page without adjustment.
    Result drawn = Run(kFamily19, printset::Install(dir.path, "DARK.WZ3", printset::Wz3(printset::kMagenta, 128)) +
                                      options + " --set adjust=3");
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    std::vector<std::string> ref = Planes(drawn.out);
    ASSERT_EQ(ref.size(), 1u);
    EXPECT_GT(Dots(ref[0]), 1000u);
    EXPECT_TRUE(planes[0] == ref[0]) << Dots(planes[0]) << " of " << Dots(ref[0]);
    Result none =
        Run(kFamily19, printset::Install(dir.path, "NONE.WZ3", printset::Wz3(printset::kMagenta, 0)) + options);
    ASSERT_EQ(none.status, 0) << none.err;
    // No dot anywhere: the blank rows are skipped, the raster sends no row at all.
    planes = Planes(none.out);
    EXPECT_TRUE(planes.empty() || (planes.size() == 1 && Dots(planes[0]) == 0));
    EXPECT_NE(none.out.find("\x1B*r0A"), std::string::npos);
}

TEST_F(KvprintPrintSetTest, RemovedOrDamagedFilesFailTheJob)
{
    std::vector<BYTE> tbu = printset::Tbu(), wz3 = printset::Wz3();
    std::vector<BYTE> icc = printset::Profile(printset::kMagenta);
    // A file whose print-mode block ends it, one cut inside its plot-mode
    // block, and a profile cut inside its table.
    SolvaneQualityData q;
    q.block = PrintModeBlock(printset::TbuText(), printset::TbuBinary());
    std::vector<BYTE> endsInBlock = SolvaneTbuBytes({q}, false);
    std::vector<BYTE> cutWz3(wz3.begin(), wz3.begin() + kSolvaneDataAt + 8);
    std::vector<BYTE> cutIcc(icc.begin(), icc.end() - 100);
    struct Case {
        const char* what;
        const char* model;
        std::string options;
    } cases[] = {
        {"family 15, the block ends the file", kFamily15,
         printset::Install(dir.path, "END.TBU", endsInBlock) + "--set quality=1"},
        {"family 19, no file", kFamily19, "--set profile=MISSING.WZ3 --set quality=1"},
        {"family 19, cut in its block", kFamily19, printset::Install(dir.path, "CUT.WZ3", cutWz3) + "--set quality=1"},
        {"family 16, a cut profile", kFamily16,
         printset::Install(dir.path, "CUT.ICM", cutIcc) + "--set adjust=2 --set uses=photo --set method=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = Run(c.model, c.options);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("DrvEnableSurface failed"), std::string::npos) << r.err;
    }
    // A family-15 file that names no resolution for the quality is refused
    // already when the record is taken: the job falls back to the plotter's
    // own quality and prints without a block.
    Result r = Run(kFamily15, "--set profile=MISSING.TBU --set quality=1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("@PJL SET MODE=TEST"), std::string::npos);
}

}  // namespace
