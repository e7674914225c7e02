// Small print setting files for the checks' tests: a maker and a model field,
// quality-record offset words, and "@key=value" text where a record points.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "platform/nt/files.h"

inline const WCHAR kSolvaneFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\STM.TBU";
constexpr size_t kSolvaneTextAt = 400;  // where the fixtures put the record's text

// Header fields, then the offset word of quality record q pointing at the text.
inline std::vector<BYTE> SolvaneBytes(const std::string& text, unsigned q = 1, const char* maker = "Korvanta",
                                      const char* model = "WZ2275")
{
    std::vector<BYTE> f(kSolvaneTextAt, 0);
    std::memcpy(f.data(), maker, std::strlen(maker) < 16 ? std::strlen(maker) : 16);
    std::memcpy(f.data() + 16, model, std::strlen(model) < 16 ? std::strlen(model) : 16);
    size_t at = 120 + 40 * q;
    DWORD off = (DWORD)kSolvaneTextAt;
    for (int i = 0; i < 4; i++) f[at + i] = (BYTE)(off >> (8 * i));
    f.insert(f.end(), text.begin(), text.end());
    return f;
}

inline bool PutSolvane(const std::vector<BYTE>& bytes) { return KvFilesPut(kSolvaneFile, bytes.data(), bytes.size()); }
