// Decoding the raster data of a whole job stream with the peers: the
// stream-side readers (raster_stream.h) find the header of its form, the rows
// and the end; PCX goes to python3-pil and pcxtoppm, PackBits to python3-pil
// and Ghostscript's RunLengthDecode, Group 4 to Ghostscript's CCITTFaxDecode
// (raw strip) and libtiff's tiffcp (the TIFF form, its strip count patched),
// KVA rows to the test decoder. Every peer that runs must give the same
// picture. Header-only, for the driver's in-process jobs and kvprint's.
#pragma once
#include <string>
#include <vector>

#include "tests/render/raster/back_kvadecode.h"
#include "tests/render/raster/back_peers.h"
#include "tests/render/raster/raster_stream.h"

namespace rjob {

struct Decoded {
    std::string form;                // "binary", "rtl", "tiff", "native"
    std::string code;                // "pcx", "kva", "packbits", "group4", "raw"
    long cx = 0, cy = 0;             // from the header
    std::vector<std::string> plane;  // per plane: rows of (cx + 7) / 8 bytes, 1 = ink, padding bits 0
    std::vector<std::string> peers;  // the peers that decoded it
    bool afterEnd = false;           // the form's end follows the rows
    size_t rowsEnd = 0;              // offset behind the last PCX or KVA row
};

inline size_t RowBytes(long cx) { return (size_t)(cx + 7) / 8; }

// Rows with the padding bits behind pixel cx cleared.
inline std::string ClearPadding(std::string rows, long cx)
{
    size_t cj = RowBytes(cx);
    int pad = (int)(cj * 8 - (size_t)cx);
    if (pad == 0 || cj == 0) return rows;
    for (size_t at = cj - 1; at < rows.size(); at += cj) rows[at] = (char)(rows[at] & (0xFF << pad));
    return rows;
}
inline std::string Invert(std::string rows)
{
    for (char& c : rows) c = (char)~c;
    return rows;
}

// Takes a peer's picture: the first one sets it, every later one must agree.
inline bool Agree(Decoded* d, size_t p, const std::string& name, const std::string& rows, std::string* why)
{
    std::string clean = ClearPadding(rows, d->cx);
    if (clean.size() != RowBytes(d->cx) * (size_t)d->cy) {
        *why = name + " gave " + std::to_string(clean.size()) + " bytes for plane " + std::to_string(p);
        return false;
    }
    if (d->plane.size() <= p) d->plane.resize(p + 1);
    if (d->plane[p].empty()) {
        d->plane[p] = clean;
    } else if (d->plane[p] != clean) {
        *why = name + " disagrees with " + d->peers.front();
        return false;
    }
    if (p == 0) d->peers.push_back(name);
    return true;
}

// PCX: the stream from the PCX header on (one plane), to PIL and pcxtoppm.
inline bool DecodePcx(const std::string& s, size_t at, int planes, Decoded* d, PeerDir* dir, std::string* why)
{
    rstream::PcxHeader h;
    if (planes != 1 || !rstream::ReadPcxHeader(s, at, &h)) {
        *why = "no PCX header of one plane";
        return false;
    }
    if ((long)h.xmax + 1 != d->cx || (long)h.ymax + 1 != (d->cy & 0xFFFF) || h.bytesPerLine != RowBytes(d->cx)) {
        *why = "the PCX header's size differs from the raster header's";
        return false;
    }
    size_t len = rstream::PcxCodeLength(s, at + 128, RowBytes(d->cx), (size_t)d->cy);
    if (len == 0) {
        *why = "the PCX rows end early";
        return false;
    }
    std::string pcx = s.substr(at, 128 + len);
    d->code = "pcx";
    if (!PilPython().empty()) {
        std::vector<PilImage> im = {{"pcx", (int)d->cx, (int)d->cy, pcx, ""}};
        if (!PilDecode(dir, &im) || !Agree(d, 0, "python3-pil", Invert(im[0].decoded), why)) return false;
    }
    if (PcxToPpmPresent()) {
        std::string white;
        if (!PcxToPpmDecode(dir, pcx, (int)d->cx, (int)d->cy, &white) || !Agree(d, 0, "pcxtoppm", Invert(white), why))
            return false;
    }
    d->rowsEnd = at + 128 + len;
    return true;
}

// KVA rows of every plane, after the header and its size words, to the test decoder.
inline bool DecodeKva(const std::string& s, size_t at, int planes, Decoded* d, std::string* why)
{
    if (at + 4 > s.size() || rstream::Be16(s, at) != (unsigned)(d->cy & 0xFFFF) ||
        rstream::Be16(s, at + 2) != (unsigned)(d->cx & 0xFFFF)) {
        *why = "the KVA size words differ from the raster header";
        return false;
    }
    size_t pos = at + 4;
    std::vector<std::string> rows((size_t)planes);
    for (long y = 0; y < d->cy; y++)
        for (int p = 0; p < planes; p++) {
            std::vector<uint8_t> row;
            if (!KvaDecodeRow((const uint8_t*)s.data(), s.size(), &pos, RowBytes(d->cx), &row)) {
                *why = "KVA row " + std::to_string(y) + " does not decode";
                return false;
            }
            rows[(size_t)p].append((const char*)row.data(), row.size());
        }
    d->code = "kva";
    d->rowsEnd = pos;
    for (int p = 0; p < planes; p++)
        if (!Agree(d, (size_t)p, "the KVA test decoder", rows[(size_t)p], why)) return false;
    return true;
}

// PackBits code of one plane, to PIL and Ghostscript.
inline bool DecodePackBits(const std::string& code, size_t p, Decoded* d, PeerDir* dir, std::string* why)
{
    d->code = "packbits";
    bool any = false;
    if (!PilPython().empty()) {
        std::vector<PilImage> im = {{"packbits", (int)d->cx, (int)d->cy, code, ""}};
        if (!PilDecode(dir, &im) || !Agree(d, p, "python3-pil", im[0].decoded, why)) return false;
        any = true;
    }
    if (GsPresent()) {
        std::string out;
        if (!GsRunLengthDecode(dir, code + "\x80", &out) || !Agree(d, p, "Ghostscript RunLengthDecode", out, why))
            return false;
        any = true;
    }
    if (!any) *why = "no PackBits peer is installed";
    return any;
}

// The RTL form: rows of the transfer escapes between ESC*r0A and ESC*rC.
inline bool DecodeRtl(const std::string& s, int planes, Decoded* d, PeerDir* dir, std::string* why)
{
    std::vector<rstream::RtlToken> toks;
    if (!rstream::TokenizeRtl(s, &toks)) {
        *why = "an escape is cut short";
        return false;
    }
    bool packbits = false;
    for (const rstream::RtlToken& t : toks) {
        if (t.esc && t.group == "*r" && t.final == 'S') d->cx = t.value;
        if (t.esc && t.group == "*r" && t.final == 'T') d->cy = t.value;
        if (t.esc && t.seq == "*b2M") packbits = true;
        if (t.esc && t.seq == "*rC") d->afterEnd = true;
    }
    std::vector<rstream::RtlRow> rows;
    long trailing = 0;
    if (!rstream::RtlRows(toks, &rows, &trailing)) {
        *why = "no raster start";
        return false;
    }
    // Skipped rows are blank rows of every plane; the decoders get them as code too.
    std::vector<std::string> code((size_t)planes);
    size_t cj = RowBytes(d->cx);
    std::string blank(cj, '\0');
    if (packbits) {
        // Literal pieces of at most 128 zero bytes.
        blank.clear();
        for (size_t left = cj; left > 0;) {
            size_t piece = left < 128 ? left : 128;
            blank += (char)(piece - 1);
            blank += std::string(piece, '\0');
            left -= piece;
        }
    }
    long count = 0;
    for (const rstream::RtlRow& row : rows) {
        if ((int)row.planes.size() != planes) {
            *why = "a row of " + std::to_string(row.planes.size()) + " planes";
            return false;
        }
        for (long k = 0; k < row.skippedBefore; k++)
            for (int p = 0; p < planes; p++) code[(size_t)p] += blank;
        for (int p = 0; p < planes; p++) code[(size_t)p] += row.planes[(size_t)p];
        count += row.skippedBefore + 1;
    }
    if (d->cy == 0) d->cy = count + trailing;  // no row count in the header
    for (long k = 0; count < d->cy && k < trailing; k++, count++)
        for (int p = 0; p < planes; p++) code[(size_t)p] += blank;
    if (count != d->cy) {
        *why = std::to_string(count) + " rows for a raster of " + std::to_string(d->cy);
        return false;
    }
    for (int p = 0; p < planes; p++) {
        if (packbits) {
            if (!DecodePackBits(code[(size_t)p], (size_t)p, d, dir, why)) return false;
        } else {
            d->code = "raw";
            if (!Agree(d, (size_t)p, "raw rows", code[(size_t)p], why)) return false;
        }
    }
    return true;
}

// The TIFF form: Group 4 or PackBits strip behind the directory.
inline bool DecodeTiff(const std::string& s, Decoded* d, PeerDir* dir, std::string* why)
{
    rstream::TiffFile t;
    if (!rstream::ReadTiff(s, &t)) {
        *why = "no TIFF directory";
        return false;
    }
    d->cx = t.Value(256);
    d->cy = t.Value(257);
    size_t offset = t.Value(273);
    std::string strip = s.substr(offset);
    bool g4 = t.Value(259) == 4;
    if (g4) {
        d->code = "group4";
        if (GsPresent()) {
            std::string out;
            if (!GsGroup4Decode(dir, strip, (int)d->cx, (int)d->cy, &out) ||
                !Agree(d, 0, "Ghostscript CCITTFaxDecode", out, why))
                return false;
        }
    } else if (!DecodePackBits(strip, 0, d, dir, why)) {
        return false;
    }
    if (TiffcpPresent()) {
        // The directory gives the uncompressed size as the strip's byte count
        // (the stream cannot go back to put in the coded size); libtiff takes
        // the real one, in the 13th entry.
        std::string fixed = rstream::PatchStripByteCount(s, (uint32_t)strip.size());
        std::string in = dir->path + "/job.tif", res = dir->path + "/plain.tif", raw, rows;
        if (!WriteBytes(in, fixed) ||
            !RunCommand("tiffcp -c none -r " + std::to_string(d->cy) + " '" + in + "' '" + res + "' 2>/dev/null") ||
            !ReadBytes(res, &raw) || !TiffStrip(raw, &rows) || !Agree(d, 0, "libtiff tiffcp", rows, why))
            return false;
    }
    d->afterEnd = true;
    return !d->plane.empty();
}

// Decodes the raster data of a job stream of planes planes; false with why.
inline bool DecodeRasterJob(const std::string& s, int planes, Decoded* d, PeerDir* dir, std::string* why)
{
    rstream::BinaryPacket b;
    rstream::NativeHeader n;
    if (s.compare(0, 4, std::string("II*\0", 4)) == 0 || s.compare(0, 4, std::string("MM\0*", 4)) == 0) {
        d->form = "tiff";
        return DecodeTiff(s, d, dir, why);
    }
    if (rstream::FindBinaryPacket(s, &b)) {
        d->form = "binary";
        d->cx = b.cx;
        d->cy = b.cy;
        bool ok = false;
        if (b.kind == 0x18)
            ok = DecodePcx(s, b.at + 24, planes, d, dir, why);
        else if (b.kind == 0x08)
            ok = DecodeKva(s, b.at + 24, planes, d, why);
        else
            *why = "binary rows of kind 0 are not read here";
        static const std::string kEnd("\xA8"
                                      "END");
        d->afterEnd = ok && s.compare(d->rowsEnd, kEnd.size(), kEnd) == 0;
        return ok;
    }
    if (rstream::FindNativeHeader(s, &n)) {
        d->form = "native";
        d->cx = n.cx;
        d->cy = n.cy;
        d->afterEnd = true;  // the native form has no end of its own
        if (n.kind == 0x18) return DecodePcx(s, n.at + n.size, planes, d, dir, why);
        if (n.kind == 0x08) return DecodeKva(s, n.at + n.size, planes, d, why);
        *why = "native rows of kind 0 are not read here";
        return false;
    }
    if (s.find("\x1B*r0A") != std::string::npos) {
        d->form = "rtl";
        return DecodeRtl(s, planes, d, dir, why);
    }
    *why = "no raster header";
    return false;
}

}  // namespace rjob
