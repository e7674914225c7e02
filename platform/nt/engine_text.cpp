// Text of the stand-in graphics engine: realized fonts of the built-in face
// with their transform and metrics, the glyph data a driver asks for (1-bpp
// bitmaps with rows padded to bytes, outline paths in 28.4 relative to the
// glyph origin), string objects that hand out glyph positions whole or in
// batches, and the text call, played at once or journaled for every band.
#include "platform/nt/engine_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_set>

#include "platform/ledger.h"
#include "platform/nt/engine_face.h"
#include "platform/nt/engine_log.h"

// Realizes fonts from a description, lays out strings and serves a driver's requests for glyphs.
// KvEngCreateFont builds one matrix that shapes the outlines, the advances and the string layout
// alike. FONTOBJ_cGetGlyphs runs an outline through it, fills the outline's region when a bitmap
// is wanted, and parks the result in the font's single slot. KvEngTextOut bundles a laid-out
// string with references to font and brushes and submits it; PlayTextCall passes it to the driver
// and FreeTextCall gives everything back. Fonts and strings are checked against sets of live
// objects, which a ledger reset empties.
#define KVFONT_DEFAULT_FACE u"Kv Sans"
#define KVFONT_DEGREE_TENTHS 10
#define KVFONT_CLIP_MARGIN 2  // dots around a glyph's bounds when its dots are found

// The glyph data last handed out for one font.
struct KVENG_GLYPHSLOT {
    GLYPHDATA gd;
    GLYPHBITS* pgb;
    KVENG_PATH* ppath;
};

namespace {

// A string object with the positions of all its glyphs and its characters.
struct KVENG_STROBJ {
    STROBJ so;  // must stay first
    ULONG tag;
    GLYPHPOS* agp;
    WCHAR* pwsz;   // the characters, terminated
    ULONG cBatch;  // 0: the positions are in so.pgp
    // Index of the next glyph STROBJ_bEnum hands out.
    ULONG iEnum;
};

// One text call as the journal keeps it.
struct TEXTCALL {
    KVENG_FONT* pfont;
    KVENG_BRUSH* pbrFore;
    KVENG_BRUSH* pbrOpaque;
    MIX mix;
    KVENG_STROBJ* pstr;
};

std::unordered_set<KVENG_FONT*> g_live;
std::unordered_set<KVENG_STROBJ*> g_strings;
std::set<WCHAR> g_failBits, g_failPath;
// Copied into each string when it is created, so a later change does not affect strings that
// already exist.
ULONG g_cBatch = 0;
ULONG g_cBitsCalls = 0, g_cPathCalls = 0;
ULONG g_iUniq = 1;

// Frees the glyph data of a slot; the path ledger frees paths itself at a reset (bReset).
void FreeSlot(KVENG_FONT* p, BOOL bReset)
{
    if (!p->pslot) return;
    free(p->pslot->pgb);
    if (!bReset) KvEngReleasePath(p->pslot->ppath);
    free(p->pslot);
    // Clearing the pointer lets the slot be freed again without harm; the next call finds nothing
    // to do.
    p->pslot = nullptr;
}

long FontLive(char* desc, size_t cb)
{
    if (cb) snprintf(desc, cb, "%zu font(s), %zu string(s)", g_live.size(), g_strings.size());
    return (long)(g_live.size() + g_strings.size());
}

void FreeString(KVENG_STROBJ* p)
{
    // Erasing the entry here is what ends the loop in FontReset, which keeps taking the first
    // string until the set is empty.
    g_strings.erase(p);
    p->tag = 0;
    free(p->agp);
    free(p->pwsz);
    free(p);
}

// Transforms and paths are freed by their own ledgers.
void FontReset()
{
    for (KVENG_FONT* p : g_live) {
        FreeSlot(p, TRUE);
        free(p->pifi);
        p->tag = 0;
        free(p);
    }
    g_live.clear();
    while (!g_strings.empty()) FreeString(*g_strings.begin());
    g_failBits.clear();
    g_failPath.clear();
    g_cBatch = 0;
    g_cBitsCalls = g_cPathCalls = 0;
}

KvLedgerAutoRegister g_reg("nt.engine.fonts", FontLive, FontReset);

KVENG_FONT* AsFont(FONTOBJ* pfo)
{
    KVENG_FONT* p = (KVENG_FONT*)pfo;
    // The set lookup precedes the tag test, so the record is read only when the address belongs to
    // a live font.
    return p && g_live.count(p) && p->tag == KVENG_TAG_FONT ? p : nullptr;
}

// Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3, and mirrored coordinates stay
// mirrored after rounding.
LONG RoundHalfAway(double v) { return (LONG)(v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5)); }

ULONG WideLen(const WCHAR* pwsz)
{
    ULONG n = 0;
    while (pwsz[n]) n++;
    return n;
}

// The matrix from design units (y up) to device space (y down) of a description.
XFORML FontMatrix(const KVENG_FONTDESC* pd)
{
    // With height 50, width 0 and angle 0 both scales are 0.05, so a point 800 units above the
    // baseline lands at y = -40. At 900 tenths of a degree, an advance of 1000 units becomes
    // (0,-50), straight up the page.
    double s = (double)pd->lHeight / KVFONT_EM;
    double sx = (double)(pd->lWidth ? pd->lWidth : pd->lHeight) / KVFONT_EM;
    double a = pd->lAngle / (double)KVFONT_DEGREE_TENTHS * M_PI / 180.0;
    double c = std::cos(a), n = std::sin(a);
    XFORML m;
    m.eM11 = (FLOATL)(sx * c);
    // The minus signs here and in eM22 turn the upward design axis into the downward device axis.
    m.eM12 = (FLOATL)(-sx * n);
    m.eM21 = (FLOATL)(-s * n);
    m.eM22 = (FLOATL)(-s * c);
    m.eDx = m.eDy = 0.0f;
    return m;
}

// A design point in device 28.4, sheared first for a simulated italic.
POINTFIX DesignToFix(const KVENG_FONT* p, LONG u, LONG v)
{
    const XFORML& m = p->pxf->m;
    // The shear is applied before the matrix, so the slant follows rotated text. At 0.21 per unit,
    // a point 700 units up moves about 147 units right, and one below the baseline moves left.
    double du = u + (p->desc.bItalic ? KVFONT_ITALIC_SHEAR * v : 0.0), dv = v;
    POINTFIX pt;
    // The matrix offset is left out, which keeps the result relative to the glyph origin; the
    // factor 16 supplies the four fraction bits.
    pt.x = RoundHalfAway((du * m.eM11 + dv * m.eM21) * 16.0);
    pt.y = RoundHalfAway((du * m.eM12 + dv * m.eM22) * 16.0);
    return pt;
}

// The glyph's outline in device 28.4 relative to its origin (a new reference).
KVENG_PATH* GlyphPath(const KVENG_FONT* p, HGLYPH hg)
{
    // The outline is a stream of opcodes with inline coordinates: a move or line takes one point,
    // a curve three, a close none, and GE ends it. The glyph handle indexes the face table
    // directly, so callers must have checked its range.
    KVENG_PATH* ppath = KvEngCreatePath();
    if (!ppath) return nullptr;
    const SHORT* op = g_aFaceGlyphs[hg].psOutline;
    BOOL ok = TRUE;
    while (ok && *op != GE) {
        switch (*op) {
        case GM: {
            POINTFIX pt = DesignToFix(p, op[1], op[2]);
            ok = KvEngPathMoveTo(ppath, pt.x, pt.y);
            op += 3;
            break;
        }
        case GL: {
            POINTFIX pt = DesignToFix(p, op[1], op[2]);
            ok = KvEngPathLineTo(ppath, pt.x, pt.y);
            op += 3;
            break;
        }
        case GC: {
            POINTFIX apt[3];
            for (int i = 0; i < 3; i++) apt[i] = DesignToFix(p, op[1 + 2 * i], op[2 + 2 * i]);
            ok = KvEngPathBezierTo(ppath, apt);
            op += 7;
            break;
        }
        case GZ:
            ok = KvEngPathClose(ppath);
            op += 1;
            break;
        default:
            // An unknown opcode has no known length to skip, so the walk stops and the unfinished
            // path is released rather than returned.
            ok = FALSE;
            break;
        }
    }
    if (!ok) {
        KvEngReleasePath(ppath);
        return nullptr;
    }
    return ppath;
}

// The dots of a glyph outline (nonzero rule) as a 1-bpp bitmap, rows padded to
// bytes, leftmost dot in the high bit; a glyph without dots gets one blank dot
// at its origin. *prclInk receives the ink box relative to the origin.
GLYPHBITS* GlyphBits(KVENG_PATH* ppath, RECTL* prclInk)
{
    RECTFX rfx;
    PATHOBJ_vGetBounds(&ppath->po, &rfx);
    // The shift rounds towards smaller values, also for negative ones: an xLeft of -20, which is
    // -1.25 dots, gives -2 and with the margin -4.
    RECTL rb = {(rfx.xLeft >> 4) - KVFONT_CLIP_MARGIN, (rfx.yTop >> 4) - KVFONT_CLIP_MARGIN,
                (rfx.xRight >> 4) + KVFONT_CLIP_MARGIN, (rfx.yBottom >> 4) + KVFONT_CLIP_MARGIN};
    KVENG_CLIP* pbox = KvEngCreateClip(&rb, 1);
    KVENG_CLIP* prgn = pbox ? KvEngPathRegion(ppath, TRUE, pbox) : nullptr;
    KvEngReleaseClip(pbox);
    if (!prgn) return nullptr;
    // A region without rectangles still yields a 1 x 1 bitmap, while the ink box reported to the
    // caller is empty, so the two can be told apart.
    RECTL ink = prgn->crcl ? prgn->co.rclBounds : RECTL{0, 0, 1, 1};
    // Rows round up to whole bytes: 10 dots take 2 bytes.
    LONG cx = ink.right - ink.left, cy = ink.bottom - ink.top, cjRow = (cx + 7) / 8;
    size_t cj = offsetof(GLYPHBITS, aj) + (size_t)cjRow * cy;
    // The size is raised to at least the whole structure, and the zeroed memory leaves every dot
    // outside the region blank.
    GLYPHBITS* pgb = (GLYPHBITS*)calloc(1, cj < sizeof(GLYPHBITS) ? sizeof(GLYPHBITS) : cj);
    if (pgb) {
        // The offset from the glyph origin to the bitmap's top left dot; it is negative in y for
        // ink above the baseline.
        pgb->ptlOrigin = POINTL{ink.left, ink.top};
        pgb->sizlBitmap = SIZEL{cx, cy};
        for (ULONG i = 0; i < prgn->crcl; i++) {
            const RECTL& r = prgn->arcl[i];
            for (LONG y = r.top; y < r.bottom; y++)
                for (LONG x = r.left; x < r.right; x++) {
                    LONG bx = x - ink.left, by = y - ink.top;
                    // For bx = 10, by = 1 and 2 bytes a row, this sets bit 0x20 of byte 3.
                    pgb->aj[by * cjRow + bx / 8] |= (BYTE)(0x80 >> (bx & 7));
                }
        }
    }
    *prclInk = prgn->crcl ? ink : RECTL{0, 0, 0, 0};
    KvEngReleaseClip(prgn);
    return pgb;
}

// Frees a text call with its references.
void FreeTextCall(void* pv)
{
    TEXTCALL* pt = (TEXTCALL*)pv;
    KvEngReleaseFont(pt->pfont);
    KvEngReleaseBrush(pt->pbrFore);
    KvEngReleaseBrush(pt->pbrOpaque);
    if (pt->pstr) KvEngDeleteString(&pt->pstr->so);
    free(pt);
}

#define DRV_TEXTOUT(pdev) ((PFN_DrvTextOut)(pdev)->apfn[INDEX_DrvTextOut])

BOOL PlayTextCall(KVENG_DEVICE* pdev, void* pv, KVENG_CLIP* pclip)
{
    TEXTCALL* pt = (TEXTCALL*)pv;
    // A driver that does not hook text gets no call, and the dropped text counts as success.
    if (!(pdev->flHooks & HOOK_TEXTOUT) || !DRV_TEXTOUT(pdev)) {
        KvEngLog("engine: TextOut not hooked, dropped");
        return TRUE;
    }
    KVENG_STROBJ* ps = pt->pstr;
    // The same string is played again for every band. Without the rewind, a driver that enumerates
    // would get no glyphs after the first band.
    ps->iEnum = 0;
    KvEngBrushSetDevice(pt->pbrFore, pdev);
    KvEngBrushSetDevice(pt->pbrOpaque, pdev);
    POINTL ptlOrg = {0, 0};
    // The driver receives a copy, so changing the rectangle through this pointer cannot alter the
    // string's box for a later band.
    RECTL rclOpaque = ps->so.rclBkGround;
    KvEngLog("DrvTextOut glyphs=%u mix=0x%04X", ps->so.cGlyphs, pt->mix);
    return DRV_TEXTOUT(pdev)(pdev->pso, &ps->so, &pt->pfont->fo, &pclip->co, nullptr,
                             pt->pbrOpaque ? &rclOpaque : nullptr, pt->pbrFore ? &pt->pbrFore->bo : nullptr,
                             pt->pbrOpaque ? &pt->pbrOpaque->bo : nullptr, &ptlOrg, pt->mix);
}

const KVENG_CALLOPS s_textOps = {"TextOut", PlayTextCall, FreeTextCall};

// Grows a box to hold a point.
void AddToBox(RECTL* pr, BOOL* pbAny, LONG x, LONG y)
{
    // The first point makes a box without area whose right and bottom are still inclusive;
    // KvEngCreateString adds the final dot.
    if (!*pbAny) {
        *pr = RECTL{x, y, x, y};
        *pbAny = TRUE;
        return;
    }
    if (x < pr->left) pr->left = x;
    if (x > pr->right) pr->right = x;
    if (y < pr->top) pr->top = y;
    if (y > pr->bottom) pr->bottom = y;
}

}  // namespace

// ---------------------------------------------------------------- fonts

KVENG_FONT* KvEngCreateFont(const KVENG_FONTDESC* pdesc)
{
    if (!pdesc || pdesc->lHeight < 1 || pdesc->lHeight > KVFONT_HEIGHT_MAX || pdesc->lWidth < 0 ||
        pdesc->lWidth > KVFONT_HEIGHT_MAX)
        return nullptr;
    FLONG t = pdesc->flType;
    // Exactly one type flag is accepted; combinations are refused, as is no flag.
    if (t != FO_TYPE_DEVICE && t != FO_TYPE_TRUETYPE && t != FO_TYPE_RASTER) return nullptr;
    const WCHAR* pwszFace = pdesc->pwszFace ? pdesc->pwszFace : KVFONT_DEFAULT_FACE;
    ULONG cwcFace = WideLen(pwszFace);
    // The limit counts the terminator, so a name may have at most 31 characters.
    if (cwcFace >= KVFONT_FACE_MAX) return nullptr;

    KVENG_FONT* p = (KVENG_FONT*)calloc(1, sizeof(KVENG_FONT));
    if (!p) return nullptr;
    p->tag = KVENG_TAG_FONT;
    p->cRef = 1;
    p->desc = *pdesc;
    // The remainder keeps its sign: -900 stays -900 and is then lifted to 2700, while 3600 becomes
    // 0. The string layout relies on this when it tests for an angle of exactly 0.
    p->desc.lAngle %= 3600;
    if (p->desc.lAngle < 0) p->desc.lAngle += 3600;
    std::memcpy(p->wszFace, pwszFace, cwcFace * sizeof(WCHAR));
    // The copied description still points at the caller's name; it is redirected to the font's own
    // copy, which lives as long as the font.
    p->desc.pwszFace = p->wszFace;
    XFORML m = FontMatrix(&p->desc);
    p->pxf = KvEngCreateXform(&m);

    // The metrics with the four names behind them: family, style, face, unique name.
    static const WCHAR wszStyle[] = u"Regular";
    size_t cjFace = (cwcFace + 1) * sizeof(WCHAR), cjStyle = sizeof wszStyle;
    // Family, face and unique name share one length. For the default face each takes 16 bytes and
    // the style another 16, so 64 bytes follow the metrics.
    size_t cj = sizeof(IFIMETRICS) + 3 * cjFace + cjStyle;
    p->pifi = (IFIMETRICS*)calloc(1, cj);
    // The font is not in g_live yet, so KvEngReleaseFont would ignore it; the parts are freed by
    // hand.
    if (!p->pxf || !p->pifi) {
        KvEngReleaseXform(p->pxf);
        free(p->pifi);
        free(p);
        return nullptr;
    }
    IFIMETRICS* pi = p->pifi;
    BYTE* pb = (BYTE*)pi;
    size_t at = sizeof(IFIMETRICS);
    pi->cjThis = (ULONG)cj;
    pi->dpwszFamilyName = (PTRDIFF32)at;
    // The copy leaves out the terminator, which the zeroed block supplies. The name fields hold
    // byte offsets from the start of the metrics.
    std::memcpy(pb + at, pwszFace, cjFace - sizeof(WCHAR));
    at += cjFace;
    pi->dpwszStyleName = (PTRDIFF32)at;
    std::memcpy(pb + at, wszStyle, cjStyle);
    at += cjStyle;
    pi->dpwszFaceName = (PTRDIFF32)at;
    std::memcpy(pb + at, pwszFace, cjFace - sizeof(WCHAR));
    at += cjFace;
    pi->dpwszUniqueName = (PTRDIFF32)at;
    std::memcpy(pb + at, pwszFace, cjFace - sizeof(WCHAR));
    pi->jWinCharSet = pdesc->jCharSet;
    pi->usWinWeight = 400;
    pi->fsSelection = FM_SEL_REGULAR;
    // The flags agree with what FONTOBJ_cGetGlyphs delivers: a raster font promises bitmaps only,
    // the other types outlines as well.
    pi->flInfo = t == FO_TYPE_RASTER
                     ? FM_INFO_TECH_BITMAP | FM_INFO_1BPP | FM_INFO_RETURNS_BITMAPS
                     : (t == FO_TYPE_TRUETYPE ? FM_INFO_TECH_TRUETYPE : FM_INFO_TECH_OUTLINE_NOT_TRUETYPE) |
                           FM_INFO_RETURNS_OUTLINES | FM_INFO_RETURNS_BITMAPS | FM_INFO_1BPP;
    pi->fwdUnitsPerEm = KVFONT_EM;
    pi->fwdLowestPPEm = 1;
    pi->fwdWinAscender = pi->fwdMacAscender = pi->fwdTypoAscender = KVFONT_ASCENDER;
    pi->fwdWinDescender = KVFONT_DESCENDER;
    // These two descenders are signed distances below the baseline, unlike the positive Windows
    // value above.
    pi->fwdMacDescender = pi->fwdTypoDescender = -KVFONT_DESCENDER;
    SHORT maxInc = 0;
    for (ULONG i = 0; i < g_cFaceGlyphs; i++)
        if (g_aFaceGlyphs[i].sAdvance > maxInc) maxInc = g_aFaceGlyphs[i].sAdvance;
    pi->fwdAveCharWidth = KVFONT_EM / 2;
    pi->fwdMaxCharInc = maxInc;
    pi->fwdCapHeight = 700;
    pi->fwdXHeight = 500;
    pi->wcFirstChar = u' ';
    pi->wcLastChar = u'\xFF71';
    pi->wcDefaultChar = 0;
    pi->wcBreakChar = u' ';

    p->fo.iUniq = g_iUniq++;
    p->fo.iFace = 1;
    // Multiplied in 64 bits before dividing, so a large height cannot overflow the product; an
    // advance of 1000 at width 50 gives 50 dots.
    p->fo.cxMax = (ULONG)((int64_t)maxInc * (p->desc.lWidth ? p->desc.lWidth : p->desc.lHeight) / KVFONT_EM);
    p->fo.flFontType = t | (pdesc->bItalic ? FO_SIM_ITALIC : 0) | (pdesc->bBold ? FO_SIM_BOLD : 0);
    p->fo.iTTUniq = t == FO_TYPE_TRUETYPE ? (ULONG_PTR)p->fo.iUniq : 0;
    p->fo.ulStyleSize = (ULONG)p->desc.lHeight;
    g_live.insert(p);
    return p;
}

KVENG_FONT* KvEngRetainFont(KVENG_FONT* pfont)
{
    // A pointer that is not a live font is handed back without being counted.
    if (AsFont((FONTOBJ*)pfont)) pfont->cRef++;
    return pfont;
}

void KvEngReleaseFont(KVENG_FONT* pfont)
{
    // The count drops only for a live font, and the rest runs when the last reference goes.
    if (!AsFont((FONTOBJ*)pfont) || --pfont->cRef > 0) return;
    g_live.erase(pfont);
    FreeSlot(pfont, FALSE);
    KvEngReleaseXform(pfont->pxf);
    free(pfont->pifi);
    pfont->tag = 0;
    free(pfont);
}

LONG KvEngFontsLive() { return (LONG)g_live.size(); }

HGLYPH KvEngGlyphOf(WCHAR wc)
{
    // The search starts at 1 because 0 is the box for missing characters and doubles as the answer
    // when nothing matches.
    for (ULONG i = 1; i < g_cFaceGlyphs; i++)
        if (g_aFaceGlyphs[i].wc == wc) return i;
    return 0;
}

POINTFIX KvEngGlyphAdvance(KVENG_FONT* pfont, HGLYPH hg)
{
    POINTFIX pt = {0, 0};
    if (!AsFont((FONTOBJ*)pfont) || hg >= g_cFaceGlyphs) return pt;
    const XFORML& m = pfont->pxf->m;
    // An advance lies on the baseline and has no height, so neither the italic shear nor the
    // second matrix row plays a part.
    double adv = g_aFaceGlyphs[hg].sAdvance;
    pt.x = RoundHalfAway(adv * m.eM11 * 16.0);
    pt.y = RoundHalfAway(adv * m.eM12 * 16.0);
    return pt;
}

// ---------------------------------------------------------------- the driver's font services

ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph)
{
    KVENG_FONT* p = AsFont(pfo);
    // Only the first handle is served, whatever cGlyph says; the return value of 1 tells the
    // caller how many it got.
    if (!p || !phg || !ppvGlyph || cGlyph < 1) return 0;
    *ppvGlyph = nullptr;
    HGLYPH hg = phg[0];
    if (iMode != FO_GLYPHBITS && iMode != FO_PATHOBJ) return 0;
    if (hg >= g_cFaceGlyphs) return 0;
    WCHAR wc = g_aFaceGlyphs[hg].wc;
    if (iMode == FO_GLYPHBITS) {
        // Counted before the failure switch, so refused requests for a valid glyph are included.
        g_cBitsCalls++;
        if (g_failBits.count(wc)) return 0;
    } else {
        g_cPathCalls++;
        // a raster font has no outlines
        if ((p->fo.flFontType & FO_TYPE_RASTER) || g_failPath.count(wc)) return 0;
    }
    // The data from the previous request dies here, so a driver must finish with one glyph before
    // asking the same font for another. Requests refused above leave the old data in place.
    FreeSlot(p, FALSE);
    KVENG_GLYPHSLOT* ps = (KVENG_GLYPHSLOT*)calloc(1, sizeof(KVENG_GLYPHSLOT));
    if (!ps) return 0;
    ps->ppath = GlyphPath(p, hg);
    if (!ps->ppath) {
        free(ps);
        return 0;
    }
    p->pslot = ps;
    GLYPHDATA& gd = ps->gd;
    gd.hg = hg;
    POINTFIX adv = KvEngGlyphAdvance(p, hg);
    // The length of the advance vector is the same at every angle: (30,40) gives 50, in 28.4
    // units.
    double len = std::sqrt((double)adv.x * adv.x + (double)adv.y * adv.y);
    gd.fxD = RoundHalfAway(len);
    gd.fxA = 0;
    gd.fxAB = gd.fxD;
    LONG em = p->desc.lHeight;
    // The extents come from the face's ascender and descender, not from this glyph. At height 50
    // they are 640 and -160, or 40 dots above and 10 below the baseline.
    gd.fxInkTop = RoundHalfAway((double)KVFONT_ASCENDER * em * 16.0 / KVFONT_EM);
    gd.fxInkBottom = -RoundHalfAway((double)KVFONT_DESCENDER * em * 16.0 / KVFONT_EM);
    if (iMode == FO_GLYPHBITS) {
        ps->pgb = GlyphBits(ps->ppath, &gd.rclInk);
        if (!ps->pgb) {
            // The slot is already attached to the font, so this also gives back the path.
            FreeSlot(p, FALSE);
            return 0;
        }
        gd.gdf.pgb = ps->pgb;
    } else {
        RECTFX rfx;
        PATHOBJ_vGetBounds(&ps->ppath->po, &rfx);
        // Left and top round down, right and bottom round up, so the box covers partly touched
        // dots: 33 to 47 becomes 2 to 3.
        gd.rclInk = RECTL{rfx.xLeft >> 4, rfx.yTop >> 4, (rfx.xRight + 15) >> 4, (rfx.yBottom + 15) >> 4};
        gd.gdf.ppo = &ps->ppath->po;
    }
    *ppvGlyph = &gd;
    return 1;
}

XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo)
{
    KVENG_FONT* p = AsFont(pfo);
    return p ? &p->pxf->xo : nullptr;
}

IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo)
{
    KVENG_FONT* p = AsFont(pfo);
    return p ? p->pifi : nullptr;
}

// ---------------------------------------------------------------- string objects

void STROBJ_vEnumStart(STROBJ* pstro)
{
    KVENG_STROBJ* p = (KVENG_STROBJ*)pstro;
    if (p && g_strings.count(p)) p->iEnum = 0;
}

BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos)
{
    KVENG_STROBJ* p = (KVENG_STROBJ*)pstro;
    // Both results are cleared before the checks, so a refused call leaves no stale positions
    // behind.
    if (pc) *pc = 0;
    if (ppgpos) *ppgpos = nullptr;
    if (!p || !g_strings.count(p) || !pc || !ppgpos) return FALSE;
    ULONG left = p->so.cGlyphs > p->iEnum ? p->so.cGlyphs - p->iEnum : 0;
    // With 5 glyphs in batches of 2 the calls give 2, 2 and 1 glyphs and return TRUE, TRUE, FALSE.
    // The last batch arrives together with FALSE, so the caller must use it before stopping.
    // Without a batch size everything comes at once.
    ULONG c = p->cBatch && p->cBatch < left ? p->cBatch : left;
    *pc = c;
    *ppgpos = c ? p->agp + p->iEnum : nullptr;
    p->iEnum += c;
    return p->iEnum < p->so.cGlyphs;
}

// ---------------------------------------------------------------- the text call

STROBJ* KvEngCreateString(KVENG_FONT* pfont, const WCHAR* pwsz, ULONG cwc, LONG x, LONG y)
{
    if (!AsFont((FONTOBJ*)pfont) || !pwsz || cwc == 0 || cwc > KVENG_TEXT_MAX) return nullptr;
    KVENG_STROBJ* p = (KVENG_STROBJ*)calloc(1, sizeof(KVENG_STROBJ));
    if (!p) return nullptr;
    p->pwsz = (WCHAR*)calloc(cwc + 1, sizeof(WCHAR));
    p->agp = (GLYPHPOS*)calloc(cwc, sizeof(GLYPHPOS));
    if (!p->pwsz || !p->agp) {
        free(p->pwsz);
        free(p->agp);
        free(p);
        return nullptr;
    }
    p->tag = KVENG_TAG_STROBJ;
    std::memcpy(p->pwsz, pwsz, cwc * sizeof(WCHAR));
    p->cBatch = g_cBatch;

    // Glyph origins follow the advances from the start point; the background
    // box holds every glyph's cell from the ascender to the descender line.
    const XFORML& m = pfont->pxf->m;
    // The pen keeps its fractions between glyphs, so rounding errors do not add up along the
    // string.
    LONGLONG fx = (LONGLONG)x * 16, fy = (LONGLONG)y * 16;  // pen position, 28.4
    BOOL bAny = FALSE;
    RECTL box = {0, 0, 0, 0};
    for (ULONG i = 0; i < cwc; i++) {
        HGLYPH hg = KvEngGlyphOf(pwsz[i]);
        GLYPHPOS& gp = p->agp[i];
        gp.hg = hg;
        gp.pgdf = nullptr;
        // Rounded to the nearest dot: from 0, advances of 10.5 dots (168) place the origins at 0,
        // 11 and 21.
        gp.ptl.x = (LONG)((fx + 8) >> 4);
        gp.ptl.y = (LONG)((fy + 8) >> 4);
        double adv = g_aFaceGlyphs[hg].sAdvance;
        static const LONG av[2] = {KVFONT_ASCENDER, -KVFONT_DESCENDER};
        // All four corners of the cell are added, because under rotation any of them may be the
        // outermost.
        for (LONG v : av)
            for (int k = 0; k < 2; k++) {
                double u = k ? adv : 0.0;
                AddToBox(&box, &bAny, RoundHalfAway(fx / 16.0 + u * m.eM11 + v * m.eM21),
                         RoundHalfAway(fy / 16.0 + u * m.eM12 + v * m.eM22));
            }
        POINTFIX d = KvEngGlyphAdvance(pfont, hg);
        fx += d.x;
        fy += d.y;
    }
    // The inclusive box becomes one with exclusive right and bottom edges.
    box.right++;
    box.bottom++;
    p->so.cGlyphs = cwc;
    p->so.flAccel = SO_FLAG_DEFAULT_PLACEMENT | (pfont->desc.lAngle == 0 ? SO_HORIZONTAL : 0);
    p->so.rclBkGround = box;
    p->so.pwszOrg = p->pwsz;
    // A null pgp tells the driver that it has to fetch the positions through STROBJ_bEnum.
    p->so.pgp = p->cBatch ? nullptr : p->agp;
    g_strings.insert(p);
    return &p->so;
}

void KvEngDeleteString(STROBJ* pstro)
{
    KVENG_STROBJ* p = (KVENG_STROBJ*)pstro;
    if (p && g_strings.count(p)) FreeString(p);
}

BOOL KvEngTextOut(KVENG_DEVICE* pdev, KVENG_FONT* pfont, const WCHAR* pwsz, ULONG cwc, LONG x, LONG y,
                  KVENG_CLIP* pclip, KVENG_BRUSH* pbrFore, KVENG_BRUSH* pbrOpaque, MIX mix)
{
    // Creating the string also checks the font and the text length, so the font retained below is
    // known to be live.
    STROBJ* pstro = KvEngCreateString(pfont, pwsz, cwc, x, y);
    if (!pstro) return FALSE;
    TEXTCALL* pt = (TEXTCALL*)calloc(1, sizeof(TEXTCALL));
    if (!pt) {
        KvEngDeleteString(pstro);
        return FALSE;
    }
    pt->pstr = (KVENG_STROBJ*)pstro;
    pt->pfont = KvEngRetainFont(pfont);
    pt->pbrFore = KvEngRetainBrush(pbrFore);
    pt->pbrOpaque = KvEngRetainBrush(pbrOpaque);
    pt->mix = mix;
    return KvEngSubmitHosted(pdev, &s_textOps, pt, pclip);
}

void KvEngTextSetBatch(ULONG c) { g_cBatch = c; }

void KvEngTextFailGlyph(ULONG iMode, WCHAR wc)
{
    if (iMode == FO_GLYPHBITS) g_failBits.insert(wc);
    if (iMode == FO_PATHOBJ) g_failPath.insert(wc);
}

ULONG KvEngTextGlyphCalls(ULONG iMode) { return iMode == FO_GLYPHBITS ? g_cBitsCalls : g_cPathCalls; }
