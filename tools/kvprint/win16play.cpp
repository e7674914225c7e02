// kvprint --win16: installs the printer for the 16-bit driver in the
// sandbox (its model in the printer data, port LPT1:), loads KORVANTA and
// plays the job file through the 16-bit job harness: pens and styles become
// logical pens, brushes logical brushes, figures OUTPUT polylines, polygons
// and rectangles (curves flattened here), clips the calls' clip rectangle,
// blits DEVBITBLT, copies SETCOPYCOUNT and pass-through text PASSTHROUGH.
// The stream the spool job received is written out.
#include "tools/kvprint/win16play.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "lib/devmode16.h"
#include "platform/win16/harness16.h"
#include "platform/win16/kernel16.h"
#include "platform/win16/printerdata16.h"
#include "platform/win16/spool16.h"
#include "tools/kvprint/kvprint.h"

namespace {

// Command-line arguments become one print job: options and job file are parsed and checked first,
// then a temporary sandbox is made and the driver loaded, and only for a model the driver knows is
// the job translated and played. Translate takes the parsed commands in order; they change the
// pen, brush, path and clip held in a Translation, and the drawing commands turn that state into
// items on the last page of a Built. Items hold raw pointers into the Built, so it must outlive
// the play call. Usage and Failed print a message and return the exit status, which callers pass
// straight on.
constexpr UINT16 kModelStrings = 1000;  // the driver's string table: model names from 1000 + row
constexpr int kModelRows = 63;
constexpr INT16 kCoordMax = 32767;  // device coordinates of the 16-bit interface
// Bounds the recursion in Flatten: one curve gives at most 2^10 = 1024 points, even if its control
// points never come close enough to the chord.
constexpr int kFlattenDepth = 10;   // halvings of a curve at most
constexpr double kFlatness = 0.25;  // dots a control point may lie off the chord
constexpr char kPort[] = "LPT1:";

const char kUsage[] = "usage: kvprint --win16 [--model NAME] [--set FIELD=VALUE]... [-o FILE] [--driver PATH] JOB\n"
                      "       kvprint --win16 --list-models\n"
                      "  FIELD (public fields only): orientation=portrait|landscape, paper=CODE|FORM NAME,\n"
                      "         papersize=W,L (0.1 mm), copies=N, resolution=DPI\n";

struct Options {
    std::string model = "Korvanta Plotter";
    std::vector<std::string> sets;
    // These three point into argv and are not owned. Null means not given: the stream then goes to
    // standard output, and DriverPath16 looks for the driver.
    const char* output = nullptr;
    const char* driver = nullptr;
    const char* job = nullptr;
    bool listModels = false;
};

int Usage(const std::string& why)
{
    std::fprintf(stderr, "kvprint: %s\n%s", why.c_str(), kUsage);
    return KVPRINT_EXIT_USAGE;
}

int Failed(const std::string& why)
{
    std::fprintf(stderr, "kvprint: %s\n", why.c_str());
    return KVPRINT_EXIT_DRIVER;
}

// Returns -1 when the run may go on, otherwise the exit status to end with; the caller tests for
// rc >= 0. A single dash is not taken as an option but as the job's name.
int ParseArgs(int argc, char** argv, Options* po)
{
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--win16") continue;
        if (a == "--list-models") {
            po->listModels = true;
        } else if (a == "--model" || a == "--set" || a == "-o" || a == "--driver") {
            // The value is consumed here, even if it starts with a dash, so the next round cannot
            // read it as an option. Only --set collects its values; for the others the last one
            // given wins.
            if (i + 1 >= argc) return Usage(a + " needs a value");
            const char* v = argv[++i];
            if (a == "--model")
                po->model = v;
            else if (a == "--set")
                po->sets.push_back(v);
            else if (a == "-o")
                po->output = v;
            else
                po->driver = v;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return Usage("unknown option " + a);
        } else if (po->job) {
            return Usage("only one job file, not also " + a);
        } else {
            po->job = argv[i];
        }
    }
    if (!po->listModels && !po->job) return Usage("no job file");
    return -1;
}

// The driver: the option, else KORVANTA_MODULE, else beside the build's tools folder.
std::string DriverPath16(const char* option)
{
    if (option) return option;
    // A variable that is set but empty counts as not set.
    const char* env = std::getenv("KORVANTA_MODULE");
    if (env && *env) return env;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "KORVANTA.so";
    // For a tool at /b/tools/kvprint the two parent steps lead to /b, which gives
    // /b/win16/KORVANTA.so.
    return (exe.parent_path().parent_path() / "win16" / "KORVANTA.so").string();
}

std::string Lower(std::string s)
{
    // Folds A to Z only, so the comparison of model names does not depend on the locale and all
    // other bytes stay as they are.
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
    return s;
}

// The model names of the driver's string table.
std::vector<std::string> DriverModels(const KVW16_DRIVER& d)
{
    std::vector<std::string> names;
    // Asks for the string ids 1000 to 1062. A row without a string is left out, so a position in
    // the result is not a row number.
    for (int r = 0; r < kModelRows; r++) {
        char name[64];
        if (LoadString(d.hInstance, (UINT16)(kModelStrings + r), name, sizeof name) > 0) names.push_back(name);
    }
    return names;
}

// The public fields of the application's record from --set (parsed as the NT player parses them).
bool BuildAppRecord(const Options& o, DEVMODE16* app, std::string* err)
{
    std::memset(app, 0, sizeof *app);
    std::snprintf(app->dmDeviceName, sizeof app->dmDeviceName, "%s", o.model.c_str());
    app->dmSpecVersion = KV16_SPEC_VERSION;
    app->dmDriverVersion = KV16_DRIVER_VERSION;
    app->dmSize = KV16_DEVMODE_SIZE;
    // ApplySetting works on the NT record, so the settings are collected in a zeroed one and only
    // the fields copied below reach the 16-bit record.
    DRIVERDEVMODE nt;
    std::memset(&nt, 0, sizeof nt);
    for (const std::string& s : o.sets) {
        if (IsPrivateSetting(s)) {
            *err = "--set " + s + ": --win16 sets public fields only";
            return false;
        }
        if (!ApplySetting(&nt, s, err)) return false;
    }
    const DEVMODEW& p = nt.dmPublic;
    // No form name is copied, so its bit is cleared; left set, it would announce a field that was
    // never filled.
    app->dmFields = p.dmFields & ~(DWORD)DM_FORMNAME;
    app->dmOrientation = p.dmOrientation;
    app->dmPaperSize = p.dmPaperSize;
    app->dmPaperWidth = p.dmPaperWidth;
    app->dmPaperLength = p.dmPaperLength;
    app->dmCopies = p.dmCopies;
    app->dmPrintQuality = p.dmPrintQuality;
    app->dmColor = p.dmColor;
    return true;
}

// Clamps to -32767..32767, so 40000 becomes 32767 instead of wrapping to a negative number in the
// cast. The range is symmetric: -32768 never comes out.
INT16 Coord(long v) { return (INT16)(v > kCoordMax ? kCoordMax : v < -kCoordMax ? -kCoordMax : v); }

// Red goes into the lowest byte: (255, 128, 0) gives 0x0080FF. The parts are not masked, so each
// must already lie in 0..255.
DWORD Rgb(long r, long g, long b) { return (DWORD)r | ((DWORD)g << 8) | ((DWORD)b << 16); }

// A figure of the current path.
struct Figure {
    std::vector<POINT16> pts;
    bool closed = false;
    // A rectangle's pts hold the four corners in order around it. DrawPath relies on this when it
    // takes pts[0] and pts[2] as opposite corners.
    bool rect = false;
};

// Everything the job needs while it is played: the pens, brushes, points and pages it hands the harness.
struct Built {
    std::vector<LOGPEN16> pens;
    std::vector<LOGBRUSH16> brushes;
    // Each list of points has its own allocation, so the pointer stored in an item stays valid
    // while this vector grows.
    std::vector<std::unique_ptr<std::vector<POINT16>>> points;
    // The separate allocation is needed here: a short string may keep its text inside the object,
    // and moving the object when the vector grows would leave the item's pointer dangling.
    std::vector<std::unique_ptr<std::string>> blobs;  // pass-through inputs and copy counts
    std::vector<std::unique_ptr<BITMAP16>> patterns;  // pattern brushes' bitmaps
    std::vector<std::unique_ptr<std::vector<BYTE>>> bits;
    std::vector<std::vector<KVW16_ITEM>> pages;
};

// Appends the flattened curve from p0 through the control points to p3.
void Flatten(std::vector<POINT16>* out, double x0, double y0, double x1, double y1, double x2, double y2, double x3,
             double y3, int depth)
{
    // The distance of a control point from the chord is the cross product divided by the chord's
    // length. Where the curve ends at its start there is no chord, and the distance from that
    // point is used instead.
    const double dx = x3 - x0, dy = y3 - y0, len = std::hypot(dx, dy);
    auto off = [&](double x, double y) {
        return len == 0 ? std::hypot(x - x0, y - y0) : std::fabs((x - x0) * dy - (y - y0) * dx) / len;
    };
    if (depth >= kFlattenDepth || (off(x1, y1) <= kFlatness && off(x2, y2) <= kFlatness)) {
        // Only the end point is added. The start is already the last point of the figure or the
        // end of the previous half, so no point is doubled at a joint.
        out->push_back({Coord(std::lround(x3)), Coord(std::lround(y3))});
        return;
    }
    // Halves the curve by taking midpoints three times. With (0,0), (0,40), (100,40), (100,0) the
    // control points lie 40 dots off the chord, so it is split at (50,30), and each half is tested
    // again.
    const double ax = (x0 + x1) / 2, ay = (y0 + y1) / 2, bx = (x1 + x2) / 2, by = (y1 + y2) / 2;
    const double cx = (x2 + x3) / 2, cy = (y2 + y3) / 2, dx1 = (ax + bx) / 2, dy1 = (ay + by) / 2;
    const double ex = (bx + cx) / 2, ey = (by + cy) / 2, mx = (dx1 + ex) / 2, my = (dy1 + ey) / 2;
    // The first half must come first, since the points are appended in drawing order.
    Flatten(out, x0, y0, ax, ay, dx1, dy1, mx, my, depth + 1);
    Flatten(out, mx, my, ex, ey, cx, cy, x3, y3, depth + 1);
}

// The drawing state while the job commands become the harness's pages.
struct Translation {
    Built* b;
    LOGPEN16 pen;
    LOGBRUSH16 brush;
    std::vector<Figure> path;
    bool hasClip;
    RECT16 clip;
};

// Items name their pen by its index in the job's list. A pen equal byte for byte to an earlier one
// gets that index again, so repeated strokes do not lengthen the list.
INT16 PenIndex(Translation& t, const LOGPEN16& p)
{
    for (size_t i = 0; i < t.b->pens.size(); i++)
        if (std::memcmp(&t.b->pens[i], &p, sizeof p) == 0) return (INT16)i;
    t.b->pens.push_back(p);
    return (INT16)(t.b->pens.size() - 1);
}

INT16 BrushIndex(Translation& t, const LOGBRUSH16& br)
{
    // The compared bytes include the pattern's bitmap pointer. Each pattern command makes its own
    // bitmap, so two such commands give two entries even when their rows are equal.
    for (size_t i = 0; i < t.b->brushes.size(); i++)
        if (std::memcmp(&t.b->brushes[i], &br, sizeof br) == 0) return (INT16)i;
    t.b->brushes.push_back(br);
    return (INT16)(t.b->brushes.size() - 1);
}

KVW16_ITEM NewItem(const Translation& t, UINT16 kind)
{
    KVW16_ITEM it = {};
    it.kind = kind;
    // An index of -1 stands for no pen or brush; the output and blit code put real indexes in
    // afterwards, while escapes keep -1.
    it.pen = it.brush = -1;
    it.hasClip = t.hasClip;
    // The clip is copied into the item, so a later clip command does not change calls that were
    // already queued.
    it.clip = t.clip;
    it.textColor = t.pen.lopnColor;
    it.bkColor = 0xFFFFFF;
    return it;
}

void AddOutput(Translation& t, INT16 style, const std::vector<POINT16>& pts, bool usePen, bool useBrush)
{
    // An unwanted outline or fill is passed as a null pen or a hollow brush, so an output item
    // always has valid indexes for both.
    static const LOGPEN16 kNullPen = {PS_NULL, {0, 0}, 0, 0};
    static const LOGBRUSH16 kHollow = {BS_HOLLOW, 0, 0, 0, nullptr};
    KVW16_ITEM it = NewItem(t, KVW16_ITEM_OUTPUT);
    it.style = style;
    // The points are copied because DrawPath hands over temporaries and clears the path
    // afterwards.
    t.b->points.push_back(std::make_unique<std::vector<POINT16>>(pts));
    it.points = t.b->points.back()->data();
    it.count = (INT16)pts.size();
    it.pen = PenIndex(t, usePen ? t.pen : kNullPen);
    it.brush = BrushIndex(t, useBrush ? t.brush : kHollow);
    t.b->pages.back().push_back(it);
}

// The path's figures as OUTPUT calls: rectangles, polygons or polylines.
void DrawPath(Translation& t, bool stroke, bool fill, bool winding)
{
    for (const Figure& f : t.path) {
        // A move with nothing drawn after it leaves a figure of one point, which is dropped.
        if (f.pts.size() < 2) continue;
        if (f.rect) {
            AddOutput(t, OS_RECTANGLE, {f.pts[0], f.pts[2]}, stroke, fill);
        } else if (fill) {
            AddOutput(t, winding ? OS_WINDPOLYGON : OS_ALTPOLYGON, f.pts, stroke, true);
        } else {
            std::vector<POINT16> line = f.pts;
            // A polyline does not close itself, so the first point is repeated at the end: (0,0),
            // (9,0), (9,9) gets a second (0,0). If the last point already equals the first,
            // nothing is added.
            if (f.closed && (line.front().x != line.back().x || line.front().y != line.back().y))
                line.push_back(line.front());
            AddOutput(t, OS_POLYLINE, line, true, false);
        }
    }
    // Painting uses up the path. To fill and outline the same figures a job needs the combined
    // command, because a fill after a stroke finds no figures left.
    t.path.clear();
}

void AddEscape(Translation& t, INT16 escape, const std::string& input)
{
    t.b->blobs.push_back(std::make_unique<std::string>(input));
    KVW16_ITEM it = NewItem(t, KVW16_ITEM_ESCAPE);
    it.escape = escape;
    it.in = t.b->blobs.back()->data();
    t.b->pages.back().push_back(it);
}

// An 8 x 8 one-bit memory bitmap of a pattern brush's rows, in rows of 2 bytes.
BITMAP16* PatternBitmap(Translation& t, const std::string& rows)
{
    t.b->bits.push_back(std::make_unique<std::vector<BYTE>>(16, 0));
    // Each row of 8 dots fills the even byte of its 2-byte row, and the odd byte stays 0. The
    // string must hold at least KVPRINT_PATTERN_SIZE bytes.
    for (int r = 0; r < KVPRINT_PATTERN_SIZE; r++) (*t.b->bits.back())[2 * r] = (BYTE)rows[(size_t)r];
    auto bm = std::make_unique<BITMAP16>();
    *bm = {};
    bm->bmWidth = bm->bmHeight = KVPRINT_PATTERN_SIZE;
    bm->bmWidthBytes = 2;
    bm->bmPlanes = bm->bmBitsPixel = 1;
    bm->bmBits = t.b->bits.back()->data();
    bm->bmWidthPlanes = 16;
    t.b->patterns.push_back(std::move(bm));
    return t.b->patterns.back().get();
}

// Ensures a figure with at least one point, starting at (0,0) if the job draws without a move. The
// curve command depends on this when it reads the last point.
Figure& CurrentFigure(Translation& t)
{
    if (t.path.empty()) t.path.push_back({{{0, 0}}, false, false});
    return t.path.back();
}

// One job command into the pages.
void Translate(Translation& t, const JobCommand& c)
{
    const std::vector<long>& a = c.args;
    switch (c.op) {
    case OP_PAGE:
        // A page command ends one page and opens the next. Play has already opened the first, so a
        // job with one such command has two pages.
        t.b->pages.emplace_back();
        break;
    case OP_PEN:
        t.pen.lopnColor = Rgb(a[0], a[1], a[2]);
        // Without a fourth argument the width is 0. The style is left alone, so colour and style
        // can be set in either order.
        t.pen.lopnWidth = {Coord(a.size() > 3 ? a[3] : 0), 0};
        break;
    case OP_STYLE:
        t.pen.lopnStyle = (UINT16)a[0];  // solid, dash, dot, dashdot, dashdotdot are PS_ 0-4
        break;
    case OP_STYLE_CUSTOM:
        t.pen.lopnStyle = PS_DASH;  // a dash array of its own plays as the dash style
        break;
    case OP_BRUSH_NONE:
        t.brush = {BS_HOLLOW, 0, 0, 0, nullptr};
        break;
    case OP_BRUSH_SOLID:
        t.brush = {BS_SOLID, Rgb(a[0], a[1], a[2]), 0, 0, nullptr};
        break;
    case OP_BRUSH_HATCH:
        t.brush = {BS_HATCHED, Rgb(a[1], a[2], a[3]), (INT16)a[0], 0xFFFFFF, nullptr};
        break;
    case OP_BRUSH_PATTERN:
        // The first colour of the command goes into the field that a hatched brush fills with
        // white, and the second into the field where a solid brush keeps its colour.
        t.brush = {BS_PATTERN, Rgb(a[3], a[4], a[5]), 0, Rgb(a[0], a[1], a[2]), PatternBitmap(t, c.bytes)};
        break;
    case OP_MOVE:
        t.path.push_back({{{Coord(a[0]), Coord(a[1])}}, false, false});
        break;
    case OP_LINE: {
        Figure& f = CurrentFigure(t);
        for (const std::vector<POINTFIX>& block : c.points)
            for (const POINTFIX& pt : block) f.pts.push_back({Coord(pt.x / 16), Coord(pt.y / 16)});
        break;
    }
    case OP_BEZIER: {
        Figure& f = CurrentFigure(t);
        // This must be a copy, not a reference: Flatten appends to the same vector, which may move
        // its points.
        const POINT16 p0 = f.pts.back();
        Flatten(&f.pts, p0.x, p0.y, a[0], a[1], a[2], a[3], a[4], a[5], 0);
        break;
    }
    case OP_CLOSE:
        if (!t.path.empty()) t.path.back().closed = true;
        break;
    case OP_RECT:
        t.path.push_back({{{Coord(a[0]), Coord(a[1])},
                           {Coord(a[2]), Coord(a[1])},
                           {Coord(a[2]), Coord(a[3])},
                           {Coord(a[0]), Coord(a[3])}},
                          true,
                          true});
        break;
    case OP_STROKE:
        DrawPath(t, true, false, false);
        break;
    case OP_FILL:
        DrawPath(t, false, true, c.winding);
        break;
    case OP_STROKEFILL:
        DrawPath(t, true, true, c.winding);
        break;
    case OP_CLIP_RECT:
        t.hasClip = true;
        t.clip = {Coord(a[0]), Coord(a[1]), Coord(a[2]), Coord(a[3])};
        break;
    case OP_CLIP_NONE:
        t.hasClip = false;
        break;
    case OP_BLIT: {
        KVW16_ITEM it = NewItem(t, KVW16_ITEM_BITBLT);
        // The corners may come in any order: 300,200 to 100,50 gives x 100, y 50, width 200 and
        // height 150.
        it.x = Coord(std::min(a[0], a[2]));
        it.y = Coord(std::min(a[1], a[3]));
        it.cx = Coord(std::labs(a[2] - a[0]));
        it.cy = Coord(std::labs(a[3] - a[1]));
        // The low byte of the ROP4 moves to bits 16 to 23, so 0xAACC gives 0xCC0000.
        it.rop = (DWORD)(a[4] & 0xFF) << 16;  // the ROP3 index of the ROP4
        it.brush = BrushIndex(t, t.brush);
        t.b->pages.back().push_back(it);
        break;
    }
    case OP_COPIES: {
        const SHORT n = (SHORT)(a[0] > kCoordMax ? kCoordMax : a[0]);
        AddEscape(t, SETCOPYCOUNT, std::string((const char*)&n, sizeof n));
        break;
    }
    case OP_PASSTHROUGH: {
        const WORD n = (WORD)c.bytes.size();
        // The input is a two-byte count followed directly by the text, built as one string so that
        // both lie in one block.
        AddEscape(t, PASSTHROUGH, std::string((const char*)&n, sizeof n) + c.bytes);
        break;
    }
    case OP_IMAGE:  // images and text are played by the NT player only
    case OP_FONT:
    case OP_TEXT:
        break;
    }
}

// Writes the stream; FALSE when the file cannot be written.
bool WriteStream(const char* path, const BYTE* data, DWORD cb)
{
    FILE* f = path ? std::fopen(path, "wb") : stdout;
    if (!f) return false;
    bool ok = std::fwrite(data, 1, cb, f) == cb;
    // The close or flush stands left of the && so that it runs even after a short write. Its
    // result counts too, because buffered data may fail only then. Standard output is flushed but
    // left open.
    ok = (path ? std::fclose(f) == 0 : std::fflush(f) == 0) && ok;
    return ok;
}

// Plays the commands on the loaded driver; the exit status.
int Play(const Options& o, const KVW16_DRIVER& d, const std::vector<JobCommand>& cmds, DEVMODE16* app)
{
    Built b;
    b.pages.emplace_back();
    // A job that sets nothing draws with a solid black pen of width 0, a hollow brush and no clip.
    Translation t = {&b, {PS_SOLID, {0, 0}, 0, 0}, {BS_HOLLOW, 0, 0, 0, nullptr}, {}, false, {}};
    for (const JobCommand& c : cmds) Translate(t, c);
    std::vector<KVW16_PAGE> pages;
    // The page pointers are taken only after the last command is translated; before that, adding
    // items could still move them.
    for (const auto& p : b.pages) pages.push_back({p.data(), (ULONG)p.size()});

    // Keeps what follows the last slash, so jobs/a.txt becomes a.txt. Without a slash the search
    // gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    const std::string doc = std::string(o.job).substr(std::string(o.job).find_last_of('/') + 1);
    KVW16_JOB job = {};
    job.device = o.model.c_str();
    job.port = kPort;
    job.appRecord = app;
    job.docName = doc.c_str();
    job.pens = b.pens.data();
    job.penCount = (UINT16)b.pens.size();
    job.brushes = b.brushes.data();
    job.brushCount = (UINT16)b.brushes.size();
    job.pages = pages.data();
    job.pageCount = (ULONG)pages.size();
    KVW16_RUN run;
    if (!KvW16PlayJob(&d, &job, &run)) return Failed("ENABLE failed for \"" + o.model + "\"");

    // one notice for each entry the driver does not export yet
    std::set<std::string> missing;
    // The set names each skipped entry once, however many calls were skipped.
    for (ULONG i = 0; i < run.callCount; i++)
        if (run.calls[i].skipped) missing.insert(run.calls[i].entry);
    for (const std::string& e : missing)
        std::fprintf(stderr, "kvprint: the driver has no %s entry yet; those calls were skipped\n", e.c_str());

    // Tested before the completed flag, so that a job that never started gets its own message.
    if (run.startDocResult <= 0) return Failed("STARTDOC failed (" + std::to_string(run.startDocResult) + ")");
    if (!run.completed) return Failed("the driver stopped the job (a spool write failed)");
    if (!WriteStream(o.output, run.data, run.cbData)) return Failed(std::string("cannot write ") + o.output);
    if (o.output)
        std::fprintf(stderr, "kvprint: %lu bytes for \"%s\" written to %s\n", (unsigned long)run.cbData,
                     o.model.c_str(), o.output);
    return KVPRINT_EXIT_OK;
}

}  // namespace

bool WantsWin16(int argc, char** argv)
{
    for (int i = 1; i < argc; i++)
        if (std::strcmp(argv[i], "--win16") == 0) return true;
    return false;
}

int RunWin16(int argc, char** argv)
{
    Options o;
    int rc = ParseArgs(argc, argv, &o);
    if (rc >= 0) return rc;

    // The settings and the job are checked before anything is installed.
    DEVMODE16 app;
    std::string err;
    // The record is built with the model name as typed; the driver's own spelling replaces it once
    // the model is found.
    if (!BuildAppRecord(o, &app, &err)) return Usage(err);
    std::vector<JobCommand> cmds;
    if (o.job && !o.listModels && !ReadJobFile(o.job, &cmds, &err)) {
        std::fprintf(stderr, "kvprint: %s\n", err.c_str());
        return KVPRINT_EXIT_USAGE;
    }

    // mkdtemp writes the real name over the X letters, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/kvprint16.XXXXXX";
    // The root is set before the system folders are made and the driver is loaded, so that both
    // find the sandbox in place.
    if (!mkdtemp(dir) || !KvFilesSetRoot(dir)) return Failed("cannot make the sandbox folder");
    KvW16MakeSystemFolders();
    const std::string driver = DriverPath16(o.driver);
    KVW16_DRIVER d;
    char why[512];
    if (!KvW16LoadDriver(driver.c_str(), &d, why, sizeof why)) {
        // The error code form of remove_all is used so that a failed removal throws nothing and
        // the load error is still reported.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        KvFilesSetRoot(nullptr);
        return Failed("cannot load the driver " + driver + ": " + why);
    }
    const std::vector<std::string> models = DriverModels(d);
    if (o.listModels) {
        for (const std::string& m : models) std::printf("%s\n", m.c_str());
        rc = KVPRINT_EXIT_OK;
    } else {
        std::string found;
        for (const std::string& m : models)
            if (Lower(m) == Lower(o.model)) found = m;
        if (found.empty()) {
            rc = Usage("unknown model \"" + o.model + "\" (see --win16 --list-models)");
        } else {
            // From here on the driver's spelling is used, for the record, the printer data and the
            // job alike, whatever case was typed.
            o.model = found;
            std::snprintf(app.dmDeviceName, sizeof app.dmDeviceName, "%s", found.c_str());
            // The size includes the ending zero: 17 bytes for the 16 characters of "Korvanta
            // Plotter".
            KvW16PrinterDataPut(found.c_str(), INT_PD_PRINTER_MODEL16, REG16_SZ, found.c_str(),
                                (DWORD)found.size() + 1);
            // Without any --set the job carries no application record at all, rather than a zeroed
            // one.
            rc = Play(o, d, cmds, o.sets.empty() ? nullptr : &app);
        }
    }
    // The order is unload, delete, reset: the sandbox stays in place until the driver is gone.
    KvW16UnloadDriver(&d);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    KvFilesSetRoot(nullptr);  // the store goes back to a sandbox of its own
    return rc;
}
