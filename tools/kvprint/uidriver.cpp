// kvprint's calls of the interface driver the installation loaded: the full
// record it gives out for the printer, the device capabilities a line per
// query, and the setting files read and written by the interface driver's
// own reader and writer (linked into the host) in the sandbox, copied from and
// to the host.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/ui_driverui.h"
#include "platform/nt/ui_modules.h"
#include "platform/nt/ui_propsheet.h"
#include "platform/nt/ui_resources.h"
#include "tools/kvprint/kvprint.h"
#include "ui/queries.h"
#include "ui/settingfile.h"

#define KVPRINT_SETTINGS_FOLDER u"C:\\KVPRINT"
#define KVPRINT_SETTINGS_IN KVPRINT_SETTINGS_FOLDER u"\\SETTINGS.KVT"  // a --settings file in the sandbox
#define KVPRINT_SETTINGS_OUT KVPRINT_SETTINGS_FOLDER u"\\SAVED.KVT"    // a --save-settings file in the sandbox
#define KVPRINT_SETTINGS_MAX_BYTES 1048576                             // largest setting file read or copied out
#define KVPRINT_CAPS_MAX_ITEMS 4096                                    // most items of one capability printed
#define KVPRINT_MESSAGE_CHARS 256                                      // a string-table text of the driver
#define KVPRINT_BINNAME_CHARS 24                                       // one name slot of DC_BINNAMES

namespace {

// What the output of a query holds.
enum CapItems {
    CAP_NONE,      // no output
    CAP_WORDS,     // WORD codes
    CAP_PAIRS,     // two LONG each, "AxB"
    CAP_EXTENT,    // one pair, asked for directly
    CAP_BINNAMES,  // name slots of KVPRINT_BINNAME_CHARS
    CAP_NAMES      // name slots of KV_DC_PAPERNAME_CHARS
};
// How the answer is written.
enum CapAnswer { ANSWER_DECIMAL, ANSWER_HEX8, ANSWER_HEX4 };

struct CAPQUERY {
    WORD code;
    const char* name;
    CapItems items;
    CapAnswer answer;
};

const CAPQUERY CapQueries[] = {
    {DC_FIELDS, "DC_FIELDS", CAP_NONE, ANSWER_HEX8},
    {DC_PAPERS, "DC_PAPERS", CAP_WORDS, ANSWER_DECIMAL},
    {DC_PAPERSIZE, "DC_PAPERSIZE", CAP_PAIRS, ANSWER_DECIMAL},
    {DC_MINEXTENT, "DC_MINEXTENT", CAP_EXTENT, ANSWER_DECIMAL},
    {DC_MAXEXTENT, "DC_MAXEXTENT", CAP_EXTENT, ANSWER_DECIMAL},
    {DC_BINS, "DC_BINS", CAP_WORDS, ANSWER_DECIMAL},
    {DC_DUPLEX, "DC_DUPLEX", CAP_NONE, ANSWER_DECIMAL},
    {DC_SIZE, "DC_SIZE", CAP_NONE, ANSWER_DECIMAL},
    {DC_EXTRA, "DC_EXTRA", CAP_NONE, ANSWER_DECIMAL},
    {DC_VERSION, "DC_VERSION", CAP_NONE, ANSWER_HEX4},
    {DC_DRIVER, "DC_DRIVER", CAP_NONE, ANSWER_HEX4},
    {DC_BINNAMES, "DC_BINNAMES", CAP_BINNAMES, ANSWER_DECIMAL},
    {DC_ENUMRESOLUTIONS, "DC_ENUMRESOLUTIONS", CAP_PAIRS, ANSWER_DECIMAL},
    {DC_FILEDEPENDENCIES, "DC_FILEDEPENDENCIES", CAP_NAMES, ANSWER_DECIMAL},
    {DC_TRUETYPE, "DC_TRUETYPE", CAP_NONE, ANSWER_DECIMAL},
    {DC_PAPERNAMES, "DC_PAPERNAMES", CAP_NAMES, ANSWER_DECIMAL},
    {DC_ORIENTATION, "DC_ORIENTATION", CAP_NONE, ANSWER_DECIMAL},
    {DC_COPIES, "DC_COPIES", CAP_NONE, ANSWER_DECIMAL},
};

size_t ItemSize(CapItems items)
{
    switch (items) {
    case CAP_WORDS:
        return sizeof(WORD);
    case CAP_PAIRS:
    case CAP_EXTENT:
        return 2 * sizeof(LONG);
    case CAP_BINNAMES:
        return KVPRINT_BINNAME_CHARS * sizeof(WCHAR);
    case CAP_NAMES:
        return KV_DC_PAPERNAME_CHARS * sizeof(WCHAR);
    default:
        return 0;
    }
}

// UTF-8 of a name slot up to its terminator or its end.
std::string Utf8(const WCHAR* p, size_t cch)
{
    std::string out;
    for (size_t i = 0; i < cch && p[i]; i++) {
        unsigned long c = p[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < cch && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unsigned long)(p[i + 1] - 0xDC00);
            i++;
        }
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// One item of an output, with the blank before it.
std::string Item(CapItems items, const BYTE* p)
{
    if (items == CAP_WORDS) {
        WORD w;
        std::memcpy(&w, p, sizeof w);
        return " " + std::to_string(w);
    }
    if (items == CAP_PAIRS || items == CAP_EXTENT) {
        LONG v[2];
        std::memcpy(v, p, sizeof v);
        return " " + std::to_string(v[0]) + "x" + std::to_string(v[1]);
    }
    size_t cch = items == CAP_BINNAMES ? KVPRINT_BINNAME_CHARS : KV_DC_PAPERNAME_CHARS;
    std::vector<WCHAR> slot(cch);
    std::memcpy(slot.data(), p, cch * sizeof(WCHAR));
    return " \"" + Utf8(slot.data(), cch) + "\"";
}

std::string Answer(CapAnswer how, DWORD r)
{
    char buf[16];
    if (how == ANSWER_HEX8)
        std::snprintf(buf, sizeof buf, "0x%08X", (unsigned)r);
    else if (how == ANSWER_HEX4)
        std::snprintf(buf, sizeof buf, "0x%04X", (unsigned)r);
    else
        return std::to_string((LONG)r);
    return buf;
}

// An entry of the loaded interface driver, or null with a message.
FARPROC UiEntry(const char* name, std::string* err)
{
    HMODULE h = InstalledUiModule();
    FARPROC p = h ? GetProcAddress(h, name) : nullptr;
    if (!p) *err = std::string("the interface driver has no ") + name;
    return p;
}

// A file of the host, at most KVPRINT_SETTINGS_MAX_BYTES; FALSE when it cannot be read.
BOOL ReadHostFile(const char* path, std::string* bytes)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return FALSE;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > KVPRINT_SETTINGS_MAX_BYTES) return FALSE;
    std::ifstream in(path, std::ios::binary);
    bytes->assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

}  // namespace

BOOL UiDocumentRecord(HANDLE hPrinter, const std::u16string& model, const DEVMODEW* pIn, DRIVERDEVMODE* pOut,
                      std::string* err)
{
    auto pfn = (PFN_DRVDOCUMENTPROPERTIES)UiEntry("DrvDocumentProperties", err);
    if (!pfn) return FALSE;
    LONG cb = pfn(nullptr, hPrinter, (LPWSTR)model.c_str(), nullptr, nullptr, 0);
    if (cb <= 0 || (size_t)cb > sizeof *pOut) {
        *err = "DrvDocumentProperties asks for " + std::to_string(cb) + " bytes";
        return FALSE;
    }
    std::memset(pOut, 0, sizeof *pOut);
    if (pfn(nullptr, hPrinter, (LPWSTR)model.c_str(), &pOut->dmPublic, (DEVMODEW*)pIn, DM_COPY) != 1) {
        *err = "DrvDocumentProperties failed (last error " + std::to_string(GetLastError()) + ")";
        return FALSE;
    }
    return TRUE;
}

int PrintCapabilities(HANDLE hPrinter, const std::u16string& model, DEVMODEW* pdm)
{
    std::string err;
    auto pfn = (PFN_DRVDEVICECAPABILITIES)UiEntry("DrvDeviceCapabilities", &err);
    if (!pfn) {
        std::fprintf(stderr, "kvprint: %s\n", err.c_str());
        return KVPRINT_EXIT_DRIVER;
    }
    LPWSTR name = (LPWSTR)model.c_str();
    std::string text;
    for (const CAPQUERY& q : CapQueries) {
        std::vector<BYTE> out;
        DWORD r;
        if (q.items == CAP_EXTENT) {
            // These answer 0 without an output: asked with one directly.
            out.assign(ItemSize(q.items), 0);
            r = pfn(hPrinter, name, q.code, out.data(), pdm);
        } else {
            // Counted first, as the platform's callers ask, then filled.
            r = pfn(hPrinter, name, q.code, nullptr, pdm);
            if (q.items != CAP_NONE && (LONG)r > 0) {
                if ((LONG)r > KVPRINT_CAPS_MAX_ITEMS) {
                    std::fprintf(stderr, "kvprint: %s answered %ld items\n", q.name, (long)(LONG)r);
                    return KVPRINT_EXIT_DRIVER;
                }
                out.assign((size_t)r * ItemSize(q.items), 0);
                r = pfn(hPrinter, name, q.code, out.data(), pdm);
            }
        }
        if (q.code == DC_FIELDS && (LONG)r == -1) {
            std::fprintf(stderr, "kvprint: %s answered -1 (last error %u)\n", q.name, (unsigned)GetLastError());
            return KVPRINT_EXIT_DRIVER;
        }
        text += std::string(q.name) + " " + Answer(q.answer, r);
        size_t size = ItemSize(q.items);
        size_t n = (LONG)r > 0 && size ? std::min((size_t)r, out.size() / size) : 0;
        for (size_t i = 0; i < n; i++) text += Item(q.items, out.data() + i * size);
        text += "\n";
    }
    std::fputs(text.c_str(), stdout);
    return KVPRINT_EXIT_OK;
}

BOOL LoadSettingsHostFile(const char* hostPath, DRIVERDEVMODE* pdm, std::string* err)
{
    std::string bytes;
    BOOL ok = ReadHostFile(hostPath, &bytes) && KvFilesPut(KVPRINT_SETTINGS_IN, bytes.data(), bytes.size()) &&
              LoadSettingsRecord(pdm, KVPRINT_SETTINGS_IN);
    if (ok) return TRUE;
    // The reader's own words, from the interface driver's string table.
    WCHAR text[KVPRINT_MESSAGE_CHARS];
    LoadStringW(InstalledUiModule(), NtSettingDialect.idsNotForDriver, text, KVPRINT_MESSAGE_CHARS);
    *err = std::string(hostPath) + ": " + Utf8(text, KVPRINT_MESSAGE_CHARS);
    return FALSE;
}

BOOL SaveSettingsHostFile(const DRIVERDEVMODE* pdm, const char* hostPath, std::string* err)
{
    *err = std::string("cannot write ") + hostPath;
    if (!KvFilesMakeDirectory(KVPRINT_SETTINGS_FOLDER) || !SaveConfigurationFile(pdm, KVPRINT_SETTINGS_OUT))
        return FALSE;
    LONG cb = KvFilesGet(KVPRINT_SETTINGS_OUT, nullptr, 0);
    if (cb < 0 || cb > KVPRINT_SETTINGS_MAX_BYTES) return FALSE;
    std::string bytes((size_t)cb, '\0');
    if (KvFilesGet(KVPRINT_SETTINGS_OUT, bytes.data(), bytes.size()) != cb) return FALSE;
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    out.close();
    return out.good();
}
