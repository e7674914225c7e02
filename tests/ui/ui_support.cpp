// Support of the interface driver's tests: the printer, the module and default records.
#include "tests/ui/ui_support.h"

// Sets up what the tests stand on: a printer whose data file exists, the driver loaded from its
// linked code, and default records. The exports have to be registered under kUiPath before the
// load, which finds the module there.
const KVUI_EXPORT kUiExports[9] = {
    {"DllInitialize", (FARPROC)&DllInitialize},
    {"DrvDocumentPropertySheets", (FARPROC)&DrvDocumentPropertySheets},
    {"DrvDevicePropertySheets", (FARPROC)&DrvDevicePropertySheets},
    {"DrvDocumentProperties", (FARPROC)&DrvDocumentProperties},
    {"DrvAdvancedDocumentProperties", (FARPROC)&DrvAdvancedDocumentProperties},
    {"DrvConvertDevMode", (FARPROC)&DrvConvertDevMode},
    {"DrvDeviceCapabilities", (FARPROC)&DrvDeviceCapabilities},
    {"DevQueryPrintEx", (FARPROC)&DevQueryPrintEx},
    {"DrvUpgradePrinter", (FARPROC)&DrvUpgradePrinter},
};

HANDLE InstallPrinter(WCHAR* name, DWORD row, const WCHAR* dataFile)
{
    // The file is put in place before the printer refers to it.
    EXPECT_TRUE(KvFilesPut(dataFile, "PPD", 3));
    EXPECT_TRUE(KvSpoolerAddPrinter(name, DeviceName_Info[row].ModelName));
    EXPECT_TRUE(KvSpoolerSetDriverFiles(name, nullptr, dataFile, nullptr, nullptr));
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(name, &h, nullptr));
    return h;
}

HMODULE LoadUi()
{
    KvModuleRegisterLinked(kUiPath, kUiExports, 9);
    HMODULE h = LoadLibraryW(kUiPath);
    EXPECT_NE(h, nullptr);
    // Attaching must have set the driver's own instance handle.
    EXPECT_EQ(ghInstance, h);
    return h;
}

DRIVERDEVMODE DefaultRecord(DWORD row, const WCHAR* device)
{
    DRIVERDEVMODE dm;
    // Clears padding and unused bytes too, because the tests compare whole records with memcmp.
    std::memset(&dm, 0, sizeof dm);
    // Makes the function usable without an installed printer.
    EXPECT_TRUE(KvFilesPut(kDataFile, "PPD", 3));
    PPDDATA* ppd = PpdCreate(kDataFile, DeviceName_Info[row].ModelName);
    EXPECT_NE(ppd, nullptr);
    if (ppd) {
        SetDefaultDevMode(&dm, device, ppd);
        PpdDelete(ppd);
    }
    return dm;
}
