// Areas, hatching and fills: filled and hatched rectangles in every area form,
// the one-dot rectangle, the clamped polygon start, and the fill patterns with
// their shared cache.
#include <cstring>

#include "render/areas.h"
#include "render/blits.h"
#include "render/cmdform.h"
#include "render/lines.h"
#include "tests/render/vector_fixture.h"

namespace {

// The length comes from the literal itself, so zero bytes inside it are kept, where a plain
// conversion would stop at the first one. It works on literals only, since sizeof of a pointer
// would give the pointer's size.
#define B(s) std::string(s, sizeof(s) - 1)

class FillTest : public VecTest {
protected:
    // Box and the tests set only the hatch slot; the other fields stay zero.
    DEVBRUSH brush{};
    void Start(int row, ULONG flags = 0)
    {
        VecSpec s;
        s.row = row;
        s.flagsSet = flags;
        Setup(s);
        // The plot window is written before the output is cleared, so its command does not show up
        // in the expected strings.
        ps_clipwindow(pdev, nullptr);
        ClearOut();
    }
    // A filled box of (10, 20)-(109, 69) hatched by a brush slot (6 = none).
    std::string Box(ULONG slot)
    {
        // The driver turns y over on the 2100-dot page: the surface's 20 becomes 2100 - 20 = 2080,
        // and 69 becomes 2031.
        RECTL rc = {10, 20, 109, 69};
        brush.iHatchSlot = slot;
        ps_sethatching(pdev, &rc, &brush, slot < 6);
        // Whatever setting the hatch wrote is dropped. The hatch seen in the expected strings
        // comes from the state that ps_box reads afterwards.
        ClearOut();
        ps_box(pdev, &rc, TRUE);
        return Out();
    }
};

// Device corners of the box on a 2100-dot page: (10, 2031) (109, 2031) (109, 2080) (10, 2080).
#define HP_OUTLINE "PU10,2031;PM0;PD109,2031;PD109,2080;PD10,2080;PD10,2031;PM2;"
// The first corner is repeated at the end to close the outline. Both outlines are macros so that
// they join with the literals beside them.
#define TEXT_POINTS "10,2031,109,2031,109,2080,10,2080,10,2031,"

struct BoxCase {
    const char* name;
    int row;
    ULONG slot;
    std::string expect;
    // This stands last with a default, so rows that need no extra option can leave it out.
    ULONG flags = 0;  // OptionFlags added
};

TEST_F(FillTest, FilledBoxInEveryAreaForm)
{
    // HP-GL/2 draws a cross hatch with one fill type, while the pen plotter form sends the whole
    // outline twice, once for each direction. Angles are whole degrees in the first form and
    // tenths in the native one, so 90 degrees reads 900.
    const BoxCase cases[] = {
        {"HP-GL/2 horizontal hatch", 1, 0, HP_OUTLINE "FT3,30,0;FP;"},
        {"HP-GL/2 cross hatch in one pass", 1, 4, HP_OUTLINE "FT4,30,0;FP;"},
        {"HP-GL/2 diagonal", 1, 2, HP_OUTLINE "FT3,21,135;FP;"},
        {"HP-GL/2 solid", 1, 6, HP_OUTLINE "FT;FP;"},
        {"HP-GL/2 penless solid", 25, 6, HP_OUTLINE "FT;FP;EP;"},
        {"pen plotter cross hatch: two passes, the second at 900", 0, 4,
         "%22,30,0," TEXT_POINTS "\x03%22,30,900," TEXT_POINTS "\x03"},
        {"pen plotter solid: spacing of the box", 0, 6, "%23,0,0," TEXT_POINTS "\x03"},
        {"native penless solid area", 17, 6,
         "%30,M10,2031,D109,2031,\x03"
         "D109,2080,\x03"
         "D10,2080,\x03"
         "D10,2031,\x03"
         "%32,%43,0,0,"},
        {"native penless hatch", 17, 3,
         "%30,M10,2031,D109,2031,\x03"
         "D109,2080,\x03"
         "D10,2080,\x03"
         "D10,2031,\x03"
         "%32,%42,21,450,"},
        {"binary solid area (BinaryClass 3)", 30, 6,
         B("\x6F\x30\x46\x0A\x07\xEF\x26\x6D\x07\xEF\x26\x6D\x08\x20\x26\x0A\x08\x20\x26\x0A\x07\xEF"
           "\x6F\x32\x6F\x43\x00\x01\x00\x00\x00"),
         OF_Binary},
        {"binary hatch-fill command", 19, 0,
         B("\x6F\x02\x00\x00\x1E\x00\x00\x00\x00\x00\x0A\x00\x07\xEF"
           "\x00\x00\x6D\x00\x07\xEF\x00\x00\x6D\x00\x08\x20\x00\x00\x0A\x00\x08\x20\x00\x00\x0A\x00\x07\xEF\x80")},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.row, c.flags);
        EXPECT_BYTES(Box(c.slot), c.expect);
    }
}

// A fill of two sub-areas on a pen plotter: each start takes the second pass's values. One-pass
// hatches have none, so the later sub-area starts with the reset hatch (spacing 1000, angle 0).
TEST_F(FillTest, LaterSubAreaTakesTheSecondPassValues)
{
    struct {
        const char* name;
        ULONG slot;
        const char* expect;
    } cases[] = {
        {"vertical", 1, "%22,30,900,10,2080,50,2050,\x03%22,100,0,50,2050,10,2080,\x03"},
        {"backward diagonal", 3, "%22,21,450,10,2080,50,2050,\x03%22,100,0,50,2050,10,2080,\x03"},
        {"cross", 4, "%22,30,0,10,2080,50,2050,\x03%22,30,900,50,2050,10,2080,\x03"},
        {"diagonal cross", 5, "%22,21,450,10,2080,50,2050,\x03%22,21,1350,50,2050,10,2080,\x03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(0);
        RECTL rc = {10, 20, 109, 69};
        brush.iHatchSlot = c.slot;
        // The hatch is set once for both sub-areas. Setting it again before the second ps_fill
        // would start over with the first pass, and the switch tested here would not happen.
        ps_sethatching(pdev, &rc, &brush, TRUE);
        POINTL a = {10, 20}, b = {50, 50};
        ps_fill(pdev, &a);
        ps_point(pdev, &b);
        ps_term(pdev, FALSE);
        // The second sub-area runs the other way, from b to a, so its points differ from the
        // first: 50,2050 and then 10,2080.
        ps_fill(pdev, &b);
        ps_point(pdev, &a);
        ps_term(pdev, FALSE);
        EXPECT_BYTES(Out(), std::string(c.expect));
    }
}

TEST_F(FillTest, OneDotWideRectangleIsOneLine)
{
    Start(1);
    // Left and right are both 10, so there is no area to fill. Although a fill is asked for, one
    // stroke from 2080 to 2031 comes out, without polygon or fill commands.
    RECTL rc = {10, 20, 10, 69};
    ps_sethatching(pdev, &rc, nullptr, FALSE);
    ps_box(pdev, &rc, TRUE);
    EXPECT_EQ(Out(), "PU10,2080;PD10,2031;");
}

TEST_F(FillTest, OutlineBoxIsDrawnClipped)
{
    Start(1);
    // The window ends at x 50 and the box at 109. The edge at 2031 is cut at 50, the right edge
    // vanishes, and the pen moves up to 50,2080 to draw the remaining part back to 10.
    RECTL win = {0, 0, 50, 2100};
    ps_clip(pdev, &win);
    ClearOut();
    RECTL rc = {10, 20, 109, 69};
    ps_sethatching(pdev, &rc, nullptr, FALSE);
    ps_box(pdev, &rc, FALSE);
    EXPECT_EQ(Out(), "PU10,2031;PD50,2031;PU50,2080;PD10,2080;PD10,2031;");
}

TEST_F(FillTest, PolygonStartingOutsideMovesToTheNearestPointInside)
{
    Start(1);
    // In device units this is x -50 and y 2100 - 3000 = -900. Both lie below the page, so each is
    // raised to 0.
    POINTL pt = {-50, 3000};
    ps_defsolidarea(pdev, &pt, AREA_START, FALSE);
    EXPECT_EQ(Out(), "PU0,0;PM0;");
}

// The values of an RF command: its header and the 0/1 parameters.
static bool ParseRf(const std::string& s, std::string* head, std::vector<int>* v)
{
    size_t semi = s.find(';');
    if (s.compare(0, 2, "RF") != 0 || semi == std::string::npos) return false;
    size_t p = 0;
    int commas = 0;
    // The loop stops just behind the third comma, so the header is everything before that comma,
    // for example RF2,16,16.
    while (p < semi && commas < 3) {
        if (s[p] == ',') commas++;
        p++;
    }
    *head = s.substr(0, p - 1);
    v->clear();
    // Every value is one digit followed by a comma or the semicolon, hence the step of 2. Longer
    // numbers would be misread.
    for (size_t i = p; i < semi; i += 2) v->push_back(s[i] - '0');
    return true;
}

TEST_F(FillTest, UserHatchIsSentAsAFullRfCommand)
{
    Start(1);
    BYTE pat[32];
    // The factor 37 is odd, so all 32 bytes differ and a swapped byte or row is noticed.
    for (int i = 0; i < 32; i++) pat[i] = (BYTE)(i * 37 + 5);
    ps_setuserhatch(pdev, pat);
    std::string out = Out(), head;
    std::vector<int> v;
    ASSERT_TRUE(ParseRf(out, &head, &v)) << out;
    EXPECT_EQ(head, "RF2,16,16");
    ASSERT_EQ(v.size(), 256u);
    // A row is two bytes with the leftmost dot in the highest bit. Row 3, dot 9 is bit 6 of byte
    // 7. User hatch bits are sent as they are, not inverted.
    for (int r = 0; r < 16; r++)
        for (int x = 0; x < 16; x++) EXPECT_EQ(v[16 * r + x], (pat[2 * r + x / 8] >> (7 - x % 8)) & 1) << r << "," << x;
    // The header has 9 characters, each of the 256 values takes a comma and a digit, and a
    // semicolon ends the command.
    EXPECT_EQ(out.size(), 9 + 512 + 1u);
}

TEST_F(FillTest, PatternRowsAreInvertedIntoRfAndNativePatterns)
{
    Start(1);
    BYTE rows[32] = {};
    // Rows lie four bytes apart, and only the first byte of each carries the eight dots. The shift
    // gives 0x81, 0x40, 0x20, 0x10 and then repeats.
    for (int r = 0; r < 8; r++) rows[4 * r] = (BYTE)(0x81 >> (r % 4));
    ps_setpattern(pdev, rows);
    std::string out = Out(), head;
    std::vector<int> v;
    ASSERT_TRUE(ParseRf(out, &head, &v)) << out;
    EXPECT_EQ(head, "RF2,8,8");
    ASSERT_EQ(v.size(), 64u);
    for (int r = 0; r < 8; r++)
        for (int x = 0; x < 8; x++) EXPECT_EQ(v[8 * r + x], ((rows[4 * r] >> (7 - x)) & 1) ? 0 : 1);

    Start(17);  // native text: each row inverted, written twice, the eight rows twice
    std::memset(rows, 0, sizeof rows);
    rows[0] = 0x0F;
    ps_setpattern(pdev, rows);
    // Row 0x0F inverted is 0xF0, or 240, and an empty row becomes 255. Doubling each byte and then
    // the block turns the 8 x 8 pattern into 16 x 16.
    std::string one = "240,240,255,255,255,255,255,255,255,255,255,255,255,255,255,255,";
    EXPECT_EQ(Out(), "%50,2,16,16," + one + one + "%51,");

    Start(19);  // nothing in the binary form
    ps_setpattern(pdev, rows);
    EXPECT_EQ(Out(), "");
}

TEST_F(FillTest, OneCacheForPatternsAndUserHatches)
{
    Start(1);
    BYTE rows[32] = {};
    rows[0] = 0xF0;
    BYTE user[32];
    std::memset(user, 0x33, sizeof user);
    // Each RF in the output is one pattern definition, so counting them shows how often the cache
    // was missed.
    auto count = [](const std::string& s) {
        size_t n = 0;
        for (size_t p = s.find("RF"); p != std::string::npos; p = s.find("RF", p + 1)) n++;
        return n;
    };
    ps_setpattern(pdev, rows);
    ps_setpattern(pdev, rows);
    EXPECT_EQ(count(Out()), 1u);  // the same pattern in the same colours once
    ClearOut();
    ps_setuserhatch(pdev, user);
    ps_setpattern(pdev, rows);
    ps_setuserhatch(pdev, user);  // switching back writes the user hatch again
    std::string out = Out();
    EXPECT_EQ(count(out), 3u);
    // A full 16 x 16 command is 9 + 512 + 1 = 522 characters, so the last definition is the user
    // hatch and nothing follows it.
    EXPECT_EQ(out.rfind("RF2,16,16"), out.size() - 522);
    ClearOut();
    // The user hatch was the last one sent, so only the new colour can be the reason for sending
    // it again.
    pdev->cgs.ulColor = 0xFF0000;  // another colour: the pattern is defined again
    ps_setuserhatch(pdev, user);
    EXPECT_EQ(count(Out()), 1u);
}

}  // namespace
