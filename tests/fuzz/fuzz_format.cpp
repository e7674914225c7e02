// Fuzz target of the bounded formatting and conversions: VSPRINTF over a
// fixed set of the formats the drivers use, with any numbers, any "%s" text
// and any destination size, compared with the C library's snprintf of the
// same conversions; strcpy2WChar and CopyUnicode2Str with any bytes, any
// destination size and either ANSI code page, which must stay inside their
// destination, terminate it, and keep whole characters (a shorter
// destination gets a prefix of what a roomy one gets).
//
// Input: operation, then for VSPRINTF the format index, a signed 16-bit
// destination size and the arguments (numbers as 32 bits, texts as a length
// byte and bytes); for the conversions the code page, a 16-bit destination
// size and the source bytes.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lib/kvsprintf.h"
#include "lib/kvstring.h"
#include "platform/nt/codepage.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A format, the C library's spelling of the same output (null when there is
// none) and its arguments: d signed, u unsigned, s text, c character.
struct FORMATCASE {
    const char* format;
    const char* cFormat;
    const char* args;
};

const FORMATCASE kFormats[] = {
    {"%s", "%s", "s"},
    {"%d,%d;", "%d,%d;", "dd"},
    {"PA%d,%d;PD;", "PA%d,%d;PD;", "dd"},
    {"@PJL SET %s=%s\r\n", "@PJL SET %s=%s\r\n", "ss"},
    {"LB%s\x03", "LB%s\x03", "s"},
    {"%s%d%s", "%s%d%s", "sds"},
    {"%X%x", "%02X%02X", "uu"},
    {"%u %c", "%u %c", "ud"},
    {"%l:%%%q", "%d:%%q", "d"},
    {"%f;%b", nullptr, "dd"},
    {"100%", nullptr, ""},
    {"%s%", nullptr, "s"},
};
constexpr size_t kFormatCount = sizeof kFormats / sizeof kFormats[0];
constexpr int kMaxArgs = 3;
constexpr size_t kMaxCopy = 600;  // destination sizes of the conversions

INT Format(PSTR buf, INT cb, LPCSTR fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    INT n = VSPRINTF(buf, cb, fmt, args);
    va_end(args);
    return n;
}

// One argument: a number, or a terminated text in a buffer of its own size.
struct ARG {
    uint32_t number;
    char* text;
};

// Calls f with the case's arguments in order (at most three; texts and numbers by kind).
template <typename F> int WithArgs(const FORMATCASE& fc, const ARG* a, F f)
{
    switch (std::strlen(fc.args)) {
    case 0:
        return f();
    case 1:
        return fc.args[0] == 's' ? f(a[0].text) : f((LONG)a[0].number);
    case 2:
        if (fc.args[0] == 's') return f(a[0].text, a[1].text);
        if (fc.args[0] == 'd') return f((LONG)a[0].number, (LONG)a[1].number);
        if (fc.args[1] == 'u') return f((ULONG)a[0].number, (ULONG)a[1].number);
        return f((ULONG)a[0].number, (LONG)a[1].number);
    default:
        return f(a[0].text, (LONG)a[1].number, a[2].text);
    }
}

void FuzzFormat(FuzzInput* in)
{
    const FORMATCASE& fc = kFormats[TakeByte(in) % kFormatCount];
    const INT cb = (int16_t)TakeWord(in);
    ARG args[kMaxArgs] = {};
    const int nargs = (int)std::strlen(fc.args);
    for (int i = 0; i < nargs; i++) {
        if (fc.args[i] == 's') {
            size_t got = 0;
            uint8_t* raw = TakeExact(in, TakeByte(in), &got);
            args[i].text = (char*)ExactBuffer(got + 1, 0);
            std::memcpy(args[i].text, raw, got);
            std::free(raw);
        } else {
            args[i].number = TakeDword(in);
        }
    }

    const size_t room = cb > 0 ? (size_t)cb : 1;
    char* out = (char*)ExactBuffer(room, 0xA5);
    const INT n = WithArgs(fc, args, [&](auto... a) { return Format(out, cb, fc.format, a...); });
    if (cb <= 0) {
        FuzzCheck(n == 0 && (uint8_t)out[0] == 0xA5, "VSPRINTF wrote into a destination of no size");
    } else {
        FuzzCheck(n >= 0 && n < cb && out[n] == 0, "VSPRINTF's count or terminator is off");
        if (fc.cFormat) {
            char* want = (char*)ExactBuffer(room, 0);
            const int full = WithArgs(fc, args, [&](auto... a) {
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#pragma clang diagnostic ignored "-Wformat-security"
                return std::snprintf(want, room, fc.cFormat, a...);
#pragma clang diagnostic pop
            });
            const int expect = full < cb - 1 ? full : cb - 1;
            FuzzCheck(n == expect && std::memcmp(out, want, (size_t)n + 1) == 0,
                      "VSPRINTF differs from snprintf of the same conversions");
            std::free(want);
        }
    }
    std::free(out);
    for (ARG& a : args) std::free(a.text);
}

// TRUE when one of the first n units is 0.
template <typename T> bool TerminatedIn(const T* p, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (p[i] == 0) return true;
    return false;
}

template <typename T> size_t Length(const T* p)
{
    size_t n = 0;
    while (p[n]) n++;
    return n;
}

void FuzzToWide(FuzzInput* in)
{
    const INT cch = (INT)(TakeWord(in) % kMaxCopy);
    size_t got = 0;
    uint8_t* raw = TakeExact(in, in->n, &got);
    char* src = (char*)ExactBuffer(got + 1, 0);
    std::memcpy(src, raw, got);
    std::free(raw);

    WCHAR* dst = (WCHAR*)ExactBuffer((cch > 0 ? cch : 1) * sizeof(WCHAR), 0xA5);
    FuzzCheck(strcpy2WChar(dst, src, cch) == dst, "strcpy2WChar returns its destination");
    if (cch > 0) {
        FuzzCheck(TerminatedIn(dst, (size_t)cch), "strcpy2WChar left its destination unterminated");
        const INT roomy = (INT)got + 1;
        WCHAR* all = (WCHAR*)ExactBuffer(roomy * sizeof(WCHAR), 0);
        strcpy2WChar(all, src, roomy);
        const size_t n = Length(dst);
        FuzzCheck(n <= Length(all) && std::memcmp(dst, all, n * sizeof(WCHAR)) == 0,
                  "strcpy2WChar into less room is not a prefix of the whole conversion");
        std::free(all);
    } else {
        FuzzCheck(*(uint16_t*)dst == 0xA5A5, "strcpy2WChar wrote into a destination of no size");
    }
    std::free(dst);
    std::free(src);
}

void FuzzToAnsi(FuzzInput* in)
{
    const INT cb = (INT)(TakeWord(in) % kMaxCopy);
    const size_t chars = in->n / sizeof(WCHAR);
    WCHAR* src = (WCHAR*)ExactBuffer((chars + 1) * sizeof(WCHAR), 0);
    std::memcpy(src, in->p, chars * sizeof(WCHAR));

    char* dst = (char*)ExactBuffer(cb > 0 ? cb : 1, 0xA5);
    CopyUnicode2Str(dst, src, cb);
    if (cb > 0) {
        FuzzCheck(TerminatedIn(dst, (size_t)cb), "CopyUnicode2Str left its destination unterminated");
        const INT roomy = (INT)(2 * Length(src) + 2);
        char* all = (char*)ExactBuffer(roomy, 0);
        CopyUnicode2Str(all, src, roomy);
        const size_t n = Length(dst);
        FuzzCheck(n <= Length(all) && std::memcmp(dst, all, n) == 0,
                  "CopyUnicode2Str into less room is not a prefix of the whole conversion");
        std::free(all);
    } else {
        FuzzCheck((uint8_t)dst[0] == 0xA5, "CopyUnicode2Str wrote into a destination of no size");
    }
    std::free(dst);
    std::free(src);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KvLedgerResetAll();
    FuzzInput in{data, size};
    const uint8_t op = TakeByte(&in) % 3;
    if (op == 0) {
        FuzzFormat(&in);
    } else {
        KvSetAnsiCodePage((TakeByte(&in) & 1) ? KV_CP_SHIFTJIS : KV_CP_LATIN1);
        if (op == 1)
            FuzzToWide(&in);
        else
            FuzzToAnsi(&in);
    }
    FuzzEndInput();
    return 0;
}
