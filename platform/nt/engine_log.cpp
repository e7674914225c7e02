// Call log and failure switches of the stand-in graphics engine.
#include "platform/nt/engine_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ledger.h"

namespace {

// Keeps an ordered list of formatted text lines and, beside it, one call counter with a failure
// setting for each service. KvEngLog appends lines that the count, find and dump calls read back.
// KvEngFailAt sets a switch that KvEngShouldFail advances and tests, without writing a log line.
// KvEngLogReset clears both halves and is also what the ledger's reset runs.
struct LOGLINE {
    char sz[KVENG_LOG_TEXT];
};

std::vector<LOGLINE> g_log;
ULONG g_cLogged = 0;

struct FAILSWITCH {
    ULONG nth;     // call number that fails, 0 none
    ULONG cCalls;  // calls since set
};
FAILSWITCH g_fail[KVENG_SVC_COUNT];

long LogLive(char* desc, size_t cb)
{
    if (cb) desc[0] = 0;
    return 0;  // the log holds no live items
}

void LogResetAll() { KvEngLogReset(); }

KvLedgerAutoRegister g_reg("nt.engine.log", LogLive, LogResetAll);

}  // namespace

void KvEngLog(const char* fmt, ...)
{
    g_cLogged++;
    // The count has already gone up, so KvEngLogCount can exceed the number of lines that
    // KvEngLogLine can return.
    if (g_log.size() >= KVENG_LOG_MAX) return;
    LOGLINE line;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line.sz, sizeof line.sz, fmt, ap);
    va_end(ap);
    g_log.push_back(line);
}

ULONG KvEngLogCount() { return g_cLogged; }

const char* KvEngLogLine(ULONG i) { return i < g_log.size() ? g_log[i].sz : ""; }

ULONG KvEngLogCountPrefix(const char* prefix)
{
    size_t cch = strlen(prefix);
    ULONG c = 0;
    for (const LOGLINE& l : g_log)
        if (strncmp(l.sz, prefix, cch) == 0) c++;
    return c;
}

LONG KvEngLogFind(const char* prefix, ULONG iFrom)
{
    size_t cch = strlen(prefix);
    for (size_t i = iFrom; i < g_log.size(); i++)
        if (strncmp(g_log[i].sz, prefix, cch) == 0) return (LONG)i;
    return -1;
}

void KvEngLogClear()
{
    g_log.clear();
    g_cLogged = 0;
}

void KvEngLogDump()
{
    for (size_t i = 0; i < g_log.size(); i++) fprintf(stderr, "  %4zu %s\n", i, g_log[i].sz);
}

void KvEngFailAt(KVENG_SERVICE iService, ULONG nth)
{
    if ((unsigned)iService >= KVENG_SVC_COUNT) return;
    g_fail[iService].nth = nth;
    g_fail[iService].cCalls = 0;
}

BOOL KvEngShouldFail(KVENG_SERVICE iService)
{
    if ((unsigned)iService >= KVENG_SVC_COUNT) return FALSE;
    FAILSWITCH& f = g_fail[iService];
    // Counting comes before the test, so nth is 1-based: with nth 3, calls 1 and 2 pass, call 3
    // fails and call 4 passes again.
    f.cCalls++;
    if (f.nth == KVENG_FAIL_EVERY) return TRUE;
    return f.nth != 0 && f.cCalls == f.nth;
}

ULONG KvEngServiceCalls(KVENG_SERVICE iService)
{
    return (unsigned)iService < KVENG_SVC_COUNT ? g_fail[iService].cCalls : 0;
}

void KvEngLogReset()
{
    KvEngLogClear();
    memset(g_fail, 0, sizeof g_fail);
}
