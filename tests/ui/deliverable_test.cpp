// The deliverable KVRDUI: exactly its nine exports, and the shared object
// loaded through the module table as the spooler loads it, answering the
// document calls with its own resources and detached at the process end.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "platform/ledger.h"
#include "tests/ui/ui_support.h"
#include "ui/resource_ids.h"

namespace {

// The same string is the registered name, the load path and the key of the later loaded check, so
// the three must stay equal.
const WCHAR kSharedPath[] = KV_DRIVER_VERSION_DIRECTORY u"\\KVRDUI.DLL";

TEST(Deliverable, ExportsExactlyTheNineEntries)
{
    // nm -D reads the dynamic symbol table and --defined-only drops the imports, which leaves what
    // the shared object itself exports.
    std::string cmd = std::string(KV_NM) + " -D --defined-only " + KVRDUI_MODULE;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        // The name follows the last space of an nm line; without a space, npos + 1 wraps to 0 and
        // the whole line is taken.
        size_t last = s.find_last_of(' ');
        std::string name = s.substr(last + 1);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        names.insert(name);
    }
    // The exit status tells a tool that failed from a module that lacks an export.
    EXPECT_EQ(pclose(p), 0);
    std::set<std::string> want = {"DllInitialize",
                                  "DrvDocumentPropertySheets",
                                  "DrvDevicePropertySheets",
                                  "DrvDocumentProperties",
                                  "DrvAdvancedDocumentProperties",
                                  "DrvConvertDevMode",
                                  "DrvDeviceCapabilities",
                                  "DevQueryPrintEx",
                                  "DrvUpgradePrinter"};
    EXPECT_EQ(names, want);
}

TEST(Deliverable, SharedObjectAnswersTheDocumentCalls)
{
    HANDLE printer = InstallPrinter(kPrinterName, ROW_PC19);
    ASSERT_TRUE(KvModuleRegisterShared(kSharedPath, KVRDUI_MODULE));
    HMODULE h = LoadLibraryW(kSharedPath);
    ASSERT_NE(h, nullptr);
    auto documentProperties = (PFN_DRVDOCUMENTPROPERTIES)GetProcAddress(h, "DrvDocumentProperties");
    ASSERT_NE(documentProperties, nullptr);
    EXPECT_EQ(GetProcAddress(h, "FillUiData"), nullptr);  // hidden

    std::vector<BYTE> out(KV_DRIVERDEVMODE_SIZE);
    EXPECT_EQ(documentProperties(nullptr, printer, kPrinterName, (DEVMODEW*)out.data(), nullptr, DM_COPY), 1);
    EXPECT_EQ(((DRIVERDEVMODE*)out.data())->dmExtra.ModelIndex, (DWORD)ROW_PC19);

    // The prompting call returns only once the sheet is closed, so the script is registered first
    // and KvUiOk ends the sheet from inside it.
    UiScripts scripts;
    std::vector<std::u16string> tabs;
    scripts.OnSheet([&](HWND s) {
        tabs = Tabs(s);  // the templates come from the shared object's own resources
        KvUiOk(s);
    });
    EXPECT_EQ(documentProperties(nullptr, printer, kPrinterName, (DEVMODEW*)out.data(), nullptr, DM_PROMPT | DM_COPY),
              IDOK);
    EXPECT_EQ(tabs.size(), 5u);

    ClosePrinter(printer);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_TRUE(KvModuleIsLoaded(kSharedPath));  // pinned by its own load
    // The ledger is read last, after the printer is closed and the module detached, so whatever it
    // still counts was left behind.
    KvModuleProcessEnd();
    char report[1024];
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 0) << report;
}

}  // namespace
