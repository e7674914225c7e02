// kvprint's papersize=W,L above the public fields' 32767: a roll page
// reaches the driver through the private part's user size, up to the
// model's page limit, whether or not other private fields are set; above
// the limit it is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "tests/render/raster/raster_stream.h"
#include "tests/tools/kvprint_host.h"

namespace {

#define TIFF_DPI 400  // the TIFF model's default resolution

long Dots(long mm01) { return mm01 * TIFF_DPI / 254; }

TEST(KvprintPaperSize, LongPapersReachTheDriverUpToTheModelsLimit)
{
    std::string dir = MakeScratchDir("kvprint_papersize");
    ASSERT_FALSE(dir.empty());
    std::string job = dir + "/rect.job", out = dir + "/out.tif";
    std::ofstream(job) << "brush solid 0 0 0\nrect 10 10 100 100\nfill\n";
    struct Case {
        const char* sets;
        int status;
        long shortSide, longSide;  // raster sides in dots; 0 for a refused job
        const char* message;
    } cases[] = {
        {"--set papersize=500,40000", 0, Dots(500), Dots(40000), ""},
        {"--set papersize=40000,500", 0, Dots(500), Dots(40000), ""},
        {"--set papersize=500,40000 --set compression=6", 0, Dots(500), Dots(40000), ""},
        {"--set compression=6 --set papersize=500,40000", 0, Dots(500), Dots(40000), ""},
        {"--set papersize=500,32767", 0, Dots(500), Dots(32767), ""},
        {"--set papersize=500,160001", 1, 0, 0, "above the model's page limit of 160000"},
        {"--set papersize=500,460001", 2, 0, 0, "papersize must be WIDTH,LENGTH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sets);
        std::remove(out.c_str());
        KvRun r = RunKvprint(dir, "--model 'Korvanta TIFF' " + std::string(c.sets) + " -o '" + out + "' '" + job + "'");
        ASSERT_EQ(r.status, c.status) << r.err;
        if (c.status != 0) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            continue;
        }
        rstream::TiffFile t;
        ASSERT_TRUE(rstream::ReadTiff(ReadFile(out), &t));
        long cx = (long)t.Value(256), cy = (long)t.Value(257);
        // The whole sheet, less at most a few millimetres of margin on each side.
        EXPECT_LE(std::max(cx, cy), c.longSide);
        EXPECT_GE(std::max(cx, cy), c.longSide - Dots(100));
        EXPECT_LE(std::min(cx, cy), c.shortSide);
        EXPECT_GE(std::min(cx, cy), c.shortSide - Dots(100));
    }
    RemoveScratchDir(dir);
}

}  // namespace
