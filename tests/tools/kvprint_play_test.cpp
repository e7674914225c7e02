// What the job language's styled pens, pattern brushes and blits hand to a
// driver: kvprint's job reader and player run in this program against a
// fake driver table that keeps the arguments it was called with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/kvprint/kvprint.h"

namespace playtest {

#define FAKE_CX 1000
#define FAKE_CY 800

// One call the fake driver saw.
struct SEEN {
    std::string entry;  // "Stroke", "StrokeFill" or "BitBlt"
    FLONG fl;           // line attributes
    std::vector<LONG> styleL;
    std::vector<FLOATL> styleE;
    ROP4 rop4;  // blit
    RECTL rcl;
    BOOL bSource;
    BOOL bBrush;
    ULONG iComplexity;
    RECTL rclClip;
    // the pattern brush realized for the blit
    ULONG iFormat;
    SIZEL sizl;
    std::vector<BYTE> rows;  // first byte of each pattern row, top row first
    std::vector<ULONG> colors;
};

struct FAKE {
    HDEV hdev;
    HSURF hsurf;
    std::vector<SEEN> calls;
};

FAKE g;

// Starts the record of one call.
SEEN& NewCall(const char* entry)
{
    g.calls.push_back(SEEN{});
    g.calls.back().entry = entry;
    return g.calls.back();
}

DHPDEV FakeEnablePDEV(DEVMODEW*, LPWSTR, ULONG cPat, HSURF* phsurf, ULONG, ULONG* pcaps, ULONG, DEVINFO*, HDEV, LPWSTR,
                      HANDLE)
{
    for (ULONG i = 0; i < cPat; i++) phsurf[i] = nullptr;
    ((GDIINFO*)pcaps)->ulVersion = 0x70C;
    return (DHPDEV)&g;
}

void FakeCompletePDEV(DHPDEV, HDEV hdev) { g.hdev = hdev; }

HSURF FakeEnableSurface(DHPDEV dhpdev)
{
    HSURF h = EngCreateDeviceSurface((DHSURF)dhpdev, SIZEL{FAKE_CX, FAKE_CY}, BMF_24BPP);
    if (!h) return nullptr;
    if (!EngAssociateSurface(h, g.hdev, HOOK_BITBLT | HOOK_STROKEPATH | HOOK_STROKEANDFILLPATH)) {
        EngDeleteSurface(h);
        return nullptr;
    }
    g.hsurf = h;
    return h;
}

void FakeDisableSurface(DHPDEV)
{
    if (g.hsurf) EngDeleteSurface(g.hsurf);
    g.hsurf = nullptr;
}

void FakeDisablePDEV(DHPDEV) {}
BOOL FakeStartDoc(SURFOBJ*, LPWSTR, DWORD) { return TRUE; }
BOOL FakeEndDoc(SURFOBJ*, FLONG) { return TRUE; }
BOOL FakeStartPage(SURFOBJ*) { return TRUE; }
BOOL FakeSendPage(SURFOBJ*) { return TRUE; }

// Keeps the pattern and colour table of a realization in the last call seen.
BOOL FakeRealizeBrush(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG)
{
    SEEN& s = g.calls.back();
    s.iFormat = psoPattern->iBitmapFormat;
    s.sizl = psoPattern->sizlBitmap;
    for (LONG y = 0; y < psoPattern->sizlBitmap.cy; y++)
        s.rows.push_back(((const BYTE*)psoPattern->pvScan0)[(ptrdiff_t)y * psoPattern->lDelta]);
    if (pxlo && (pxlo->flXlate & XO_TABLE))
        for (ULONG i = 0; i < pxlo->cEntries; i++) s.colors.push_back(pxlo->pulXlate[i]);
    return BRUSHOBJ_pvAllocRbrush(pbo, sizeof(ULONG)) != nullptr;
}

void SeeLineAttrs(SEEN* ps, const LINEATTRS* pla)
{
    ps->fl = pla->fl;
    for (ULONG i = 0; pla->pstyle && i < pla->cstyle; i++) {
        ps->styleL.push_back(pla->pstyle[i].l);
        ps->styleE.push_back(pla->pstyle[i].e);
    }
}

BOOL FakeStrokePath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS* pla, MIX)
{
    SeeLineAttrs(&NewCall("Stroke"), pla);
    return TRUE;
}

BOOL FakeStrokeAndFillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS* pla, BRUSHOBJ*, POINTL*, MIX,
                           FLONG)
{
    SeeLineAttrs(&NewCall("StrokeFill"), pla);
    return TRUE;
}

BOOL FakeBitBlt(SURFOBJ*, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ*, RECTL* prclTrg, POINTL*, POINTL*,
                BRUSHOBJ* pbo, POINTL*, ROP4 rop4)
{
    SEEN& s = NewCall("BitBlt");
    s.rop4 = rop4;
    s.rcl = *prclTrg;
    s.bSource = psoSrc != nullptr;
    s.bBrush = pbo != nullptr;
    s.iComplexity = pco->iDComplexity;
    s.rclClip = pco->rclBounds;
    if (pbo && pbo->iSolidColor == KV_NONSOLID_COLOR) BRUSHOBJ_pvGetRbrush(pbo);
    return TRUE;
}

const DRVFN s_fakefn[] = {
    {INDEX_DrvEnablePDEV, (PFN)FakeEnablePDEV},
    {INDEX_DrvCompletePDEV, (PFN)FakeCompletePDEV},
    {INDEX_DrvDisablePDEV, (PFN)FakeDisablePDEV},
    {INDEX_DrvEnableSurface, (PFN)FakeEnableSurface},
    {INDEX_DrvDisableSurface, (PFN)FakeDisableSurface},
    {INDEX_DrvStartDoc, (PFN)FakeStartDoc},
    {INDEX_DrvEndDoc, (PFN)FakeEndDoc},
    {INDEX_DrvStartPage, (PFN)FakeStartPage},
    {INDEX_DrvSendPage, (PFN)FakeSendPage},
    {INDEX_DrvRealizeBrush, (PFN)FakeRealizeBrush},
    {INDEX_DrvStrokePath, (PFN)FakeStrokePath},
    {INDEX_DrvStrokeAndFillPath, (PFN)FakeStrokeAndFillPath},
    {INDEX_DrvBitBlt, (PFN)FakeBitBlt},
};

BOOL FakeEnableDriver(ULONG, ULONG cj, DRVENABLEDATA* pded)
{
    if (cj < sizeof(DRVENABLEDATA)) return FALSE;
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
    pded->c = sizeof s_fakefn / sizeof s_fakefn[0];
    pded->pdrvfn = (DRVFN*)s_fakefn;
    return TRUE;
}

class KvprintPlay : public testing::Test {
protected:
    void SetUp() override
    {
        g = FAKE();
        char tmpl[] = "/tmp/kvprint_play.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    void WriteFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    // Reads the job text and plays it on one page of the fake driver; the calls it saw.
    std::vector<SEEN> Play(const std::string& text)
    {
        WriteFile("job.txt", text);
        std::vector<JobCommand> cmds;
        std::string err;
        EXPECT_TRUE(ReadJobFile((dir + "/job.txt").c_str(), &cmds, &err)) << err;
        KVENG_DEVICE dev;
        KvEngDeviceInit(&dev);
        EXPECT_TRUE(KvEngEnableDriver(&dev, FakeEnableDriver));
        EXPECT_TRUE(KvEngEnablePDEV(&dev, nullptr, nullptr, nullptr));
        EXPECT_TRUE(KvEngCompletePDEV(&dev));
        EXPECT_TRUE(KvEngEnableSurface(&dev));
        EXPECT_TRUE(KvEngStartDoc(&dev, nullptr, 1));
        EXPECT_TRUE(KvEngStartPage(&dev));
        EXPECT_TRUE(PlayJob(&dev, cmds, &err)) << err;
        EXPECT_TRUE(KvEngEndPage(&dev));
        EXPECT_TRUE(KvEngEndDoc(&dev, 0));
        KvEngDisableSurface(&dev);
        KvEngDisablePDEV(&dev);
        KvEngDeviceFree(&dev);
        return g.calls;
    }
    std::string dir;
};

TEST_F(KvprintPlay, CustomDashArraysReachTheStrokeAsStyledArrays)
{
    struct Case {
        const char* pen;   // job lines before the stroke
        const char* draw;  // the drawing command
        FLONG fl;
        std::vector<LONG> al;  // expected entries: LONG for cosmetic lines, FLOATL of the value for geometric ones
    } cases[] = {
        {"pen 0 0 0\nstyle custom 5 3 1\n", "stroke", LA_STYLED, {5, 3, 1}},
        // A wide pen gives geometric lines whose lengths stay the dots written, not scaled by the width.
        {"pen 0 0 0 4\nstyle custom 5 3 1\n", "stroke", LA_GEOMETRIC | LA_STYLED, {5, 3, 1}},
        {"style custom 9 2\npen 10 20 30 3\n", "stroke", LA_GEOMETRIC | LA_STYLED, {9, 2}},
        {"style custom 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n",
         "stroke",
         LA_STYLED,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"style custom 5 3\nbrush solid 0 0 0\n", "strokefill", LA_STYLED, {5, 3}},
        // A named style after a custom one is the engine's own array again, not styled.
        {"style custom 5 3 7\nstyle dot\n", "stroke", 0, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pen) + c.draw);
        g = FAKE();
        std::vector<SEEN> calls = Play(std::string(c.pen) + "move 0 0\nline 100 0 100 100\n" + c.draw + "\n");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].entry, c.draw == std::string("stroke") ? "Stroke" : "StrokeFill");
        EXPECT_EQ(calls[0].fl, c.fl);
        if (c.fl & LA_GEOMETRIC) {
            std::vector<FLOATL> ae(c.al.begin(), c.al.end());
            EXPECT_EQ(calls[0].styleE, ae);
        } else {
            EXPECT_EQ(calls[0].styleL, c.al);
        }
    }
}

// Pattern rows that the reader must not take for white space, comments or a
// row order or bit order turned round.
const BYTE kRows[8] = {0x0A, 0x20, 0x23, 0x00, 0xFF, 0x80, 0x01, 0x0D};

// The rows as plain pixels; spaced: one row a line, with a comment after one of them.
std::string PlainRows(BOOL bSpaced)
{
    std::string s;
    for (BYTE r : kRows) {
        for (int x = 0; x < 8; x++) s += (r & (0x80 >> x)) ? '1' : '0';
        if (bSpaced) s += r == 0x23 ? " # a comment inside the pixels\n" : "\n";
    }
    return s;
}

TEST_F(KvprintPlay, PatternBrushesReachTheDriverAsTheirFilesHoldThem)
{
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"binary", "P4\n8 8\n" + std::string((const char*)kRows, 8)},
        {"binary, comments and a second image after",
         "P4 # made by hand\n8\t8 " + std::string((const char*)kRows, 8) + "P4\n8 8\n" + std::string(8, '\0')},
        {"plain", "P1\n# made by hand\n8 8\n" + PlainRows(TRUE)},
        {"plain, pixels run together", "P1 8 8\n" + PlainRows(FALSE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g = FAKE();
        std::string sub = dir + "/patterns";
        std::system(("mkdir -p '" + sub + "'").c_str());
        WriteFile("patterns/p.pbm", c.file);
        // The file name is taken from the job file's folder, not the working directory.
        std::vector<SEEN> calls = Play("brush pattern patterns/p.pbm 255 0 0 0 0 255\nblit 0 0 8 8 PATCOPY\n");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].iFormat, (ULONG)BMF_1BPP);
        EXPECT_EQ(calls[0].sizl.cx, 8);
        EXPECT_EQ(calls[0].sizl.cy, 8);
        EXPECT_EQ(calls[0].rows, std::vector<BYTE>(kRows, kRows + 8));
        // The first colour is that of the 0 dots, the second that of the 1 dots.
        EXPECT_EQ(calls[0].colors,
                  (std::vector<ULONG>{KvEngDeviceColor(RGB(255, 0, 0)), KvEngDeviceColor(RGB(0, 0, 255))}));
    }
}

TEST_F(KvprintPlay, BlitsCarryTheNamedOperationTheRectangleAndTheBrush)
{
    struct Case {
        const char* job;
        BOOL bCall;
        ROP4 rop4;
        BOOL bBrush;
    } cases[] = {
        {"brush solid 1 2 3\nblit 110 70 10 20 PATCOPY\n", TRUE, 0xF0F0, TRUE},
        {"brush solid 1 2 3\nblit 110 70 10 20 PATINVERT\n", TRUE, 0x5A5A, TRUE},
        {"brush solid 1 2 3\nblit 110 70 10 20 DSTINVERT\n", TRUE, 0x5555, TRUE},
        {"brush solid 1 2 3\nblit 110 70 10 20 BLACKNESS\n", TRUE, 0x0000, TRUE},
        {"brush solid 1 2 3\nblit 110 70 10 20 WHITENESS\n", TRUE, 0xFFFF, TRUE},
        // Without a brush the operations of the pattern draw nothing; the others go without one.
        {"blit 110 70 10 20 PATCOPY\n", FALSE, 0, FALSE},
        {"brush hatch 1 0 0 0\nbrush none\nblit 110 70 10 20 PATINVERT\n", FALSE, 0, FALSE},
        {"blit 110 70 10 20 BLACKNESS\n", TRUE, 0x0000, FALSE},
        {"blit 110 70 10 20 DSTINVERT\n", TRUE, 0x5555, FALSE},
        // An empty rectangle is no blit at all.
        {"blit 10 20 10 70 BLACKNESS\n", FALSE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        g = FAKE();
        std::vector<SEEN> calls = Play(c.job);
        ASSERT_EQ(calls.size(), c.bCall ? 1u : 0u);
        if (!c.bCall) continue;
        EXPECT_EQ(calls[0].rop4, c.rop4);
        EXPECT_EQ(calls[0].bBrush, c.bBrush);
        EXPECT_FALSE(calls[0].bSource);
        EXPECT_EQ(calls[0].rcl.left, 10);
        EXPECT_EQ(calls[0].rcl.top, 20);
        EXPECT_EQ(calls[0].rcl.right, 110);
        EXPECT_EQ(calls[0].rcl.bottom, 70);
        EXPECT_EQ(calls[0].iComplexity, (ULONG)DC_TRIVIAL);
    }
}

TEST_F(KvprintPlay, BlitsKeepTheClip)
{
    std::vector<SEEN> calls = Play("clip rect 50 40 300 200\nblit 0 0 100 100 BLACKNESS\nclip none\n"
                                   "blit 0 0 100 100 WHITENESS\n");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].iComplexity, (ULONG)DC_TRIVIAL);
    EXPECT_EQ(calls[0].rclClip.left, 50);
    EXPECT_EQ(calls[0].rclClip.top, 40);
    EXPECT_EQ(calls[0].rclClip.right, 300);
    EXPECT_EQ(calls[0].rclClip.bottom, 200);
    EXPECT_EQ(calls[1].iComplexity, (ULONG)DC_TRIVIAL);
}

}  // namespace playtest
