// Peer decoders of the raster round trips: scratch folders, files, and the
// scripts handed to PIL and Ghostscript.
#include "back_peers.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Goes by the exit status of the shell command, so the command has to silence its own output.
bool Present(const char* cmd) { return std::system(cmd) == 0; }

void Put16(std::string* s, unsigned v, bool be)
{
    if (be) {
        *s += (char)(v >> 8);
        *s += (char)v;
    } else {
        *s += (char)v;
        *s += (char)(v >> 8);
    }
}
// Writes the two halves in the same order as the bytes within them: 0x01020304 gives 01 02 03 04
// big-endian and 04 03 02 01 little-endian.
void Put32(std::string* s, unsigned v, bool be)
{
    if (be) {
        Put16(s, v >> 16, true);
        Put16(s, v & 0xFFFF, true);
    } else {
        Put16(s, v & 0xFFFF, false);
        Put16(s, v >> 16, false);
    }
}
unsigned Get16(const std::string& s, size_t at, bool be)
{
    // The casts matter where char is signed: a byte of 0x80 or more would otherwise extend its
    // sign into the upper bits. The caller has to make sure that both bytes exist.
    unsigned a = (unsigned char)s[at], b = (unsigned char)s[at + 1];
    return be ? (a << 8) | b : (b << 8) | a;
}
unsigned Get32(const std::string& s, size_t at, bool be)
{
    unsigned a = Get16(s, at, be), b = Get16(s, at + 2, be);
    return be ? (a << 16) | b : (b << 16) | a;
}

// The PIL side: a job list of "kind w h input output" lines.
const char* const PilScript = R"(import sys
from PIL import Image
for line in open(sys.argv[1]):
    kind, w, h, src, dst = line.split()
    w = int(w); h = int(h)
    data = open(src, 'rb').read()
    if kind == 'packbits':
        im = Image.frombytes('1', (w, h), data, 'packbits', '1')
    else:
        im = Image.open(src)
        im.load()
        if im.mode != '1' or im.size != (w, h):
            sys.exit('unexpected image %s %s' % (im.mode, im.size))
    open(dst, 'wb').write(im.tobytes())
)";

}  // namespace

// The search runs once per process and its result is kept. An empty string means that neither
// candidate can import PIL; check for that before PilDecode, which builds its command from this
// name.
const std::string& PilPython()
{
    static const std::string python = [] {
        const char* candidates[] = {"/usr/bin/python3", "python3"};
        for (const char* c : candidates) {
            std::string cmd = std::string(c) + " -c 'import PIL' >/dev/null 2>&1";
            if (Present(cmd.c_str())) return std::string(c);
        }
        return std::string();
    }();
    return python;
}

bool GsPresent() { return Present("command -v gs >/dev/null 2>&1"); }
bool PcxToPpmPresent() { return Present("command -v pcxtoppm >/dev/null 2>&1"); }
bool TiffcpPresent() { return Present("command -v tiffcp >/dev/null 2>&1"); }

bool MakePeerDir(PeerDir* dir)
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array rather than a
    // pointer to a literal.
    char t[] = "/tmp/kvrasterpeerXXXXXX";
    if (!mkdtemp(t)) return false;
    dir->path = t;
    return true;
}

void RemovePeerDir(PeerDir* dir)
{
    // An empty path means no folder was made or it is already removed, so a second call does
    // nothing.
    if (dir->path.empty()) return;
    RunCommand("rm -rf '" + dir->path + "'");
    dir->path.clear();
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), (std::streamsize)bytes.size());
    // A failed open shows here too, because writing to a failed stream leaves it failed.
    return (bool)f;
}

bool ReadBytes(const std::string& path, std::string* bytes)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    // An empty file makes this insertion set the fail bit of s, but its string is then simply
    // empty, so the function still succeeds with no bytes.
    s << f.rdbuf();
    *bytes = s.str();
    return true;
}

bool RunCommand(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

// Decodes all images in one Python run. The index in the file names ties each result to its image.
// On false, some of the decoded fields may already be filled.
bool PilDecode(PeerDir* dir, std::vector<PilImage>* images)
{
    std::string jobs;
    for (size_t i = 0; i < images->size(); i++) {
        PilImage& im = (*images)[i];
        std::string in = dir->path + "/pil" + std::to_string(i) + ".in";
        std::string out = dir->path + "/pil" + std::to_string(i) + ".out";
        if (!WriteBytes(in, im.data)) return false;
        // The script splits each line at white space, so neither the kind nor the paths may
        // contain any.
        jobs += im.kind + " " + std::to_string(im.w) + " " + std::to_string(im.h) + " " + in + " " + out + "\n";
    }
    if (!WriteBytes(dir->path + "/pil.py", PilScript) || !WriteBytes(dir->path + "/pil.jobs", jobs)) return false;
    if (!RunCommand(PilPython() + " " + dir->path + "/pil.py " + dir->path + "/pil.jobs")) return false;
    for (size_t i = 0; i < images->size(); i++)
        if (!ReadBytes(dir->path + "/pil" + std::to_string(i) + ".out", &(*images)[i].decoded)) return false;
    return true;
}

// Runs a PostScript program that copies the filtered input file into the output file.
static bool GsFilter(PeerDir* dir, const std::string& input, const std::string& filter, std::string* out)
{
    std::string in = dir->path + "/gs.in", res = dir->path + "/gs.out", ps = dir->path + "/gs.ps";
    // readstring returns the part it filled and a flag that is false at the end of the data. The
    // part is written before the flag is tested, so the last, short block is kept.
    std::string prog = "/src (" + in + ") (r) file def\n/dst (" + res + ") (w) file def\n/f src " + filter +
                       " def\n/buf 65536 string def\n"
                       "{ f buf readstring exch dst exch writestring not { exit } if } loop\n"
                       "dst closefile\n";
    if (!WriteBytes(in, input) || !WriteBytes(ps, prog)) return false;
    // NOSAFER lets the program open its files by path, and the empty standard input keeps gs from
    // waiting for a prompt.
    if (!RunCommand("gs -q -dNOSAFER -dBATCH -dNOPAUSE -dNODISPLAY '" + ps + "' </dev/null")) return false;
    return ReadBytes(res, out);
}

bool GsRunLengthDecode(PeerDir* dir, const std::string& code, std::string* out)
{
    return GsFilter(dir, code, "/RunLengthDecode filter", out);
}

bool GsGroup4Decode(PeerDir* dir, const std::string& strip, int w, int h, std::string* out)
{
    // A negative K selects pure Group 4 coding. BlackIs1 makes black pixels come out as 1 bits,
    // the reverse of the filter's default.
    std::string params = "<< /K -1 /Columns " + std::to_string(w) + " /Rows " + std::to_string(h) +
                         " /BlackIs1 true >> /CCITTFaxDecode filter";
    return GsFilter(dir, strip, params, out);
}

// Packs the decoded colour image back into one bit per pixel, top bit first and rows padded to
// whole bytes, so it can be compared with raster rows.
bool PcxToPpmDecode(PeerDir* dir, const std::string& pcx, int w, int h, std::string* out)
{
    std::string in = dir->path + "/p.pcx", res = dir->path + "/p.ppm";
    if (!WriteBytes(in, pcx)) return false;
    if (!RunCommand("pcxtoppm '" + in + "' >'" + res + "' 2>/dev/null")) return false;
    std::string ppm;
    if (!ReadBytes(res, &ppm)) return false;
    // P6 header: magic, width, height, maxval, one white-space byte.
    int fw, fh, maxval, n = 0;
    // %n stores the characters read so far and is not counted in the result, hence 3.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &fw, &fh, &maxval, &n) != 3 || fw != w || fh != h) return false;
    // For the header P6, 13 5, 255 with single separators, n is 11 and the pixels start at 12.
    size_t at = (size_t)n + 1;
    // A maxval above 255 means two bytes per sample.
    size_t bpp = maxval > 255 ? 6 : 3;
    // Checked once here, so the loops below need no bounds test.
    if (ppm.size() < at + (size_t)w * h * bpp) return false;
    size_t cj = ((size_t)w + 7) / 8;
    out->assign(cj * h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const char* px = ppm.data() + at + ((size_t)y * w + x) * bpp;
            bool lit = false;
            for (size_t k = 0; k < bpp; k++) lit = lit || px[k] != 0;
            // A pixel with any non-zero sample becomes a 1, black stays 0. Pixel 10 of a row is
            // bit 0x20 of byte 1.
            if (lit) (*out)[y * cj + x / 8] |= (char)(0x80 >> (x & 7));
        }
    return true;
}

std::string MinimalTiff(const std::string& strip, int w, int h, int compression, bool be)
{
    // Entries: 256, 257, 258, 259, 262, 273, 277, 278, 279 and 293 for Group 4.
    bool g4 = compression == 4;
    unsigned n = g4 ? 10 : 9;
    // Header, entry count, entries and the offset of the next directory come first: the strip
    // starts at 134 for Group 4 and at 122 otherwise.
    unsigned stripAt = 8 + 2 + 12 * n + 4;
    // The lengths are given because both signatures contain a zero byte.
    std::string t = be ? std::string("MM\0*", 4) : std::string("II*\0", 4);
    Put32(&t, 8, be);
    Put16(&t, n, be);
    auto entry = [&](unsigned tag, unsigned type, unsigned value) {
        Put16(&t, tag, be);
        Put16(&t, type, be);
        Put32(&t, 1, be);
        // Type 3 is a 16-bit value. It sits in the first two bytes of the 4-byte field in either
        // byte order, so the padding follows it.
        if (type == 3) {
            Put16(&t, value, be);
            Put16(&t, 0, be);
        } else {
            Put32(&t, value, be);
        }
    };
    // TIFF wants the entries in ascending order of their tags.
    entry(256, 4, (unsigned)w);
    entry(257, 4, (unsigned)h);
    entry(258, 3, 1);
    entry(259, 3, (unsigned)compression);
    entry(262, 3, 0);
    entry(273, 4, stripAt);
    entry(277, 3, 1);
    // As many rows per strip as the image has, so there is only one strip.
    entry(278, 4, (unsigned)h);
    entry(279, 4, (unsigned)strip.size());
    if (g4) entry(293, 4, 0);
    Put32(&t, 0, be);
    return t + strip;
}

// Reads the first directory only and expects the image in a single strip.
bool TiffStrip(const std::string& tiff, std::string* strip)
{
    if (tiff.size() < 8) return false;
    bool be = tiff[0] == 'M';
    unsigned ifd = Get32(tiff, 4, be);
    if (ifd + 2 > tiff.size()) return false;
    unsigned n = Get16(tiff, ifd, be);
    unsigned offset = 0, count = 0;
    bool haveOffset = false, haveCount = false;
    for (unsigned i = 0; i < n; i++) {
        size_t e = ifd + 2 + 12 * i;
        if (e + 12 > tiff.size()) return false;
        unsigned tag = Get16(tiff, e, be), type = Get16(tiff, e + 2, be), cnt = Get32(tiff, e + 4, be);
        // Reading a big-endian 16-bit value as 32 bits would shift it up: 5 would become 0x50000.
        unsigned v = type == 3 ? Get16(tiff, e + 8, be) : Get32(tiff, e + 8, be);
        // With more than one strip the field holds the position of a list instead of the value
        // itself.
        if (cnt != 1 && (tag == 273 || tag == 279)) return false;
        if (tag == 273) offset = v, haveOffset = true;
        if (tag == 279) count = v, haveCount = true;
    }
    if (!haveOffset || !haveCount || (size_t)offset + count > tiff.size()) return false;
    *strip = tiff.substr(offset, count);
    return true;
}

bool TiffcpGroup4Decode(PeerDir* dir, const std::string& strip, int w, int h, bool be, std::string* out)
{
    std::string in = dir->path + "/g4.tif", res = dir->path + "/raw.tif";
    if (!WriteBytes(in, MinimalTiff(strip, w, h, 4, be))) return false;
    // Asking for h rows per strip puts the uncompressed image into one strip, which TiffStrip
    // requires.
    if (!RunCommand("tiffcp -c none -r " + std::to_string(h) + " '" + in + "' '" + res + "' 2>/dev/null")) return false;
    std::string raw;
    // TiffStrip takes the byte order from the result's own header, so be only governs the file
    // handed to tiffcp.
    return ReadBytes(res, &raw) && TiffStrip(raw, out);
}
