// Module table of the stand-in user-mode system: LoadLibraryW, GetProcAddress,
// FreeLibrary and GetModuleFileNameW over the modules the host registers (a
// shared object opened with dlopen, or code already linked into the host) and
// the built-in "compstui.dll" and "COMDLG32.DLL". A module's load of itself
// from its own attach call pins it until the host ends the process.
#pragma once
#include "platform/nt/ui_defs.h"

// DllInitialize reasons.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1

// Error codes of the module calls.
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_DLL_INIT_FAILED 1114

// The entry a module's loader calls on attach and detach.
typedef BOOL (*PFN_DLLINITIALIZE)(HINSTANCE hModule, ULONG ulReason, PVOID pReserved);

// Loads a module by its registered Windows path or by the file name of it
// (built-ins by name); names compare without regard to case. Null with the
// last error set when it cannot be had.
KV_PLATFORM_API HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
// An entry of a loaded module by name; null (ERROR_PROC_NOT_FOUND) when absent.
KV_PLATFORM_API FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// Drops one load; the last one detaches and unloads the module unless it is pinned.
KV_PLATFORM_API BOOL FreeLibrary(HMODULE hLibModule);
// The module's registered path into nSize characters, always terminated;
// the characters written, or nSize (ERROR_INSUFFICIENT_BUFFER) when cut.
KV_PLATFORM_API DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);

// ---- host side ----

// One entry of a module linked into the host: its name and address.
struct KVUI_EXPORT {
    const char* name;
    FARPROC proc;
};

// Registers a Windows path for a shared object on the host (opened with
// dlopen at the first load); FALSE when the path is taken or too long.
KV_PLATFORM_API BOOL KvModuleRegisterShared(LPCWSTR pwszPath, const char* soPath);
// Registers a Windows path for code linked into the host: its entries, one
// of which may be "DllInitialize". The table must outlive the registration.
KV_PLATFORM_API BOOL KvModuleRegisterLinked(LPCWSTR pwszPath, const KVUI_EXPORT* pExports, ULONG cExports);
// Switch: the module of this name (path, file name or built-in) cannot be loaded.
KV_PLATFORM_API void KvModuleRemove(LPCWSTR pwszName);
// Switch: GetProcAddress of this entry of this module answers null.
KV_PLATFORM_API void KvModuleRemoveEntry(LPCWSTR pwszName, const char* entry);
// Ends the process as far as modules go: every loaded module is detached
// (DllInitialize with reason 0) and unloaded, pinned ones included.
KV_PLATFORM_API void KvModuleProcessEnd();
// Loads held now (pins not counted), and LoadLibraryW calls since the reset.
KV_PLATFORM_API LONG KvModuleLive();
KV_PLATFORM_API ULONG KvModuleLoadCount();
// TRUE while the module of this name is loaded (pinned or held).
KV_PLATFORM_API BOOL KvModuleIsLoaded(LPCWSTR pwszName);
// Unloads every module without detaching it, forgets the registrations and switches.
KV_PLATFORM_API void KvModuleReset();

// ---- for the other services of the platform ----

// The image (shared object or host program) a module's code lives in; null for built-ins.
KV_PLATFORM_API const void* KvModuleImageBase(HMODULE hModule);
