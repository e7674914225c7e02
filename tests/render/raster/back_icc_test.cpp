// ICC profile conversion against Little CMS: which B2A table each intent
// reads and which tables are refused, a table that ends the file, every
// prefix of a profile, the lut16 evaluation against cmsPipelineEval16 on an
// affine grid, the sRGB-to-Lab stage against Little CMS's sRGB to Lab (D50),
// the exact ink cases, the transfer curve and the cube root.
#include "render/raster/icc.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

#include "tests/render/raster/back_iccfixture.h"

namespace {

// A table read through the driver's reader, with its copies.
struct ReadLut {
    BOOL found = FALSE, read = FALSE;
    ICCLUT16 lut{};
    std::vector<USHORT> in, clut, out;
    ICCLUTDATA data{};
};

ReadLut Read(const BYTE* pb, size_t cb, ULONG start = 0)
{
    ReadLut r;
    r.found = IccFindLut16(pb, (ULONG)cb, start, &r.lut);
    if (!r.found) return r;
    r.in.resize(ICC_CURVES_WORDS);
    r.out.resize(ICC_CURVES_WORDS);
    r.clut.resize(IccClutWords(r.lut.Grid));
    r.data = ICCLUTDATA{0, r.in.data(), r.clut.data(), r.out.data()};
    r.read = IccReadLut16(pb, (ULONG)cb, &r.lut, &r.data);
    return r;
}

ReadLut Read(const std::vector<uint8_t>& p) { return Read(p.data(), p.size()); }

IccProfilePlan ThreeTags()
{
    IccProfilePlan s;
    s.tags[0].grid = ConstantGrid(1000, 2000, 3000);
    s.tags[1].grid = ConstantGrid(11000, 12000, 13000);
    s.tags[2].grid = ConstantGrid(21000, 22000, 23000);
    return s;
}

TEST(IccReader, EachIntentReadsItsTable)
{
    struct Case {
        uint32_t intent;
        USHORT first;
    } cases[] = {{0, 1000}, {1, 11000}, {2, 21000}};
    for (const Case& c : cases) {
        IccProfilePlan s = ThreeTags();
        s.intent = c.intent;
        std::vector<uint8_t> p = MakeIccProfile(s);
        ASSERT_FALSE(p.empty());
        ReadLut r = Read(p);
        ASSERT_TRUE(r.found && r.read) << "intent " << c.intent;
        EXPECT_EQ(r.lut.Intent, c.intent);
        EXPECT_EQ(r.lut.Grid, 17);
        EXPECT_EQ(r.clut[0], c.first);
        EXPECT_EQ(r.clut[1], c.first + 1000);
        EXPECT_EQ(r.clut[r.clut.size() - 1], c.first + 2000);
        // Identity input tables, in native order.
        EXPECT_EQ(r.in[0], 0);
        EXPECT_EQ(r.in[511], 65535);
        EXPECT_EQ(r.in[512 + 511], 65535);
    }
    // Only the intent's low 16 bits count.
    IccProfilePlan s = ThreeTags();
    std::vector<uint8_t> p = MakeIccProfile(s);
    IccPutBe32(p, ICC_INTENT_AT, 0x00050001);
    ReadLut r = Read(p);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.clut[0], 11000);
}

TEST(IccReader, RefusedTables)
{
    struct Case {
        const char* what;
        std::function<void(IccProfilePlan&)> change;
    } cases[] = {
        {"intent 3", [](IccProfilePlan& s) { s.intent = 3; }},
        {"18 grid points", [](IccProfilePlan& s) { s.tags[0].points = 18; }},
        {"256-entry input tables", [](IccProfilePlan& s) { s.tags[0].inEntries = 256; }},
        {"256-entry output tables", [](IccProfilePlan& s) { s.tags[0].outEntries = 256; }},
        {"a v4 mBA table", [](IccProfilePlan& s) { s.version = 4.3; }},
        {"no table of the intent",
         [](IccProfilePlan& s) {
             s.intent = 1;
             s.tags[1].grid = nullptr;
         }},
    };
    for (const Case& c : cases) {
        IccProfilePlan s = ThreeTags();
        c.change(s);
        std::vector<uint8_t> p = MakeIccProfile(s);
        ASSERT_FALSE(p.empty()) << c.what;
        EXPECT_FALSE(Read(p).found) << c.what;
    }
    // Patched lut16 headers of a valid profile.
    const std::vector<uint8_t> good = MakeIccProfile(ThreeTags());
    ASSERT_TRUE(Read(good).read);
    const uint32_t entry = IccTagEntryAt(good, "B2A0");
    ASSERT_NE(entry, 0u);
    const uint32_t lut =
        (uint32_t)good[entry + 4] << 24 | good[entry + 5] << 16 | good[entry + 6] << 8 | good[entry + 7];
    struct Patch {
        const char* what;
        uint32_t at;
        uint8_t value;
    } patches[] = {
        {"1 grid point", lut + ICC_LUT16_GRID_AT, 1},
        {"0 grid points", lut + ICC_LUT16_GRID_AT, 0},
        {"4 inputs", lut + ICC_LUT16_INPUTS_AT, 4},
        {"1 output", lut + ICC_LUT16_OUTPUTS_AT, 1},
        {"type mft1", lut + 3, '1'},
        {"513 input entries", lut + ICC_LUT16_IN_ENTRIES_AT + 1, 1},
    };
    for (const Patch& c : patches) {
        std::vector<uint8_t> p = good;
        p[c.at] = c.value;
        EXPECT_FALSE(Read(p).found) << c.what;
    }
    // Offsets near 2^32: the tag's offset, the tag count, and the profile's start.
    std::vector<uint8_t> p = good;
    IccPutBe32(p, entry + 4, 0xFFFFFFF0u);
    EXPECT_FALSE(Read(p).found) << "tag offset near 2^32";
    p = good;
    IccPutBe32(p, ICC_TAG_COUNT_AT, 0xFFFFFFFFu);
    IccPutBe32(p, entry, 0x58595A20);  // the wanted tag no longer in the table: the walk leaves the file
    EXPECT_FALSE(Read(p).found) << "tag count near 2^32";
    EXPECT_FALSE(Read(good.data(), good.size(), 0xFFFFFF00u).found) << "profile start near 2^32";
    EXPECT_FALSE(Read(nullptr, 0).found);
}

TEST(IccReader, TableThatEndsTheFile)
{
    IccProfilePlan s;
    s.tags[0].grid = ConstantGrid(500, 600, 700);
    s.tags[0].points = 16;  // a table of whole words, so nothing pads it
    std::vector<uint8_t> p = MakeIccProfile(s);
    const uint32_t end = IccTagEnd(p, "B2A0");
    ASSERT_GT(end, 0u);
    ASSERT_LE(end, p.size());
    p.resize(end);
    std::unique_ptr<BYTE[]> exact(new BYTE[end]);
    std::memcpy(exact.get(), p.data(), end);
    ReadLut r = Read(exact.get(), end);
    ASSERT_TRUE(r.found && r.read);
    EXPECT_EQ(r.clut[0], 500);
    EXPECT_EQ(r.out[ICC_CURVES_WORDS - 1], 65535);
    ReadLut shorter = Read(exact.get(), end - 1);
    EXPECT_TRUE(shorter.found);
    EXPECT_FALSE(shorter.read);
}

TEST(IccReader, EveryPrefix)
{
    IccProfilePlan s;
    s.tags[0].grid = AffineGrid();
    s.tags[0].points = 5;
    const std::vector<uint8_t> p = MakeIccProfile(s);
    const uint32_t end = IccTagEnd(p, "B2A0");
    ASSERT_GT(end, 0u);
    for (size_t n = 0; n <= p.size(); n++) {
        std::unique_ptr<BYTE[]> exact(new BYTE[n ? n : 1]);
        if (n) std::memcpy(exact.get(), p.data(), n);
        ReadLut r = Read(exact.get(), n);
        EXPECT_EQ(r.found && r.read, n >= end) << "prefix " << n;
    }
}

TEST(IccReader, GetBlock)
{
    const BYTE src[13] = {0x12, 0x34, 0xAB, 0xCD, 0x00, 0x01, 0xFF, 0xFE, 0x80, 0x00, 0x00, 0x80, 0x77};
    USHORT dst[6] = {9, 9, 9, 9, 9, 9};
    ULONGLONG pos = 0;
    ASSERT_TRUE(get_block(dst, 2, src, &pos, 12));  // ends exactly at the size
    EXPECT_EQ(pos, 12u);
    const USHORT want[6] = {0x1234, 0xABCD, 0x0001, 0xFFFE, 0x8000, 0x0080};
    EXPECT_EQ(std::memcmp(dst, want, sizeof want), 0);
    USHORT other[6] = {9, 9, 9, 9, 9, 9};
    pos = 1;
    EXPECT_FALSE(get_block(other, 2, src, &pos, 12));
    EXPECT_EQ(pos, 1u);
    EXPECT_EQ(other[0], 9);
    pos = 13;
    EXPECT_FALSE(get_block(other, 0, src, &pos, 12));
    pos = 0;
    EXPECT_FALSE(get_block(other, 0xFFFFFFFFu, src, &pos, 12));
}

// The table of an affine grid, evaluated by the driver and by Little CMS at
// the same table positions. The driver reads input table position 5.12 L
// (and 2.56 (a + 100), 2.56 (b + 100)) and a grid coordinate v (g - 1) /
// 65536; Little CMS takes x / 65535 of 511 steps and x (g - 1) / 65535, so
// the driver's position t is Little CMS's x = t x 65535 / 511 x 65535 /
// 65536. Its output tables step by 128 values where Little CMS's span
// 65535 / 511, so the driver's output is Little CMS's times 65535 / 65408.
TEST(IccConvert, Lut16EvaluationAgreesWithLittleCms)
{
    for (int points : {17, 9, 2}) {
        IccProfilePlan s;
        s.tags[0].grid = AffineGrid();
        s.tags[0].points = points;
        std::vector<uint8_t> p = MakeIccProfile(s);
        ReadLut r = Read(p);
        ASSERT_TRUE(r.read);
        cmsHPROFILE h = cmsOpenProfileFromMem(p.data(), (cmsUInt32Number)p.size());
        ASSERT_TRUE(h);
        const cmsPipeline* lut = (const cmsPipeline*)cmsReadTag(h, cmsSigBToA0Tag);
        ASSERT_TRUE(lut);
        std::mt19937 rng(points);
        std::uniform_real_distribution<double> pos(0, 511);
        int worst = 0;
        for (int i = 0; i < 1000; i++) {
            const double t[3] = {pos(rng), pos(rng), pos(rng)};
            const double lab[3] = {t[0] / 5.12, t[1] / 2.56 - 100, t[2] / 2.56 - 100};
            LONG ours[3];
            IccEvalLut16(&r.data, lab, ours);
            cmsUInt16Number in[3], out[3];
            for (int c = 0; c < 3; c++) in[c] = (cmsUInt16Number)std::lround(t[c] * 65535.0 / 511 * 65535.0 / 65536);
            cmsPipelineEval16(in, out, lut);
            for (int c = 0; c < 3; c++) {
                double want = std::min(65535.0, out[c] * 65535.0 / 65408);
                int d = (int)std::lround(std::fabs(ours[c] - want));
                worst = std::max(worst, d);
                EXPECT_LE(d, 4) << "grid " << points << " input " << i << " channel " << c;
            }
        }
        RecordProperty("worst_" + std::to_string(points), worst);
        cmsCloseProfile(h);
    }
}

TEST(IccConvert, RgbToLabAgreesWithLittleCmsD50)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(cmsD50_xyY());
    cmsHTRANSFORM x = cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_TRUE(x);
    ICCWHITE white;
    IccWhiteFactors(&white);
    int compared = 0;
    for (int R = 0; R < 256; R += 15)
        for (int G = 0; G < 256; G += 15)
            for (int B = 0; B < 256; B += 15) {
                const BYTE rgb[3] = {(BYTE)R, (BYTE)G, (BYTE)B};
                cmsCIELab want;
                cmsDoTransform(x, rgb, &want, 1);
                double ours[3];
                IccRgbToLab(&white, R, G, B, ours);
                // The white correction scales the whole f, so where X or Z lies in
                // the linear segment near black (f below 6 / 29) a or b moves
                // by up to 16 / 116 of the factor; those colours are not compared.
                const double fy = (want.L + 16) / 116, fx = fy + want.a / 500, fz = fy - want.b / 200;
                if (want.L <= 10 || fx <= 6.0 / 29 || fz <= 6.0 / 29) continue;
                compared++;
                EXPECT_NEAR(ours[0], want.L, 0.5) << R << "," << G << "," << B;
                // The driver's scales are 380 and 165 where CIE Lab has 500 and 200; it limits a and b to 100.
                if (std::fabs(want.a * 380 / 500) < 99) {
                    EXPECT_NEAR(ours[1] * 500 / 380, want.a, 1.0) << R << "," << G << "," << B;
                }
                if (std::fabs(want.b * 165 / 200) < 99) {
                    EXPECT_NEAR(ours[2] * 200 / 165, want.b, 1.0) << R << "," << G << "," << B;
                }
            }
    EXPECT_GT(compared, 4000);
    cmsDeleteTransform(x);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
}

TEST(IccConvert, WhiteAndBlack)
{
    ICCWHITE white;
    IccWhiteFactors(&white);
    EXPECT_EQ(white.fy255, 0);
    double lab[3];
    IccRgbToLab(&white, 255, 255, 255, lab);
    // Y of the matrix's white is 0.999969: L is 100 to within the table's step.
    EXPECT_NEAR(lab[0], 100, 0.01);
    EXPECT_NEAR(lab[1], 0, 1e-9);
    EXPECT_NEAR(lab[2], 0, 1e-9);
    IccRgbToLab(&white, 0, 0, 0, lab);
    EXPECT_NEAR(lab[0], 0, 1e-9);
}

TEST(IccConvert, InksOfDeviceColours)
{
    const ICCTABLECTX colour{0, 0}, mono{1, 0};
    struct Case {
        const ICCTABLECTX* ctx;
        LONG rgb[3];
        LONG inks[4];
    } cases[] = {
        {&colour, {30000, 30000, 30000}, {35535, 0, 0, 0}},  // neutral: K only, 65535 - R
        {&colour, {65535, 65535, 65535}, {0, 0, 0, 0}},     {&colour, {0, 0, 0}, {65535, 0, 0, 0}},
        {&colour, {65535, 0, 65535}, {0, 0, 65535, 0}},     {&colour, {40000, 10000, 20000}, {25535, 0, 30000, 20000}},
        {&mono, {0, 65535, 0}, {28672, 0, 0, 0}},  // 65535 - 36863
        {&mono, {30000, 30000, 30000}, {35535, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        LONG inks[4];
        IccDeviceToInks(c.ctx, c.rgb, inks);
        for (int i = 0; i < 4; i++) EXPECT_EQ(inks[i], c.inks[i]) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
    }
}

struct Tables {
    std::vector<USHORT> t[ICC_INKS];
    USHORT* p[ICC_INKS];
    USHORT black[ICC_INKS] = {};
    Tables()
    {
        for (int i = 0; i < ICC_INKS; i++) {
            t[i].assign(ICC_TABLE_ENTRIES, 0xDEAD);
            p[i] = t[i].data();
        }
    }
};

TEST(IccConvert, OneDeviceColourFillsEveryEntry)
{
    struct Case {
        WORD method;
        uint16_t rgb[3];
        USHORT inks[4], black[4];
    } cases[] = {
        {0, {65535, 0, 65535}, {0, 0, 65535, 0}, {0, 0, 255, 0}},
        // 20000 passes the identity output table at position 156 + 32 / 128:
        // entry 156 is 20007, the step to 157 is 128, so the device grey is 20039.
        {0, {20000, 20000, 20000}, {45496, 0, 0, 0}, {178, 0, 0, 0}},
        {1, {0, 65535, 0}, {28672, 0, 0, 0}, {112, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        IccProfilePlan s;
        s.tags[0].grid = ConstantGrid(c.rgb[0], c.rgb[1], c.rgb[2]);
        std::vector<uint8_t> p = MakeIccProfile(s);
        ReadLut r = Read(p);
        ASSERT_TRUE(r.read);
        Tables t;
        const ICCTABLECTX ctx{c.method, 0};
        IccBuildTables(&ctx, &r.data, t.p, t.black);
        for (int i = 0; i < ICC_INKS; i++) {
            for (int e = 0; e < ICC_TABLE_ENTRIES; e++)
                if (t.t[i][e] != c.inks[i]) {
                    ADD_FAILURE() << "ink " << i << " entry " << e << ": " << t.t[i][e];
                    break;
                }
            EXPECT_EQ(t.black[i], c.black[i]) << "ink " << i;
        }
    }
}

// A grey device output equal to the L channel: grey RGB prints K only,
// falling from full at black to none at white; BlackPoint is the first
// entries' 8-bit form.
TEST(IccConvert, GreyThroughTheLChannel)
{
    IccProfilePlan s;
    s.tags[0].grid = [](const uint16_t in[3], uint16_t out[3]) { out[0] = out[1] = out[2] = in[0]; };
    std::vector<uint8_t> p = MakeIccProfile(s);
    ReadLut r = Read(p);
    ASSERT_TRUE(r.read);
    Tables t;
    const ICCTABLECTX ctx{0, 0};
    IccBuildTables(&ctx, &r.data, t.p, t.black);
    const int levels[9] = {0, 32, 64, 96, 128, 159, 191, 223, 255};
    LONG last = 65536;
    for (int k = 0; k < 9; k++) {
        const int e = k * 2304 + k * 256 + levels[k];
        EXPECT_LT(t.t[0][e], last) << "level " << k;
        last = t.t[0][e];
        for (int i = 1; i < 4; i++) EXPECT_EQ(t.t[i][e], 0) << "level " << k;
    }
    EXPECT_EQ(t.t[0][0], 65535);
    EXPECT_LT(t.t[0][8 * 2304 + 8 * 256 + 255], 300);
    EXPECT_EQ(t.black[0], 255);
    for (int i = 1; i < 4; i++) EXPECT_EQ(t.black[i], 0);
    // The 16-bit tables hold ink x 64: the same build shifted, and the same black point.
    Tables t16;
    const ICCTABLECTX ctx16{0, 2};
    IccBuildTables(&ctx16, &r.data, t16.p, t16.black);
    for (int e = 0; e < ICC_TABLE_ENTRIES; e += 97) EXPECT_EQ(t16.t[0][e], t.t[0][e] >> 2);
    EXPECT_EQ(std::memcmp(t16.black, t.black, sizeof t.black), 0);
}

// Two builds at once keep their white factors apart.
TEST(IccConvert, TwoBuildsAtOnce)
{
    IccProfilePlan s;
    s.tags[0].grid = AffineGrid();
    std::vector<uint8_t> p = MakeIccProfile(s);
    ReadLut r = Read(p);
    ASSERT_TRUE(r.read);
    Tables alone, a, b;
    const ICCTABLECTX colour{0, 0}, mono{1, 0};
    IccBuildTables(&colour, &r.data, alone.p, alone.black);
    std::thread ta([&] { IccBuildTables(&colour, &r.data, a.p, a.black); });
    std::thread tb([&] { IccBuildTables(&mono, &r.data, b.p, b.black); });
    ta.join();
    tb.join();
    for (int i = 0; i < ICC_INKS; i++) EXPECT_EQ(a.t[i], alone.t[i]);
}

TEST(IccConvert, TransferCurve)
{
    const struct {
        int i;
        USHORT v;
    } rows[] = {{0, 0}, {1, 20}, {10, 198}, {50, 2079}, {128, 14116}, {200, 37814}, {255, 65535}};
    for (const auto& r : rows) EXPECT_EQ(TRC[r.i], r.v) << r.i;
    for (int i = 0; i < 256; i++) {
        double x = i / 255.0;
        double s = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        EXPECT_NEAR(TRC[i], 65535 * s, 150) << i;
        if (i) {
            EXPECT_GT(TRC[i], TRC[i - 1]) << i;
        }
    }
}

TEST(IccConvert, CubeRoot)
{
    EXPECT_EQ(cuberoot(0), 0);
    EXPECT_NEAR(cuberoot(8), 2, 1e-12);
    EXPECT_NEAR(cuberoot(-27), -3, 1e-12);
    EXPECT_NEAR(cuberoot(0.001), 0.1, 1e-12);
    EXPECT_NEAR(cuberoot(0.008856), std::cbrt(0.008856), 1e-12);
    EXPECT_NEAR(cuberoot(1e6), 100, 1e-9);
}

}  // namespace
