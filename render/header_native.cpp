// The page headers of the native forms: the penless families (with the %P
// setting lines of families 21 and 22, the page layout, scale, rotation and
// origin), the pen and cutting plotters and family 5, and the long-plot
// continuation "^" both write on the later pages of a long plot.
#include "lib/units.h"
#include "render/cmdform.h"
#include "render/feed.h"
#include "render/header.h"
#include "render/header_parts.h"
#include "render/lines.h"
#include "render/valuetext.h"

static const VALUETEXT CutType21[] = {
    {1, "SET CUT TYPE=ON"}, {2, "SET CUT TYPE=MD1"}, {VT_OTHERWISE, "SET CUT TYPE=OFF"}};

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
void PenlessNativeHeader(PDEV* pdev)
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
    if (HasSettingLines(px->DeviceFamily)) {
        if (!HeaderSent(pdev)) ps_settingline(pdev, "SET PLOT DATA=START");
        ps_settingline(pdev, px->PrintQuality == 1 ? "SET PLOT MODE=FINE" : "SET PLOT MODE=STAND");
        ps_settingline(pdev, px->PaperMargin == 1 ? "SET PRINT AREA=JIS" : "SET PRINT AREA=NORMAL");
        ps_settingline(pdev, TextOf(CutType21, px->CutterMode));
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
                X = Mm01OfDots(X, R);
                Y = Mm01OfDots(Y, R);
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
        pcgs->rclWindow.right = (LONG)Dots01(pdev->rclPrintable.right, res);
        pcgs->rclWindow.bottom = (LONG)Dots01(pdev->rclPrintable.bottom, res);
    }
}

// Page header of the native pen plotters, cutting plotters and family 5.
void PlotterNativeHeader(PDEV* pdev)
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
    if (px->DeviceFamily != FAMILY_CUTTER) Put(pdev, "H,");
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
        if (px->DeviceFamily == FAMILY_COORD5080) ScalingCoord(pdev, v, 2);
        psprintf(pdev, "^%d,%d,", (int)v[0], (int)v[1]);
    }
    ForgetWindow(pdev);
    ps_clipwindow(pdev, nullptr);
}
