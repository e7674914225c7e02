// The job file: one command a line, "#" begins a comment, numbers are
// integers. Each line is checked here so that a bad job is refused before
// the driver sees any of it. The file is read as a stream: a line command's
// numbers are read in place into its points, so a line of any length takes
// the memory of its points alone, up to what a path may hold.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "tools/kvprint/kvprint.h"

namespace {

struct LineReader {
    const char* path;
    std::string folder;  // the job file's folder with its trailing slash, or empty
    int line;
    std::string* err;
    // A file name of the job: relative names are taken from the job's folder.
    std::string Relative(const std::string& name) const { return name[0] == '/' ? name : folder + name; }
    // Records an error "FILE:LINE: expected what"; always FALSE.
    BOOL Expected(const std::string& what)
    {
        *err = std::string(path) + ":" + std::to_string(line) + ": expected " + what;
        return FALSE;
    }
    // Records "FILE:LINE: expected usage: NAME must be from LO to HI" for the first word from
    // words[first] that is a whole number outside [lo, hi], names taken in turn; FALSE when none is.
    BOOL OutOfRange(const std::string& usage, const std::vector<std::string>& words, size_t first,
                    std::initializer_list<const char*> names, long lo, long hi)
    {
        for (size_t i = first; i < words.size(); i++) {
            errno = 0;
            char* end = nullptr;
            long v = std::strtol(words[i].c_str(), &end, 10);
            if (end == words[i].c_str() || *end) continue;
            if (errno != ERANGE && v >= lo && v <= hi) continue;
            const char* name = names.begin()[(i - first) % names.size()];
            Expected(usage + ": " + name + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
            return TRUE;
        }
        return FALSE;
    }
};

// At most KVPRINT_QUOTE_MAX characters of a word of cch characters (w holds
// its start) for a message, marked when cut.
std::string Quoted(const std::string& w, size_t cch)
{
    if (cch <= KVPRINT_QUOTE_MAX) return "\"" + w + "\"";
    return "\"" + w.substr(0, KVPRINT_QUOTE_MAX) + "\"... (" + std::to_string(cch) + " characters)";
}

std::string Quoted(const std::string& w) { return Quoted(w, w.size()); }

// The error of a first word that names no command, quoted; always FALSE.
BOOL UnknownCommand(LineReader& r, const std::string& quoted)
{
    return r.Expected("a command (page, pen, style, brush, move, line, bezier, close, stroke, fill, strokefill, "
                      "rect, blit, image, font, text, clip, copies, passthrough), not " +
                      quoted);
}

// Splits the words of a line, stopping at a comment; a comment is never copied.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    size_t i = 0, n = text.size();
    while (i < n) {
        while (i < n && std::isspace((unsigned char)text[i])) i++;
        if (i == n || text[i] == '#') break;
        size_t start = i;
        while (i < n && !std::isspace((unsigned char)text[i])) i++;
        words.emplace_back(text, start, i - start);
    }
    return words;
}

// One integer word within [lo, hi].
BOOL ParseNumber(const std::string& w, long lo, long hi, long* pv)
{
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(w.c_str(), &end, 10);
    if (errno || end == w.c_str() || *end || v < lo || v > hi) return FALSE;
    *pv = v;
    return TRUE;
}

// count numbers from words[first], each within [lo, hi].
BOOL Numbers(const std::vector<std::string>& words, size_t first, size_t count, long lo, long hi,
             std::vector<long>* pargs)
{
    if (words.size() != first + count) return FALSE;
    for (size_t i = first; i < words.size(); i++) {
        long v;
        if (!ParseNumber(words[i], lo, hi, &v)) return FALSE;
        pargs->push_back(v);
    }
    return TRUE;
}

// The hexadecimal value of one digit, or -1.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a passthrough text with its \xHH escapes (and \\ for a backslash); FALSE for a bad
// escape, or with *pbTooLong as soon as the bytes pass KVPRINT_PASSTHROUGH_MAX.
BOOL PassthroughBytes(std::string_view text, std::string* pbytes, BOOL* pbTooLong)
{
    *pbTooLong = FALSE;
    for (size_t i = 0; i < text.size(); i++) {
        if (pbytes->size() >= KVPRINT_PASSTHROUGH_MAX) {
            *pbTooLong = TRUE;
            return FALSE;
        }
        if (text[i] != '\\') {
            pbytes->push_back(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == '\\') {
            pbytes->push_back('\\');
            i++;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
                   HexDigit(text[i + 3]) >= 0) {
            pbytes->push_back((char)(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3])));
            i += 3;
        } else {
            return FALSE;
        }
    }
    return TRUE;
}

const long kCoord = KVPRINT_COORD_MAX;
const long kCoordLow = -KVPRINT_COORD_MAX - 1;

// A raster operation a blit names: the blit has no source, so only operations
// of the pattern and the destination are offered.
struct BLITROP {
    const char* name;
    ULONG rop3;  // the ROP3 code as the engine header spells it
};

const BLITROP s_aBlitRops[] = {
    {"PATCOPY", PATCOPY},     {"PATINVERT", PATINVERT}, {"DSTINVERT", DSTINVERT},
    {"BLACKNESS", BLACKNESS}, {"WHITENESS", WHITENESS},
};

// The four-operand word of a ROP3 code: the operation byte in both halves (no mask).
ROP4 Rop4(ULONG rop3) { return (ROP4)(((rop3 >> 16) & 0xFF) * 0x0101); }

const BLITROP* FindBlitRop(const std::string& name)
{
    for (const BLITROP& b : s_aBlitRops)
        if (name == b.name) return &b;
    return nullptr;
}

// The known operation names, comma separated.
std::string BlitRopNames()
{
    std::string s;
    for (const BLITROP& b : s_aBlitRops) s += (s.empty() ? "" : ", ") + std::string(b.name);
    return s;
}

// The raster operations of an image: the image is the source.
const BLITROP s_aImageRops[] = {
    {"SRCCOPY", SRCCOPY},     {"SRCAND", SRCAND},         {"SRCPAINT", SRCPAINT},
    {"SRCINVERT", SRCINVERT}, {"NOTSRCCOPY", NOTSRCCOPY},
};

const BLITROP* FindImageRop(const std::string& name)
{
    for (const BLITROP& b : s_aImageRops)
        if (name == b.name) return &b;
    return nullptr;
}

// image X0 Y0 X1 Y1 FILE [ROP] [mask FILE.pbm]: the image read now, the
// rectangle and the ROP3 code in the arguments.
BOOL ParseImage(LineReader& r, const std::vector<std::string>& w, JobCommand& c)
{
    c.op = OP_IMAGE;
    const std::string usage =
        "image X0 Y0 X1 Y1 FILE.pnm [ROP] [mask FILE.pbm] with ROP one of SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, "
        "NOTSRCCOPY";
    if (w.size() < 6) return r.Expected(usage);
    std::vector<std::string> rect(w.begin(), w.begin() + 5);
    if (!Numbers(rect, 1, 4, kCoordLow, kCoord, &c.args)) {
        if (r.OutOfRange(usage, rect, 1, {"X0", "Y0", "X1", "Y1"}, kCoordLow, kCoord)) return FALSE;
        return r.Expected(usage);
    }
    if (c.args[0] >= c.args[2] || c.args[1] >= c.args[3]) return r.Expected(usage + ", X0 below X1 and Y0 below Y1");
    size_t i = 6;
    ULONG rop3 = SRCCOPY;
    if (i < w.size() && w[i] != "mask") {
        const BLITROP* prop = FindImageRop(w[i]);
        if (!prop) return r.Expected(usage + ", not " + Quoted(w[i]));
        rop3 = prop->rop3;
        i++;
    }
    if (i < w.size() && (w[i] != "mask" || i + 2 != w.size())) return r.Expected(usage);
    std::string why;
    if (!ReadImagePnm(r.Relative(w[5]), &c.image, &why))
        return r.Expected("a binary PNM image (P4, P5 or P6) for image, but " + Quoted(w[5]) + " " + why);
    if (i < w.size()) {
        c.bMask = TRUE;
        if (!ReadImagePnm(r.Relative(w[i + 1]), &c.mask, &why) ||
            (c.mask.format != BMF_1BPP && (why = "is no one-bit PBM (P4)", true)))
            return r.Expected("a one-bit PBM (P4) for image mask, but " + Quoted(w[i + 1]) + " " + why);
    }
    BOOL own = c.args[2] - c.args[0] == c.image.cx && c.args[3] - c.args[1] == c.image.cy;
    if (!own && c.bMask)
        return r.Expected("image with a mask at the image's own size, " + std::to_string(c.image.cx) + " x " +
                          std::to_string(c.image.cy));
    if (!own && rop3 != SRCCOPY && rop3 != SRCAND) return r.Expected("SRCCOPY or SRCAND for a stretched image");
    c.args.push_back((long)rop3);
    return TRUE;
}

// Parses one command line into cmd; FALSE with the error set.
BOOL ParseLine(LineReader& r, const std::string& text, BOOL* pempty, JobCommand* pcmd)
{
    std::vector<std::string> w = Words(text);
    *pempty = w.empty();
    if (w.empty()) return TRUE;
    JobCommand& c = *pcmd;
    c.line = r.line;
    c.winding = FALSE;
    const std::string& k = w[0];
    if (k == "page") {
        c.op = OP_PAGE;
        return w.size() == 1 || r.Expected("nothing after page");
    }
    if (k == "pen") {
        c.op = OP_PEN;
        if (w.size() == 4 && Numbers(w, 1, 3, 0, 255, &c.args)) return TRUE;
        c.args.clear();
        if (w.size() >= 5 && w.size() <= 7) {
            // A geometric pen's join (round, miter, bevel) and cap (round, square, flat) as the engine codes them.
            static const char* const joins[] = {"round", "bevel", "miter"};
            static const char* const caps[] = {"round", "square", "flat"};
            std::vector<std::string> rgb(w.begin(), w.begin() + 4);
            long width;
            long join = -1, cap = -1;
            for (long i = 0; i < 3; i++) {
                if (w.size() >= 6 && w[5] == joins[i]) join = i;
                if (w.size() >= 7 && w[6] == caps[i]) cap = i;
            }
            BOOL named = (w.size() < 6 || join >= 0) && (w.size() < 7 || cap >= 0);
            if (named && Numbers(rgb, 1, 3, 0, 255, &c.args) && ParseNumber(w[4], 0, kCoord, &width)) {
                c.args.push_back(width);
                if (w.size() >= 6) c.args.push_back(join);
                if (w.size() >= 7) c.args.push_back(cap);
                return TRUE;
            }
            c.args.clear();
        }
        const std::string usage = "pen R G B [WIDTH [round|miter|bevel [round|square|flat]]] with colours 0-255 and "
                                  "a width of 0 or more dots";
        if (w.size() >= 4 && w.size() <= 7) {
            std::vector<std::string> rgb(w.begin(), w.begin() + 4);
            if (r.OutOfRange(usage, rgb, 1, {"R", "G", "B"}, 0, 255)) return FALSE;
            if (w.size() >= 5 && r.OutOfRange(usage, w, 4, {"WIDTH"}, 0, kCoord)) return FALSE;
        }
        return r.Expected(usage);
    }
    if (k == "style") {
        static const char* const styles[] = {"solid", "dash", "dot", "dashdot", "dashdotdot"};
        c.op = OP_STYLE;
        for (long i = 0; i < 5; i++) {
            if (w.size() == 2 && w[1] == styles[i]) {
                c.args.push_back(i);
                return TRUE;
            }
        }
        if (w.size() >= 2 && w[1] == "custom") {
            c.op = OP_STYLE_CUSTOM;
            if (w.size() >= 3 && w.size() - 2 <= KVPRINT_STYLE_MAX && Numbers(w, 2, w.size() - 2, 1, kCoord, &c.args))
                return TRUE;
        }
        const std::string usage = "style solid|dash|dot|dashdot|dashdotdot or style custom L1 [L2 ...] with 1 to " +
                                  std::to_string(KVPRINT_STYLE_MAX) + " lengths of 1 dot or more";
        if (c.op == OP_STYLE_CUSTOM && w.size() - 2 <= KVPRINT_STYLE_MAX &&
            r.OutOfRange(usage, w, 2, {"each length"}, 1, kCoord))
            return FALSE;
        return r.Expected(usage);
    }
    if (k == "brush") {
        if (w.size() == 2 && w[1] == "none") {
            c.op = OP_BRUSH_NONE;
            return TRUE;
        }
        if (w.size() == 5 && w[1] == "solid" && Numbers(w, 2, 3, 0, 255, &c.args)) {
            c.op = OP_BRUSH_SOLID;
            return TRUE;
        }
        c.args.clear();
        long n;
        if (w.size() == 6 && w[1] == "hatch" && ParseNumber(w[2], 0, 5, &n)) {
            std::vector<std::string> rgb(w.begin() + 2, w.end());
            if (Numbers(rgb, 1, 3, 0, 255, &c.args)) {
                c.op = OP_BRUSH_HATCH;
                c.args.insert(c.args.begin(), n);
                return TRUE;
            }
        }
        c.args.clear();
        if (w.size() >= 2 && w[1] == "pattern") {
            c.op = OP_BRUSH_PATTERN;
            if (w.size() != 9 || !Numbers(w, 3, 6, 0, 255, &c.args))
                return r.Expected("brush pattern FILE.pbm R G B R G B (colours 0-255: dots of 0, then dots of 1)");
            BYTE rows[KVPRINT_PATTERN_SIZE];
            std::string why;
            if (!ReadPatternPbm(r.Relative(w[2]), rows, &why))
                return r.Expected("an 8 x 8 one-bit PBM (P1 or P4) for brush pattern: " + why);
            c.bytes.assign((const char*)rows, sizeof rows);
            return TRUE;
        }
        if (w.size() == 5 && w[1] == "solid" && r.OutOfRange("brush solid R G B", w, 2, {"R", "G", "B"}, 0, 255))
            return FALSE;
        if (w.size() == 6 && w[1] == "hatch" &&
            (r.OutOfRange("brush hatch N R G B", std::vector<std::string>(w.begin(), w.begin() + 3), 2, {"N"}, 0, 5) ||
             r.OutOfRange("brush hatch N R G B", w, 3, {"R", "G", "B"}, 0, 255)))
            return FALSE;
        return r.Expected("brush none, brush solid R G B, brush hatch N R G B (N 0-5, colours 0-255) or "
                          "brush pattern FILE.pbm R G B R G B");
    }
    if (k == "move") {
        c.op = OP_MOVE;
        if (Numbers(w, 1, 2, kCoordLow, kCoord, &c.args)) return TRUE;
        if (w.size() == 3 && r.OutOfRange("move X Y", w, 1, {"X", "Y"}, kCoordLow, kCoord)) return FALSE;
        return r.Expected("move X Y");
    }
    if (k == "bezier") {
        c.op = OP_BEZIER;
        if (Numbers(w, 1, 6, kCoordLow, kCoord, &c.args)) return TRUE;
        if (w.size() == 7 &&
            r.OutOfRange("bezier X1 Y1 X2 Y2 X3 Y3", w, 1, {"X1", "Y1", "X2", "Y2", "X3", "Y3"}, kCoordLow, kCoord))
            return FALSE;
        return r.Expected("bezier X1 Y1 X2 Y2 X3 Y3");
    }
    if (k == "close") {
        c.op = OP_CLOSE;
        return w.size() == 1 || r.Expected("nothing after close");
    }
    if (k == "stroke") {
        c.op = OP_STROKE;
        return w.size() == 1 || r.Expected("nothing after stroke");
    }
    if (k == "fill" || k == "strokefill") {
        c.op = k == "fill" ? OP_FILL : OP_STROKEFILL;
        if (w.size() == 2 && w[1] == "winding") c.winding = TRUE;
        return w.size() == 1 || c.winding || r.Expected(k + " [winding]");
    }
    if (k == "rect") {
        c.op = OP_RECT;
        if (Numbers(w, 1, 4, kCoordLow, kCoord, &c.args)) return TRUE;
        if (w.size() == 5 && r.OutOfRange("rect X0 Y0 X1 Y1", w, 1, {"X0", "Y0", "X1", "Y1"}, kCoordLow, kCoord))
            return FALSE;
        return r.Expected("rect X0 Y0 X1 Y1");
    }
    if (k == "blit") {
        c.op = OP_BLIT;
        const BLITROP* prop = w.size() == 6 ? FindBlitRop(w[5]) : nullptr;
        if (prop) {
            std::vector<std::string> rect(w.begin(), w.end() - 1);
            if (Numbers(rect, 1, 4, kCoordLow, kCoord, &c.args)) {
                c.args.push_back((long)Rop4(prop->rop3));
                return TRUE;
            }
            if (r.OutOfRange("blit X0 Y0 X1 Y1 ROP", rect, 1, {"X0", "Y0", "X1", "Y1"}, kCoordLow, kCoord))
                return FALSE;
        }
        return r.Expected("blit X0 Y0 X1 Y1 ROP with ROP one of " + BlitRopNames());
    }
    if (k == "clip") {
        if (w.size() == 2 && w[1] == "none") {
            c.op = OP_CLIP_NONE;
            return TRUE;
        }
        c.op = OP_CLIP_RECT;
        if (w.size() == 6 && w[1] == "rect" && Numbers(w, 2, 4, kCoordLow, kCoord, &c.args)) return TRUE;
        if (w.size() == 6 && w[1] == "rect" &&
            r.OutOfRange("clip rect X0 Y0 X1 Y1", w, 2, {"X0", "Y0", "X1", "Y1"}, kCoordLow, kCoord))
            return FALSE;
        return r.Expected("clip rect X0 Y0 X1 Y1 or clip none");
    }
    if (k == "copies") {
        c.op = OP_COPIES;
        if (Numbers(w, 1, 1, 0, 0x7FFFFFFF, &c.args)) return TRUE;
        if (w.size() == 2 && r.OutOfRange("copies N", w, 1, {"N"}, 0, 0x7FFFFFFF)) return FALSE;
        return r.Expected("copies N with N of 0 or more");
    }
    if (k == "passthrough") {
        c.op = OP_PASSTHROUGH;
        size_t at = text.find("passthrough") + std::strlen("passthrough");
        std::string_view rest = at < text.size() ? std::string_view(text).substr(at + 1) : std::string_view();
        if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
        BOOL bTooLong = FALSE;
        if (at >= text.size() || !PassthroughBytes(rest, &c.bytes, &bTooLong)) {
            c.bytes.clear();
            if (bTooLong)
                return r.Expected("passthrough TEXT of at most " + std::to_string(KVPRINT_PASSTHROUGH_MAX) +
                                  " bytes, not more");
            return r.Expected("passthrough TEXT (at most 65535 bytes, \\xHH escapes)");
        }
        return TRUE;
    }
    if (k == "image") return ParseImage(r, w, c);
    if (k == "font" || k == "text") {
        std::string what;
        return ParseTextCommand(text, &c, &what) || r.Expected(what);
    }
    return UnknownCommand(r, Quoted(k));
}

// ---- reading the job as a stream ----

#define JOB_READ_BLOCK (1u << 20)  // bytes of the job read at a time
#define JOB_POINT_BLOCK 65536      // points of one block of a line command's points
#define JOB_FIRST_KEEP 64          // characters of a line's first word kept for a message

// The job file read a block at a time; bytes [at, end) of buf are unread.
struct JobStream {
    int fd;
    std::vector<char> buf;
    size_t at, end;
    BOOL eof;
};

// The characters that separate words, as the C locale's isspace has them.
inline BOOL IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Moves the bytes from keep on to the front and reads more after them; the
// bytes read (0 at the end of the file or on a read error).
size_t More(JobStream& s, size_t keep)
{
    std::memmove(s.buf.data(), s.buf.data() + keep, s.end - keep);
    s.end -= keep;
    s.at -= keep;
    if (s.eof || s.end == s.buf.size()) return 0;
    ssize_t n;
    do {
        n = read(s.fd, s.buf.data() + s.end, s.buf.size() - s.end);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        s.eof = TRUE;
        return 0;
    }
    s.end += (size_t)n;
    return (size_t)n;
}

// The next byte, or -1 at the end of the file.
inline int Peek(JobStream& s)
{
    if (s.at == s.end && !More(s, s.at)) return -1;
    return (unsigned char)s.buf[s.at];
}

// Reads past the end of the line.
void SkipLine(JobStream& s)
{
    while (s.at < s.end || More(s, s.at)) {
        const char* nl = (const char*)std::memchr(s.buf.data() + s.at, '\n', s.end - s.at);
        if (nl) {
            s.at = (size_t)(nl - s.buf.data()) + 1;
            return;
        }
        s.at = s.end;
    }
}

// What a word is as a coordinate: a whole number within the range, a whole
// number outside it (or beyond a long), or no whole number.
enum NumberKind { NUMBER_OK, NUMBER_OUT_OF_RANGE, NUMBER_NONE };

// A word as strtol reads a whole word: an optional sign, then digits.
NumberKind Coordinate(const char* p, const char* e, long* pv)
{
    if (p < e && *p == '+' && (e - p < 2 || p[1] < '0' || p[1] > '9')) return NUMBER_NONE;
    if (p < e && *p == '+') p++;
    long v = 0;
    std::from_chars_result r = std::from_chars(p, e, v);
    if (r.ec == std::errc::invalid_argument || r.ptr != e) return NUMBER_NONE;
    if (r.ec == std::errc::result_out_of_range || v < kCoordLow || v > kCoord) return NUMBER_OUT_OF_RANGE;
    *pv = v;
    return NUMBER_OK;
}

// A word longer than the read block, seen a block at a time: the same reading as Coordinate.
struct LongNumber {
    int state;              // 0 before the sign, 1 after it, 2 in the digits
    BOOL bNegative, bNone;  // bNone: a character that is no digit
    int cSignificant;       // digits after the leading zeros
    unsigned long long v;   // their value while it is small
};

void LongNumberAdd(LongNumber& n, const char* p, const char* e)
{
    for (; p < e && !n.bNone; p++) {
        if (n.state == 0 && (*p == '+' || *p == '-')) {
            n.bNegative = *p == '-';
            n.state = 1;
            continue;
        }
        if (*p < '0' || *p > '9') {
            n.bNone = TRUE;
            return;
        }
        n.state = 2;
        if (n.cSignificant == 0 && *p == '0') continue;
        if (n.cSignificant < 12) n.v = n.v * 10 + (unsigned long long)(*p - '0');
        n.cSignificant++;
    }
}

NumberKind LongNumberKind(const LongNumber& n, long* pv)
{
    if (n.bNone || n.state != 2) return NUMBER_NONE;
    if (n.cSignificant >= 12) return NUMBER_OUT_OF_RANGE;
    long v = n.bNegative ? -(long)n.v : (long)n.v;
    if (v < kCoordLow || v > kCoord) return NUMBER_OUT_OF_RANGE;
    *pv = v;
    return NUMBER_OK;
}

// The next word of the line from the stream, read as a coordinate; FALSE at
// the end of the line (its newline read) or at a comment (skipped).
BOOL NextCoordinate(JobStream& s, NumberKind* pkind, long* pv)
{
    for (;;) {
        int c = Peek(s);
        if (c < 0) return FALSE;
        if (c == '\n' || c == '#') {
            if (c == '#')
                SkipLine(s);
            else
                s.at++;
            return FALSE;
        }
        if (!IsSpace((char)c)) break;
        s.at++;
    }
    // a number that ends within the block is read where it stands, in one pass
    const char* b = s.buf.data() + s.at;
    const char* e = s.buf.data() + s.end;
    const char* q = b + (*b == '+');
    std::from_chars_result fast = std::from_chars(q, e, *pv);
    if (fast.ec == std::errc() && fast.ptr < e && IsSpace(*fast.ptr) && (q == b || (*q >= '0' && *q <= '9'))) {
        *pkind = *pv < kCoordLow || *pv > kCoord ? NUMBER_OUT_OF_RANGE : NUMBER_OK;
        s.at = (size_t)(fast.ptr - s.buf.data());
        return TRUE;
    }
    size_t p = s.at;
    for (;;) {
        while (p < s.end && !IsSpace(s.buf[p])) p++;
        if (p < s.end || s.eof) break;
        if (s.at == 0 && s.end == s.buf.size()) {
            // a word longer than the block: read a block at a time
            LongNumber n{};
            for (;;) {
                while (p < s.end && !IsSpace(s.buf[p])) p++;
                LongNumberAdd(n, s.buf.data() + s.at, s.buf.data() + p);
                s.at = p;
                if (p < s.end || !More(s, s.at)) break;
                p = s.at;
            }
            *pkind = LongNumberKind(n, pv);
            return TRUE;
        }
        size_t off = p - s.at;
        if (!More(s, s.at)) {
            p = s.end;
            break;
        }
        p = s.at + off;
    }
    *pkind = Coordinate(s.buf.data() + s.at, s.buf.data() + p, pv);
    s.at = p;
    return TRUE;
}

// The points a path holds so far and the limit's error.
BOOL PathFull(LineReader& r)
{
    return r.Expected("a path of at most " + std::to_string(KVPRINT_PATH_POINTS_MAX) +
                      " points (from its move to its stroke or fill)");
}

// Keeps a point: the first block grows with the line, the others are made whole.
void AddPoint(JobCommand& c, POINTFIX pt)
{
    if (c.points.empty()) c.points.emplace_back();
    if (c.points.back().size() == JOB_POINT_BLOCK) {
        c.points.emplace_back();
        c.points.back().reserve(JOB_POINT_BLOCK);
    }
    c.points.back().push_back(pt);
}

// The numbers of a line command, read from the stream after its name; the
// points go to *pc when it is given (no figure is open otherwise). The same
// errors, in the same order, as a line read whole.
BOOL ReadLinePoints(LineReader& r, JobStream& s, JobCommand* pc, size_t* pcPath)
{
    const char* usage = "line X Y [X Y ...]";
    size_t cWords = 0;
    BOOL bBad = FALSE;
    long long iOutOfRange = -1;  // the first whole number outside the range
    long x = 0, v = 0;
    NumberKind kind;
    while (NextCoordinate(s, &kind, &v)) {
        size_t i = cWords++;
        if (kind != NUMBER_OK) {
            bBad = TRUE;
            if (kind == NUMBER_OUT_OF_RANGE && iOutOfRange < 0) iOutOfRange = (long long)i;
            continue;
        }
        if (bBad || !pc) continue;
        if (i % 2 == 0) {
            x = v;
            continue;
        }
        if (*pcPath >= KVPRINT_PATH_POINTS_MAX) return PathFull(r);
        ++*pcPath;
        AddPoint(*pc, POINTFIX{(FIX)(x * 16), (FIX)(v * 16)});
    }
    BOOL pairs = cWords >= 2 && cWords % 2 == 0;
    if (pairs && !bBad) return TRUE;
    if (pairs && iOutOfRange >= 0)
        return r.Expected(std::string(usage) + ": " + (iOutOfRange % 2 == 0 ? "X" : "Y") + " must be from " +
                          std::to_string(kCoordLow) + " to " + std::to_string(kCoord));
    return r.Expected(usage);
}

// The commands a line may begin with; those after the words read their text as it is.
const char* const s_aCommands[] = {"page",  "pen",    "style", "brush",      "move",       "line", "bezier",
                                   "close", "stroke", "fill",  "strokefill", "rect",       "blit", "image",
                                   "font",  "text",   "clip",  "copies",     "passthrough"};

BOOL IsCommand(const std::string& k)
{
    for (const char* name : s_aCommands)
        if (k == name) return TRUE;
    return FALSE;
}

// A command whose line is words alone: a comment ends it.
BOOL IsWordCommand(const std::string& k) { return k != "passthrough" && k != "font" && k != "text"; }

// TRUE when the text has a comment: a "#" that begins a word.
BOOL HasComment(const std::string& text)
{
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '#' && (i == 0 || IsSpace(text[i - 1]))) return TRUE;
    return FALSE;
}

// A line command after its name: its points go to the line command before
// when it is one of the open figure (*pempty then), else to *pc.
BOOL ReadLineCommand(LineReader& r, JobStream& s, std::vector<JobCommand>* pcmds, BOOL figure, size_t* pcPath,
                     JobCommand* pc, BOOL* pempty)
{
    pc->op = OP_LINE;
    pc->line = r.line;
    pc->winding = FALSE;
    JobCommand* pinto = nullptr;
    if (figure) pinto = !pcmds->empty() && pcmds->back().op == OP_LINE ? &pcmds->back() : pc;
    if (!ReadLinePoints(r, s, pinto, pcPath)) return FALSE;
    if (!figure) return r.Expected("move X Y to start a figure before this command");
    *pempty = pinto != pc;
    return TRUE;
}

// One line of the job from the stream. A line command's numbers become its
// points (in the last command when it is a line of the open figure); any other
// command's line is read whole, up to KVPRINT_COMMAND_MAX bytes. FALSE with the
// error set; *pempty for a line of no command; *pbEnd at the end of the file.
BOOL ReadCommand(LineReader& r, JobStream& s, std::vector<JobCommand>* pcmds, BOOL figure, size_t* pcPath,
                 JobCommand* pc, BOOL* pempty, BOOL* pbEnd)
{
    *pempty = TRUE;
    *pbEnd = FALSE;
    if (Peek(s) < 0) {
        *pbEnd = TRUE;
        return TRUE;
    }
    r.line++;
    if (s.end - s.at > 4 && std::memcmp(s.buf.data() + s.at, "line", 4) == 0 && IsSpace(s.buf[s.at + 4])) {
        s.at += 4;  // the common case read at once
        return ReadLineCommand(r, s, pcmds, figure, pcPath, pc, pempty);
    }
    std::string text, first;
    size_t cchFirst = 0;
    BOOL bCut = FALSE;  // text lost a character to the limit
    int c;
    // the leading space and the first word
    while ((c = Peek(s)) >= 0 && c != '\n') {
        if (cchFirst == 0 && c == '#') {
            SkipLine(s);
            return TRUE;
        }
        if (IsSpace((char)c) && cchFirst) break;
        if (!IsSpace((char)c)) {
            if (first.size() < JOB_FIRST_KEEP) first.push_back((char)c);
            cchFirst++;
        }
        if (text.size() < KVPRINT_COMMAND_MAX)
            text.push_back((char)c);
        else
            bCut = TRUE;
        s.at++;
    }
    if (cchFirst == 0) {
        if (c == '\n') s.at++;
        return TRUE;
    }
    *pempty = FALSE;
    if (first == "line") return ReadLineCommand(r, s, pcmds, figure, pcPath, pc, pempty);
    // the rest of the line as it is
    while (s.at < s.end || More(s, s.at)) {
        const char* p = s.buf.data() + s.at;
        const char* nl = (const char*)std::memchr(p, '\n', s.end - s.at);
        size_t n = nl ? (size_t)(nl - p) : s.end - s.at;
        size_t room = KVPRINT_COMMAND_MAX - text.size();
        text.append(p, std::min(n, room));
        if (n > room) bCut = TRUE;
        s.at += n + (nl ? 1 : 0);
        if (nl) break;
    }
    if (bCut) {
        // Past the limit only what the kept text already decides is told as a line read whole would tell it.
        if (cchFirst > first.size() || !IsCommand(first)) return UnknownCommand(r, Quoted(first, cchFirst));
        BOOL decided = text.size() == KVPRINT_COMMAND_MAX && text.find(first) != std::string::npos &&
                       (first == "passthrough" || (IsWordCommand(first) && HasComment(text)));
        if (!decided)
            return r.Expected("a " + first + " command of at most " + std::to_string(KVPRINT_COMMAND_MAX) +
                              " bytes (a comment not counted)");
    }
    return ParseLine(r, text, pempty, pc);
}

}  // namespace

BOOL ReadJobFile(const char* path, std::vector<JobCommand>* pcmds, std::string* err)
{
    // Only a regular file is a job: a directory would read as an empty job.
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        *err =
            std::string(path) + (S_ISDIR(st.st_mode) ? ": is a directory, not a job file" : ": is not a regular file");
        return FALSE;
    }
    JobStream s{open(path, O_RDONLY | O_CLOEXEC), std::vector<char>(JOB_READ_BLOCK), 0, 0, FALSE};
    if (s.fd < 0) {
        *err = std::string(path) + ": cannot be read";
        return FALSE;
    }
    std::string folder = path;
    size_t slash = folder.rfind('/');
    folder.erase(slash == std::string::npos ? 0 : slash + 1);
    LineReader r{path, folder, 0, err};
    BOOL figure = FALSE;  // a figure is open for line, bezier and close
    size_t cPath = 0;     // points of the open path
    BOOL ok = TRUE;
    JobCommand c{};  // made anew only once it is kept
    for (;;) {
        BOOL empty = FALSE, end = FALSE;
        if (!ReadCommand(r, s, pcmds, figure, &cPath, &c, &empty, &end)) {
            ok = FALSE;
            break;
        }
        if (end) break;
        if (empty) continue;
        size_t cAdd = c.op == OP_MOVE ? 1 : c.op == OP_BEZIER ? 3 : 0;
        switch (c.op) {
        case OP_MOVE:
            figure = TRUE;
            break;
        case OP_LINE:
        case OP_BEZIER:
        case OP_CLOSE:
            if (!figure) ok = r.Expected("move X Y to start a figure before this command");
            break;
        case OP_STROKE:
        case OP_FILL:
        case OP_STROKEFILL:
            figure = FALSE;
            cPath = 0;
            break;
        default:
            break;
        }
        if (ok && cAdd && cPath + cAdd > KVPRINT_PATH_POINTS_MAX) ok = PathFull(r);
        if (!ok) break;
        cPath += cAdd;
        pcmds->push_back(std::move(c));
        c = JobCommand{};
    }
    close(s.fd);
    return ok;
}
