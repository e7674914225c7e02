// The text entry: which pass draws text, the plot window of a clip (widened
// for italics, lowered on families 7, 10, 16, moved by the origin offset),
// TrueType outlines stroked and filled in each form with their pen width and
// merging, the device font where an outline fails, and calls that draw
// nothing.
#include "platform/nt/lasterror.h"
#include "tests/render/text_fixture.h"

namespace {

const int kRowNative = 0;  // family 0
const int kRowHpgl = 1;    // family 4
const int kRowPjl7 = 33;   // family 7
const int kRowPjl10 = 41;  // family 10
const int kRowPrintCut = 53;

class TextEntry : public TextTest {};

TEST_F(TextEntry, ThePassFilterChoosesVectorOrRasterText)
{
    struct {
        int row;
        ULONG flags;
        ULONG pass;
        WORD outputMode;
        bool vector;     // labels go out
        bool rasterMet;  // the text is left to the raster pass
    } cases[] = {
        {kRowNative, 0, FS_VECTORPASS, 0, true, false},
        {kRowNative, OF_VectorRaster, FS_VECTORPASS, 0, true, false},
        {kRowNative, OF_VectorRaster, FS_RASTERPASS, 0, false, false},
        {kRowNative, OF_VectorRaster | OF_TrueTypeRaster, FS_VECTORPASS, 0, false, true},
        {kRowNative, OF_VectorRaster | OF_TrueTypeRaster, FS_RASTERPASS, 0, false, true},
        {kRowNative, OF_RasterVector, FS_RASTERPASS, 0, false, false},
        {kRowNative, OF_RasterVector, FS_VECTORPASS, 0, false, false},
        {kRowNative, OF_RasterVector | OF_TrueTypeRaster, FS_RASTERPASS, 0, false, true},
        {kRowNative, OF_RasterVector | OF_TrueTypeRaster, FS_VECTORPASS, 0, false, false},
        {kRowNative, OF_Raster, FS_RASTERPASS, 0, false, true},
        {kRowPrintCut, 0, FS_RASTERPASS, 2, false, false},  // cut only
        {kRowPrintCut, 0, FS_VECTORPASS, 0, true, false},
    };
    for (const auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        s.flagsSet = c.flags;
        Setup(s);
        pdev->dm.dmExtra.OutputMode = c.outputMode;
        FONTOBJ* f = Font(100);
        pdev->flState |= c.pass;
        EXPECT_TRUE(Text(f, u"H", 100, 200));
        std::string out = Out();
        bool labels = out.find("LBH") != std::string::npos || out.find("PH") != std::string::npos;
        EXPECT_EQ(labels, c.vector) << c.row << " flags " << std::hex << c.flags << " pass " << c.pass;
        EXPECT_EQ((pdev->flState & FS_RASTERMET) != 0, c.rasterMet)
            << c.row << " flags " << std::hex << c.flags << " pass " << c.pass;
    }
}

TEST_F(TextEntry, AClipBecomesAPlotWindowForTheText)
{
    struct {
        int row;
        ULONG flags;
        BOOL italic;
        LONG offsetX, offsetY;  // OffsetPoint, 0.1 mm
        const char* window;     // nullptr: none
    } cases[] = {
        // HP-GL/2 windows text only when a TrueType bit is set
        {kRowHpgl, OF_Clipping, FALSE, 0, 0, nullptr},
        {kRowHpgl, OF_Clipping | OF_TrueTypeOutline, FALSE, 0, 0, "IW100,1900,300,2000;"},
        // italics: right edge + 0.21 of the height; families 7, 10, 16: 11 % lower
        {kRowHpgl, OF_Clipping | OF_TrueTypeOutline, TRUE, 0, 0, "IW100,1900,321,2000;"},
        {kRowPjl7, OF_Clipping | OF_TrueTypeOutline, TRUE, 0, 0, "IW100,1889,321,2000;"},
        // the origin offset moves it right and up (0.1 mm at 254 dpi: a dot each)
        {kRowHpgl, OF_Clipping | OF_TrueTypeOutline | OF_OriginOffset, FALSE, 30, 20, "IW130,1920,330,2020;"},
        {kRowHpgl, OF_TrueTypeOutline, FALSE, 0, 0, nullptr},  // Clipping clear
    };
    for (const auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        s.flagsSet = c.flags;
        Setup(s);
        pdev->ptlOriginOffset = POINTL{c.offsetX, c.offsetY};
        FONTOBJ* f = Font(100, 0, FO_TYPE_DEVICE, nullptr, ANSI_CHARSET, c.italic);
        Prime(f);
        RECTL r = {100, 100, 300, 200};
        KVENG_CLIP* pclip = KvEngCreateClip(&r, 1);
        EXPECT_TRUE(Text(f, u"H", 150, 150, &pclip->co));
        KvEngReleaseClip(pclip);
        std::string out = Out();
        if (!c.window) {
            EXPECT_EQ(out.find("IW"), std::string::npos) << c.row << " " << Show(out);
            continue;
        }
        EXPECT_EQ(out.rfind(c.window, 0), 0u) << c.row << " " << Show(out);
        // the whole page again after the text
        const std::string reset = "IW0,0,2970,2100;";
        ASSERT_GE(out.size(), reset.size());
        EXPECT_BYTES(out.substr(out.size() - reset.size()), reset);
    }
}

TEST_F(TextEntry, TrueTypeOutlinesStrokedAndFilledInEachForm)
{
    // "I" is the rectangle 10-20 by 0-70 dots above its origin
    struct {
        int row;
        ULONG flags;
        std::string expect;
    } cases[] = {
        {kRowNative, OF_TrueTypeOutline,
         "M110,1900,D110,1970,\x03"
         "D120,1970,\x03"
         "D120,1900,\x03"
         "D110,1900,\x03"},
        {kRowNative, OF_TrueTypeFilled,
         "%30,M110,1900,D110,1970,\x03"
         "D120,1970,\x03"
         "D120,1900,\x03"
         "D110,1900,\x03%32,%43,2.5,0,"},
        {kRowHpgl, OF_TrueTypeOutline, "PU110,1900;PD110,1970;PD120,1970;PD120,1900;PD110,1900;"},
        {kRowHpgl, OF_TrueTypeFilled, "PU110,1900;PM0;PD110,1970;PD120,1970;PD120,1900;PD110,1900;PM2;FT;FP;"},
    };
    for (const auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        s.flagsSet = c.flags;
        Setup(s);
        FONTOBJ* f = Font(100, 0, FO_TYPE_TRUETYPE);
        Prime(f);
        ASSERT_TRUE(Text(f, u"I", 100, 200));
        EXPECT_BYTES(Out(), c.expect) << c.row << " " << std::hex << c.flags;
        EXPECT_EQ(pdev->cgs.lWidth, c.flags & OF_TrueTypeFilled ? 8 : 10);
        EXPECT_EQ(pdev->cgs.flDraw & (FLDRAW_TRUETYPE | CGS_FLDRAW_AREA_OPEN), 0u);
    }

    // "O": two figures of four curves each; one polygon of two sub-polygons when filled
    struct {
        int row;
        ULONG flags;
    } forms[] = {{kRowNative, 0}, {kRowHpgl, 0}, {kRowNative, OF_Binary}};
    for (const auto& form : forms) {
        for (ULONG tt : {OF_TrueTypeOutline, OF_TrueTypeFilled}) {
            VecSpec s;
            s.row = form.row;
            s.flagsSet = form.flags | tt;
            Setup(s);
            FONTOBJ* f = Font(100, 0, FO_TYPE_TRUETYPE);
            Prime(f);
            ASSERT_TRUE(Text(f, u"O", 100, 200));
            std::string out = Out();
            bool filled = tt == OF_TrueTypeFilled;
            SCOPED_TRACE(testing::Message() << form.row << " " << std::hex << s.flagsSet << " " << Show(out));
            if (form.flags & OF_Binary) {
                std::vector<BinOp> ops;
                std::string err;
                ASSERT_TRUE(DecodeBinary(out, &ops, &err)) << err;
                int kinds[3] = {0, 0, 0}, draws = 0;
                for (const BinOp& o : ops) {
                    if (o.op == 0x6F && o.v[0] >= 0x30 && o.v[0] <= 0x32) kinds[o.v[0] - 0x30]++;
                    draws += o.op == 0x20;
                }
                EXPECT_EQ(kinds[0], filled ? 1 : 0);
                EXPECT_EQ(kinds[1], filled ? 1 : 0);
                EXPECT_EQ(kinds[2], filled ? 1 : 0);
                EXPECT_GT(draws, 16);  // the curves were flattened into draws
            } else if (form.row == kRowHpgl) {
                EXPECT_EQ(Count(out, "PM0;"), filled ? 1u : 0u);
                EXPECT_EQ(Count(out, "PM1;"), filled ? 1u : 0u);
                EXPECT_EQ(Count(out, "PM2;FT;FP;"), filled ? 1u : 0u);
                EXPECT_EQ(Count(out, "PU"), 2u);
                EXPECT_GT(Count(out, "PD"), 16u);
            } else {
                EXPECT_EQ(Count(out, "BZ1,"), 8u);  // the text form keeps its curve command
                EXPECT_EQ(Count(out, "%30,"), filled ? 1u : 0u);
                EXPECT_EQ(Count(out, "%31,"), filled ? 1u : 0u);
                EXPECT_EQ(Count(out, "%43,"), filled ? 1u : 0u);
            }
        }
    }
}

TEST_F(TextEntry, FilledOutlinesMergeOnFamilies10And16)
{
    VecSpec s;
    s.row = kRowPjl10;
    s.flagsSet = OF_TrueTypeFilled;
    Setup(s);
    FONTOBJ* f = Font(100, 0, FO_TYPE_TRUETYPE);
    Prime(f);
    ASSERT_TRUE(Text(f, u"I", 100, 200, nullptr, 0, 0x0909));  // mask pen
    std::string out = Out();
    EXPECT_EQ(out.rfind("TR1;", 0), 0u) << Show(out);
    EXPECT_EQ(out.substr(out.size() - 4), "TR0;");
    ClearOut();
    ASSERT_TRUE(Text(f, u"I", 100, 200));
    out = Out();
    EXPECT_EQ(out.find("TR1;"), std::string::npos) << Show(out);
}

TEST_F(TextEntry, AGlyphWithoutAnOutlineGoesOutInTheDeviceFont)
{
    VecSpec s;
    s.row = kRowHpgl;
    s.flagsSet = OF_TrueTypeOutline;
    Setup(s);
    FONTOBJ* f = Font(100, 0, FO_TYPE_TRUETYPE);
    Prime(f);
    KvEngTextFailGlyph(FO_PATHOBJ, u'O');
    ASSERT_TRUE(Text(f, u"IO", 100, 200));
    EXPECT_BYTES(Out(), "PU110,1900;PD110,1970;PD120,1970;PD120,1900;PD110,1900;"
                        "PU130,1900;SI0.7,0.64;LBO\x03");
    // a font that is not TrueType keeps to the device font whatever the settings
    ClearOut();
    FONTOBJ* d = Font(100, 0, FO_TYPE_RASTER);
    ASSERT_TRUE(Text(d, u"I", 100, 200));
    std::string out = Out();
    EXPECT_NE(out.find("LBI\x03"), std::string::npos) << Show(out);
    EXPECT_EQ(out.find("PD"), std::string::npos) << Show(out);
}

TEST_F(TextEntry, CallsThatDrawNothing)
{
    VecSpec s;
    s.row = kRowHpgl;
    Setup(s);
    FONTOBJ* f = Font(100);
    Prime(f);
    STROBJ* pstro = KvEngCreateString((KVENG_FONT*)f, u"H", 1, 100, 200);
    EngSetLastError(0);
    EXPECT_FALSE(DrvTextOut(&so, nullptr, f, nullptr, nullptr, nullptr, Solid(0), nullptr, nullptr, MIX_COPYPEN));
    EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(DrvTextOut(&so, pstro, nullptr, nullptr, nullptr, nullptr, Solid(0), nullptr, nullptr, MIX_COPYPEN));
    SURFOBJ bad{};
    EXPECT_FALSE(DrvTextOut(&bad, pstro, f, nullptr, nullptr, nullptr, Solid(0), nullptr, nullptr, MIX_COPYPEN));
    // without a foreground brush, or with its pen switched off, nothing is drawn and the call succeeds
    EXPECT_TRUE(DrvTextOut(&so, pstro, f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, MIX_COPYPEN));
    pdev->dm.dmExtra.Pens[0].PenNumber |= PEN_OFF;
    EXPECT_TRUE(Text(f, u"H", 100, 200));
    EXPECT_BYTES(Out(), "");
    // after an output failure nothing is drawn and the call fails
    pdev->dm.dmExtra.Pens[0].PenNumber &= ~PEN_OFF;
    pdev->flState |= FS_OUTPUTFAILED;
    EXPECT_FALSE(Text(f, u"H", 100, 200));
    KvEngDeleteString(pstro);
}

TEST_F(TextEntry, TheCurrentPointIsUnknownAfterText)
{
    VecSpec s;
    s.row = kRowNative;
    Setup(s);
    FONTOBJ* f = Font(100);
    Prime(f);
    ASSERT_TRUE(Text(f, u"H", 100, 200));
    EXPECT_EQ(pdev->cgs.ptlCur.x, CGS_UNKNOWN_POS);
    ClearOut();
    // a line from the label's own position needs its move
    Stroke(Path({{100, 200}, {200, 200}}));
    EXPECT_EQ(Out().rfind("M100,1900,", 0), 0u);
}

}  // namespace
