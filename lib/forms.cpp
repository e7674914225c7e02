// Paper forms: SetFormSize derives paper code, sizes and printable area from a
// form name, turning the printable area for orientation, cut-paper feeding,
// rotation and registration marks; GetDatabaseForms lists a class's forms.
#include "lib/forms.h"

#include <cstring>

#include "lib/filters.h"
#include "lib/kvsys.h"

namespace {

// Resolves a form name against the PaperTable rows of the record's paper class, then writes the
// paper code, the sizes and the printable area. The area is first laid out for the upright sheet
// and then turned in place, step by step. Each step reads the sheet and area left by the one
// before it, so the order of steps decides the result. GetDatabaseForms walks the same table with
// the same class test to list forms. PaperTable ends at a row with neither name nor key.
const WCHAR kFreeSize[] = u"Free Size";
const WCHAR kUserSize1[] = u"User Size 1";

// Registration marks: the area shrinks by this much and is rounded to these steps.
constexpr LONG kRegMarkShrink = 400;
constexpr LONG kRegMarkStep = 50;
constexpr LONG kRegMarkLongStep = 100;
constexpr LONG kRegMarkLongAbove = 15000;

// Largest width that still takes the layout turn on families 21 and 22.
constexpr LONG kLayoutMaxWidth21 = 5940;
constexpr LONG kLayoutMaxWidth22 = 4200;

// Positions are measured from the lower left corner, so Top is the larger vertical value: a whole
// sheet has Top equal to PaperLength and Bottom 0.
enum { PA_LEFT = 0, PA_TOP = 1, PA_RIGHT = 2, PA_BOTTOM = 3 };

// TURN_A and TURN_B are opposite quarter turns that cancel each other on an unchanged sheet;
// TURN_A twice equals TURN_HALF.
enum Turn { TURN_A, TURN_B, TURN_HALF };

// Copies at most n - 1 characters of a string that need not be terminated.
void BoundedCopy(WCHAR* dst, const WCHAR* src, int n)
{
    int i = 0;
    if (src)
        for (; i < n - 1 && src[i]; i++) dst[i] = src[i];
    // The rest must be zeroed, because FormNameEqual compares the whole buffers, including what
    // follows the name. A null source becomes an empty name.
    for (; i < n; i++) dst[i] = 0;
}

// Compares two names as their 32-character copies.
BOOL FormNameEqual(const WCHAR* a, const WCHAR* b)
{
    WCHAR ca[KV_FORM_NAME_CHARS], cb[KV_FORM_NAME_CHARS];
    BoundedCopy(ca, a, KV_FORM_NAME_CHARS);
    BoundedCopy(cb, b, KV_FORM_NAME_CHARS);
    // Case matters, and only 31 characters count: names that first differ at the 32nd are equal.
    return std::memcmp(ca, cb, sizeof ca) == 0;
}

// Turns the printable area: the margins are permuted, then the rectangle is
// rebuilt on the sheet in force afterwards (only a swap changes it).
void TurnArea(DRIVEREXTRA* pdx, Turn turn, BOOL swapSheet)
{
    LONG W = pdx->PaperWidth, L = pdx->PaperLength;
    LONG* pa = pdx->PrintableArea;
    // Edges become margins first, since margins survive a turn while positions do not. A 2100 x
    // 2970 sheet with left 50, top 2900, right 2000, bottom 30 has margins 50, 70, 100, 30.
    LONG ml = pa[PA_LEFT], mt = L - pa[PA_TOP], mr = W - pa[PA_RIGHT], mb = pa[PA_BOTTOM];
    LONG nl, nt, nr, nb;
    switch (turn) {
    case TURN_A:  // old (bottom, left, top, right)
        nl = mb;
        nt = ml;
        nr = mt;
        nb = mr;
        break;
    case TURN_B:  // old (top, right, bottom, left)
        nl = mt;
        nt = mr;
        nr = mb;
        nb = ml;
        break;
    default:  // old (right, bottom, left, top)
        nl = mr;
        nt = mb;
        nr = ml;
        nb = mt;
        break;
    }
    // W and L are reloaded so that the edges below are measured on the swapped sheet. With TURN_B
    // the sheet above becomes 2970 x 2100, with left 70, top 2000, right 2940, bottom 50.
    if (swapSheet) {
        pdx->PaperWidth = L;
        pdx->PaperLength = W;
        W = pdx->PaperWidth;
        L = pdx->PaperLength;
    }
    pa[PA_LEFT] = nl;
    pa[PA_TOP] = L - nt;
    pa[PA_RIGHT] = W - nr;
    pa[PA_BOTTOM] = nb;
}

// Reads the sheet size from the record, so PaperWidth and PaperLength must be set first.
void WholeSheet(DRIVEREXTRA* pdx)
{
    pdx->PrintableArea[PA_LEFT] = 0;
    pdx->PrintableArea[PA_TOP] = pdx->PaperLength;
    pdx->PrintableArea[PA_RIGHT] = pdx->PaperWidth;
    pdx->PrintableArea[PA_BOTTOM] = 0;
}

BOOL CodeIn(LONG code, LONG lo, LONG hi) { return code >= lo && code <= hi; }

BOOL CodeOneOf(LONG code, const LONG* codes, int n)
{
    for (int i = 0; i < n; i++)
        if (codes[i] == code) return TRUE;
    return FALSE;
}

// Cut-paper feeding of the penless families 21 and 22 for ISO A0-A4.
void FeedTurnPenlessIso(DRIVEREXTRA* pdx, DWORD family, LONG code, SHORT orient)
{
    // With OF_Layout set, only the sheets listed here take a quarter turn. The branches are tried
    // in order and at most one applies; a sheet that matches none, such as A2 on family 21 with
    // layout, keeps its area.
    static const LONG kLayout21[] = {PAPER_ISO_A0, PAPER_ISO_A1, PAPER_ISO_A3};
    static const LONG kLayout22[] = {PAPER_ISO_A0, PAPER_ISO_A1, PAPER_ISO_A2, PAPER_ISO_A4};
    const BOOL layout = (pdx->OptionFlags & OF_Layout) != 0;
    const BOOL is21 = family == FAMILY_PENLESS21;
    BOOL extendTop = FALSE, extendRight = FALSE;

    if (orient == DMORIENT_LANDSCAPE && !layout) {
        TurnArea(pdx, TURN_A, FALSE);
        // The range tests rely on the ISO A codes running in sheet order. Family 21 extends A2 to
        // A4, family 22 only A3 and A4.
        extendTop = is21 ? CodeIn(code, PAPER_ISO_A2, PAPER_ISO_A4) : CodeIn(code, PAPER_ISO_A3, PAPER_ISO_A4);
    } else if (layout && orient == DMORIENT_LANDSCAPE && is21 && CodeOneOf(code, kLayout21, 3)) {
        TurnArea(pdx, TURN_A, FALSE);
        extendTop = code == PAPER_ISO_A3;
    } else if (layout && orient == DMORIENT_LANDSCAPE && !is21 && CodeOneOf(code, kLayout22, 4)) {
        TurnArea(pdx, TURN_A, FALSE);
        extendTop = code == PAPER_ISO_A4;
    } else if (layout && orient == DMORIENT_PORTRAIT && is21 && CodeOneOf(code, kLayout21, 3)) {
        TurnArea(pdx, TURN_B, FALSE);
        extendRight = code == PAPER_ISO_A3;
    } else if (layout && orient == DMORIENT_PORTRAIT && !is21 && CodeOneOf(code, kLayout22, 4)) {
        TurnArea(pdx, TURN_B, FALSE);
        extendRight = code == PAPER_ISO_A4;
    } else if (is21 && orient == DMORIENT_PORTRAIT && !layout && CodeIn(code, PAPER_ISO_A3, PAPER_ISO_A4)) {
        // From here on the sheet is not turned; only one edge is pushed out.
        extendTop = TRUE;
    } else if (is21 && orient == DMORIENT_PORTRAIT && layout && code == PAPER_ISO_A4) {
        extendTop = TRUE;
    } else if (is21 && orient == DMORIENT_LANDSCAPE && layout && code == PAPER_ISO_A4) {
        extendRight = TRUE;
    } else if (!is21 && orient == DMORIENT_PORTRAIT && !layout && code == PAPER_ISO_A4) {
        extendTop = TRUE;
    }
    // Extending comes after the turn, because a turn would carry the extended edge to another
    // side. The sheet size is the one left by the landscape swap.
    if (extendTop) pdx->PrintableArea[PA_TOP] = pdx->PaperLength;
    if (extendRight) pdx->PrintableArea[PA_RIGHT] = pdx->PaperWidth;
}

// Step 6: how each family feeds cut paper.
void FeedTurn(DRIVERDEVMODE* pdm, DRIVEREXTRA* pdx, LONG code)
{
    const DWORD family = pdx->DeviceFamily;
    switch (family) {
    case FAMILY_PEN:
    case FAMILY_CUTTER:
    case FAMILY_COORD5080:
    case FAMILY_PEN17:
        // IsNotRotatePaperSize reads dmPaperSize, so the new code must already be stored. For
        // FAMILY_CUTTER it is false, which makes the turn there a half turn.
        if (pdx->PaperSource == SOURCE_CUT) TurnArea(pdx, IsNotRotatePaperSize(pdm) ? TURN_B : TURN_HALF, FALSE);
        break;
    case FAMILY_PJL7:
    case FAMILY_PJL10:
    case FAMILY_PJL16:
        // No test of the paper source is needed, since IsNotRotatePaperSize is false for anything
        // but cut paper.
        if (IsNotRotatePaperSize(pdm)) TurnArea(pdx, TURN_A, FALSE);
        break;
    case FAMILY_PENLESS21:
    case FAMILY_PENLESS22:
        if (CodeIn(code, PAPER_ISO_A0, PAPER_ISO_A4)) {
            FeedTurnPenlessIso(pdx, family, code, pdm->dmPublic.dmOrientation);
        } else if (pdx->OptionFlags & OF_Layout) {
            const LONG maxW = family == FAMILY_PENLESS21 ? kLayoutMaxWidth21 : kLayoutMaxWidth22;
            // Width and length are those after the landscape swap. A sheet 5940 wide and 4200 long
            // turns on family 21 but exceeds the limit of family 22.
            if (pdx->PaperWidth >= pdx->PaperLength && pdx->PaperWidth <= maxW) TurnArea(pdx, TURN_B, FALSE);
        }
        break;
    default:
        break;
    }
}

// Rounds a shrunk extent down to the step, never below 0.
LONG RegMarkExtent(LONG extent, BOOL longRule)
{
    LONG v = extent - kRegMarkShrink;
    // An extent of 400 or less collapses to 0 instead of going negative.
    if (v <= 0) return 0;
    // An extent of 15780 shrinks to 15380, which the long rule rounds to 15300 and the ordinary
    // step to 15350.
    if (longRule && v > kRegMarkLongAbove) return v / kRegMarkLongStep * kRegMarkLongStep;
    return v / kRegMarkStep * kRegMarkStep;
}

// Step 8: family 19 shrinks the area for its registration marks, keeping one corner.
void RegistrationMarks(const DRIVERDEVMODE* pdm, DRIVEREXTRA* pdx)
{
    // Has to run after all turns, because the corner it keeps is a corner of the finished area.
    if (pdx->DeviceFamily != FAMILY_PRINTCUT19 || pdx->OutputMode != 1 || (pdx->OptionFlags & OF_LongPlot) ||
        !pdx->RegistrationMark)
        return;
    // Quarter turns counted from portrait: landscape adds one.
    LONG quarter;
    switch (pdx->Rotate) {
    case 0:
        quarter = 0;
        break;
    case 90:
        quarter = 1;
        break;
    case 180:
        quarter = 2;
        break;
    case 270:
        quarter = 3;
        break;
    // Any other angle leaves the area unshrunk.
    default:
        return;
    }
    // Only portrait and landscape have a corner to keep.
    const SHORT orient = pdm->dmPublic.dmOrientation;
    if (orient != DMORIENT_PORTRAIT && orient != DMORIENT_LANDSCAPE) return;
    // Landscape counts as three quarter turns, the same as one back, because step 5 turns by
    // TURN_B just as Rotate 270 does. Landscape with Rotate 90 gives (1 + 3) % 4 = 0 and keeps the
    // left top corner.
    if (orient == DMORIENT_LANDSCAPE) quarter = (quarter + 3) % 4;

    LONG* pa = pdx->PrintableArea;
    // The coarser long rule goes to one extent only: the height for an even quarter, the width for
    // an odd one.
    const BOOL heightRule = quarter == 0 || quarter == 2;
    const LONG w = RegMarkExtent(pa[PA_RIGHT] - pa[PA_LEFT], !heightRule);
    const LONG h = RegMarkExtent(pa[PA_TOP] - pa[PA_BOTTOM], heightRule);
    // Two edges stay and the opposite two move in. An area of 2000 x 3000 from the origin shrinks
    // to 1600 x 2600, so quarter 0 sets right to 1600 and bottom to 400.
    switch (quarter) {
    case 0:  // left, top
        pa[PA_RIGHT] = pa[PA_LEFT] + w;
        pa[PA_BOTTOM] = pa[PA_TOP] - h;
        break;
    case 1:  // right, top
        pa[PA_LEFT] = pa[PA_RIGHT] - w;
        pa[PA_BOTTOM] = pa[PA_TOP] - h;
        break;
    case 2:  // right, bottom
        pa[PA_LEFT] = pa[PA_RIGHT] - w;
        pa[PA_TOP] = pa[PA_BOTTOM] + h;
        break;
    default:  // left, bottom
        pa[PA_RIGHT] = pa[PA_LEFT] + w;
        pa[PA_TOP] = pa[PA_BOTTOM] + h;
        break;
    }
}

}  // namespace

// The result points into PaperTable itself, so the caller must not free it.
const PAPERENTRY* FindPaperByKey(DWORD key)
{
    for (const PAPERENTRY* row = PaperTable; row->FormName || row->Key; row++)
        if (row->Key == key) return row;
    return nullptr;
}

void SetFormSize(DRIVERDEVMODE* pdm, PCWSTR pwstrFormName) { SetFormSizeRule(pdm, pwstrFormName, FALSE); }

// Family, margins, paper source, orientation, rotation and option bits must be final before the
// call, since the class and the turns are derived from them. A later change to one of them calls
// for a new run.
void SetFormSizeRule(DRIVERDEVMODE* pdm, PCWSTR pwstrFormName, BOOL bAlwaysStore)
{
    DEVMODEW* pub = &pdm->dmPublic;
    DRIVEREXTRA* pdx = DevmodeExtra(pdm);
    const DWORD cls = PAPER_KEY_CLASS(GetValidFormFlag(pdm));

    // 1. The paper code: a fixed form, a user size or the application size of the class.
    LONG code = PAPER_FREE_SIZE;
    const PAPERENTRY* fixedRow = nullptr;
    const PAPERENTRY* userRow = nullptr;
    const USERPAPER* user = nullptr;
    // A name that matches nothing leaves the code at PAPER_FREE_SIZE and is then sized exactly
    // like Free Size.
    if (!FormNameEqual(pwstrFormName, kFreeSize)) {
        BOOL hit = FALSE;
        for (const PAPERENTRY* row = PaperTable; !hit && (row->FormName || row->Key); row++) {
            if (PAPER_KEY_CLASS(row->Key) != cls) continue;
            // This row stands for the names held in the record and is not matched by its own name.
            // A class without such a row cannot resolve a user size.
            if (FormNameEqual(row->FormName, kUserSize1)) {
                // Kept even when no name matches here; step 4 takes the margins of user sizes from
                // it.
                if (!userRow) userRow = row;
                for (int k = 0; k <= KV_USER_PAPERS; k++) {
                    // The last index stands for the application size, so a user size with the same
                    // name wins.
                    const USERPAPER* up = k < KV_USER_PAPERS ? &pdx->UserPaperSize[k] : &pdx->AppPaperSize;
                    if (FormNameEqual(pwstrFormName, up->Name)) {
                        code = k < KV_USER_PAPERS ? PAPER_USER_FIRST + k : PAPER_APPLICATION;
                        user = up;
                        hit = TRUE;
                        break;
                    }
                }
            } else if (FormNameEqual(pwstrFormName, row->FormName)) {
                code = (LONG)PAPER_KEY_CODE(row->Key);
                fixedRow = row;
                hit = TRUE;
            }
        }
    }

    // 2. The size.
    LONG w = 0, l = 0;
    if (code == PAPER_FREE_SIZE) {
        w = pdx->ImageableArea[0];
        l = pdx->ImageableArea[1];
    } else if (user) {
        w = user->Width;
        l = user->Length;
    } else if (fixedRow) {
        w = fixedRow->Width;
        l = fixedRow->Length;
    }

    // 3. The public fields; sizes above 16 bits leave them 0 (or, always
    // stored, become the largest 16-bit size).
    pub->dmPaperSize = (SHORT)code;
    // The two rules differ only for large sheets: 40000 x 20000 is stored here as 32767 x 20000,
    // while the other rule zeroes both fields and clears both bits.
    if (bAlwaysStore) {
        pub->dmPaperWidth = (SHORT)(w > KV_PUBLIC_PAPER_MAX ? KV_PUBLIC_PAPER_MAX : w);
        pub->dmPaperLength = (SHORT)(l > KV_PUBLIC_PAPER_MAX ? KV_PUBLIC_PAPER_MAX : l);
        if (code >= PAPER_APPLICATION)
            pub->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        else
            pub->dmFields &= ~(DWORD)(DM_PAPERLENGTH | DM_PAPERWIDTH);
    } else if (w <= KV_PUBLIC_PAPER_MAX && l <= KV_PUBLIC_PAPER_MAX) {
        pub->dmPaperWidth = (SHORT)w;
        pub->dmPaperLength = (SHORT)l;
        if (code >= PAPER_APPLICATION)
            pub->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        else
            pub->dmFields &= ~(DWORD)(DM_PAPERLENGTH | DM_PAPERWIDTH);
    } else {
        pub->dmPaperWidth = 0;
        pub->dmPaperLength = 0;
        pub->dmFields &= ~(DWORD)(DM_PAPERLENGTH | DM_PAPERWIDTH);
    }

    // 4. Paper and printable area.
    pdx->PaperWidth = w;
    // The private size keeps its full value even where the public fields were capped or zeroed.
    pdx->PaperLength = l;
    // PaperMargin 2 drops the margins of fixed and user forms alike.
    if (code == PAPER_FREE_SIZE || pdx->PaperMargin == 2) {
        WholeSheet(pdx);
    } else if (fixedRow) {
        // A fixed row holds finished edge positions, whereas a user row holds margins.
        pdx->PrintableArea[PA_LEFT] = fixedRow->Left;
        pdx->PrintableArea[PA_TOP] = fixedRow->Top;
        pdx->PrintableArea[PA_RIGHT] = fixedRow->Right;
        pdx->PrintableArea[PA_BOTTOM] = fixedRow->Bottom;
    } else {
        // The margins are applied to the user's own size: 3000 x 4000 with margins 50, 60, 70, 80
        // gives left 50, top 3940, right 2930, bottom 80.
        const LONG ml = userRow ? userRow->Left : 0, mt = userRow ? userRow->Top : 0;
        const LONG mr = userRow ? userRow->Right : 0, mb = userRow ? userRow->Bottom : 0;
        pdx->PrintableArea[PA_LEFT] = ml;
        pdx->PrintableArea[PA_TOP] = l - mt;
        pdx->PrintableArea[PA_RIGHT] = w - mr;
        pdx->PrintableArea[PA_BOTTOM] = mb;
    }

    // 5. Landscape swaps the sheet.
    if (pub->dmOrientation == DMORIENT_LANDSCAPE) TurnArea(pdx, TURN_B, TRUE);

    // 6. Cut-paper feeding by family.
    FeedTurn(pdm, pdx, code);

    // 7. Rotation.
    const BOOL penlessLayout = (pdx->DeviceFamily == FAMILY_PENLESS21 || pdx->DeviceFamily == FAMILY_PENLESS22) &&
                               (pdx->OptionFlags & OF_Layout);
    // These turns move the margins but leave PaperWidth and PaperLength alone; only landscape
    // swaps the sheet.
    switch (pdx->Rotate) {
    case 90:
        if (!penlessLayout) TurnArea(pdx, TURN_A, FALSE);
        break;
    case 180:
        TurnArea(pdx, TURN_HALF, FALSE);
        break;
    case 270:
        TurnArea(pdx, TURN_B, FALSE);
        break;
    default:
        break;
    }

    // 8. Registration marks of family 19.
    RegistrationMarks(pdm, pdx);
}

// Counts first, then fills. Both passes must keep the same class test and copy count, or the fill
// would overrun the array. Three fixed rows and one user row give 3 + 11 = 14 entries.
PAPERENTRY* GetDatabaseForms(DWORD* pcForms, DWORD dwClass)
{
    const DWORD cls = PAPER_KEY_CLASS(dwClass);
    DWORD count = 0;
    for (const PAPERENTRY* row = PaperTable; row->FormName || row->Key; row++)
        if (PAPER_KEY_CLASS(row->Key) == cls)
            count += FormNameEqual(row->FormName, kUserSize1) ? KV_USER_SIZE_COPIES : 1;
    // Written before the allocation, so the count is valid even when null is returned.
    if (pcForms) *pcForms = count;

    // Room for at least one entry is requested, so an empty class gives an array with count 0, and
    // null is left to mean that memory ran out.
    PAPERENTRY* forms = (PAPERENTRY*)KvAllocMem((ULONG)(count ? count : 1) * sizeof(PAPERENTRY));
    if (!forms) return nullptr;
    DWORD n = 0;
    for (const PAPERENTRY* row = PaperTable; row->FormName || row->Key; row++) {
        if (PAPER_KEY_CLASS(row->Key) != cls) continue;
        const int copies = FormNameEqual(row->FormName, kUserSize1) ? KV_USER_SIZE_COPIES : 1;
        for (int i = 0; i < copies; i++) forms[n++] = *row;
    }
    return forms;
}
