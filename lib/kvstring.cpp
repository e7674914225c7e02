// Copies between wide strings, ANSI strings and fixed buffers. The
// conversions go through the build's code-page calls (kvsys.h); every one
// stops at whole characters inside the destination.
#include "lib/kvstring.h"

#include "lib/kvsys.h"

namespace {

// The code page a caller means: 0 is the ANSI code page.
UINT ResolvePage(UINT CodePage) { return CodePage ? CodePage : KvAnsiCodePage(); }

// Bytes of the first cchMax characters of a string (all of it when cchMax < 0);
// a lead byte and its trail count as one character, never past the terminator.
int ByteSpan(UINT CodePage, LPCSTR psz, int cchMax, int* pcch)
{
    const BYTE* s = (const BYTE*)psz;
    int i = 0, cch = 0;
    while (s[i] && (cchMax < 0 || cch < cchMax)) {
        i += (KvIsLeadByte(CodePage, s[i]) && s[i + 1]) ? 2 : 1;
        cch++;
    }
    if (pcch) *pcch = cch;
    return i;
}

}  // namespace

void CopyStringW(PWSTR pwstrDst, PCWSTR pwstrSrc, INT n)
{
    if (!pwstrDst || n <= 0) return;
    INT i = 0;
    if (pwstrSrc) {
        for (; i < n - 1 && pwstrSrc[i]; i++) pwstrDst[i] = pwstrSrc[i];
    }
    for (; i < n; i++) pwstrDst[i] = 0;
}

void CopyUnicode2Str(PSTR pstrDst, PCWSTR pwstrSrc, INT n)
{
    if (!pstrDst || n <= 0) return;
    if (!pwstrSrc) {
        pstrDst[0] = 0;
        return;
    }
    KvWideToAnsiString(pstrDst, n, pwstrSrc);
    pstrDst[n - 1] = 0;
}

INT MyUnicodeToMultiByte(PSTR pstrDst, ULONG cbDst, ULONG* pcbOut, PCWSTR pwstrSrc, ULONG cbSrc)
{
    return KvWideToMultiByte(pstrDst, cbDst, pcbOut, pwstrSrc, cbSrc);
}

INT CopyStr2WideChar(UINT CodePage, PWSTR pwstrDst, LPCSTR pstrSrc, INT cchDst)
{
    if (!pstrSrc) pstrSrc = "";
    UINT cp = ResolvePage(CodePage);
    int cchString = 0;
    ByteSpan(cp, pstrSrc, -1, &cchString);
    if (cchDst < 1 || !pwstrDst) return cchString;

    int cb = ByteSpan(cp, pstrSrc, cchDst - 1, nullptr);
    int cch = cb > 0 ? KvMultiByteToWide(cp, pwstrDst, cchDst - 1, pstrSrc, cb) : 0;
    pwstrDst[cch] = 0;
    return cchString;
}

PWSTR strcpy2WChar(PWSTR pwstrDst, LPCSTR pstrSrc, INT cchDst)
{
    if (pwstrDst && cchDst > 0) CopyStr2WideChar(0, pwstrDst, pstrSrc, cchDst);
    return pwstrDst;
}
