// The toy module of the dialog host's tests: its resource directory, kept in
// this program, and its registration as linked code.
#include "tests/platform/nt/ui_toy.h"

#include <gtest/gtest.h>

#include "platform/nt/ui_modules.h"
#include "platform/nt/ui_resources.h"

namespace {

// Keeps the toy module's templates, strings, bitmap and icon in constant tables and makes them
// reachable through a module handle. One directory gathers the tables, and a static object
// registers it before the tests start. ToyLoad then registers the export table under the module's
// path and loads that path, which gives tests the handle for their lookups.
#define V WS_VISIBLE
#define TS (WS_VISIBLE | WS_TABSTOP)

// Order matters here. UDS_AUTOBUDDY pairs the up-down with the control just before it, so it must
// follow the edit. WS_GROUP on A and on D makes A, B and C one radio group and leaves D outside
// it.
const KVRES_CONTROL kDialog[] = {
    {TOY_EDIT, KV_CLASS_EDIT, TS | ES_AUTOHSCROLL, u"start", 10, 10, 60, 14},
    {TOY_UPDOWN, KV_CLASS_UPDOWN, V | UDS_AUTOBUDDY | UDS_SETBUDDYINT, nullptr, 70, 10, 10, 14},
    {TOY_COMBO, KV_CLASS_COMBOBOX, TS | CBS_DROPDOWNLIST, nullptr, 10, 30, 80, 60},
    {TOY_AUTOCHECK, KV_CLASS_BUTTON, TS | BS_AUTOCHECKBOX, u"Auto", 10, 50, 80, 12},
    {TOY_CHECK, KV_CLASS_BUTTON, TS | BS_CHECKBOX, u"Plain", 10, 64, 80, 12},
    {TOY_RADIO_A, KV_CLASS_BUTTON, TS | WS_GROUP | BS_AUTORADIOBUTTON, u"A", 10, 78, 30, 12},
    {TOY_RADIO_B, KV_CLASS_BUTTON, V | BS_AUTORADIOBUTTON, u"B", 40, 78, 30, 12},
    {TOY_RADIO_C, KV_CLASS_BUTTON, V | BS_AUTORADIOBUTTON, u"C", 70, 78, 30, 12},
    {TOY_RADIO_D, KV_CLASS_BUTTON, V | WS_GROUP | BS_AUTORADIOBUTTON, u"D", 100, 78, 30, 12},
    {TOY_SWATCH, KV_CLASS_BUTTON, V | BS_OWNERDRAW, nullptr, 10, 92, 40, 20},
    {TOY_TRACK, KV_CLASS_TRACKBAR, TS | TBS_AUTOTICKS, nullptr, 10, 116, 100, 20},
    {TOY_SCROLL, KV_CLASS_SCROLLBAR, V | SBS_HORZ, nullptr, 10, 140, 100, 12},
    {TOY_LIST, KV_CLASS_LISTBOX, TS | LBS_OWNERDRAWFIXED | LBS_NOTIFY, nullptr, 120, 10, 100, 80},
    {TOY_DISABLED, KV_CLASS_EDIT, TS | WS_DISABLED, nullptr, 120, 100, 60, 14},
    {TOY_HIDDEN, KV_CLASS_BUTTON, WS_TABSTOP | BS_PUSHBUTTON, u"Hidden", 120, 120, 60, 14},
    {TOY_ICON, KV_CLASS_STATIC, V | SS_ICON, nullptr, 190, 100, 32, 32},
    {TOY_ODCOMBO, KV_CLASS_COMBOBOX, TS | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, nullptr, 120, 140, 80, 60},
    {TOY_NEST_BUTTON, KV_CLASS_BUTTON, TS | BS_PUSHBUTTON, u"Nested...", 10, 160, 60, 14},
    {IDOK, KV_CLASS_BUTTON, TS | BS_DEFPUSHBUTTON, u"OK", 150, 180, 50, 14},
    {IDCANCEL, KV_CLASS_BUTTON, TS | BS_PUSHBUTTON, u"Cancel", 204, 180, 50, 14},
};
const KVRES_CONTROL kNested[] = {
    {IDOK, KV_CLASS_BUTTON, TS | BS_DEFPUSHBUTTON, u"OK", 10, 40, 50, 14},
    {IDCANCEL, KV_CLASS_BUTTON, TS | BS_PUSHBUTTON, u"Cancel", 64, 40, 50, 14},
};
// Both sheet pages use this table, so the same control ids occur on each; a lookup has to start
// from the right page.
const KVRES_CONTROL kPage[] = {
    {TOY_EDIT, KV_CLASS_EDIT, TS, nullptr, 10, 10, 60, 14},
    {TOY_SWATCH, KV_CLASS_BUTTON, V | BS_OWNERDRAW, nullptr, 10, 30, 40, 20},
};
// Only the first count is computed. The others are written out and must change with their tables.
const KVRES_DIALOG kDialogs[] = {
    {TOY_DIALOG, u"Toy dialog", 260, 200, kDialog, sizeof kDialog / sizeof kDialog[0]},
    {TOY_NESTED, u"Nested", 120, 60, kNested, 2},
    {TOY_PAGE1, u"First", 200, 100, kPage, 2},
    {TOY_PAGE2, u"Second", 220, 120, kPage, 2},
};
// The tests expect exactly 31 characters for the long text, so its wording and that number belong
// together.
const KVRES_STRING kStrings[] = {
    {TOY_STR_SHORT, u"Short"},
    {TOY_STR_LONG, u"A text of thirty-one characters"},
    {TOY_STR_EMPTY, u""},
};
const KVRES_BITMAP kBitmaps[] = {{TOY_BITMAP, 130, 140}};
const WORD kIcons[] = {TOY_ICONID};
// Each table is followed by its number of rows, which must be raised when a row is added.
const KVRES_DIRECTORY kDirectory = {kStrings, 3, kDialogs, 4, kBitmaps, 1, kIcons, 1};
KvResourcesAutoRegister g_resources(&kDirectory);

// Does nothing; it gives the export table a real function address within this program.
void ToyAnchor() {}
const KVUI_EXPORT kExports[] = {{"ToyAnchor", (FARPROC)&ToyAnchor}};

}  // namespace

// Registers before loading on every call, so a test can run alone or in any order. A failed load
// is recorded as a test failure, but null is still returned. Each successful load is matched by
// one FreeLibrary in the caller.
HMODULE ToyLoad()
{
    KvModuleRegisterLinked(TOY_PATH, kExports, 1);
    HMODULE h = LoadLibraryW(TOY_PATH);
    EXPECT_NE(h, nullptr);
    return h;
}
