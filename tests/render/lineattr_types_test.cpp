// Line attributes: the line-type commands of every form for each style class,
// reversed and zero pattern lengths, the auto pattern length, line ends and
// joins, widths, and when a line type is written again.
#include "platform/nt/engine_objects.h"
#include "render/lineattrs.h"
#include "render/pdevheap.h"
#include "tests/render/vector_fixture.h"

namespace {

class LineAttrTest : public VecTest {
protected:
    FLOAT_LONG style[8];
    LINEATTRS la{};

    void Start(VecSpec s)
    {
        FreeHeap();
        Setup(s);
        pdev->pHeap = HEAPCREATE();
        DRIVEREXTRA* px = &pdev->dm.dmExtra;
        const SHORT type[4] = {2, 4, 6, 8}, scale[4] = {1, 4, 12, 12};
        for (int i = 0; i < 4; i++) {
            px->LineType[i] = type[i];
            px->LineScale[i] = scale[i];
            px->CutLinePitch[i] = scale[i];
        }
        Reinit();
        ClearOut();
    }
    void FreeHeap()
    {
        if (pdev && pdev->pHeap) {
            HEAPDESTROY(pdev->pHeap);
            pdev->pHeap = nullptr;
            pdev->cgs.laLast.pstyle = nullptr;
        }
    }
    void TearDown() override
    {
        FreeHeap();
        VecTest::TearDown();
    }
    // Cosmetic attributes with n style entries (dash 3, gap 2 ...; first < second when shortFirst).
    LINEATTRS* Cosmetic(ULONG n, bool shortFirst = false)
    {
        la = LINEATTRS{};
        la.elWidth.l = 1;
        la.cstyle = n;
        la.pstyle = n ? style : nullptr;
        for (ULONG i = 0; i < n && i < 8; i++) style[i].l = (i % 2) ? 2 : 3;
        if (n == 2 && shortFirst) style[0].l = 1;
        return &la;
    }
    std::string Apply(const LINEATTRS* pla, POINTL start = {0, 0})
    {
        ClearOut();
        EXPECT_TRUE(ps_setlineattrs(pdev, pla, nullptr, &start));
        return Out();
    }
};

struct TypeCase {
    const char* name;
    int row;
    LONG res;
    ULONG cstyle;
    bool shortFirst;
    SHORT scale0;   // LineScale[0] (class 0), 99 = keep the default
    DWORD autoLen;  // LineScaleAuto
    const char* expect;
    size_t len;
};
#define B(s) s, sizeof(s) - 1

const TypeCase kTypes[] = {
    {"HP-GL/2 class 0", 1, 254, 8, false, 99, 0, B("LT2,1,1;")},
    {"HP-GL/2 class 1 (dot)", 1, 254, 2, true, 99, 0, B("LT3,4,1;")},
    {"HP-GL/2 two entries, long first: class 0", 1, 254, 2, false, 99, 0, B("LT2,1,1;")},
    {"HP-GL/2 class 2", 1, 254, 4, false, 99, 0, B("LT5,12,1;")},
    {"HP-GL/2 class 3", 1, 254, 6, false, 99, 0, B("LT6,12,1;")},
    {"HP-GL/2 odd count is solid", 1, 254, 3, false, 99, 0, B("LT;")},
    {"HP-GL/2 reversed: type negated, length kept positive", 1, 254, 8, false, -4, 0, B("LT-2,4,1;")},
    {"HP-GL/2 zero length is solid", 1, 254, 8, false, 0, 0, B("LT;")},
    {"HP-GL/2 auto length from width 8", 1, 254, 8, false, 99, 1, B("LT2,1.96,1;")},
    {"HP-GL/2 auto length, class 1 (k 4)", 1, 254, 2, true, 99, 1, B("LT3,4.86,1;")},
    {"HP-GL/2 family 19 uses the cut-line pitch, never auto", 53, 254, 4, false, 99, 1, B("LT5,12,1;")},
    {"native text class 0 at 400 dpi", 0, 400, 8, false, 4, 0, B("B62,L2,")},
    {"native text class 2 at 400 dpi", 0, 400, 4, false, 99, 0, B("B188,L6,")},
    {"native text reversed", 0, 400, 8, false, -4, 0, B("B62,L-2,")},
    {"native text zero length", 0, 400, 8, false, 0, 0, B("L0,")},
    {"native family 5 in 1/5080 inch", 26, 400, 8, false, 4, 0, B("B787,L2,")},
    {"binary class 0 at 400 dpi", 19, 400, 8, false, 4, 0, B("\x06\x00\x3E\x05\x02")},
    {"binary class 3", 19, 400, 6, false, 99, 0, B("\x06\x00\xBC\x05\x08")},
    {"binary solid", 19, 400, 5, false, 99, 0, B("\x05\x00")},
};

TEST_F(LineAttrTest, LineTypeOfEveryClassAndForm)
{
    for (const TypeCase& c : kTypes) {
        SCOPED_TRACE(c.name);
        VecSpec s;
        s.row = c.row;
        s.res = c.res;
        Start(s);
        if (c.scale0 != 99) pdev->dm.dmExtra.LineScale[0] = c.scale0;
        pdev->dm.dmExtra.CutLinePitch[0] = c.scale0 != 99 ? c.scale0 : 1;
        pdev->dm.dmExtra.LineScaleAuto = c.autoLen;
        EXPECT_BYTES(Apply(Cosmetic(c.cstyle, c.shortFirst)), std::string(c.expect, c.len));
    }
}

TEST_F(LineAttrTest, LineTypeIsWrittenOnlyWhenItMustChange)
{
    VecSpec s;
    s.row = 1;
    Start(s);
    EXPECT_EQ(Apply(Cosmetic(8), {10, 10}), "LT2,1,1;");
    pdev->cgs.ptlCur = {10, 10};
    EXPECT_EQ(Apply(Cosmetic(8), {10, 10}), "");          // same style, starts at the current point
    EXPECT_EQ(Apply(Cosmetic(8), {50, 10}), "LT2,1,1;");  // HP-GL/2 restarts the pattern elsewhere
    style[3].l = 7;
    pdev->cgs.ptlCur = {50, 10};
    la.pstyle = style;
    EXPECT_EQ(Apply(&la, {50, 10}), "LT2,1,1;");  // an entry changed
    EXPECT_EQ(Apply(nullptr), "LT;");             // solid after a dashed stroke, once
    EXPECT_EQ(Apply(nullptr), "");
    LINEATTRS alt = *Cosmetic(8);
    alt.fl = LA_ALTERNATE;
    EXPECT_EQ(Apply(Cosmetic(8)), "LT2,1,1;");
    EXPECT_EQ(Apply(&alt), "LT;");  // alternate cosmetic lines are drawn solid

    // The native forms do not restart a pattern at a new start point.
    s.row = 0;
    Start(s);
    EXPECT_EQ(Apply(Cosmetic(8), {10, 10}), "B10,L2,");
    EXPECT_EQ(Apply(Cosmetic(8), {50, 10}), "");
}

TEST_F(LineAttrTest, StyleStartingWithAGapDrawsNothing)
{
    VecSpec s;
    s.row = 1;
    Start(s);
    LINEATTRS* pla = Cosmetic(8);
    pla->fl |= LA_STARTGAP;
    POINTL pt = {0, 0};
    EXPECT_FALSE(ps_setlineattrs(pdev, pla, nullptr, &pt));
    EXPECT_EQ(Out(), "");
}

TEST_F(LineAttrTest, EndsJoinsAndGeometricWidths)
{
    VecSpec s;
    s.row = 1;
    Start(s);
    LINEATTRS g{};
    g.fl = LA_GEOMETRIC;
    g.elWidth.e = 1.0f;
    g.iEndCap = ENDCAP_SQUARE;
    g.iJoin = JOIN_MITER;
    EXPECT_EQ(Apply(&g), "LA1,2,2,1;LT;");  // the first stroke of a page states its line type
    EXPECT_EQ(pdev->cgs.lWidth, 10);        // one unit at 254 dpi is 0.1 mm
    EXPECT_EQ(Apply(&g), "");               // codes cached
    g.iEndCap = ENDCAP_BUTT;
    g.iJoin = JOIN_BEVEL;
    EXPECT_EQ(Apply(&g), "LA1,1,2,5;");

    // A scaling transform widens a geometric line by its first matrix element.
    XFORML m = {2.0f, 0, 0, 2.0f, 0, 0};
    KVENG_XFORM* pxf = KvEngCreateXform(&m);
    POINTL pt = {0, 0};
    ASSERT_TRUE(ps_setlineattrs(pdev, &g, &pxf->xo, &pt));
    EXPECT_EQ(pdev->cgs.lWidth, 20);
    KvEngReleaseXform(pxf);

    // Cosmetic lines take the family's default width; a matched pen's width wins.
    ASSERT_TRUE(ps_setlineattrs(pdev, Cosmetic(0), nullptr, &pt));
    EXPECT_EQ(pdev->cgs.lWidth, 8);
    pdev->cgs.lPenWidth = 35;
    ASSERT_TRUE(ps_setlineattrs(pdev, nullptr, nullptr, nullptr));
    EXPECT_EQ(pdev->cgs.lWidth, 35);
    Out();
}

TEST_F(LineAttrTest, StyleCopyWithoutMemoryFailsAndIsRetriedLater)
{
    VecSpec s;
    s.row = 1;
    Start(s);
    HEAPDESTROY(pdev->pHeap);
    pdev->pHeap = nullptr;  // no heap: the copy of the style array cannot be made
    POINTL pt = {0, 0};
    EXPECT_FALSE(ps_setlineattrs(pdev, Cosmetic(8), nullptr, &pt));
    pdev->pHeap = HEAPCREATE();
    ClearOut();
    EXPECT_EQ(Apply(Cosmetic(8)), "LT2,1,1;");
}

}  // namespace
