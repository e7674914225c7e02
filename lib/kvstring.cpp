// Copies between wide strings, ANSI strings and fixed buffers. The interface
// DLL converts through the user-mode code-page calls, the rendering DLL
// through the engine's; both stop at whole characters inside the destination.
#include "lib/kvstring.h"

#include "platform/nt/codepage.h"

namespace {

#if KV_BUILD_RENDER
BOOL IsLead(UINT CodePage, BYTE b) { return MyIsDBCSLeadByteEx(CodePage, b); }

// The code page a caller means: 0 is the ANSI code page, as the engine reports it.
UINT ResolvePage(UINT CodePage) { return CodePage ? CodePage : MyGetACP(); }
#else
BOOL IsLead(UINT CodePage, BYTE b) { return IsDBCSLeadByteEx(CodePage, b); }

// The code page a caller means: 0 is the ANSI code page.
UINT ResolvePage(UINT CodePage) { return CodePage ? CodePage : GetACP(); }
#endif

// Bytes of the first cchMax characters of a string (all of it when cchMax < 0);
// a lead byte and its trail count as one character, never past the terminator.
int ByteSpan(UINT CodePage, LPCSTR psz, int cchMax, int* pcch)
{
    const BYTE* s = (const BYTE*)psz;
    int i = 0, cch = 0;
    while (s[i] && (cchMax < 0 || cch < cchMax)) {
        i += (IsLead(CodePage, s[i]) && s[i + 1]) ? 2 : 1;
        cch++;
    }
    if (pcch) *pcch = cch;
    return i;
}

#if KV_BUILD_RENDER
int WideLength(PCWSTR pwsz)
{
    int n = 0;
    while (pwsz[n]) n++;
    return n;
}
#else
constexpr int kMaxCharBytes = 2;  // longest ANSI character of the pages carried

// Converts as many whole characters as fit in cbMax bytes, one at a time; the bytes written.
int EncodeWholeCharacters(PSTR pstrDst, int cbMax, PCWSTR pwstrSrc)
{
    int used = 0;
    for (int i = 0; pwstrSrc[i];) {
        int units =
            (pwstrSrc[i] >= 0xD800 && pwstrSrc[i] <= 0xDBFF && pwstrSrc[i + 1] >= 0xDC00 && pwstrSrc[i + 1] <= 0xDFFF)
                ? 2
                : 1;
        char bytes[kMaxCharBytes * 2];
        int n = WideCharToMultiByte(CP_ACP, 0, pwstrSrc + i, units, bytes, sizeof bytes, nullptr, nullptr);
        if (n <= 0 || used + n > cbMax) break;
        for (int k = 0; k < n; k++) pstrDst[used++] = bytes[k];
        i += units;
    }
    return used;
}
#endif

}  // namespace

#if KV_BUILD_RENDER
// Shift-JIS bytes 0xA1-0xDF are single-byte half-width katakana.
constexpr BYTE kKatakanaFirst = 0xA1;
constexpr BYTE kKatakanaLast = 0xDF;

UINT MyGetACP()
{
    USHORT oem = 0, ansi = 0;
    EngGetCurrentCodePage(&oem, &ansi);
    return ansi;
}

BOOL IsDBCSCodePage(UINT CodePage)
{
    return (CodePage == 932 || CodePage == 936 || CodePage == 949 || CodePage == 950) ? TRUE : FALSE;
}

BOOL MyIsDBCSLeadByteEx(UINT CodePage, BYTE b)
{
    if (!IsDBCSCodePage(CodePage) || b < 0x80) return FALSE;
    if (CodePage == 932 && b >= kKatakanaFirst && b <= kKatakanaLast) return FALSE;
    return TRUE;
}
#endif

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
#if KV_BUILD_RENDER
    ULONG cb = 0;
    EngUnicodeToMultiByteN(pstrDst, (ULONG)(n - 1), &cb, pwstrSrc, (ULONG)WideLength(pwstrSrc) * sizeof(WCHAR));
    pstrDst[cb] = 0;
#else
    if (WideCharToMultiByte(CP_ACP, 0, pwstrSrc, -1, pstrDst, n, nullptr, nullptr) <= 0) {
        // Too long: keep the whole characters that fit before the terminator.
        pstrDst[EncodeWholeCharacters(pstrDst, n - 1, pwstrSrc)] = 0;
    }
#endif
    pstrDst[n - 1] = 0;
}

INT MyUnicodeToMultiByte(PSTR pstrDst, ULONG cbDst, ULONG* pcbOut, PCWSTR pwstrSrc, ULONG cbSrc)
{
#if KV_BUILD_RENDER
    ULONG cb = 0;
    EngUnicodeToMultiByteN(pstrDst, cbDst, &cb, pwstrSrc, cbSrc);
    if (pcbOut) *pcbOut = cb;
    return (INT)cb;
#else
    // The source size is in bytes; the converter counts characters.
    ULONG cch = cbSrc / sizeof(WCHAR);
    INT r = WideCharToMultiByte(CP_ACP, 0, pwstrSrc, cch > 0x7FFFFFFFu ? 0x7FFFFFFF : (INT)cch, pstrDst,
                                cbDst > 0x7FFFFFFFu ? 0x7FFFFFFF : (INT)cbDst, nullptr, nullptr);
    if (pcbOut) *pcbOut = (ULONG)r;
    return r;
#endif
}

INT CopyStr2WideChar(UINT CodePage, PWSTR pwstrDst, LPCSTR pstrSrc, INT cchDst)
{
    if (!pstrSrc) pstrSrc = "";
    UINT cp = ResolvePage(CodePage);
    int cchString = 0;
    ByteSpan(cp, pstrSrc, -1, &cchString);
    if (cchDst < 1 || !pwstrDst) return cchString;

    int cb = ByteSpan(cp, pstrSrc, cchDst - 1, nullptr);
    int cch = 0;
    if (cb > 0) {
#if KV_BUILD_RENDER
        ULONG cbOut = 0;
        EngMultiByteToUnicodeN(pwstrDst, (ULONG)(cchDst - 1) * sizeof(WCHAR), &cbOut, pstrSrc, (ULONG)cb);
        cch = (int)(cbOut / sizeof(WCHAR));
#else
        cch = MultiByteToWideChar(cp, 0, pstrSrc, cb, pwstrDst, cchDst - 1);
        if (cch < 0) cch = 0;
#endif
    }
    pwstrDst[cch] = 0;
    return cchString;
}

PWSTR strcpy2WChar(PWSTR pwstrDst, LPCSTR pstrSrc, INT cchDst)
{
    if (pwstrDst && cchDst > 0) CopyStr2WideChar(0, pwstrDst, pstrSrc, cchDst);
    return pwstrDst;
}
