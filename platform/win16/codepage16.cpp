// The ANSI code page of the 16-bit stand-in (1252 or 932) and its
// conversions, character by character through the NT stand-in's iconv tables,
// so that a conversion never leaves half a character.
#include <mutex>

#include "platform/nt/codepage.h"
#include "platform/win16/kernel16.h"
#include "platform/win16/kernel16_int.h"

namespace {

constexpr UINT16 kDefaultCodePage = 1252;
constexpr int kMaxNameChars = 1024;  // longest file name converted

std::mutex g_lock;
UINT16 g_codePage = kDefaultCodePage;

}  // namespace

namespace kvw16 {

UINT16 AnsiCodePage()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_codePage;
}

void ResetCodePage()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_codePage = kDefaultCodePage;
}

bool AnsiNameToWide(const char* name, std::u16string* out)
{
    WCHAR buf[kMaxNameChars + 1];
    size_t n = 0;
    while (n <= kMaxNameChars && name[n]) n++;
    if (n > kMaxNameChars) return false;
    INT16 got = AnsiToWide16(name, (INT16)n, buf, kMaxNameChars + 1);
    out->assign(buf, (size_t)got);
    return true;
}

}  // namespace kvw16

UINT16 GetKBCodePage() { return kvw16::AnsiCodePage(); }

BOOL16 IsDBCSLeadByte(BYTE b) { return IsDBCSLeadByteEx(kvw16::AnsiCodePage(), b) ? TRUE : FALSE; }

INT16 AnsiToWide16(const char* lpSrc, INT16 cbSrc, WCHAR* lpDst, INT16 cchDst)
{
    if (!lpDst || cchDst < 1) return 0;
    lpDst[0] = 0;
    if (!lpSrc) return 0;
    const UINT cp = kvw16::AnsiCodePage();
    size_t len = 0;
    if (cbSrc < 0) {
        while (len < 0x7FFF && lpSrc[len]) len++;
    } else {
        len = (size_t)cbSrc;
    }
    INT16 out = 0;
    size_t i = 0;
    while (i < len && out < cchDst - 1) {
        const int width = (i + 1 < len && IsDBCSLeadByteEx(cp, (BYTE)lpSrc[i])) ? 2 : 1;
        WCHAR w[2];
        int n = MultiByteToWideChar(cp, 0, lpSrc + i, width, w, 2);
        if (n <= 0) {
            w[0] = u'?';
            n = 1;
        }
        if (out + n > cchDst - 1) break;
        for (int k = 0; k < n; k++) lpDst[out++] = w[k];
        i += (size_t)width;
    }
    lpDst[out] = 0;
    return out;
}

INT16 WideToAnsi16(const WCHAR* lpSrc, INT16 cchSrc, char* lpDst, INT16 cbDst)
{
    if (!lpDst || cbDst < 1) return 0;
    lpDst[0] = 0;
    if (!lpSrc) return 0;
    const UINT cp = kvw16::AnsiCodePage();
    size_t len = 0;
    if (cchSrc < 0) {
        while (len < 0x7FFF && lpSrc[len]) len++;
    } else {
        len = (size_t)cchSrc;
    }
    INT16 out = 0;
    size_t i = 0;
    while (i < len) {
        const bool pair =
            lpSrc[i] >= 0xD800 && lpSrc[i] <= 0xDBFF && i + 1 < len && lpSrc[i + 1] >= 0xDC00 && lpSrc[i + 1] <= 0xDFFF;
        const int width = pair ? 2 : 1;
        char b[4];
        int n = WideCharToMultiByte(cp, 0, lpSrc + i, width, b, sizeof b, nullptr, nullptr);
        if (n <= 0) {
            b[0] = '?';
            n = 1;
        }
        if (out + n > cbDst - 1) break;
        for (int k = 0; k < n; k++) lpDst[out++] = b[k];
        i += (size_t)width;
    }
    lpDst[out] = 0;
    return out;
}

BOOL KvW16SetAnsiCodePage(UINT16 cp)
{
    if (cp != 1252 && cp != 932) return FALSE;
    std::lock_guard<std::mutex> guard(g_lock);
    g_codePage = cp;
    return TRUE;
}
