// The public fields of the caller's settings record that --set changes, as
// an application changes them: orientation, paper, copies and resolution.
#include <cerrno>
#include <cstdlib>

#include "lib/modeldb.h"
#include "tools/kvprint/kvprint.h"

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

BOOL ApplySetting(DEVMODEW* pdm, const std::string& assignment, std::string* err)
{
    size_t eq = assignment.find('=');
    std::string field = assignment.substr(0, eq), value = eq == std::string::npos ? "" : assignment.substr(eq + 1);
    long n;
    if (eq == std::string::npos) {
        *err = "--set expects FIELD=VALUE, not \"" + assignment + "\"";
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
                *err = "paper \"" + value + "\" is neither a paper code nor a form name of the model database";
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
    *err = "--set knows orientation, paper, copies and resolution, not \"" + field + "\"";
    return FALSE;
}
