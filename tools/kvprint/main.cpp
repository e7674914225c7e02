// kvprint: plays a job file through the rendering driver into a device stream.
//   kvprint [--model NAME] [--settings FILE.kvt] [--set FIELD=VALUE]... [--save-settings FILE.kvt]
//           [--install FILE]... [--codepage CP] [-o FILE] [--driver PATH] [--ui-driver PATH] JOB
//   kvprint [--model NAME] [--settings FILE.kvt] [--set FIELD=VALUE]... [--ui-driver PATH] --capabilities
//   kvprint --list-models
//   kvprint --list-papers [--model NAME]
//   kvprint --help
// Exit status 0 on success, 1 when the driver refused or failed the job, 2
// for a bad command line or job file.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nt/codepage.h"
#include "platform/nt/engine_log.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/spooler.h"
#include "tools/kvprint/kvprint.h"
#include "tools/kvprint/streamout.h"
#include "tools/kvprint/win16play.h"

namespace {

const char kUsage[] =
    "usage: kvprint [--model NAME] [--settings FILE.kvt] [--set FIELD=VALUE]... [--save-settings FILE.kvt] "
    "[--install FILE]... [--codepage 1252|932] [-o FILE] [--driver PATH] [--ui-driver PATH] JOB\n"
    "       kvprint [--model NAME] [--settings FILE.kvt] [--set FIELD=VALUE]... [--ui-driver PATH] --capabilities\n"
    "       kvprint --list-models\n"
    "       kvprint --list-papers [--model NAME]\n"
    "       kvprint --help\n"
    "       kvprint --win16 ... (the 16-bit driver KORVANTA; kvprint --win16 for its usage)\n"
    "  FIELD: orientation=portrait|landscape, paper=CODE|FORM NAME, papersize=W,L (0.1 mm),\n"
    "         copies=N, resolution=DPI; raster settings of the driver's pages:\n"
    "         output=vector|raster|vectorraster|rastervector, binary=0|1, compression=N,\n"
    "         rotate=N, uses=cad|photo, dithering=none|coarse|fine|diffusion, method=N, memory=N;\n"
    "         colour settings: adjust=N (1 driver tables, 2 ICC, 3 none, 4 ICC for bitmaps),\n"
    "         colortable=NAME (a file in the printer-driver directory, see --install),\n"
    "         brightness=N, contrast=N, lightness=N, saturation=N, blackprint=N, blackintensity=N;\n"
    "         print settings: quality=N (print quality), ink=N (ink type), pass=N (print pass),\n"
    "         profile=NAME (ICC profile or print setting file in the printer-driver directory);\n"
    "         truetype=device|outline|filled|raster (how TrueType text prints)\n";

// The options and the job language, printed by --help after the usage.
const char kHelp[] =
    "options:\n"
    "  --model NAME       the printer model (default \"Korvanta Plotter\"; see --list-models)\n"
    "  --settings FILE    starts from the settings of a setting file of the model (.kvt)\n"
    "  --set FIELD=VALUE  changes a field of the caller's settings (FIELD above)\n"
    "  --save-settings FILE  writes the job's settings to a setting file before the job plays\n"
    "  --install FILE     copies FILE into the printer-driver directory (a colour table file,\n"
    "                     an ICC profile or a print setting file)\n"
    "  --codepage CP      the system's ANSI code page for the driver's text: 1252 (default) or 932\n"
    "  -o FILE            writes the device stream to FILE (default standard output)\n"
    "  --driver PATH      the rendering driver to load\n"
    "  --ui-driver PATH   the interface driver to load\n"
    "  --capabilities     prints the interface driver's device capabilities, a query a line\n"
    "  --list-models      one model a line: name, family, command form, default job, pens or cutter\n"
    "  --list-papers      the forms of the model: code and name\n"
    "  -h, --help         this text\n"
    "job commands (one a line, # starts a comment, coordinates in dots):\n"
    "  page                          starts another page (the first starts by itself)\n"
    "  pen R G B [WIDTH [JOIN [CAP]]] stroke colour, width, join round|miter|bevel, cap round|square|flat\n"
    "  style solid|dash|dot|dashdot|dashdotdot|custom L1 L2 ...   line style\n"
    "  brush none|solid R G B|hatch N R G B|pattern FILE.pbm R G B R G B   fill brush\n"
    "  move X Y                      starts a figure\n"
    "  line X Y [X Y ...]            lines from the current point\n"
    "  bezier X1 Y1 X2 Y2 X3 Y3      a curve from the current point\n"
    "  close                         closes the figure\n"
    "  stroke | fill [winding] | strokefill [winding]   draws the path\n"
    "  rect X0 Y0 X1 Y1              a rectangle figure\n"
    "  clip rect X0 Y0 X1 Y1 | clip none   the clip rectangle\n"
    "  blit X0 Y0 X1 Y1 ROP          paints a rectangle with the brush\n"
    "  image X0 Y0 X1 Y1 FILE.pnm [ROP] [mask FILE.pbm]   draws a P4, P5 or P6 image: at its own\n"
    "                                size with ROP SRCCOPY (default), SRCAND, SRCPAINT, SRCINVERT or\n"
    "                                NOTSRCCOPY (a mask keeps the page where it is 0), stretched\n"
    "                                otherwise (SRCCOPY or SRCAND)\n"
    "  font device|truetype|raster [NAME [CHARSET]] [italic] [bold]   the font of later text: NAME\n"
    "                                quoted when it has spaces, \"@\" first for a vertical font;\n"
    "                                CHARSET 0 or 128 (Shift-JIS)\n"
    "  text X Y SIZE ANGLE \"STRING\"  a string from its baseline point: SIZE in dots, ANGLE in\n"
    "                                tenths of a degree; UTF-8 with \\\", \\\\ and \\uXXXX escapes\n"
    "  copies N                      copies of the job\n"
    "  passthrough TEXT              raw bytes for the device (\\xHH escapes)\n"
    "exit status: 0 success, 1 the driver refused or failed the job, 2 bad command line or job\n";

struct Options {
    std::u16string model = KVPRINT_DEFAULT_MODEL;
    std::vector<std::string> sets;
    std::vector<const char*> installs;
    const char* output = nullptr;
    const char* driver = nullptr;
    const char* uiDriver = nullptr;
    const char* settings = nullptr;      // --settings FILE
    const char* saveSettings = nullptr;  // --save-settings FILE
    const char* job = nullptr;
    UINT codepage = KV_CP_LATIN1;
    BOOL listModels = FALSE;
    BOOL listPapers = FALSE;
    BOOL capabilities = FALSE;
    BOOL help = FALSE;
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
        } else if (a == "--list-papers") {
            po->listPapers = TRUE;
        } else if (a == "--help" || a == "-h") {
            po->help = TRUE;
        } else if (a == "--capabilities") {
            po->capabilities = TRUE;
        } else if (a == "--model" || a == "--set" || a == "--install" || a == "--codepage" || a == "-o" ||
                   a == "--driver" || a == "--ui-driver" || a == "--settings" || a == "--save-settings") {
            if (!hasValue) return Usage(a + " needs a value");
            const char* v = argv[++i];
            if (a == "--codepage") {
                std::string cp = v;
                if (cp != "1252" && cp != "932") return Usage("--codepage takes 1252 or 932, not " + cp);
                po->codepage = cp == "932" ? KV_CP_SHIFTJIS : KV_CP_LATIN1;
            } else if (a == "--model")
                po->model = Widen(v);
            else if (a == "--set")
                po->sets.push_back(v);
            else if (a == "--install")
                po->installs.push_back(v);
            else if (a == "-o")
                po->output = v;
            else if (a == "--ui-driver")
                po->uiDriver = v;
            else if (a == "--settings")
                po->settings = v;
            else if (a == "--save-settings")
                po->saveSettings = v;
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
    if (po->capabilities && po->job) return Usage("--capabilities plays no job, not also " + std::string(po->job));
    if (po->capabilities && po->saveSettings) return Usage("--save-settings saves a job's settings, not capabilities");
    if (!po->help && !po->listModels && !po->listPapers && !po->capabilities && !po->job) return Usage("no job file");
    return -1;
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
    // The stream goes to its file as the spooler receives it; a failed job leaves no file.
    STREAMOUT out;
    if (!OpenStreamOut(&out, o.output)) return DriverFailed(std::string("cannot write ") + StreamOutName(&out));
    KvSpoolerSinkWriteThrough(o.model.c_str(), StreamOutTake, &out);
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
        // The driver's last word on the job: a write to the spooler failed, so the stream is incomplete.
        failure = EntryFailed("DrvEndDoc") + ": the spooler write failed, the job is incomplete";
    }
    if (dev.hsurf) KvEngDisableSurface(&dev);
    if (dev.dhpdev) KvEngDisablePDEV(&dev);
    KvEngDeviceFree(&dev);
    KvSpoolerSinkWriteThrough(o.model.c_str(), nullptr, nullptr);
    BOOL bWrote = !out.bFailed;
    if (!CloseStreamOut(&out, failure.empty() && bWrote) || !bWrote)
        return DriverFailed(std::string("cannot write ") + StreamOutName(&out));
    if (!failure.empty()) return DriverFailed(failure);
    if (o.output)
        std::fprintf(stderr, "kvprint: %llu bytes for \"%s\" written to %s\n", (unsigned long long)out.cb,
                     Narrow(o.model).c_str(), o.output);
    return KVPRINT_EXIT_OK;
}

// Checks every --set before the job is read or a driver is called, a paper
// named by words of a form name standing for that form of the model; -1 or
// the exit status.
int CheckSettings(Options& o)
{
    for (std::string& s : o.sets) {
        if (s.compare(0, 6, "paper=") != 0) continue;
        std::string value = s.substr(6), form, why;
        if (value.empty() || value.find_first_not_of("0123456789") == std::string::npos) continue;
        if (!ResolvePaperName(o.model, value, &form, &why)) {
            std::fprintf(stderr, "kvprint: %s\n", why.c_str());
            return KVPRINT_EXIT_USAGE;
        }
        s = "paper=" + form;
    }
    DRIVERDEVMODE dm;
    std::memset(&dm, 0, sizeof dm);
    for (const std::string& s : o.sets) {
        std::string why;
        if (!ApplySetting(&dm, s, &why)) return Usage(why);
    }
    return -1;
}

int SettingsFailed(const std::string& what)
{
    std::fprintf(stderr, "kvprint: %s\n", what.c_str());
    return KVPRINT_EXIT_USAGE;
}

// The caller's record into *pdm and where it is handed on (*ppdm, null for
// none): the --set record as an application makes it, or, with --settings or
// --save-settings, the interface driver's record: its full record with the
// setting file read in and the --set fields changed (or the --set record
// alone) passed once more through DrvDocumentProperties, and saved; -1 or
// the exit status.
int CallerRecord(const Options& o, HANDLE hPrinter, DRIVERDEVMODE* pdm, DEVMODEW** ppdm)
{
    std::string err;
    *ppdm = nullptr;
    if (!o.settings && !o.saveSettings) {
        if (o.sets.empty()) return -1;
        // The model object of a whole record reads the data file the installation put in place.
        if (!BuildCallerRecord(o.model, o.sets, pdm, &err)) return DriverFailed(err);
        WarnSettings(o.model, *pdm);
        *ppdm = &pdm->dmPublic;
        return -1;
    }
    DRIVERDEVMODE in;
    std::memset(&in, 0, sizeof in);
    const DEVMODEW* pin = nullptr;
    if (o.settings) {
        if (!UiDocumentRecord(hPrinter, o.model, nullptr, &in, &err)) return DriverFailed(err);
        if (!LoadSettingsHostFile(o.settings, &in, &err)) return SettingsFailed(err);
        for (const std::string& s : o.sets)
            if (!ApplySetting(&in, s, &err)) return Usage(err);
        pin = &in.dmPublic;
    } else if (!o.sets.empty()) {
        if (!BuildCallerRecord(o.model, o.sets, &in, &err)) return DriverFailed(err);
        pin = &in.dmPublic;
    }
    if (!o.sets.empty()) WarnSettings(o.model, in);
    if (!UiDocumentRecord(hPrinter, o.model, pin, pdm, &err)) return DriverFailed(err);
    if (o.saveSettings && !SaveSettingsHostFile(pdm, o.saveSettings, &err)) return SettingsFailed(err);
    *ppdm = &pdm->dmPublic;
    return -1;
}

// Prints the device capabilities for the caller's record; the exit status.
int Capabilities(Options& o, HANDLE hPrinter)
{
    int rc = CheckSettings(o);
    if (rc >= 0) return rc;
    DRIVERDEVMODE dm;
    DEVMODEW* pdm = nullptr;
    rc = CallerRecord(o, hPrinter, &dm, &pdm);
    if (rc >= 0) return rc;
    return PrintCapabilities(hPrinter, o.model, pdm);
}

// Plays the job for the model on the installed printer; the exit status.
int PlayOnPrinter(Options& o, HANDLE hPrinter)
{
    int rc = CheckSettings(o);
    if (rc >= 0) return rc;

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
    DRIVERDEVMODE dm;
    DEVMODEW* pdm = nullptr;
    if (!pfnEnable) {
        rc = DriverFailed(driver + " has no DrvEnableDriver");
    } else if ((rc = CallerRecord(o, hPrinter, &dm, &pdm)) < 0) {
        // The driver converts text in the system's ANSI code page.
        KvSetAnsiCodePage(o.codepage);
        rc = Run(o, pdm, cmds, hPrinter, pfnEnable);
    }
    dlclose(image);
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
    // The 16-bit driver has a player of its own.
    if (WantsWin16(argc, argv)) return RunWin16(argc, argv);
    Options o;
    int rc = ParseArgs(argc, argv, &o);
    if (rc >= 0) return rc;
    if (o.help) {
        std::printf("%s%s", kUsage, kHelp);
        return KVPRINT_EXIT_OK;
    }

    int row = FindModel(o.model);
    if (row < 0) {
        std::string near;
        for (const std::u16string& n : NearestModels(o.model, KVPRINT_NEAREST_NAMES)) near += "\n  " + Narrow(n);
        std::fprintf(stderr, "kvprint: unknown model \"%s\"; the nearest names are:%s\n", Narrow(o.model).c_str(),
                     near.c_str());
        return KVPRINT_EXIT_USAGE;
    }
    o.model = ModelNameAt(row);

    // The library's model objects, the lists and the job all read the data file the installation puts in
    // place; the installation loads the interface driver, which stays loaded until the sandbox goes.
    HANDLE hPrinter = nullptr;
    std::string err;
    if (!InstallPrinter(o.model, &hPrinter, &err, o.uiDriver)) {
        RemoveSandbox();
        return DriverFailed(err);
    }
    for (const char* file : o.installs) {
        if (!InstallDataFile(file, &err)) {
            ClosePrinter(hPrinter);
            RemoveSandbox();
            return Usage(err);
        }
    }
    if (o.listModels)
        rc = ListModels();
    else if (o.listPapers)
        rc = ListPapers(o.model);
    else if (o.capabilities)
        rc = Capabilities(o, hPrinter);
    else
        rc = PlayOnPrinter(o, hPrinter);
    ClosePrinter(hPrinter);
    RemoveSandbox();
    return rc;
}
