// Test-side readers of the raster streams: the native raster header, the
// binary raster packet, an RTL tokenizer with the payloads of its transfer
// escapes, a TIFF directory reader, and the PCX header. No PCL/RTL
// interpreter or reader of the native forms is packaged, so these find the
// header and the end and hand the row payloads to the peers. Header-only, so
// that the driver's, the raster library's and the host's tests share them.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace rstream {

inline unsigned Byte(const std::string& s, size_t at) { return (unsigned char)s[at]; }
inline unsigned Be16(const std::string& s, size_t at) { return Byte(s, at) << 8 | Byte(s, at + 1); }
inline unsigned Le16(const std::string& s, size_t at) { return Byte(s, at + 1) << 8 | Byte(s, at); }
inline uint32_t Be32(const std::string& s, size_t at) { return (uint32_t)Be16(s, at) << 16 | Be16(s, at + 2); }
inline uint32_t Le32(const std::string& s, size_t at) { return (uint32_t)Le16(s, at + 2) << 16 | Le16(s, at); }

// ---- native raster header: "KORVANTA" 01 kind, then 16 or 28 bytes in all
struct NativeHeader {
    size_t at = std::string::npos;  // offset of "KORVANTA"
    size_t size = 0;                // 16 or 28
    unsigned kind = 0;              // 0x18 PCX, 0x08 KVA, 0 other
    uint32_t cx = 0, cy = 0;
};
// Finds the native raster header from offset from; false when there is none
// or it is not one of the two layouts.
inline bool FindNativeHeader(const std::string& s, NativeHeader* h, size_t from = 0)
{
    static const std::string kSig("KORVANTA\x01", 9);
    size_t at = s.find(kSig, from);
    if (at == std::string::npos || at + 16 > s.size()) return false;
    h->at = at;
    h->kind = Byte(s, at + 9);
    unsigned a = Be16(s, at + 10), b = Be16(s, at + 12);
    if (a != 0) {  // the short form: height, width, 0, 0
        if (Be16(s, at + 14) != 0) return false;
        h->size = 16;
        h->cy = a;
        h->cx = b;
        return true;
    }
    static const std::string kLong("\x00\x0C\x04\x00\x00\xFF\x02\x00\x00\x00", 10);
    if (at + 28 > s.size() || s.compare(at + 14, kLong.size(), kLong) != 0) return false;
    h->size = 28;
    h->cx = b;
    h->cy = Be32(s, at + 24);
    return true;
}

// ---- binary raster packet: A0 00x6 A1 cy(24) cx(16) 0F A0 08 00 A2 kind 00 00 A7 00 FF
struct BinaryPacket {
    size_t at = std::string::npos;
    unsigned kind = 0;
    uint32_t cx = 0, cy = 0;
};
inline bool FindBinaryPacket(const std::string& s, BinaryPacket* p, size_t from = 0)
{
    static const std::string kLead("\xA0\x00\x00\x00\x00\x00\x00\xA1", 8);
    for (size_t at = s.find(kLead, from); at != std::string::npos; at = s.find(kLead, at + 1)) {
        if (at + 24 > s.size()) return false;
        if (s.compare(at + 13, 5, std::string("\x0F\xA0\x08\x00\xA2", 5)) != 0) continue;
        if (s.compare(at + 19, 5, std::string("\x00\x00\xA7\x00\xFF", 5)) != 0) continue;
        p->at = at;
        p->cy = Byte(s, at + 8) << 16 | Be16(s, at + 9);
        p->cx = Be16(s, at + 11);
        p->kind = Byte(s, at + 18);
        return true;
    }
    return false;
}

// ---- RTL: escapes (with the payload of their transfer escapes) and the text between them
struct RtlToken {
    bool esc = false;   // an escape sequence, else text
    std::string seq;    // escape without ESC ("*b12W", "%0B", "E", "*t5698r25p1V"); or the text
    std::string group;  // "*b", "*r", "%", ... ("" for two-byte escapes)
    bool hasValue = false;
    long value = 0;    // value of the last parameter
    char final = 0;    // its letter
    std::string data;  // payload of ESC*b#W/V and ESC*v#W
};

// Splits a stream into escapes and text; false when an escape or its
// payload is cut short (what was read is kept).
inline bool TokenizeRtl(const std::string& s, std::vector<RtlToken>* out, size_t from = 0)
{
    size_t i = from;
    std::string text;
    auto flushText = [&]() {
        if (!text.empty()) {
            RtlToken t;
            t.seq = text;
            out->push_back(t);
            text.clear();
        }
    };
    while (i < s.size()) {
        if (s[i] != '\x1B') {
            text += s[i++];
            continue;
        }
        flushText();
        RtlToken t;
        t.esc = true;
        size_t start = ++i;
        if (i >= s.size()) return false;
        char c = s[i];
        bool param = c == '*' || c == '&' || c == '(' || c == ')' || c == '%';
        if (!param) {
            t.seq = std::string(1, c);
            t.final = c;
            i++;
            out->push_back(t);
            continue;
        }
        i++;
        if (c != '%') {
            if (i >= s.size()) return false;
            i++;  // group letter
        }
        t.group = s.substr(start, i - start);
        for (;;) {
            size_t v = i;
            while (i < s.size() && (s[i] == '-' || s[i] == '+' || s[i] == '.' || (s[i] >= '0' && s[i] <= '9'))) i++;
            if (i >= s.size()) return false;
            t.hasValue = i > v;
            t.value = t.hasValue ? std::strtol(s.substr(v, i - v).c_str(), nullptr, 10) : 0;
            char f = s[i++];
            if (f >= 'a' && f <= 'z') continue;  // combined parameter, another follows
            t.final = f;
            break;
        }
        t.seq = s.substr(start, i - start);
        bool transfer = (t.group == "*b" && (t.final == 'W' || t.final == 'V')) || (t.group == "*v" && t.final == 'W');
        if (transfer && t.value > 0) {
            if (i + (size_t)t.value > s.size()) return false;
            t.data = s.substr(i, (size_t)t.value);
            i += (size_t)t.value;
        }
        out->push_back(t);
    }
    flushText();
    return true;
}

// The escapes of a token list as text, ESC written as "E.", payloads left out:
// "E.%0A E.*t300R E.*r37S".
inline std::string EscapeList(const std::vector<RtlToken>& toks, size_t first = 0, size_t count = SIZE_MAX)
{
    std::string s;
    for (size_t k = first; k < toks.size() && k - first < count; k++) {
        if (!toks[k].esc) continue;
        if (!s.empty()) s += ' ';
        s += "E." + toks[k].seq;
    }
    return s;
}

// One raster row of an RTL stream: the payloads of its planes, and the rows
// skipped before it by ESC*b#Y.
struct RtlRow {
    std::vector<std::string> planes;
    long skippedBefore = 0;
};
// The rows between ESC*r0A and ESC*rC; trailing skips go to *pTrailingSkip.
inline bool RtlRows(const std::vector<RtlToken>& toks, std::vector<RtlRow>* rows, long* pTrailingSkip = nullptr)
{
    size_t k = 0;
    while (k < toks.size() && !(toks[k].esc && toks[k].seq == "*r0A")) k++;
    if (k == toks.size()) return false;
    RtlRow cur;
    long skip = 0;
    for (k++; k < toks.size(); k++) {
        const RtlToken& t = toks[k];
        if (!t.esc) continue;
        if (t.seq == "*rC") break;
        if (t.group == "*b" && t.final == 'Y') {
            skip += t.value;
        } else if (t.group == "*b" && (t.final == 'V' || t.final == 'W')) {
            cur.planes.push_back(t.data);
            if (t.final == 'W') {
                cur.skippedBefore = skip;
                skip = 0;
                rows->push_back(cur);
                cur = RtlRow();
            }
        }
    }
    if (pTrailingSkip) *pTrailingSkip = skip;
    return true;
}

// ---- TIFF directory
struct TiffEntry {
    unsigned tag, type;
    uint32_t count;
    std::vector<uint32_t> values;  // SHORT and LONG values; the two words of a RATIONAL
    size_t at;                     // offset of the entry
};
struct TiffFile {
    bool bigEndian = false;
    uint32_t ifd = 0;
    std::vector<TiffEntry> entries;
    const TiffEntry* Find(unsigned tag) const
    {
        for (const TiffEntry& e : entries)
            if (e.tag == tag) return &e;
        return nullptr;
    }
    uint32_t Value(unsigned tag, size_t i = 0) const
    {
        const TiffEntry* e = Find(tag);
        return e && i < e->values.size() ? e->values[i] : 0xFFFFFFFFu;
    }
};
// Reads the header and the first directory; false when they do not fit.
inline bool ReadTiff(const std::string& s, TiffFile* t)
{
    if (s.size() < 8) return false;
    if (s.compare(0, 4, std::string("MM\x00\x2A", 4)) == 0)
        t->bigEndian = true;
    else if (s.compare(0, 4, std::string("II\x2A\x00", 4)) == 0)
        t->bigEndian = false;
    else
        return false;
    auto u16 = [&](size_t at) { return t->bigEndian ? Be16(s, at) : Le16(s, at); };
    auto u32 = [&](size_t at) { return t->bigEndian ? Be32(s, at) : Le32(s, at); };
    t->ifd = u32(4);
    if ((size_t)t->ifd + 2 > s.size()) return false;
    unsigned n = u16(t->ifd);
    if ((size_t)t->ifd + 2 + 12 * n + 4 > s.size()) return false;
    for (unsigned k = 0; k < n; k++) {
        size_t at = t->ifd + 2 + 12 * k;
        TiffEntry e;
        e.at = at;
        e.tag = u16(at);
        e.type = u16(at + 2);
        e.count = u32(at + 4);
        unsigned size = e.type == 3 ? 2 : e.type == 4 ? 4 : e.type == 5 ? 8 : 1;
        uint64_t bytes = (uint64_t)size * e.count;
        size_t data = bytes <= 4 ? at + 8 : u32(at + 8);
        if (data + bytes > s.size()) return false;
        for (uint32_t i = 0; i < e.count; i++) {
            if (e.type == 3) e.values.push_back(u16(data + 2 * i));
            if (e.type == 4) e.values.push_back(u32(data + 4 * i));
            if (e.type == 5) {
                e.values.push_back(u32(data + 8 * i));
                e.values.push_back(u32(data + 8 * i + 4));
            }
        }
        t->entries.push_back(e);
    }
    return true;
}

// The TIFF with the real byte count of its one strip put into StripByteCounts
// (libtiff refuses a compressed strip shorter than the uncompressed size the
// stream has to give, since it cannot go back once the rows are coded).
inline std::string PatchStripByteCount(std::string s, uint32_t count)
{
    TiffFile t;
    if (!ReadTiff(s, &t)) return s;
    const TiffEntry* e = t.Find(279);
    if (!e) return s;
    for (int i = 0; i < 4; i++) {
        int shift = t.bigEndian ? 24 - 8 * i : 8 * i;
        s[e->at + 8 + i] = (char)(count >> shift);
    }
    return s;
}

// ---- PCX header
struct PcxHeader {
    unsigned xmax, ymax, hdpi, vdpi, planes, bytesPerLine, bpp;
};
inline bool ReadPcxHeader(const std::string& s, size_t at, PcxHeader* h)
{
    if (at + 128 > s.size() || Byte(s, at) != 0x0A) return false;
    h->bpp = Byte(s, at + 3);
    h->xmax = Le16(s, at + 8);
    h->ymax = Le16(s, at + 10);
    h->hdpi = Le16(s, at + 12);
    h->vdpi = Le16(s, at + 14);
    h->planes = Byte(s, at + 65);
    h->bytesPerLine = Le16(s, at + 66);
    return true;
}
// The bytes PCX run codes of rows rows of cj bytes take from at; 0 when the code ends early.
inline size_t PcxCodeLength(const std::string& s, size_t at, size_t cj, size_t rows)
{
    size_t i = at, need = cj * rows;
    while (need > 0) {
        if (i >= s.size()) return 0;
        unsigned b = Byte(s, i++);
        size_t n = 1;
        if ((b & 0xC0) == 0xC0) {
            n = b & 0x3F;
            if (i++ >= s.size()) return 0;
        }
        if (n > need) return 0;
        need -= n;
    }
    return i - at;
}

// ---- PackBits (the test's own decoder, for byte counts; the peers decode the pixels)
// Decodes codes from *pos until cj bytes are out; false on a short code.
inline bool UnpackBitsRow(const std::string& s, size_t* pos, size_t cj, std::string* row)
{
    row->clear();
    size_t i = *pos;
    while (row->size() < cj) {
        if (i >= s.size()) return false;
        int n = (signed char)s[i++];
        if (n >= 0) {
            if (i + n + 1 > s.size()) return false;
            row->append(s, i, (size_t)n + 1);
            i += (size_t)n + 1;
        } else if (n != -128) {
            if (i >= s.size()) return false;
            row->append((size_t)(1 - n), s[i++]);
        }
    }
    *pos = i;
    return row->size() == cj;
}

}  // namespace rstream
