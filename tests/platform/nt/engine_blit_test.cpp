// Blits of the stand-in engine: StretchBlt and the masked blit journaled and
// played in every band with their source rectangle, mode, mask and mask
// point; not hooked, logged and dropped; and the cut of a source rectangle
// that reaches outside its bitmap.
#include <gtest/gtest.h>

#include <vector>

#include "platform/nt/engine_job.h"
#include "platform/nt/engine_log.h"

namespace {

// Records the blits that a small driver table receives from the engine and compares them with what
// was drawn. EnableDriver hands over s_fn, and EnableSurface creates a banding surface with the
// hooks the test asked for. Drawing on it goes to a journal that KvEngEndPage plays once for each
// band, and the received calls collect in the global f. Open resets f, and the tests read it after
// the page has ended. The last test needs no device and calls the two cutting functions directly.
#define BLIT_CX 100
#define BLIT_CY 80

// One received call, copied by value so it can be compared after the driver function has returned.
// BitBlt fills ptlSrc and leaves src empty, StretchBlt the reverse. A ptlMask of (-1, -1) means a
// BitBlt came without a mask point.
struct BlitCall {
    bool stretch;
    RECTL trg, src;
    POINTL ptlSrc, ptlMask;
    ULONG mode;
    bool mask;
    ROP4 rop4;
    RECTL clip;
};

// Settings and findings of the driver in one record, whose address also serves as the DHPDEV.
struct FakeBlit {
    FLONG flHooks = HOOK_BITBLT | HOOK_STRETCHBLT;
    LONG cBands = 2;
    LONG iBand = 0;
    HDEV hdev = nullptr;
    HSURF hsurf = nullptr;
    std::vector<BlitCall> calls;
} f;

DHPDEV EnablePDEV(DEVMODEW*, LPWSTR, ULONG cPat, HSURF* phsurf, ULONG, ULONG* pcaps, ULONG, DEVINFO*, HDEV, LPWSTR,
                  HANDLE)
{
    // Null handles: the driver supplies no surfaces for the standard patterns.
    for (ULONG i = 0; i < cPat; i++) phsurf[i] = nullptr;
    ((GDIINFO*)pcaps)->ulVersion = 0x70C;
    return (DHPDEV)&f;
}
// EnableSurface associates the surface through this handle, so it must be stored first.
void CompletePDEV(DHPDEV, HDEV hdev) { f.hdev = hdev; }
HSURF EnableSurface(DHPDEV dhpdev)
{
    f.hsurf = EngCreateDeviceSurface((DHSURF)dhpdev, SIZEL{BLIT_CX, BLIT_CY}, BMF_24BPP);
    // The hook flags given here decide which drawing calls reach the table.
    EngAssociateSurface(f.hsurf, f.hdev, f.flHooks);
    EngMarkBandingSurface(f.hsurf);
    return f.hsurf;
}
void DisableSurface(DHPDEV)
{
    EngDeleteSurface(f.hsurf);
    f.hsurf = nullptr;
}
void DisablePDEV(DHPDEV) {}
BOOL StartDoc(SURFOBJ*, LPWSTR, DWORD) { return TRUE; }
BOOL EndDoc(SURFOBJ*, FLONG) { return TRUE; }
BOOL StartPage(SURFOBJ*) { return TRUE; }
BOOL SendPage(SURFOBJ*) { return TRUE; }
// Two bands of the surface's size, the second from half its height.
BOOL StartBanding(SURFOBJ*, POINTL* pptl)
{
    f.iBand = 0;
    *pptl = POINTL{0, 0};
    return TRUE;
}
BOOL NextBand(SURFOBJ*, POINTL* pptl)
{
    // With two bands the first call reports (0, 40) and the second (-1, -1), which ends the page.
    f.iBand++;
    *pptl = f.iBand < f.cBands ? POINTL{0, BLIT_CY / 2 * f.iBand} : POINTL{-1, -1};
    return TRUE;
}
BOOL BitBlt(SURFOBJ*, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ*, RECTL* prclTrg, POINTL* pptlSrc,
            POINTL* pptlMask, BRUSHOBJ*, POINTL*, ROP4 rop4)
{
    EXPECT_NE(psoSrc, nullptr);
    f.calls.push_back(BlitCall{false,
                               *prclTrg,
                               {},
                               *pptlSrc,
                               pptlMask ? *pptlMask : POINTL{-1, -1},
                               0,
                               psoMask != nullptr,
                               rop4,
                               pco->rclBounds});
    return TRUE;
}
BOOL StretchBlt(SURFOBJ*, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG iMode)
{
    EXPECT_NE(psoSrc, nullptr);
    f.calls.push_back(BlitCall{true, *prclDest, *prclSrc, {}, {}, iMode, false, 0, pco->rclBounds});
    return TRUE;
}

// The casts to PFN hide the signatures from the compiler, so each function must match its DDI
// prototype by hand.
const DRVFN s_fn[] = {
    {INDEX_DrvEnablePDEV, (PFN)EnablePDEV},
    {INDEX_DrvCompletePDEV, (PFN)CompletePDEV},
    {INDEX_DrvDisablePDEV, (PFN)DisablePDEV},
    {INDEX_DrvEnableSurface, (PFN)EnableSurface},
    {INDEX_DrvDisableSurface, (PFN)DisableSurface},
    {INDEX_DrvStartDoc, (PFN)StartDoc},
    {INDEX_DrvEndDoc, (PFN)EndDoc},
    {INDEX_DrvStartPage, (PFN)StartPage},
    {INDEX_DrvSendPage, (PFN)SendPage},
    {INDEX_DrvStartBanding, (PFN)StartBanding},
    {INDEX_DrvNextBand, (PFN)NextBand},
    {INDEX_DrvBitBlt, (PFN)BitBlt},
    {INDEX_DrvStretchBlt, (PFN)StretchBlt},
};

BOOL EnableDriver(ULONG, ULONG, DRVENABLEDATA* pded)
{
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    pded->c = sizeof s_fn / sizeof s_fn[0];
    pded->pdrvfn = (DRVFN*)s_fn;
    return TRUE;
}

class EngineBlit : public testing::Test {
protected:
    // Leaves the device inside an open page, ready to draw. The hooks go into f before the surface
    // is enabled, because EnableSurface reads them.
    void Open(FLONG hooks)
    {
        f = FakeBlit();
        f.flHooks = hooks;
        KvEngDeviceInit(&dev);
        ASSERT_TRUE(KvEngEnableDriver(&dev, EnableDriver));
        ASSERT_TRUE(KvEngEnablePDEV(&dev, nullptr, nullptr, nullptr));
        ASSERT_TRUE(KvEngCompletePDEV(&dev));
        ASSERT_TRUE(KvEngEnableSurface(&dev));
        ASSERT_TRUE(KvEngStartDoc(&dev, nullptr, 1));
        ASSERT_TRUE(KvEngStartPage(&dev));
    }
    // Undoes Open in reverse order; the test must have ended its page already.
    void Close()
    {
        KvEngEndDoc(&dev, 0);
        KvEngDisableSurface(&dev);
        KvEngDisablePDEV(&dev);
        KvEngDeviceFree(&dev);
    }
    KVENG_DEVICE dev;
};

TEST_F(EngineBlit, StretchAndMaskedBlitsPlayInEveryBand)
{
    Open(HOOK_BITBLT | HOOK_STRETCHBLT);
    KVENG_BITMAP* src = KvEngCreateBitmap(BMF_8BPP, 4, 4, FALSE, nullptr, 0);
    KVENG_BITMAP* mask = KvEngCreateBitmap(BMF_1BPP, 8, 8, FALSE, nullptr, 0);
    RECTL trg = {10, 10, 90, 70}, srcRect = {1, 1, 3, 4};
    POINTL at = {1, 2}, maskAt = {5, 6};
    // The target spans y 10 to 70 and crosses the second band's start at 40, so this call plays
    // twice.
    EXPECT_TRUE(KvEngStretchBlt(&dev, src, nullptr, nullptr, &trg, &srcRect, WHITEONBLACK));
    RECTL small = {20, 10, 23, 12}, top = {0, 0, BLIT_CX, 20};
    KVENG_CLIP* clip = KvEngCreateClip(&top, 1);
    // The low byte CC copies the source where the mask is set, and the high byte AA leaves the
    // target alone elsewhere.
    EXPECT_TRUE(KvEngBitBltMasked(&dev, src, mask, &maskAt, clip, nullptr, &small, &at, nullptr, nullptr, 0xAACC));
    // Released before the page ends, so the journal has to keep hold of the clip until it plays.
    KvEngReleaseClip(clip);
    EXPECT_EQ(KvEngJournalCount(&dev), 2u);
    ASSERT_TRUE(KvEngEndPage(&dev));
    // The stretch meets both bands, the clipped blit only the first.
    ASSERT_EQ(f.calls.size(), 3u);
    // Calls come band by band: stretch and masked blit, then the stretch again.
    EXPECT_TRUE(f.calls[0].stretch);
    EXPECT_EQ(f.calls[0].mode, (ULONG)WHITEONBLACK);
    EXPECT_EQ(f.calls[0].src.left, 1);
    EXPECT_EQ(f.calls[0].src.bottom, 4);
    EXPECT_EQ(f.calls[0].clip.top, 0);
    EXPECT_FALSE(f.calls[1].stretch);
    EXPECT_TRUE(f.calls[1].mask);
    EXPECT_EQ(f.calls[1].ptlMask.x, 5);
    EXPECT_EQ(f.calls[1].ptlMask.y, 6);
    EXPECT_EQ(f.calls[1].rop4, (ROP4)0xAACC);
    EXPECT_TRUE(f.calls[2].stretch);
    EXPECT_EQ(f.calls[2].clip.top, BLIT_CY / 2);
    KvEngReleaseBitmap(src);
    KvEngReleaseBitmap(mask);
    Close();
}

TEST_F(EngineBlit, NotHookedIsLoggedAndDropped)
{
    Open(HOOK_BITBLT);
    KVENG_BITMAP* src = KvEngCreateBitmap(BMF_8BPP, 4, 4, FALSE, nullptr, 0);
    RECTL trg = {0, 0, 8, 8}, srcRect = {0, 0, 4, 4};
    KvEngLogClear();
    // TRUE although the hook is missing: the call is only journaled here, and the drop happens
    // when each band plays.
    EXPECT_TRUE(KvEngStretchBlt(&dev, src, nullptr, nullptr, &trg, &srcRect, COLORONCOLOR));
    ASSERT_TRUE(KvEngEndPage(&dev));
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(KvEngLogCountPrefix("engine: StretchBlt not hooked"), 2u);  // once a band
    KvEngReleaseBitmap(src);
    Close();
}

TEST_F(EngineBlit, SourcesOutsideTheirBitmapAreCut)
{
    KVENG_BITMAP* src = KvEngCreateBitmap(BMF_8BPP, 10, 6, FALSE, nullptr, 0);
    // In the second row the source starts one column and two rows early, so the target's corner
    // moves by (1, 2) and the source point becomes (0, 0). In the third, 10 - 3 columns and 6 - 2
    // rows remain, so the target ends at 5 + 7 = 12 and 5 + 4 = 9.
    struct Case {
        RECTL trg;
        POINTL at;
        bool left;
        RECTL trgCut;
        POINTL atCut;
    } cases[] = {
        {{0, 0, 4, 4}, {2, 1}, true, {0, 0, 4, 4}, {2, 1}},     // inside
        {{0, 0, 4, 4}, {-1, -2}, true, {1, 2, 4, 4}, {0, 0}},   // before the first column and row
        {{5, 5, 20, 20}, {3, 2}, true, {5, 5, 12, 9}, {3, 2}},  // past the last
        {{0, 0, 4, 4}, {10, 0}, false, {}, {}},                 // wholly outside
    };
    for (const Case& c : cases) {
        RECTL trg = c.trg;
        POINTL at = c.at;
        EXPECT_EQ(KvEngCutBlitSource(src, &trg, &at), c.left);
        // After FALSE there is nothing left to draw, so the rectangle and point are not compared.
        if (!c.left) continue;
        EXPECT_EQ((std::vector<LONG>{trg.left, trg.top, trg.right, trg.bottom}),
                  (std::vector<LONG>{c.trgCut.left, c.trgCut.top, c.trgCut.right, c.trgCut.bottom}));
        EXPECT_EQ(at.x, c.atCut.x);
        EXPECT_EQ(at.y, c.atCut.y);
    }
    // A stretch source cut at its right half moves the target's right edge by the same share.
    RECTL trg = {0, 0, 40, 12}, s = {5, 0, 15, 6};
    // Ten source columns fill 40 target columns; losing the five from 10 to 15 takes 20 off the
    // target.
    EXPECT_TRUE(KvEngCutStretchSource(src, &trg, &s));
    EXPECT_EQ(s.right, 10);
    EXPECT_EQ(trg.right, 20);
    // The source begins at column 20 of a bitmap 10 wide, so nothing remains.
    RECTL gone = {0, 0, 4, 4}, out = {20, 0, 24, 4};
    EXPECT_FALSE(KvEngCutStretchSource(src, &gone, &out));
    KvEngReleaseBitmap(src);
}

}  // namespace
