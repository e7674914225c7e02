// Fuzz target of the data-file path policy: any wide name, read through any
// field length that the buffer holds. A name the policy accepts must be, by
// this file's own reading of Windows names: a drive-letter path with no UNC,
// device or stream form, no component Windows would trim or resolve ("." and
// "..", trailing dots and spaces), no reserved device name, and inside the
// printer-driver or the colour directory tree.
//
// Input: a word that shortens the field length, then the name in UTF-16LE.
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/pathpolicy.h"
#include "platform/nt/files.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t kNameChars = KV_POLICY_MAX_PATH + 8;  // longest normalised name looked at

bool IsSep(WCHAR c) { return c == u'\\' || c == u'/'; }
WCHAR Upper(WCHAR c) { return c >= u'a' && c <= u'z' ? (WCHAR)(c - u'a' + u'A') : c; }

// TRUE for a component Windows reads as a device: its base (up to the first
// dot, trailing spaces dropped) is CON, PRN, AUX, NUL, CONIN$, CONOUT$, or
// COM / LPT with a digit 1-9 or a superscript one, two or three.
bool IsReservedName(const WCHAR* p, size_t n)
{
    size_t b = 0;
    while (b < n && p[b] != u'.') b++;
    while (b > 0 && p[b - 1] == u' ') b--;
    static const char* const kWords[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* w : kWords) {
        size_t i = 0;
        while (i < b && w[i] && Upper(p[i]) == (WCHAR)w[i]) i++;
        if (i == b && !w[i]) return true;
    }
    if (b != 4) return false;
    const bool com = Upper(p[0]) == u'C' && Upper(p[1]) == u'O' && Upper(p[2]) == u'M';
    const bool lpt = Upper(p[0]) == u'L' && Upper(p[1]) == u'P' && Upper(p[2]) == u'T';
    const WCHAR d = p[3];
    return (com || lpt) && ((d >= u'1' && d <= u'9') || d == 0x00B9 || d == 0x00B2 || d == 0x00B3);
}

// The name with separators made single backslashes and letters upper case.
size_t Normalise(const WCHAR* p, size_t n, WCHAR* out)
{
    size_t k = 0;
    for (size_t i = 0; i < n && k < kNameChars; i++) {
        const WCHAR c = IsSep(p[i]) ? u'\\' : Upper(p[i]);
        if (c == u'\\' && k > 0 && out[k - 1] == u'\\') continue;
        out[k++] = c;
    }
    return k;
}

// TRUE when the normalised name lies strictly below the directory.
bool Below(const WCHAR* norm, size_t n, const WCHAR* dir)
{
    WCHAR d[kNameChars];
    const size_t dn = Normalise(dir, std::char_traits<char16_t>::length(dir), d);
    return n > dn + 1 && std::memcmp(norm, d, dn * sizeof(WCHAR)) == 0 && norm[dn] == u'\\';
}

// Aborts when an accepted name breaks the rule.
void CheckAccepted(const WCHAR* p, size_t cchMax)
{
    size_t len = 0;
    while (len < cchMax && p[len]) len++;
    FuzzCheck(len < cchMax && len <= KV_POLICY_MAX_PATH, "accepted a name not terminated in its field");
    FuzzCheck(len >= 3 && Upper(p[0]) >= u'A' && Upper(p[0]) <= u'Z' && p[1] == u':' && IsSep(p[2]),
              "accepted a name that is not a drive-letter path (UNC or device form)");
    for (size_t i = 0; i < len; i++) {
        const WCHAR c = p[i];
        FuzzCheck(c >= 0x20 && !(c == u':' && i != 1) && c != u'<' && c != u'>' && c != u'"' && c != u'|' &&
                      c != u'?' && c != u'*',
                  "accepted a control, wildcard or stream character");
    }
    for (size_t i = 3; i < len;) {
        while (i < len && IsSep(p[i])) i++;
        const size_t start = i;
        while (i < len && !IsSep(p[i])) i++;
        if (i == start) break;
        const WCHAR last = p[i - 1];
        FuzzCheck(last != u'.' && last != u' ', "accepted a component Windows trims or resolves (\".\", \"..\")");
        FuzzCheck(!IsReservedName(p + start, i - start), "accepted a reserved device name");
    }
    WCHAR norm[kNameChars];
    const size_t n = Normalise(p, len, norm);
    FuzzCheck(Below(norm, n, KV_DRIVER_DIRECTORY) || Below(norm, n, KV_COLOR_DIRECTORY),
              "accepted a name outside the printer-driver and colour directories");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KvLedgerResetAll();
    FuzzInput in{data, size};
    const uint16_t cut = TakeWord(&in);
    const size_t chars = in.n / sizeof(WCHAR);
    WCHAR* name = (WCHAR*)std::malloc(chars ? chars * sizeof(WCHAR) : 1);
    if (chars) std::memcpy(name, in.p, chars * sizeof(WCHAR));
    const size_t cchMax = chars - cut % (chars + 1);

    if (IsAllowedDataFile(name, cchMax)) CheckAccepted(name, cchMax);

    std::free(name);
    FuzzEndInput();
    return 0;
}
