// The character commands of the three command forms and their caches in the
// graphic state: size (HP-GL/2 "SI", binary 02, native "S"), direction
// ("DI", 03, "R"), slant ("SL", 08, "I") and the HP-GL/2 font selection of
// single-byte, two-byte and half-width katakana labels.
#include <cstdint>

#include "lib/family.h"
#include "render/cmdform.h"
#include "render/output.h"
#include "render/pdev.h"
#include "render/text.h"
#include "render/trig.h"

#define OP_CHAR_SIZE 0x02       // binary character size: height, width in 2 bytes each
#define OP_CHAR_DIRECTION 0x03  // binary direction: tenths of a degree x 10 in 3 bytes
#define OP_CHAR_SLANT 0x08      // binary slant in 2 bytes
#define BIN_DIRECTION_SCALE 10  // binary directions count hundredths of a degree
#define BIN_SIZE_MAX 32767      // largest two-byte size
#define DIRECTION_BYTES 3
#define SIZE_BYTES 2
#define SLANT_BYTES 2
#define TENTHS_HALF_TURN 1800  // tenths of a degree in pi radians
#define PERCENT 100

// Families whose HP-GL/2 standard font is 0 and whose single-byte width counts a third of the em.
static BOOL bNarrowFontFamily(ULONG family) { return family == FAMILY_PJL16 || IsPenless(family); }

// a clamped to the range of a 32-bit value.
static LONG Clamp32(int64_t a) { return a > INT32_MAX ? INT32_MAX : a < INT32_MIN ? INT32_MIN : (LONG)a; }

// HP-GL/2 "SI" size in hundredths of a centimetre of a length in dots: ((S x v x 254 / R) / 10 + 5) / 10.
static LONG SizeHundredths(int64_t S, int64_t v, int64_t R) { return Clamp32((S * v * 254 / R / 10 + 5) / 10); }

void ps_alphascale(PDEV* pdev, LONG w, LONG h, BOOL kanji)
{
    CGS* pcgs = &pdev->cgs;
    LONG form = CommandForm(pdev);
    if (form == CMDFORM_HPGL2) {
        int64_t S = pdev->RasterScale, R = pdev->lResolution > 0 ? pdev->lResolution : 1;
        LONG ch = SizeHundredths(S, h, R);
        LONG cw = (!kanji && bNarrowFontFamily(Family(pdev))) ? Clamp32((S * w * 508 / R / 10 / 3 + 5) / 10)
                                                              : SizeHundredths(S, w, R);
        if (pcgs->sizlChar.cx == cw && pcgs->sizlChar.cy == ch) return;
        pcgs->sizlChar.cx = cw;
        pcgs->sizlChar.cy = ch;
        psputs(pdev, "SI");
        psputfix001(pdev, 2, cw, ch);
        psputs(pdev, ";");
        return;
    }
    if (kanji) {
        if (h >= w)
            h = (LONG)((int64_t)h * TEXT_KANJI_SHRINK_PCT / PERCENT);
        else
            w = (LONG)((int64_t)w * TEXT_KANJI_SHRINK_PCT / PERCENT);
    }
    if (form == CMDFORM_BINARY) {
        int64_t hs = (int64_t)h * pdev->RasterScale / PERCENT, ws = (int64_t)w * pdev->RasterScale / PERCENT;
        LONG h2 = (LONG)(hs > BIN_SIZE_MAX ? BIN_SIZE_MAX : hs < -BIN_SIZE_MAX ? -BIN_SIZE_MAX : hs);
        LONG w2 = (LONG)(ws > BIN_SIZE_MAX ? BIN_SIZE_MAX : ws < -BIN_SIZE_MAX ? -BIN_SIZE_MAX : ws);
        if (pcgs->sizlChar.cx == w2 && pcgs->sizlChar.cy == h2) return;
        pcgs->sizlChar.cx = w2;
        pcgs->sizlChar.cy = h2;
        BYTE ab[1 + 2 * SIZE_BYTES];
        ab[0] = OP_CHAR_SIZE;
        PutData(h2, ab + 1, SIZE_BYTES);
        PutData(w2, ab + 1 + SIZE_BYTES, SIZE_BYTES);
        pswrite(pdev, ab, sizeof ab);
        return;
    }
    if (pcgs->sizlChar.cx == w && pcgs->sizlChar.cy == h) return;
    pcgs->sizlChar.cx = w;
    pcgs->sizlChar.cy = h;
    LONG v[2] = {h, w};
    if (Family(pdev) == FAMILY_COORD5080) ScalingCoord(pdev, v, 2);
    psputs(pdev, "S");
    psputint(pdev, 2, v[0], v[1]);
}

void ps_alpharotate(PDEV* pdev, LONG tenths)
{
    CGS* pcgs = &pdev->cgs;
    if (pcgs->lDirection == tenths) return;
    pcgs->lDirection = tenths;
    switch (CommandForm(pdev)) {
    case CMDFORM_HPGL2: {
        // the angle in radians: tenths x pi / 1800
        FLOATOBJ a, pi = kv_pi();
        FLOATOBJ_SetLong(&a, tenths);
        FLOATOBJ_Mul(&a, &pi);
        FLOATOBJ_DivLong(&a, TENTHS_HALF_TURN);
        FLOATOBJ c = kv_cos(a), s = kv_sin(a);
        FLOATOBJ_MulLong(&c, PERCENT);
        FLOATOBJ_MulLong(&s, PERCENT);
        psputs(pdev, "DI");
        psputint(pdev, 2, FLOATOBJ_GetLong(&c), FLOATOBJ_GetLong(&s));
        break;
    }
    case CMDFORM_BINARY: {
        BYTE ab[1 + DIRECTION_BYTES];
        ab[0] = OP_CHAR_DIRECTION;
        PutData(Clamp32((int64_t)tenths * BIN_DIRECTION_SCALE), ab + 1, DIRECTION_BYTES);
        pswrite(pdev, ab, sizeof ab);
        break;
    }
    default:
        psputs(pdev, "R");
        psputint(pdev, 1, tenths);
        break;
    }
}

void ps_alphaitalic(PDEV* pdev, BOOL on)
{
    CGS* pcgs = &pdev->cgs;
    LONG slant = on ? TEXT_SLANT_ON : 0;
    if (pcgs->lSlant == slant) return;
    pcgs->lSlant = slant;
    switch (CommandForm(pdev)) {
    case CMDFORM_HPGL2:
        psputs(pdev, on ? "SL0.21" : "SL0");
        break;
    case CMDFORM_BINARY: {
        BYTE ab[1 + SLANT_BYTES];
        ab[0] = OP_CHAR_SLANT;
        PutData(slant, ab + 1, SLANT_BYTES);
        pswrite(pdev, ab, sizeof ab);
        break;
    }
    default:
        psputs(pdev, "I");
        psputint(pdev, 1, slant);
        break;
    }
}

void ps_selectfont(PDEV* pdev, LONG kind)
{
    CGS* pcgs = &pdev->cgs;
    LONG state = (pcgs->flDraw & FLDRAW_FONT_ALT)  ? TEXTFONT_ALTERNATE
                 : (pcgs->flDraw & FLDRAW_FONT_43) ? TEXTFONT_KANA
                                                   : TEXTFONT_STANDARD;
    if (kind == state) return;
    switch (kind) {
    case TEXTFONT_ALTERNATE:
        psputs(pdev, "SALM1");
        break;
    case TEXTFONT_KANA:
        psputs(pdev, "SD1,43SSLM0");
        break;
    case TEXTFONT_STANDARD:
        psputs(pdev, bNarrowFontFamily(Family(pdev)) ? "SD1,0SSLM0" : "SD1,11SSLM0");
        break;
    default:
        return;
    }
    pcgs->flDraw &= ~(FLDRAW_FONT_ALT | FLDRAW_FONT_43);
    if (kind == TEXTFONT_ALTERNATE) pcgs->flDraw |= FLDRAW_FONT_ALT;
    if (kind == TEXTFONT_KANA) pcgs->flDraw |= FLDRAW_FONT_43;
}
