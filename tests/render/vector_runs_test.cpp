// The draws of a run of points (ps_linesto, ps_cliplinesto) against the same
// points drawn one by one: the same bytes in every form, across output buffer
// flushes, window exits and entries, a coordinate scale and family 5's
// scaling, with the same current point and window area code after the run.
#include "lib/devmode.h"
#include "render/cmdform.h"
#include "render/clipcmd.h"
#include "render/lines.h"
#include "tests/render/vector_fixture.h"

namespace {

#define RUN_POINTS 3000  // points of a run: several output buffers of every form

// The first model row of a family that writes the text form, else -1.
int TextRowOfFamily(DWORD family)
{
    for (int row = 0; row < KV_MODEL_COUNT; row++) {
        DWORD fl = DeviceInfo[row].OptionFlags;
        if (DeviceInfo[row].DeviceFamily == family && !(fl & (OF_Binary | OF_HPGL2))) return row;
    }
    return -1;
}

// Surface points that wander in and out of the window (100, 100)-(500, 400), to far
// points and negative ones, with repeats, long and short coordinates.
std::vector<POINTL> WanderingPoints()
{
    std::vector<POINTL> apt;
    unsigned s = 12345;
    for (int i = 0; i < RUN_POINTS; i++) {
        s = s * 1103515245u + 12345u;
        unsigned r = (s >> 8) % 100;
        POINTL pt;
        if (r < 70)
            pt = {110 + (LONG)((s >> 4) % 380), 110 + (LONG)((s >> 12) % 280)};  // inside
        else if (r < 80)
            pt = {(LONG)((s >> 4) % 3000) - 200, (LONG)((s >> 12) % 2400) - 200};  // anywhere, some negative
        else if (r < 85)
            pt = {(LONG)((s >> 4) % 9000000) - 100000, 300};  // far right, beyond the short coordinates
        else if (r < 90)
            pt = apt.empty() ? POINTL{200, 200} : apt.back();  // the current point again
        else
            pt = {(i & 1) ? 100 : 500, (i & 2) ? 100 : 400};  // on the window's corners
        apt.push_back(pt);
    }
    return apt;
}

struct RunCase {
    const char* name;
    int row;      // model row; -1 = the first text row of family 5
    SHORT scale;  // coordinate scale of the binary form
    BOOL bWindow;
    ULONG cbHeld;  // bytes held in the buffer before the run
};

const RunCase kRuns[] = {
    {"native text", 0, 100, FALSE, 0},
    {"native text, buffer nearly full", 0, 100, FALSE, PS_BUFFER_SIZE - 30},
    {"native text, family 5", -1, 100, FALSE, 7},
    {"HP-GL/2 without a window", 1, 100, FALSE, 0},
    {"HP-GL/2 with a window", 1, 100, TRUE, 0},
    {"HP-GL/2 with a window, buffer nearly full", 1, 100, TRUE, PS_BUFFER_SIZE - 63},
    {"binary", 19, 100, FALSE, 0},
    {"binary, buffer nearly full", 19, 100, FALSE, PS_BUFFER_SIZE - 6},
    {"binary at 150 %", 19, 150, FALSE, 1},
};

class RunsTest : public VecTest {
protected:
    // A fresh job for the case, the window set and cbHeld bytes held; the start point reached.
    void Start(const RunCase& c)
    {
        VecSpec s;
        s.row = c.row < 0 ? TextRowOfFamily(FAMILY_COORD5080) : c.row;
        ASSERT_GE(s.row, 0);
        s.scale = c.scale;
        Setup(s);
        if (c.bWindow) {
            RECTL rc = {100, 100, 500, 400};
            ps_clip(pdev, &rc);
        }
        POINTL start = {300, 300};
        ps_clipmoveto(pdev, &start);
        ClearOut();
        std::string fill(c.cbHeld, 'x');
        pswrite(pdev, fill.data(), (ULONG)fill.size());
    }
};

TEST_F(RunsTest, ARunWritesTheBytesOfItsPointsOneByOne)
{
    std::vector<POINTL> apt = WanderingPoints();
    for (const RunCase& c : kRuns) {
        SCOPED_TRACE(c.name);
        Start(c);
        for (const POINTL& pt : apt) ps_cliplineto(pdev, &pt);
        std::string want = Out();
        POINTL wantCur = pdev->cgs.ptlCur;
        USHORT wantArea = pdev->cgs.sClipArea;

        // in runs of changing length, some of one point
        Start(c);
        size_t i = 0;
        for (ULONG k = 1; i < apt.size(); k = k * 3 % 700 + 1) {
            ULONG n = (ULONG)std::min<size_t>(k, apt.size() - i);
            ps_cliplinesto(pdev, apt.data() + i, n);
            i += n;
        }
        std::string got = Out();
        EXPECT_GT(want.size(), 3 * (size_t)PS_BUFFER_SIZE);
        EXPECT_TRUE(got == want) << "first difference at byte "
                                 << std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin()
                                 << " of " << want.size();
        EXPECT_EQ(pdev->cgs.ptlCur.x, wantCur.x);
        EXPECT_EQ(pdev->cgs.ptlCur.y, wantCur.y);
        EXPECT_EQ(pdev->cgs.sClipArea, wantArea);
    }
}

TEST_F(RunsTest, UnclippedRunWritesTheBytesOfItsDrawsOneByOne)
{
    std::vector<POINTL> apt = WanderingPoints();
    for (const RunCase& c : kRuns) {
        SCOPED_TRACE(c.name);
        Start(c);
        for (const POINTL& pt : apt) ps_lineto(pdev, &pt);
        std::string want = Out();
        Start(c);
        ps_linesto(pdev, apt.data(), (ULONG)apt.size());
        EXPECT_TRUE(Out() == want);
        EXPECT_EQ(pdev->cgs.ptlCur.x, apt.back().x);
        EXPECT_EQ(pdev->cgs.ptlCur.y, apt.back().y);
    }
}

TEST_F(RunsTest, AfterAFailedWriteARunWritesNothing)
{
    for (const RunCase& c : kRuns) {
        SCOPED_TRACE(c.name);
        Start(c);
        pdev->flState |= FS_OUTPUTFAILED;
        std::vector<POINTL> apt = WanderingPoints();
        ps_cliplinesto(pdev, apt.data(), (ULONG)apt.size());
        EXPECT_EQ(pdev->cgs.ptlCur.x, apt.back().x);
        pdev->flState &= ~FS_OUTPUTFAILED;
        EXPECT_EQ(Out(), std::string(c.cbHeld, 'x'));
    }
}

TEST_F(RunsTest, BinaryDrawsOfARunCodeTheirLengthsAsTheCoordinateTable)
{
    // Every length boundary, held to the three-byte range beyond it, as x and as y of one run.
    const LONG vals[] = {0,      1,     126,    -1,       -127,      127,      -128,      32766,
                         -32767, 32767, -32768, 0x7FFFFF, -0x800000, 0x800000, -0x800001, 0x7FFFFFFF};
    VecSpec s;
    s.row = 19;
    s.h10 = 1000;
    Setup(s);
    std::vector<POINTL> apt;
    std::string want;
    for (LONG x : vals) {
        for (LONG y : {(LONG)0, (LONG)-128, x}) {
            apt.push_back({x, pdev->cgs.lDevHeight - y});
            BYTE bx[4] = {}, by[4] = {};
            LONG nx = GetCoordLength(x, bx), ny = GetCoordLength(y, by);
            want += (char)(0x20 + 4 * nx + ny);
            for (LONG i = nx - 1; i >= 0; i--) want += (char)bx[i];
            for (LONG i = ny - 1; i >= 0; i--) want += (char)by[i];
        }
    }
    ps_linesto(pdev, apt.data(), (ULONG)apt.size());
    EXPECT_BYTES(Out(), want);
}

}  // namespace
