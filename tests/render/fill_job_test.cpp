// Whole jobs through the engine: a hatching file read when the device record
// is created (a good file draws its user pattern, a malformed one the
// built-in hatch), hatched and patterned path fills, dashed strokes, and
// blits and paints dispatched by the engine to the driver.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/defaults.h"
#include "lib/ppdobj.h"
#include "platform/nt/engine_job.h"
#include "platform/nt/files.h"
#include "tests/render/render_support.h"

namespace {

const char16_t kHatPath[] = KV_DRIVER_VERSION_DIRECTORY u"\\KORVANTA.HAT";
const int kRowHpgl = 1;  // an HP-GL/2 model of family 4

// Builds the device mode for one row of the model table. The PPD data is needed only while
// SetDefaultDevMode fills in the defaults and is deleted at once; the record goes back by value,
// so each test can change its own copy. UserHatching is set last because the defaults would
// otherwise overwrite it.
DRIVERDEVMODE JobRecord(int row, DWORD userHatching)
{
    std::u16string name = ModelName(row);
    PPDDATA* ppd = PpdCreate(u"C:\\KVRD.PPD", name.c_str());
    DRIVERDEVMODE dm;
    SetDefaultDevMode(&dm, name.c_str(), ppd);
    PpdDelete(ppd);
    dm.dmExtra.UserHatching = userHatching;
    dm.dmExtra.OptionFlags &= ~OF_RASTER_MODES;  // a vector page
    return dm;
}

// A hatching file with one record for horizontal hatches of any colour, drawn in green.
std::vector<unsigned char> OneRecordFile(int count = 1)
{
    // 128 bytes are a 64-byte header and one 64-byte record. All bytes start at zero, so those not
    // set below are meaningful: the style stays 0 (HS_HORIZONTAL) and the keep-colour flag at 64 +
    // 3 stays off, which makes the replacement colour take effect.
    std::vector<unsigned char> f(128, 0);
    const char text[] = "KORVANTA USER HATCHING VER 1.00";
    // sizeof counts the terminating zero, so 32 bytes are copied for the 31 characters.
    std::memcpy(f.data(), text, sizeof text);
    // Low byte of a 16-bit count; the high byte stays zero. A count other than 1 makes the header
    // disagree with the single record that follows, which is how a test gets a malformed file.
    f[48] = (unsigned char)count;
    f[50] = 16;
    f[52] = 16;
    f[64 + 2] = 1;      // any colour
    f[64 + 21] = 0xFF;  // replacement colour 0, 255, 0
    // The pattern is 16 rows of 2 bytes. 0x3C is 00111100, so each row reads 0,0,1,1,1,1,0,0
    // twice, a sequence that can be recognised in the output.
    for (int i = 0; i < 32; i++) f[96 + i] = 0x3C;
    return f;
}

class FillJobTest : public testing::Test {
protected:
    TestPrinter tp{};
    // Engine objects made by the helpers are recorded here and stay alive until TearDown, which
    // also runs when a fatal assertion has ended the test early.
    std::vector<KVENG_BRUSH*> brushes;
    std::vector<KVENG_CLIP*> clips;
    std::vector<KVENG_PATH*> paths;

    void TearDown() override
    {
        for (KVENG_BRUSH* b : brushes) KvEngReleaseBrush(b);
        for (KVENG_CLIP* c : clips) KvEngReleaseClip(c);
        for (KVENG_PATH* p : paths) KvEngReleasePath(p);
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
    }
    // Brings a job up to an open page; Finish is its counterpart. The hatching file must be in
    // place before EnableAll, since it is read while the device record is created. The function
    // returns void because the ASSERT macros require it. A null hat means that no file is stored.
    void Enable(int row, DWORD userHatching, const std::vector<unsigned char>* hat)
    {
        ASSERT_TRUE(SetupPrinter(tp, ModelName(row).c_str()));
        if (hat) {
            ASSERT_TRUE(KvFilesPut(kHatPath, hat->data(), hat->size()));
        }
        DRIVERDEVMODE dm = JobRecord(row, userHatching);
        ASSERT_TRUE(EnableAll(tp, &dm.dmPublic));
        ASSERT_TRUE(KvEngStartDoc(&tp.dev, (LPWSTR)u"doc", 1));
        ASSERT_TRUE(KvEngStartPage(&tp.dev));
    }
    // Closes the page and the document before reading the sink, so the returned bytes cover the
    // whole job. Drawing calls must come before it.
    std::string Finish()
    {
        EXPECT_TRUE(KvEngEndPage(&tp.dev));
        EXPECT_TRUE(KvEngEndDoc(&tp.dev, 0));
        return SinkBytes(tp.name.c_str());
    }
    KVENG_BRUSH* Hatch(ULONG style, ULONG color, ULONG back)
    {
        KVENG_BRUSH* b = KvEngCreateHatchBrush(style, color, back);
        brushes.push_back(b);
        return b;
    }
    KVENG_CLIP* Clip(RECTL rc)
    {
        KVENG_CLIP* c = KvEngCreateClip(&rc, 1);
        clips.push_back(c);
        return c;
    }
    // Draws three sides and lets the close add the fourth, back to (x, y). Coordinates are whole
    // device units and are converted to the fixed-point form of engine paths.
    KVENG_PATH* Square(LONG x, LONG y, LONG d)
    {
        KVENG_PATH* p = KvEngCreatePath();
        KvEngPathMoveTo(p, LTOFX(x), LTOFX(y));
        KvEngPathLineTo(p, LTOFX(x + d), LTOFX(y));
        KvEngPathLineTo(p, LTOFX(x + d), LTOFX(y + d));
        KvEngPathLineTo(p, LTOFX(x), LTOFX(y + d));
        KvEngPathClose(p);
        paths.push_back(p);
        return p;
    }
};

TEST_F(FillJobTest, GoodHatchingFileDrawsTheUserPattern)
{
    std::vector<unsigned char> f = OneRecordFile();
    Enable(kRowHpgl, 1, &f);
    EXPECT_EQ(((PDEV*)tp.dev.dhpdev)->cUserHatch, 1);
    // In the mix 0x0B0D the low byte is R2_COPYPEN for the hatch lines and the high byte is R2_NOP
    // for the background, so only the pattern is painted. The two brushes differ in colour, yet
    // the any-colour record matches both and turns both green.
    EXPECT_TRUE(KvEngFillPath(&tp.dev, Square(100, 100, 100), nullptr, Hatch(HS_HORIZONTAL, 0, 0xFFFFFF), nullptr,
                              0x0B0D, FP_ALTERNATEMODE));
    EXPECT_TRUE(KvEngFillPath(&tp.dev, Square(300, 300, 100), nullptr, Hatch(HS_HORIZONTAL, 0xFF0000, 0xFFFFFF),
                              nullptr, 0x0B0D, FP_ALTERNATEMODE));
    std::string out = Finish();
    EXPECT_NE(out.find("PC1,0,255,0;"), std::string::npos);
    // Pattern 2 is 16 by 16 pixels, and the eight values after the size are the bits of the first
    // 0x3C byte.
    size_t rf = out.find("RF2,16,16,0,0,1,1,1,1,0,0");
    EXPECT_NE(rf, std::string::npos);
    EXPECT_EQ(out.find("RF2,16,16", rf + 1), std::string::npos);  // defined once for both fills
    EXPECT_EQ(out.find("FT3,"), std::string::npos);
    // Fill type 11 selects a user-defined raster pattern, here the one defined as number 2 by RF.
    EXPECT_NE(out.find("FT11,2;FP;"), std::string::npos);
}

TEST_F(FillJobTest, MalformedHatchingFilePrintsWithTheBuiltInHatch)
{
    // The header claims 33 records where the file holds one. The load is refused, but the job must
    // still print.
    std::vector<unsigned char> f = OneRecordFile(33);
    Enable(kRowHpgl, 1, &f);
    EXPECT_EQ(((PDEV*)tp.dev.dhpdev)->cUserHatch, 0);
    EXPECT_TRUE(KvEngFillPath(&tp.dev, Square(100, 100, 100), nullptr, Hatch(HS_HORIZONTAL, 0, 0xFFFFFF), nullptr,
                              0x0B0D, FP_ALTERNATEMODE));
    std::string out = Finish();
    EXPECT_EQ(out.find("RF"), std::string::npos);
    // Fill type 3 is parallel lines, here with spacing 30 at angle 0, so the plotter's own
    // hatching replaces the raster pattern.
    EXPECT_NE(out.find("FT3,30,0;FP;"), std::string::npos) << out;
}

TEST_F(FillJobTest, HatchedPathFillWithOpaqueBackground)
{
    Enable(kRowHpgl, 0, nullptr);
    // Both bytes of the mix 0x0D0D are R2_COPYPEN, so the gaps between the lines are painted too.
    // The background 0xFFFF00 must therefore appear as pen colour 255,255,0.
    EXPECT_TRUE(KvEngFillPath(&tp.dev, Square(300, 300, 100), nullptr, Hatch(HS_CROSS, 0, 0xFFFF00), nullptr, 0x0D0D,
                              FP_ALTERNATEMODE));
    std::string out = Finish();
    // The expected order is background colour, pen 0 for the background, pen 1, then the hatch;
    // the other way round the background would cover the lines. The search for SP1 starts at SP0
    // because pen 1 may already have been selected earlier in the stream.
    size_t bg = out.find("PC0,255,255,0;"), sp0 = out.find("SP0;"), sp1 = out.find("SP1;", sp0),
           hatch = out.find("FT4,30,0;");
    ASSERT_NE(sp0, std::string::npos) << out;
    EXPECT_LT(bg, sp0);
    EXPECT_LT(sp0, sp1);
    EXPECT_LT(sp1, hatch);
}

TEST_F(FillJobTest, DashedStrokeReachesTheStream)
{
    Enable(kRowHpgl, 0, nullptr);
    KVENG_LINEATTRS kla;
    KvEngLineAttrsInit(&kla, KVENG_PEN_DASH, 1);
    KVENG_PATH* p = KvEngCreatePath();
    // This path is not made by Square, so it has to be recorded by hand for TearDown to release
    // it.
    paths.push_back(p);
    KvEngPathMoveTo(p, LTOFX(10), LTOFX(10));
    KvEngPathLineTo(p, LTOFX(900), LTOFX(10));
    KVENG_BRUSH* black = KvEngCreateSolidBrush(0);
    brushes.push_back(black);
    EXPECT_TRUE(KvEngStrokePath(&tp.dev, p, nullptr, nullptr, black, nullptr, &kla.la, 0x0D0D));
    std::string out = Finish();
    // Only the line type number is checked; the pattern length after the comma is left open.
    EXPECT_NE(out.find("LT2,"), std::string::npos) << out;
}

}  // namespace
