// The wide formatter of the stand-in user-mode system (wsprintfW,
// wvsprintfW): %d %i %u %x %X %c %s %ws %% with the size letters l and h, a
// width and the flags 0 and -; the output is cut at KV_WSPRINTF_MAX - 1
// characters and always terminated.
#include "platform/nt/ui_strings.h"

namespace {

constexpr int kNumberChars = 16;  // digits of a 32-bit number with its sign

struct Out {
    LPWSTR buf;
    INT n;
};

void Put(Out* o, WCHAR c)
{
    if (o->n < KV_WSPRINTF_MAX - 1) o->buf[o->n++] = c;
}

// Writes a field: the sign or prefix, padding and the body, as the flags say.
void Field(Out* o, const WCHAR* body, INT len, bool negative, INT width, bool left, bool zero)
{
    INT total = len + (negative ? 1 : 0);
    INT pad = width > total ? width - total : 0;
    if (!left && !zero) {
        for (INT i = 0; i < pad; i++) Put(o, u' ');
    }
    if (negative) Put(o, u'-');
    if (!left && zero) {
        for (INT i = 0; i < pad; i++) Put(o, u'0');
    }
    for (INT i = 0; i < len; i++) Put(o, body[i]);
    if (left) {
        for (INT i = 0; i < pad; i++) Put(o, u' ');
    }
}

// Digits of a value in a base, most significant first; their count.
INT Digits(ULONG v, ULONG base, bool upper, WCHAR* out)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    WCHAR rev[kNumberChars];
    INT n = 0;
    do {
        rev[n++] = (WCHAR)digits[v % base];
        v /= base;
    } while (v);
    for (INT i = 0; i < n; i++) out[i] = rev[n - 1 - i];
    return n;
}

}  // namespace

INT wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list args)
{
    if (!lpOut) return 0;
    Out o = {lpOut, 0};
    if (!lpFmt) {
        lpOut[0] = 0;
        return 0;
    }
    for (const WCHAR* p = lpFmt; *p; p++) {
        if (*p != u'%') {
            Put(&o, *p);
            continue;
        }
        const WCHAR* start = p++;
        bool left = false, zero = false;
        for (;; p++) {
            if (*p == u'-')
                left = true;
            else if (*p == u'0')
                zero = true;
            else
                break;
        }
        INT width = 0;
        while (*p >= u'0' && *p <= u'9') {
            if (width < KV_WSPRINTF_MAX) width = width * 10 + (*p - u'0');
            p++;
        }
        bool shortSize = false;
        if (*p == u'l')
            p++;
        else if (*p == u'h') {
            shortSize = true;
            p++;
        } else if (*p == u'w' && p[1] == u's') {
            p++;
        }
        WCHAR body[kNumberChars];
        switch (*p) {
        case u'd':
        case u'i': {
            LONG v = va_arg(args, int);
            if (shortSize) v = (SHORT)v;
            ULONG mag = v < 0 ? 0u - (ULONG)v : (ULONG)v;
            Field(&o, body, Digits(mag, 10, false, body), v < 0, width, left, zero);
            break;
        }
        case u'u':
        case u'x':
        case u'X': {
            ULONG v = va_arg(args, unsigned int);
            if (shortSize) v = (USHORT)v;
            ULONG base = *p == u'u' ? 10 : 16;
            Field(&o, body, Digits(v, base, *p == u'X', body), false, width, left, zero);
            break;
        }
        case u'c': {
            body[0] = (WCHAR)va_arg(args, int);
            Field(&o, body, 1, false, width, left, false);
            break;
        }
        case u's': {
            const WCHAR* s = va_arg(args, const WCHAR*);
            if (!s) s = u"(null)";
            INT len = 0;
            while (s[len]) len++;
            Field(&o, s, len, false, width, left, false);
            break;
        }
        case u'%':
            Put(&o, u'%');
            break;
        case 0:  // a format that ends inside a conversion: the rest is written as it is
            for (const WCHAR* q = start; q < p; q++) Put(&o, *q);
            p--;
            break;
        default:  // an unknown conversion writes its character
            Put(&o, *p);
            break;
        }
    }
    lpOut[o.n] = 0;
    return o.n;
}

INT wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...)
{
    va_list args;
    va_start(args, lpFmt);
    INT n = wvsprintfW(lpOut, lpFmt, args);
    va_end(args);
    return n;
}
