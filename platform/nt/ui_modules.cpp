// Module table of the stand-in user-mode system: registered shared objects
// (dlopen) and host-linked code under Windows paths, the built-in interface
// and common-dialog modules, load counts, the self-load pin, the removal
// switches and the process end. Loads run under one recursive lock, as the
// system's loader lock serialises them.
#include "platform/nt/ui_modules.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ledger.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/ui_comdlg.h"
#include "platform/nt/ui_propsheet.h"

namespace {

// The two built-in modules take slots of this table as well, so 62 are left for the host's
// registrations.
constexpr int kMaxModules = 64;                // registrations at once
constexpr uintptr_t kHandleBase = 0x4C490000;  // handle values: base + 16 * slot
constexpr char16_t kSystemPrefix[] = u"C:\\WINDOWS\\system32\\";
constexpr char16_t kHostProgram[] = u"C:\\WINDOWS\\system32\\spoolsv.exe";

// One slot of the table. A registration outlives its loads: unloading clears dl, loaded, pinned
// and refs but keeps the path, so the module can be loaded again.
struct Module {
    bool used = false;
    bool builtin = false;
    std::u16string path;  // the Windows path (built-ins: their file name)
    std::string so;       // host path of a shared object, empty for linked code
    void* dl = nullptr;
    const KVUI_EXPORT* exports = nullptr;
    ULONG cExports = 0;
    // Successful loads not yet freed. It can be 0 while loaded is true: during the attach call, or
    // when a pin holds the module.
    LONG refs = 0;
    bool loaded = false;
    bool pinned = false;
    // Hides the module from LoadLibraryW only; handles already given out keep working.
    bool removed = false;
    std::vector<std::string> removedEntries;
};

const KVUI_EXPORT kCompstuiExports[] = {
    {"CommonPropertySheetUIW", (FARPROC)&CommonPropertySheetUIW},
};
const KVUI_EXPORT kComdlgExports[] = {
    {"GetOpenFileNameW", (FARPROC)&GetOpenFileNameW},
    {"GetSaveFileNameW", (FARPROC)&GetSaveFileNameW},
    {"ChooseColorW", (FARPROC)&ChooseColorW},
};

// Recursive because module entries run with it held, and an entry may itself call LoadLibraryW or
// GetProcAddress.
std::recursive_mutex g_lock;
Module g_modules[kMaxModules];
ULONG g_loadCount = 0;
bool g_builtinsMade = false;
thread_local Module* t_attaching = nullptr;  // the module whose attach call runs on this thread

// Folds only a to z; any other letter must match exactly.
char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? (char16_t)(c - u'a' + u'A') : c; }

bool SameName(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

std::u16string FileNameOf(const std::u16string& path)
{
    size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Accepts names of up to MAX_PATH characters; a null or longer one gives false and leaves out
// untouched.
bool ToString(LPCWSTR p, std::u16string* out)
{
    if (!p) return false;
    size_t n = 0;
    while (p[n]) {
        if (++n > MAX_PATH) return false;
    }
    out->assign(p, n);
    return true;
}

// Takes the first free slot and wipes it; null when the table is full. Slots never move, so Module
// pointers and handles stay valid while others register. The caller holds g_lock.
Module* NewSlot()
{
    for (Module& m : g_modules) {
        if (!m.used) {
            m = Module{};
            m.used = true;
            return &m;
        }
    }
    return nullptr;
}

void MakeBuiltins()
{
    // Runs from Find, which both registration functions call before NewSlot. The built-ins
    // therefore get slots 0 and 1, and NewSlot cannot fail here.
    if (g_builtinsMade) return;
    g_builtinsMade = true;
    Module* c = NewSlot();
    c->builtin = true;
    c->path = u"compstui.dll";
    c->exports = kCompstuiExports;
    c->cExports = sizeof kCompstuiExports / sizeof kCompstuiExports[0];
    Module* d = NewSlot();
    d->builtin = true;
    d->path = u"COMDLG32.DLL";
    d->exports = kComdlgExports;
    d->cExports = sizeof kComdlgExports / sizeof kComdlgExports[0];
}

// A full path matches a registration's path; a plain file name also its file name.
Module* Find(const std::u16string& name)
{
    MakeBuiltins();
    bool plain = name.find(u'\\') == std::u16string::npos;
    // The lowest slot wins. A plain "compstui.dll" finds the built-in even when the host has
    // registered another path ending in that file name.
    for (Module& m : g_modules) {
        if (!m.used) continue;
        if (SameName(m.path, name)) return &m;
        if (plain && SameName(FileNameOf(m.path), name)) return &m;
        if (m.builtin && SameName(std::u16string(kSystemPrefix) + m.path, name)) return &m;
    }
    return nullptr;
}

// Turns a handle back into its slot: 0x4C490020 is slot 2, while 0x4C490008 is off the 16 step and
// gives null. The lower bound is tested first because the unsigned subtraction would wrap, which
// also rejects a null handle. The slot may be registered but not loaded, so callers check loaded
// themselves.
Module* FromHandle(HMODULE h)
{
    uintptr_t v = (uintptr_t)h;
    if (v < kHandleBase || (v - kHandleBase) % 16 != 0) return nullptr;
    uintptr_t slot = (v - kHandleBase) / 16;
    if (slot >= (uintptr_t)kMaxModules || !g_modules[slot].used) return nullptr;
    return &g_modules[slot];
}

HMODULE HandleOf(const Module* m) { return (HMODULE)(kHandleBase + 16 * (uintptr_t)(m - g_modules)); }

// Shared objects are searched with dlsym, linked and built-in modules through their export table.
// Removed entries are not considered here but in GetProcAddress, so removing "DllInitialize" does
// not stop the attach and detach calls.
FARPROC Lookup(const Module* m, const char* name)
{
    if (!m->loaded) return nullptr;
    if (m->dl) return (FARPROC)dlsym(m->dl, name);
    for (ULONG i = 0; i < m->cExports; i++) {
        if (std::strcmp(m->exports[i].name, name) == 0) return m->exports[i].proc;
    }
    return nullptr;
}

PFN_DLLINITIALIZE EntryOf(const Module* m) { return (PFN_DLLINITIALIZE)Lookup(m, "DllInitialize"); }

// Calls the module's entry with a reason; TRUE when it has none.
BOOL CallEntry(Module* m, ULONG reason)
{
    PFN_DLLINITIALIZE entry = EntryOf(m);
    if (!entry) return TRUE;
    // Saved because attach calls nest: if A's attach loads B, the mark moves to B and must return
    // to A, or a later self-load by A would be counted as an ordinary load.
    Module* outer = t_attaching;
    t_attaching = reason == DLL_PROCESS_ATTACH ? m : nullptr;
    BOOL ok = entry(HandleOf(m), reason, nullptr);
    t_attaching = outer;
    return ok;
}

// Drops the module whatever its count or pin, without a detach call; callers that owe one make it
// first.
void Unload(Module* m)
{
    if (m->dl) dlclose(m->dl);
    m->dl = nullptr;
    m->loaded = false;
    m->pinned = false;
    m->refs = 0;
}

long LedgerLive(char* desc, size_t cb)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    long n = 0;
    size_t used = 0;
    for (const Module& m : g_modules) {
        if (!m.used || m.refs == 0) continue;
        n += m.refs;
        std::string name;
        for (char16_t c : FileNameOf(m.path)) name += c < 0x80 ? (char)c : '?';
        int w = std::snprintf(desc + used, cb - used, "%s%s x%ld", used ? ", " : "", name.c_str(), (long)m.refs);
        // An entry that was cut does not advance used, so the next one is written over it; its
        // references are still in the count.
        if (w > 0 && (size_t)w < cb - used) used += (size_t)w;
    }
    return n;
}

void LedgerReset() { KvModuleReset(); }

KvLedgerAutoRegister g_ledger("ui modules", LedgerLive, LedgerReset);

}  // namespace

HMODULE LoadLibraryW(LPCWSTR lpLibFileName)
{
    std::u16string name;
    if (!ToString(lpLibFileName, &name)) return (SetLastError(ERROR_MOD_NOT_FOUND), nullptr);
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    // Counts attempts, including those that fail below and self-loads.
    g_loadCount++;
    Module* m = Find(name);
    if (!m || m->removed) return (SetLastError(ERROR_MOD_NOT_FOUND), nullptr);
    if (m->loaded && t_attaching == m) {
        // No reference is added. After the outer load refs is 1; one FreeLibrary makes it 0, but
        // the pin keeps the module loaded with no detach call, and a later load raises refs again
        // without a second attach.
        m->pinned = true;  // the module loads itself from its attach call
        return HandleOf(m);
    }
    if (!m->loaded) {
        if (!m->so.empty()) {
            m->dl = dlopen(m->so.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!m->dl) return (SetLastError(ERROR_MOD_NOT_FOUND), nullptr);
        }
        // Set before the attach call: Lookup finds nothing in an unloaded module, so the entry
        // would be taken as missing, and the self-load test above needs it too.
        m->loaded = true;
        if (!CallEntry(m, DLL_PROCESS_ATTACH)) {
            // A refused attach gets no detach call, and a pin set during it is dropped.
            Unload(m);
            return (SetLastError(ERROR_DLL_INIT_FAILED), nullptr);
        }
    }
    m->refs++;
    return HandleOf(m);
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    Module* m = FromHandle(hModule);
    // Ordinals are refused; exports are found by name only.
    if (!m || !m->loaded || !lpProcName || IS_INTRESOURCE(lpProcName))
        return (SetLastError(ERROR_PROC_NOT_FOUND), nullptr);
    for (const std::string& e : m->removedEntries) {
        if (e == lpProcName) return (SetLastError(ERROR_PROC_NOT_FOUND), nullptr);
    }
    FARPROC p = Lookup(m, lpProcName);
    if (!p) SetLastError(ERROR_PROC_NOT_FOUND);
    return p;
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    Module* m = FromHandle(hLibModule);
    if (!m || !m->loaded) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    // A pinned module may already be at 0, and a further free must not take the count below it.
    if (m->refs > 0) m->refs--;
    if (m->refs == 0 && !m->pinned) {
        // Detach comes before Unload, while the code is still mapped and Lookup can find the
        // entry.
        CallEntry(m, DLL_PROCESS_DETACH);
        Unload(m);
    }
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    std::u16string path;
    {
        // The path is copied under the lock, so the caller's buffer is filled after its release.
        std::lock_guard<std::recursive_mutex> hold(g_lock);
        if (!hModule) {
            path = kHostProgram;
        } else {
            Module* m = FromHandle(hModule);
            if (!m || !m->loaded) return (SetLastError(ERROR_MOD_NOT_FOUND), 0);
            path = m->builtin ? std::u16string(kSystemPrefix) + m->path : m->path;
        }
    }
    if (!lpFilename || nSize == 0) return (SetLastError(ERROR_INSUFFICIENT_BUFFER), 0);
    DWORD n = (DWORD)path.size();
    // The host program's path has 31 characters: a size of 32 holds it and returns 31, while a
    // size of 31 stores 30 and a terminator and also returns 31. A result equal to nSize is thus
    // the sign of a cut.
    if (n >= nSize) {
        std::memcpy(lpFilename, path.data(), (nSize - 1) * sizeof(WCHAR));
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.data(), n * sizeof(WCHAR));
    lpFilename[n] = 0;
    return n;
}

BOOL KvModuleRegisterShared(LPCWSTR pwszPath, const char* soPath)
{
    std::u16string path;
    if (!ToString(pwszPath, &path) || !soPath || !soPath[0]) return FALSE;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    Module* old = Find(path);
    // Only an equal path is a duplicate; a match by file name alone does not block the
    // registration.
    if (old && SameName(old->path, path)) return FALSE;
    Module* m = NewSlot();
    if (!m) return FALSE;
    m->path = path;
    // The file is not opened here; a bad host path shows up as ERROR_MOD_NOT_FOUND at the first
    // load.
    m->so = soPath;
    return TRUE;
}

BOOL KvModuleRegisterLinked(LPCWSTR pwszPath, const KVUI_EXPORT* pExports, ULONG cExports)
{
    std::u16string path;
    if (!ToString(pwszPath, &path) || (cExports && !pExports)) return FALSE;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    Module* old = Find(path);
    if (old && SameName(old->path, path)) return FALSE;
    Module* m = NewSlot();
    if (!m) return FALSE;
    m->path = path;
    // The table is kept by pointer, so it must outlive the registration.
    m->exports = pExports;
    m->cExports = cExports;
    return TRUE;
}

void KvModuleRemove(LPCWSTR pwszName)
{
    std::u16string name;
    if (!ToString(pwszName, &name)) return;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (Module* m = Find(name)) m->removed = true;
}

void KvModuleRemoveEntry(LPCWSTR pwszName, const char* entry)
{
    std::u16string name;
    if (!ToString(pwszName, &name) || !entry) return;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (Module* m = Find(name)) m->removedEntries.push_back(entry);
}

void KvModuleProcessEnd()
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    // Detaches in slot order, not load order, and regardless of counts and pins. Registrations
    // stay.
    for (Module& m : g_modules) {
        if (!m.used || !m.loaded) continue;
        CallEntry(&m, DLL_PROCESS_DETACH);
        Unload(&m);
    }
}

LONG KvModuleLive()
{
    // Only the count is wanted; the description is cut to fit and dropped.
    char desc[8];
    return (LONG)LedgerLive(desc, sizeof desc);
}

ULONG KvModuleLoadCount()
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    return g_loadCount;
}

BOOL KvModuleIsLoaded(LPCWSTR pwszName)
{
    std::u16string name;
    if (!ToString(pwszName, &name)) return FALSE;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    Module* m = Find(name);
    // Also true for a module held only by its pin.
    return m && m->loaded;
}

void KvModuleReset()
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    for (Module& m : g_modules) {
        if (!m.used) continue;
        // No detach call is made here, unlike in KvModuleProcessEnd.
        if (m.loaded) Unload(&m);
        // Built-ins keep their slots because MakeBuiltins runs only once; wiping them would lose
        // them for good.
        if (m.builtin) {
            m.removed = false;
            m.removedEntries.clear();
        } else {
            m = Module{};
        }
    }
    g_loadCount = 0;
}

const void* KvModuleImageBase(HMODULE hModule)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    Module* m = FromHandle(hModule);
    if (!m || m->builtin) return nullptr;
    const void* probe = nullptr;
    if (m->dl) {
        probe = dlsym(m->dl, "DllInitialize");
        // Without an entry to probe, the loader's link map gives the load address.
        if (!probe) {
            struct link_map* lm = nullptr;
            if (dlinfo(m->dl, RTLD_DI_LINKMAP, &lm) == 0 && lm) return (const void*)lm->l_addr;
            return nullptr;
        }
    } else if (m->cExports) {
        // For linked code, the first export leads dladdr to the image of the host that contains
        // it.
        probe = (const void*)m->exports[0].proc;
    }
    Dl_info info;
    if (!probe || !dladdr(probe, &info)) return nullptr;
    return info.dli_fbase;
}
