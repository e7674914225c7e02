// Which build of the library a test program is linked against, for the tests
// that run against both: ByBuild(ui, render) picks the value the build's own
// rules give; each build's memory is counted under its own tag and its errors
// go to its own last-error call.
#pragma once
#include "lib/kvsys.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"

#if KV_BUILD_RENDER
inline constexpr bool kRenderBuild = true;
#else
inline constexpr bool kRenderBuild = false;
#endif

// The value expected of the interface build or of the rendering build.
template <class T> constexpr T ByBuild(T ui, T render) { return kRenderBuild ? render : ui; }

// The tag the build's memory is counted under, and the other build's.
inline constexpr ULONG kBuildMemTag = ByBuild<ULONG>(KV_TAG_GLOBAL, KV_MEM_TAG);
inline constexpr ULONG kOtherMemTag = ByBuild<ULONG>(KV_MEM_TAG, KV_TAG_GLOBAL);

// The last error as the build reports it: the engine's or the thread's.
inline DWORD BuildLastError() { return kRenderBuild ? (DWORD)EngGetLastError() : GetLastError(); }
