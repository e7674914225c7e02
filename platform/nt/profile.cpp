// The profile engine: a file is read whole through the file store, kept as
// lines, changed in place and written whole in CRLF lines; the wide and ANSI
// entries convert through the ANSI code page.
#include "platform/nt/profile.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/nt/codepage.h"
#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"

namespace {

std::mutex gLock;
std::atomic<bool> gFailWrites{false};
std::atomic<ULONG> gWrites{0};
std::atomic<ULONG> gReads{0};

typedef std::vector<std::string> Lines;

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) b++;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) e--;
    return s.substr(b, e - b);
}

BOOL SameName(const std::string& a, const char* b)
{
    size_t n = 0;
    for (; b[n]; n++) {
        if (n >= a.size()) return FALSE;
        char x = a[n], y = b[n];
        if (x >= 'a' && x <= 'z') x = (char)(x - 32);
        if (y >= 'a' && y <= 'z') y = (char)(y - 32);
        if (x != y) return FALSE;
    }
    return n == a.size();
}

// A section header's name, or FALSE for any other line.
BOOL SectionName(const std::string& line, std::string* name)
{
    std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return FALSE;
    size_t close = t.find(']');
    if (close == std::string::npos) return FALSE;
    *name = Trim(t.substr(1, close - 1));
    return TRUE;
}

// A key line's name and value, or FALSE.
BOOL KeyLine(const std::string& line, std::string* key, std::string* value)
{
    size_t eq = line.find('=');
    if (eq == std::string::npos) return FALSE;
    *key = Trim(line.substr(0, eq));
    *value = Trim(line.substr(eq + 1));
    return TRUE;
}

// The file's host path by its Windows name; a name without a folder lies in the Windows folder.
std::u16string FullName(LPCWSTR path)
{
    std::u16string p(path);
    if (p.find(u'\\') == std::u16string::npos && p.find(u':') == std::u16string::npos)
        return std::u16string(KV_PROFILE_DEFAULT_DIRECTORY) + u"\\" + p;
    return p;
}

// Reads the file into lines; FALSE when it does not exist or cannot be read.
BOOL ReadLines(const std::u16string& path, Lines* lines)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    std::string data;
    char buf[4096];
    DWORD got = 0;
    BOOL ok = TRUE;
    while ((ok = ReadFile(h, buf, sizeof buf, &got, nullptr)) && got) data.append(buf, got);
    CloseHandle(h);
    if (!ok) return FALSE;
    size_t start = 0;
    while (start < data.size()) {
        size_t nl = data.find('\n', start);
        std::string line = data.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return TRUE;
}

BOOL WriteLines(const std::u16string& path, const Lines& lines)
{
    std::string data;
    for (const std::string& l : lines) data += l + "\r\n";
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    DWORD put = 0;
    BOOL ok = WriteFile(h, data.data(), (DWORD)data.size(), &put, nullptr) && put == data.size();
    CloseHandle(h);
    return ok;
}

// The line range [first, end) of a section's body, the header at first - 1; FALSE when absent.
BOOL FindSection(const Lines& lines, const char* section, size_t* first, size_t* end)
{
    std::string name;
    for (size_t i = 0; i < lines.size(); i++) {
        if (!SectionName(lines[i], &name) || !SameName(name, section)) continue;
        size_t j = i + 1;
        while (j < lines.size() && !SectionName(lines[j], &name)) j++;
        *first = i + 1;
        *end = j;
        return TRUE;
    }
    return FALSE;
}

// The line of a key inside [first, end), or end.
size_t FindKey(const Lines& lines, size_t first, size_t end, const char* key, std::string* value)
{
    std::string k, v;
    for (size_t i = first; i < end; i++) {
        if (KeyLine(lines[i], &k, &v) && SameName(k, key)) {
            if (value) *value = v;
            return i;
        }
    }
    return end;
}

std::string ToAnsi(LPCWSTR s)
{
    if (!s) return std::string();
    INT n = WideCharToMultiByte(CP_ACP, 0, s, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out((size_t)n, '\0');
    WideCharToMultiByte(CP_ACP, 0, s, -1, out.data(), n, nullptr, nullptr);
    out.resize((size_t)n - 1);
    return out;
}

std::u16string ToWide(LPCSTR s)
{
    if (!s) return std::u16string();
    INT n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    if (n <= 0) return std::u16string();
    std::u16string out((size_t)n, u'\0');
    MultiByteToWideChar(CP_ACP, 0, s, -1, out.data(), n);
    out.resize((size_t)n - 1);
    return out;
}

// The value of a key, or FALSE when the file, the section or the key is missing.
BOOL LookUp(LPCSTR section, LPCSTR key, LPCWSTR path, std::string* value)
{
    Lines lines;
    size_t first, end;
    if (!ReadLines(FullName(path), &lines) || !FindSection(lines, section, &first, &end)) return FALSE;
    if (FindKey(lines, first, end, key, value) == end) return FALSE;
    if (value->size() >= 2 && (value->front() == '"' || value->front() == '\'') && value->back() == value->front())
        *value = value->substr(1, value->size() - 2);
    return TRUE;
}

}  // namespace

BOOL KvProfileWrite(LPCSTR section, LPCSTR key, LPCSTR value, LPCWSTR path)
{
    if (!section || !path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(gLock);
    gWrites++;
    if (gFailWrites) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    const std::u16string full = FullName(path);
    Lines lines;
    if (!ReadLines(full, &lines) && GetFileAttributesW(full.c_str()) != INVALID_FILE_ATTRIBUTES)
        return FALSE;  // a file that cannot be read is not replaced; a missing one is empty
    size_t first = 0, end = 0;
    const BOOL found = FindSection(lines, section, &first, &end);
    if (!key) {
        if (!found) return TRUE;
        lines.erase(lines.begin() + (long)first - 1, lines.begin() + (long)end);
    } else if (!value) {
        if (!found) return TRUE;
        size_t at = FindKey(lines, first, end, key, nullptr);
        if (at == end) return TRUE;
        lines.erase(lines.begin() + (long)at);
    } else {
        const std::string line = std::string(key) + "=" + value;
        if (!found) {
            lines.push_back(std::string("[") + section + "]");
            lines.push_back(line);
        } else {
            size_t at = FindKey(lines, first, end, key, nullptr);
            if (at < end) {
                lines[at] = line;
            } else {
                size_t last = end;  // after the section's last line that is not blank
                while (last > first && Trim(lines[last - 1]).empty()) last--;
                lines.insert(lines.begin() + (long)last, line);
            }
        }
    }
    return WriteLines(full, lines);
}

DWORD KvProfileRead(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD cb, LPCWSTR path)
{
    if (out && cb) out[0] = 0;
    if (!section || !key || !path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> hold(gLock);
    gReads++;
    std::string value;
    if (!LookUp(section, key, path, &value)) value = def ? def : "";
    if (!out || cb == 0) return 0;
    size_t n = value.size() < cb - 1 ? value.size() : cb - 1;
    value.copy(out, n);
    out[n] = 0;
    return (DWORD)n;
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName)
{
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return KvProfileWrite(lpAppName, lpKeyName, lpString, ToWide(lpFileName).c_str());
}

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName)
{
    if (!lpFileName) {
        if (lpReturnedString && nSize) lpReturnedString[0] = 0;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return KvProfileRead(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, ToWide(lpFileName).c_str());
}

BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName)
{
    const std::string s = ToAnsi(lpAppName), k = ToAnsi(lpKeyName), v = ToAnsi(lpString);
    return KvProfileWrite(lpAppName ? s.c_str() : nullptr, lpKeyName ? k.c_str() : nullptr,
                          lpString ? v.c_str() : nullptr, lpFileName);
}

DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName)
{
    if (lpReturnedString && nSize) lpReturnedString[0] = 0;
    if (!lpAppName || !lpKeyName || !lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string s = ToAnsi(lpAppName), k = ToAnsi(lpKeyName);
    std::string value;
    {
        std::lock_guard<std::mutex> hold(gLock);
        gReads++;
        if (!LookUp(s.c_str(), k.c_str(), lpFileName, &value)) value = ToAnsi(lpDefault);
    }
    if (!lpReturnedString || nSize == 0) return 0;
    std::u16string w = ToWide(value.c_str());
    size_t n = w.size() < nSize - 1 ? w.size() : nSize - 1;
    w.copy(lpReturnedString, n);
    lpReturnedString[n] = 0;
    return (DWORD)n;
}

void KvProfileFailWrites(BOOL on) { gFailWrites = on != FALSE; }
ULONG KvProfileWriteCount() { return gWrites; }
ULONG KvProfileReadCount() { return gReads; }
void KvProfileReset()
{
    gFailWrites = false;
    gWrites = 0;
    gReads = 0;
}
