// The fields of the caller's settings record that --set changes, as an
// application changes them: the public orientation, paper, paper size, copies
// and resolution, and the private raster and colour fields an application
// passes in a record saved from the driver's pages.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "lib/defaults.h"
#include "lib/modeldb.h"
#include "lib/ppdobj.h"
#include "tools/kvprint/kvprint.h"

// At most KVPRINT_QUOTE_MAX characters of a typed word for a message, in
// quotes, marked when cut.
static std::string Quoted(const std::string& w)
{
    if (w.size() <= KVPRINT_QUOTE_MAX) return "\"" + w + "\"";
    return "\"" + w.substr(0, KVPRINT_QUOTE_MAX) + "\"... (" + std::to_string(w.size()) + " characters)";
}

// A whole decimal number within [lo, hi].
static BOOL bNumber(const std::string& s, long lo, long hi, long* pv)
{
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || errno || *end || v < lo || v > hi) return FALSE;
    *pv = v;
    return TRUE;
}

// The paper code of a form name of the model database, case ignored; 0 when none.
static SHORT sPaperCodeOfForm(const std::string& form)
{
    std::u16string want = Widen(form);
    for (char16_t& c : want) c = (c >= u'A' && c <= u'Z') ? (char16_t)(c + 32) : c;
    for (int i = 0; i < KV_PAPER_ROWS; i++) {
        std::u16string name(PaperTable[i].FormName ? PaperTable[i].FormName : u"");
        for (char16_t& c : name) c = (c >= u'A' && c <= u'Z') ? (char16_t)(c + 32) : c;
        if (name == want) return (SHORT)PAPER_KEY_CODE(PaperTable[i].Key);
    }
    return 0;
}

// One word of a private field and the value it stands for.
struct WORDVALUE {
    const char* word;
    ULONG value;
};

// Output methods: the raster-mode bits of OptionFlags each word leaves set.
static const WORDVALUE OutputWords[] = {
    {"vector", 0},
    {"raster", OF_Raster},
    {"vectorraster", OF_VectorRaster},
    {"rastervector", OF_RasterVector},
};
static const WORDVALUE UsesWords[] = {{"cad", 1}, {"photo", 0}};
// How TrueType text prints: the device's font, stroked or filled outlines, or glyph bitmaps.
#define OF_TRUETYPE_MODES (OF_TrueTypeRaster | OF_TrueTypeOutline | OF_TrueTypeFilled)
static const WORDVALUE TrueTypeWords[] = {
    {"device", 0},
    {"outline", OF_TrueTypeOutline},
    {"filled", OF_TrueTypeFilled},
    {"raster", OF_TrueTypeRaster},
};
static const WORDVALUE DitheringWords[] = {
    {"none", DITHER_NONE},
    {"coarse", DITHER_COARSE},
    {"fine", DITHER_FINE},
    {"diffusion", DITHER_DIFFUSION},
};

#define KV_COUNT_OF(a) (sizeof(a) / sizeof((a)[0]))

// The value of a word of a table; FALSE when the word is not in it.
static BOOL bWord(const std::string& s, const WORDVALUE* table, size_t n, ULONG* pv)
{
    for (size_t i = 0; i < n; i++)
        if (s == table[i].word) {
            *pv = table[i].value;
            return TRUE;
        }
    return FALSE;
}

// The private fields that take a plain number of 0 to 65535.
struct NUMBERFIELD {
    const char* name;
    size_t offset;  // of the WORD in DRIVEREXTRA
};
static const NUMBERFIELD NumberFields[] = {
    {"compression", offsetof(DRIVEREXTRA, Compression)},
    {"rotate", offsetof(DRIVEREXTRA, Rotate)},
    {"method", offsetof(DRIVEREXTRA, PrintMethod)},
    {"memory", offsetof(DRIVEREXTRA, RasterUseMem)},
    {"adjust", offsetof(DRIVEREXTRA, ColorAdjustMode)},
    {"brightness", offsetof(DRIVEREXTRA, Brightness)},
    {"contrast", offsetof(DRIVEREXTRA, Contrast)},
    {"lightness", offsetof(DRIVEREXTRA, Lightness)},
    {"saturation", offsetof(DRIVEREXTRA, Saturation)},
    {"blackprint", offsetof(DRIVEREXTRA, BlackPrint)},
    {"blackintensity", offsetof(DRIVEREXTRA, BlackIntensity)},
    {"quality", offsetof(DRIVEREXTRA, PrintQuality)},
    {"ink", offsetof(DRIVEREXTRA, InkType)},
    {"pass", offsetof(DRIVEREXTRA, PrintPass)},
};

BOOL IsPrivateSetting(const std::string& assignment)
{
    std::string field = assignment.substr(0, assignment.find('='));
    for (const NUMBERFIELD& f : NumberFields)
        if (field == f.name) return TRUE;
    return field == "output" || field == "binary" || field == "uses" || field == "dithering" || field == "colortable" ||
           field == "profile" || field == "truetype";
}

// The data file a --set colortable=NAME or profile=NAME names: a bare file
// name lies in the printer-driver directory, where --install puts data
// files; a Windows path (with a drive or a backslash) is taken as it is.
static BOOL bDataFileName(WCHAR (&field)[MAX_PATH], const char* what, const std::string& value, std::string* err)
{
    std::u16string name = Widen(value);
    if (value.find(':') == std::string::npos && value.find('\\') == std::string::npos)
        name = std::u16string(KV_DRIVER_DIRECTORY) + u"\\" + name;
    if (value.empty() || name.size() >= MAX_PATH) {
        *err = std::string(what) + " must be a file name of at most " + std::to_string(MAX_PATH - 1) + " characters";
        return FALSE;
    }
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.data(), name.size() * sizeof(char16_t));
    return TRUE;
}

// Applies a private field to the whole record; FALSE with a message.
static BOOL bApplyPrivate(DRIVEREXTRA* px, const std::string& field, const std::string& value, std::string* err)
{
    ULONG v;
    long n;
    for (const NUMBERFIELD& f : NumberFields) {
        if (field != f.name) continue;
        if (!bNumber(value, 0, 65535, &n)) {
            *err = field + " must be a number from 0 to 65535";
            return FALSE;
        }
        WORD w = (WORD)n;
        std::memcpy((BYTE*)px + f.offset, &w, sizeof w);
        return TRUE;
    }
    if (field == "colortable") return bDataFileName(px->ColorTableFileName, "colortable", value, err);
    if (field == "profile") {
        // The ICC profile or print setting file, chosen as the colour page chooses it.
        if (!bDataFileName(px->IccProfileName, "profile", value, err)) return FALSE;
        px->IccFileSel = 1;
        return TRUE;
    }
    if (field == "output") {
        if (!bWord(value, OutputWords, KV_COUNT_OF(OutputWords), &v)) {
            *err = "output must be vector, raster, vectorraster or rastervector";
            return FALSE;
        }
        px->OptionFlags = (px->OptionFlags & ~OF_RASTER_MODES) | v;
        return TRUE;
    }
    if (field == "truetype") {
        if (!bWord(value, TrueTypeWords, KV_COUNT_OF(TrueTypeWords), &v)) {
            *err = "truetype must be device, outline, filled or raster";
            return FALSE;
        }
        px->OptionFlags = (px->OptionFlags & ~OF_TRUETYPE_MODES) | v;
        return TRUE;
    }
    if (field == "binary") {
        if (value != "0" && value != "1") {
            *err = "binary must be 0 or 1";
            return FALSE;
        }
        px->OptionFlags = value == "1" ? px->OptionFlags | OF_Binary : px->OptionFlags & ~OF_Binary;
        return TRUE;
    }
    if (field == "uses") {
        if (!bWord(value, UsesWords, KV_COUNT_OF(UsesWords), &v)) {
            *err = "uses must be cad or photo";
            return FALSE;
        }
        px->DriverUses = (WORD)v;
        return TRUE;
    }
    if (!bWord(value, DitheringWords, KV_COUNT_OF(DitheringWords), &v)) {
        *err = "dithering must be none, coarse, fine or diffusion";
        return FALSE;
    }
    px->Dithering = (WORD)v;
    return TRUE;
}

BOOL ApplySetting(DRIVERDEVMODE* pddm, const std::string& assignment, std::string* err)
{
    DEVMODEW* pdm = &pddm->dmPublic;
    size_t eq = assignment.find('=');
    std::string field = assignment.substr(0, eq), value = eq == std::string::npos ? "" : assignment.substr(eq + 1);
    long n;
    if (eq == std::string::npos) {
        *err = "--set expects FIELD=VALUE, not " + Quoted(assignment);
        return FALSE;
    }
    if (field == "orientation") {
        if (value != "portrait" && value != "landscape") {
            *err = "orientation must be portrait or landscape";
            return FALSE;
        }
        pdm->dmOrientation = value == "portrait" ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
        pdm->dmFields |= DM_ORIENTATION;
        return TRUE;
    }
    if (field == "paper") {
        SHORT code = 0;
        if (bNumber(value, 1, 32767, &n)) {
            code = (SHORT)n;
        } else {
            code = sPaperCodeOfForm(value);
            if (!code) {
                *err = "paper " + Quoted(value) + " is neither a paper code nor a form name of the model database";
                return FALSE;
            }
            std::u16string name = Widen(value);
            for (size_t i = 0; i < CCHFORMNAME; i++) pdm->dmFormName[i] = i < name.size() ? name[i] : 0;
            pdm->dmFormName[CCHFORMNAME - 1] = 0;
            pdm->dmFields |= DM_FORMNAME;
        }
        pdm->dmPaperSize = code;
        pdm->dmFields |= DM_PAPERSIZE;
        return TRUE;
    }
    if (field == "papersize") {
        // The public size fields carry up to 32767 (0.1 mm); a longer or wider
        // paper, a roll page, goes in the private part's first user size, up
        // to the model's page limit (160000, or 460000 with long feed), as a
        // record saved from the driver's pages carries it.
        const long kPublicMax = 32767;
        size_t comma = value.find(',');
        long l;
        if (comma == std::string::npos || !bNumber(value.substr(0, comma), 1, KV_PAGE_LIMIT_LONGFEED, &n) ||
            !bNumber(value.substr(comma + 1), 1, KV_PAGE_LIMIT_LONGFEED, &l)) {
            *err = "papersize must be WIDTH,LENGTH in 0.1 mm, each from 1 to the model's page limit (160000, 460000 "
                   "with long feed)";
            return FALSE;
        }
        if (n <= kPublicMax && l <= kPublicMax) {
            // An application's own size: no form of the model, width and length given.
            pdm->dmPaperSize = PAPER_APPLICATION;
            pdm->dmPaperWidth = (SHORT)n;
            pdm->dmPaperLength = (SHORT)l;
            pdm->dmFields = (pdm->dmFields & ~(DWORD)DM_FORMNAME) | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
            return TRUE;
        }
        if (pdm->dmDriverExtra == 0 && pdm->dmDeviceName[0]) {
            // A record of the public part alone takes the model's private part,
            // its public fields as they are.
            PPDDATA* ppd = PpdCreate(KVPRINT_DATA_FILE, pdm->dmDeviceName);
            if (!ppd) {
                *err = "no model object for \"" + Narrow(std::u16string(pdm->dmDeviceName)) + "\"";
                return FALSE;
            }
            DEVMODEW pub = *pdm;
            BOOL ok = SetDefaultDevMode(pddm, pub.dmDeviceName, ppd);
            PpdDelete(ppd);
            if (!ok) {
                *err = "no default record for \"" + Narrow(std::u16string(pub.dmDeviceName)) + "\"";
                return FALSE;
            }
            WORD cbExtra = pdm->dmDriverExtra;
            *pdm = pub;
            pdm->dmDriverExtra = cbExtra;
        }
        const long limit = (pddm->dmExtra.OptionFlags & OF_LongFeed) ? KV_PAGE_LIMIT_LONGFEED : KV_PAGE_LIMIT;
        if (pdm->dmDriverExtra != 0 && (n > limit || l > limit)) {
            *err = "papersize " + value + " is above the model's page limit of " + std::to_string(limit) + " (0.1 mm)";
            return FALSE;
        }
        USERPAPER* up = &pddm->dmExtra.UserPaperSize[0];
        up->Width = n;
        up->Length = l;
        pdm->dmPaperSize = PAPER_USER_FIRST;
        pdm->dmPaperWidth = 0;
        pdm->dmPaperLength = 0;
        pdm->dmFields = (pdm->dmFields & ~(DWORD)(DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH)) | DM_PAPERSIZE;
        return TRUE;
    }
    if (IsPrivateSetting(assignment)) return bApplyPrivate(&pddm->dmExtra, field, value, err);
    if (field == "copies") {
        if (!bNumber(value, 0, 32767, &n)) {
            *err = "copies must be a number from 0 to 32767";
            return FALSE;
        }
        pdm->dmCopies = (SHORT)n;
        pdm->dmFields |= DM_COPIES;
        return TRUE;
    }
    if (field == "resolution") {
        if (!bNumber(value, 1, 32767, &n)) {
            *err = "resolution must be a number of dots per inch";
            return FALSE;
        }
        pdm->dmPrintQuality = (SHORT)n;
        pdm->dmFields |= DM_PRINTQUALITY;
        return TRUE;
    }
    *err = "--set knows orientation, paper, papersize, copies, resolution, output, binary, compression, rotate, uses, "
           "dithering, method, memory, adjust, colortable, brightness, contrast, lightness, saturation, blackprint, "
           "blackintensity, quality, ink, pass, profile and truetype, not " +
           Quoted(field);
    return FALSE;
}

BOOL BuildCallerRecord(const std::u16string& model, const std::vector<std::string>& sets, DRIVERDEVMODE* pdm,
                       std::string* err)
{
    std::memset(pdm, 0, sizeof *pdm);
    BOOL whole = FALSE;
    for (const std::string& s : sets) whole = whole || IsPrivateSetting(s);
    if (whole) {
        // An application hands back a record saved from the driver's pages: the
        // model's defaults with its private part, checked by the driver as any other.
        PPDDATA* ppd = PpdCreate(KVPRINT_DATA_FILE, model.c_str());
        if (!ppd) {
            *err = "no model object for \"" + Narrow(model) + "\"";
            return FALSE;
        }
        SetDefaultDevMode(pdm, model.c_str(), ppd);
        PpdDelete(ppd);
    } else {
        DEVMODEW* pub = &pdm->dmPublic;
        for (size_t i = 0; i < CCHDEVICENAME - 1 && i < model.size(); i++) pub->dmDeviceName[i] = model[i];
        pub->dmSpecVersion = DM_SPECVERSION;
        pub->dmDriverVersion = KV_DRIVER_VERSION;
        pub->dmSize = sizeof *pub;
        pub->dmDriverExtra = 0;
    }
    for (const std::string& s : sets)
        if (!ApplySetting(pdm, s, err)) return FALSE;
    return TRUE;
}
