// Helpers of the 16-bit settings tests: print setting files in the system
// directory's COLOR folder, a seeded random record, and field reads.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lib/devmode16.h"
#include "platform/nt/files.h"

inline const WCHAR kStm16[] = u"C:\\WINDOWS\\SYSTEM\\COLOR\\STM.TBU";
inline const WCHAR kWz316[] = u"C:\\WINDOWS\\SYSTEM\\COLOR\\PRG.WZ3";
constexpr size_t kSettingTextAt = 400;

// A print setting file: maker and model words, every quality record 0-5
// pointing at the same text.
inline std::vector<BYTE> SettingFile(const std::string& text, const char* model = "WZ2275")
{
    std::vector<BYTE> f(kSettingTextAt, 0);
    std::memcpy(f.data(), "Korvanta", 8);
    std::memcpy(f.data() + 16, model, std::strlen(model));
    for (unsigned q = 0; q < 6; q++)
        for (int i = 0; i < 4; i++) f[120 + 40 * q + i] = (BYTE)(kSettingTextAt >> (8 * i));
    f.insert(f.end(), text.begin(), text.end());
    return f;
}

// Puts both default print setting files (600 dpi, the print-and-cut model's head).
inline bool PutDefaultSettingFiles(const std::string& text = "@PJL SET RESOLUTION=600\r\n")
{
    const std::vector<BYTE> f = SettingFile(text);
    return KvFilesPut(kStm16, f.data(), f.size()) && KvFilesPut(kWz316, f.data(), f.size());
}

// A small deterministic generator.
struct Rng {
    uint64_t s;
    uint32_t Next()
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return (uint32_t)(s >> 33);
    }
};

// Fills a record with random bytes, then gives its strings printable text.
inline void RandomRecord(DRIVERDEVMODE16* pdm, uint64_t seed)
{
    Rng r{seed};
    BYTE* p = (BYTE*)pdm;
    for (size_t i = 0; i < sizeof *pdm; i++) p[i] = (BYTE)r.Next();
    auto text = [&r](char* s, size_t n) {
        size_t len = r.Next() % n;
        for (size_t i = 0; i < len; i++) s[i] = (char)(' ' + r.Next() % 95);
        s[len] = 0;
    };
    text(pdm->dmPublic.dmDeviceName, CCHDEVICENAME);
    text(pdm->dmExtra.DeviceName, CCHDEVICENAME);
    text(pdm->dmExtra.FormName, CCHFORMNAME);
    text(pdm->dmExtra.SolvaneQuality, KV16_SOLVANE_QUALITY_CHARS);
    text(pdm->dmExtra.InkTypeName, KV_INK_NAME_CHARS);
    for (USERPAPER16& u : pdm->dmExtra.UserPaperSize) text(u.Name, sizeof u.Name);
    text(pdm->dmExtra.AppPaperSize.Name, sizeof pdm->dmExtra.AppPaperSize.Name);
    std::strcpy(pdm->dmExtra.ColorTableFileName, "C:\\WINDOWS\\SYSTEM\\COLOR\\A.CTB");
    std::strcpy(pdm->dmExtra.IccProfileName, r.Next() & 1 ? "C:\\WINDOWS\\SYSTEM\\COLOR\\B.TBU" : "D:\\ELSE\\B.TBU");
}
