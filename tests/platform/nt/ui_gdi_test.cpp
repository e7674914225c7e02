// Recording DCs and owner drawing: the records of each drawing call, WM_DRAWITEM
// on a draw request, on UpdateWindow after InvalidateRect and with ODA_FOCUS
// when a swatch gains or loses the focus; objects in the ledger.
#include "platform/nt/ui_gdi.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ledger.h"
#include "platform/nt/ui_host.h"
#include "platform/nt/ui_modules.h"
#include "platform/nt/ui_resources.h"
#include "platform/nt/ui_windows.h"
#include "tests/platform/nt/ui_toy.h"
#include "tests/support/ui_script.h"

namespace {

// Runs a toy dialog whose procedure answers WM_DRAWITEM with a fixed run of GDI calls, then checks
// the recorded operations and the objects still alive. The fixture's Run queues a script and opens
// the dialog; the script causes the drawing, and DrawProc notes each item action in the log behind
// t_draw. That pointer must be set before a dialog draws, because DrawProc uses it without a
// check. The last test draws to a memory DC with no dialog.
struct DrawLog {
    std::vector<UINT> actions;
    HINSTANCE inst;
    bool leakBrush = false;
    HBRUSH leaked = nullptr;
};
thread_local DrawLog* t_draw = nullptr;

// Leaves five records per draw, in order: fill, frame, line, text and blit. Moving the pen
// position and creating, selecting or deleting objects add none.
INT_PTR DrawProc(HWND, UINT msg, WPARAM, LPARAM lp)
{
    if (msg != WM_DRAWITEM) return msg == WM_INITDIALOG;
    DRAWITEMSTRUCT* dis = (DRAWITEMSTRUCT*)lp;
    t_draw->actions.push_back(dis->itemAction);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dis->hDC, &dis->rcItem, brush);
    FrameRect(dis->hDC, &dis->rcItem, (HBRUSH)GetStockObject(BLACK_BRUSH));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dis->hDC, pen);
    MoveToEx(dis->hDC, 0, 0, nullptr);
    LineTo(dis->hDC, 10, 5);
    // The old pen goes back first because a selected object cannot be deleted; the pen would stay
    // in the live count.
    SelectObject(dis->hDC, oldPen);
    DeleteObject(pen);
    TextOutW(dis->hDC, 3, 4, u"Pen 1", 5);
    HDC mem = CreateCompatibleDC(dis->hDC);
    HBITMAP bmp = LoadBitmapW(t_draw->inst, MAKEINTRESOURCEW(TOY_BITMAP));
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    BitBlt(dis->hDC, 0, 0, 130, 140, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    // The handle is kept so that the test can delete the brush after checking the report.
    if (t_draw->leakBrush)
        t_draw->leaked = brush;
    else
        DeleteObject(brush);
    return TRUE;
}

struct GdiTest : testing::Test {
    DrawLog log;
    UiScripts scripts;
    HMODULE h = nullptr;
    void SetUp() override
    {
        h = ToyLoad();
        log.inst = h;
        t_draw = &log;
    }
    void TearDown() override
    {
        FreeLibrary(h);
        t_draw = nullptr;
    }
    void Run(std::function<void(HWND)> f)
    {
        scripts.OnDialog(TOY_DIALOG, f);
        DialogBoxParamW(h, MAKEINTRESOURCEW(TOY_DIALOG), nullptr, DrawProc, 0);
    }
};

TEST_F(GdiTest, DrawRequestRecordsEveryOperation)
{
    Run([](HWND d) {
        RECT rc = {0, 0, 40, 20};
        // Room for eight records, so a sixth operation would show in the returned count.
        KVUI_DRAWOP ops[8];
        ASSERT_EQ(KvUiDraw(d, TOY_SWATCH, nullptr, ops, 8), 5);
        EXPECT_EQ(ops[0].op, (DWORD)KV_DRAW_FILLRECT);
        EXPECT_EQ(ops[0].color, RGB(1, 2, 3));
        EXPECT_EQ(ops[0].rc.right, rc.right);
        EXPECT_EQ(ops[0].ctlId, TOY_SWATCH);
        EXPECT_EQ(ops[1].op, (DWORD)KV_DRAW_FRAMERECT);
        EXPECT_EQ(ops[1].color, 0u);
        EXPECT_EQ(ops[2].op, (DWORD)KV_DRAW_LINE);
        EXPECT_EQ(ops[2].color, RGB(255, 0, 0));
        // A line record keeps its end point in right and bottom, here the (10, 5) given to LineTo.
        EXPECT_EQ(ops[2].rc.right, 10);
        EXPECT_EQ(ops[2].rc.bottom, 5);
        EXPECT_EQ(ops[3].op, (DWORD)KV_DRAW_TEXT);
        EXPECT_EQ(std::u16string(ops[3].text), u"Pen 1");
        EXPECT_EQ(ops[4].op, (DWORD)KV_DRAW_BITBLT);
        EXPECT_EQ(ops[4].bitmapId, TOY_BITMAP);
        EXPECT_EQ(ops[4].rop, SRCCOPY);
        EXPECT_EQ(ops[4].rc.bottom, 140);
    });
    // The log was not cleared, so this also shows that opening the dialog drew nothing.
    EXPECT_EQ(log.actions, std::vector<UINT>{ODA_DRAWENTIRE});
    EXPECT_EQ(KvGdiLive(), 0);
}

TEST_F(GdiTest, FocusAndUpdatesDraw)
{
    Run([this](HWND d) {
        HWND swatch = GetDlgItem(d, TOY_SWATCH);
        log.actions.clear();
        SetFocus(swatch);
        SetFocus(GetDlgItem(d, TOY_EDIT));
        // One action for gaining the focus, one for losing it to the edit control.
        EXPECT_EQ(log.actions, (std::vector<UINT>{ODA_FOCUS, ODA_FOCUS}));
        log.actions.clear();
        UpdateWindow(swatch);  // nothing marked: nothing drawn
        EXPECT_TRUE(log.actions.empty());
        InvalidateRect(swatch, nullptr, TRUE);
        UpdateWindow(swatch);
        EXPECT_EQ(log.actions, std::vector<UINT>{ODA_DRAWENTIRE});
    });
}

TEST_F(GdiTest, LeftBrushIsReported)
{
    log.leakBrush = true;
    Run([](HWND d) { KvUiDraw(d, TOY_SWATCH, nullptr, nullptr, 0); });
    char report[512];
    // The pen, bitmap and memory DC are gone by now, so the one live object is the brush.
    EXPECT_EQ(KvGdiLive(), 1);
    EXPECT_GT(KvLedgerLive(report, sizeof report), 0);
    EXPECT_NE(std::string(report).find("1 brushes"), std::string::npos) << report;
    EXPECT_TRUE(DeleteObject(log.leaked));
}

TEST(Gdi, SelectedObjectsAndStockObjects)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH b = CreateSolidBrush(RGB(9, 9, 9));
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_NE(old, nullptr);
    EXPECT_FALSE(DeleteObject(b));  // still selected
    Rectangle(dc, 1, 2, 3, 4);
    KVUI_DRAWOP op;
    // The newest record is at count - 1.
    ASSERT_TRUE(KvUiDrawEntry(KvUiDrawCount() - 1, &op));
    EXPECT_EQ(op.color, RGB(9, 9, 9));
    // Zero is black, the colour of the pen a new DC starts with.
    EXPECT_EQ(op.color2, 0u);
    EXPECT_EQ(op.hwnd, nullptr);
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(b));
    // Deleting a stock object reports success but leaves it usable.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_PEN)));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
    // A COLORREF holds blue, green, red from the high byte down: 0x6A240A is red 0x0A, green 0x24,
    // blue 0x6A.
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), 0x6A240Au);
    EXPECT_EQ(KvGdiLive(), 0);
}

}  // namespace
