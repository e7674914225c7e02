// What kvprint tells a user choosing a model, a paper and settings: the model
// list with the columns that tell the models apart, the forms of a model, the
// form a typed paper name stands for, and the settings the driver will not
// take as given (found with the library's own merge on the caller's record).
#include <cstring>

#include "lib/defaults.h"
#include "lib/family.h"
#include "lib/filters.h"
#include "lib/forms.h"
#include "lib/kvsys.h"
#include "lib/modeldb.h"
#include "lib/ppdobj.h"
#include "lib/validate.h"
#include "tools/kvprint/kvprint.h"

namespace {

// Lower case of the ASCII letters.
std::string LowerAscii(std::string s)
{
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
    return s;
}

// The words of a name, lower case.
std::vector<std::string> NameWords(const std::string& s)
{
    std::vector<std::string> words;
    std::string w;
    for (char c : LowerAscii(s) + " ") {
        if (c == ' ' || c == '\t') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w.push_back(c);
        }
    }
    return words;
}

// TRUE when the typed words appear as whole words, in order and side by side, in the form's name.
BOOL NameNamesForm(const std::vector<std::string>& typed, const std::vector<std::string>& form)
{
    if (typed.empty() || typed.size() > form.size()) return FALSE;
    for (size_t at = 0; at + typed.size() <= form.size(); at++) {
        size_t i = 0;
        while (i < typed.size() && typed[i] == form[at + i]) i++;
        if (i == typed.size()) return TRUE;
    }
    return FALSE;
}

// The command form a record writes.
const char* FormColumn(DWORD fl)
{
    if (fl & OF_Binary) return "binary";
    if (fl & OF_HPGL2) return "HP-GL/2";
    return "native";
}

// What a default job of the record prints.
const char* OutputColumn(DWORD family, DWORD fl)
{
    if (IsPrintCut(family)) return "print-and-cut";
    if (fl & (OF_Raster | OF_TiffOutput)) return "raster";
    if (fl & OF_RASTER_MODES) return "vector and raster";
    return "vector";
}

// Pens or cutter of a record.
std::string PensColumn(const DRIVERDEVMODE& dm)
{
    DWORD family = dm.dmExtra.DeviceFamily;
    if (IsPrintCut(family)) return "cutter";
    if (IsPenless(family)) return "cutter (penless)";
    if (dm.dmExtra.PenCount) return std::to_string(dm.dmExtra.PenCount) + " pens";
    return "no pens (colours from the job)";
}

}  // namespace

BOOL ModelDefaultRecord(const std::u16string& model, DRIVERDEVMODE* pdm)
{
    PPDDATA* ppd = PpdCreate(KVPRINT_DATA_FILE, model.c_str());
    if (!ppd) return FALSE;
    BOOL ok = SetDefaultDevMode(pdm, model.c_str(), ppd);
    PpdDelete(ppd);
    return ok;
}

int ListModels()
{
    for (int i = 0; i < ModelCount(); i++) {
        std::u16string name = ModelNameAt(i);
        DRIVERDEVMODE dm;
        if (!ModelDefaultRecord(name, &dm)) {
            std::printf("%s\n", Narrow(name).c_str());
            continue;
        }
        DWORD family = dm.dmExtra.DeviceFamily, fl = dm.dmExtra.OptionFlags;
        std::printf("%s\tfamily %u\t%s\t%s\t%s\n", Narrow(name).c_str(), (unsigned)family, FormColumn(fl),
                    OutputColumn(family, fl), PensColumn(dm).c_str());
    }
    return KVPRINT_EXIT_OK;
}

std::vector<PaperForm> ModelForms(const std::u16string& model)
{
    std::vector<PaperForm> out;
    DRIVERDEVMODE dm;
    if (!ModelDefaultRecord(model, &dm)) return out;
    DWORD n = 0;
    PAPERENTRY* forms = GetDatabaseForms(&n, GetValidFormFlag(&dm));
    if (!forms) return out;
    for (DWORD i = 0; i < n; i++) {
        if (!forms[i].FormName) continue;
        PaperForm f{(int)PAPER_KEY_CODE(forms[i].Key), Narrow(forms[i].FormName)};
        // A "User Size 1" row stands for several user sizes: one line is enough.
        if (!out.empty() && out.back().code == f.code && out.back().name == f.name) continue;
        out.push_back(f);
    }
    KvFreeMem(forms);
    return out;
}

int ListPapers(const std::u16string& model)
{
    for (const PaperForm& f : ModelForms(model)) std::printf("%d\t%s\n", f.code, f.name.c_str());
    return KVPRINT_EXIT_OK;
}

BOOL ResolvePaperName(const std::u16string& model, const std::string& typed, std::string* pform, std::string* err)
{
    std::vector<PaperForm> forms = ModelForms(model);
    std::vector<std::string> words = NameWords(typed);
    std::vector<const PaperForm*> hits;
    for (const PaperForm& f : forms) {
        if (LowerAscii(f.name) == LowerAscii(typed)) {
            *pform = f.name;  // the whole name wins over any part of it
            return TRUE;
        }
        if (NameNamesForm(words, NameWords(f.name))) hits.push_back(&f);
    }
    if (hits.size() == 1) {
        *pform = hits[0]->name;
        return TRUE;
    }
    if (hits.empty()) {
        *err = "paper \"" + typed.substr(0, KVPRINT_QUOTE_MAX) + "\" names no form of \"" + Narrow(model) +
               "\" (kvprint --list-papers --model NAME lists them)";
        return FALSE;
    }
    *err = "paper \"" + typed.substr(0, KVPRINT_QUOTE_MAX) + "\" names " + std::to_string(hits.size()) +
           " forms of \"" + Narrow(model) + "\":";
    for (const PaperForm* f : hits) *err += "\n  " + std::to_string(f->code) + "\t" + f->name;
    return FALSE;
}

void WarnSettings(const std::u16string& model, const DRIVERDEVMODE& caller)
{
    DRIVERDEVMODE merged;
    PPDDATA* ppd = PpdCreate(KVPRINT_DATA_FILE, model.c_str());
    if (!ppd) return;
    BOOL ok = SetDefaultDevMode(&merged, model.c_str(), ppd);
    const DEVMODEW& in = caller.dmPublic;
    // The merge the driver makes of the caller's record into the model's defaults.
    if (ok) ok = ValidateSetDevMode(&merged, &in, (size_t)in.dmSize + in.dmDriverExtra, ppd);
    PpdDelete(ppd);
    if (!ok) return;
    const DEVMODEW& out = merged.dmPublic;
    std::string name = Narrow(model);
    if ((in.dmFields & DM_PRINTQUALITY) && out.dmPrintQuality != in.dmPrintQuality)
        std::fprintf(stderr, "kvprint: warning: \"%s\" does not offer resolution=%d; the driver uses %d dpi\n",
                     name.c_str(), in.dmPrintQuality, out.dmPrintQuality);
    if ((in.dmFields & DM_COPIES) && (!(out.dmFields & DM_COPIES) || out.dmCopies != in.dmCopies)) {
        if (!(out.dmFields & DM_COPIES))
            std::fprintf(stderr,
                         "kvprint: warning: \"%s\" takes copies from the job, not copies=%d; the driver makes %d "
                         "copy unless the job asks for more\n",
                         name.c_str(), in.dmCopies, out.dmCopies);
        else
            std::fprintf(stderr, "kvprint: warning: \"%s\" does not take copies=%d; the driver uses %d\n", name.c_str(),
                         in.dmCopies, out.dmCopies);
    }
    if ((in.dmFields & DM_PAPERSIZE) && in.dmPaperSize != PAPER_APPLICATION && out.dmPaperSize != in.dmPaperSize) {
        std::string form;
        for (const PaperForm& f : ModelForms(model))
            if (f.code == out.dmPaperSize) form = " (" + f.name + ")";
        std::fprintf(stderr, "kvprint: warning: \"%s\" has no paper %d; the driver uses paper %d%s\n", name.c_str(),
                     in.dmPaperSize, out.dmPaperSize, form.c_str());
    }
}
