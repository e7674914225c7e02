// What every reader of a print setting file shares: the scan of
// "@key=value" lines for one key and its decimal value (the resolution of
// the checks, the binary size of a print-mode block), the maker and model
// words of the file's head, and where a quality record's offset word lies. The words
// compared are ASCII, so comparing the file's ANSI bytes gives what
// converting them to wide characters first would give: a byte above 0x7F
// never matches either way.
#pragma once
#include <cstddef>

#include "platform/nt/windef.h"

// The maker field at 0 and the model field at 16, each 16 bytes.
#define SOLVANE_FIELD_SIZE 16
// Bytes of the file's head up to the end of the model word.
#define SOLVANE_MODEL_WORD_END 22

// A source of the file's bytes from some position on.
struct SOLVANEBYTES {
    bool (*next)(void* ctx, BYTE* c);  // false once the bytes run out or fail
    void* ctx;
};

// Bytes of a file in memory from pos on: a byte is used only while the
// position after it stays inside, so the file's last byte is never used.
struct SOLVANEMEMORY {
    const BYTE* data;
    ULONG size;
    ULONG pos;  // advanced by every byte used
};
// The source over a file in memory (the record stays the caller's).
SOLVANEBYTES SolvaneMemoryBytes(SOLVANEMEMORY* m);

// What a scan looks for and how it reads the value after the key's "=":
// spaces are skipped, digits build the number, the end byte ends it and any
// other byte fails the scan.
struct SOLVANEKEYSCAN {
    const char* key;     // the whole key, its "@" included
    bool matchCase;      // the key compares with regard to case
    bool lfEnds;         // LF ends the value as CR does (else LF is a wrong byte)
    bool takeOneMore;    // the byte after the value's end is read too
    ULONGLONG maxValue;  // a value growing past this fails the scan
};

// Scans the lines for the key and reads its value: TRUE with *pValue; FALSE
// when the bytes run out first or the value is wrong. A key longer than the
// key buffer is read on to its "=" and never matches.
BOOL SolvaneScanKey(const SOLVANEBYTES& src, const SOLVANEKEYSCAN& scan, ULONGLONG* pValue);
// Scans the lines for the resolution key and reads its value: 300, 600 or 0.
INT SolvaneScanResolution(const SOLVANEBYTES& src, bool matchCase);
// TRUE when the maker field begins with the maker word and the model field with the model word.
BOOL SolvaneIsModelHead(const char* maker, const char* model, bool matchCase);
// Position of the offset word of a quality record.
DWORD SolvaneRecordOffsetPos(WORD wQuality);
// The little-endian offset word at p.
DWORD SolvaneOffsetWord(const BYTE* p);
