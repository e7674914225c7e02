// One drawing written twice, as a kvprint job and as an equivalent PostScript
// page, for comparing the driver's raster pages with Ghostscript's: lines
// (width, join, cap), filled polygons (of lines or curves), painted
// rectangles and clip rectangles, in black, in dots from the top-left of the
// page. Ghostscript renders the page to pbmraw
// at the page's size in dots with the fill adjustment off (a dot is inked when
// its centre is inside), which is the rule the engine's path regions follow.
// Pictures are rows of (cx + 7) / 8 bytes, 1 = ink, padding bits 0, as the
// stream decoders give them.
#pragma once
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/render/raster/back_peers.h"

namespace scene {

struct Pt {
    long x, y;
};

enum Kind { RECT, POLYGON, STROKE, CLIP };

struct Item {
    Kind kind;
    std::vector<Pt> pts;  // RECT and CLIP: two corners, right and bottom excluded (CLIP: none: no clip)
    long width = 1;       // STROKE: pen width in dots
    const char* join = "round";
    const char* cap = "round";
    bool closed = false;            // STROKE: the path is closed
    bool cut = false;               // STROKE: drawn in a cutting colour (pure red), as a print-and-cut model takes it
    bool curves = false;            // STROKE, POLYGON: the points after the first are Bezier curves, three a curve
    std::vector<long> dashes = {};  // STROKE: a style of the application's own, dash and gap lengths in dots
};

// The kvprint job of the items.
inline std::string Job(const std::vector<Item>& items)
{
    std::string s = "brush solid 0 0 0\n";
    for (const Item& it : items) {
        if (it.kind == RECT) {
            s += "rect " + std::to_string(it.pts[0].x) + " " + std::to_string(it.pts[0].y) + " " +
                 std::to_string(it.pts[1].x) + " " + std::to_string(it.pts[1].y) + "\n";
            continue;
        }
        if (it.kind == CLIP) {
            s += it.pts.empty() ? "clip none\n"
                                : "clip rect " + std::to_string(it.pts[0].x) + " " + std::to_string(it.pts[0].y) + " " +
                                      std::to_string(it.pts[1].x) + " " + std::to_string(it.pts[1].y) + "\n";
            continue;
        }
        if (it.kind == STROKE) {
            s += std::string("pen ") + (it.cut ? "255 0 0 " : "0 0 0 ") + std::to_string(it.width);
            if (it.width > 1) s += std::string(" ") + it.join + " " + it.cap;
            s += "\n";
            if (!it.dashes.empty()) {
                s += "style custom";
                for (long d : it.dashes) s += " " + std::to_string(d);
                s += "\n";
            }
        }
        s += "move " + std::to_string(it.pts[0].x) + " " + std::to_string(it.pts[0].y) + "\n";
        for (size_t i = 1; i < it.pts.size(); i += it.curves ? 3 : 1) {
            s += it.curves ? "bezier" : "line";
            for (size_t k = i; k < i + (it.curves ? 3 : 1) && k < it.pts.size(); k++)
                s += " " + std::to_string(it.pts[k].x) + " " + std::to_string(it.pts[k].y);
            s += "\n";
        }
        if (it.kind == POLYGON || it.closed) s += "close\n";
        s += it.kind == POLYGON ? "fill\n" : "stroke\n";
        if (!it.dashes.empty()) s += "style solid\n";
    }
    return s;
}

inline int PsJoin(const char* j) { return std::string(j) == "miter" ? 0 : std::string(j) == "bevel" ? 2 : 1; }
inline int PsCap(const char* c) { return std::string(c) == "flat" ? 0 : std::string(c) == "square" ? 2 : 1; }

// Where a stroke's centre line runs in page coordinates: through the dot's
// centre, except for the even widths of the narrow wide-line drawer (2 and 4
// dots), whose rows and columns lie evenly about the dot's top-left corner.
inline double StrokeShift(long width) { return width == 2 || width == 4 ? 0.0 : 0.5; }

// The PostScript page of the items for a page of w x h dots: user space in
// dots, y downwards. Lines narrower than 6 dots are drawn by the driver with
// round ends and corners whatever the pen says, so they are drawn round here.
// withCut: cut-colour strokes are drawn too. k: page dots of one job dot
// (RasterScale / 100); one-dot lines stay one dot wide.
inline std::string PostScript(const std::vector<Item>& items, long w, long h, int dpi, bool withCut, long k = 1)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "%%!PS\n0 0 .setfilladjust2\n0 %.6f translate %.9f %.9f scale\n", h * 72.0 / dpi,
                  72.0 / dpi, -72.0 / dpi);
    std::string s = buf;
    (void)w;
    s += "0 setgray 10 setmiterlimit 0.05 setflat\n";
    for (const Item& it : items) {
        if (it.kind == STROKE && it.cut && !withCut) continue;
        if (it.kind == CLIP) {
            s += "initclip\n";
            if (!it.pts.empty()) {
                std::snprintf(buf, sizeof buf, "%ld %ld %ld %ld rectclip\n", k * it.pts[0].x, k * it.pts[0].y,
                              k * (it.pts[1].x - it.pts[0].x), k * (it.pts[1].y - it.pts[0].y));
                s += buf;
            }
            continue;
        }
        long width = it.width > 1 ? it.width * k : 1;
        double d = it.kind == STROKE ? StrokeShift(width) : 0.0;
        s += "newpath\n";
        if (it.kind == RECT) {
            const Pt& a = it.pts[0];
            const Pt& b = it.pts[1];
            std::snprintf(buf, sizeof buf, "%ld %ld %ld %ld rectfill\n", k * a.x, k * a.y, k * (b.x - a.x),
                          k * (b.y - a.y));
            s += buf;
            continue;
        }
        for (size_t i = 0; i < it.pts.size(); i++) {
            bool last = !it.curves || i == 0 || i % 3 == 0;
            std::snprintf(buf, sizeof buf, "%.1f %.1f %s\n", k * it.pts[i].x + d, k * it.pts[i].y + d,
                          i == 0      ? "moveto"
                          : !last     ? ""
                          : it.curves ? "curveto"
                                      : "lineto");
            s += buf;
        }
        if (it.kind == POLYGON) {
            s += "closepath eofill\n";
            continue;
        }
        if (it.closed) s += "closepath\n";
        s += "[";
        for (long dash : it.dashes) s += " " + std::to_string(k * dash);
        s += " ] 0 setdash\n";
        bool narrow = width < 6;
        std::snprintf(buf, sizeof buf, "%ld setlinewidth %d setlinejoin %d setlinecap stroke\n", width,
                      narrow ? 1 : PsJoin(it.join), narrow ? 1 : PsCap(it.cap));
        s += buf;
    }
    s += "showpage\n";
    return s;
}

// Ghostscript's rendering of a PostScript page of w x h dots at dpi; rows as the decoders give them.
inline bool GsRender(PeerDir* dir, const std::string& ps, long w, long h, int dpi, std::string* rows)
{
    std::string in = dir->path + "/page.ps", out = dir->path + "/page.pbm";
    if (!WriteBytes(in, ps)) return false;
    std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -dFIXEDMEDIA -sDEVICE=pbmraw -r" + std::to_string(dpi) + " -g" +
                      std::to_string(w) + "x" + std::to_string(h) + " -o '" + out + "' '" + in + "' 2>/dev/null";
    std::string pbm;
    if (!RunCommand(cmd) || !ReadBytes(out, &pbm)) return false;
    // P4, then width and height (comments allowed), one white-space byte, the rows.
    size_t at = 2;
    long dims[2];
    for (long& v : dims) {
        for (;;) {
            while (at < pbm.size() && std::isspace((unsigned char)pbm[at])) at++;
            if (at < pbm.size() && pbm[at] == '#') {
                while (at < pbm.size() && pbm[at] != '\n') at++;
                continue;
            }
            break;
        }
        v = 0;
        while (at < pbm.size() && std::isdigit((unsigned char)pbm[at])) v = v * 10 + (pbm[at++] - '0');
    }
    at++;
    size_t need = (size_t)(w + 7) / 8 * (size_t)h;
    if (pbm.compare(0, 2, "P4") != 0 || dims[0] != w || dims[1] != h || pbm.size() < at + need) return false;
    *rows = pbm.substr(at, need);
    return true;
}

// ---- pictures

struct Picture {
    long cx = 0, cy = 0;
    std::string rows;
    bool Ink(long x, long y) const
    {
        if (x < 0 || y < 0 || x >= cx || y >= cy) return false;
        return (rows[(size_t)y * ((size_t)(cx + 7) / 8) + (size_t)x / 8] & (0x80 >> (x & 7))) != 0;
    }
    void Set(long x, long y) { rows[(size_t)y * ((size_t)(cx + 7) / 8) + (size_t)x / 8] |= (char)(0x80 >> (x & 7)); }
};

inline Picture Blank(long cx, long cy) { return {cx, cy, std::string((size_t)(cx + 7) / 8 * (size_t)cy, '\0')}; }

// The page turned by the raster angle as the raster output turns it (90: the
// page's right edge becomes the top).
inline Picture Turn(const Picture& p, int angle)
{
    bool turned = angle == 90 || angle == 270;
    Picture t = Blank(turned ? p.cy : p.cx, turned ? p.cx : p.cy);
    for (long r = 0; r < t.cy; r++)
        for (long x = 0; x < t.cx; x++) {
            long px = x, py = r;
            if (angle == 90) px = p.cx - 1 - r, py = x;
            if (angle == 180) px = p.cx - 1 - x, py = p.cy - 1 - r;
            if (angle == 270) px = r, py = p.cy - 1 - x;
            if (p.Ink(px, py)) t.Set(x, r);
        }
    return t;
}

inline size_t Dots(const Picture& p)
{
    size_t n = 0;
    for (char c : p.rows) n += (size_t)__builtin_popcount((unsigned char)c);
    return n;
}

// Inked dots of a that lie farther than one dot (in x and y) from every inked dot of b.
inline size_t Outside(const Picture& a, const Picture& b, std::string* where)
{
    size_t n = 0;
    for (long y = 0; y < a.cy; y++)
        for (long x = 0; x < a.cx; x++) {
            if (!a.Ink(x, y)) continue;
            bool near = false;
            for (long dy = -1; dy <= 1 && !near; dy++)
                for (long dx = -1; dx <= 1 && !near; dx++) near = b.Ink(x + dx, y + dy);
            if (near) continue;
            if (n++ < 8) *where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    return n;
}

// Dots where a and b differ, the first few listed in where.
inline size_t Differ(const Picture& a, const Picture& b, std::string* where)
{
    size_t n = 0;
    for (long y = 0; y < a.cy; y++)
        for (long x = 0; x < a.cx; x++) {
            if (a.Ink(x, y) == b.Ink(x, y)) continue;
            if (n++ < 8) *where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    return n;
}

// Writes a picture as a PBM file, for looking at a failure.
inline void SavePbm(const std::string& path, const Picture& p)
{
    WriteBytes(path, "P4\n" + std::to_string(p.cx) + " " + std::to_string(p.cy) + "\n" + p.rows);
}

}  // namespace scene
