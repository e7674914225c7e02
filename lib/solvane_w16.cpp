// Print setting file checks of the 16-bit build: the name is converted to the
// ANSI code page and the file read through the 16-bit file calls; the
// resolution key compares with regard to case, the maker and model words
// without. Only names the data-file path policy accepts are opened.
#include "lib/pathpolicy.h"
#include "lib/solvane.h"
#include "lib/solvane_scan.h"
#include "platform/win16/kernel16.h"

namespace {

constexpr UINT16 kReadChunk = 512;  // bytes fetched per _lread while scanning

struct FileBytes {
    HFILE16 hFile;
    BYTE buf[kReadChunk];
    UINT16 have;
    UINT16 pos;
};

bool NextFile(void* ctx, BYTE* c)
{
    FileBytes* f = (FileBytes*)ctx;
    if (f->pos >= f->have) {
        f->pos = 0;
        f->have = _lread(f->hFile, f->buf, kReadChunk);
        if (f->have == LREAD16_ERROR) f->have = 0;
        if (f->have == 0) return false;
    }
    *c = f->buf[f->pos++];
    return true;
}

// Reads exactly cb bytes; false when fewer come.
bool ReadExact(HFILE16 h, void* pBuf, UINT16 cb) { return _lread(h, pBuf, cb) == cb; }

// Opens the named file for reading; HFILE16_ERROR when it may not or cannot be opened.
HFILE16 OpenFile(PCWSTR pwstrFile, size_t cchFile)
{
    if (!pwstrFile || !IsAllowedDataFile(pwstrFile, cchFile)) return HFILE16_ERROR;
    // The policy has seen the name end inside its field; a name longer than an
    // ANSI path may be is no file (it is never cut short).
    char name[MAX_PATH * 2 + 1];  // room for every character at two bytes
    const INT16 n = WideToAnsi16(pwstrFile, -1, name, sizeof name);
    if (n <= 0 || n >= MAX_PATH) return HFILE16_ERROR;
    return _lopen(name, OF16_READ);
}

}  // namespace

INT GetResolutionFromSolvane(PCWSTR pwstrFile, size_t cchFile, WORD wQuality)
{
    HFILE16 h = OpenFile(pwstrFile, cchFile);
    if (h == HFILE16_ERROR) return 0;
    INT result = 0;
    BYTE word[4];
    if (_llseek(h, (LONG)SolvaneRecordOffsetPos(wQuality), 0) >= 0 && ReadExact(h, word, sizeof word)) {
        const DWORD offset = SolvaneOffsetWord(word);
        if (offset <= 0x7FFFFFFFu && _llseek(h, (LONG)offset, 0) >= 0) {
            FileBytes f{h, {}, 0, 0};
            result = SolvaneScanResolution(SOLVANEBYTES{NextFile, &f}, true);
        }
    }
    _lclose(h);
    return result;
}

BOOL CheckWZ2275File(PCWSTR pwstrFile, size_t cchFile, WORD wPrintMethod)
{
    HFILE16 h = OpenFile(pwstrFile, cchFile);
    if (h == HFILE16_ERROR) return FALSE;
    BOOL result = TRUE;
    if (wPrintMethod == 0) {
        char maker[SOLVANE_FIELD_SIZE], model[SOLVANE_FIELD_SIZE];
        result = ReadExact(h, maker, sizeof maker) && ReadExact(h, model, sizeof model) &&
                 SolvaneIsModelHead(maker, model, false);
    }
    _lclose(h);
    return result;
}
