// Code pages 1252 and 932 of the stand-in NT platform, converted one
// character at a time through iconv so that output stops at whole characters.
#include "platform/nt/codepage.h"

#include <iconv.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/ledger.h"
#include "platform/nt/lasterror.h"

static_assert(std::endian::native == std::endian::little, "WCHAR strings are handed to iconv as UTF-16LE");

namespace {

constexpr UINT kDefaultAnsiCodePage = KV_CP_LATIN1;
constexpr UINT kOemCodePage1252 = 437;     // reported by the engine call only
constexpr WCHAR kDefaultWide932 = 0x30FB;  // the page's default character for a byte it cannot map
constexpr char kDefaultByte = '?';
constexpr int kMaxCharBytes = 2;  // longest character of either page

std::atomic<UINT> g_ansiCodePage{kDefaultAnsiCodePage};

// The code page a caller means, or 0 when it is not carried.
UINT ResolvePage(UINT cp)
{
    if (cp == CP_ACP) return g_ansiCodePage.load();
    if (cp == KV_CP_LATIN1 || cp == KV_CP_SHIFTJIS) return cp;
    return 0;
}

const char* IconvName(UINT cp) { return cp == KV_CP_SHIFTJIS ? "CP932" : "CP1252"; }

bool IsLead932(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrail932(BYTE b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Converts one character through cd into out; its length, or -1 when it has no mapping.
int ConvertOne(iconv_t cd, const void* in, size_t cbIn, void* out, size_t cbOut)
{
    char* pin = (char*)in;
    char* pout = (char*)out;
    size_t inLeft = cbIn, outLeft = cbOut;
    size_t r = iconv(cd, &pin, &inLeft, &pout, &outLeft);
    if (r == (size_t)-1 || inLeft != 0) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return -1;
    }
    return (int)(cbOut - outLeft);
}

// Wide to multi-byte: converts cch characters, writing whole characters
// while they fit in cbMax bytes (dst null: counts only). Returns the bytes
// the whole input needs; *pcbWritten gets the bytes written, -1 on a bad page.
int Encode(UINT cp, const WCHAR* src, int cch, CHAR* dst, int cbMax, const char* def, int cbDef, BOOL* usedDef,
           int* pcbWritten)
{
    *pcbWritten = 0;
    iconv_t cd = iconv_open(IconvName(cp), "UTF-16LE");
    if (cd == (iconv_t)-1) return -1;
    int need = 0, written = 0;
    bool full = false;
    for (int i = 0; i < cch; i++) {
        char bytes[8];
        int n;
        int units = 1;
        if (IsHighSurrogate(src[i]) && i + 1 < cch && IsLowSurrogate(src[i + 1])) units = 2;
        if ((units == 1 && (IsHighSurrogate(src[i]) || IsLowSurrogate(src[i]))) ||
            (n = ConvertOne(cd, src + i, units * sizeof(WCHAR), bytes, sizeof bytes)) < 0 || n > kMaxCharBytes) {
            std::memcpy(bytes, def, cbDef);
            n = cbDef;
            if (usedDef) *usedDef = TRUE;
        }
        i += units - 1;
        need += n;
        if (dst && !full) {
            if (written + n <= cbMax) {
                std::memcpy(dst + written, bytes, n);
                written += n;
            } else {
                full = true;
            }
        }
    }
    iconv_close(cd);
    *pcbWritten = written;
    return need;
}

// Multi-byte to wide: converts cb bytes, writing whole characters while
// they fit in cchMax (dst null: counts only). Returns the characters the
// whole input needs; *pcchWritten gets those written, -1 on a bad page.
int Decode(UINT cp, const CHAR* src, int cb, WCHAR* dst, int cchMax, int* pcchWritten)
{
    *pcchWritten = 0;
    iconv_t cd = iconv_open("UTF-16LE", IconvName(cp));
    if (cd == (iconv_t)-1) return -1;
    const BYTE* s = (const BYTE*)src;
    int need = 0, written = 0;
    bool full = false;
    for (int i = 0; i < cb; i++) {
        int len = 1;
        if (cp == KV_CP_SHIFTJIS && IsLead932(s[i]) && i + 1 < cb && IsTrail932(s[i + 1])) len = 2;
        WCHAR out[4];
        int n = ConvertOne(cd, s + i, len, out, sizeof out);
        if (n != (int)sizeof(WCHAR)) {
            // 1252 passes its five undefined bytes through as the C1 controls, as the system does.
            out[0] = cp == KV_CP_LATIN1 ? (WCHAR)s[i] : kDefaultWide932;
        }
        i += len - 1;
        need++;
        if (dst && !full) {
            if (written < cchMax) {
                dst[written++] = out[0];
            } else {
                full = true;
            }
        }
    }
    iconv_close(cd);
    *pcchWritten = written;
    return need;
}

// A 32-bit count as the int the converters take.
int ClampCount(ULONG n) { return n > 0x7FFFFFFFu ? 0x7FFFFFFF : (int)n; }

long LedgerLive(char* desc, size_t cb)
{
    if (desc && cb) desc[0] = 0;
    return 0;
}

void LedgerReset() { g_ansiCodePage.store(kDefaultAnsiCodePage); }

KvLedgerAutoRegister g_register("codepage", LedgerLive, LedgerReset);

}  // namespace

INT WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, INT cchWideChar, LPSTR lpMultiByteStr,
                        INT cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar)
{
    UINT cp = ResolvePage(CodePage);
    if (!cp || !lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dwFlags != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    int cch = cchWideChar;
    if (cch == -1) {
        cch = 0;
        while (lpWideCharStr[cch]) cch++;
        cch++;  // the terminator is converted and counted
    }
    char def[kMaxCharBytes] = {kDefaultByte};
    int cbDef = 1;
    if (lpDefaultChar && lpDefaultChar[0]) {
        def[0] = lpDefaultChar[0];
        if (cp == KV_CP_SHIFTJIS && IsLead932((BYTE)lpDefaultChar[0]) && lpDefaultChar[1]) {
            def[1] = lpDefaultChar[1];
            cbDef = 2;
        }
    }
    if (lpUsedDefaultChar) *lpUsedDefaultChar = FALSE;
    int written = 0;
    int need = Encode(cp, lpWideCharStr, cch, cbMultiByte ? lpMultiByteStr : nullptr, cbMultiByte, def, cbDef,
                      lpUsedDefaultChar, &written);
    if (need < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (cbMultiByte == 0) return need;
    if (need > cbMultiByte) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return need;
}

INT MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, INT cbMultiByte, LPWSTR lpWideCharStr,
                        INT cchWideChar)
{
    UINT cp = ResolvePage(CodePage);
    if (!cp || !lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((dwFlags & ~(DWORD)MB_PRECOMPOSED) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    int cb = cbMultiByte == -1 ? (int)std::strlen(lpMultiByteStr) + 1 : cbMultiByte;
    int written = 0;
    int need = Decode(cp, lpMultiByteStr, cb, cchWideChar ? lpWideCharStr : nullptr, cchWideChar, &written);
    if (need < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (cchWideChar == 0) return need;
    if (need > cchWideChar) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return need;
}

BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar)
{
    UINT cp = ResolvePage(CodePage);
    if (!cp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return cp == KV_CP_SHIFTJIS && IsLead932(TestChar) ? TRUE : FALSE;
}

UINT GetACP() { return g_ansiCodePage.load(); }

void EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString, ULONG* BytesInUnicodeString,
                            const CHAR* MultiByteString, ULONG BytesInMultiByteString)
{
    int written = 0;
    if (UnicodeString && MultiByteString && BytesInMultiByteString > 0 && MaxBytesInUnicodeString >= sizeof(WCHAR)) {
        Decode(g_ansiCodePage.load(), MultiByteString, ClampCount(BytesInMultiByteString), UnicodeString,
               ClampCount(MaxBytesInUnicodeString / sizeof(WCHAR)), &written);
    }
    if (BytesInUnicodeString) *BytesInUnicodeString = (ULONG)written * sizeof(WCHAR);
}

void EngUnicodeToMultiByteN(CHAR* MultiByteString, ULONG MaxBytesInMultiByteString, ULONG* BytesInMultiByteString,
                            const WCHAR* UnicodeString, ULONG BytesInUnicodeString)
{
    int written = 0;
    ULONG cch = BytesInUnicodeString / sizeof(WCHAR);
    if (MultiByteString && UnicodeString && cch > 0 && MaxBytesInMultiByteString > 0) {
        char def[1] = {kDefaultByte};
        Encode(g_ansiCodePage.load(), UnicodeString, ClampCount(cch), MultiByteString,
               ClampCount(MaxBytesInMultiByteString), def, 1, nullptr, &written);
    }
    if (BytesInMultiByteString) *BytesInMultiByteString = (ULONG)written;
}

void EngGetCurrentCodePage(USHORT* OemCodePage, USHORT* AnsiCodePage)
{
    UINT acp = g_ansiCodePage.load();
    if (OemCodePage) *OemCodePage = (USHORT)(acp == KV_CP_SHIFTJIS ? KV_CP_SHIFTJIS : kOemCodePage1252);
    if (AnsiCodePage) *AnsiCodePage = (USHORT)acp;
}

BOOL KvSetAnsiCodePage(UINT cp)
{
    if (cp != KV_CP_LATIN1 && cp != KV_CP_SHIFTJIS) return FALSE;
    g_ansiCodePage.store(cp);
    return TRUE;
}
