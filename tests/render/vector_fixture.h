// Test fixture of the vector command generator: a device record in plain
// memory set up for one model row with explicit page metrics, a surface that
// points at it, engine paths and brushes, the job calls of the page flow, the
// bytes the spooler received, and a decoder of the native binary form.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/modeldb.h"
#include "platform/nt/engine_objects.h"
#include "platform/nt/spooler.h"
#include "render/cgs.h"
#include "render/entries.h"
#include "render/output.h"
#include "render/pdev.h"
#include "tests/render/render_support.h"

// Settings of one test job; zero fields take the defaults below.
struct VecSpec {
    int row = 0;                  // model row
    ULONG flagsSet = 0;           // OptionFlags added to the row's initial flags
    ULONG flagsClear = 0;         // and removed
    LONG res = 254;               // dots per inch
    SHORT orientation = 2;        // landscape
    LONG w10 = 2970, h10 = 2100;  // printable width and height, 0.1 mm
    SHORT paperSize = 262;        // A4
    LONG copies = 1;
    SHORT scale = 100;
};

inline const char16_t* UnitPrinter() { return u"Unit Printer"; }

class VecTest : public testing::Test {
protected:
    TestPdev t{};
    PDEV* pdev = nullptr;
    SURFOBJ so{};
    std::vector<KVENG_PATH*> paths;
    std::vector<KVENG_BRUSH*> brushes;

    void TearDown() override { Done(); }

    // A record for the case: model row, family and flags, resolution, page metrics, pen 1 black 0.3 mm.
    // The tests call it by name with their settings; it is not the fixture's SetUp,
    // so clang's warning that it hides the test framework's trap for that
    // misspelling is quieted here.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
    void Setup(const VecSpec& s = VecSpec())
    {
        Done();
        t = MakeTestPdev(0);
        pdev = t.pdev;
        KvSpoolerSinkClear(UnitPrinter());
        DRIVEREXTRA* px = &pdev->dm.dmExtra;
        px->ModelIndex = (DWORD)s.row;
        px->DeviceFamily = DeviceInfo[s.row].DeviceFamily;
        px->OptionFlags = (DeviceInfo[s.row].OptionFlags | s.flagsSet) & ~s.flagsClear;
        px->Scale = (WORD)s.scale;
        px->FontCode = 60;
        px->ColorRange = 64;
        px->DefaultPen = 1;
        px->DefaultPenWidth = 30;
        px->PenCount = 8;
        px->CutterPen = 8;
        px->OutputSource = 259;
        px->PaperSource = 257;
        px->PrintQuality = 1;
        px->CutLineType = 1;
        px->CutLineWidth = 1;
        px->CutUser = 1;
        px->StepPass = 1;
        px->Pens[0].PenNumber = 1;
        px->Pens[0].Color = 0x000000;
        px->Pens[0].Width = 30;
        px->Pens[0].Speed = 0x000000;
        pdev->dm.dmPublic.dmPrintQuality = (SHORT)s.res;
        pdev->dm.dmPublic.dmOrientation = s.orientation;
        pdev->dm.dmPublic.dmPaperSize = s.paperSize;
        pdev->dm.dmPublic.dmCopies = (SHORT)s.copies;
        pdev->lResolution = s.res;
        pdev->lCopies = s.copies;
        pdev->RasterScale = s.scale;
        pdev->RasterDpi = (SHORT)s.res;
        pdev->rclPrintable = {0, 0, s.w10, s.h10};
        pdev->sizlPaper = {s.w10, s.h10};
        pdev->cPage = 1;
        pdev->cxSurface = (LONG)((int64_t)s.w10 * s.res / 254);
        pdev->cySurface = (LONG)((int64_t)s.h10 * s.res / 254);
        so.dhpdev = (DHPDEV)pdev;
        Reinit();
    }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

    // Recomputes the graphic state after settings were changed by a test.
    void Reinit() { init_cgs(pdev); }

    void Done()
    {
        for (KVENG_PATH* p : paths) KvEngReleasePath(p);
        paths.clear();
        for (KVENG_BRUSH* b : brushes) KvEngReleaseBrush(b);
        brushes.clear();
        if (pdev) FreeTestPdev(t);
        pdev = nullptr;
    }

    // An open polyline (or closed figure) of whole-dot points.
    PATHOBJ* Path(std::initializer_list<POINTL> pts, bool closed = false, ULONG chunk = 0)
    {
        KVENG_PATH* p = KvEngCreatePath();
        bool first = true;
        for (const POINTL& pt : pts) {
            if (first)
                KvEngPathMoveTo(p, LTOFX(pt.x), LTOFX(pt.y));
            else
                KvEngPathLineTo(p, LTOFX(pt.x), LTOFX(pt.y));
            first = false;
        }
        if (closed) KvEngPathClose(p);
        if (chunk) KvEngPathSetChunk(p, chunk);
        paths.push_back(p);
        return &p->po;
    }
    KVENG_PATH* NewPath()
    {
        KVENG_PATH* p = KvEngCreatePath();
        paths.push_back(p);
        return p;
    }
    BRUSHOBJ* Solid(ULONG rgb)
    {
        KVENG_BRUSH* b = KvEngCreateSolidBrush(rgb);
        brushes.push_back(b);
        return &b->bo;
    }

    // A cosmetic solid stroke of a colour.
    BOOL Stroke(PATHOBJ* ppo, ULONG rgb = 0, CLIPOBJ* pco = nullptr, LINEATTRS* pla = nullptr, MIX mix = 0x0D0D)
    {
        LINEATTRS la{};
        la.elWidth.l = 1;
        return DrvStrokePath(&so, ppo, pco, nullptr, Solid(rgb), nullptr, pla ? pla : &la, mix);
    }

    // Everything the spooler received so far (the buffer flushed first).
    std::string Out()
    {
        psflush(pdev);
        std::string s = SinkBytes(UnitPrinter());
        return s;
    }
    void ClearOut()
    {
        psflush(pdev);
        KvSpoolerSinkClear(UnitPrinter());
    }
    // Only the bytes the generator held or wrote since the last ClearOut.
    std::string Held() { return Out(); }
};

// Escapes a byte string for failure messages.
inline std::string Show(const std::string& s)
{
    std::string r;
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\')
            r += (char)c;
        else {
            r += "\\x";
            r += hex[c >> 4];
            r += hex[c & 15];
        }
    }
    return r;
}

#define EXPECT_BYTES(actual, expected) EXPECT_EQ(Show(actual), Show(expected))

// How often what occurs in s, overlapping occurrences counted.
inline size_t Count(const std::string& s, const std::string& what)
{
    size_t n = 0;
    for (size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) n++;
    return n;
}

// One decoded command of the native binary form.
struct BinOp {
    int op;               // opcode byte (0x20/0x40 groups reported as 0x20 / 0x40)
    std::vector<long> v;  // its numbers
    std::string text;     // label or setting text, or the text of a text command
};

// Decodes a native binary stream by the form's opcode rules; false on a byte it does not know or a cut-off command.
bool DecodeBinary(const std::string& s, std::vector<BinOp>* ops, std::string* err);
// The decoded stream as one line per command, for comparisons.
std::string BinaryListing(const std::vector<BinOp>& ops);
