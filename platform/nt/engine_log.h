// Call log and failure switches of the stand-in graphics engine: every call
// the engine makes into a driver and every engine service a driver calls is
// appended to one ordered log that tests read; each service that can fail has
// a switch that makes its Nth call fail.
#pragma once
#include "platform/nt/windef.h"

#define KVENG_LOG_TEXT 96             // bytes of one log line, terminator included
#define KVENG_LOG_MAX 200000          // lines kept; later lines are counted but dropped
#define KVENG_FAIL_EVERY 0xFFFFFFFFu  // KvEngFailAt: fail every call from now on

// Engine services that can be told to fail.
enum KVENG_SERVICE {
    KVENG_SVC_CREATESURFACE = 0,  // EngCreateDeviceSurface
    KVENG_SVC_ASSOCIATE,          // EngAssociateSurface
    KVENG_SVC_MARKBANDING,        // EngMarkBandingSurface
    KVENG_SVC_DELETESURFACE,      // EngDeleteSurface
    KVENG_SVC_PALETTE,            // EngCreatePalette
    KVENG_SVC_BITBLT,             // EngBitBlt
    KVENG_SVC_ERASE,              // EngEraseSurface
    KVENG_SVC_ALLOCRBRUSH,        // BRUSHOBJ_pvAllocRbrush
    KVENG_SVC_GETPATH,            // CLIPOBJ_ppoGetPath
    KVENG_SVC_COUNT
};

// Appends one line (printf format) to the log.
KV_PLATFORM_API void KvEngLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Number of lines logged since the last clear (dropped lines included).
KV_PLATFORM_API ULONG KvEngLogCount();
// Line i of the log, or "" past its end.
KV_PLATFORM_API const char* KvEngLogLine(ULONG i);
// Number of lines that begin with prefix.
KV_PLATFORM_API ULONG KvEngLogCountPrefix(const char* prefix);
// Index of the first line at or after iFrom that begins with prefix, or -1.
KV_PLATFORM_API LONG KvEngLogFind(const char* prefix, ULONG iFrom);
KV_PLATFORM_API void KvEngLogClear();
// Writes the whole log to stderr (for a failing test).
KV_PLATFORM_API void KvEngLogDump();

// Makes the nth call (1 = the next one) of a service fail; 0 disarms,
// KVENG_FAIL_EVERY fails every call.
KV_PLATFORM_API void KvEngFailAt(KVENG_SERVICE iService, ULONG nth);
// Counts one call of a service and tells whether it is to fail.
KV_PLATFORM_API BOOL KvEngShouldFail(KVENG_SERVICE iService);
// Calls a service has had since its switch was last set or reset.
KV_PLATFORM_API ULONG KvEngServiceCalls(KVENG_SERVICE iService);
// Clears the log and disarms every switch.
KV_PLATFORM_API void KvEngLogReset();
