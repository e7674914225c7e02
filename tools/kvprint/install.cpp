// The printer installation kvprint does itself: a sandbox folder for the
// Windows file store, the driver and data files in the driver directory,
// the printer with its printer data (PrinterProperties), the data files a
// user installs beside them, and finding the driver image on the host.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/nt/files.h"
#include "platform/nt/spooler.h"
#include "tools/kvprint/kvprint.h"

#define KVPRINT_PROPS_VERSION 0x070C
#define KVPRINT_PROPS_SIZE 36
#define KVPRINT_PROPS_NAME 32

static std::string g_sandbox;

// The stored printer properties: version, size and the model name in ANSI.
static std::string PrinterPropertiesBytes(const std::u16string& model)
{
    std::string b(KVPRINT_PROPS_SIZE, '\0');
    b[0] = (char)(KVPRINT_PROPS_VERSION & 0xFF);
    b[1] = (char)(KVPRINT_PROPS_VERSION >> 8);
    b[2] = (char)KVPRINT_PROPS_SIZE;
    std::string name = Narrow(model);
    std::memcpy(&b[4], name.data(), std::min(name.size(), (size_t)KVPRINT_PROPS_NAME - 1));
    return b;
}

BOOL InstallPrinter(const std::u16string& model, HANDLE* phPrinter, std::string* err)
{
    char dir[] = "/tmp/kvprint.XXXXXX";
    if (!mkdtemp(dir) || !KvFilesSetRoot(dir)) {
        *err = "cannot make the sandbox folder";
        return FALSE;
    }
    g_sandbox = dir;
    static const char kImage[] = "KVRD";
    static const char kData[] = "KVRD printer description";
    std::u16string driverPath = KVPRINT_DRIVER_FILE;
    std::u16string dataPath = KVPRINT_DATA_FILE;
    if (!KvFilesPut(driverPath.c_str(), kImage, sizeof kImage) || !KvFilesPut(dataPath.c_str(), kData, sizeof kData)) {
        *err = "cannot write the driver files into the sandbox";
        return FALSE;
    }
    if (!KvSpoolerAddPrinter(model.c_str(), u"KVRD") ||
        !KvSpoolerSetDriverFiles(model.c_str(), driverPath.c_str(), dataPath.c_str(), nullptr, nullptr)) {
        *err = "cannot install the printer";
        return FALSE;
    }
    std::string props = PrinterPropertiesBytes(model);
    DWORD size = (DWORD)props.size();
    if (!KvSpoolerSetValue(model.c_str(), u"PrinterDataSize", REG_DWORD, &size, sizeof size) ||
        !KvSpoolerSetValue(model.c_str(), u"PrinterData", REG_BINARY, props.data(), size)) {
        *err = "cannot store the printer properties";
        return FALSE;
    }
    if (!OpenPrinterW((LPWSTR)model.c_str(), phPrinter, nullptr)) {
        *err = "cannot open the printer";
        return FALSE;
    }
    return TRUE;
}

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
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "KVRD.so";
    return (exe.parent_path().parent_path() / "render" / "KVRD.so").string();
}
