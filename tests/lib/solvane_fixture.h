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

// ---- whole print setting files, written from the format's layout ----------
// Numbers are little-endian. The data of the records (blocks, tables,
// embedded profiles) follow the header and the record lists in the order
// given; a file ends with kSolvaneTail spare bytes unless told otherwise,
// since the readers of the blocks never use a file's last byte.

inline const WCHAR kSolvaneWz3File[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\PRG.WZ3";
constexpr size_t kSolvaneTail = 4;
constexpr size_t kSolvaneInkBase = 96, kSolvaneInkSize = 148;
constexpr size_t kSolvaneDataAt = 1024;  // first data byte: after up to 5 inks or 21 qualities

inline void PutLe32At(std::vector<BYTE>& f, size_t at, DWORD v)
{
    if (f.size() < at + 4) f.resize(at + 4, 0);
    for (int i = 0; i < 4; i++) f[at + i] = (BYTE)(v >> (8 * i));
}

inline void PutLe16At(std::vector<BYTE>& f, size_t at, WORD v)
{
    if (f.size() < at + 2) f.resize(at + 2, 0);
    f[at] = (BYTE)v;
    f[at + 1] = (BYTE)(v >> 8);
}

inline void PutTextAt(std::vector<BYTE>& f, size_t at, const char* s, size_t field)
{
    if (f.size() < at + field) f.resize(at + field, 0);
    for (size_t i = 0; i < field && s[i]; i++) f[at + i] = (BYTE)s[i];
}

// Appends data at the end of the file, 4-byte aligned; its offset (0 when empty).
inline DWORD AppendData(std::vector<BYTE>& f, const std::vector<BYTE>& data)
{
    if (data.empty()) return 0;
    if (f.size() < kSolvaneDataAt) f.resize(kSolvaneDataAt, 0);
    f.resize((f.size() + 3) / 4 * 4, 0);
    DWORD at = (DWORD)f.size();
    f.insert(f.end(), data.begin(), data.end());
    return at;
}

inline std::vector<BYTE> Bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

// A print-mode block: the text part, then the binary part.
inline std::vector<BYTE> PrintModeBlock(const std::string& text, const std::vector<BYTE>& binary)
{
    std::vector<BYTE> b = Bytes(text);
    b.insert(b.end(), binary.begin(), binary.end());
    return b;
}

// The text part of a block: its lines, then the size line of the binary part.
inline std::string PrintModeText(const std::string& lines, size_t binarySize)
{
    return lines + "@PJL PRINTMODE FORMAT:BINARY SIZE=" + std::to_string(binarySize) + "\r\n";
}

// A plot-mode block: 4 unread bytes, N, the pass values, the direction, the
// 8-byte name field (copied as given, up to 8 bytes) and the last value.
inline std::vector<BYTE> PlotModeBlock(const std::vector<WORD>& passes, WORD direction, const char* name, WORD value)
{
    std::vector<BYTE> b(4, 0xEE);
    PutLe16At(b, 4, (WORD)passes.size());
    for (size_t i = 0; i < passes.size(); i++) PutLe16At(b, 6 + 2 * i, passes[i]);
    size_t tail = 6 + 2 * passes.size();
    PutLe16At(b, tail, direction);
    b.resize(tail + 10, 0);
    for (size_t i = 0; i < 8 && name[i]; i++) b[tail + 2 + i] = (BYTE)name[i];
    PutLe16At(b, tail + 10, value);
    return b;
}

// A tone table of 256 words whose low bytes are tone[i] (the high bytes set, unread).
inline std::vector<BYTE> ToneTableWords(const BYTE tone[256])
{
    std::vector<BYTE> b(512);
    for (int i = 0; i < 256; i++) {
        b[2 * i] = tone[i];
        b[2 * i + 1] = 0xA5;
    }
    return b;
}

// Family 15 (tbu, tbi): quality q from 1 has a record with its print-mode
// block, its name and its embedded profile (none when empty).
struct SolvaneQualityData {
    std::vector<BYTE> block;
    std::vector<BYTE> icc;
    const char* name = "Quality";
};

inline std::vector<BYTE> SolvaneTbuBytes(const std::vector<SolvaneQualityData>& qualities, bool tail = true,
                                         const char* model = "WM1064")
{
    std::vector<BYTE> f(kSolvaneDataAt, 0);
    PutTextAt(f, 0, "Korvanta", 16);
    PutTextAt(f, 16, model, 16);
    PutTextAt(f, 64, "Vinyl", 32);
    PutTextAt(f, 128, "UV Ink", 32);
    for (size_t i = 0; i < qualities.size(); i++) {
        size_t rec = 120 + 40 * (i + 1);
        PutLe32At(f, rec, AppendData(f, qualities[i].block));
        PutTextAt(f, rec + 20, qualities[i].name, 16);
        PutLe32At(f, rec + 36, AppendData(f, qualities[i].icc));
    }
    if (tail) f.resize(f.size() + kSolvaneTail, 0);
    return f;
}

// Family 19 (wz3): ink i has, per quality 0-3, a colour and a monochrome
// plot-mode block, an embedded profile and a monochrome tone table (none
// when empty). The colour slot of quality 3 is the profile slot of quality
// 0: the later write wins, so a fixture fills only one of them.
struct SolvaneWz3Quality {
    std::vector<BYTE> plotColour, plotMono, icc, tone;
};
struct SolvaneWz3Ink {
    const char* name = "Ink";
    SolvaneWz3Quality q[4];
};

// The file offset of the slot of ink i and quality q in the pointer array at base.
inline size_t SolvaneInkSlot(size_t ink, size_t q, size_t base) { return (37 * ink + q) * 4 + base; }

inline std::vector<BYTE> SolvaneWz3Bytes(const std::vector<SolvaneWz3Ink>& inks, bool tail = true)
{
    std::vector<BYTE> f(kSolvaneDataAt, 0);
    PutTextAt(f, 0, "Korvanta", 16);
    PutTextAt(f, 16, "WZ2275", 16);
    PutTextAt(f, 64, "Media", 32);
    for (size_t i = 0; i < inks.size(); i++) {
        PutLe32At(f, kSolvaneInkBase + kSolvaneInkSize * i, 1);  // a non-zero first word: the entry is used
        PutTextAt(f, kSolvaneInkBase + kSolvaneInkSize * i + 32, inks[i].name, 32);
        for (size_t q = 0; q < 4; q++) {
            const SolvaneWz3Quality& d = inks[i].q[q];
            if (!d.plotColour.empty()) PutLe32At(f, SolvaneInkSlot(i, q, 160), AppendData(f, d.plotColour));
            if (!d.icc.empty()) PutLe32At(f, SolvaneInkSlot(i, q, 172), AppendData(f, d.icc));
            if (!d.plotMono.empty()) PutLe32At(f, SolvaneInkSlot(i, q, 196), AppendData(f, d.plotMono));
            if (!d.tone.empty()) PutLe32At(f, SolvaneInkSlot(i, q, 212), AppendData(f, d.tone));
        }
    }
    if (tail) f.resize(f.size() + kSolvaneTail, 0);
    return f;
}
