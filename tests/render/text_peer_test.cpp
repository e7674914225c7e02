// Device text checked by independent readers: hp2xx renders the HP-GL/2
// labels (LB with DI, SI and SL) where and in the direction the job drew
// them, and draws a stroked outline glyph within one dot of the glyph's own
// outline; python's shift_jis and euc_jp codecs give the JIS code of every
// two-byte Shift-JIS code.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/render/text_fixture.h"

namespace {

#define PEER_TIMEOUT "20"  // seconds a peer may take
const int kRowHpgl = 1;    // family 4: PS/IP/SC make one dot four plotter units, device y = 2100 - y
const double kUnitsPerDot = 4.0;
const double kPageDots = 2100.0;

bool Present(const char* tool)
{
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

// The stream from the first "BP" on, without the maker's "qm" settings before it.
std::string FromBeginPlot(const std::string& s)
{
    size_t i = s.find("BPINPS");
    return i == std::string::npos ? s : s.substr(i);
}

// hp2xx's own HP-GL rendering of a stream on an A4 landscape page, or "" on failure.
std::string RunHp2xx(const std::string& hpgl, std::string* plog)
{
    char dir[] = "/tmp/kvtexthp2xxXXXXXX";
    if (!mkdtemp(dir)) return "";
    std::string in = std::string(dir) + "/in.hpgl", out = std::string(dir) + "/out.hpgl",
                err = std::string(dir) + "/err.txt";
    std::ofstream(in, std::ios::binary) << hpgl;
    std::string cmd =
        "timeout " PEER_TIMEOUT " hp2xx -m hpgl -w 297 -h 210 -f " + out + " " + in + " </dev/null >/dev/null 2>" + err;
    int st = system(cmd.c_str());
    std::stringstream a, b;
    a << std::ifstream(err).rdbuf();
    b << std::ifstream(out, std::ios::binary).rdbuf();
    *plog = a.str();
    unlink(in.c_str());
    unlink(out.c_str());
    unlink(err.c_str());
    rmdir(dir);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? b.str() : "";
}

struct PT {
    double x, y;
};

// The polylines of hp2xx's drawing: each PU starts one, PD points continue it (plotter units).
std::vector<std::vector<PT>> Polylines(const std::string& drawing)
{
    std::vector<std::vector<PT>> lines;
    size_t i = 0;
    while ((i = drawing.find('P', i)) != std::string::npos) {
        if (i + 1 >= drawing.size() || (drawing[i + 1] != 'U' && drawing[i + 1] != 'D')) {
            i++;
            continue;
        }
        bool down = drawing[i + 1] == 'D';
        size_t e = drawing.find(';', i);
        std::stringstream ss(drawing.substr(i + 2, e - i - 2));
        std::string x, y;
        while (std::getline(ss, x, ',') && std::getline(ss, y, ',')) {
            if (!down || lines.empty()) lines.emplace_back();
            lines.back().push_back(PT{std::atof(x.c_str()), std::atof(y.c_str())});
            down = true;
        }
        i = e;
    }
    return lines;
}

// The bounds of every point drawn, plotter units.
void Bounds(const std::vector<std::vector<PT>>& lines, PT* plo, PT* phi)
{
    *plo = PT{1e9, 1e9};
    *phi = PT{-1e9, -1e9};
    for (const auto& l : lines)
        for (const PT& p : l) {
            plo->x = std::min(plo->x, p.x), plo->y = std::min(plo->y, p.y);
            phi->x = std::max(phi->x, p.x), phi->y = std::max(phi->y, p.y);
        }
}

double SegDist(PT p, PT a, PT b)
{
    double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// Distance of a point to the nearest segment of a set of polylines.
double Nearest(PT p, const std::vector<std::vector<PT>>& lines)
{
    double best = 1e9;
    for (const auto& l : lines) {
        if (l.size() == 1) best = std::min(best, SegDist(p, l[0], l[0]));
        for (size_t i = 0; i + 1 < l.size(); i++) best = std::min(best, SegDist(p, l[i], l[i + 1]));
    }
    return best;
}

class TextPeer : public TextTest {
protected:
    // The HP-GL/2 job of some texts on one page, as hp2xx draws it.
    std::string Draw(const std::function<void()>& texts, std::string* plog)
    {
        VecSpec s;
        s.row = kRowHpgl;
        Setup(s);
        Begin();
        texts();
        DrvSendPage(&so);
        DrvEndDoc(&so, 0);
        return RunHp2xx(FromBeginPlot(Out()), plog);
    }
};

TEST_F(TextPeer, Hp2xxDrawsLabelsWhereAndInTheDirectionTheJobDrewThem)
{
    if (!Present("hp2xx")) GTEST_SKIP() << "hp2xx is not installed";
    struct {
        LONG angle;
        BOOL italic;
        // the label's box in plotter units: from its origin along the baseline four
        // characters of 65 dots, across it the 64 dots of the label height
        double x0, y0, x1, y1;
    } cases[] = {
        {0, FALSE, 1600, 4400, 1600 + 4 * 260, 4400 + 256},
        {900, FALSE, 6000 - 256, 2400, 6000, 2400 + 4 * 260},  // runs up the page, its top to the left
        {0, TRUE, 1600, 4400, 1600 + 4 * 260 + 0.21 * 256, 4400 + 256},
    };
    for (const auto& c : cases) {
        std::string log;
        std::string drawing = Draw(
            [&] {
                FONTOBJ* f = Font(100, c.angle, FO_TYPE_DEVICE, nullptr, ANSI_CHARSET, c.italic);
                if (c.angle == 0)
                    Text(f, u"HHHH", 400, 1000);
                else
                    Text(f, u"HHHH", 1500, 1500);
            },
            &log);
        ASSERT_FALSE(drawing.empty()) << log;
        EXPECT_EQ(log.find("Error"), std::string::npos) << log;
        auto lines = Polylines(drawing);
        ASSERT_EQ(lines.size(), 12u) << drawing;  // three strokes an H
        PT lo, hi;
        Bounds(lines, &lo, &hi);
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " italic " << c.italic << " " << drawing);
        EXPECT_NEAR(lo.x, c.x0, 2);
        EXPECT_NEAR(lo.y, c.y0, 2);
        EXPECT_NEAR(hi.x, c.x1, 8);  // the last letter ends short of its cell
        EXPECT_NEAR(hi.y, c.y1, c.angle ? 8 : 2);
        if (c.italic) {
            // the first stroke of the first H leans right by 0.21 of its height
            ASSERT_EQ(lines[0].size(), 2u);
            EXPECT_NEAR(lines[0][1].x - lines[0][0].x, 0.21 * 256, 2);
        }
    }
}

TEST_F(TextPeer, Hp2xxDrawsAStrokedOutlineWithinADotOfTheGlyph)
{
    if (!Present("hp2xx")) GTEST_SKIP() << "hp2xx is not installed";
    const LONG x0 = 500, y0 = 1000, height = 400;
    std::string log;
    std::string drawing = Draw(
        [&] {
            pdev->dm.dmExtra.OptionFlags |= OF_TrueTypeOutline;
            Text(Font(height, 0, FO_TYPE_TRUETYPE), u"O", x0, y0);
        },
        &log);
    ASSERT_FALSE(drawing.empty()) << log;
    std::vector<std::vector<PT>> drawn = Polylines(drawing);
    for (auto& l : drawn)
        for (PT& p : l) p = PT{p.x / kUnitsPerDot, kPageDots - p.y / kUnitsPerDot};  // back to surface dots
    ASSERT_GE(drawn.size(), 2u) << drawing;

    // The glyph's own outline: its curves sampled finely, in surface dots.
    FONTOBJ* f = Font(height, 0, FO_TYPE_TRUETYPE);
    HGLYPH hg = KvEngGlyphOf(u'O');
    GLYPHDATA* pgd = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(f, FO_PATHOBJ, 1, &hg, (PVOID*)&pgd), 1u);
    std::vector<std::vector<PT>> outline;
    PT cur = {0, 0};
    PATHOBJ_vEnumStart(pgd->gdf.ppo);
    BOOL more;
    do {
        PATHDATA pd;
        more = PATHOBJ_bEnum(pgd->gdf.ppo, &pd);
        auto at = [&](ULONG i) { return PT{x0 + pd.pptfx[i].x / 16.0, y0 + pd.pptfx[i].y / 16.0}; };
        ULONG i = 0;
        if (pd.flags & PD_BEGINSUBPATH) {
            outline.emplace_back();
            cur = at(0);
            outline.back().push_back(cur);
            i = 1;
        }
        for (; i < pd.count; i += (pd.flags & PD_BEZIERS) ? 3 : 1) {
            if (!(pd.flags & PD_BEZIERS)) {
                cur = at(i);
                outline.back().push_back(cur);
                continue;
            }
            PT b[4] = {cur, at(i), at(i + 1), at(i + 2)};
            for (int k = 1; k <= 200; k++) {
                double t = k / 200.0, u = 1 - t;
                outline.back().push_back(
                    PT{u * u * u * b[0].x + 3 * u * u * t * b[1].x + 3 * u * t * t * b[2].x + t * t * t * b[3].x,
                       u * u * u * b[0].y + 3 * u * u * t * b[1].y + 3 * u * t * t * b[2].y + t * t * t * b[3].y});
            }
            cur = b[3];
        }
    } while (more);
    ASSERT_EQ(outline.size(), 2u);

    // every point hp2xx drew lies within a dot of the outline, and the outline within a dot of the drawing
    double worstDrawn = 0, worstOutline = 0;
    for (const auto& l : drawn)
        for (const PT& p : l) worstDrawn = std::max(worstDrawn, Nearest(p, outline));
    for (const auto& l : outline)
        for (const PT& p : l) worstOutline = std::max(worstOutline, Nearest(p, drawn));
    EXPECT_LE(worstDrawn, 1.0);
    EXPECT_LE(worstOutline, 1.0);
}

TEST(TextDbcsPeer, JisCodesAgreeWithPythonsShiftJisAndEucJp)
{
    if (!Present("python3")) GTEST_SKIP() << "python3 is not installed";
    // shift_jis, not cp932: the vendor's own mappings differ for some codes
    const char* script = "python3 -c \""
                         "import sys\n"
                         "for hi in list(range(0x81,0xA0))+list(range(0xE0,0xFD)):\n"
                         "  for lo in range(0x40,0xFD):\n"
                         "    b=bytes([hi,lo])\n"
                         "    try: e=b.decode('shift_jis').encode('euc_jp')\n"
                         "    except Exception: continue\n"
                         "    if len(e)==2: print('%04X %04X'%(hi*256+lo,e[0]*256+e[1]))\n"
                         "\"";
    FILE* p = popen(script, "r");
    ASSERT_NE(p, nullptr);
    unsigned sjis, euc;
    int n = 0, wrong = 0;
    while (std::fscanf(p, "%x %x", &sjis, &euc) == 2) {
        n++;
        if (_mbcjmstojis(sjis) != euc - 0x8080 && wrong++ < 10)
            ADD_FAILURE() << std::hex << sjis << " gives " << _mbcjmstojis(sjis) << ", EUC-JP " << euc;
    }
    pclose(p);
    EXPECT_EQ(n, 6879);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
