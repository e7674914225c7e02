// Print setting file checks of the interface build: the file is read through
// the file calls, a chunk at a time, and words compare without regard to
// case. Only names the data-file path policy accepts are opened.
#include "lib/pathpolicy.h"
#include "lib/solvane.h"
#include "lib/solvane_scan.h"
#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"

namespace {

constexpr DWORD kReadChunk = 512;  // bytes fetched per ReadFile while scanning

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
HANDLE OpenFile(PCWSTR pwstrFile, size_t cchFile)
{
    if (!pwstrFile || !IsAllowedDataFile(pwstrFile, cchFile)) return INVALID_HANDLE_VALUE;
    return CreateFileW(pwstrFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

}  // namespace

INT GetResolutionFromSolvane(PCWSTR pwstrFile, size_t cchFile, WORD wQuality)
{
    HANDLE hFile = OpenFile(pwstrFile, cchFile);
    if (hFile == INVALID_HANDLE_VALUE) return 0;
    INT result = 0;
    BYTE word[4];
    if (Seek(hFile, SolvaneRecordOffsetPos(wQuality)) && ReadExact(hFile, word, sizeof word)) {
        if (Seek(hFile, SolvaneOffsetWord(word))) {
            FileBytes f{hFile, {}, 0, 0};
            result = SolvaneScanResolution(SOLVANEBYTES{NextFile, &f}, false);
        }
    }
    CloseHandle(hFile);
    return result;
}

BOOL CheckWZ2275File(PCWSTR pwstrFile, size_t cchFile, WORD wPrintMethod)
{
    HANDLE hFile = OpenFile(pwstrFile, cchFile);
    if (hFile == INVALID_HANDLE_VALUE) return FALSE;
    BOOL result = TRUE;
    if (wPrintMethod == 0) {
        char maker[SOLVANE_FIELD_SIZE], model[SOLVANE_FIELD_SIZE];
        result = ReadExact(hFile, maker, sizeof maker) && ReadExact(hFile, model, sizeof model) &&
                 SolvaneIsModelHead(maker, model, false);
    }
    CloseHandle(hFile);
    return result;
}
