// The HP-GL/2 job header: the block of each family (PJL lines of families 7,
// 10, 16, 15 and 19, the maker's "qm" settings of family 20 and the others),
// the common set-up that follows it (size, rotation, scaling, window and
// defaults), and the long-plot continuation pages that step the input window.
#include "lib/family.h"
#include "render/cmdform.h"
#include "render/header_parts.h"
#include "render/lines.h"
#include "render/opcodes.h"
#include "render/pens.h"
#include "render/printmode.h"
#include "render/valuetext.h"

// Builds the text that opens an HP-GL/2 job and each of its pages. Hpgl2PageLayout is the entry:
// it either writes a family block, which ends by entering and initialising HP-GL/2, and then
// usually PutCommonSetup, or it continues a long plot already begun. The blocks pick their texts
// from the value tables by the job's settings. PutCommonSetup leaves the step, offset and extent
// of a long plot in the graphic state, and the continuation reads and advances them, so it depends
// on a first header having run. Size and scaling have to follow the IN of the block, because IN
// puts the device back to its defaults.
#define ESC_RESET "\x1B\x45"    // ESC E, printer reset
#define MARKER_COLOR 0xFEFEFEu  // colour of the long-plot marker dot
#define MARKER_WIDTH 8          // its width, 0.01 mm
#define PLOT_NAME_MAX 7         // characters of a plot-mode name

// Value 1 has no row and takes the VT_OTHERWISE text, NORMAL. Value 4 has a row with a null text,
// which keeps it from falling through to NORMAL.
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
// These texts carry no newline, unlike the tables above: PutFamily19Block appends resolution,
// pass, direction, name and value to the same line and ends it there.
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
// Unlike DryingTime10 there is no row for 1, so the setting that gives AUTO there gives OFF here.
static const VALUETEXT DryingTime19[] = {{2, "30SEC"},  {3, "1MIN"},   {4, "2MIN"},          {5, "5MIN"},
                                         {6, "10MIN"},  {7, "20MIN"},  {8, "30MIN"},         {9, "40MIN"},
                                         {10, "50MIN"}, {11, "60MIN"}, {VT_OTHERWISE, "OFF"}};
static const VALUETEXT FeedMode19[] = {{1, "@PJL SET FEED MODE = CUTTER_GUIDE\n"},
                                       {2, "@PJL SET FEED MODE = CUT\n"},
                                       {VT_OTHERWISE, "@PJL SET FEED MODE = OFF\n"}};
// Not interchangeable with QualityQm: quality 2 sends 5 here and 3 there, and quality 3 has no row
// here, so it takes the VT_OTHERWISE text ending in 4.
static const VALUETEXT Quality20[] = {{0, "qm,5698,25,1;"}, {1, "qm,5698,25,2;"}, {2, "qm,5698,25,5;"},
                                      {4, "qm,5698,25,8;"}, {5, nullptr},         {VT_OTHERWISE, "qm,5698,25,4;"}};
static const VALUETEXT QualityQm[] = {{0, "qm,5698,25,1;"}, {1, "qm,5698,25,2;"}, {2, "qm,5698,25,3;"},
                                      {3, "qm,5698,25,4;"}, {5, "qm,5698,25,0;"}, {VT_OTHERWISE, nullptr}};
static const VALUETEXT MethodQm[] = {{1, "qm,5698,5,2;"}, {2, "qm,5698,5,1;"}, {VT_OTHERWISE, "qm,5698,5,0;"}};
static const VALUETEXT SourceQm[] = {
    {SOURCE_TAKEUP, "qm,5698,21,2;"}, {SOURCE_CUT, "qm,5698,21,0;"}, {VT_OTHERWISE, "qm,5698,21,1;"}};

static inline BOOL MarginWide(const DRIVEREXTRA* px) { return px->PaperMargin == 1 || px->PaperMargin == 2; }
// Every source other than SOURCE_CUT counts as roll, SOURCE_TAKEUP included.
static inline BOOL OnRoll(const DRIVEREXTRA* px) { return px->PaperSource != SOURCE_CUT; }

// Printable width and height in 0.1 mm.
static inline LONG PrintableWidth01(const PDEV* pdev) { return pdev->rclPrintable.right - pdev->rclPrintable.left; }
static inline LONG PrintableHeight01(const PDEV* pdev) { return pdev->rclPrintable.bottom - pdev->rclPrintable.top; }

// The long-plot marker dot: a short line of colour 0xFEFEFE along the page's lower edge.
static void PutMarkerDot(PDEV* pdev)
{
    // The colour goes in a local because ps_setrgbcolor takes a pointer. Colour and width set here
    // do not leak into the page: bOutputHeader runs ResetCaches after the header.
    ULONG color = MARKER_COLOR;
    ps_setrgbcolor(pdev, &color);
    pdev->cgs.lWidth = MARKER_WIDTH;
    ps_setnewpen(pdev);
    LONG W = PrintableWidthDots(pdev);
    // Pen up and pen down go to the same point, so the line has no length and leaves one dot at
    // the right end of the lower edge. W is in dots, so an SC command must already have set dot
    // scaling.
    psprintf(pdev, "PU%d,0;PD%d,0;", (int)W, (int)W);
}

// The registration-mark size "b,a" in millimetres with one decimal, exchanged as the page is turned.
static void PutRegistrationSize(PDEV* pdev)
{
    LONG a = PrintableWidth01(pdev), b = PrintableHeight01(pdev);
    SHORT rot = pdev->cgs.sRotation;
    // For right-angle rotations this is the exact opposite of "across" in PutCommonSetup, so the
    // mark size and the PS size list their sides in the same order. A portrait page of 2100 by
    // 2970 gives "297.0,210.0" at rotation 0 and "210.0,297.0" at rotation 90.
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
    // OutputMode 1 is print only, 2 is cut only, and 0 is a combined job whose raster pass writes
    // the print settings and whose vector pass writes the cut settings.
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
        // Quality 4 has a null text, so the whole plot-mode line is left out, its name and values
        // included.
        if (mode) {
            char name[PLOT_NAME_MAX + 1];
            LONG n = 0;
            // Copies up to seven printable ASCII characters and stops at the first byte outside
            // that range, which also covers the terminating zero. "FINE" is copied whole, while a
            // ten-character name is cut to seven.
            while (n < PLOT_NAME_MAX && pdev->PlotModeName[n] >= 0x20 && pdev->PlotModeName[n] <= 0x7E) {
                name[n] = pdev->PlotModeName[n];
                n++;
            }
            name[n] = 0;
            Put(pdev, mode);
            // Completes the line begun by mode: 720 dpi, pass 8, direction 0, name "FINE" and
            // value 3 append ",720,8,BI,FINE,3".
            psprintf(pdev, ",%d,%d,%s,%s,%d\n", (int)RasterDpiOf(pdev), (int)pdev->PlotModePass,
                     pdev->PlotModeDirection ? "UNI" : "BI", name, (int)pdev->PlotModeValue);
        }
        if (OnRoll(px)) {
            if (om == 1 && longPlot) Put(pdev, "@PJL SET PAGE LENGTH = 30000\n");
            if (om == 1) {
                // A long plot forces ON whatever SaveMedia says.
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
            // The raster pass of a combined job ignores the margin setting; only a print-only job
            // can ask for EXPAND.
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
        // Only a cut-only job writes the space setting here; a combined job writes it in its
        // raster pass.
        if (om == 2)
            Put(pdev, longPlot ? "@PJL SET EXPAND_SPACE = NORMAL_NO_SPACE\n" : "@PJL SET EXPAND_SPACE = NORMAL\n");
        psprintf(pdev, "@PJL SET CUT USER = %d\n", (int)px->CutUser);
        psprintf(pdev, "@PJL SET DOTTED LINE = %d\n", (int)px->DottedLine);
    }
    // The PJL lines have to come before this switch into HP-GL/2. BP starts the plot, and the IN
    // that follows it resets the device, so every drawing default has to be written afterwards.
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
    // Reset and language switch go out once per job. Later headers repeat only the settings below.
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
            // Written explicitly as 0 so that a mark size from an earlier header does not stay in
            // force.
            Put(pdev, "qm,5698,2002,0;");
        }
    }
    if (printPart) {
        Put(pdev, TextOf(Quality20, px->PrintQuality));
        // Quality 5 has a null text in Quality20, and it also leaves out the drying time and the
        // registration mark.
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
        // A long plot overrides both options: it sends 16,0 even with OF_PaperCut set, and 24,1
        // even with SaveMedia at 0.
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
        // OF_CutLine wins when OF_PaperCut is set as well.
        if (px->OptionFlags & OF_CutLine)
            Put(pdev, "@PJL SET CUT TYPE=CUTLINE\n");
        else if (px->OptionFlags & OF_PaperCut)
            Put(pdev, "@PJL SET CUT TYPE=AUTOCUT\n");
        else
            Put(pdev, "@PJL SET CUT TYPE=NOCUT\n");
        Put(pdev, "PG;");
    }
    // Line shading is sent only for monochrome jobs without OF_Raster; in the other cases the
    // device keeps its own setting.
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
    // The print method goes out only for qualities up to 3. Quality 5 sends "qm,5698,25,0;" and no
    // method.
    if (px->PrintQuality <= 3) Put(pdev, TextOf(MethodQm, px->PrintMethod));
    Put(pdev, MarginWide(px) ? "qm,5698,13,1;" : "qm,5698,13,0;");
    Put(pdev, "qm,5698,15,0;");
    Put(pdev, TextOf(SourceQm, px->PaperSource));
    // Sends the copies beyond the first: one copy gives 0, three copies give 2.
    psprintf(pdev, "qm,5698,198,%d;", (int)(pdev->lCopies - 1));
    Put(pdev, "qm,5698,23,0;");
    Put(pdev, (px->OptionFlags & OF_Feed) ? "qm,5698,24,0;" : "qm,5698,24,1;");
    Put(pdev, (px->OptionFlags & OF_PaperCut) ? "qm,5698,16,1;" : "qm,5698,16,0;");
    Put(pdev, "BPINPS;");
}

// The common HP-GL/2 set-up: size, rotation, scaling, window and defaults.
static void PutCommonSetup(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG family = px->DeviceFamily;
    BOOL longPlot = (px->OptionFlags & OF_LongPlot) != 0;
    BOOL pjlFamily = IsPjlFamily(family);
    // For these long plots, rotation and input window follow the feed direction, and the step to
    // the next section is recorded.
    BOOL longAxis = (pjlFamily || family == FAMILY_PRINTCUT20) && longPlot;
    BOOL landscape = Landscape(pdev);
    SHORT rot = pdev->cgs.sRotation;
    LONG w10 = PrintableWidth01(pdev), h10 = PrintableHeight01(pdev);
    LONG S = pdev->RasterScale, res = ResolutionOf(pdev), R = RasterDpiOf(pdev);

    // A and B: printable extent x S x 1016 x resolution / R / 25400, one float product in this order.
    LONG A;
    {
        // With S at 100 and res equal to R, a width of 2100 (210 mm) gives 2100 x 100 x 1016 /
        // 25400 = 8400, which is 210 mm in plotter units of 1/1016 inch. The product is kept in
        // floating point because it outgrows a LONG: a height of 2970 at a resolution of 600
        // passes 1.8e11 before the divisions. Another order of the steps may round differently.
        FLOATOBJ f;
        // A long plot of family 20 takes the fixed long-plot length for A in place of the page
        // width; B still comes from the page height.
        FLOATOBJ_SetLong(&f, (family == FAMILY_PRINTCUT20 && longPlot) ? PAGE_LENGTH_LONGPLOT : w10);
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
    // The PJL families get no PS on a long plot.
    if (!(pjlFamily && longPlot)) {
        if (across)
            psprintf(pdev, "PS%d,%d;", (int)B, (int)A);
        else
            psprintf(pdev, "PS%d,%d;", (int)A, (int)B);
    }
    // The raster pass of a print-and-cut family needs only the plot size. Rotation, scaling,
    // window and pen defaults are left to the other passes.
    if (IsPrintCut(family) && (pdev->flState & FS_RASTERPASS)) return;
    if (family == FAMILY_PRINTCUT20 && (px->OptionFlags & OF_Raster) && longPlot) return;

    LONG angle;
    if (longAxis) {
        angle = landscape ? 0 : 270;
    } else {
        // A portrait page of 2100 by 2970 at rotation 0 is across and gets 90. A landscape page of
        // 2970 by 2100 at rotation 0 is not across and gets 0. A square page gets 90 when across,
        // otherwise 0.
        if (across)
            angle = h10 < w10 ? 180 : 90;
        else
            angle = w10 < h10 ? 90 : 0;
        // The half turn for the opposite rotations, kept below 360: landscape at rotation 270
        // starts from 180, reaches 360 and becomes 0.
        if (rot == 180 || (rot == 90 && !landscape) || (rot == 270 && landscape)) {
            angle += 180;
            if (angle >= 360) angle -= 360;
        }
    }
    psprintf(pdev, "RO%d;", (int)angle);

    if (longAxis) {
        if (landscape) {
            pdev->cgs.lPlotExtent = B;
            // The offset starts one step in, because this header already covers the first section;
            // the next page begins where it ends.
            pdev->cgs.lPlotStep = pdev->cgs.lPlotOffset = A;
            psprintf(pdev, "IP%d,%d,%d,%d;", 0, 0, (int)A, (int)B);
        } else {
            pdev->cgs.lPlotStep = pdev->cgs.lPlotOffset = B;
            pdev->cgs.lPlotExtent = A;
            // The corners are given in reverse order, which turns the plot by 180 degrees. The
            // portrait branch of the continuation in Hpgl2PageLayout uses the same order, and the
            // two must stay alike.
            psprintf(pdev, "IP%d,%d,%d,%d;", (int)A, (int)B, 0, 0);
        }
    } else {
        psprintf(pdev, "IP%d,%d,%d,%d;", 0, 0, (int)A, (int)B);
    }
    // From here on user units are dots, so later coordinates need no conversion. lDevHeight must
    // be current; bOutputHeader sets it before calling the layout.
    psprintf(pdev, "SC0,%d,0,%d;", (int)PrintableWidthDots(pdev), (int)pdev->cgs.lDevHeight);
    // The cached window belongs to the old scaling. Without this, ps_clipwindow could take the
    // window as already sent.
    ForgetWindow(pdev);
    ps_clipwindow(pdev, nullptr);
    // Colour components run from 0 to 255, pen widths are in millimetres, coordinates are absolute
    // and lines are solid.
    Put(pdev, "CR0,255,0,255,0,255;WU0;PA0,0;LT;");
    Put(pdev, (family == FAMILY_PJL16 || IsPenless(family)) ? "SD1,0,6,9999;" : "SD1,11,6,9999;");
    Put(pdev, "SS;LM0;");
    Put(pdev, pjlFamily ? "AD1,1643,2,0,6,9999,7,48;" : "AD1,1611,2,0,6,9999,7,48;");
    Put(pdev, "MC0;TR0;FT;LA1,4,2,4;");
    // Comes last because the dot relies on the scaling, colour range and width unit set above.
    if ((pjlFamily && longPlot) || (family == FAMILY_PJL10 && (px->OptionFlags & OF_Feed) && !longPlot))
        PutMarkerDot(pdev);
}

// HP-GL/2 job header: the family block, then the common set-up; a later page
// of a long plot gets its continuation instead.
void Hpgl2PageLayout(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG family = px->DeviceFamily;
    BOOL longPlot = (px->OptionFlags & OF_LongPlot) != 0;
    BOOL raster = (px->OptionFlags & OF_Raster) != 0;

    // Later pages of a raster long plot write no header text at all.
    if (raster && longPlot && pdev->cPage > 1) return;
    if (HeaderSent(pdev) && longPlot) {
        if (FamilyTraits(family)->bLongPlotStep) {
            if (raster) {
                PutCommonSetup(pdev);
                return;
            }
            // Moves the input window on by one section. In landscape, with step 8400 and extent
            // 5940, the first header wrote IP0,0,8400,5940; this one writes IP8400,0,16800,5940
            // and leaves the offset at 16800 for the page after it.
            LONG O = pdev->cgs.lPlotOffset, step = pdev->cgs.lPlotStep, ext = pdev->cgs.lPlotExtent;
            if (Landscape(pdev))
                psprintf(pdev, "IP%d,%d,%d,%d;", (int)O, 0, (int)(O + step), (int)ext);
            else
                psprintf(pdev, "IP%d,%d,%d,%d;", (int)ext, (int)(O + step), 0, (int)O);
            pdev->cgs.lPlotOffset += step;
            psprintf(pdev, "SC0,%d,0,%d;", (int)PrintableWidthDots(pdev), (int)pdev->cgs.lDevHeight);
            ForgetWindow(pdev);
            ps_clipwindow(pdev, nullptr);
            if (family != FAMILY_PRINTCUT20) PutMarkerDot(pdev);
            // SP0 puts the pen away. ResetCaches then records that no colour has been sent, so the
            // next drawing selects a pen again.
            if (family == FAMILY_SOLVANE) Put(pdev, "PUSP0PG;FR;");
            return;
        }
        if (!(family == FAMILY_PRINTCUT19 && px->OutputMode == 1) && !raster) {
            // The dot and the frame advance close the previous section, so they go out before the
            // set-up is written again, still under the old scaling.
            PutMarkerDot(pdev);
            Put(pdev, "FR;");
        }
        PutCommonSetup(pdev);
        return;
    }

    // Reached by the first header of a long plot and by every header of an ordinary job, so each
    // page of an ordinary job repeats its family block.
    switch (FamilyTraits(family)->bHpgl2Block) {
    case HPGL2_BLOCK_PJL7:
        Put(pdev, UEL);
        Put(pdev, TextOf(PlotMode7, px->PrintQuality));
        Put(pdev, MarginWide(px) ? "@PJL SET PLOT AREA=EXPAND\n" : "@PJL SET PLOT AREA=NORMAL\n");
        Put(pdev, "@PJL ENTER LANGUAGE=HPGL2\n");
        Put(pdev, ESC_HPGL2);
        Put(pdev, "BP4,1IN");
        break;
    case HPGL2_BLOCK_PJL10:
        PutFamily10Block(pdev);
        break;
    case HPGL2_BLOCK_SOLVANE:
        Put(pdev, UEL);
        Put(pdev, "@PJL JOB\n");
        Put(pdev, MarginWide(px) ? "@PJL SET MARGINS=SMALLER\n" : "@PJL SET MARGINS=NORMAL\n");
        Put(pdev, "@PJL SET RENDERMODE=COLOR\n");
        Put(pdev, ((px->OptionFlags & OF_Feed) && !longPlot) ? "@PJL SET PRINTAREA=FULLSIZE\n"
                                                             : "@PJL SET PRINTAREA=INKEDAREA\n");
        if (px->PrintQuality != 0) {
            OutputSolvaneData(pdev);
            // Returns to PJL after the data, so that the ENTER LANGUAGE line is read as PJL.
            Put(pdev, UEL);
        }
        Put(pdev, "@PJL ENTER LANGUAGE=HPGL2\n");
        Put(pdev, ESC_HPGL2);
        Put(pdev, "BP4,1IN");
        if (raster && longPlot) {
            // In plotter units of 0.025 mm this is 100 m by 1380 mm. This path returns without
            // PutCommonSetup, so no other PS follows.
            if (px->PrintQuality == 0) psprintf(pdev, "PS%d,%d;", 4000000, 55200);
            Put(pdev, "MC0;TR0;");
            return;
        }
        break;
    case HPGL2_BLOCK_PC19:
        PutFamily19Block(pdev);
        break;
    case HPGL2_BLOCK_PC20:
        PutFamily20Block(pdev);
        break;
    case HPGL2_BLOCK_PENLESS:
        PutPenlessHpgl2Block(pdev);
        break;
    case HPGL2_BLOCK_RTL:  // family 6 has no job header of its own: a direct call takes the maker block
    default:
        PutQmBlock(pdev);
        break;
    }
    if (raster && longPlot) {
        if (IsPjlFamily(family) || family == FAMILY_PRINTCUT19) {
            Put(pdev, "MC0;TR0;");
            return;
        }
        // PutCommonSetup returns right after the PS command for this case, before its own
        // MC0;TR0;, so the pair has to be written here.
        if (family == FAMILY_PRINTCUT20) Put(pdev, "MC0;TR0;");
    }
    PutCommonSetup(pdev);
}
