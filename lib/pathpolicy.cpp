// Data-file path policy: a name from a settings record or a setting file is
// taken apart into its components and accepted only when it is a plain
// drive-letter path whose leading components are those of the printer-driver
// directory or of the colour directory. Anything Windows would read in
// another way (UNC and device forms, "..", trailing dots or spaces, stream
// names, reserved device names) is refused rather than interpreted.
#include "lib/pathpolicy.h"

#include "lib/kvsys.h"

namespace {

constexpr int kMaxComponents = 128;  // components of one path

// One component: where it starts in the name and how long it is.
struct Component {
    const WCHAR* p;
    size_t n;
};

bool IsSep(WCHAR c) { return c == u'\\' || c == u'/'; }

WCHAR Fold(WCHAR c) { return c >= u'a' && c <= u'z' ? (WCHAR)(c - u'a' + u'A') : c; }

// TRUE when the component, up to its first dot, is a reserved device name.
bool IsDeviceComponent(const Component& c)
{
    char base[8];
    size_t n = 0;
    while (n < c.n && c.p[n] != u'.') n++;
    while (n > 0 && c.p[n - 1] == u' ') n--;
    if (n < 3 || n > 7) return false;
    for (size_t i = 0; i < n; i++) {
        WCHAR f = Fold(c.p[i]);
        // Windows also reserves COM and LPT with a superscript 1, 2 or 3.
        if (i == 3 && n == 4 && (f == 0xB9 || f == 0xB2 || f == 0xB3)) f = f == 0xB9 ? '1' : (WCHAR)('2' + (f - 0xB2));
        if (f >= 0x80) return false;
        base[i] = (char)f;
    }
    base[n] = 0;
    static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* name : kNames) {
        size_t i = 0;
        while (name[i] && name[i] == base[i]) i++;
        if (!name[i] && !base[i]) return true;
    }
    bool numbered = n == 4 && ((base[0] == 'C' && base[1] == 'O' && base[2] == 'M') ||
                               (base[0] == 'L' && base[1] == 'P' && base[2] == 'T'));
    return numbered && base[3] >= '1' && base[3] <= '9';
}

// Splits a plain absolute path into drive and components; FALSE for any
// name that is not one (see the file comment).
bool Split(PCWSTR path, size_t cchMax, WCHAR* drive, Component* parts, int* count)
{
    if (!path) return false;
    if (cchMax > KV_POLICY_MAX_PATH + 1) cchMax = KV_POLICY_MAX_PATH + 1;
    size_t len = 0;
    while (len < cchMax && path[len]) len++;
    if (len == cchMax || len < 3) return false;  // unterminated, or too short to hold a file
    WCHAR d = Fold(path[0]);
    if (d < u'A' || d > u'Z' || path[1] != u':' || !IsSep(path[2])) return false;
    *drive = d;
    *count = 0;
    size_t i = 3;
    while (i < len) {
        if (IsSep(path[i])) {
            i++;
            continue;
        }
        size_t start = i;
        while (i < len && !IsSep(path[i])) {
            WCHAR c = path[i];
            if (c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*')
                return false;
            i++;
        }
        Component comp{path + start, i - start};
        WCHAR last = comp.p[comp.n - 1];
        if (last == u'.' || last == u' ') return false;  // ".", "..", and names Windows would trim
        if (IsDeviceComponent(comp)) return false;
        if (*count >= kMaxComponents) return false;
        parts[(*count)++] = comp;
    }
    return *count > 0;
}

bool SameComponent(const Component& a, const Component& b)
{
    if (a.n != b.n) return false;
    for (size_t i = 0; i < a.n; i++) {
        if (Fold(a.p[i]) != Fold(b.p[i])) return false;
    }
    return true;
}

}  // namespace

BOOL IsPathInsideDirectory(PCWSTR pwszPath, size_t cchMax, PCWSTR pwszDirectory)
{
    WCHAR drive = 0, dirDrive = 0;
    Component parts[kMaxComponents];
    Component dirParts[kMaxComponents];
    int count = 0, dirCount = 0;
    if (!Split(pwszPath, cchMax, &drive, parts, &count)) return FALSE;
    if (!Split(pwszDirectory, KV_POLICY_MAX_PATH + 1, &dirDrive, dirParts, &dirCount)) return FALSE;
    if (drive != dirDrive || count <= dirCount) return FALSE;
    for (int i = 0; i < dirCount; i++) {
        if (!SameComponent(parts[i], dirParts[i])) return FALSE;
    }
    return TRUE;
}

BOOL IsAllowedDataFile(PCWSTR pwszPath, size_t cchMax)
{
    WCHAR dir[MAX_PATH];
    for (INT i = 0; KvDataFileDirectory(i, dir); i++) {
        if (IsPathInsideDirectory(pwszPath, cchMax, dir)) return TRUE;
    }
    return FALSE;
}
