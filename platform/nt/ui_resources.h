// Resources of the stand-in user-mode system: each image (the host program or
// a shared object) registers its resource directory once, and the platform
// finds it through a module handle by the image the module's code lives in,
// never through an export. LoadStringW, LoadIconW and LoadBitmapW read it;
// the dialog host takes its templates from it.
#pragma once
#include "platform/nt/ui_defs.h"

// Error code of a resource that is not there.
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814

// One text of the string table.
struct KVRES_STRING {
    WORD id;
    const WCHAR* text;
};

// One control of a dialog template; the rectangle is in pixels of the dialog's client area.
struct KVRES_CONTROL {
    WORD id;
    WORD cls;  // KV_CLASS_*
    DWORD style;
    const WCHAR* text;
    SHORT x, y, cx, cy;
};

// One dialog template.
struct KVRES_DIALOG {
    WORD id;
    const WCHAR* caption;
    SHORT cx, cy;
    const KVRES_CONTROL* controls;
    WORD cControls;
};

// A bitmap: its id and size; there are no pixels.
struct KVRES_BITMAP {
    WORD id;
    WORD cx, cy;
};

// The resources of one image.
struct KVRES_DIRECTORY {
    const KVRES_STRING* strings;
    DWORD cStrings;
    const KVRES_DIALOG* dialogs;
    DWORD cDialogs;
    const KVRES_BITMAP* bitmaps;
    DWORD cBitmaps;
    const WORD* icons;
    DWORD cIcons;
};

// Adds the directory of the image that holds it; the directory must live until it is withdrawn.
KV_PLATFORM_API void KvResourcesRegister(const KVRES_DIRECTORY* pDir);
KV_PLATFORM_API void KvResourcesWithdraw(const KVRES_DIRECTORY* pDir);

// Registers a directory from a static object of its own image for as long as the image is loaded.
struct KvResourcesAutoRegister {
    const KVRES_DIRECTORY* dir;
    explicit KvResourcesAutoRegister(const KVRES_DIRECTORY* pDir) : dir(pDir) { KvResourcesRegister(pDir); }
    ~KvResourcesAutoRegister() { KvResourcesWithdraw(dir); }
};

// At most cchBufferMax - 1 characters of the text, terminated; the characters
// copied, 0 (and an empty text) for an id without text.
KV_PLATFORM_API INT LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, INT cchBufferMax);
// The module's icon; icons are shared and never freed. Null when absent.
KV_PLATFORM_API HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
// A new bitmap object (id and size) to be freed with DeleteObject; null when absent.
KV_PLATFORM_API HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);

// ---- for the other services of the platform and the host ----

// The template of a module, or null.
KV_PLATFORM_API const KVRES_DIALOG* KvResourcesFindDialog(HINSTANCE hInstance, WORD id);
// The id an icon handle stands for, 0 for anything else.
KV_PLATFORM_API WORD KvResourcesIconId(HICON hIcon);
