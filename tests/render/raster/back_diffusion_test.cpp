// Error diffusion: the generator's first seed and its 2777 every 512 steps,
// a 13-pixel row, rows without ink and of full ink taking no random step
// inside the row, a 50 % grey giving half the dots, and the warm-up.
#include <gtest/gtest.h>

#include "back_fixture.h"
#include "render/raster/diffusion.h"

namespace {

// The generator without the 2777.
LONG Plain(LONG seed) { return (seed * 173 + 5531) & 0x7FFF; }

BackSettings Diffusion(LONG cx, WORD uses, WORD method = 1)
{
    return BackSettings{
        .cx = cx, .compression = 0, .uses = uses, .dithering = RASTER_DITHER_DIFFUSION, .method = method};
}

TEST(ErrorDiffusion, GeneratorSteps)
{
    BackJob job;
    SetUpBackJob(&job, Diffusion(16, 1));
    rands(&job.ctx);
    EXPECT_EQ(job.lRandSeed, 5704);
    EXPECT_EQ(job.cRandSteps, 2);
    // Steps finding the counter at 2 ... 511 add nothing; the one finding 512 adds 2777.
    LONG seed = job.lRandSeed;
    for (LONG n = 2; n < 512; n++) {
        rands(&job.ctx);
        seed = Plain(seed);
        ASSERT_EQ(job.lRandSeed, seed) << n;
    }
    EXPECT_EQ(job.cRandSteps, 512);
    rands(&job.ctx);
    EXPECT_EQ(job.lRandSeed, Plain(seed + 2777));
    EXPECT_EQ(job.cRandSteps, 513);
    // Next at 1024.
    seed = job.lRandSeed;
    for (LONG n = 513; n < 1024; n++) seed = Plain(seed), rands(&job.ctx);
    EXPECT_EQ(job.lRandSeed, seed);
    rands(&job.ctx);
    EXPECT_EQ(job.lRandSeed, Plain(seed + 2777));
}

TEST(ErrorDiffusion, ThirteenPixelsStoreTwoBytes)
{
    BackJob job;
    SetUpBackJob(&job, Diffusion(13, 0));
    job.rowBuffer[2] = 0x5A;  // behind the row: untouched
    std::vector<BYTE> row(13, 255);
    ErrorDiffusion(&job.ctx, row.data(), job.ctx.pErrorLine[0]);
    EXPECT_EQ(Hex(job.rowBuffer.data(), 3), "FF F8 5A");
    row.assign(13, 0);
    row[12] = 255;
    ErrorDiffusion(&job.ctx, row.data(), job.ctx.pErrorLine[0]);
    EXPECT_EQ(Hex(job.rowBuffer.data(), 3), "00 08 5A");
}

// Rows without ink and rows of full ink take only the three steps after the row.
TEST(ErrorDiffusion, EmptyAndFullRowsTakeNoStepInside)
{
    struct Case {
        const char* name;
        WORD uses;
        BYTE value;
        BYTE bits;
    } cases[] = {
        {"CAD white", 1, 255, 0x00},
        {"CAD full ink", 1, 0, 0xFF},
        {"photo no ink", 0, 0, 0x00},
        {"photo full ink", 0, 255, 0xFF},
    };
    for (const Case& c : cases) {
        BackJob job;
        SetUpBackJob(&job, Diffusion(40, c.uses));
        for (LONG i = 0; i < ErrorLineEntries(40); i++) job.errorLine[0][(size_t)i] = (SHORT)(i * 37 % 500 - 250);
        std::vector<BYTE> row(40, c.value);
        ErrorDiffusion(&job.ctx, row.data(), job.ctx.pErrorLine[0]);
        EXPECT_EQ(job.cRandSteps, 1 + 3) << c.name;
        for (int i = 0; i < 5; i++) EXPECT_EQ(job.rowBuffer[(size_t)i], c.bits) << c.name;
        if (c.uses == 1) {
            EXPECT_EQ(row[0], (BYTE)~c.value) << c.name << ": CAD rows are inverted in place";
        }
    }
}

// Ink of 128 over 64 x 64 pixels sets half the dots, within 2 %, for both uses.
TEST(ErrorDiffusion, HalfGreyGivesHalfTheDots)
{
    for (WORD uses : {(WORD)0, (WORD)1}) {
        BackJob job;
        SetUpBackJob(&job, Diffusion(64, uses));
        InitializeErrorStatus(&job.ctx);
        int dots = 0;
        for (int y = 0; y < 64; y++) {
            std::vector<BYTE> row(64, uses == 1 ? 127 : 128);
            ErrorDiffusion(&job.ctx, row.data(), job.ctx.pErrorLine[0]);
            for (int i = 0; i < 8; i++) dots += __builtin_popcount(job.rowBuffer[(size_t)i]);
        }
        EXPECT_NEAR(dots, 2048, 82) << "uses " << uses;
    }
}

// A light grey keeps its share of dots across rows: the error carried into
// the next row is not lost.
TEST(ErrorDiffusion, LightGreyKeepsItsShare)
{
    BackJob job;
    SetUpBackJob(&job, Diffusion(200, 0));
    InitializeErrorStatus(&job.ctx);
    int dots = 0;
    for (int y = 0; y < 100; y++) {
        std::vector<BYTE> row(200, 26);  // about 10 % ink
        ErrorDiffusion(&job.ctx, row.data(), job.ctx.pErrorLine[0]);
        for (int i = 0; i < 25; i++) dots += __builtin_popcount(job.rowBuffer[(size_t)i]);
    }
    EXPECT_NEAR(dots / 20000.0, 26 / 255.0, 0.01);
}

// The warm-up clears the lines, takes two steps and 60 rows of the warm-up
// value per plane, each pixel one step; CAD rows alternate and end as they began.
TEST(ErrorDiffusion, WarmUp)
{
    for (WORD uses : {(WORD)0, (WORD)1}) {
        const LONG cx = 21;
        BackJob job;
        SetUpBackJob(&job, Diffusion(cx, uses, 0));
        ASSERT_EQ(job.ctx.cPlanes, 4);
        for (auto& line : job.errorLine) std::fill(line.begin(), line.end(), (SHORT)999);
        InitializeErrorStatus(&job.ctx);
        EXPECT_EQ(job.cRandSteps, 1 + 2 + 4 * 60 * (cx + 3)) << uses;
        const BYTE* warm = job.rowBuffer.data() + 32;  // the second slot
        for (LONG i = 0; i < cx; i++) EXPECT_EQ(warm[i], 4) << uses;
        for (auto& line : job.errorLine) {
            // Entries the rows never reach were cleared.
            for (size_t i = (size_t)cx + 2; i < line.size(); i++) EXPECT_EQ(line[i], 0) << uses;
            EXPECT_NE(line[1], 999) << uses;
        }
    }
}

}  // namespace
