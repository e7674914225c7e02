// kvprint's device stream destination: the output file or standard output,
// written as the spooler receives each piece, so the host keeps no copy of
// the job.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/nt/windef.h"

struct STREAMOUT {
    FILE* f;
    const char* path;  // null for standard output
    uint64_t cb;       // bytes written
    BOOL bFailed;      // a piece could not be written whole
    BOOL bRegular;     // path names a regular file (which a failed job removes)
};

// Opens the file (null: standard output); FALSE when it cannot be created.
BOOL OpenStreamOut(STREAMOUT* pso, const char* path);
// The spooler's write-through: appends one piece; FALSE when it was not written whole.
BOOL StreamOutTake(PVOID pv, const BYTE* pb, DWORD cb);
// Ends the stream: flushes and closes; a job that is not kept removes its
// file when it is a regular file. FALSE when any write or the close failed.
BOOL CloseStreamOut(STREAMOUT* pso, BOOL bKeep);
// The destination's name for messages.
const char* StreamOutName(const STREAMOUT* pso);
