// Module table: built-in modules by name ignoring case, the removal switches,
// linked code with its attach and detach calls, the self-load pin and the
// process end, module file names and the ledger of loads.
#include "platform/nt/ui_modules.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ledger.h"
#include "platform/nt/lasterror.h"

namespace {

// Checks loading, entry lookup and unloading for built-in modules and for code linked into the
// test program under a registered path. Loading linked code calls its DllInitialize entry with the
// attach reason, and the answer decides whether the load stands; the globals below carry that
// answer in and the reasons seen out. During attach the module loads itself, which pins it, so the
// tests whose load succeeds finish with KvModuleProcessEnd to detach it.
const WCHAR kPath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\KVRDUI.DLL";
std::vector<ULONG> g_reasons;
HINSTANCE g_self = nullptr;
BOOL g_answer = TRUE;

BOOL TestInitialize(HINSTANCE h, ULONG reason, PVOID)
{
    g_reasons.push_back(reason);
    if (reason == DLL_PROCESS_ATTACH) {
        WCHAR path[MAX_PATH];
        // The path comes from the module's own handle, so the module table must already know the
        // handle while attach is running.
        EXPECT_GT(GetModuleFileNameW(h, path, MAX_PATH), 0u);
        // Loading a module that is still attaching gives back the same handle and does not call
        // this function again.
        g_self = LoadLibraryW(path);  // stays loaded until the process ends
    }
    return g_answer;
}
INT_PTR TestEntry() { return 7; }

const KVUI_EXPORT kExports[] = {
    {"DllInitialize", (FARPROC)&TestInitialize},
    {"TestEntry", (FARPROC)&TestEntry},
};

struct ModulesTest : testing::Test {
    void SetUp() override
    {
        g_reasons.clear();
        g_self = nullptr;
        g_answer = TRUE;
        // Registration refuses a path already in the table, so the table must not hold this one
        // when a test starts.
        ASSERT_TRUE(KvModuleRegisterLinked(kPath, kExports, 2));
    }
};

TEST(Modules, BuiltInsByNameIgnoringCase)
{
    // Covers both cases of letters and a full path as well as a bare file name.
    const WCHAR* names[] = {u"compstui.dll", u"COMPSTUI.DLL", u"comdlg32.dll", u"C:\\WINDOWS\\system32\\COMDLG32.DLL"};
    for (const WCHAR* name : names) {
        HMODULE h = LoadLibraryW(name);
        ASSERT_NE(h, nullptr);
        FreeLibrary(h);
    }
    HMODULE h = LoadLibraryW(u"COMDLG32.DLL");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(GetProcAddress(h, "ChooseColorW"), nullptr);
    EXPECT_NE(GetProcAddress(h, "GetOpenFileNameW"), nullptr);
    EXPECT_NE(GetProcAddress(h, "GetSaveFileNameW"), nullptr);
    EXPECT_EQ(GetProcAddress(h, "chooseColorW"), nullptr);  // entries match exactly
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
    // The loop freed each of its loads, so only this handle counts.
    EXPECT_EQ(KvModuleLive(), 1);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(KvModuleLive(), 0);
    EXPECT_EQ(LoadLibraryW(u"nothing.dll"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
}

TEST(Modules, RemovalSwitches)
{
    KvModuleRemove(u"COMDLG32.DLL");
    EXPECT_EQ(LoadLibraryW(u"comdlg32.dll"), nullptr);
    // Brings the module back, so the next part tests the removed entry alone.
    KvModuleReset();
    KvModuleRemoveEntry(u"COMDLG32.DLL", "ChooseColorW");
    HMODULE h = LoadLibraryW(u"COMDLG32.DLL");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetProcAddress(h, "ChooseColorW"), nullptr);
    EXPECT_NE(GetProcAddress(h, "GetOpenFileNameW"), nullptr);
    FreeLibrary(h);
    KvModuleReset();  // the switches are gone with the reset
    h = LoadLibraryW(u"COMDLG32.DLL");
    EXPECT_NE(GetProcAddress(h, "ChooseColorW"), nullptr);
    FreeLibrary(h);
}

TEST_F(ModulesTest, SelfLoadPinsUntilProcessEnd)
{
    HMODULE h = LoadLibraryW(kPath);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(g_self, h);
    // One attach, although the module was loaded by the test and by itself.
    EXPECT_EQ(g_reasons, std::vector<ULONG>{DLL_PROCESS_ATTACH});
    EXPECT_EQ(KvModuleLive(), 1);                 // the pin is not counted
    HMODULE again = LoadLibraryW(u"kvrdui.dll");  // by its file name, ignoring case
    EXPECT_EQ(again, h);
    EXPECT_EQ(KvModuleLive(), 2);
    FreeLibrary(again);
    FreeLibrary(h);
    EXPECT_EQ(KvModuleLive(), 0);
    EXPECT_TRUE(KvModuleIsLoaded(kPath));  // pinned: no detach
    EXPECT_EQ(g_reasons.size(), 1u);
    typedef INT_PTR (*PFN)();
    // The handle still works after both frees because the pin keeps the module loaded.
    EXPECT_EQ(((PFN)GetProcAddress(h, "TestEntry"))(), 7);
    KvModuleProcessEnd();
    EXPECT_EQ(g_reasons, (std::vector<ULONG>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH}));
    EXPECT_FALSE(KvModuleIsLoaded(kPath));
    char report[256];
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 0) << report;
}

TEST_F(ModulesTest, FailedAttachUnloads)
{
    // TestInitialize still loads itself before it answers FALSE, so the failed attach has to undo
    // the pin as well.
    g_answer = FALSE;
    EXPECT_EQ(LoadLibraryW(kPath), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DLL_INIT_FAILED);
    EXPECT_FALSE(KvModuleIsLoaded(kPath));
    EXPECT_EQ(KvModuleLive(), 0);
}

TEST_F(ModulesTest, ModuleFileNameIsTheRegisteredPath)
{
    HMODULE h = LoadLibraryW(kPath);
    WCHAR buf[MAX_PATH];
    DWORD n = GetModuleFileNameW(h, buf, MAX_PATH);
    EXPECT_EQ(std::u16string(buf), std::u16string(kPath));
    // The returned length leaves out the closing zero.
    EXPECT_EQ(n, std::u16string(kPath).size());
    WCHAR shortBuf[8];
    // A short buffer is filled to its size: seven characters and the closing zero. The result
    // equals the buffer size, and the last error tells that the path was cut.
    EXPECT_EQ(GetModuleFileNameW(h, shortBuf, 8), 8u);
    EXPECT_EQ(std::u16string(shortBuf), u"C:\\WIND");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    // The same path in other letter case counts as already registered.
    EXPECT_FALSE(KvModuleRegisterLinked(u"c:\\windows\\SYSTEM32\\spool\\drivers\\w32x86\\3\\kvrdui.dll", kExports, 2));
    FreeLibrary(h);
    KvModuleProcessEnd();
}

TEST_F(ModulesTest, LedgerReportsHeldLoads)
{
    HMODULE h = LoadLibraryW(kPath);
    char report[256];
    // Exactly one item: the test's load is reported, the pin is not.
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 1);
    EXPECT_NE(std::string(report).find("KVRDUI.DLL"), std::string::npos) << report;
    FreeLibrary(h);
    KvModuleProcessEnd();
}

}  // namespace
