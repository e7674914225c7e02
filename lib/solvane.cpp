// Print setting file checks: the resolution a quality record's "@key=value"
// lines ask for, and the maker and model words at the head of the file. The
// interface build reads the file through the file calls and compares without
// regard to case; the rendering build maps it as an engine module, compares
// with regard to case and never uses the file's last byte. Both open only
// names the data-file path policy accepts. The words compared are ASCII, so
// comparing the file's ANSI bytes gives what converting them to wide
// characters first would give: a byte above 0x7F never matches either way.
#include "lib/solvane.h"

#include "lib/pathpolicy.h"
#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/modules.h"

namespace {

constexpr char kResolutionKey[] = "@PJL SET RESOLUTION";
constexpr char kMakerWord[] = "Korvanta";
constexpr char kModelWord[] = "WZ2275";
constexpr size_t kFieldSize = 16;    // maker field at 0, model field at 16
constexpr int kMaxResolution = 600;  // larger values are no resolution of the file
constexpr DWORD kReadChunk = 512;    // bytes fetched per ReadFile while scanning

// A source of the file's bytes from some position on.
struct ByteSource {
    bool (*next)(void* ctx, BYTE* c);  // false once the bytes run out or fail
    void* ctx;
};

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// Compares n bytes of text with a word, with or without regard to case.
bool SameWord(const char* text, const char* word, size_t n, bool matchCase)
{
    for (size_t i = 0; i < n; i++) {
        char a = text[i], b = word[i];
        if (!matchCase) {
            a = FoldAscii(a);
            b = FoldAscii(b);
        }
        if (a != b) return false;
    }
    return true;
}

// Scans "@key=value" lines for the resolution key and reads its value: 300,
// 600 or 0. A key longer than the key buffer can never be the resolution key;
// it is read on to its "=" and dropped, as an unbounded buffer would.
INT ScanResolution(const ByteSource& src, bool matchCase)
{
    const size_t keyLen = sizeof kResolutionKey - 1;
    char key[SOLVANE_KEY_CHARS];
    BYTE c = 0;
    for (;;) {
        do {
            if (!src.next(src.ctx, &c)) return 0;
        } while (c != '@');
        size_t n = 0;
        bool tooLong = false;
        key[n++] = '@';
        for (;;) {
            if (!src.next(src.ctx, &c)) return 0;
            if (c == '=') break;
            if (n < SOLVANE_KEY_CHARS - 1)
                key[n++] = (char)c;
            else
                tooLong = true;
        }
        key[n] = 0;
        if (!tooLong && n == keyLen && SameWord(key, kResolutionKey, keyLen, matchCase)) break;
    }
    INT value = 0;
    for (;;) {
        if (!src.next(src.ctx, &c)) return 0;
        if (c == '\r' || c == '\n') break;
        if (c == ' ') continue;
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > kMaxResolution) return 0;  // an overflowing decimal is no value
    }
    return value == 300 || value == 600 ? value : 0;
}

#if KV_BUILD_RENDER

// Mapped bytes: a byte is used only while the position after it stays inside.
struct MappedBytes {
    const BYTE* data;
    ULONG size;
    ULONG pos;
};

bool NextMapped(void* ctx, BYTE* c)
{
    MappedBytes* m = (MappedBytes*)ctx;
    if (m->pos >= m->size || m->pos + 1 >= m->size) return false;
    *c = m->data[m->pos++];
    return true;
}

// Loads and maps the named file; the module (to be freed) or null.
HANDLE MapFile(const DRIVEREXTRA* pExtra, const BYTE** ppData, ULONG* pcb)
{
    if (!pExtra || !IsAllowedDataFile(pExtra->IccProfileName, MAX_PATH)) return nullptr;
    HANDLE hModule = EngLoadModule(const_cast<LPWSTR>(pExtra->IccProfileName));
    if (!hModule) return nullptr;
    *ppData = (const BYTE*)EngMapModule(hModule, pcb);
    if (!*ppData) {
        EngFreeModule(hModule);
        return nullptr;
    }
    return hModule;
}

#else

// File bytes through ReadFile, a chunk at a time.
struct FileBytes {
    HANDLE hFile;
    BYTE buf[kReadChunk];
    DWORD have;
    DWORD pos;
};

bool NextFile(void* ctx, BYTE* c)
{
    FileBytes* f = (FileBytes*)ctx;
    if (f->pos >= f->have) {
        f->pos = 0;
        f->have = 0;
        if (!ReadFile(f->hFile, f->buf, kReadChunk, &f->have, nullptr) || f->have == 0) return false;
    }
    *c = f->buf[f->pos++];
    return true;
}

// Reads exactly cb bytes; false when fewer come.
bool ReadExact(HANDLE hFile, void* pBuf, DWORD cb)
{
    DWORD got = 0;
    while (got < cb) {
        DWORD n = 0;
        if (!ReadFile(hFile, (BYTE*)pBuf + got, cb - got, &n, nullptr) || n == 0) return false;
        got += n;
    }
    return true;
}

bool Seek(HANDLE hFile, DWORD pos)
{
    LONG high = 0;
    SetLastError(ERROR_SUCCESS);
    DWORD low = SetFilePointer(hFile, (LONG)pos, &high, FILE_BEGIN);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS);
}

// Opens the named file for shared reading; INVALID_HANDLE_VALUE when it may not or cannot be opened.
HANDLE OpenFile(const DRIVEREXTRA* pExtra)
{
    if (!pExtra || !IsAllowedDataFile(pExtra->IccProfileName, MAX_PATH)) return INVALID_HANDLE_VALUE;
    return CreateFileW(pExtra->IccProfileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

#endif

DWORD RecordOffsetPos(const DRIVEREXTRA* pExtra)
{
    return SOLVANE_RECORD_BASE + SOLVANE_RECORD_SIZE * (DWORD)pExtra->PrintQuality;
}

}  // namespace

#if KV_BUILD_RENDER

INT GetResolutionFromSolvane(const DRIVEREXTRA* pExtra)
{
    const BYTE* pData = nullptr;
    ULONG cb = 0;
    HANDLE hModule = MapFile(pExtra, &pData, &cb);
    if (!hModule) return 0;
    INT result = 0;
    DWORD at = RecordOffsetPos(pExtra);
    if ((ULONGLONG)at + 4 <= cb) {
        DWORD offset =
            (DWORD)pData[at] | (DWORD)pData[at + 1] << 8 | (DWORD)pData[at + 2] << 16 | (DWORD)pData[at + 3] << 24;
        MappedBytes m{pData, cb, offset};
        result = ScanResolution(ByteSource{NextMapped, &m}, true);
    }
    EngFreeModule(hModule);
    return result;
}

BOOL CheckWZ2275File(const DRIVEREXTRA* pExtra)
{
    const BYTE* pData = nullptr;
    ULONG cb = 0;
    HANDLE hModule = MapFile(pExtra, &pData, &cb);
    if (!hModule) return FALSE;
    BOOL result = TRUE;
    if (pExtra->PrintMethod == 0) {
        const size_t modelEnd = kFieldSize + sizeof kModelWord - 1;
        result = cb > modelEnd && SameWord((const char*)pData, kMakerWord, sizeof kMakerWord - 1, true) &&
                 SameWord((const char*)pData + kFieldSize, kModelWord, sizeof kModelWord - 1, true);
    }
    EngFreeModule(hModule);
    return result;
}

#else

INT GetResolutionFromSolvane(const DRIVEREXTRA* pExtra)
{
    HANDLE hFile = OpenFile(pExtra);
    if (hFile == INVALID_HANDLE_VALUE) return 0;
    INT result = 0;
    BYTE word[4];
    if (Seek(hFile, RecordOffsetPos(pExtra)) && ReadExact(hFile, word, sizeof word)) {
        DWORD offset = (DWORD)word[0] | (DWORD)word[1] << 8 | (DWORD)word[2] << 16 | (DWORD)word[3] << 24;
        if (Seek(hFile, offset)) {
            FileBytes f{hFile, {}, 0, 0};
            result = ScanResolution(ByteSource{NextFile, &f}, false);
        }
    }
    CloseHandle(hFile);
    return result;
}

BOOL CheckWZ2275File(const DRIVEREXTRA* pExtra)
{
    HANDLE hFile = OpenFile(pExtra);
    if (hFile == INVALID_HANDLE_VALUE) return FALSE;
    BOOL result = TRUE;
    if (pExtra->PrintMethod == 0) {
        char maker[kFieldSize], model[kFieldSize];
        result = ReadExact(hFile, maker, sizeof maker) && ReadExact(hFile, model, sizeof model) &&
                 SameWord(maker, kMakerWord, sizeof kMakerWord - 1, false) &&
                 SameWord(model, kModelWord, sizeof kModelWord - 1, false);
    }
    CloseHandle(hFile);
    return result;
}

#endif
