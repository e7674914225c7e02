// Shift-JIS device characters: half-width katakana and two-byte characters
// of a Shift-JIS font, the JIS code of a Shift-JIS code, and the turns a
// vertical font gives its characters by their rotation class (upright
// punctuation and brackets, commas and full stops turned back, the rest
// turned by 90 degrees), with the small offsets and size shrinks of the
// two-byte labels in each command form.
#include "lib/family.h"
#include "render/cmdform.h"
#include "render/lines.h"
#include "render/output.h"
#include "render/pdev.h"
#include "render/text.h"
#include "render/trig.h"

#define PERCENT 100
#define KANA_FIRST 0xA1
#define KANA_LAST 0xDF
#define SJIS_LEAD1_FIRST 0x81  // lead bytes 0x81-0x9F and 0xE0-0xFC
#define SJIS_LEAD1_LAST 0x9F
#define SJIS_LEAD2_FIRST 0xE0
#define SJIS_LEAD2_LAST 0xFC
#define SJIS_TRAIL_FIRST 0x40  // trail bytes 0x40-0x7E and 0x80-0xFC
#define SJIS_TRAIL_GAP 0x7F
#define SJIS_TRAIL_LAST 0xFC
#define JIS_FIRST 0x21  // each byte of a JIS X 0208 code lies in 0x21-0x7E
#define JIS_LAST 0x7E
#define OP_LABEL 0x04
#define LABEL_DOUBLE_BYTE 0x0B
#define LABEL_ONE_CHAR 0x01
#define HEX_DIGITS 4
#define TENTHS_HALF_TURN 1800
// Size shrinks of HP-GL/2 two-byte labels, percent.
#define PJL_TURNED_WIDTH_PCT 85
#define PJL_UPRIGHT_HEIGHT_PCT 85
#define UPRIGHT_WIDTH_PCT 94
#define UPRIGHT_HEIGHT_PCT 80
#define TURNED_WIDTH_PCT 80
#define TURNED_HEIGHT_PCT 94

// One range of Shift-JIS codes that a vertical font keeps upright.
struct CODERANGE {
    USHORT first, last;
};
static const CODERANGE s_aUpright[] = {
    {0x8150, 0x8151}, {0x815B, 0x815D}, {0x8160, 0x8164}, {0x8169, 0x817A}, {0x8181, 0x8181}, {0x81A8, 0x81AC},
};
static const CODERANGE s_turnBack = {0x8141, 0x8144};

BOOL _ismbbkana(UINT c) { return c >= KANA_FIRST && c <= KANA_LAST; }

UINT _mbcjmstojis(UINT c)
{
    UINT hi = (c >> 8) & 0xFF, lo = c & 0xFF;
    if (c > 0xFFFF) return 0;
    BOOL lead = (hi >= SJIS_LEAD1_FIRST && hi <= SJIS_LEAD1_LAST) || (hi >= SJIS_LEAD2_FIRST && hi <= SJIS_LEAD2_LAST);
    BOOL trail = lo >= SJIS_TRAIL_FIRST && lo <= SJIS_TRAIL_LAST && lo != SJIS_TRAIL_GAP;
    if (!lead || !trail) return 0;
    // two JIS rows share one lead byte; the trail byte tells which
    hi -= hi <= SJIS_LEAD1_LAST ? 0x71 : 0xB1;
    hi = hi * 2 + 1;
    if (lo > SJIS_TRAIL_GAP) lo--;
    if (lo >= 0x9E) {
        lo -= 0x7D;
        hi++;
    } else {
        lo -= 0x1F;
    }
    if (hi < JIS_FIRST || hi > JIS_LAST || lo < JIS_FIRST || lo > JIS_LAST) return 0;
    return (hi << 8) | lo;
}

LONG CheckDBCSRotate(UINT c)
{
    if (c >= s_turnBack.first && c <= s_turnBack.last) return DBCS_TURN_BACK;
    for (const CODERANGE& r : s_aUpright)
        if (c >= r.first && c <= r.last) return DBCS_UPRIGHT;
    return DBCS_TURN;
}

// Sine and cosine of an angle in tenths of a degree.
static void SinCosTenths(LONG tenths, FLOATOBJ* ps, FLOATOBJ* pc)
{
    FLOATOBJ a, pi = kv_pi();
    FLOATOBJ_SetLong(&a, tenths);
    FLOATOBJ_Mul(&a, &pi);
    FLOATOBJ_DivLong(&a, TENTHS_HALF_TURN);
    *ps = kv_sin(a);
    *pc = kv_cos(a);
}

// v x f, integer part.
static LONG lMulTrunc(LONG v, FLOATOBJ f)
{
    FLOATOBJ_MulLong(&f, v);
    return FLOATOBJ_GetLong(&f);
}

// v x f rounded half away from zero.
static LONG lMulRound(LONG v, FLOATOBJ f)
{
    FLOATOBJ_MulLong(&f, v);
    FLOATOBJ_AddFloat(&f, FLOATOBJ_LessThanLong(&f, 0) ? -0.5f : 0.5f);
    return FLOATOBJ_GetLong(&f);
}

static LONG Pct(LONG v, LONG pct) { return (LONG)((int64_t)v * pct / PERCENT); }

// The label of one two-byte character: move, direction, size, font, the JIS code and the double-byte ending.
static void SendDoubleByteChar(PDEV* pdev, const POINTL* ppt, LONG angle, LONG w, LONG h, UINT jis)
{
    static const BYTE abBinLabel[3] = {OP_LABEL, LABEL_DOUBLE_BYTE, LABEL_ONE_CHAR};
    ps_moveto(pdev, ppt);
    ps_alpharotate(pdev, angle);
    ps_alphascale(pdev, w, h, TRUE);
    BYTE ab[2] = {(BYTE)(jis >> 8), (BYTE)jis};
    switch (CommandForm(pdev)) {
    case CMDFORM_HPGL2:
        ps_selectfont(pdev, TEXTFONT_ALTERNATE);
        psputs(pdev, "LB");
        pswrite(pdev, ab, sizeof ab);
        break;
    case CMDFORM_BINARY:
        pswrite(pdev, abBinLabel, sizeof abBinLabel);
        pswrite(pdev, ab, sizeof ab);
        break;
    default: {
        static const char hex[] = "0123456789ABCDEF";
        char line[3 + HEX_DIGITS] = {'(', '&', 'H'};
        for (int k = 0; k < HEX_DIGITS; k++) line[3 + k] = hex[(jis >> (4 * (HEX_DIGITS - 1 - k))) & 0xF];
        pswrite(pdev, line, sizeof line);
        break;
    }
    }
    ps_term(pdev, TRUE);
}

BOOL DrawDeviceKanji(PDEV* pdev, ULONG count, GLYPHPOS* pgp, FONTOBJ* pfo, const WCHAR* pwsz, BOOL vertical,
                     BYTE charset)
{
    if (charset != SHIFTJIS_CHARSET) return FALSE;
    if (!pwsz) return TRUE;
    XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
    BOOL hpgl2 = CommandForm(pdev) == CMDFORM_HPGL2;
    BOOL pjl = IsPjlFamily(Family(pdev));
    for (ULONG i = 0; i < count; i++) {
        SIZEL size;
        LONG A, descent;
        BYTE ab[2];
        ULONG cb;
        if (!GetPointSize(pdev, pfo, &pgp[i], pxo, &size, &A, &descent)) continue;
        if (!bCharBytes(pdev, pwsz[i], ab, &cb)) continue;
        LONG w = size.cx, h = size.cy;
        POINTL pt = TextOrigin(pdev, &pgp[i]);
        FLOATOBJ sinA, cosA;
        SinCosTenths(A, &sinA, &cosA);
        // the characters sit a little lower, along the turned down direction
        if (pjl) {
            pt.x += lMulTrunc(Pct(w, TEXT_PJL_DROP_PCT), sinA);
            pt.y += lMulTrunc(Pct(h, TEXT_PJL_DROP_PCT), cosA);
        }
        if (cb == 2 && !hpgl2) {
            pt.x += lMulTrunc(Pct(w, TEXT_DBCS_DROP_PCT), sinA);
            pt.y += lMulTrunc(Pct(h, TEXT_DBCS_DROP_PCT), cosA);
        }
        if (cb == 1) {
            BOOL kana = _ismbbkana(ab[0]);
            if (!kana && ab[0] == (CommandForm(pdev) == CMDFORM_BINARY ? BIN_TERM : ETX)) continue;
            SendSingleByteChar(pdev, &pt, A, &size, ab[0], kana);
            continue;
        }
        UINT code = ((UINT)ab[0] << 8) | ab[1];
        UINT jis = _mbcjmstojis(code);
        if (jis == 0) continue;  // no 00 00 label
        LONG cls = vertical ? CheckDBCSRotate(code) : DBCS_UPRIGHT;
        LONG angle = A;
        if (cls == DBCS_TURN) {
            angle = A + TEXT_ANGLE_QUARTER;
            if (angle >= TEXT_ANGLE_FULL) angle -= TEXT_ANGLE_FULL;
            pt.x += lMulRound(w, cosA);
            pt.y -= lMulRound(w, sinA);
        } else if (cls == DBCS_TURN_BACK) {
            angle = A - TEXT_ANGLE_QUARTER;
            if (angle < 0) angle += TEXT_ANGLE_FULL;
            pt.x -= lMulRound(h, sinA);
            pt.y -= lMulRound(h, cosA);
        }
        BOOL turned = cls != DBCS_UPRIGHT;
        if (hpgl2) {
            if (pjl) {
                if (turned)
                    w = Pct(w, PJL_TURNED_WIDTH_PCT);
                else
                    h = Pct(h, PJL_UPRIGHT_HEIGHT_PCT);
            } else if (turned) {
                w = Pct(w, TURNED_WIDTH_PCT);
                h = Pct(h, TURNED_HEIGHT_PCT);
            } else {
                w = Pct(w, UPRIGHT_WIDTH_PCT);
                h = Pct(h, UPRIGHT_HEIGHT_PCT);
            }
        }
        if (turned)
            SendDoubleByteChar(pdev, &pt, angle, h, w, jis);
        else
            SendDoubleByteChar(pdev, &pt, angle, w, h, jis);
        pdev->cgs.ptlCur.x = pdev->cgs.ptlCur.y = CGS_UNKNOWN_POS;
    }
    return TRUE;
}
