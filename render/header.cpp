// The job and page header: the native page commands (scale, rotation, origin,
// window) around the penless page set-up, the HP-GL/2 job blocks of every
// family (PJL lines, maker settings) with the common HP-GL/2 set-up, the
// long-plot continuation pages, the paper source and the print-mode block of
// a print setting file; at the end of every header the command caches reset.
#include "render/header.h"

#include <cstring>

#include "lib/pathpolicy.h"
#include "platform/nt/modules.h"
#include "render/cgs.h"
#include "render/cmdform.h"
#include "render/lines.h"
#include "render/output.h"
#include "render/pageend.h"
#include "render/pdev.h"
#include "render/pdevheap.h"
#include "render/pens.h"

#define UEL "\x1B%-12345X"   // universal exit language
#define ESC_HPGL2 "\x1B%0B"  // enter HP-GL/2 from PJL
#define ESC_RESET                                                                                                      \
    "\x1B"                                                                                                             \
    "E"                              // printer reset
#define MARKER_COLOR 0xFEFEFEu       // colour of the long-plot marker dot
#define MARKER_WIDTH 8               // its width, 0.01 mm
#define PAGE_LENGTH_LONGPLOT 160000  // paper extent written for long plots, 0.1 mm
#define SOURCE_NONE_FEED SOURCE_PLOTTER
#define OP_PAGE_LAYOUT 0x0B         // binary page layout
#define OP_COPIES 0x0C              // binary copy count
#define OP_MOVE_ORIGIN 0x40         // binary move to (0, 0)
#define PL_BINARY_SIZE_BYTES 3      // bytes of the binary page width and length
#define SOLVANE_DRYTIME_AT 22       // binary print-mode bytes that carry DryTime
#define DIRECTION_UNSET 0x7FFFFFFF  // text caches after a later page header: nothing known
#define PLOT_NAME_MAX 7             // characters of a plot-mode name

// A text chosen by a setting value, with the text for every other value last.
struct VALUETEXT {
    LONG value;
    const char* text;
};
#define VT_OTHERWISE (-1)

// The text of value in table (ended by its VT_OTHERWISE row, whose text may be null).
static const char* TextOf(const VALUETEXT* table, LONG value)
{
    for (; table->value != VT_OTHERWISE; table++)
        if (table->value == value) return table->text;
    return table->text;
}

static const VALUETEXT PlotMode7[] = {{0, "@PJL SET PLOT MODE=DRAFT\n"},
                                      {2, "@PJL SET PLOT MODE=ENHANCED\n"},
                                      {3, "@PJL SET PLOT MODE=HI-RESOLUTION\n"},
                                      {4, nullptr},
                                      {VT_OTHERWISE, "@PJL SET PLOT MODE=NORMAL\n"}};
static const VALUETEXT PlotMode10[] = {{0, "@PJL SET PLOT MODE=DRAFT\n"},
                                       {2, "@PJL SET PLOT MODE=ENHANCED\n"},
                                       {3, "@PJL SET PLOT MODE=HIRESO\n"},
                                       {4, nullptr},
                                       {VT_OTHERWISE, "@PJL SET PLOT MODE=NORMAL\n"}};
static const VALUETEXT PlotMode19[] = {{0, "@PJL SET PLOT MODE = DRAFT"},
                                       {2, "@PJL SET PLOT MODE = ENHANCED"},
                                       {3, "@PJL SET PLOT MODE = HIRESO"},
                                       {4, nullptr},
                                       {VT_OTHERWISE, "@PJL SET PLOT MODE = NORMAL"}};
static const VALUETEXT MediaType10[] = {{1, "@PJL SET MEDIA TYPE=COATED\n"},
                                        {2, "@PJL SET MEDIA TYPE=TRACING\n"},
                                        {3, "@PJL SET MEDIA TYPE=FILM\n"},
                                        {VT_OTHERWISE, "@PJL SET MEDIA TYPE=PLAIN\n"}};
static const VALUETEXT DryingTime10[] = {{1, "AUTO"},  {2, "30SEC"},  {3, "1MIN"},   {4, "2MIN"},
                                         {5, "5MIN"},  {6, "10MIN"},  {7, "20MIN"},  {8, "30MIN"},
                                         {9, "40MIN"}, {10, "50MIN"}, {11, "60MIN"}, {VT_OTHERWISE, "OFF"}};
static const VALUETEXT DryingTime19[] = {{2, "30SEC"},  {3, "1MIN"},   {4, "2MIN"},          {5, "5MIN"},
                                         {6, "10MIN"},  {7, "20MIN"},  {8, "30MIN"},         {9, "40MIN"},
                                         {10, "50MIN"}, {11, "60MIN"}, {VT_OTHERWISE, "OFF"}};
static const VALUETEXT FeedMode19[] = {{1, "@PJL SET FEED MODE = CUTTER_GUIDE\n"},
                                       {2, "@PJL SET FEED MODE = CUT\n"},
                                       {VT_OTHERWISE, "@PJL SET FEED MODE = OFF\n"}};
static const VALUETEXT Quality20[] = {{0, "qm,5698,25,1;"}, {1, "qm,5698,25,2;"}, {2, "qm,5698,25,5;"},
                                      {4, "qm,5698,25,8;"}, {5, nullptr},         {VT_OTHERWISE, "qm,5698,25,4;"}};
static const VALUETEXT QualityQm[] = {{0, "qm,5698,25,1;"}, {1, "qm,5698,25,2;"}, {2, "qm,5698,25,3;"},
                                      {3, "qm,5698,25,4;"}, {5, "qm,5698,25,0;"}, {VT_OTHERWISE, nullptr}};
static const VALUETEXT MethodQm[] = {{1, "qm,5698,5,2;"}, {2, "qm,5698,5,1;"}, {VT_OTHERWISE, "qm,5698,5,0;"}};
static const VALUETEXT SourceQm[] = {
    {SOURCE_TAKEUP, "qm,5698,21,2;"}, {SOURCE_CUT, "qm,5698,21,0;"}, {VT_OTHERWISE, "qm,5698,21,1;"}};
static const VALUETEXT CutType21[] = {
    {1, "SET CUT TYPE=ON"}, {2, "SET CUT TYPE=MD1"}, {VT_OTHERWISE, "SET CUT TYPE=OFF"}};
static const VALUETEXT PaperSourceNP[] = {
    {SOURCE_AUTO, "NP3,2,\x03"}, {SOURCE_AROLL, "NP3,0,\x03"}, {SOURCE_BROLL, "NP3,1,\x03"}, {VT_OTHERWISE, nullptr}};

static inline void Put(PDEV* pdev, const char* psz)
{
    if (psz) psputs(pdev, psz);
}

static inline BOOL HeaderSent(const PDEV* pdev) { return (pdev->flState & FS_HEADERSENT) != 0; }
static inline BOOL Landscape(const PDEV* pdev) { return pdev->dm.dmPublic.dmOrientation == DMORIENT_LANDSCAPE; }
static inline BOOL MarginWide(const DRIVEREXTRA* px) { return px->PaperMargin == 1 || px->PaperMargin == 2; }
static inline BOOL OnRoll(const DRIVEREXTRA* px) { return px->PaperSource != SOURCE_CUT; }

// Printable width and height in 0.1 mm.
static inline LONG PrintableWidth01(const PDEV* pdev) { return pdev->rclPrintable.right - pdev->rclPrintable.left; }
static inline LONG PrintableHeight01(const PDEV* pdev) { return pdev->rclPrintable.bottom - pdev->rclPrintable.top; }

// Raster resolution R with a usable value.
static inline LONG RasterDpiOf(const PDEV* pdev)
{
    if (pdev->RasterDpi > 0) return pdev->RasterDpi;
    return pdev->lResolution > 0 ? pdev->lResolution : 1;
}
static inline LONG ResolutionOf(const PDEV* pdev) { return pdev->lResolution > 0 ? pdev->lResolution : 1; }

// Forgets the window cache so that the next window command goes out.
static inline void ForgetWindow(PDEV* pdev)
{
    RECTL* w = &pdev->cgs.rclWindow;
    w->left = w->top = w->right = w->bottom = -1;
}

// init_cgs in place of a header (HP-GL/2 family 6, TIFF output): the style
// array copied on an earlier page goes back to the heap first, and the window
// cache is forgotten again so that the next window command goes out.
static void ResetGraphicState(PDEV* pdev)
{
    CGS* pcgs = &pdev->cgs;
    if (pcgs->laLast.pstyle && pdev->pHeap) HEAPFREE(pdev->pHeap, pcgs->laLast.pstyle);
    pcgs->laLast.pstyle = nullptr;
    init_cgs(pdev);
    ForgetWindow(pdev);
}

// A %P setting line: "%P" (binary 0x12 0x01), the text, the terminator.
static void PutPercentP(PDEV* pdev, const char* text)
{
    static const BYTE abBinary[2] = {0x12, 0x01};
    if (CommandForm(pdev) == CMDFORM_BINARY)
        pswrite(pdev, abBinary, 2);
    else
        psputs(pdev, "%P");
    psputs(pdev, text);
    ps_term(pdev, FALSE);
}

void ps_papersource(PDEV* pdev, LONG source) { Put(pdev, TextOf(PaperSourceNP, source)); }

// The print setting file's block of the job, copied with DryTime patched into its binary part.
void OutputSolvaneData(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG textSize = pdev->PrintModeTextSize, dataSize = pdev->PrintModeDataSize;
    if (textSize == 0 && dataSize == 0) return;
    if (!IsAllowedDataFile(px->IccProfileName, MAX_PATH)) return;
    WCHAR path[MAX_PATH];
    std::memcpy(path, px->IccProfileName, sizeof path);
    path[MAX_PATH - 1] = 0;
    HANDLE h = EngLoadModule(path);
    if (!h) return;
    ULONG cbFile = 0;
    const BYTE* pb = (const BYTE*)EngMapModule(h, &cbFile);
    if (pb) {
        uint64_t off = pdev->PrintModeOffset;
        // Every offset is checked again here: the file may have changed since it was read.
        if (off + textSize < cbFile) {
            pswrite(pdev, pb + off, textSize);
            uint64_t bin = off + textSize;
            if (bin + dataSize < cbFile) {
                const BYTE* pbData = pb + bin;
                if (dataSize > SOLVANE_DRYTIME_AT + 1) {
                    BYTE dry[2] = {(BYTE)(px->DryTime >> 8), (BYTE)px->DryTime};
                    pswrite(pdev, pbData, SOLVANE_DRYTIME_AT);
                    pswrite(pdev, dry, 2);
                    pswrite(pdev, pbData + SOLVANE_DRYTIME_AT + 2, dataSize - SOLVANE_DRYTIME_AT - 2);
                } else {
                    pswrite(pdev, pbData, dataSize);
                }
            }
        }
    }
    EngFreeModule(h);
}

// The long-plot marker dot: a short line of colour 0xFEFEFE along the page's lower edge.
static void PutMarkerDot(PDEV* pdev)
{
    ULONG color = MARKER_COLOR;
    ps_setrgbcolor(pdev, &color);
    pdev->cgs.lWidth = MARKER_WIDTH;
    ps_setnewpen(pdev);
    LONG W = PrintableWidthDots(pdev);
    psprintf(pdev, "PU%d,0;PD%d,0;", (int)W, (int)W);
}

// The registration-mark size "b,a" in millimetres with one decimal, exchanged as the page is turned.
static void PutRegistrationSize(PDEV* pdev)
{
    LONG a = PrintableWidth01(pdev), b = PrintableHeight01(pdev);
    SHORT rot = pdev->cgs.sRotation;
    BOOL turned = Landscape(pdev) ? (rot == 0 || rot == 180) : (rot == 90 || rot == 270);
    if (turned) {
        LONG t = a;
        a = b;
        b = t;
    }
    psputfix01(pdev, 2, b, a);
}

// Family 19: PJL with " = ", print or cut part by OutputMode and pass.
static void PutFamily19Block(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    BOOL longPlot = (px->OptionFlags & OF_LongPlot) != 0;
    BOOL vectorPass = (pdev->flState & FS_VECTORPASS) != 0;
    BOOL rasterPass = (pdev->flState & FS_RASTERPASS) != 0;
    LONG om = px->OutputMode;
    Put(pdev, UEL);
    if (om == 1)
        Put(pdev, "@PJL SET PandC MODE = PRINT\n");
    else if (om == 2)
        Put(pdev, "@PJL SET PandC MODE = CUT\n");
    else
        Put(pdev, vectorPass ? "@PJL SET PandC MODE = CUT\n" : "@PJL SET PandC MODE = P&C_START\n");

    if (om == 1 || (om == 0 && rasterPass)) {
        const char* mode = TextOf(PlotMode19, px->PrintQuality);
        if (mode) {
            char name[PLOT_NAME_MAX + 1];
            LONG n = 0;
            while (n < PLOT_NAME_MAX && pdev->PlotModeName[n] >= 0x20 && pdev->PlotModeName[n] <= 0x7E) {
                name[n] = pdev->PlotModeName[n];
                n++;
            }
            name[n] = 0;
            Put(pdev, mode);
            psprintf(pdev, ",%d,%d,%s,%s,%d\n", (int)RasterDpiOf(pdev), (int)pdev->PlotModePass,
                     pdev->PlotModeDirection ? "UNI" : "BI", name, (int)pdev->PlotModeValue);
        }
        if (OnRoll(px)) {
            if (om == 1 && longPlot) Put(pdev, "@PJL SET PAGE LENGTH = 30000\n");
            if (om == 1) {
                Put(pdev,
                    (px->SaveMedia == 0 && !longPlot) ? "@PJL SET SAVE MEDIA = OFF\n" : "@PJL SET SAVE MEDIA = ON\n");
            }
        }
        if (om == 1) {
            if (longPlot)
                Put(pdev, MarginWide(px) ? "@PJL SET EXPAND_SPACE = EXPAND_NO_SPACE\n"
                                         : "@PJL SET EXPAND_SPACE = NORMAL_NO_SPACE\n");
            else
                Put(pdev, MarginWide(px) ? "@PJL SET EXPAND_SPACE = EXPAND\n" : "@PJL SET EXPAND_SPACE = NORMAL\n");
        } else {
            Put(pdev, longPlot ? "@PJL SET EXPAND_SPACE = NORMAL_NO_SPACE\n" : "@PJL SET EXPAND_SPACE = NORMAL\n");
        }
        if (OnRoll(px)) {
            Put(pdev, "@PJL SET DRYING TIME = ");
            Put(pdev, TextOf(DryingTime19, px->DryingTime));
            Put(pdev, "\n");
            if (longPlot)
                Put(pdev, "@PJL SET FEED MODE = OFF\n");
            else if (om == 1)
                Put(pdev, TextOf(FeedMode19, px->CutterMode));
        }
        if (om == 1 && !longPlot && px->RegistrationMark) {
            Put(pdev, "@PJL SET REGISTRATION MARK = ");
            PutRegistrationSize(pdev);
            Put(pdev, "\n");
        }
    }
    if (om == 2 || (om == 0 && vectorPass)) {
        if (om == 2)
            Put(pdev, longPlot ? "@PJL SET EXPAND_SPACE = NORMAL_NO_SPACE\n" : "@PJL SET EXPAND_SPACE = NORMAL\n");
        psprintf(pdev, "@PJL SET CUT USER = %d\n", (int)px->CutUser);
        psprintf(pdev, "@PJL SET DOTTED LINE = %d\n", (int)px->DottedLine);
    }
    Put(pdev, ESC_HPGL2);
    Put(pdev, "BP4,1IN");
}

// Family 20: the maker's settings for the print or the cut part.
static void PutFamily20Block(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    BOOL longPlot = (px->OptionFlags & OF_LongPlot) != 0;
    BOOL vectorPass = (pdev->flState & FS_VECTORPASS) != 0;
    BOOL rasterPass = (pdev->flState & FS_RASTERPASS) != 0;
    LONG om = px->OutputMode;
    BOOL printPart = om == 1 || (om == 0 && rasterPass);
    BOOL cutPart = om == 2 || (om == 0 && vectorPass);
    if (!HeaderSent(pdev)) {
        Put(pdev, ESC_RESET);
        Put(pdev, ESC_HPGL2);
    }
    if (printPart)
        Put(pdev, "qm,5698,2000,2;");
    else if (cutPart)
        Put(pdev, "qm,5698,2000,1;");
    Put(pdev, MarginWide(px) ? "qm,5698,13,1;" : "qm,5698,13,0;");
    if (cutPart) {
        psprintf(pdev, "qm,5698,2001,%d;", (int)px->CutUser);
        if (om == 2 && !longPlot && px->AlignRegistrationMark) {
            Put(pdev, "qm,5698,2002,");
            PutRegistrationSize(pdev);
            Put(pdev, ";");
        } else {
            Put(pdev, "qm,5698,2002,0;");
        }
    }
    if (printPart) {
        Put(pdev, TextOf(Quality20, px->PrintQuality));
        if (px->PrintQuality != 5) {
            if (OnRoll(px)) psprintf(pdev, "qm,5698,6,%d;", (int)px->DryTime);
            if (om == 1 && !longPlot && px->RegistrationMark) {
                Put(pdev, "qm,5698,2002,");
                PutRegistrationSize(pdev);
                Put(pdev, ";");
            } else {
                Put(pdev, "qm,5698,2002,0;");
            }
        }
    }
    if (OnRoll(px)) {
        Put(pdev, ((px->OptionFlags & OF_PaperCut) && !longPlot) ? "qm,5698,16,1;" : "qm,5698,16,0;");
        Put(pdev, (px->SaveMedia == 0 && !longPlot) ? "qm,5698,24,0;" : "qm,5698,24,1;");
    }
    Put(pdev, "BPINPS;");
}

// Families 10 and 16: PJL lines, each followed by a page eject where the device wants one.
static void PutFamily10Block(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    BOOL mono = px->PrintMethod != 0;
    Put(pdev, UEL);
    Put(pdev,
        px->PaperSource == SOURCE_CUT ? "@PJL ENTER PATH CHANGE=CUTPAPER\n" : "@PJL ENTER PATH CHANGE=ROLLPAPER\n");
    Put(pdev, "PG;");
    if (OnRoll(px)) {
        if (px->OptionFlags & OF_CutLine)
            Put(pdev, "@PJL SET CUT TYPE=CUTLINE\n");
        else if (px->OptionFlags & OF_PaperCut)
            Put(pdev, "@PJL SET CUT TYPE=AUTOCUT\n");
        else
            Put(pdev, "@PJL SET CUT TYPE=NOCUT\n");
        Put(pdev, "PG;");
    }
    if (!(px->OptionFlags & OF_Raster) && mono) {
        Put(pdev, (px->OptionFlags & OF_LineShading) ? "@PJL SET LINE SHADING=YES\n" : "@PJL SET LINE SHADING=NO\n");
        Put(pdev, "PG;");
    }
    Put(pdev, "@PJL SET PEN TABLE SELECT=SOFTWARE\n");
    Put(pdev, "PG;");
    Put(pdev, TextOf(PlotMode10, px->PrintQuality));
    Put(pdev, mono ? "@PJL SET COLOR/MONO SELECT=MONO\n" : "@PJL SET COLOR/MONO SELECT=COLOR\n");
    Put(pdev, TextOf(MediaType10, px->Media_Type));
    Put(pdev, px->PaperMargin != 0 ? "@PJL SET PRINT AREA=NORMAL\n" : "@PJL SET PRINT AREA=MINIMUM\n");
    if (OnRoll(px)) {
        Put(pdev, "@PJL SET DRYING TIME=");
        Put(pdev, TextOf(DryingTime10, px->DryingTime));
        Put(pdev, "\n");
    }
    Put(pdev, ESC_HPGL2);
    Put(pdev, "BP4,1IN");
}

// The maker's settings of families 4, 9 and the other HP-GL/2 families.
static void PutQmBlock(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    Put(pdev, ESC_RESET);
    psprintf(pdev, "qm,5698,6,%d;", (int)px->DryTime);
    Put(pdev, "qm,5698,12,4;");
    Put(pdev, TextOf(QualityQm, px->PrintQuality));
    if (px->PrintQuality <= 3) Put(pdev, TextOf(MethodQm, px->PrintMethod));
    Put(pdev, MarginWide(px) ? "qm,5698,13,1;" : "qm,5698,13,0;");
    Put(pdev, "qm,5698,15,0;");
    Put(pdev, TextOf(SourceQm, px->PaperSource));
    psprintf(pdev, "qm,5698,198,%d;", (int)(pdev->lCopies - 1));
    Put(pdev, "qm,5698,23,0;");
    Put(pdev, (px->OptionFlags & OF_Feed) ? "qm,5698,24,0;" : "qm,5698,24,1;");
    Put(pdev, (px->OptionFlags & OF_PaperCut) ? "qm,5698,16,1;" : "qm,5698,16,0;");
    Put(pdev, "BPINPS;");
}

// Lay, Cut and Fix of the penless page commands.
static void PageLayoutBits(const PDEV* pdev, LONG* pLay, LONG* pCut, LONG* pFix)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    LONG lay = (px->OptionFlags & OF_Layout) ? 1 : 0;
    LONG cut = (px->OptionFlags & OF_PaperCut) ? 1 : 0;
    LONG size = pdev->dm.dmPublic.dmPaperSize;
    LONG fix = (size >= PAPER_ISO_A0 && size <= PAPER_ISO_A4) ? 1 : 0;
    if ((px->DeviceFamily == 21 || px->DeviceFamily == 22) && lay == 1 && fix == 0) cut = 1;
    *pLay = lay;
    *pCut = cut;
    *pFix = fix;
}

// v x mul / div in the engine's floating point, integer part.
static LONG FloatScale(LONG v, LONG mul1, LONG mul2, LONG div1, LONG div2)
{
    FLOATOBJ f;
    FLOATOBJ_SetLong(&f, v);
    FLOATOBJ_MulLong(&f, mul1);
    FLOATOBJ_MulLong(&f, mul2);
    FLOATOBJ_DivLong(&f, div1);
    FLOATOBJ_DivLong(&f, div2);
    return FLOATOBJ_GetLong(&f);
}

// Families 2, 3, 21, 22 in HP-GL/2: feed and paper source on the first header, NP, ZP, BPINPS.
static void PutPenlessHpgl2Block(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    if (!HeaderSent(pdev) && px->PaperSource != SOURCE_NONE_FEED) {
        ps_feed(pdev, 0, FALSE);
        ps_papersource(pdev, px->PaperSource);
    }
    LONG w = FloatScale(pdev->sizlPaper.cx, ResolutionOf(pdev), pdev->RasterScale, RasterDpiOf(pdev), 100);
    LONG h = FloatScale(pdev->sizlPaper.cy, ResolutionOf(pdev), pdev->RasterScale, RasterDpiOf(pdev), 100);
    if (pdev->cgs.sRotation == 90) {
        LONG t = w;
        w = h;
        h = t;
    }
    LONG lay, cut, fix;
    PageLayoutBits(pdev, &lay, &cut, &fix);
    psprintf(pdev, "NP%d,%d,%d,%d,", (int)lay, (int)cut, (int)fix, 1);
    psprintf(pdev, "ZP%d,%d,", (int)w, (int)h);
    Put(pdev, "BPINPS;");
}

// The common HP-GL/2 set-up: size, rotation, scaling, window and defaults.
static void PutCommonSetup(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG family = px->DeviceFamily;
    BOOL longPlot = (px->OptionFlags & OF_LongPlot) != 0;
    BOOL pjlFamily = family == 7 || family == 10 || family == 16;
    BOOL longAxis = (pjlFamily || family == 20) && longPlot;
    BOOL landscape = Landscape(pdev);
    SHORT rot = pdev->cgs.sRotation;
    LONG w10 = PrintableWidth01(pdev), h10 = PrintableHeight01(pdev);
    LONG S = pdev->RasterScale, res = ResolutionOf(pdev), R = RasterDpiOf(pdev);

    // A and B: printable extent x S x 1016 x resolution / R / 25400, one float product in this order.
    LONG A;
    {
        FLOATOBJ f;
        FLOATOBJ_SetLong(&f, (family == 20 && longPlot) ? PAGE_LENGTH_LONGPLOT : w10);
        FLOATOBJ_MulLong(&f, S);
        FLOATOBJ_MulLong(&f, 1016);
        FLOATOBJ_MulLong(&f, res);
        FLOATOBJ_DivLong(&f, R);
        FLOATOBJ_DivLong(&f, 25400);
        A = FLOATOBJ_GetLong(&f);
    }
    LONG B;
    {
        FLOATOBJ f;
        FLOATOBJ_SetLong(&f, h10);
        FLOATOBJ_MulLong(&f, S);
        FLOATOBJ_MulLong(&f, 1016);
        FLOATOBJ_MulLong(&f, res);
        FLOATOBJ_DivLong(&f, R);
        FLOATOBJ_DivLong(&f, 25400);
        B = FLOATOBJ_GetLong(&f);
    }
    BOOL across = landscape ? (rot == 90 || rot == 270) : (rot == 0 || rot == 180);
    if (!(pjlFamily && longPlot)) {
        if (across)
            psprintf(pdev, "PS%d,%d;", (int)B, (int)A);
        else
            psprintf(pdev, "PS%d,%d;", (int)A, (int)B);
    }
    if (IsPrintCut(family) && (pdev->flState & FS_RASTERPASS)) return;
    if (family == 20 && (px->OptionFlags & OF_Raster) && longPlot) return;

    LONG angle;
    if (longAxis) {
        angle = landscape ? 0 : 270;
    } else {
        if (across)
            angle = h10 < w10 ? 180 : 90;
        else
            angle = w10 < h10 ? 90 : 0;
        if (rot == 180 || (rot == 90 && !landscape) || (rot == 270 && landscape)) {
            angle += 180;
            if (angle >= 360) angle -= 360;
        }
    }
    psprintf(pdev, "RO%d;", (int)angle);

    if (longAxis) {
        if (landscape) {
            pdev->cgs.lPlotExtent = B;
            pdev->cgs.lPlotStep = pdev->cgs.lPlotOffset = A;
            psprintf(pdev, "IP%d,%d,%d,%d;", 0, 0, (int)A, (int)B);
        } else {
            pdev->cgs.lPlotStep = pdev->cgs.lPlotOffset = B;
            pdev->cgs.lPlotExtent = A;
            psprintf(pdev, "IP%d,%d,%d,%d;", (int)A, (int)B, 0, 0);
        }
    } else {
        psprintf(pdev, "IP%d,%d,%d,%d;", 0, 0, (int)A, (int)B);
    }
    psprintf(pdev, "SC0,%d,0,%d;", (int)PrintableWidthDots(pdev), (int)pdev->cgs.lDevHeight);
    ForgetWindow(pdev);
    ps_clipwindow(pdev, nullptr);
    Put(pdev, "CR0,255,0,255,0,255;WU0;PA0,0;LT;");
    Put(pdev, (family == 16 || IsPenless(family)) ? "SD1,0,6,9999;" : "SD1,11,6,9999;");
    Put(pdev, "SS;LM0;");
    Put(pdev, pjlFamily ? "AD1,1643,2,0,6,9999,7,48;" : "AD1,1611,2,0,6,9999,7,48;");
    Put(pdev, "MC0;TR0;FT;LA1,4,2,4;");
    if ((pjlFamily && longPlot) || (family == 10 && (px->OptionFlags & OF_Feed) && !longPlot)) PutMarkerDot(pdev);
}

// HP-GL/2 job header: the family block, then the common set-up.
static void Hpgl2PageLayout(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG family = px->DeviceFamily;
    BOOL longPlot = (px->OptionFlags & OF_LongPlot) != 0;
    BOOL raster = (px->OptionFlags & OF_Raster) != 0;

    if (raster && longPlot && pdev->cPage > 1) return;
    if (HeaderSent(pdev) && longPlot) {
        if (family == 7 || family == 10 || family == 16 || family == 15 || family == 20) {
            if (raster) {
                PutCommonSetup(pdev);
                return;
            }
            LONG O = pdev->cgs.lPlotOffset, step = pdev->cgs.lPlotStep, ext = pdev->cgs.lPlotExtent;
            if (Landscape(pdev))
                psprintf(pdev, "IP%d,%d,%d,%d;", (int)O, 0, (int)(O + step), (int)ext);
            else
                psprintf(pdev, "IP%d,%d,%d,%d;", (int)ext, (int)(O + step), 0, (int)O);
            pdev->cgs.lPlotOffset += step;
            psprintf(pdev, "SC0,%d,0,%d;", (int)PrintableWidthDots(pdev), (int)pdev->cgs.lDevHeight);
            ForgetWindow(pdev);
            ps_clipwindow(pdev, nullptr);
            if (family != 20) PutMarkerDot(pdev);
            if (family == 15) Put(pdev, "PUSP0PG;FR;");
            return;
        }
        if (!(family == 19 && px->OutputMode == 1) && !raster) {
            PutMarkerDot(pdev);
            Put(pdev, "FR;");
        }
        PutCommonSetup(pdev);
        return;
    }

    switch (family) {
    case 7:
        Put(pdev, UEL);
        Put(pdev, TextOf(PlotMode7, px->PrintQuality));
        Put(pdev, MarginWide(px) ? "@PJL SET PLOT AREA=EXPAND\n" : "@PJL SET PLOT AREA=NORMAL\n");
        Put(pdev, "@PJL ENTER LANGUAGE=HPGL2\n");
        Put(pdev, ESC_HPGL2);
        Put(pdev, "BP4,1IN");
        break;
    case 10:
    case 16:
        PutFamily10Block(pdev);
        break;
    case 15:
        Put(pdev, UEL);
        Put(pdev, "@PJL JOB\n");
        Put(pdev, MarginWide(px) ? "@PJL SET MARGINS=SMALLER\n" : "@PJL SET MARGINS=NORMAL\n");
        Put(pdev, "@PJL SET RENDERMODE=COLOR\n");
        Put(pdev, ((px->OptionFlags & OF_Feed) && !longPlot) ? "@PJL SET PRINTAREA=FULLSIZE\n"
                                                             : "@PJL SET PRINTAREA=INKEDAREA\n");
        if (px->PrintQuality != 0) {
            OutputSolvaneData(pdev);
            Put(pdev, UEL);
        }
        Put(pdev, "@PJL ENTER LANGUAGE=HPGL2\n");
        Put(pdev, ESC_HPGL2);
        Put(pdev, "BP4,1IN");
        if (raster && longPlot) {
            if (px->PrintQuality == 0) psprintf(pdev, "PS%d,%d;", 4000000, 55200);
            Put(pdev, "MC0;TR0;");
            return;
        }
        break;
    case 19:
        PutFamily19Block(pdev);
        break;
    case 20:
        PutFamily20Block(pdev);
        break;
    case 2:
    case 3:
    case 21:
    case 22:
        PutPenlessHpgl2Block(pdev);
        break;
    default:
        PutQmBlock(pdev);
        break;
    }
    if (raster && longPlot) {
        if (family == 7 || family == 10 || family == 16 || family == 19) {
            Put(pdev, "MC0;TR0;");
            return;
        }
        if (family == 20) Put(pdev, "MC0;TR0;");
    }
    PutCommonSetup(pdev);
}

// Native page set-up of families 2, 3, 21, 22: NP/ZP (text) or the 0x0B page command (binary).
static void NativePageLayout(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    LONG form = CommandForm(pdev);
    BOOL rasterBits = (px->OptionFlags & OF_RASTER_MODES) != 0;
    LONG S = pdev->RasterScale;
    LONG w, h;
    if (form == CMDFORM_TEXT && !rasterBits) {
        w = FloatScale(pdev->sizlPaper.cx, S, 1, 100, 1);
        h = FloatScale(pdev->sizlPaper.cy, S, 1, 100, 1);
    } else {
        w = FloatScale(pdev->sizlPaper.cx, ResolutionOf(pdev), S, 25400, 1);
        h = FloatScale(pdev->sizlPaper.cy, ResolutionOf(pdev), S, 25400, 1);
    }
    if (pdev->cgs.sRotation == 90) {
        LONG t = w;
        w = h;
        h = t;
    }
    if (px->OptionFlags & OF_LongPlot) w = PAGE_LENGTH_LONGPLOT;
    LONG lay, cut, fix;
    PageLayoutBits(pdev, &lay, &cut, &fix);

    if (form == CMDFORM_BINARY) {
        if (!HeaderSent(pdev) && pdev->lCopies >= 2) {
            ps_feed(pdev, 0, FALSE);
            BYTE ab[2] = {OP_COPIES, (BYTE)pdev->lCopies};
            pswrite(pdev, ab, 2);
        }
        BYTE ab[6 + 2 * PL_BINARY_SIZE_BYTES];
        BYTE* pb = ab;
        *pb++ = OP_PAGE_LAYOUT;
        *pb++ = (BYTE)lay;
        *pb++ = (BYTE)cut;
        *pb++ = (BYTE)fix;
        *pb++ = 0x01;
        pb += PutData(w, pb, PL_BINARY_SIZE_BYTES);
        pb += PutData(h, pb, PL_BINARY_SIZE_BYTES);
        *pb++ = OP_MOVE_ORIGIN;
        pswrite(pdev, ab, (ULONG)(pb - ab));
        return;
    }
    if (!HeaderSent(pdev) && px->PaperSource != SOURCE_NONE_FEED) {
        ps_feed(pdev, 0, FALSE);
        ps_papersource(pdev, px->PaperSource);
    }
    if (rasterBits) {
        LONG R = RasterDpiOf(pdev);
        w = (LONG)((int64_t)w * 254 / R);
        h = (LONG)((int64_t)h * 254 / R);
    }
    psprintf(pdev, "NP%d,%d,%d,%d,", (int)lay, (int)cut, (int)fix, 1);
    psprintf(pdev, "ZP%d,%d,", (int)w, (int)h);
    if (!(px->OptionFlags & OF_Raster)) {
        Put(pdev, "M0,0,");
        psprintf(pdev, "$%d,", (int)px->FontCode);
    }
}

void ps_pagelayout(PDEV* pdev)
{
    if (CommandForm(pdev) == CMDFORM_HPGL2)
        Hpgl2PageLayout(pdev);
    else
        NativePageLayout(pdev);
}

// Long-plot continuation of a native page: "^offset,0," and the next offset.
// The binary form has no such command (its step and offset stay 0), so a
// binary stream gets no text command in its middle.
static void PutNativeContinuation(PDEV* pdev)
{
    if (CommandForm(pdev) == CMDFORM_BINARY) return;
    psprintf(pdev, "^%d,%d,", (int)pdev->cgs.lPlotOffset, 0);
    pdev->cgs.lPlotOffset += pdev->cgs.lPlotStep;
}

// Page header of the native penless families.
static void PenlessNativeHeader(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG fl = px->OptionFlags;
    LONG form = CommandForm(pdev);
    CGS* pcgs = &pdev->cgs;
    if (HeaderSent(pdev) && (fl & OF_LongPlot)) {
        PutNativeContinuation(pdev);
        return;
    }
    if (form == CMDFORM_TEXT) {
        static const BYTE abStart[3] = {'=', ETX, ETX};
        pswrite(pdev, abStart, 3);
    }
    if (px->DeviceFamily == 21 || px->DeviceFamily == 22) {
        if (!HeaderSent(pdev)) PutPercentP(pdev, "SET PLOT DATA=START");
        PutPercentP(pdev, px->PrintQuality == 1 ? "SET PLOT MODE=FINE" : "SET PLOT MODE=STAND");
        PutPercentP(pdev, px->PaperMargin == 1 ? "SET PRINT AREA=JIS" : "SET PRINT AREA=NORMAL");
        PutPercentP(pdev, TextOf(CutType21, px->CutterMode));
    }
    ps_pagelayout(pdev);

    int64_t S = pdev->RasterScale, res = ResolutionOf(pdev), R = RasterDpiOf(pdev);
    BOOL vr = (fl & OF_VectorRaster) != 0, rv = (fl & OF_RasterVector) != 0;
    if (form == CMDFORM_TEXT && !(fl & OF_Raster)) {
        if (vr)
            psprintf(pdev, "&%d,%d,%d,", (int)(S * 254), (int)(S * 254), (int)(R * 100));
        else {
            LONG P = (LONG)(S * 25400 / res);
            psprintf(pdev, "&%d,%d,%d,", (int)P, (int)P, 10000);
        }
        SHORT rot = pcgs->sRotation;
        if (rot != 0 || (fl & OF_LongPlot)) {
            psprintf(pdev, "/0,0,%d,", (int)(rot * 10));
            int64_t W = PrintableWidthDots(pdev), H = pcgs->lDevHeight;
            int64_t mul = (vr || rv) ? S : S * SCALE_5080 / res;
            int64_t div = (vr || rv) ? 100 : 2000;
            int64_t X = 0, Y = 0;
            switch (rot) {
            case 90:
                X = mul * H / div;
                pcgs->lPlotStep = (LONG)X;
                pcgs->lPlotOffset = (LONG)(2 * X);
                break;
            case 180:
                X = W * mul / div;
                Y = H * mul / div;
                break;
            case 270:
                Y = mul * W / div;
                break;
            default:
                pcgs->lPlotStep = pcgs->lPlotOffset = (LONG)(mul * W / div);
                break;
            }
            if (vr || rv) {
                X = X * 254 / R;
                Y = Y * 254 / R;
            }
            psprintf(pdev, "^%d,%d,", (int)X, (int)Y);
        }
    }
    if (!(fl & OF_Raster)) {
        ForgetWindow(pdev);
        ps_clipwindow(pdev, nullptr);
    } else {
        pcgs->rclWindow.left = 0;
        pcgs->rclWindow.top = 0;
        pcgs->rclWindow.right = (LONG)((int64_t)pdev->rclPrintable.right * res / 254);
        pcgs->rclWindow.bottom = (LONG)((int64_t)pdev->rclPrintable.bottom * res / 254);
    }
}

// Page header of the native pen plotters, cutting plotters and family 5.
static void PlotterNativeHeader(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG fl = px->OptionFlags;
    CGS* pcgs = &pdev->cgs;
    if (fl & OF_TiffOutput) {
        ResetGraphicState(pdev);
        return;
    }
    if (HeaderSent(pdev) && (fl & OF_LongPlot)) {
        PutNativeContinuation(pdev);
        return;
    }
    LONG S = pdev->RasterScale;
    Put(pdev, "A,");
    psprintf(pdev, "$%d,", (int)px->FontCode);
    if (px->DeviceFamily != 1) Put(pdev, "H,");
    Put(pdev, "L0,");
    psprintf(pdev, "&%d,%d,%d,", (int)S, (int)S, 100);
    SHORT rot = pcgs->sRotation;
    if (rot != 0 || (fl & OF_LongPlot)) {
        psprintf(pdev, "/0,0,%d,", (int)(rot * 10));
        int64_t W = PrintableWidthDots(pdev), H = pcgs->lDevHeight;
        LONG v[2] = {0, 0};
        switch (rot) {
        case 90:
            v[0] = (LONG)(H * S / 100);
            pcgs->lPlotStep = v[0];
            pcgs->lPlotOffset = (LONG)(2 * (int64_t)v[0]);
            break;
        case 180:
            v[0] = (LONG)(W * S / 100);
            v[1] = (LONG)(H * S / 100);
            break;
        case 270:
            v[1] = (LONG)(W * S / 100);
            break;
        default:
            pcgs->lPlotStep = pcgs->lPlotOffset = (LONG)(W * S / 100);
            break;
        }
        if (px->DeviceFamily == 5) ScalingCoord(pdev, v, 2);
        psprintf(pdev, "^%d,%d,", (int)v[0], (int)v[1]);
    }
    ForgetWindow(pdev);
    ps_clipwindow(pdev, nullptr);
}

// The command caches forgotten at every page header; rotation and hatching stay.
static void ResetCaches(PDEV* pdev, BOOL bFirstHeader)
{
    CGS* pcgs = &pdev->cgs;
    pcgs->flDraw = 0;
    pcgs->laLast.elStyleState.l = 0;
    pcgs->laLast.cstyle = CGS_STYLE_NONE;
    if (pcgs->laLast.pstyle && pdev->pHeap) HEAPFREE(pdev->pHeap, pcgs->laLast.pstyle);
    pcgs->laLast.pstyle = nullptr;
    pcgs->lWidth = 0;
    // HP-GL/2 caches a colour here: after IN no pen is selected, so no colour counts as sent.
    pcgs->ulPenSent = CommandForm(pdev) == CMDFORM_HPGL2 ? CGS_NO_COLOR : 0;
    pcgs->lWidthSent = 0;
    pcgs->lPenWidth = 0;
    pcgs->ulColor = 0;
    for (int i = 0; i < CGS_PEN_CACHE; i++) {
        pcgs->awSpeed[i] = CGS_NO_VALUE16;
        pcgs->awForce[i] = CGS_NO_VALUE16;
        pcgs->awQuality[i] = CGS_NO_VALUE16;
    }
    pcgs->ptlCur.x = pcgs->ptlCur.y = CGS_UNKNOWN_POS;
    pcgs->ptlStart.x = pcgs->ptlStart.y = CGS_UNKNOWN_POS;
    pcgs->sizlChar.cx = pcgs->sizlChar.cy = 0;
    // The device forgot direction and slant with the header: the first text of the page must write them.
    pcgs->lDirection = pcgs->lSlant = bFirstHeader ? 0 : DIRECTION_UNSET;
    pcgs->sClipArea = 0;
    pcgs->ulBkColor = pcgs->ulPatColor = pcgs->ulPatBkColor = CGS_NO_COLOR;
    std::memset(pcgs->abPattern, 0xFF, sizeof pcgs->abPattern);
    pcgs->lEndCode = pcgs->lJoinCode = CGS_LA_CODE_RESET;
    pcgs->lLineType = CGS_STYLE_NONE;
    std::memset(&pcgs->ls, 0, sizeof pcgs->ls);
    pcgs->ls.ptlLast.x = pcgs->ls.ptlLast.y = CGS_UNKNOWN_POS;
    pcgs->cBlankRows = 0;
}

BOOL bOutputHeader(PDEV* pdev)
{
    BOOL bFirst = !HeaderSent(pdev);
    pdev->cgs.lDevHeight = PrintableHeightDots(pdev);
    // Every page header forces the next plot window out, whatever the family.
    ForgetWindow(pdev);
    ULONG family = Family(pdev);
    if (CommandForm(pdev) == CMDFORM_HPGL2) {
        if (family == 6) {
            ResetGraphicState(pdev);
        } else {
            ps_pagelayout(pdev);
        }
    } else if (IsPenless(family)) {
        PenlessNativeHeader(pdev);
    } else {
        PlotterNativeHeader(pdev);
    }
    ResetCaches(pdev, bFirst);
    return TRUE;
}
