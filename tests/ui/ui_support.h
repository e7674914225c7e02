// Support of the interface driver's tests: a printer installed in the
// spooler with its driver files, the driver's code (linked into the test)
// registered under the driver version folder's KVRDUI.DLL and attached in
// set-up, detached at the process end in tear-down; records and helpers.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/defaults.h"
#include "lib/devmode.h"
#include "lib/modeldb.h"
#include "lib/ppdobj.h"
#include "platform/nt/files.h"
#include "platform/nt/spooler.h"
#include "platform/nt/ui_host.h"
#include "platform/nt/ui_modules.h"
#include "tests/support/ui_script.h"
#include "ui/exports.h"
#include "ui/uidll.h"

inline const WCHAR kUiPath[] = KV_DRIVER_VERSION_DIRECTORY u"\\KVRDUI.DLL";
inline const WCHAR kDataFile[] = KV_DRIVER_VERSION_DIRECTORY u"\\KVRD.PPD";
inline const WCHAR kOtherDataFile[] = KV_DRIVER_VERSION_DIRECTORY u"\\OTHER.PPD";
inline WCHAR kPrinterName[] = u"Plotter 1";

// Rows of the model list the tests use.
enum {
    ROW_PEN = 0,        // family 0
    ROW_CUTTER = 9,     // family 1
    ROW_PENLESS = 14,   // family 2
    ROW_WM2663 = 31,    // family 6, "Korvanta WM2663-75/2663-93"
    ROW_TIFF = 42,      // family 14
    ROW_SOLVANE = 44,   // family 15
    ROW_WM63 = 45,      // family 16
    ROW_PC19 = 53,      // family 19
    ROW_JAPANESE = 59,  // family 21
};

// The nine exports as the module table gives them.
extern const KVUI_EXPORT kUiExports[9];

// Installs a printer of a model row with the data file; its open handle.
HANDLE InstallPrinter(WCHAR* name, DWORD row, const WCHAR* dataFile = kDataFile);
// Registers the driver's code and loads it (attach); the handle.
HMODULE LoadUi();
// The default record of a row as the library makes it.
DRIVERDEVMODE DefaultRecord(DWORD row, const WCHAR* device);

struct UiTest : testing::Test {
    HMODULE module = nullptr;
    HANDLE printer = nullptr;
    UiScripts scripts;
    void Install(DWORD row) { printer = InstallPrinter(kPrinterName, row); }
    void SetUp() override
    {
        Install(ROW_PEN);
        module = LoadUi();
    }
    void TearDown() override
    {
        if (printer) ClosePrinter(printer);
        if (module) FreeLibrary(module);
        KvModuleProcessEnd();
    }
};

// The tab names of a sheet.
inline std::vector<std::u16string> Tabs(HWND sheet)
{
    std::vector<std::u16string> out;
    for (LONG i = 0; i < KvUiTabCount(sheet); i++) out.push_back(UiTab(sheet, i));
    return out;
}

inline std::vector<KVUI_MSGBOX> MessageBoxes()
{
    std::vector<KVUI_MSGBOX> out;
    for (LONG i = 0; i < KvUiMessageBoxCount(); i++) {
        KVUI_MSGBOX m;
        KvUiMessageBoxEntry(i, &m);
        out.push_back(m);
    }
    return out;
}
