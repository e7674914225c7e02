// Resources of the stand-in user-mode system: the directories the images
// register, found for a module handle by the image its code lives in, and
// the string, icon, bitmap and template look-ups over them.
#include "platform/nt/ui_resources.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/nt/lasterror.h"
#include "platform/nt/ui_gdi.h"
#include "platform/nt/ui_modules.h"

namespace {

constexpr uintptr_t kIconBase = 0x49430000;  // icon handles: base + 16 * index
// At 16 per icon, 4096 records span 0x10000, so handles run from 0x49430000 to 0x4943FFF0.
constexpr size_t kMaxIcons = 4096;

// The directory is referenced, not copied, so it must be withdrawn before its image is unloaded.
struct Registration {
    const void* base;
    const KVRES_DIRECTORY* dir;
};

// The index of a record in Icons() is encoded in the handle, so records must not be removed or
// reordered; they stay even after the image's directory is withdrawn.
struct IconRecord {
    const void* base;
    WORD id;
};

// Guards both the registrations and the icon records.
std::mutex g_lock;
std::vector<Registration>& Registrations()
{
    static std::vector<Registration>* r = new std::vector<Registration>;  // outlives static users
    return *r;
}
std::vector<IconRecord>& Icons()
{
    static std::vector<IconRecord>* r = new std::vector<IconRecord>;
    return *r;
}

// dladdr gives the load address of the image that contains p. A directory therefore has to be
// static data of the image whose resources it lists, or look-ups by module will not match it.
const void* BaseOf(const void* p)
{
    Dl_info info;
    return dladdr(p, &info) ? info.dli_fbase : nullptr;
}

// The image of a module; asked before the lock is taken (the module table has a lock of its own).
const void* ImageOf(HINSTANCE h) { return h ? KvModuleImageBase(h) : nullptr; }

// The directories of an image, in registration order, under the lock.
template <typename F> bool ForEachDirectory(const void* base, F f)
{
    // A directory whose image could not be determined is stored with a null base; without this
    // test a null or built-in module would match it.
    if (!base) return false;
    for (const Registration& r : Registrations()) {
        // f returns true to stop, so when two directories of an image hold the same id, the one
        // registered first wins.
        if (r.base == base && f(r.dir)) return true;
    }
    return false;
}

bool IdOf(LPCWSTR name, WORD* id)
{
    // Only integer ids packed into the pointer are supported; a real string name is refused.
    if (!IS_INTRESOURCE(name)) return false;
    *id = (WORD)(ULONG_PTR)name;
    return true;
}

}  // namespace

void KvResourcesRegister(const KVRES_DIRECTORY* pDir)
{
    if (!pDir) return;
    std::lock_guard<std::mutex> hold(g_lock);
    Registrations().push_back({BaseOf(pDir), pDir});
}

void KvResourcesWithdraw(const KVRES_DIRECTORY* pDir)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::vector<Registration>& regs = Registrations();
    for (size_t i = 0; i < regs.size(); i++) {
        // Removes one registration only, so a directory registered twice must be withdrawn twice.
        if (regs[i].dir == pDir) {
            regs.erase(regs.begin() + (long)i);
            return;
        }
    }
}

INT LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, INT cchBufferMax)
{
    if (!lpBuffer || cchBufferMax <= 0) return 0;
    // Emptied up front, so a failed look-up leaves the caller a terminated empty string.
    lpBuffer[0] = 0;
    const WCHAR* text = nullptr;
    const void* base = ImageOf(hInstance);
    {
        std::lock_guard<std::mutex> hold(g_lock);
        ForEachDirectory(base, [&](const KVRES_DIRECTORY* d) {
            for (DWORD i = 0; i < d->cStrings; i++) {
                if (d->strings[i].id == uID) {
                    // Points into the image's own table and is read after the lock is released, so
                    // the module must stay loaded during the call.
                    text = d->strings[i].text;
                    return true;
                }
            }
            return false;
        });
    }
    if (!text) return (SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND), 0);
    INT n = 0;
    // One place is kept for the terminator: "Paper" into a buffer of 4 gives "Pap" and returns 3.
    while (text[n] && n < cchBufferMax - 1) {
        lpBuffer[n] = text[n];
        n++;
    }
    lpBuffer[n] = 0;
    return n;
}

HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    WORD id;
    if (!IdOf(lpIconName, &id)) return (SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr);
    const void* base = ImageOf(hInstance);
    std::lock_guard<std::mutex> hold(g_lock);
    bool found = ForEachDirectory(base, [&](const KVRES_DIRECTORY* d) {
        for (DWORD i = 0; i < d->cIcons; i++) {
            if (d->icons[i] == id) return true;
        }
        return false;
    });
    if (!found) return (SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr);
    std::vector<IconRecord>& icons = Icons();
    // The same icon of the same image gets the same handle each time. The lock is held from this
    // search through the insertion, so two threads cannot add the same icon twice.
    for (size_t i = 0; i < icons.size(); i++) {
        if (icons[i].base == base && icons[i].id == id) return (HICON)(kIconBase + 16 * i);
    }
    if (icons.size() >= kMaxIcons) return nullptr;
    icons.push_back({base, id});
    return (HICON)(kIconBase + 16 * (icons.size() - 1));
}

HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName)
{
    WORD id;
    if (!IdOf(lpBitmapName, &id)) return (SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr);
    // An id of 0 marks "not found", so a bitmap registered under id 0 cannot be loaded. The record
    // is copied out so that the bitmap can be made after the lock is released.
    KVRES_BITMAP found = {0, 0, 0};
    const void* base = ImageOf(hInstance);
    {
        std::lock_guard<std::mutex> hold(g_lock);
        ForEachDirectory(base, [&](const KVRES_DIRECTORY* d) {
            for (DWORD i = 0; i < d->cBitmaps; i++) {
                if (d->bitmaps[i].id == id) {
                    found = d->bitmaps[i];
                    return true;
                }
            }
            return false;
        });
    }
    if (!found.id) return (SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr);
    return KvGdiNewBitmap(found.id, found.cx, found.cy);
}

// The result points into the registered directory and is valid only while that image stays loaded;
// the property sheet keeps it for each page until the sheet ends.
const KVRES_DIALOG* KvResourcesFindDialog(HINSTANCE hInstance, WORD id)
{
    const KVRES_DIALOG* found = nullptr;
    const void* base = ImageOf(hInstance);
    std::lock_guard<std::mutex> hold(g_lock);
    ForEachDirectory(base, [&](const KVRES_DIRECTORY* d) {
        for (DWORD i = 0; i < d->cDialogs; i++) {
            if (d->dialogs[i].id == id) {
                found = &d->dialogs[i];
                return true;
            }
        }
        return false;
    });
    return found;
}

WORD KvResourcesIconId(HICON hIcon)
{
    uintptr_t v = (uintptr_t)hIcon;
    // Rejects values that LoadIconW cannot have produced: 0x49430020 is index 2, while 0x49430008
    // falls between two handles and gives 0.
    if (v < kIconBase || (v - kIconBase) % 16 != 0) return 0;
    std::lock_guard<std::mutex> hold(g_lock);
    size_t i = (v - kIconBase) / 16;
    return i < Icons().size() ? Icons()[i].id : 0;
}
