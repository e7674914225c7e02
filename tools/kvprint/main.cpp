// kvprint: plays a job file through the rendering driver into a device stream.
//   kvprint [--model NAME] [--set FIELD=VALUE]... [-o FILE] [--driver PATH] JOB
//   kvprint --list-models
// Exit status 0 on success, 1 when the driver refused or failed the job, 2
// for a bad command line or job file.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nt/engine_log.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/spooler.h"
#include "tools/kvprint/kvprint.h"

namespace {

const char kUsage[] = "usage: kvprint [--model NAME] [--set FIELD=VALUE]... [-o FILE] [--driver PATH] JOB\n"
                      "       kvprint --list-models\n"
                      "  FIELD: orientation=portrait|landscape, paper=CODE|FORM NAME, papersize=W,L (0.1 mm),\n"
                      "         copies=N, resolution=DPI; raster settings of the driver's pages:\n"
                      "         output=vector|raster|vectorraster|rastervector, binary=0|1, compression=N,\n"
                      "         rotate=N, uses=cad|photo, dithering=none|coarse|fine|diffusion, method=N, memory=N\n";

struct Options {
    std::u16string model = KVPRINT_DEFAULT_MODEL;
    std::vector<std::string> sets;
    const char* output = nullptr;
    const char* driver = nullptr;
    const char* job = nullptr;
    BOOL listModels = FALSE;
};

int Usage(const std::string& why)
{
    std::fprintf(stderr, "kvprint: %s\n%s", why.c_str(), kUsage);
    return KVPRINT_EXIT_USAGE;
}

// Parses the command line; an exit status other than -1 ends the program.
int ParseArgs(int argc, char** argv, Options* po)
{
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        BOOL hasValue = i + 1 < argc;
        if (a == "--list-models") {
            po->listModels = TRUE;
        } else if (a == "--model" || a == "--set" || a == "-o" || a == "--driver") {
            if (!hasValue) return Usage(a + " needs a value");
            const char* v = argv[++i];
            if (a == "--model")
                po->model = Widen(v);
            else if (a == "--set")
                po->sets.push_back(v);
            else if (a == "-o")
                po->output = v;
            else
                po->driver = v;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return Usage("unknown option " + a);
        } else if (po->job) {
            return Usage("only one job file, not also " + a);
        } else {
            po->job = argv[i];
        }
    }
    if (!po->listModels && !po->job) return Usage("no job file");
    return -1;
}

int ListModels()
{
    for (int i = 0; i < ModelCount(); i++) std::printf("%s\n", Narrow(ModelNameAt(i)).c_str());
    return KVPRINT_EXIT_OK;
}

// Writes the device stream; FALSE when the file cannot be written.
BOOL WriteStream(const char* path, const std::string& bytes)
{
    FILE* f = path ? std::fopen(path, "wb") : stdout;
    if (!f) return FALSE;
    BOOL ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (path)
        ok = std::fclose(f) == 0 && ok;
    else
        ok = std::fflush(f) == 0 && ok;
    return ok;
}

int DriverFailed(const std::string& what)
{
    std::fprintf(stderr, "kvprint: %s\n", what.c_str());
    return KVPRINT_EXIT_DRIVER;
}

// The failing entry with the last error: as the engine logged it, else the step's name.
std::string EntryFailed(const char* entry)
{
    LONG last = -1;
    for (LONG i = KvEngLogFind("FAILED ", 0); i >= 0; i = KvEngLogFind("FAILED ", (ULONG)i + 1)) last = i;
    if (last >= 0) {
        std::string line = KvEngLogLine((ULONG)last) + 7;  // "ENTRY (last error N)"
        size_t at = line.find(" (");
        return at == std::string::npos ? line + " failed" : line.insert(at, " failed");
    }
    return std::string(entry) + " failed (last error " + std::to_string(EngGetLastError()) + ")";
}

// Plays the job on the installed printer; the exit status.
int Run(const Options& o, DEVMODEW* pdm, const std::vector<JobCommand>& cmds, HANDLE hPrinter,
        PFN_DrvEnableDriver pfnEnable)
{
    KVENG_DEVICE dev;
    KvEngDeviceInit(&dev);
    KvSpoolerBindDevice((HDEV)&dev, o.model.c_str());
    std::string failure, docName = o.job;
    std::u16string wdoc = Widen(docName.substr(docName.find_last_of('/') + 1));
    if (!KvEngEnableDriver(&dev, pfnEnable)) {
        failure = EntryFailed("DrvEnableDriver");
    } else if (!KvEngEnablePDEV(&dev, pdm, (LPWSTR)o.model.c_str(), hPrinter)) {
        failure = EntryFailed("DrvEnablePDEV");
    } else if (!KvEngCompletePDEV(&dev)) {
        failure = EntryFailed("DrvCompletePDEV");
    } else if (!KvEngEnableSurface(&dev)) {
        failure = EntryFailed("DrvEnableSurface");
    } else if (!KvEngStartDoc(&dev, (LPWSTR)wdoc.c_str(), 1)) {
        failure = EntryFailed("DrvStartDoc");
    } else if (!KvEngStartPage(&dev)) {
        failure = EntryFailed("DrvStartPage");
    } else if (!PlayJob(&dev, cmds, &failure)) {
        // failure names the entry
    } else if (!KvEngEndPage(&dev)) {
        failure = EntryFailed("the page end (DrvStartBanding/DrvNextBand/DrvSendPage)");
    } else if (!KvEngEndDoc(&dev, 0)) {
        failure = EntryFailed("DrvEndDoc");
    }
    if (dev.hsurf) KvEngDisableSurface(&dev);
    if (dev.dhpdev) KvEngDisablePDEV(&dev);
    KvEngDeviceFree(&dev);
    if (!failure.empty()) return DriverFailed(failure);

    std::string bytes;
    LONG n = KvSpoolerSinkGet(o.model.c_str(), nullptr, 0);
    if (n > 0) {
        bytes.resize((size_t)n);
        KvSpoolerSinkGet(o.model.c_str(), bytes.data(), bytes.size());
    }
    if (!WriteStream(o.output, bytes)) return DriverFailed(std::string("cannot write ") + o.output);
    if (o.output)
        std::fprintf(stderr, "kvprint: %zu bytes for \"%s\" written to %s\n", bytes.size(), Narrow(o.model).c_str(),
                     o.output);
    return KVPRINT_EXIT_OK;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    int rc = ParseArgs(argc, argv, &o);
    if (rc >= 0) return rc;
    if (o.listModels) return ListModels();

    int row = FindModel(o.model);
    if (row < 0) {
        std::string near;
        for (const std::u16string& n : NearestModels(o.model, KVPRINT_NEAREST_NAMES)) near += "\n  " + Narrow(n);
        std::fprintf(stderr, "kvprint: unknown model \"%s\"; the nearest names are:%s\n", Narrow(o.model).c_str(),
                     near.c_str());
        return KVPRINT_EXIT_USAGE;
    }
    o.model = ModelNameAt(row);

    // Every --set is checked before anything is installed.
    DRIVERDEVMODE dm;
    std::memset(&dm, 0, sizeof dm);
    for (const std::string& s : o.sets) {
        std::string why;
        if (!ApplySetting(&dm, s, &why)) return Usage(why);
    }

    std::vector<JobCommand> cmds;
    std::string err;
    if (!ReadJobFile(o.job, &cmds, &err)) {
        std::fprintf(stderr, "kvprint: %s\n", err.c_str());
        return KVPRINT_EXIT_USAGE;
    }

    std::string driver = DriverPath(o.driver);
    void* image = dlopen(driver.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!image) return DriverFailed("cannot load the driver " + driver + ": " + dlerror());
    PFN_DrvEnableDriver pfnEnable = (PFN_DrvEnableDriver)dlsym(image, "DrvEnableDriver");
    if (!pfnEnable) {
        dlclose(image);
        return DriverFailed(driver + " has no DrvEnableDriver");
    }

    HANDLE hPrinter = nullptr;
    if (!InstallPrinter(o.model, &hPrinter, &err)) {
        RemoveSandbox();
        dlclose(image);
        return DriverFailed(err);
    }
    // The model object of a whole record reads the data file the installation put in place.
    if (!BuildCallerRecord(o.model, o.sets, &dm, &err)) {
        rc = DriverFailed(err);
    } else {
        rc = Run(o, o.sets.empty() ? nullptr : &dm.dmPublic, cmds, hPrinter, pfnEnable);
    }
    ClosePrinter(hPrinter);
    RemoveSandbox();
    dlclose(image);
    return rc;
}
