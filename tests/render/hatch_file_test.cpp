// The user hatching file: a good file made here loads its records into the
// hatch slots; every malformed file loads no user pattern and leaves the
// built-in patterns; and the slot a hatch brush gets by style and colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/nt/files.h"
#include "platform/nt/modules.h"
#include "render/hatchfile.h"
#include "tests/render/render_support.h"

namespace {

const char16_t kHatPath[] = KV_DRIVER_VERSION_DIRECTORY u"\\KORVANTA.HAT";

// One record of the file.
struct HatRecord {
    // HatFile places the style at byte 0 of the 64-byte record, the two flags at 2 and 3, the
    // colours at 16 and 20 and the pattern at 32.
    short style;
    // With any set, the record matches a brush of its style in whatever colour; otherwise color
    // must be equal. With keep set, the brush retains its colour; otherwise newColor replaces it.
    unsigned char any, keep;
    unsigned char color[3], newColor[3];
    unsigned char pattern[32];
};

// Writes a 16-bit value with the low byte first: 33 becomes 21 00 and -1 becomes FF FF. The caller
// must make sure that at + 1 lies inside the vector.
void PutI16(std::vector<unsigned char>& f, size_t at, int v)
{
    f[at] = (unsigned char)(v & 0xFF);
    f[at + 1] = (unsigned char)((v >> 8) & 0xFF);
}

// A hatching file of the records: header text, count, 16 x 16, records of 64 bytes.
std::vector<unsigned char> HatFile(const std::vector<HatRecord>& recs,
                                   const char* text = "KORVANTA USER HATCHING VER 1.00")
{
    // The size always fits the count written below, for example 192 bytes for two records. Tests
    // get a malformed file by changing the result afterwards.
    std::vector<unsigned char> f(64 + 64 * recs.size(), 0);
    // strlen leaves out the terminator; the zero-filled buffer supplies it.
    std::memcpy(f.data(), text, std::strlen(text));
    PutI16(f, 48, (int)recs.size());
    PutI16(f, 50, 16);
    PutI16(f, 52, 16);
    for (size_t i = 0; i < recs.size(); i++) {
        unsigned char* r = f.data() + 64 + 64 * i;
        PutI16(f, 64 + 64 * i, recs[i].style);
        r[2] = recs[i].any;
        r[3] = recs[i].keep;
        std::memcpy(r + 16, recs[i].color, 3);
        std::memcpy(r + 20, recs[i].newColor, 3);
        std::memcpy(r + 32, recs[i].pattern, 32);
    }
    return f;
}

// Every record has the same match colour 0x112233 and replacement 0xAABBCC. The fill byte tells
// the records apart when a test looks at the pattern it got.
HatRecord Rec(short style, bool any, bool keep, unsigned char fill)
{
    HatRecord r{};
    r.style = style;
    r.any = any;
    r.keep = keep;
    r.color[0] = 0x11, r.color[1] = 0x22, r.color[2] = 0x33;  // red, green, blue
    r.newColor[0] = 0xAA, r.newColor[1] = 0xBB, r.newColor[2] = 0xCC;
    std::memset(r.pattern, fill, sizeof r.pattern);
    return r;
}

class HatchFileTest : public testing::Test {
protected:
    TestPrinter tp{};
    TestPdev t{};
    void SetUp() override
    {
        ASSERT_TRUE(SetupPrinter(tp, u"Hatch Printer"));
        t = MakeTestPdev(OF_HPGL2);
        // Loading needs this switch as well as a raster or HP-GL/2 option flag; the tests turn
        // them off one at a time.
        t.pdev->dm.dmExtra.UserHatching = 1;
    }
    void TearDown() override
    {
        FreeTestPdev(t);
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
    }
    // Stores the file, runs the loader and returns the number of user records it accepted. An
    // empty vector stores nothing, so an earlier file would remain in place. The check for live
    // modules applies to refused files too: each way out of the loader must release what it
    // loaded.
    LONG Load(const std::vector<unsigned char>& f)
    {
        if (!f.empty()) {
            EXPECT_TRUE(KvFilesPut(kHatPath, f.data(), f.size()));
        }
        SetUserHatching(t.pdev, (HDEV)&tp.dev);
        EXPECT_EQ(KvModulesLive(), 0);
        return t.pdev->cUserHatch;
    }
    // The built-in slots are always there.
    void ExpectBuiltins()
    {
        // Each row takes two bytes with the leftmost pixel in the top bit. Bytes 16 and 17 are row
        // 8, a full line across the middle, while row 0 is empty.
        const BYTE* horiz = t.pdev->HatchSlot[0].abPattern;
        EXPECT_EQ(horiz[16], 0xFF);
        EXPECT_EQ(horiz[17], 0xFF);
        EXPECT_EQ(horiz[0], 0);
        const BYTE* vert = t.pdev->HatchSlot[1].abPattern;
        // The second byte of a row starts at pixel 8, so 0x80 there is one pixel in the same
        // column of all 16 rows.
        for (int r = 0; r < 16; r++) EXPECT_EQ(vert[2 * r + 1], 0x80) << r;
        // The set corners give the direction: this one runs from the top left pixel (byte 0) to
        // the bottom right (byte 31), the next from top right to bottom left.
        const BYTE* fdiag = t.pdev->HatchSlot[2].abPattern;
        EXPECT_EQ(fdiag[0], 0x80);
        EXPECT_EQ(fdiag[31], 0x01);
        const BYTE* bdiag = t.pdev->HatchSlot[3].abPattern;
        EXPECT_EQ(bdiag[1], 0x01);
        EXPECT_EQ(bdiag[30], 0x80);
        // The cross combines both lines: row 8 is solid, and row 0 has only the pixel of the
        // vertical line.
        EXPECT_EQ(t.pdev->HatchSlot[4].abPattern[16], 0xFF);
        EXPECT_EQ(t.pdev->HatchSlot[4].abPattern[0], 0x00);
        EXPECT_EQ(t.pdev->HatchSlot[4].abPattern[1], 0x80);
        // The diagonal cross has both end pixels set in its first row.
        EXPECT_EQ(t.pdev->HatchSlot[5].abPattern[0], 0x80);
        EXPECT_EQ(t.pdev->HatchSlot[5].abPattern[1], 0x01);
        // Built-in slots accept every colour and keep it, so a brush that falls back to them is
        // not recoloured.
        for (int s = 0; s < 6; s++) {
            EXPECT_EQ(t.pdev->HatchSlot[s].bAnyColor, 1);
            EXPECT_EQ(t.pdev->HatchSlot[s].bKeepColor, 1);
        }
        EXPECT_EQ(t.pdev->sHatchWidth, 16);
        EXPECT_EQ(t.pdev->sHatchHeight, 16);
    }
};

TEST_F(HatchFileTest, GoodFileFillsTheUserSlots)
{
    std::vector<HatRecord> recs = {Rec(2, false, false, 0x5A), Rec(9, true, true, 0x0F)};
    EXPECT_EQ(Load(HatFile(recs)), 2);
    // Slots 0 to 5 hold the built-in patterns, so the first record of the file lands in slot 6.
    const HATCHSLOT& s0 = t.pdev->HatchSlot[6];
    EXPECT_EQ(s0.sStyle, 2);
    EXPECT_EQ(s0.ulColor, 0x112233u);  // red and blue exchanged into 0x00RRGGBB
    EXPECT_EQ(s0.ulNewColor, 0xAABBCCu);
    EXPECT_EQ(s0.abPattern[0], 0x5A);
    EXPECT_EQ(t.pdev->HatchSlot[7].sStyle, 6);  // an unknown style matches no brush
    ExpectBuiltins();
}

// Each case starts from an acceptable file and spoils one aspect of it, and all must end alike: no
// user records, intact built-in slots, and a brush that falls back to its own style.
TEST_F(HatchFileTest, MalformedFilesLoadNoUserPattern)
{
    std::vector<HatRecord> one = {Rec(0, true, false, 0xFF)};
    struct Case {
        const char* name;
        std::vector<unsigned char> file;
    };
    std::vector<Case> cases;
    cases.push_back({"missing file", {}});  // first: no file has been put yet
    auto f = HatFile(one, "KORVANTA USER HATCHING VER 1.01");
    cases.push_back({"other header text", f});
    f = HatFile(one, "KORVANTA USER HATCHING");
    cases.push_back({"header text a prefix", f});
    f = HatFile(one);
    // The fill stops just before the count at byte 48, so the sizes remain valid and only the
    // text, now without a terminating zero, can cause the refusal.
    std::memset(f.data(), 'K', 48);
    cases.push_back({"header without its terminator", f});
    // 0 announces no records, 33 more than the file holds, and -1 checks that the count is not
    // taken as a large positive number.
    for (int n : {0, 33, -1}) {
        f = HatFile(one);
        PutI16(f, 48, n);
        cases.push_back({"bad count", f});
    }
    f = HatFile(one);
    PutI16(f, 50, 8);
    PutI16(f, 52, 8);
    cases.push_back({"8 x 8", f});
    f = HatFile(one);
    PutI16(f, 52, 32);
    cases.push_back({"16 x 32", f});
    f = HatFile(one);
    // One byte less than the 64-byte header.
    f.resize(63);
    cases.push_back({"63 bytes", f});
    f = HatFile(one);
    f.resize(20);
    cases.push_back({"shorter than the header", f});
    f = HatFile({Rec(0, true, false, 1), Rec(1, true, false, 2)});
    // Two records need 192 bytes; 191 leaves the last pattern one byte short.
    f.resize(f.size() - 1);
    cases.push_back({"cut inside the last record", f});
    f = HatFile(one);
    // Two announced records need 192 bytes, but the file has 128.
    PutI16(f, 48, 2);
    cases.push_back({"count beyond the records", f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwriting the slots keeps the patterns of the previous case from passing the check;
        // the loader has to write the built-in ones anew each time.
        std::memset(t.pdev->HatchSlot, 0xEE, sizeof t.pdev->HatchSlot);
        EXPECT_EQ(Load(c.file), 0);
        ExpectBuiltins();
        // SetHatchBrushStyle takes colour and style by pointer and may change both. Without user
        // records they must come back as they went in.
        ULONG color = 0x123456, style = 0;
        const BYTE* pat = SetHatchBrushStyle(t.pdev, &color, &style);
        EXPECT_EQ(pat, t.pdev->HatchSlot[0].abPattern);
        EXPECT_EQ(style, 0u);
        EXPECT_EQ(color, 0x123456u);
    }
}

TEST_F(HatchFileTest, HeaderIsComparedWithoutCaseAndOnlyWithTheSwitchOn)
{
    std::vector<HatRecord> one = {Rec(0, true, false, 0xFF)};
    EXPECT_EQ(Load(HatFile(one, "korvanta user hatching ver 1.00")), 1);
    t.pdev->dm.dmExtra.UserHatching = 0;
    // The file is good and the load before it counted 1, so a result of 0 also shows that the old
    // count is cleared.
    EXPECT_EQ(Load(HatFile(one)), 0);
    t.pdev->dm.dmExtra.UserHatching = 1;
    t.pdev->dm.dmExtra.OptionFlags = 0;  // neither raster nor HP-GL/2
    EXPECT_EQ(Load(HatFile(one)), 0);
    t.pdev->dm.dmExtra.OptionFlags = OF_Raster;
    EXPECT_EQ(Load(HatFile(one)), 1);
}

TEST_F(HatchFileTest, BrushGetsTheFirstMatchingSlot)
{
    // The first two records share style 3. A brush of colour 0x112233 fits both and must get the
    // earlier one; another colour passes over the exact-colour record to the second.
    std::vector<HatRecord> recs = {Rec(3, false, false, 0x01), Rec(3, true, true, 0x02), Rec(4, true, false, 0x03)};
    ASSERT_EQ(Load(HatFile(recs)), 3);
    struct Case {
        ULONG style, color;
        // After a match the style is the slot index, 6 plus the position of the record, so 7 means
        // the second record and is no longer a GDI hatch style.
        ULONG styleOut, colorOut;
        BYTE first;
    } cases[] = {
        {3, 0x112233, 6, 0xAABBCC, 0x01},                                    // exact colour: replaced
        {3, 0x010203, 7, 0x010203, 0x02},                                    // any colour, keeps its colour
        {4, 0x777777, 8, 0xAABBCC, 0x03}, {0, 0x112233, 0, 0x112233, 0x00},  // no record for the style: built-in
        {6, 0x112233, 6, 0x112233, 0x00},  // style 6 never matches a record stored as 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ULONG color = c.color, style = c.style;
        const BYTE* pat = SetHatchBrushStyle(t.pdev, &color, &style);
        EXPECT_EQ(style, c.styleOut);
        EXPECT_EQ(color, c.colorOut);
        EXPECT_EQ(pat[0], c.first);
    }
    t.pdev->dm.dmExtra.UserHatching = 0;  // switched off after loading: built-in only
    // The same brush got slot 6 above. The records are still loaded, so the switch must be
    // consulted at each lookup and not only when loading.
    ULONG color = 0x112233, style = 3;
    EXPECT_EQ(SetHatchBrushStyle(t.pdev, &color, &style), t.pdev->HatchSlot[3].abPattern);
}

// The file itself is good; first mapping it fails, then loading it. After the failed mapping Load
// still expects no live module, so the loader must free it on that path, and the built-in patterns
// must not depend on the file being readable.
TEST_F(HatchFileTest, MapFailureLoadsNothing)
{
    std::vector<HatRecord> one = {Rec(0, true, false, 0xFF)};
    KvModulesFailMapAt(1);
    EXPECT_EQ(Load(HatFile(one)), 0);
    KvModulesFailLoadAt(1);
    EXPECT_EQ(Load(HatFile(one)), 0);
    ExpectBuiltins();
}

}  // namespace
