// Device characters of the text entry: the font's slant and kind decide
// between the single-byte writer and the Shift-JIS writer; single-byte
// characters become one label each (HP-GL/2 "LB", binary 04 02 01, native
// "P" or "K") at the glyph's position with its size and direction. A
// character whose byte would end the label early is not sent.
#include "lib/family.h"
#include "lib/kvstring.h"
#include "platform/nt/codepage.h"
#include "render/cmdform.h"
#include "render/lines.h"
#include "render/output.h"
#include "render/pdev.h"
#include "render/text.h"

#define PERCENT 100
#define OP_LABEL 0x04           // binary label command
#define LABEL_SINGLE_BYTE 0x02  // binary label of one single-byte character
#define LABEL_ONE_CHAR 0x01     // binary label of one character
#define KANA_LABEL_MASK 0x7F    // font 43 takes half-width katakana without their high bit
#define CHAR_BYTES_MAX 2        // bytes of one character in a code page

POINTL TextOrigin(PDEV* pdev, const GLYPHPOS* pgp)
{
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    return POINTL{pgp->ptl.x + dx, pgp->ptl.y - dy};
}

// TRUE when the byte is the label terminator of the job's form (ETX, or 0x80 in the binary form).
static BOOL bIsTerminator(PDEV* pdev, BYTE b) { return b == (CommandForm(pdev) == CMDFORM_BINARY ? BIN_TERM : ETX); }

BOOL bCharBytes(PDEV* /*pdev*/, WCHAR wc, BYTE pb[2], ULONG* pcb)
{
    ULONG cb = 0;
    CHAR ab[CHAR_BYTES_MAX] = {0, 0};
    EngUnicodeToMultiByteN(ab, CHAR_BYTES_MAX, &cb, &wc, sizeof wc);
    if (cb < 1 || cb > CHAR_BYTES_MAX) return FALSE;
    pb[0] = (BYTE)ab[0];
    pb[1] = (BYTE)ab[1];
    *pcb = cb;
    // a lead byte alone would take the terminator as its trail byte
    if (cb == 1 && MyIsDBCSLeadByteEx(MyGetACP(), pb[0])) return FALSE;
    return TRUE;
}

void SendSingleByteChar(PDEV* pdev, const POINTL* ppt, LONG angle, const SIZEL* psize, BYTE b, BOOL kana)
{
    static const BYTE abBinLabel[3] = {OP_LABEL, LABEL_SINGLE_BYTE, LABEL_ONE_CHAR};
    ps_moveto(pdev, ppt);
    ps_alpharotate(pdev, angle);
    ps_alphascale(pdev, psize->cx, (LONG)((int64_t)psize->cy * TEXT_LABEL_HEIGHT_PCT / PERCENT), FALSE);
    switch (CommandForm(pdev)) {
    case CMDFORM_HPGL2:
        ps_selectfont(pdev, kana ? TEXTFONT_KANA : TEXTFONT_STANDARD);
        psputs(pdev, "LB");
        if (kana) b &= KANA_LABEL_MASK;
        break;
    case CMDFORM_BINARY:
        pswrite(pdev, abBinLabel, sizeof abBinLabel);
        break;
    default:
        psputs(pdev, kana ? "K" : "P");
        break;
    }
    pswrite(pdev, &b, 1);
    ps_term(pdev, FALSE);
    // the label moved the pen
    pdev->cgs.ptlCur.x = pdev->cgs.ptlCur.y = CGS_UNKNOWN_POS;
}

BOOL DrawDeviceChar(PDEV* pdev, ULONG count, GLYPHPOS* pgp, FONTOBJ* pfo, const WCHAR* pwsz, BYTE charset)
{
    if (!pwsz) return TRUE;
    XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
    for (ULONG i = 0; i < count; i++) {
        SIZEL size;
        LONG angle, descent;
        if (!GetPointSize(pdev, pfo, &pgp[i], pxo, &size, &angle, &descent)) continue;
        BYTE ab[CHAR_BYTES_MAX];
        ULONG cb;
        // a two-byte character has no single byte to send, and its lead byte alone is not one
        if (!bCharBytes(pdev, pwsz[i], ab, &cb) || cb != 1 || bIsTerminator(pdev, ab[0])) continue;
        POINTL pt = TextOrigin(pdev, &pgp[i]);
        if (IsPjlFamily(Family(pdev))) pt.y += (LONG)((int64_t)size.cy * TEXT_PJL_DROP_PCT / PERCENT);
        // native "K" for a half-width katakana of a Shift-JIS font; HP-GL/2 keeps its standard font here
        BOOL kana = charset == SHIFTJIS_CHARSET && _ismbbkana(ab[0]) && CommandForm(pdev) != CMDFORM_HPGL2;
        SendSingleByteChar(pdev, &pt, angle, &size, ab[0], kana);
    }
    return TRUE;
}

BOOL DrawDeviceGlyphs(PDEV* pdev, ULONG count, GLYPHPOS* pgp, FONTOBJ* pfo, const WCHAR* pwsz)
{
    ps_alphaitalic(pdev, (pfo->flFontType & FO_SIM_ITALIC) != 0);
    const IFIMETRICS* pifi = FONTOBJ_pifi(pfo);
    if (!pifi) return FALSE;
    // the face name lies inside the metrics' own block
    BOOL vertical = FALSE;
    ULONG dp = (ULONG)pifi->dpwszFaceName;
    if (pifi->dpwszFaceName > 0 && dp % sizeof(WCHAR) == 0 && dp + sizeof(WCHAR) <= pifi->cjThis) {
        const WCHAR* pwszFace = (const WCHAR*)((const BYTE*)pifi + dp);
        vertical = pwszFace[0] == u'@' && pifi->jWinCharSet == SHIFTJIS_CHARSET;
    }
    if (pifi->jWinCharSet == SHIFTJIS_CHARSET)
        return DrawDeviceKanji(pdev, count, pgp, pfo, pwsz, vertical, pifi->jWinCharSet);
    return DrawDeviceChar(pdev, count, pgp, pfo, pwsz, pifi->jWinCharSet);
}
