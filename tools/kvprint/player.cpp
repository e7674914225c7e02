// Plays the job's commands through the engine: paths, pens, brushes and
// clips become engine objects, drawing commands the engine's drawing calls,
// which reach the driver through its function table (journaled and replayed
// per band on a banded surface).
#include <cstring>

#include "platform/nt/engine_text.h"
#include "platform/nt/lasterror.h"
#include "tools/kvprint/kvprint.h"

namespace {

struct PlayState {
    KVENG_DEVICE* pdev;
    ULONG penColor = 0;  // device colour 0x00RRGGBB
    LONG penWidth = 0;
    ULONG penStyle = KVENG_PEN_SOLID;
    long penJoin = -1, penCap = -1;  // a geometric pen's join and cap, -1 for the engine's round ones
    std::vector<long> customStyle;   // a user dash array in dots, used instead of penStyle when not empty
    KVENG_BRUSH* pbrush = nullptr;
    KVENG_CLIP* pclip = nullptr;
    KVENG_PATH* ppath = nullptr;
    FLONG fontType = FO_TYPE_DEVICE;  // the font command's choices for later text
    std::u16string face;
    BYTE charset = ANSI_CHARSET;
    BOOL italic = FALSE, bold = FALSE;

    ~PlayState()
    {
        if (pbrush) KvEngReleaseBrush(pbrush);
        if (pclip) KvEngReleaseClip(pclip);
        if (ppath) KvEngReleasePath(ppath);
    }
};

// Records the failing entry and the driver's last error; always FALSE.
BOOL Failed(std::string* err, const char* what, int line)
{
    *err = std::string(what) + " failed at job line " + std::to_string(line) + " (last error " +
           std::to_string(EngGetLastError()) + ")";
    return FALSE;
}

ULONG DeviceColor(long r, long g, long b) { return KvEngDeviceColor(RGB(r, g, b)); }

void SetBrush(PlayState& s, KVENG_BRUSH* pbr)
{
    if (s.pbrush) KvEngReleaseBrush(s.pbrush);
    s.pbrush = pbr;
    if (pbr) KvEngBrushSetDevice(pbr, s.pdev);
}

void DropPath(PlayState& s)
{
    if (s.ppath) KvEngReleasePath(s.ppath);
    s.ppath = nullptr;
}

// The line attributes of the current pen. A custom dash array reaches the
// driver as a user-styled pen does: styled, its lengths as given (integers
// for a cosmetic line, floats for a geometric one).
// The pen's join and cap on a geometric line.
void PenJoinCap(const PlayState& s, KVENG_LINEATTRS* pkla)
{
    if (!(pkla->la.fl & LA_GEOMETRIC)) return;
    if (s.penJoin >= 0) pkla->la.iJoin = (ULONG)s.penJoin;
    if (s.penCap >= 0) pkla->la.iEndCap = (ULONG)s.penCap;
}

void PenLineAttrs(const PlayState& s, KVENG_LINEATTRS* pkla)
{
    if (s.customStyle.empty()) {
        KvEngLineAttrsInit(pkla, s.penStyle, s.penWidth);
        PenJoinCap(s, pkla);
        return;
    }
    KvEngLineAttrsInit(pkla, KVENG_PEN_SOLID, s.penWidth);
    LINEATTRS& la = pkla->la;
    la.fl |= LA_STYLED;
    la.cstyle = (ULONG)s.customStyle.size();
    la.pstyle = pkla->aStyle;
    for (size_t i = 0; i < s.customStyle.size(); i++) {
        if (la.fl & LA_GEOMETRIC)
            pkla->aStyle[i].e = (FLOATL)s.customStyle[i];
        else
            pkla->aStyle[i].l = (LONG)s.customStyle[i];
    }
    PenJoinCap(s, pkla);
}

// Strokes the path with the current pen; TRUE when there is nothing to stroke.
BOOL Stroke(PlayState& s, const JobCommand& c, std::string* err)
{
    KVENG_BRUSH* pen = KvEngCreateSolidBrush(s.penColor);
    KvEngBrushSetDevice(pen, s.pdev);
    KVENG_LINEATTRS kla;
    PenLineAttrs(s, &kla);
    BOOL ok = KvEngStrokePath(s.pdev, s.ppath, s.pclip, nullptr, pen, nullptr, &kla.la, MIX_COPYPEN);
    KvEngReleaseBrush(pen);
    return ok || Failed(err, "DrvStrokePath", c.line);
}

BOOL Fill(PlayState& s, const JobCommand& c, std::string* err)
{
    FLONG fl = c.winding ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    return KvEngFillPath(s.pdev, s.ppath, s.pclip, s.pbrush, nullptr, MIX_COPYPEN, fl) ||
           Failed(err, "DrvFillPath", c.line);
}

BOOL StrokeFill(PlayState& s, const JobCommand& c, std::string* err)
{
    if (!s.pbrush) return Stroke(s, c, err);
    KVENG_BRUSH* pen = KvEngCreateSolidBrush(s.penColor);
    KvEngBrushSetDevice(pen, s.pdev);
    KVENG_LINEATTRS kla;
    PenLineAttrs(s, &kla);
    FLONG fl = c.winding ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    BOOL ok =
        KvEngStrokeAndFillPath(s.pdev, s.ppath, s.pclip, nullptr, pen, &kla.la, s.pbrush, nullptr, MIX_COPYPEN, fl);
    KvEngReleaseBrush(pen);
    return ok || Failed(err, "DrvStrokeAndFillPath", c.line);
}

RECTL Rect(const std::vector<long>& a)
{
    RECTL r;
    r.left = (LONG)std::min(a[0], a[2]);
    r.right = (LONG)std::max(a[0], a[2]);
    r.top = (LONG)std::min(a[1], a[3]);
    r.bottom = (LONG)std::max(a[1], a[3]);
    return r;
}

// Paints a rectangle (within the current clip) with the current brush.
BOOL PaintRect(PlayState& s, const JobCommand& c, std::string* err)
{
    if (!s.pbrush) return TRUE;
    RECTL r = Rect(c.args);
    SIZEL sizl = s.pdev->pso->sizlBitmap;
    KVENG_CLIP* pbase = s.pclip ? s.pclip : KvEngCreateClipTrivial(sizl);
    KVENG_CLIP* pregion = KvEngClipIntersect(pbase, &r, sizl);
    if (!s.pclip) KvEngReleaseClip(pbase);
    BOOL ok = TRUE;
    if (pregion && !KvEngClipIsEmpty(pregion)) ok = KvEngPaint(s.pdev, pregion, s.pbrush, nullptr, MIX_COPYPEN);
    if (pregion) KvEngReleaseClip(pregion);
    return ok || Failed(err, "DrvPaint", c.line);
}

// TRUE when a raster operation reads the pattern (its result changes with the pattern bit).
BOOL RopUsesPattern(ROP4 rop4) { return ((rop4 >> 4) & 0x0F) != (rop4 & 0x0F); }

// A pattern brush of the command's 8 rows: colour of the 0 dots, then of the 1 dots.
KVENG_BRUSH* PatternBrush(const JobCommand& c)
{
    const std::vector<long>& a = c.args;
    BYTE aj[KVPRINT_PATTERN_SIZE * 4] = {};  // rows padded to whole 32-bit words
    for (int y = 0; y < KVPRINT_PATTERN_SIZE; y++) aj[y * 4] = (BYTE)c.bytes[y];
    KVENG_BITMAP* pbm = KvEngCreateBitmap(BMF_1BPP, KVPRINT_PATTERN_SIZE, KVPRINT_PATTERN_SIZE, TRUE, aj, sizeof aj);
    if (!pbm) return nullptr;
    ULONG aul[2] = {DeviceColor(a[0], a[1], a[2]), DeviceColor(a[3], a[4], a[5])};
    KVENG_BRUSH* pbr = KvEngCreatePatternBrush(pbm, aul, 2);
    KvEngReleaseBitmap(pbm);  // the brush keeps its own reference
    return pbr;
}

// A blit without a source over the rectangle with the current brush. As with
// an application's blit, an operation that needs the pattern draws nothing
// without a brush, and an empty rectangle draws nothing.
BOOL Blit(PlayState& s, const JobCommand& c, std::string* err)
{
    RECTL r = Rect(c.args);
    ROP4 rop4 = (ROP4)c.args[4];
    if (r.left == r.right || r.top == r.bottom || (!s.pbrush && RopUsesPattern(rop4))) return TRUE;
    return KvEngBitBlt(s.pdev, nullptr, s.pclip, nullptr, &r, nullptr, s.pbrush, nullptr, rop4) ||
           Failed(err, "DrvBitBlt", c.line);
}

// An image: at its own size a blit of the picture (with its mask, whose
// background keeps the destination), at any other size a stretch (SRCAND as
// the white-on-black mode). P4 images take a white and a black palette
// entry, P5 a grey palette, P6 pixels go as they are.
BOOL Image(PlayState& s, const JobCommand& c, std::string* err)
{
    const KVPRINT_IMAGE& im = c.image;
    KVENG_BITMAP* pbm = KvEngCreateBitmap(im.format, im.cx, im.cy, FALSE, im.rows.data(), (ULONG)im.rows.size());
    if (!pbm) return Failed(err, "the image bitmap", c.line);
    ULONG palette[256];
    ULONG n = 0;
    if (im.format == BMF_1BPP) {
        palette[0] = 0x00FFFFFFu;  // a clear dot is white, a set one black
        palette[1] = 0;
        n = 2;
    } else if (im.format == BMF_8BPP) {
        for (n = 0; n < 256; n++) palette[n] = n << 16 | n << 8 | n;
    }
    KVENG_XLATE x;
    KvEngXlateInit(&x, n ? palette : nullptr, n);
    RECTL r = Rect(c.args);
    ULONG rop3 = (ULONG)c.args[4];
    BYTE op = (BYTE)(rop3 >> 16);
    BOOL ok;
    const char* entry = "DrvBitBlt";
    if (r.right - r.left == im.cx && r.bottom - r.top == im.cy) {
        if (c.bMask) {
            KVENG_BITMAP* pmask =
                KvEngCreateBitmap(BMF_1BPP, c.mask.cx, c.mask.cy, FALSE, c.mask.rows.data(), (ULONG)c.mask.rows.size());
            POINTL at = {0, 0};
            ok = pmask && KvEngBitBltMasked(s.pdev, pbm, pmask, &at, s.pclip, &x, &r, &at, nullptr, nullptr,
                                            (ROP4)(0xAA00 | op));
            KvEngReleaseBitmap(pmask);
        } else {
            ok = KvEngBitBlt(s.pdev, pbm, s.pclip, &x, &r, nullptr, nullptr, nullptr, (ROP4)(op * 0x0101));
        }
    } else {
        RECTL src = {0, 0, (LONG)im.cx, (LONG)im.cy};
        entry = "DrvStretchBlt";
        ok = KvEngStretchBlt(s.pdev, pbm, s.pclip, &x, &r, &src, rop3 == SRCAND ? WHITEONBLACK : COLORONCOLOR);
    }
    KvEngReleaseBitmap(pbm);
    return ok || Failed(err, entry, c.line);
}

BOOL Escape(PlayState& s, const JobCommand& c, std::string* err)
{
    if (c.op == OP_COPIES) {
        ULONG n = (ULONG)c.args[0], out = 0;
        ULONG r = KvEngEscape(s.pdev, SETCOPYCOUNT, sizeof n, &n, sizeof out, &out);
        return r == 1 || Failed(err, "DrvEscape (SETCOPYCOUNT)", c.line);
    }
    std::string in(2 + c.bytes.size(), '\0');
    WORD count = (WORD)c.bytes.size();
    std::memcpy(&in[0], &count, sizeof count);
    std::memcpy(&in[2], c.bytes.data(), c.bytes.size());
    ULONG r = KvEngEscape(s.pdev, PASSTHROUGH, (ULONG)in.size(), in.data(), 0, nullptr);
    return r != 0xFFFFFFFFu || Failed(err, "DrvEscape (PASSTHROUGH)", c.line);
}

// A string in the current font at its size and angle, in the pen's colour, within the clip.
BOOL Text(PlayState& s, const JobCommand& c, std::string* err)
{
    KVENG_FONTDESC fs{};
    fs.flType = s.fontType;
    fs.pwszFace = s.face.empty() ? nullptr : s.face.c_str();
    fs.jCharSet = s.charset;
    fs.lHeight = (LONG)c.args[2];
    fs.lAngle = (LONG)c.args[3];
    fs.bItalic = s.italic;
    fs.bBold = s.bold;
    KVENG_FONT* pfont = KvEngCreateFont(&fs);
    if (!pfont) return Failed(err, "the font (KvEngCreateFont)", c.line);
    KVENG_BRUSH* pen = KvEngCreateSolidBrush(s.penColor);
    KvEngBrushSetDevice(pen, s.pdev);
    BOOL ok = KvEngTextOut(s.pdev, pfont, c.text.data(), (ULONG)c.text.size(), (LONG)c.args[0], (LONG)c.args[1],
                           s.pclip, pen, nullptr, MIX_COPYPEN);
    KvEngReleaseBrush(pen);
    KvEngReleaseFont(pfont);
    return ok || Failed(err, "DrvTextOut", c.line);
}

FIX Fx(long v) { return (FIX)(v * 16); }

}  // namespace

BOOL PlayJob(KVENG_DEVICE* pdev, const std::vector<JobCommand>& cmds, std::string* err)
{
    PlayState s;
    s.pdev = pdev;
    for (const JobCommand& c : cmds) {
        const std::vector<long>& a = c.args;
        switch (c.op) {
        case OP_PAGE:
            if (!KvEngEndPage(pdev))
                return Failed(err, "the page end (DrvStartBanding/DrvNextBand/DrvSendPage)", c.line);
            if (!KvEngStartPage(pdev)) return Failed(err, "DrvStartPage", c.line);
            break;
        case OP_PEN:
            s.penColor = DeviceColor(a[0], a[1], a[2]);
            s.penWidth = a.size() > 3 ? (LONG)a[3] : 0;
            s.penJoin = a.size() > 4 ? a[4] : -1;
            s.penCap = a.size() > 5 ? a[5] : -1;
            break;
        case OP_STYLE:
            s.penStyle = (ULONG)a[0];
            s.customStyle.clear();
            break;
        case OP_STYLE_CUSTOM:
            s.customStyle = a;
            break;
        case OP_BRUSH_NONE:
            SetBrush(s, nullptr);
            break;
        case OP_BRUSH_SOLID:
            SetBrush(s, KvEngCreateSolidBrush(DeviceColor(a[0], a[1], a[2])));
            break;
        case OP_BRUSH_HATCH:
            SetBrush(s, KvEngCreateHatchBrush((ULONG)a[0], DeviceColor(a[1], a[2], a[3]), DeviceColor(255, 255, 255)));
            break;
        case OP_BRUSH_PATTERN: {
            KVENG_BRUSH* pbr = PatternBrush(c);
            if (!pbr) return Failed(err, "the pattern brush (KvEngCreatePatternBrush)", c.line);
            SetBrush(s, pbr);
            break;
        }
        case OP_MOVE:
            if (!s.ppath) s.ppath = KvEngCreatePath();
            KvEngPathMoveTo(s.ppath, Fx(a[0]), Fx(a[1]));
            break;
        case OP_LINE:
            // the points as they are held: the path copies them in, a block at a time
            for (const std::vector<POINTFIX>& block : c.points)
                KvEngPathLinesTo(s.ppath, (ULONG)block.size(), block.data());
            break;
        case OP_BEZIER: {
            POINTFIX apt[3] = {{Fx(a[0]), Fx(a[1])}, {Fx(a[2]), Fx(a[3])}, {Fx(a[4]), Fx(a[5])}};
            KvEngPathBezierTo(s.ppath, apt);
            break;
        }
        case OP_CLOSE:
            KvEngPathClose(s.ppath);
            break;
        case OP_STROKE:
        case OP_FILL:
        case OP_STROKEFILL: {
            BOOL ok = TRUE;
            if (s.ppath) {
                if (c.op == OP_STROKE)
                    ok = Stroke(s, c, err);
                else if (c.op == OP_FILL)
                    ok = !s.pbrush || Fill(s, c, err);
                else
                    ok = StrokeFill(s, c, err);
            }
            DropPath(s);
            if (!ok) return FALSE;
            break;
        }
        case OP_RECT:
            if (!PaintRect(s, c, err)) return FALSE;
            break;
        case OP_BLIT:
            if (!Blit(s, c, err)) return FALSE;
            break;
        case OP_IMAGE:
            if (!Image(s, c, err)) return FALSE;
            break;
        case OP_CLIP_RECT: {
            RECTL r = Rect(a);
            if (s.pclip) KvEngReleaseClip(s.pclip);
            s.pclip = KvEngCreateClip(&r, 1);
            break;
        }
        case OP_CLIP_NONE:
            if (s.pclip) KvEngReleaseClip(s.pclip);
            s.pclip = nullptr;
            break;
        case OP_COPIES:
        case OP_PASSTHROUGH:
            if (!Escape(s, c, err)) return FALSE;
            break;
        case OP_FONT:
            s.fontType = (FLONG)a[0];
            s.charset = (BYTE)a[1];
            s.italic = (BOOL)a[2];
            s.bold = (BOOL)a[3];
            s.face = c.text;
            break;
        case OP_TEXT:
            if (!Text(s, c, err)) return FALSE;
            break;
        }
    }
    return TRUE;
}
