// Paper forms: paper code, public fields, sheet and printable area of a form
// in its class, the turns for orientation, feeding, rotation and registration
// marks, and the form lists of a class.
#include <gtest/gtest.h>

#include <cstring>

#include "lib/filters.h"
#include "lib/forms.h"
#include "lib/kvsys.h"
#include "settings_support.h"

namespace {

// These have to match the form names in the paper table character for character, including case; a
// name that is not found silently becomes the free size.
const WCHAR kA4[] = u"ISO A4 210 x 297 mm";
const WCHAR kA3[] = u"ISO A3 297 x 420 mm";
const WCHAR kA2[] = u"ISO A2 420 x 594 mm";

// Distances are tenths of a millimetre, so A4 is 2100 by 2970. They are measured from the lower
// left corner of the sheet, which is why top is larger than bottom.
struct Area {
    LONG left, top, right, bottom;
};

Area AreaOf(const DRIVERDEVMODE& dm)
{
    const LONG* pa = dm.dmExtra.PrintableArea;
    return {pa[0], pa[1], pa[2], pa[3]};
}

// EXPECT_EQ needs this comparison, and the stream operator below lets a failure print the four
// edges instead of raw bytes.
bool operator==(const Area& a, const Area& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::ostream& operator<<(std::ostream& os, const Area& a)
{
    return os << "(" << a.left << ", " << a.top << ", " << a.right << ", " << a.bottom << ")";
}

// A default record of the row with the settings that choose class and turns.
DRIVERDEVMODE Record(DWORD row, WORD source, SHORT orient, WORD rotate, WORD margin = 0, DWORD setFlags = 0,
                     DWORD clearFlags = 0)
{
    // The row's defaults come first, so that a case states just the settings in which it differs
    // from them.
    DRIVERDEVMODE dm = DefaultRecord(row);
    dm.dmExtra.PaperSource = source;
    dm.dmPublic.dmOrientation = orient;
    dm.dmExtra.Rotate = rotate;
    dm.dmExtra.PaperMargin = margin;
    // Clearing comes after setting, so a flag named in both masks ends up off.
    dm.dmExtra.OptionFlags = (dm.dmExtra.OptionFlags | setFlags) & ~clearFlags;
    return dm;
}

}  // namespace

// A case is worked out by taking the class's margins for the upright sheet and moving them round
// its edges. Class 0x0090 has left 125, top 70, right 125, bottom 230, so upright A4 gives 2100 -
// 125 = 1975 and 2970 - 70 = 2900. With rotation 90 the bottom margin moves to the left and the
// top one to the right: left 230, right 2100 - 70 = 2030. Rotation 270 moves them the other way,
// and 180 exchanges top and bottom.
TEST(SetFormSize, PrintableAreaByClassAndTurn)
{
    // Landscape exchanges w and l, but rotation does not: the rotated A4 cases keep 2100 by 2970
    // and differ just in their area. In the cut-sheet landscape case two turns add up. Landscape
    // first gives margins left 70, top 125, right 230, bottom 125, and turn B then makes them left
    // 125, top 230, right 125, bottom 70.
    struct Case {
        const char* what;
        DWORD row;
        WORD source;
        SHORT orient;
        WORD rotate, margin;
        DWORD setFlags, clearFlags;
        const WCHAR* form;
        DWORD cls;
        LONG w, l;
        // For class 0x0018 the usual margins are 10 at the sides and 50 at top and bottom. Where a
        // case extends the area, the 50 on one side is dropped and the area reaches the sheet's
        // edge: A4 portrait on family 22 has top 2970 instead of 2920. In the A3 portrait layout
        // case of family 21 the remaining 50 is at the left, and it is the right edge that reaches
        // 2970.
        Area area;
    } cases[] = {
        {"flat A4 portrait roll",
         ROW_BR5831,
         SOURCE_ROLL,
         1,
         0,
         0,
         0,
         0,
         kA4,
         0x0110,
         2100,
         2970,
         {50, 2920, 2050, 50}},
        {"flat A4 landscape roll",
         ROW_BR5831,
         SOURCE_ROLL,
         2,
         0,
         0,
         0,
         0,
         kA4,
         0x0110,
         2970,
         2100,
         {50, 2050, 2920, 50}},
        {"grit A4 portrait roll",
         ROW_PLOTTER,
         SOURCE_ROLL,
         1,
         0,
         0,
         0,
         0,
         kA4,
         0x0090,
         2100,
         2970,
         {125, 2900, 1975, 230}},
        {"grit A4 landscape roll",
         ROW_PLOTTER,
         SOURCE_ROLL,
         2,
         0,
         0,
         0,
         0,
         kA4,
         0x0090,
         2970,
         2100,
         {70, 1975, 2740, 125}},
        {"grit A4 landscape cut: turn B",
         ROW_PLOTTER,
         SOURCE_CUT,
         2,
         0,
         0,
         0,
         0,
         kA4,
         0x0090,
         2970,
         2100,
         {125, 1870, 2845, 70}},
        {"grit A3 portrait cut: half turn",
         ROW_PLOTTER,
         SOURCE_CUT,
         1,
         0,
         0,
         0,
         0,
         kA3,
         0x0090,
         2970,
         4200,
         {125, 3970, 2845, 70}},
        {"rotate 90: turn A",
         ROW_PLOTTER,
         SOURCE_ROLL,
         1,
         90,
         0,
         0,
         0,
         kA4,
         0x0090,
         2100,
         2970,
         {230, 2845, 2030, 125}},
        {"rotate 180: half turn",
         ROW_PLOTTER,
         SOURCE_ROLL,
         1,
         180,
         0,
         0,
         0,
         kA4,
         0x0090,
         2100,
         2970,
         {125, 2740, 1975, 70}},
        {"rotate 270: turn B",
         ROW_PLOTTER,
         SOURCE_ROLL,
         1,
         270,
         0,
         0,
         0,
         kA4,
         0x0090,
         2100,
         2970,
         {70, 2845, 1870, 125}},
        {"no margin: whole sheet",
         ROW_PLOTTER,
         SOURCE_ROLL,
         1,
         0,
         2,
         0,
         0,
         kA4,
         0x0020,
         2100,
         2970,
         {0, 2970, 2100, 0}},
        {"family 21 A4 landscape",
         ROW_YB2758,
         SOURCE_PLOTTER,
         2,
         0,
         0,
         0,
         OF_Layout,
         kA4,
         0x0018,
         2970,
         2100,
         {10, 2100, 2960, 50}},
        {"family 21 A3 portrait layout",
         ROW_YB2758,
         SOURCE_PLOTTER,
         1,
         0,
         0,
         OF_Layout,
         0,
         kA3,
         0x0018,
         2970,
         4200,
         {50, 4190, 2970, 10}},
        {"family 21 A4 portrait layout",
         ROW_YB2758,
         SOURCE_PLOTTER,
         1,
         0,
         0,
         OF_Layout,
         0,
         kA4,
         0x0018,
         2100,
         2970,
         {10, 2970, 2090, 50}},
        {"family 21 A4 landscape layout",
         ROW_YB2758,
         SOURCE_PLOTTER,
         2,
         0,
         0,
         OF_Layout,
         0,
         kA4,
         0x0018,
         2970,
         2100,
         {50, 2090, 2970, 10}},
        {"family 22 A4 portrait",
         ROW_YB9822,
         SOURCE_PLOTTER,
         1,
         0,
         0,
         0,
         OF_Layout,
         kA4,
         0x0018,
         2100,
         2970,
         {10, 2970, 2090, 50}},
        {"family 22 A3 landscape: turn A, extend",
         ROW_YB9822,
         SOURCE_PLOTTER,
         2,
         0,
         0,
         0,
         OF_Layout,
         kA3,
         0x0018,
         4200,
         2970,
         {10, 2970, 4190, 50}},
        {"family 22 A2 landscape: no extend",
         ROW_YB9822,
         SOURCE_PLOTTER,
         2,
         0,
         0,
         0,
         OF_Layout,
         kA2,
         0x0018,
         5940,
         4200,
         {10, 4150, 5930, 50}},
        {"family 21 layout skips rotate 90",
         ROW_YB2758,
         SOURCE_PLOTTER,
         1,
         90,
         0,
         OF_Layout,
         0,
         kA4,
         0x0018,
         2100,
         2970,
         {10, 2970, 2090, 50}},
        {"family 7 A4 portrait cut: turn A",
         33,
         SOURCE_CUT,
         1,
         0,
         0,
         0,
         0,
         kA4,
         0x5400,
         2100,
         2970,
         {50, 2845, 1800, 125}},
        {"family 7 A3 portrait cut: no turn",
         33,
         SOURCE_CUT,
         1,
         0,
         0,
         0,
         0,
         kA3,
         0x5400,
         2970,
         4200,
         {125, 3900, 2845, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DRIVERDEVMODE dm = Record(c.row, c.source, c.orient, c.rotate, c.margin, c.setFlags, c.clearFlags);
        // The margins come from the row of this class, so a wrong class stops the test here
        // instead of showing up as a puzzling area below.
        ASSERT_EQ(GetValidFormFlag(&dm) >> 16, c.cls);
        SetFormSize(&dm, c.form);
        EXPECT_EQ(dm.dmExtra.PaperWidth, c.w);
        EXPECT_EQ(dm.dmExtra.PaperLength, c.l);
        EXPECT_EQ(AreaOf(dm), c.area);
    }
}

// The public fields keep the portrait size; the record's own fields turn.
TEST(SetFormSize, PublicFieldsStayPortrait)
{
    DRIVERDEVMODE dm = Record(ROW_PLOTTER, SOURCE_ROLL, 2, 0);
    // The default record may already have these bits, so they are cleared to prove that
    // SetFormSize sets them itself.
    dm.dmPublic.dmFields &= ~(DWORD)(DM_PAPERWIDTH | DM_PAPERLENGTH);
    SetFormSize(&dm, kA3);
    EXPECT_EQ(dm.dmPublic.dmPaperSize, PAPER_ISO_A3);
    EXPECT_EQ(dm.dmPublic.dmPaperWidth, 2970);
    EXPECT_EQ(dm.dmPublic.dmPaperLength, 4200);
    EXPECT_EQ(dm.dmPublic.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), (DWORD)(DM_PAPERWIDTH | DM_PAPERLENGTH));
    // In landscape the record's own width is the long side, 4200, while the public width above is
    // still 2970.
    EXPECT_EQ(dm.dmExtra.PaperWidth, 4200);
}

// The steps share one record on purpose. The first form clears the two size bits, and the second,
// which fits, must bring them back. User sizes are numbered from 1 in their names and from 0 in
// the array, so "User Size 3" is entry 2.
TEST(SetFormSize, UserSizesAndTheApplicationSize)
{
    DRIVERDEVMODE dm = Record(ROW_PLOTTER, SOURCE_ROLL, 1, 0);
    // Beyond the 16-bit public fields: both 0 and both bits cleared, the real size kept.
    dm.dmExtra.UserPaperSize[2].Width = 40000;
    // The length would fit by itself, but the public fields are dropped as a pair as soon as one
    // of them does not.
    dm.dmExtra.UserPaperSize[2].Length = 900;
    SetFormSize(&dm, u"User Size 3");
    EXPECT_EQ(dm.dmPublic.dmPaperSize, PAPER_USER_FIRST + 2);
    EXPECT_EQ(dm.dmPublic.dmPaperWidth, 0);
    EXPECT_EQ(dm.dmPublic.dmPaperLength, 0);
    EXPECT_EQ(dm.dmPublic.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), 0u);
    EXPECT_EQ(dm.dmExtra.PaperWidth, 40000);
    EXPECT_EQ(dm.dmExtra.PaperLength, 900);
    // Margins of the class's "User Size 1" row: 125, 70, 125, 230.
    EXPECT_EQ(AreaOf(dm), (Area{125, 830, 39875, 230}));

    // 32767 still fits the public fields.
    dm.dmExtra.AppPaperSize.Width = 32767;
    // This is the largest value of a signed 16-bit field, so both sides sit exactly on the limit.
    dm.dmExtra.AppPaperSize.Length = 32767;
    SetFormSize(&dm, u"Specify within application");
    EXPECT_EQ(dm.dmPublic.dmPaperSize, PAPER_APPLICATION);
    EXPECT_EQ(dm.dmPublic.dmPaperWidth, 32767);
    EXPECT_EQ(dm.dmPublic.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), (DWORD)(DM_PAPERWIDTH | DM_PAPERLENGTH));

    // Without margins, a user size prints to its edges.
    dm.dmExtra.PaperMargin = 2;
    // The size stored for entry 2 at the start is still in the record; margin setting 2 moves it
    // to a class that has no margins.
    SetFormSize(&dm, u"User Size 3");
    EXPECT_EQ(AreaOf(dm), (Area{0, 900, 40000, 0}));
}

// Families 21 and 22 turn a wide sheet other than ISO A0-A4 only with layout,
// and only up to their widest sheet.
TEST(SetFormSize, PenlessLayoutTurnsWideUserSizes)
{
    // The turned area has the margins left 50, top 10, right 50, bottom 10, so 5000 by 4000
    // becomes right 4950 and top 3990. Without the turn it is right 4990 and top 3950. Unlike the
    // ISO A4 cases, both 50s are kept here and no side is extended. On family 22 a width of 4200
    // is still turned and 5000 is not.
    struct Case {
        const char* what;
        DWORD row;
        DWORD setFlags, clearFlags;
        LONG w, l;
        Area area;
    } cases[] = {
        // class 0x0018, margins 10, 50, 10, 50
        {"family 21 layout, 5000 wide: turn B", ROW_YB2758, OF_Layout, 0, 5000, 4000, {50, 3990, 4950, 10}},
        {"family 22 layout, 5000 wide: too wide", ROW_YB9822, OF_Layout, 0, 5000, 4000, {10, 3950, 4990, 50}},
        {"family 22 layout, 4200 wide: turn B", ROW_YB9822, OF_Layout, 0, 4200, 4000, {50, 3990, 4150, 10}},
        {"family 21 without layout", ROW_YB2758, 0, OF_Layout, 5000, 4000, {10, 3950, 4990, 50}},
        {"family 21 layout, narrower than long", ROW_YB2758, OF_Layout, 0, 3000, 4000, {10, 3950, 2990, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DRIVERDEVMODE dm = Record(c.row, SOURCE_PLOTTER, 1, 0, 0, c.setFlags, c.clearFlags);
        // The class is the same in all five cases, so the differences between the areas come from
        // the turn alone.
        ASSERT_EQ(GetValidFormFlag(&dm) >> 16, 0x0018u);
        dm.dmExtra.UserPaperSize[0].Width = c.w;
        dm.dmExtra.UserPaperSize[0].Length = c.l;
        SetFormSize(&dm, u"User Size 1");
        EXPECT_EQ(dm.dmPublic.dmPaperSize, PAPER_USER_FIRST);
        EXPECT_EQ(AreaOf(dm), c.area);
    }
}

// The free size takes its width and length from the first two entries of ImageableArea and has no
// margins. A name in the wrong case and a null pointer both end there, as does the form's own
// name, so callers cannot tell a misspelt form from a chosen free size except by comparing names
// themselves.
TEST(SetFormSize, UnknownNameIsFreeSize)
{
    DRIVERDEVMODE dm = Record(ROW_PLOTTER, SOURCE_ROLL, 1, 0);
    dm.dmExtra.ImageableArea[0] = 5000;
    dm.dmExtra.ImageableArea[1] = 6000;
    const WCHAR* names[] = {u"No Such Form", u"Free Size", u"iso a4 210 x 297 mm", nullptr};
    for (const WCHAR* name : names) {
        SetFormSize(&dm, name);
        EXPECT_EQ(dm.dmPublic.dmPaperSize, PAPER_FREE_SIZE);
        EXPECT_EQ(dm.dmExtra.PaperWidth, 5000);
        EXPECT_EQ(dm.dmExtra.PaperLength, 6000);
        EXPECT_EQ(AreaOf(dm), (Area{0, 6000, 5000, 0}));
    }
    // A form of another class is not found either: ANSI 30/42 is not in class 0x0110.
    DRIVERDEVMODE flat = Record(ROW_BR5831, SOURCE_ROLL, 1, 0);
    // The form has to be looked up within the record's class: a name that exists elsewhere in the
    // paper table counts as unknown here.
    SetFormSize(&flat, u"ANSI 30/42 30 x 42 in");
    EXPECT_EQ(flat.dmPublic.dmPaperSize, PAPER_FREE_SIZE);
}

// A name of 32 characters without a terminator is compared as its first 31.
TEST(SetFormSize, NamesAreComparedWithinTheirField)
{
    // The field is filled to its last character, so a comparison that ran on to a terminator would
    // read past the name into what follows it.
    DRIVERDEVMODE dm = Record(ROW_PLOTTER, SOURCE_ROLL, 1, 0);
    for (int i = 0; i < KV_USERPAPER_NAME_CHARS; i++) dm.dmExtra.UserPaperSize[4].Name[i] = u'X';
    WCHAR name[40];
    for (int i = 0; i < 40; i++) name[i] = u'X';
    // This leaves 31 characters, one fewer than the field holds; the two match because the field's
    // last character is ignored.
    name[31] = 0;
    SetFormSize(&dm, name);
    EXPECT_EQ(dm.dmPublic.dmPaperSize, PAPER_USER_FIRST + 4);
}

// With marks on, both sides of the area lose 400 and are then rounded down. For the first case the
// plain area is 1700 by 16470: the width becomes 1300, and the height 16070 is rounded to 16000.
// One corner stays in place and the other edges move. Portrait keeps left and top, so right is 150
// + 1300 = 1450 and bottom is 16520 - 16000 = 520. With rotation 180 the corner kept is right and
// bottom, so left becomes 1850 - 1300 = 550.
TEST(SetFormSize, RegistrationMarksOfFamily19)
{
    struct Case {
        // In the landscape case the sheet is first turned to 16570 by 2000, so it is now the width
        // that is cut from 16470 to 16000, and right becomes 50 + 16000 = 16050.
        SHORT orient;
        WORD rotate;
        LONG w, l;
        Area area;
    } cases[] = {
        // Class 0x9102 margins 150, 50, 150, 50.
        {1, 0, 2000, 16570, {150, 16520, 1450, 520}},        // height 16470 -> 16000 (by 100)
        {1, 0, 2000, 12570, {150, 12520, 1450, 470}},        // height 12470 -> 12050 (by 50)
        {1, 0, 500, 12570, {150, 12520, 150, 470}},          // width 200 -> below 400: 0
        {1, 180, 2000, 16570, {550, 16000 + 50, 1850, 50}},  // right, bottom kept; height rule
        {2, 0, 2000, 16570, {50, 1450, 16050, 150}},         // landscape 0: left, bottom; width rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orient << "/" << c.rotate << " " << c.w << "x" << c.l);
        DRIVERDEVMODE dm = Record(ROW_WZ7392, SOURCE_ROLL, c.orient, c.rotate);
        // Output mode 1 with cutter mode 0 on a roll selects class 0x9102, whose margins the
        // expected areas are built on; the marks are applied in this output mode but not in mode
        // 0.
        dm.dmExtra.OutputMode = 1;
        dm.dmExtra.RegistrationMark = 1;
        dm.dmExtra.CutterMode = 0;
        ASSERT_EQ(GetValidFormFlag(&dm) >> 16, 0x9102u);
        dm.dmExtra.UserPaperSize[0].Width = c.w;
        dm.dmExtra.UserPaperSize[0].Length = c.l;
        SetFormSize(&dm, u"User Size 1");
        EXPECT_EQ(AreaOf(dm), c.area);
    }
    // Without the marks, with LongPlot, in another output mode, or in an
    // orientation or rotation the corner table does not name, the area stays.
    struct Stays {
        // A case departs in one setting from the first mark case above, so an area that changes
        // points straight at the condition that was lost.
        const char* what;
        SHORT orient;
        WORD rotate, outputMode;
        DWORD mark, setFlags;
    } stays[] = {
        {"long plot", 1, 0, 1, 1, OF_LongPlot}, {"no marks", 1, 0, 1, 0, 0},      {"print and cut", 1, 0, 0, 1, 0},
        {"orientation 0", 0, 0, 1, 1, 0},       {"orientation 3", 3, 0, 1, 1, 0}, {"rotation 45", 1, 45, 1, 1, 0},
    };
    for (const Stays& c : stays) {
        SCOPED_TRACE(c.what);
        DRIVERDEVMODE dm = Record(ROW_WZ7392, SOURCE_ROLL, c.orient, c.rotate, 0, c.setFlags);
        dm.dmExtra.OutputMode = c.outputMode;
        dm.dmExtra.RegistrationMark = c.mark;
        dm.dmExtra.CutterMode = 0;
        dm.dmExtra.UserPaperSize[0].Width = 2000;
        dm.dmExtra.UserPaperSize[0].Length = 16570;
        SetFormSize(&dm, u"User Size 1");
        // This is the plain area of the 2000 by 16570 sheet with the margins 150 and 50 taken off,
        // before the marks would reduce it.
        EXPECT_EQ(AreaOf(dm), (Area{150, 16520, 1850, 50}));
    }
}

// The class is passed in the high word, the form in which GetValidFormFlag returns it. The array
// belongs to the caller, who releases it with KvFreeMem.
TEST(GetDatabaseForms, RowsOfAClass)
{
    struct Case {
        DWORD cls;
        DWORD count;
    } cases[] = {{0x0200, 17}, {0x0090, 32}, {0x0110, 32}, {0x0048, 17}, {0x7777, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.cls);
        // A starting value that no class has as its count, so the unknown class 0x7777 shows that
        // 0 is really written.
        DWORD n = 12345;
        PAPERENTRY* forms = GetDatabaseForms(&n, c.cls << 16);
        EXPECT_EQ(n, c.count);
        // This holds for the unknown class too: it gets an empty array that still has to be freed,
        // so null means a failed allocation and not an empty class.
        ASSERT_NE(forms, nullptr);
        for (DWORD i = 0; i < n; i++) EXPECT_EQ(PAPER_KEY_CLASS(forms[i].Key), c.cls);
        KvFreeMem(forms);
    }

    DWORD n = 0;
    PAPERENTRY* forms = GetDatabaseForms(&n, 0x0200u << 16);
    ASSERT_NE(forms, nullptr);
    const WCHAR* expect[] = {u"ISO A4 210 x 297 mm", u"ISO A3 297 x 420 mm",  u"ISO A2 420 x 594 mm",
                             u"ISO A1 594 x 841 mm", u"ISO A0 841 x 1189 mm", u"Free Size"};
    for (int i = 0; i < 6; i++) EXPECT_EQ(Wide(forms[i].FormName, 40), expect[i]);
    // The eleven rows after the six named forms carry the same text, so a caller that needs to
    // tell these entries apart cannot do it by FormName.
    for (int i = 6; i < 17; i++) EXPECT_EQ(Wide(forms[i].FormName, 40), u"User Size 1");
    KvFreeMem(forms);
}

TEST(GetDatabaseForms, NoMemoryStillCounts)
{
    // Makes the allocation inside GetDatabaseForms fail. The count must still be right, so a
    // caller has to check the pointer before using the count to walk the array.
    KvMemFailAllocation(1);
    DWORD n = 0;
    EXPECT_EQ(GetDatabaseForms(&n, 0x0200u << 16), nullptr);
    EXPECT_EQ(n, 17u);
}
