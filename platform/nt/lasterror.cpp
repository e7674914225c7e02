// Last-error value of the stand-in platform, one per thread; the engine's and
// the user-mode calls share it, as both report to the same caller here.
#include "platform/nt/lasterror.h"

namespace {
thread_local DWORD t_lastError = 0;
}

void EngSetLastError(ULONG iError) { t_lastError = iError; }
ULONG EngGetLastError() { return t_lastError; }
void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }
DWORD GetLastError() { return t_lastError; }
