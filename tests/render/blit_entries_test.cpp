// Blits, brushes and paint on vector pages: realized brush layouts, the boxes
// of BLACKNESS, WHITENESS, PATCOPY and bitmap frames, the ROPs that write
// nothing or go back to the engine, pattern brushes as fill patterns, a brush
// used twice, DrvPaint's boxes, opaque hatch backgrounds and complex clips.
#include <cstring>

#include "platform/nt/engine_job.h"
#include "platform/nt/engine_log.h"
#include "render/blits.h"
#include "render/lines.h"
#include "render/paint.h"
#include "tests/render/vector_fixture.h"

namespace {

class BlitTest : public VecTest {
protected:
    KVENG_DEVICE dev{};
    bool devInit = false;
    std::vector<KVENG_BITMAP*> bitmaps;
    std::vector<KVENG_CLIP*> clips;

    void Start(int row, ULONG flags = 0)
    {
        VecSpec s;
        s.row = row;
        s.flagsSet = flags;
        Setup(s);
        DRIVEREXTRA* px = &pdev->dm.dmExtra;
        px->Pens[1].PenNumber = 2;
        px->Pens[1].Color = 0x0000FF;  // red (COLORREF)
        px->Pens[1].Width = 30;
        px->Pens[1].Speed = 0x0000FF;
        pdev->flState |= FS_HEADERSENT;
        ps_clipwindow(pdev, nullptr);
        if (devInit) KvEngDeviceFree(&dev);
        KvEngDeviceInit(&dev);
        devInit = true;
        dev.apfn[INDEX_DrvRealizeBrush] = (PFN)DrvRealizeBrush;
        dev.pso = &so;
        so.sizlBitmap = {pdev->cxSurface, pdev->cySurface};
        ClearOut();
        KvEngLogClear();
    }
    void TearDown() override
    {
        for (KVENG_CLIP* c : clips) KvEngReleaseClip(c);
        clips.clear();
        VecTest::TearDown();
        for (KVENG_BITMAP* b : bitmaps) KvEngReleaseBitmap(b);
        bitmaps.clear();
        if (devInit) KvEngDeviceFree(&dev);
        devInit = false;
    }
    BRUSHOBJ* Pattern(ULONG fmt, LONG cx, LONG cy, const void* bits, const ULONG* colors, ULONG c, bool topDown = true)
    {
        LONG pitch = KvEngBitmapPitch(fmt, cx);
        KVENG_BITMAP* bm = KvEngCreateBitmap(fmt, cx, cy, topDown, bits, pitch > 0 ? (ULONG)(pitch * cy) : 64);
        bitmaps.push_back(bm);
        KVENG_BRUSH* b = KvEngCreatePatternBrush(bm, colors, c);
        KvEngBrushSetDevice(b, &dev);
        brushes.push_back(b);
        return &b->bo;
    }
    BRUSHOBJ* Hatch(ULONG style, ULONG color, ULONG back)
    {
        KVENG_BRUSH* b = KvEngCreateHatchBrush(style, color, back);
        KvEngBrushSetDevice(b, &dev);
        brushes.push_back(b);
        return &b->bo;
    }
    CLIPOBJ* Clip(std::initializer_list<RECTL> rects)
    {
        std::vector<RECTL> v(rects);
        KVENG_CLIP* c = KvEngCreateClip(v.data(), (ULONG)v.size());
        clips.push_back(c);
        return &c->co;
    }
    BOOL Blit(RECTL rc, ROP4 rop, BRUSHOBJ* pbo = nullptr, CLIPOBJ* pco = nullptr)
    {
        return DrvBitBlt(&so, nullptr, nullptr, pco, nullptr, &rc, nullptr, nullptr, pbo, nullptr, rop);
    }
};

#define PEN1 "L0,J1,!0,1,\x03"
#define BOX_POINTS "10,2031,109,2031,109,2080,10,2080,10,2031,\x03"

struct RopCase {
    const char* name;
    int row;
    ROP4 rop;
    ULONG brushColor;
    const char* expect;
};

TEST_F(BlitTest, VectorPageRops)
{
    const RopCase cases[] = {
        {"BLACKNESS: a filled box (10, 20)-(109, 69)", 0, 0x0000, 0, PEN1 "%23,3,0," BOX_POINTS},
        {"PATCOPY: a filled box of the brush colour", 0, 0xF0F0, 0xFF0000, "L0,J2,!355,2,\x03%23,3,0," BOX_POINTS},
        {"SRCCOPY writes nothing", 0, 0xCCCC, 0, ""},
        {"0xAAAA frames the rectangle", 1, 0xAAAA, 0,
         "LT;PW0.3,1;PC1,0,0,0;SP1;PU10,2031;PD109,2031;PD109,2080;PD10,2080;PD10,2031;"},
        {"HP-GL/2 BLACKNESS", 1, 0x0000, 0,
         "LT;PW0.3,1;PC1,0,0,0;SP1;PU10,2031;PM0;PD109,2031;PD109,2080;PD10,2080;PD10,2031;PM2;FT;FP;"},
    };
    for (const RopCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.row);
        EXPECT_TRUE(Blit({10, 20, 110, 70}, c.rop, Solid(c.brushColor)));
        EXPECT_BYTES(Out(), std::string(c.expect));
    }
}

TEST_F(BlitTest, WhitenessIsAWhiteBoxAndOtherRopsGoBackToTheEngine)
{
    Start(1);
    EXPECT_TRUE(Blit({10, 20, 110, 70}, 0xFFFF));
    EXPECT_NE(Out().find("PC1,255,255,255;"), std::string::npos);
    ClearOut();
    KvEngLogClear();
    Blit({10, 20, 110, 70}, 0x6A6A, Solid(0));
    EXPECT_EQ(Out(), "");
    EXPECT_GE(KvEngLogFind("EngBitBlt", 0), 0);
}

TEST_F(BlitTest, CopyBitsFramesAndStretchBltRefuses)
{
    Start(1);
    RECTL rc = {10, 20, 110, 70};
    EXPECT_TRUE(DrvCopyBits(&so, nullptr, nullptr, nullptr, &rc, nullptr));
    EXPECT_EQ(Out(), "LT;PW0.3,1;PC1,0,0,0;SP1;PU10,2031;PD109,2031;PD109,2080;PD10,2080;PD10,2031;");
    RECTL src = {0, 0, 5, 5};
    EXPECT_FALSE(DrvStretchBlt(&so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &rc, &src, nullptr, 3));
}

TEST_F(BlitTest, RasterPassAndVectorRasterDrawNothing)
{
    Start(1, OF_VectorRaster);
    EXPECT_TRUE(Blit({10, 20, 110, 70}, 0x0000));
    EXPECT_EQ(Out(), "");
    EXPECT_TRUE(pdev->flState & FS_RASTERMET);
    pdev->flState |= FS_RASTERPASS | FS_ROPSRCDEST | FS_ROPFOREGROUND;
    EXPECT_TRUE(Blit({10, 20, 110, 70}, 0x0000));
    EXPECT_EQ(Out(), "");
    EXPECT_FALSE(pdev->flState & (FS_ROPSRCDEST | FS_ROPSRCINVERT | FS_ROPBACKGROUND | FS_ROPFOREGROUND));
}

struct RealizeCase {
    const char* name;
    ULONG fmt;
    LONG cx, cy;
    ULONG colors;
    ULONG size;  // bytes asked of the engine, 0 = refused
};

TEST_F(BlitTest, RealizedBrushLayout)
{
    const RealizeCase cases[] = {
        {"8 x 8 one-bit", BMF_1BPP, 8, 8, 2, 32 + 32 + 8},
        {"4 x 4 one-bit", BMF_1BPP, 4, 4, 2, 32 + 16 + 8},
        {"40 x 3 one-bit: rows of two words", BMF_1BPP, 40, 3, 2, 32 + 24 + 8},
        {"8 x 8 24-bit without a colour table", BMF_24BPP, 8, 8, 0, 32 + 192},
        {"3 x 2 4-bit, 16 colours", BMF_4BPP, 3, 2, 16, 32 + 8 + 64},
        {"run-length format refused", BMF_4RLE, 8, 8, 2, 0},
        {"a pattern beyond the realization limit refused", BMF_32BPP, 2100, 2100, 0, 0},
    };
    ULONG colors[16] = {0x00FF00, 0x0000FF};
    std::vector<BYTE> bits(2100 * 2100 * 4);
    for (size_t i = 0; i < bits.size(); i++) bits[i] = (BYTE)i;
    for (const RealizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(1);
        BRUSHOBJ* pbo = Pattern(c.fmt, c.cx, c.cy, bits.data(), colors, c.colors);
        DEVBRUSH* prb = (DEVBRUSH*)BRUSHOBJ_pvGetRbrush(pbo);
        if (!c.size) {
            EXPECT_EQ(prb, nullptr);
            continue;
        }
        ASSERT_NE(prb, nullptr);
        char line[64];
        snprintf(line, sizeof line, "BRUSHOBJ_pvAllocRbrush %u", c.size);
        EXPECT_GE(KvEngLogFind(line, 0), 0) << line;
        EXPECT_EQ(prb->cx, c.cx);
        EXPECT_EQ(prb->cy, c.cy);
        EXPECT_EQ(prb->cColors, c.colors);
        EXPECT_EQ(prb->offColors, c.size - 4 * c.colors);
        EXPECT_EQ(prb->iHatch, (ULONG)HS_DDI_MAX);
        if (c.colors) {
            EXPECT_EQ(((ULONG*)((BYTE*)prb + prb->offColors))[1], 0x0000FFu);
        }
    }
}

TEST_F(BlitTest, BottomUpPatternIsStoredTopRowFirst)
{
    Start(1);
    BYTE rows[8 * 4] = {};
    for (int r = 0; r < 8; r++) rows[4 * r] = (BYTE)(r + 1);
    ULONG colors[2] = {0, 0xFFFFFF};
    for (bool topDown : {true, false}) {
        DEVBRUSH* prb = (DEVBRUSH*)BRUSHOBJ_pvGetRbrush(Pattern(BMF_1BPP, 8, 8, rows, colors, 2, topDown));
        ASSERT_NE(prb, nullptr);
        const BYTE* pj = (const BYTE*)prb + BRUSH_HEADER_SIZE;
        for (int r = 0; r < 8; r++) EXPECT_EQ(pj[4 * r], r + 1) << topDown;
        EXPECT_TRUE(prb->fjBitmap & BMF_TOPDOWN);
    }
}

// The 64 RF values of an HP-GL/2 8 x 8 fill pattern in the stream.
static std::string RfValues(const std::string& s)
{
    size_t p = s.find("RF2,8,8");
    if (p == std::string::npos) return "";
    size_t e = s.find(';', p);
    std::string v;
    for (size_t i = p + 8; i < e; i += 2) v += s[i];
    return v;
}

TEST_F(BlitTest, PatternBrushesAreTiledOrCutToEightByEight)
{
    ULONG colors[2] = {0xFF0000, 0xFFFFFF};
    BYTE small[4 * 4] = {0x80, 0, 0, 0, 0x40, 0, 0, 0, 0x20, 0, 0, 0, 0x10, 0, 0, 0};  // 4 x 4 diagonal
    Start(1);
    EXPECT_TRUE(Blit({10, 20, 110, 70}, 0xF0F0, Pattern(BMF_1BPP, 4, 4, small, colors, 2)));
    std::string out = Out();
    std::string row[4] = {"01110111", "10111011", "11011101", "11101110"};  // a set bit is a 0 value
    EXPECT_EQ(RfValues(out), row[0] + row[1] + row[2] + row[3] + row[0] + row[1] + row[2] + row[3]);
    EXPECT_NE(out.find("PM2;FT11,2;FP;"), std::string::npos);

    BYTE big[16 * 4] = {};
    for (int r = 0; r < 16; r++) big[4 * r] = 0xFF, big[4 * r + 1] = (BYTE)r;
    Start(1);
    EXPECT_TRUE(Blit({10, 20, 110, 70}, 0xF0F0, Pattern(BMF_1BPP, 16, 16, big, colors, 2)));
    EXPECT_EQ(RfValues(Out()), std::string(64, '0'));

    // A 24-bit pattern has no colour table: it fills in black on white, without a fill pattern.
    BYTE rgb[8 * 24] = {};
    Start(1);
    EXPECT_TRUE(Blit({10, 20, 110, 70}, 0xF0F0, Pattern(BMF_24BPP, 8, 8, rgb, nullptr, 0)));
    out = Out();
    EXPECT_NE(out.find("PC0,255,255,255;"), std::string::npos) << out;
    EXPECT_NE(out.find("PC1,0,0,0;"), std::string::npos) << out;
    EXPECT_EQ(out.find("RF"), std::string::npos);
}

TEST_F(BlitTest, BrushRealizedOnceDrawsTheSameTwice)
{
    // A user hatch record for cross hatches of any colour: the brush's slot is chosen again at every use.
    Start(1);
    pdev->dm.dmExtra.UserHatching = 1;
    pdev->cUserHatch = 1;
    HATCHSLOT& u = pdev->HatchSlot[6];
    u = HATCHSLOT{4, 1, 0, 0, 0x00FF00, {}};
    std::memset(u.abPattern, 0x18, sizeof u.abPattern);
    BRUSHOBJ* pbo = Hatch(HS_CROSS, 0x000000, 0xFFFFFF);
    std::string out[2];
    for (std::string& o : out) {
        Reinit();  // a new page: every command cache forgotten
        ps_clipwindow(pdev, nullptr);
        ClearOut();
        EXPECT_TRUE(Blit({10, 20, 110, 70}, 0xF0F0, pbo));
        o = Out();
    }
    EXPECT_NE(out[0].find("PC1,0,255,0;"), std::string::npos) << out[0];  // the record's colour
    EXPECT_NE(out[0].find("RF2,16,16"), std::string::npos);
    EXPECT_NE(out[0].find("FT11,2;"), std::string::npos);
    EXPECT_EQ(out[1], out[0]);
    EXPECT_EQ(((KVENG_BRUSH*)pbo)->cRealize, 1u);
}

TEST_F(BlitTest, PaintRectangularClipIsABoxOneDotInside)
{
    Start(0);
    EXPECT_TRUE(DrvPaint(&so, Clip({{10, 10, 20, 20}}), Solid(0), nullptr, 0x0D0D));
    EXPECT_BYTES(Out(), std::string(PEN1 "%23,3,0,10,2081,19,2081,19,2090,10,2090,10,2081,\x03"));
}

TEST_F(BlitTest, PaintHatchWithOpaqueBackgroundLaysItFirstWithPenZero)
{
    Start(1);
    EXPECT_TRUE(DrvPaint(&so, Clip({{10, 10, 20, 20}}), Hatch(HS_HORIZONTAL, 0x000000, 0xFFFF00), nullptr, 0x0D0D));
    EXPECT_EQ(Out(), "PC0,255,255,0;PW1,0;LT;SP0;PU10,2081;PM0;PD19,2081;PD19,2090;PD10,2090;PD10,2081;PM2;FT;FP;SP1;"
                     "PW0.3,1;PC1,0,0,0;SP1;PU10,2081;PM0;PD19,2081;PD19,2090;PD10,2090;PD10,2081;PM2;FT3,30,0;FP;"
                     "PC0,255,255,255;PW1,0;");
}

// On the merging families (HP-GL/2 10 and 16) a paint switches merging off after its box, whether
// or not it went on; the background box of an opaque hatch is bracketed the same way.
TEST_F(BlitTest, PaintSwitchesMergingOffAfterTheArea)
{
    struct {
        const char* name;
        int row;
        bool hatch;
        const char* expect;
    } cases[] = {
        {"family 16, solid brush", 45, false,
         "LT;PW0.3,1;PC1,0,0,0;SP1;PU10,2081;PM0;PD19,2081;PD19,2090;PD10,2090;PD10,2081;PM2;FT;FP;TR0;"},
        {"family 10, solid brush", 41, false,
         "LT;PW0.3,1;PC1,0,0,0;SP1;PU10,2081;PM0;PD19,2081;PD19,2090;PD10,2090;PD10,2081;PM2;FT;FP;TR0;"},
        {"family 4 does not merge", 1, false,
         "LT;PW0.3,1;PC1,0,0,0;SP1;PU10,2081;PM0;PD19,2081;PD19,2090;PD10,2090;PD10,2081;PM2;FT;FP;"},
        {"family 16, opaque hatch: background box, then the hatch", 45, true,
         "PC0,255,255,0;LT;SP0;PU10,2081;PM0;PD19,2081;PD19,2090;PD10,2090;PD10,2081;PM2;FT;FP;TR0;SP1;"
         "PW0.3,1;PC1,0,0,0;SP1;PU10,2081;PM0;PD19,2081;PD19,2090;PD10,2090;PD10,2081;PM2;FT3,30,0;FP;TR0;"
         "PC0,255,255,255;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.row);
        BRUSHOBJ* pbo = c.hatch ? Hatch(HS_HORIZONTAL, 0x000000, 0xFFFF00) : Solid(0);
        EXPECT_TRUE(DrvPaint(&so, Clip({{10, 10, 20, 20}}), pbo, nullptr, 0x0D0D));
        EXPECT_BYTES(Out(), std::string(c.expect));
    }
}

TEST_F(BlitTest, PaintOnAVectorRasterPageOnlyInTheVectorPass)
{
    Start(0, OF_VectorRaster);
    EXPECT_TRUE(DrvPaint(&so, Clip({{10, 10, 20, 20}}), Solid(0), nullptr, 0x0D0D));
    EXPECT_EQ(Out(), "");
    pdev->flState |= FS_VECTORPASS;
    EXPECT_TRUE(DrvPaint(&so, Clip({{10, 10, 20, 20}}), Solid(0), nullptr, 0x0D0D));
    EXPECT_NE(Out(), "");
    ClearOut();
    pdev->flState = (pdev->flState & ~FS_VECTORPASS) | FS_RASTERPASS;
    EXPECT_TRUE(DrvPaint(&so, Clip({{10, 10, 20, 20}}), Solid(0), nullptr, 0x0D0D));
    EXPECT_EQ(Out(), "");
}

TEST_F(BlitTest, ComplexClipIsFilledAsItsPathAndThePathIsGivenBack)
{
    Start(1);
    LONG before = KvEngPathsLive();
    CLIPOBJ* pco = Clip({{10, 10, 20, 20}, {30, 10, 40, 20}});
    ASSERT_EQ(pco->iDComplexity, DC_COMPLEX);
    EXPECT_TRUE(DrvPaint(&so, pco, Hatch(HS_HORIZONTAL, 0x000000, 0xFFFF00), nullptr, 0x0D0D));
    EXPECT_TRUE(Blit({0, 0, 50, 50}, 0xF0F0, Hatch(HS_VERTICAL, 0, 0xFFFFFF), pco));
    std::string out = Out();
    EXPECT_NE(out.find("SP0;"), std::string::npos);
    EXPECT_NE(out.find("PM1;"), std::string::npos) << out;  // the region's second rectangle
    EXPECT_EQ(KvEngPathsLive(), before);
}

}  // namespace
