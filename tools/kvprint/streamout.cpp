// kvprint's device stream destination: the spooler hands each piece it takes
// straight to the output file or standard output.
#include "tools/kvprint/streamout.h"

#include <sys/stat.h>

BOOL OpenStreamOut(STREAMOUT* pso, const char* path)
{
    pso->path = path;
    pso->cb = 0;
    pso->bFailed = FALSE;
    pso->bRegular = FALSE;
    pso->f = path ? std::fopen(path, "wb") : stdout;
    if (!pso->f) return FALSE;
    // Only a regular file is removed after a failed job, never a device such as /dev/null.
    struct stat st;
    pso->bRegular = path && fstat(fileno(pso->f), &st) == 0 && S_ISREG(st.st_mode);
    return TRUE;
}

BOOL StreamOutTake(PVOID pv, const BYTE* pb, DWORD cb)
{
    STREAMOUT* pso = (STREAMOUT*)pv;
    if (pso->bFailed) return FALSE;
    if (std::fwrite(pb, 1, cb, pso->f) != cb) {
        pso->bFailed = TRUE;
        return FALSE;
    }
    pso->cb += cb;
    return TRUE;
}

BOOL CloseStreamOut(STREAMOUT* pso, BOOL bKeep)
{
    if (!pso->f) return FALSE;
    BOOL ok = !pso->bFailed;
    if (pso->path) {
        ok = std::fclose(pso->f) == 0 && ok;
        if (!bKeep && pso->bRegular) std::remove(pso->path);
    } else {
        ok = std::fflush(pso->f) == 0 && ok;
    }
    pso->f = nullptr;
    return ok;
}

const char* StreamOutName(const STREAMOUT* pso) { return pso->path ? pso->path : "standard output"; }
