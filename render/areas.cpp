// Areas, hatching and fills in the three command forms: hatch state, polygon
// mode (HP-GL/2 PM/FT/FP, binary o0/o1/o2, native %30-%43), the native
// hatch-fill command, rectangles, and the fill patterns (RF, %50).
#include "render/areas.h"

#include <cstring>

#include "lib/units.h"
#include "render/devbrush.h"
#include "render/clipcmd.h"
#include "render/cmdform.h"
#include "render/moves.h"
#include "render/opcodes.h"
#include "render/output.h"
#include "render/pdev.h"

// Turns polygons, rectangles and fill patterns into HP-GL/2, binary or native text commands,
// whichever CommandForm reports. ps_sethatching first puts angle, spacing and pass count into the
// shared state pdev->cgs; ps_box, ps_fill and ps_defsolidarea then read them while writing.
// Devices using the solid area form get a polygon that is opened, traced and ended with its fill,
// while others get a hatch-fill command followed by the vertices. Pattern definitions are
// remembered in cgs, so an unchanged one is not sent again.
#define AREA_ANGLE_STEPS 10      // binary angles are tenths x 10
#define BINARY_PATTERN_SPACE 16  // binary pattern-fill spacing, x S / 100
#define BINARY_PATTERN_ANGLE 3000
#define TEXT_PATTERN_ANGLE 300  // native pattern fill "%42,d,300,"
#define SOLID_SPACE_LESS 5      // native solid fill: spacing less 5
#define USERHATCH_SIZE 16
// Each value takes two characters, a comma and a digit, so the buffer is twice this size.
#define RF_CHUNK 64  // RF values formatted per write

// Hatch styles of brushes: kind, angles (tenths of a degree), spacings (0.01 mm), passes. The
// one-pass styles give no second pass: it keeps the reset values (angle 0, spacing 1000), which a
// later sub-area of the same fill starts with.
struct HATCHSTYLE {
    LONG iHatch, lAngle, lSpace, lAngle2, lSpace2, cPass;
};
// Indexed by the brush's iHatchSlot. Slots 4 and 5 are the crosses, the entries with a real second
// direction.
static const HATCHSTYLE s_aHatch[HATCH_SOLID] = {
    {0, 0, 300, 0, HATCH_SPACE_RESET, 1},
    {1, 900, 300, 0, HATCH_SPACE_RESET, 1},
    {2, 1350, 210, 0, HATCH_SPACE_RESET, 1},
    {3, 450, 210, 0, HATCH_SPACE_RESET, 1},
    {4, 0, 300, 900, 300, 2},
    {5, 450, 210, 1350, 210, 2},
};

// Hatch spacings and pen widths are 0.01 mm: Dots01 of them gives tenths of a dot.

static inline void ForgetPosition(PDEV* pdev) { pdev->cgs.ptlCur.x = pdev->cgs.ptlCur.y = CGS_UNKNOWN_POS; }

// Resets everything first, so a call without a rectangle leaves the plain solid state. With one,
// the hatch runs along the longer side and its spacing is ten times the shorter: 200 x 50 gives
// angle 0 and spacing 500, 50 x 200 gives angle 900 and spacing 500, or 490 on a penless family. A
// brush hatch then replaces these values.
void ps_sethatching(PDEV* pdev, const RECTL* prect, const DEVBRUSH* pbrush, BOOL use_hatch)
{
    CGS* pcgs = &pdev->cgs;
    pcgs->cHatchPass = 1;
    pcgs->lHatchAngle = pcgs->lHatchAngle2 = 0;
    pcgs->lHatchSpace = pcgs->lHatchSpace2 = HATCH_SPACE_RESET;
    pcgs->iHatch = HATCH_SOLID;
    if (!prect) return;
    int64_t w = (int64_t)prect->right - prect->left, h = (int64_t)prect->bottom - prect->top;
    int64_t space;
    if (w >= h) {
        pcgs->lHatchAngle = 0;
        space = h * 10;
    } else {
        pcgs->lHatchAngle = 900;
        space = IsPenless(Family(pdev)) ? w * 10 - 10 : w * 10;
    }
    // Catches empty or reversed rectangles, and a penless width of 1, where 1 * 10 - 10 is 0.
    if (space < 1) space = 10;
    if (space > INT32_MAX) space = INT32_MAX;
    pcgs->lHatchSpace = (LONG)space;
    // Set before the brush hatch is applied, so lWidth keeps the box spacing even when lHatchSpace
    // is replaced below.
    if (CommandForm(pdev) != CMDFORM_HPGL2) pcgs->lWidth = (LONG)space;
    // Slots from HATCH_SOLID up have no table entry and keep the box hatch.
    if (!use_hatch || !pbrush || pbrush->iHatchSlot >= HATCH_SOLID) return;
    const HATCHSTYLE* ph = &s_aHatch[pbrush->iHatchSlot];
    pcgs->iHatch = ph->iHatch;
    pcgs->lHatchAngle = ph->lAngle;
    pcgs->lHatchSpace = ph->lSpace;
    pcgs->lHatchAngle2 = ph->lAngle2;
    pcgs->lHatchSpace2 = ph->lSpace2;
    // In the solid area form the polygon's end command carries both directions of a cross, so a
    // second pass would draw it twice.
    pcgs->cHatchPass = UsesSolidAreaForm(pdev) ? 1 : ph->cPass;
}

void ps_areaonmove(PDEV* pdev, const POINTL* ppt)
{
    if (CommandForm(pdev) != CMDFORM_HPGL2) return;
    LONG Wp = PrintableWidthDots(pdev), Hp = pdev->cgs.lDevHeight;
    POINTL pt = *ppt;
    if (pt.x < 0) pt.x = 0;
    if (pt.x > Wp) pt.x = Wp;
    if (pt.y < 0) pt.y = 0;
    if (pt.y > Hp) pt.y = Hp;
    ps_moveto(pdev, &pt);
}

// Binary spacing operand: d / 10 x S / 100, at least 1.
static LONG BinarySpace(const PDEV* pdev, LONG d)
{
    // The division by 10 comes first and drops the fraction: d = 59 at RasterScale 200 gives 5 *
    // 200 / 100 = 10.
    int64_t v = (int64_t)(d / 10) * pdev->RasterScale / 100;
    return v < 1 ? 1 : (LONG)v;
}

// The spacing of a solid fill: resolution x the smaller of the pen width and the hatch spacing / 254.
static LONG SolidSpace(const PDEV* pdev)
{
    const CGS* pcgs = &pdev->cgs;
    // Taking the smaller value keeps neighbouring lines no farther apart than lWidthSent.
    return (LONG)Dots01(pcgs->lWidthSent < pcgs->lHatchSpace ? pcgs->lWidthSent : pcgs->lHatchSpace, pdev->lResolution);
}

// HP-GL/2 end of a polygon with its fill type.
static void EndAreaHpgl(PDEV* pdev, LONG kind, BOOL winding)
{
    // An explicit solid end wins over a hatch, and a hatch over a pattern. The binary and text
    // ends differ: there the pattern flag is tested first.
    CGS* pcgs = &pdev->cgs;
    BOOL bPenless = IsPenless(Family(pdev));
    psputs(pdev, "PM2;");
    if (kind == AREA_END_SOLID) {
        // Penless families also get EP, which draws the polygon's edge after the fill.
        psputs(pdev, bPenless ? "FT;FP;EP;" : "FT;FP;");
    } else if (pcgs->iHatch >= 0 && pcgs->iHatch < HATCH_SOLID) {
        // FT4 is the cross-hatch type and draws both directions itself, so the second angle and
        // spacing are not sent.
        psputs(pdev, (pcgs->iHatch == 4 || pcgs->iHatch == 5) ? "FT4," : "FT3,");
        // Slot 2, with spacing 210 and angle 1350 in tenths of a degree, sends 21 and 135.
        psputint(pdev, 2, pcgs->lHatchSpace / 10, pcgs->lHatchAngle / 10);
        // FP1 fills by the nonzero winding rule, plain FP by even-odd.
        psputs(pdev, winding ? ";FP1;" : ";FP;");
    } else if (pcgs->flDraw & CGS_FLDRAW_PATTERN) {
        // Refers to pattern 2, the index that ps_setpattern and ps_setuserhatch define with RF2,
        // so the definition must have gone out before.
        psputs(pdev, winding ? "FT11,2;FP1;" : "FT11,2;FP;");
    } else {
        psputs(pdev, winding ? "FT;FP1;" : "FT;FP;");
        if (bPenless) psputs(pdev, "EP;");
    }
}

// Binary end of a polygon: 6F 32 6F, then 'B' or 'C' with spacing and angle (a second group for crosses).
static void EndAreaBinary(PDEV* pdev, LONG kind)
{
    CGS* pcgs = &pdev->cgs;
    // The longest case is a cross: 3 bytes of prefix, 6 for the first group and 7 for the second,
    // 16 in all.
    BYTE ab[3 + 2 * (2 + 2 + 3)];
    BYTE* pb = ab;
    *pb++ = OP_AREA;
    *pb++ = '2';
    *pb++ = OP_AREA;
    // ps_setpattern writes nothing in binary form, so a pattern brush is rendered as a hatch of
    // fixed angle and spacing: 16 * 200 / 100 = 32 at RasterScale 200.
    if (pcgs->flDraw & CGS_FLDRAW_PATTERN) {
        *pb++ = 'B';
        int64_t sp = (int64_t)BINARY_PATTERN_SPACE * pdev->RasterScale / 100;
        pb += PutData(sp < 1 ? 1 : (LONG)sp, pb, 2);
        pb += PutData(BINARY_PATTERN_ANGLE, pb, 3);
    } else {
        BOOL bSolid = kind == AREA_END_SOLID || pcgs->iHatch == HATCH_SOLID;
        *pb++ = bSolid ? 'C' : 'B';
        LONG d = pcgs->iHatch == HATCH_SOLID ? SolidSpace(pdev) : (LONG)Dots01(pcgs->lHatchSpace, pdev->lResolution);
        pb += PutData(BinarySpace(pdev, d), pb, 2);
        // Angles are held in tenths of a degree and sent ten times finer: 1350 goes out as 13500.
        pb += PutData(pcgs->lHatchAngle * AREA_ANGLE_STEPS, pb, 3);
        if (pcgs->iHatch == 4 || pcgs->iHatch == 5) {
            *pb++ = OP_AREA;
            *pb++ = 'B';
            pb += PutData(BinarySpace(pdev, (LONG)Dots01(pcgs->lHatchSpace2, pdev->lResolution)), pb, 2);
            pb += PutData(pcgs->lHatchAngle2 * AREA_ANGLE_STEPS, pb, 3);
        }
    }
    pswrite(pdev, ab, (ULONG)(pb - ab));
}

// Native text spacing of a fill, in the device's units (family 5: 1/5080 inch).
static LONG TextSpace(PDEV* pdev, LONG d)
{
    if (Family(pdev) == FAMILY_COORD5080) ScalingCoord(pdev, &d, 1);
    return d;
}

// Native text end of a polygon: "%32," then "%42,d,a," / "%43,d,a," (a second "%42," for crosses).
static void EndAreaText(PDEV* pdev, LONG kind)
{
    CGS* pcgs = &pdev->cgs;
    ULONG family = Family(pdev);
    psputs(pdev, "%32,");
    // A pattern fill is complete here; the early return keeps the hatch groups below from being
    // added.
    if (pcgs->flDraw & CGS_FLDRAW_PATTERN) {
        if (family == FAMILY_PENLESS_SO) {
            psputs(pdev, "%42,0,2,");
        } else {
            psputs(pdev, "%42,");
            // The fixed spacing of 100, which is 1 mm, becomes tenths of a dot before family
            // scaling.
            psputfix01(pdev, 1, TextSpace(pdev, (LONG)Dots01(100, pdev->lResolution)));
            psputint(pdev, 1, TEXT_PATTERN_ANGLE);
        }
        return;
    }
    BOOL bSolid = kind == AREA_END_SOLID || pcgs->iHatch == HATCH_SOLID;
    LONG d;
    if (pcgs->iHatch >= 0 && pcgs->iHatch < HATCH_SOLID) {
        d = (LONG)Dots01(pcgs->lHatchSpace, pdev->lResolution);
    } else if (family == FAMILY_PENLESS_SO) {
        d = 0;
    } else {
        // Tightens a solid fill by half a dot: 60 tenths become 55. A very narrow pen with 3
        // tenths would give -2 and gets 1 instead.
        d = SolidSpace(pdev) - SOLID_SPACE_LESS;
        if (d < 0) d = 1;
    }
    psputs(pdev, bSolid ? "%43," : "%42,");
    psputfix01(pdev, 1, TextSpace(pdev, d));
    psputint(pdev, 1, pcgs->lHatchAngle);
    if (pcgs->iHatch == 4 || pcgs->iHatch == 5) {
        psputs(pdev, "%42,");
        psputfix01(pdev, 1, TextSpace(pdev, (LONG)Dots01(pcgs->lHatchSpace2, pdev->lResolution)));
        psputint(pdev, 1, pcgs->lHatchAngle2);
    }
}

// Expected order is AREA_START, the vertices drawn by the caller, AREA_NEXT for each further
// sub-polygon, then one of the end kinds. The point is read for the first two kinds only, and
// winding has an effect only in the HP-GL/2 end.
void ps_defsolidarea(PDEV* pdev, const POINTL* ppt, LONG kind, BOOL winding)
{
    LONG form = CommandForm(pdev);
    if (kind == AREA_START || kind == AREA_NEXT) {
        if (form == CMDFORM_HPGL2) {
            if (kind == AREA_START) {
                // The move must precede PM0, because HP-GL/2 takes the pen position at that moment
                // as the polygon's first vertex.
                ps_areaonmove(pdev, ppt);
                psputs(pdev, "PM0;");
            } else {
                psputs(pdev, "PM1;");
            }
            ps_clipmoveto(pdev, ppt);
            return;
        }
        if (form == CMDFORM_BINARY) {
            BYTE ab[2] = {OP_AREA, (BYTE)(kind == AREA_START ? '0' : '1')};
            pswrite(pdev, ab, sizeof ab);
        } else {
            psputs(pdev, kind == AREA_START ? "%30," : "%31,");
        }
        // The polygon's first point always follows its command, even where the pen already is.
        ForgetPosition(pdev);
        ps_moveto(pdev, ppt);
        return;
    }
    if (form == CMDFORM_HPGL2)
        EndAreaHpgl(pdev, kind, winding);
    else if (form == CMDFORM_BINARY)
        EndAreaBinary(pdev, kind);
    else
        EndAreaText(pdev, kind);
    // After a fill the tracked position can no longer be relied on; marking it unknown keeps the
    // next move from being left out as redundant.
    ForgetPosition(pdev);
}

// Writes only the opening and the first vertex. The caller sends the other vertices and the ending
// that matches the form: AREA_END for the solid area form, ps_term otherwise, as ps_box does.
void ps_fill(PDEV* pdev, const POINTL* ppt)
{
    CGS* pcgs = &pdev->cgs;
    if (UsesSolidAreaForm(pdev)) {
        // With the open flag set, the point starts another sub-polygon of the same area instead of
        // a new one.
        ps_defsolidarea(pdev, ppt, (pcgs->flDraw & CGS_FLDRAW_AREA_OPEN) ? AREA_NEXT : AREA_START, FALSE);
        pcgs->ptlCur = *ppt;
        return;
    }
    LONG d = (LONG)Dots01(pcgs->lHatchSpace, pdev->lResolution);
    // A solid fill follows the pen when that is the narrower: width 35 against spacing 1000 uses
    // 35.
    if (pcgs->iHatch == HATCH_SOLID && pcgs->lWidthSent <= pcgs->lHatchSpace)
        d = (LONG)Dots01(pcgs->lWidthSent, pdev->lResolution);
    LONG a = pcgs->lHatchAngle;
    // Moves the second direction into first place for the next call, which is how the second pass
    // of a cross gets its angle: slot 4 sends 0, then 900. The current values must be read into d
    // and a before this.
    pcgs->lHatchSpace = pcgs->lHatchSpace2;
    pcgs->lHatchAngle = pcgs->lHatchAngle2;
    LONG X, Y;
    DeviceCoord(pdev, ppt->x, ppt->y, &X, &Y);
    if (CommandForm(pdev) == CMDFORM_BINARY) {
        BYTE ab[3 + 2 + 3 + 6];
        BYTE* pb = ab;
        *pb++ = OP_AREA;
        *pb++ = pcgs->iHatch == HATCH_SOLID ? 0x03 : 0x02;
        *pb++ = 0x00;
        pb += PutData(BinarySpace(pdev, d), pb, 2);
        pb += PutData(a * AREA_ANGLE_STEPS, pb, 3);
        pb += PutData(BinaryScale(pdev, X), pb, 3);
        pb += PutData(BinaryScale(pdev, Y), pb, 3);
        pswrite(pdev, ab, (ULONG)(pb - ab));
    } else {
        psputs(pdev, pcgs->iHatch == HATCH_SOLID ? "%23," : "%22,");
        LONG v[3] = {d, X, Y};
        // The spacing and both coordinates are lengths and scale together; the angle is left out
        // of the array for that reason.
        if (Family(pdev) == FAMILY_COORD5080) ScalingCoord(pdev, v, 3);
        psputfix01(pdev, 1, v[0]);
        psputint(pdev, 3, a, v[1], v[2]);
    }
    pcgs->ptlCur = *ppt;
}

BOOL ps_box(PDEV* pdev, const RECTL* prect, BOOL fill)
{
    CGS* pcgs = &pdev->cgs;
    // Makes the rectangle begin its own polygon with AREA_START rather than continue an open one.
    pcgs->flDraw &= ~CGS_FLDRAW_AREA_OPEN;
    // Corners may come in either order: left 30 and right 10 give x0 = 10 and w = 20.
    LONG x0 = prect->left < prect->right ? prect->left : prect->right;
    LONG y0 = prect->top < prect->bottom ? prect->top : prect->bottom;
    int64_t w64 = (int64_t)prect->right - prect->left, h64 = (int64_t)prect->bottom - prect->top;
    LONG w = (LONG)(w64 < 0 ? -w64 : w64), h = (LONG)(h64 < 0 ? -h64 : h64);
    // The rectangle is inclusive, so a side of 0 still covers one dot. It is drawn as a single
    // line, whatever fill says: left = right = 10, top 0, bottom 50 gives (10,0) to (10,50).
    if (w < 1 || h < 1) {
        POINTL a = {x0, y0}, b = {x0 + w, y0 + h};
        ps_clipmoveto(pdev, &a);
        ps_cliplineto(pdev, &b);
        return TRUE;
    }
    // Runs from the bottom left corner to bottom right, top right and top left; each branch
    // repeats P0 to close the outline.
    const POINTL P0 = {x0, y0 + h}, P1 = {x0 + w, y0 + h}, P2 = {x0 + w, y0}, P3 = {x0, y0};
    BOOL bSolidForm = UsesSolidAreaForm(pdev);
    // A cross needs two passes outside the solid area form; ps_fill switches to the second
    // direction after the first.
    for (LONG pass = 0; pass < pcgs->cHatchPass; pass++) {
        if (!fill) {
            ps_clipmoveto(pdev, &P0);
            ps_cliplineto(pdev, &P1);
            ps_cliplineto(pdev, &P2);
            ps_cliplineto(pdev, &P3);
            ps_cliplineto(pdev, &P0);
        } else if (!bSolidForm) {
            ps_fill(pdev, &P0);
            ps_point(pdev, &P1);
            ps_point(pdev, &P2);
            ps_point(pdev, &P3);
            ps_point(pdev, &P0);
            ps_term(pdev, FALSE);
            // Needed here because ps_fill recorded P0 as the position; the solid area branch gets
            // the same from ps_defsolidarea.
            ForgetPosition(pdev);
        } else {
            ps_fill(pdev, &P0);
            ps_lineto(pdev, &P1);
            ps_lineto(pdev, &P2);
            ps_lineto(pdev, &P3);
            ps_lineto(pdev, &P0);
            ps_defsolidarea(pdev, &P0, AREA_END, FALSE);
        }
    }
    return TRUE;
}

// Writes RF values ",1"/",0" for n bits of the bytes, most significant first; bSetIsOne picks the sense.
static void PutRfBits(PDEV* pdev, const BYTE* pb, LONG nBytes, LONG nBitsPerByte, BOOL bSetIsOne)
{
    // An 8 x 8 pattern fills the buffer exactly once, and a 16 x 16 one four times. The byte 0xA0
    // gives ,1,0,1,0,0,0,0,0 when bSetIsOne is TRUE.
    char buf[RF_CHUNK * 2];
    LONG n = 0;
    for (LONG i = 0; i < nBytes; i++) {
        for (LONG bit = 0; bit < nBitsPerByte; bit++) {
            BOOL set = (pb[i] >> (7 - bit)) & 1;
            buf[n++] = ',';
            // Compares two BOOLs directly, so bSetIsOne must be exactly 0 or 1.
            buf[n++] = (set == bSetIsOne) ? '1' : '0';
            if (n == (LONG)sizeof buf) {
                pswrite(pdev, buf, (ULONG)n);
                n = 0;
            }
        }
    }
    if (n) pswrite(pdev, buf, (ULONG)n);
}

// TRUE when the fill-pattern cache holds this kind, these bytes and the current colours.
static BOOL bPatternCached(const PDEV* pdev, BOOL bUser, const BYTE* pb, size_t cb)
{
    const CGS* pcgs = &pdev->cgs;
    // Both kinds are defined under the same RF index, so the bytes cached for the other kind no
    // longer describe what the device holds.
    if (((pcgs->flDraw & FLDRAW_RF_USERHATCH) != 0) != (bUser != 0)) return FALSE;
    // A change of either colour forces a new definition even when the bytes match.
    if (pcgs->ulColor != pcgs->ulPatColor || pcgs->ulBkColor != pcgs->ulPatBkColor) return FALSE;
    return std::memcmp(bUser ? pcgs->abUserHatch : pcgs->abPattern, pb, cb) == 0;
}

// Records the fill pattern last defined.
static void CachePattern(PDEV* pdev, BOOL bUser, const BYTE* pb, size_t cb)
{
    // Called after the definition is written, so that the cache mirrors what was last sent.
    CGS* pcgs = &pdev->cgs;
    std::memcpy(bUser ? pcgs->abUserHatch : pcgs->abPattern, pb, cb);
    if (bUser)
        pcgs->flDraw |= FLDRAW_RF_USERHATCH;
    else
        pcgs->flDraw &= ~FLDRAW_RF_USERHATCH;
    pcgs->ulPatColor = pcgs->ulColor;
    pcgs->ulPatBkColor = pcgs->ulBkColor;
}

void ps_setpattern(PDEV* pdev, const BYTE* pbrushbits)
{
    LONG form = CommandForm(pdev);
    if (form == CMDFORM_BINARY) return;
    BYTE rows[PATTERN_ROWS];
    // Only the first byte of each row holds pixels; the rest is skipped.
    for (LONG r = 0; r < PATTERN_ROWS; r++) rows[r] = pbrushbits[r * PATTERN_ROW_BYTES];
    if (bPatternCached(pdev, FALSE, rows, sizeof rows)) return;
    if (form == CMDFORM_HPGL2) {
        psputs(pdev, "RF2,8,8");
        // FALSE inverts the sense, so a set pixel is written as 0; the text form does the same
        // with ~rows.
        PutRfBits(pdev, rows, PATTERN_ROWS, 8, FALSE);
        psputs(pdev, ";");
    } else {
        psputs(pdev, "%50,2,16,16,");
        char buf[PATTERN_ROWS * 2 * 8 + 1];
        // The 8 x 8 pattern is doubled to 16 x 16: each row byte is listed twice across, and the
        // whole set of rows is sent twice.
        for (LONG rep = 0; rep < 2; rep++) {
            char* pc = buf;
            for (LONG r = 0; r < PATTERN_ROWS; r++) {
                // The cast drops the bits that ~ sets above the byte: 0x0F becomes 240, not -16.
                LONG v[2] = {(BYTE)~rows[r], (BYTE)~rows[r]};
                pc = PutNumberList(pdev, pc, v, 2);
            }
            pswrite(pdev, buf, (ULONG)(pc - buf));
        }
        psputs(pdev, "%51,");
    }
    CachePattern(pdev, FALSE, rows, sizeof rows);
}

void ps_setuserhatch(PDEV* pdev, const BYTE* pattern)
{
    if (CommandForm(pdev) != CMDFORM_HPGL2) return;
    if (bPatternCached(pdev, TRUE, pattern, HATCH_PATTERN_BYTES)) return;
    psputs(pdev, "RF2,16,16");
    // Set bits go out as 1, the opposite of ps_setpattern.
    PutRfBits(pdev, pattern, HATCH_PATTERN_BYTES, 8, TRUE);
    psputs(pdev, ";");
    CachePattern(pdev, TRUE, pattern, HATCH_PATTERN_BYTES);
}
