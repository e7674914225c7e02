// The job file: one command a line, "#" begins a comment, numbers are
// integers. Each line is checked here so that a bad job is refused before
// the driver sees any of it.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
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

// At most KVPRINT_QUOTE_MAX characters of a word for a message, marked when cut.
std::string Quoted(const std::string& w)
{
    if (w.size() <= KVPRINT_QUOTE_MAX) return "\"" + w + "\"";
    return "\"" + w.substr(0, KVPRINT_QUOTE_MAX) + "\"... (" + std::to_string(w.size()) + " characters)";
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
    if (k == "line") {
        c.op = OP_LINE;
        BOOL pairs = w.size() >= 3 && (w.size() - 1) % 2 == 0;
        if (pairs && Numbers(w, 1, w.size() - 1, kCoordLow, kCoord, &c.args)) return TRUE;
        if (pairs && r.OutOfRange("line X Y [X Y ...]", w, 1, {"X", "Y"}, kCoordLow, kCoord)) return FALSE;
        return r.Expected("line X Y [X Y ...]");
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
    return r.Expected("a command (page, pen, style, brush, move, line, bezier, close, stroke, fill, strokefill, "
                      "rect, blit, image, font, text, clip, copies, passthrough), not " +
                      Quoted(k));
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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *err = std::string(path) + ": cannot be read";
        return FALSE;
    }
    std::string folder = path;
    size_t slash = folder.rfind('/');
    folder.erase(slash == std::string::npos ? 0 : slash + 1);
    LineReader r{path, folder, 0, err};
    BOOL figure = FALSE;  // a figure is open for line, bezier and close
    std::string text;
    while (std::getline(in, text)) {
        r.line++;
        JobCommand c{};
        BOOL empty = FALSE;
        if (!ParseLine(r, text, &empty, &c)) return FALSE;
        if (empty) continue;
        switch (c.op) {
        case OP_MOVE:
            figure = TRUE;
            break;
        case OP_LINE:
        case OP_BEZIER:
        case OP_CLOSE:
            if (!figure) return r.Expected("move X Y to start a figure before this command");
            break;
        case OP_STROKE:
        case OP_FILL:
        case OP_STROKEFILL:
            figure = FALSE;
            break;
        default:
            break;
        }
        pcmds->push_back(c);
    }
    return TRUE;
}
