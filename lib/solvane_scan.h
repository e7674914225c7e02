// What the two builds' readers of a print setting file share: the scan of
// "@key=value" lines for the resolution, the maker and model words of the
// file's head, and where a quality record's offset word lies. The words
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

// Scans the lines for the resolution key and reads its value: 300, 600 or 0.
INT SolvaneScanResolution(const SOLVANEBYTES& src, bool matchCase);
// TRUE when the maker field begins with the maker word and the model field with the model word.
BOOL SolvaneIsModelHead(const char* maker, const char* model, bool matchCase);
// Position of the offset word of a quality record.
DWORD SolvaneRecordOffsetPos(WORD wQuality);
// The little-endian offset word at p.
DWORD SolvaneOffsetWord(const BYTE* p);
