// Whole jobs through the page flow for one model of every family and form:
// the first drawing call sends the header, the stroke selects its pen and
// writes one move and one draw, and the page end and job end follow. The
// expected streams were worked out by hand from the settings of each case.
#include <cstdio>

#include "tests/render/vector_fixture.h"

namespace {

struct JobCase {
    const char* name;
    int row;
    ULONG flagsSet;
    const char* expect;
    size_t len;  // bytes of expect (the binary stream holds NUL bytes)
};

#define TEXT(s) s, sizeof(s) - 1

// The common HP-GL/2 set-up of a 2970 x 2100 (0.1 mm) landscape page at 254 dpi.
#define SETUP_A "PS11880,8400;RO0;IP0,0,11880,8400;SC0,2970,0,2100;IW0,0,2970,2100;CR0,255,0,255,0,255;WU0;PA0,0;LT;"
#define SETUP_B "SS;LM0;"
#define SETUP_C "MC0;TR0;FT;LA1,4,2,4;"
#define SETUP(sd, ad) SETUP_A sd SETUP_B ad SETUP_C
#define SD11 "SD1,11,6,9999;"
#define SD0 "SD1,0,6,9999;"
#define AD1611 "AD1,1611,2,0,6,9999,7,48;"
#define AD1643 "AD1,1643,2,0,6,9999,7,48;"
// The stroke in HP-GL/2: solid line type, pen 1 of 0.3 mm in black, one move and one draw.
#define HPGL2_STROKE "LT;PW0.3,1;PC1,0,0,0;SP1;PU100,1900;PD300,1700;"
#define UEL "\x1B%-12345X"
#define QM_BLOCK                                                                                                       \
    "\x1B"                                                                                                             \
    "Eqm,5698,6,0;qm,5698,12,4;qm,5698,25,2;qm,5698,5,0;qm,5698,13,0;qm,5698,15,0;qm,5698,21,1;qm,5698,198,0;"         \
    "qm,5698,23,0;qm,5698,24,1;qm,5698,16,0;BPINPS;"
#define PJL10                                                                                                          \
    UEL "@PJL ENTER PATH CHANGE=ROLLPAPER\nPG;@PJL SET CUT TYPE=NOCUT\nPG;@PJL SET PEN TABLE SELECT=SOFTWARE\nPG;"     \
        "@PJL SET PLOT MODE=NORMAL\n@PJL SET COLOR/MONO SELECT=COLOR\n@PJL SET MEDIA TYPE=PLAIN\n"                     \
        "@PJL SET PRINT AREA=MINIMUM\n@PJL SET DRYING TIME=OFF\n\x1B%0BBP4,1IN"
// Native plotter page: header, window of the whole page, solid line type, pen 1 with its speed, move and draw.
#define NATIVE_PEN(h) "A,$60," h "L0,&100,100,100,\\0,0,Z2970,2100,L0,J1,!0,1,\x03M100,1900,D300,1700,\x03&1,1,1,"
#define PENLESS_PAGE                                                                                                   \
    "F0,\x03NP0,0,1,1,ZP2970,2100,M0,0,$60,&10000,10000,10000,\\0,0,Z2970,2100,L0,J1,M100,1900,D300,1700,\x03&1,1,1,"
#define PSET_START "%PSET PLOT DATA=START\x03%PSET PLOT MODE=FINE\x03%PSET PRINT AREA=NORMAL\x03%PSET CUT TYPE=OFF\x03"

const JobCase kJobs[] = {
    {"pen plotter family 0", 0, 0, TEXT(NATIVE_PEN("H,") "J0,H,")},
    {"pen plotter family 17", 7, 0, TEXT(NATIVE_PEN("H,") "J0,H,")},
    {"cutting plotter family 1", 9, 0, TEXT(NATIVE_PEN("") "M0,0,")},
    {"1/5080 inch family 5", 26, 0,
     TEXT("A,$60,H,L0,&100,100,100,\\0,0,Z59400,42000,L0,J1,!0,1,\x03M2000,38000,D6000,34000,\x03&1,1,1,")},
    {"penless family 2 text", 18, 0, TEXT("=\x03\x03" PENLESS_PAGE)},
    {"penless family 3 text", 17, 0, TEXT("=\x03\x03" PENLESS_PAGE)},
    {"penless family 21", 59, 0, TEXT("=\x03\x03" PSET_START PENLESS_PAGE "%PSET PLOT DATA=END\x03")},
    {"penless family 22", 60, 0, TEXT("=\x03\x03" PSET_START PENLESS_PAGE "%PSET PLOT DATA=END\x03")},
    // Binary: page layout (Lay 0, Cut 0, Fix 1, 1, w 2970, h 2100) and move to the origin, the window, solid line
    // type, pen 1, move (100, 1900) with 1 + 2 bytes, draw (300, 1700) with 2 + 2 bytes.
    {"penless family 2 binary", 19, 0,
     TEXT("\x0B\x00\x00\x01\x01\x00\x0B\x9A\x00\x08\x34\x40"
          "\x09\x00\x00\x00\x00\x00\x00\x0A\x00\x0B\x9A\x00\x08\x34"
          "\x05\x00\x07\x01\x46\x64\x07\x6C\x2A\x01\x2C\x06\xA4")},
    {"HP-GL/2 family 4", 1, 0, TEXT(QM_BLOCK SETUP(SD11, AD1611) HPGL2_STROKE "PUSP0PG;")},
    {"HP-GL/2 family 9", 23, 0, TEXT(QM_BLOCK SETUP(SD11, AD1611) HPGL2_STROKE "PUSP0PG;")},
    {"HP-GL/2 family 6", 31, 0, TEXT(HPGL2_STROKE "PG;")},
    {"HP-GL/2 family 7", 33, 0,
     TEXT(UEL "@PJL SET PLOT MODE=NORMAL\n@PJL SET PLOT AREA=NORMAL\n@PJL ENTER LANGUAGE=HPGL2\n\x1B%0BBP4,1IN" SETUP(
         SD11, AD1643) HPGL2_STROKE "PUSP0PG;")},
    {"HP-GL/2 family 10", 41, 0, TEXT(PJL10 SETUP(SD11, AD1643) HPGL2_STROKE "PUSP0PG;")},
    {"HP-GL/2 family 16", 45, 0, TEXT(PJL10 SETUP(SD0, AD1643) HPGL2_STROKE "PUSP0PG;")},
    {"HP-GL/2 family 15", 44, 0,
     TEXT(UEL "@PJL JOB\n@PJL SET MARGINS=NORMAL\n@PJL SET RENDERMODE=COLOR\n@PJL SET PRINTAREA=INKEDAREA\n" UEL
              "@PJL ENTER LANGUAGE=HPGL2\n\x1B%0BBP4,1IN" SETUP(SD11, AD1611) HPGL2_STROKE "PUSP0PG;" UEL
                                                                                           "@PJL EOJ\n")},
    {"HP-GL/2 family 19 cut pass", 53, 0,
     TEXT(UEL "@PJL SET PandC MODE = CUT\n@PJL SET CUT USER = 1\n@PJL SET DOTTED LINE = 0\n\x1B%0BBP4,1IN" SETUP(
         SD11, AD1611) HPGL2_STROKE "PUSP0PG;" UEL "@PJL SET EXPAND_SPACE = NORMAL\n@PJL SET PandC MODE = P&C_END\n")},
    {"HP-GL/2 family 20 cut pass", 56, 0,
     TEXT("\x1B"
          "E\x1B%0Bqm,5698,2000,1;qm,5698,13,0;qm,5698,2001,1;qm,5698,2002,0;qm,5698,16,0;qm,5698,24,0;BPINPS;" SETUP(
              SD11, AD1611) HPGL2_STROKE "PUSP0PG;qm,5698,2000,3;")},
    {"HP-GL/2 family 2", 25, 0, TEXT("PUSP0AF;NP0,0,1,1,ZP2970,2100,BPINPS;" SETUP(SD0, AD1611) HPGL2_STROKE)},
};

class VecJobTest : public VecTest {
protected:
    // StartDoc, one page with one black stroke from (100, 200) to (300, 400), EndDoc.
    std::string OnePageJob()
    {
        EXPECT_TRUE(DrvStartDoc(&so, nullptr, 1));
        EXPECT_TRUE(DrvStartPage(&so));
        EXPECT_TRUE(Stroke(Path({{100, 200}, {300, 400}})));
        EXPECT_TRUE(DrvSendPage(&so));
        EXPECT_TRUE(DrvEndDoc(&so, 0));
        return Out();
    }
};

TEST_F(VecJobTest, EveryFamilyAndFormWritesItsStream)
{
    for (const JobCase& c : kJobs) {
        SCOPED_TRACE(c.name);
        VecSpec s;
        s.row = c.row;
        s.flagsSet = c.flagsSet;
        Setup(s);
        EXPECT_BYTES(OnePageJob(), std::string(c.expect, c.len));
        KvSpoolerSinkClear(UnitPrinter());
    }
}

TEST_F(VecJobTest, BinaryJobDecodesIntoItsCommands)
{
    VecSpec s;
    s.row = 19;
    s.copies = 3;
    s.flagsSet = OF_Feed;
    Setup(s);
    std::string out = OnePageJob();
    std::vector<BinOp> ops;
    std::string err;
    ASSERT_TRUE(DecodeBinary(out, &ops, &err)) << err << " in " << Show(out);
    // Three copies: a feed and the copy count before the first page layout; copies back to 1 at the end.
    EXPECT_EQ(BinaryListing(ops),
              "FEED\nCOPIES3\nPAGE0,0,1,1,2970,2100\nM0,0\nWLO0,0\nWHI2970,2100\nLT0\nPEN1\nM100,1900\nD300,1700\n"
              "FEED\nCOPIES1\n");
}

TEST_F(VecJobTest, EveryBinaryModelsJobDecodesCleanly)
{
    int models = 0;
    for (int row = 0; row < KV_MODEL_COUNT; row++) {
        if (DeviceInfo[row].BinaryClass == 0) continue;
        models++;
        SCOPED_TRACE(row);
        VecSpec s;
        s.row = row;
        s.copies = 2;
        s.flagsSet = OF_Binary | OF_Feed | OF_Clipping;
        s.flagsClear = OF_RASTER_MODES | OF_HPGL2;
        Setup(s);
        DrvStartDoc(&so, nullptr, 1);
        for (int page = 0; page < 2; page++) {
            DrvStartPage(&so);
            Stroke(Path({{100, 200}, {300, 400}, {-50, 70000}}));
            RECTL clipRect = {0, 0, 250, 250};
            KVENG_CLIP* clip = KvEngCreateClip(&clipRect, 1);
            Stroke(Path({{10, 10}, {400, 10}}), 0, &clip->co);
            KvEngReleaseClip(clip);
            DrvFillPath(&so, Path({{500, 500}, {600, 500}, {600, 600}}, true), nullptr, Solid(0), nullptr, 0x0D0D,
                        FP_WINDINGMODE);
            DrvSendPage(&so);
        }
        DrvEndDoc(&so, 0);
        std::string out = Out();
        std::vector<BinOp> ops;
        std::string err;
        ASSERT_TRUE(DecodeBinary(out, &ops, &err)) << err << " in " << Show(out);
        std::string listing = BinaryListing(ops);
        // Both pages, their page ends, the clip region (outer frame, window frame) and clipping off,
        // copies back to 1 at the end.
        EXPECT_EQ(Count(listing, "PAGE"), 2u) << listing;
        EXPECT_NE(listing.find("D-50,-67900\n"), std::string::npos) << listing;
        EXPECT_EQ(Count(listing, "OP127 -1 -1 2971 -1 2971 2101 -1 2101 -1 -1\nOP127 -1 2101 251 2101 251 1849 -1 "
                                 "1849 -1 2101\n"),
                  2u)
            << listing;
        EXPECT_EQ(Count(listing, "OP127\n"), 2u) << listing;
        ULONG family = DeviceInfo[row].DeviceFamily;
        const std::string end =
            family == 21 || family == 22 ? "FEED\nCOPIES1\n%PSET PLOT DATA=END\n" : "FEED\nCOPIES1\n";
        EXPECT_EQ(listing.substr(listing.size() - end.size()), end) << listing;
    }
    EXPECT_GE(models, 10);
}

TEST_F(VecJobTest, SecondPageGetsItsHeaderAtThePageStart)
{
    VecSpec s;
    s.row = 0;
    Setup(s);
    DrvStartDoc(&so, nullptr, 1);
    for (int page = 0; page < 2; page++) {
        DrvStartPage(&so);
        Stroke(Path({{100, 200}, {300, 400}}));
        DrvSendPage(&so);
    }
    DrvEndDoc(&so, 0);
    // Page 2 repeats the header, the window (forced out again), the line type, pen and speed.
    const char page[] = "A,$60,H,L0,&100,100,100,\\0,0,Z2970,2100,L0,J1,!0,1,\x03M100,1900,D300,1700,\x03";
    EXPECT_BYTES(Out(), std::string(page) + page + "&1,1,1,J0,H,");
}

TEST_F(VecJobTest, EmptyJobStillGetsHeaderAndEnd)
{
    struct {
        int row;
        const char* expect;
    } cases[] = {
        {0, "A,$60,H,L0,&100,100,100,\\0,0,Z2970,2100,&1,1,1,J0,H,"},
        {59,
         "=\x03\x03" PSET_START
         "F0,\x03NP0,0,1,1,ZP2970,2100,M0,0,$60,&10000,10000,10000,\\0,0,Z2970,2100,&1,1,1,%PSET PLOT DATA=END\x03"},
        {31, "PG;"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.row);
        VecSpec s;
        s.row = c.row;
        Setup(s);
        DrvStartDoc(&so, nullptr, 1);
        DrvEndDoc(&so, 0);
        EXPECT_BYTES(Out(), c.expect);
        KvSpoolerSinkClear(UnitPrinter());
    }
}

TEST_F(VecJobTest, ShortWriteLeavesAPrefixAndNothingAfter)
{
    // Three strokes with a spooler write after each of the first two; with the second write cut to k bytes
    // the device gets the first write and k bytes of the second, and nothing after them.
    auto run = [&](const VecSpec& s, ULONG shortAt, DWORD k, size_t* pFirst) {
        Setup(s);
        KvSpoolerSinkClear(UnitPrinter());
        if (shortAt) KvSpoolerShortWriteAt(shortAt, k);
        DrvStartDoc(&so, nullptr, 1);
        DrvStartPage(&so);
        Stroke(Path({{100, 200}, {300, 400}}));
        psflush(pdev);
        *pFirst = SinkBytes(UnitPrinter()).size();
        Stroke(Path({{300, 400}, {500, 600}}));
        psflush(pdev);
        BOOL third = Stroke(Path({{500, 600}, {700, 800}}));
        DrvSendPage(&so);
        DrvEndDoc(&so, 0);
        std::string out = Out();
        if (shortAt) {
            EXPECT_FALSE(third);
        }
        KvSpoolerShortWriteAt(0, 0);
        return out;
    };
    for (int row : {0, 19, 1}) {
        SCOPED_TRACE(row);
        VecSpec s;
        s.row = row;
        size_t first = 0, firstShort = 0;
        std::string full = run(s, 0, 0, &first);
        for (DWORD k : {1u, 3u}) {
            std::string cut = run(s, 2, k, &firstShort);
            EXPECT_TRUE(pdev->flState & FS_OUTPUTFAILED);
            EXPECT_EQ(firstShort, first);
            EXPECT_BYTES(cut, full.substr(0, first + k));
        }
    }
}

}  // namespace
