// The printer installation kvprint does as the spooler does it: a sandbox
// folder for the Windows file store, the driver, data and interface files in
// the driver version directory, the printer named after the model with the
// model as its driver name, the interface driver registered under the
// printer's config-file path, loaded and asked to upgrade the printer (which
// stores its printer data); the data files a user installs beside them, and
// finding the driver images on the host.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/spooler.h"
#include "platform/nt/ui_driverui.h"
#include "platform/nt/ui_modules.h"
#include "tools/kvprint/kvprint.h"

static std::string g_sandbox;
static BOOL g_bRegistered = FALSE;  // the interface driver is in the module table
static HMODULE g_hUi = nullptr;     // the interface driver, loaded by the installation

// The driver image beside the build's folder of it, as built in the build tree.
static std::string BesideBuild(const char* folder, const char* file)
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return file;
    return (exe.parent_path().parent_path() / folder / file).string();
}

BOOL InstallPrinter(const std::u16string& model, HANDLE* phPrinter, std::string* err, const char* uiDriver)
{
    char dir[] = "/tmp/kvprint.XXXXXX";
    if (!mkdtemp(dir) || !KvFilesSetRoot(dir)) {
        *err = "cannot make the sandbox folder";
        return FALSE;
    }
    g_sandbox = dir;
    static const char kImage[] = "KVRD";
    static const char kData[] = "KVRD printer description";
    static const char kUiImage[] = "KVRDUI";
    std::u16string driverPath = KVPRINT_DRIVER_FILE;
    std::u16string dataPath = KVPRINT_DATA_FILE;
    std::u16string uiPath = KVPRINT_UI_FILE;
    if (!KvFilesPut(driverPath.c_str(), kImage, sizeof kImage) || !KvFilesPut(dataPath.c_str(), kData, sizeof kData) ||
        !KvFilesPut(uiPath.c_str(), kUiImage, sizeof kUiImage)) {
        *err = "cannot write the driver files into the sandbox";
        return FALSE;
    }
    // The interface driver makes its model object from the driver name.
    if (!KvSpoolerAddPrinter(model.c_str(), model.c_str()) ||
        !KvSpoolerSetDriverFiles(model.c_str(), driverPath.c_str(), dataPath.c_str(), uiPath.c_str(), nullptr)) {
        *err = "cannot install the printer";
        return FALSE;
    }
    std::string so = UiDriverPath(uiDriver);
    if (!KvModuleRegisterShared(uiPath.c_str(), so.c_str())) {
        *err = "cannot register the interface driver " + so;
        return FALSE;
    }
    g_bRegistered = TRUE;
    g_hUi = LoadLibraryW(uiPath.c_str());
    if (!g_hUi) {
        *err = "cannot load the interface driver " + so + " (last error " + std::to_string(GetLastError()) + ")";
        return FALSE;
    }
    // The spooler's upgrade of a new printer: the interface driver stores the printer properties.
    PFN_DRVUPGRADEPRINTER pfnUpgrade = (PFN_DRVUPGRADEPRINTER)GetProcAddress(g_hUi, "DrvUpgradePrinter");
    if (!pfnUpgrade) {
        *err = so + " has no DrvUpgradePrinter";
        return FALSE;
    }
    DRIVER_UPGRADE_INFO_1 info = {(LPWSTR)model.c_str(), nullptr};
    SetLastError(0);
    if (!pfnUpgrade(1, (LPBYTE)&info)) {
        *err = "DrvUpgradePrinter failed (last error " + std::to_string(GetLastError()) + ")";
        return FALSE;
    }
    if (!OpenPrinterW((LPWSTR)model.c_str(), phPrinter, nullptr)) {
        *err = "cannot open the printer";
        return FALSE;
    }
    return TRUE;
}

HMODULE InstalledUiModule() { return g_hUi; }

BOOL InstallDataFile(const char* hostPath, std::string* err)
{
    std::filesystem::path path(hostPath);
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec)) {
        *err = std::string("cannot read ") + hostPath + " to install";
        return FALSE;
    }
    if (size > KVPRINT_INSTALL_MAX_BYTES) {
        *err = std::string(hostPath) + " is larger than " + std::to_string(KVPRINT_INSTALL_MAX_BYTES) + " bytes";
        return FALSE;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string name = std::u16string(KV_DRIVER_DIRECTORY) + u"\\" + Widen(path.filename().string());
    if (!in.good() && !in.eof()) {
        *err = std::string("cannot read ") + hostPath + " to install";
        return FALSE;
    }
    if (name.size() >= MAX_PATH || !KvFilesPut(name.c_str(), bytes.data(), bytes.size())) {
        *err = std::string("cannot install ") + hostPath + " into the printer-driver directory";
        return FALSE;
    }
    return TRUE;
}

void RemoveSandbox()
{
    // The end of the process as far as the interface driver goes: its load
    // dropped, every module detached, the registration forgotten so that
    // another installation in this process registers it afresh.
    if (g_hUi) FreeLibrary(g_hUi);
    g_hUi = nullptr;
    if (g_bRegistered) {
        KvModuleProcessEnd();
        KvModuleReset();
        g_bRegistered = FALSE;
    }
    if (!g_sandbox.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(g_sandbox, ec);
        g_sandbox.clear();
    }
}

std::string DriverPath(const char* option)
{
    if (option) return option;
    const char* env = std::getenv("KVRD_MODULE");
    if (env && *env) return env;
    return BesideBuild("render", "KVRD.so");
}

std::string UiDriverPath(const char* option)
{
    if (option) return option;
    const char* env = std::getenv("KVRDUI_MODULE");
    if (env && *env) return env;
    return BesideBuild("ui", "KVRDUI.so");
}
