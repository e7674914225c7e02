// Command forms and coordinate encoding: model look-ups the emitters share,
// printable size in dots, the binary number coding, family 5's 1/5080-inch
// scaling, the terminator and the graphic-state reset.
#include "render/cmdform.h"

#include <cstring>

#include "lib/filters.h"
#include "lib/modeldb.h"
#include "lib/units.h"
#include "render/cgs.h"
#include "render/output.h"

// Answers the model and form questions that the command emitters share, encodes their numbers and
// sets the graphic state to its starting values. The model look-ups go through ModelRow, which
// keeps the table index in range. init_cgs takes the page rotation from the job settings and the
// device height from the printable area and resolution, so those must be set before it runs.
// DeviceCoord later flips y with that height.
#define BIN_ONE_MAX 126     // largest magnitude (positive side) of a one-byte coordinate
#define BIN_TWO_MAX 32766   // largest positive two-byte coordinate
#define MITER_DEFAULT 5.0f  // laLast miter limit after a reset

ULONG ModelRow(const PDEV* pdev)
{
    // Only the low 16 bits select the row; an index past the table falls back to row 0.
    ULONG row = pdev->dm.dmExtra.ModelIndex & 0xFFFF;
    return row < KV_MODEL_COUNT ? row : 0;
}

ULONG ModelBinaryClass(const PDEV* pdev) { return DeviceInfo[ModelRow(pdev)].BinaryClass; }
ULONG ModelPaperFeedClass(const PDEV* pdev) { return DeviceInfo[ModelRow(pdev)].PaperFeedClass; }
LONG ModelPolygonLimit(const PDEV* pdev) { return DeviceName_Info[ModelRow(pdev)].PolygonLimit; }

BOOL UsesSolidAreaForm(const PDEV* pdev)
{
    LONG form = CommandForm(pdev);
    if (form == CMDFORM_HPGL2) return TRUE;
    ULONG family = Family(pdev);
    if (!IsPenless(family)) return FALSE;
    if (family != FAMILY_PENLESS) return TRUE;
    // Only FAMILY_PENLESS gets here. In the binary form, class 3 gives TRUE and class 1 FALSE; in
    // the other forms the class does not matter.
    return !(form == CMDFORM_BINARY && ModelBinaryClass(pdev) != 3);
}

void GetOriginOffset(const PDEV* pdev, LONG* pdx, LONG* pdy)
{
    *pdx = *pdy = 0;
    if (!(Flags(pdev) & OF_OriginOffset)) return;
    if (pdev->ptlOriginOffset.x == 0 && pdev->ptlOriginOffset.y == 0) return;
    LONG r = pdev->dm.dmPublic.dmPrintQuality;
    *pdx = (LONG)Dots01(pdev->ptlOriginOffset.x, r);
    *pdy = (LONG)Dots01(pdev->ptlOriginOffset.y, r);
}

LONG PrintableHeightDots(const PDEV* pdev)
{
    return Dots01U32(pdev->rclPrintable.bottom - pdev->rclPrintable.top, pdev->lResolution);
}

LONG PrintableWidthDots(const PDEV* pdev)
{
    return Dots01U32(pdev->rclPrintable.right - pdev->rclPrintable.left, pdev->lResolution);
}

LONG GetCoordLength(LONG value, BYTE* scratch)
{
    // Held to three bytes first, so scratch needs room for at most 3. One byte covers -127 to 126,
    // so 127 already takes two; zero takes none and leaves scratch unwritten.
    value = BinaryCoord(value);
    LONG n;
    if (value == 0)
        n = 0;
    else if (value >= -(BIN_ONE_MAX + 1) && value <= BIN_ONE_MAX)
        n = 1;
    else if (value >= -(BIN_TWO_MAX + 1) && value <= BIN_TWO_MAX)
        n = 2;
    else
        n = 3;
    // The unsigned copy gives the two's complement bytes: 300 is stored as 2C 01, -300 as D4 FE.
    ULONG u = (ULONG)value;
    for (LONG i = 0; i < n; i++) scratch[i] = (BYTE)(u >> (8 * i));
    return n;
}

LONG PutData(LONG value, BYTE* dest, LONG n)
{
    if (n < 1) return n;
    ULONG u = (ULONG)value;
    // The value 0x12345678 with n 3 gives 34 56 78. Places beyond the fourth byte are written as
    // 0, because a shift by 32 or more is undefined.
    for (LONG i = 0; i < n; i++) dest[i] = (BYTE)(n - 1 - i < 4 ? u >> (8 * (n - 1 - i)) : 0);
    return n;
}

void ScalingCoord(PDEV* pdev, LONG* values, LONG count)
{
    LONG res = pdev->lResolution;
    // Without a positive resolution the values stay in dots.
    if (res <= 0) return;
    for (LONG i = 0; i < count; i++) {
        LONG v = values[i];
        LONG s = v < 0 ? -1 : 1;
        // Scaling the magnitude and restoring the sign later rounds both signs alike: at 600 dpi,
        // 100 dots make 846.67 and become 847, and -100 becomes -847. INT32_MIN has no positive
        // counterpart, so it is held to INT32_MAX.
        LONG mag = v < 0 ? (v == INT32_MIN ? INT32_MAX : -v) : v;
        FLOATOBJ f;
        FLOATOBJ_SetLong(&f, mag);
        FLOATOBJ_MulLong(&f, SCALE_5080);
        FLOATOBJ_DivLong(&f, res);
        if (v != 0) FLOATOBJ_AddFloat(&f, 0.5f);
        values[i] = FLOATOBJ_GetLong(&f) * s;
    }
}

BOOL ps_term(PDEV* pdev, BOOL double_byte)
{
    static const BYTE abDouble[2] = {0x00, ETX};
    static const BYTE bEtx = ETX;
    static const BYTE bBin = BIN_TERM;
    // double_byte matters only to HP-GL/2; the other forms ignore it.
    switch (CommandForm(pdev)) {
    case CMDFORM_BINARY:
        return pswrite(pdev, &bBin, 1);
    case CMDFORM_HPGL2:
        return double_byte ? pswrite(pdev, abDouble, 2) : pswrite(pdev, &bEtx, 1);
    default:
        return pswrite(pdev, &bEtx, 1);
    }
}

// The page rotation of the job, first matching rule wins.
static SHORT sPageRotation(const PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG family = px->DeviceFamily;
    LONG rotate = px->Rotate;
    BOOL landscape = pdev->dm.dmPublic.dmOrientation == DMORIENT_LANDSCAPE;
    const FAMILY_TRAITS* ft = FamilyTraits(family);
    LONG base;
    if (ft->bPjl) {
        base = IsNotRotatePaperSize(&pdev->dm) ? 90 : 0;
    } else if (ft->bRotateAsSet) {
        return (SHORT)rotate;
    } else if (ft->bPenless) {
        // A long plot takes its angle from the orientation alone and ignores Rotate.
        if (px->OptionFlags & OF_LongPlot) return (SHORT)(landscape ? 0 : 90);
        return (SHORT)rotate;
    } else if (family == FAMILY_CUTTER || (px->OptionFlags & OF_Flat) || px->PaperSource == SOURCE_ROLL) {
        base = landscape ? 0 : 90;
    } else if (rotate == 90 || rotate == 270) {
        // A quarter turn swaps the base angles: landscape with Rotate 90 makes 270 + 90 = 360,
        // which becomes 0, and portrait gives 90.
        base = landscape ? 270 : 0;
    } else {
        base = landscape ? 0 : 90;
    }
    LONG angle = base + rotate;
    // One subtraction is enough for Rotate values up to 270, as the base is at most 270 too.
    if (angle >= 360) angle -= 360;
    return (SHORT)angle;
}

void init_cgs(PDEV* pdev)
{
    CGS* pcgs = &pdev->cgs;
    // Fields not set below start at zero. That leaves no area open and an empty rclWindow, which
    // the clipping code takes as no window written.
    std::memset(pcgs, 0, sizeof *pcgs);
    pcgs->laLast.fl = LA_GEOMETRIC;
    pcgs->laLast.eMiterLimit = MITER_DEFAULT;
    pcgs->laLast.cstyle = CGS_STYLE_NONE;
    for (int i = 0; i < CGS_PEN_CACHE; i++) {
        pcgs->awSpeed[i] = CGS_NO_VALUE16;
        pcgs->awForce[i] = CGS_NO_VALUE16;
        pcgs->awQuality[i] = CGS_NO_VALUE16;
    }
    // Zero would mean black, so the colour caches need a value outside 0x00RRGGBB to show that
    // nothing was sent.
    pcgs->ulBkColor = CGS_NO_COLOR;
    pcgs->ulPatColor = CGS_NO_COLOR;
    pcgs->ulPatBkColor = CGS_NO_COLOR;
    pcgs->ptlCur.x = pcgs->ptlCur.y = CGS_UNKNOWN_POS;
    std::memset(pcgs->abPattern, 0xFF, sizeof pcgs->abPattern);
    pcgs->sRotation = sPageRotation(pdev);
    pcgs->lDevHeight = PrintableHeightDots(pdev);
    pcgs->lEndCode = CGS_LA_CODE_RESET;
    pcgs->lJoinCode = CGS_LA_CODE_RESET;
    pcgs->lLineType = CGS_STYLE_NONE;
    pcgs->ls.ptlLast.x = pcgs->ls.ptlLast.y = CGS_UNKNOWN_POS;
    pcgs->lo.ptlLast.x = pcgs->lo.ptlLast.y = CGS_OUTLINE_NO_POINT;
}
