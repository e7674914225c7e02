// Last-error value of the stand-in platform, kept per thread, as the engine
// (EngSetLastError) and the user-mode system (SetLastError) keep it.
#pragma once
#include "platform/nt/windef.h"

KV_PLATFORM_API void EngSetLastError(ULONG iError);
KV_PLATFORM_API ULONG EngGetLastError();
KV_PLATFORM_API void SetLastError(DWORD dwErrCode);
KV_PLATFORM_API DWORD GetLastError();
