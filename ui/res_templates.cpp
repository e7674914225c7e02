// The interface driver's dialog templates: every page layout (paper,
// options, cut, graphics, colour) and every dialog the pages open, each a
// caption and its controls {id, class, style, text, rectangle}. The layout is
// a grid of our own, one pixel per unit; controls a layout shares with others
// come from one macro.
#include "ui/resources.h"

namespace {

// Describes dialogs as constant data: small macros turn a grid column and row into a full control
// entry, larger ones bundle the entries several layouts share, and arrays string these together.
// UiDialogs at the end ties an array to its dialog id, caption and size and takes the control
// count from the array itself. A control's place comes from its grid position, while array order
// is template order and so tab order; the two can be changed apart. A bundle keeps its rows
// wherever it is used, so bundles that claim the same row are alternatives.
constexpr SHORT kX = 8;     // left margin
constexpr SHORT kY = 8;     // top margin
// Control widths are a number of columns less a gap of 4: one column gives 80-4 = 76, two give
// 2*80-4 = 156 and three give 3*80-4 = 236. Changing the column means changing the widths in the
// macros below as well.
constexpr SHORT kCol = 80;  // grid column
// Edits and buttons are 14 high, which leaves 4 units to the next row. Taller controls need rows
// left free beneath them.
constexpr SHORT kRow = 18;  // grid row
// Room for five columns: the last one starts at 8+4*80 = 328, and a 76-unit button there ends at
// 404. A button in a sixth column would run from 408 to 484, past the edge.
constexpr SHORT kPageCx = 480;
// The lowest row a page uses is 20, on the colour pages: its buttons start at 8+20*18 = 368 and
// end at 382.
constexpr SHORT kPageCy = 420;

}  // namespace

// The parentheses around the argument matter because DETAIL_POINT passes a sum: for column 2 + 1
// the result must be 8+3*80 = 248, where the bare text would multiply just the 1. The cast brings
// the int result back to the SHORT of a control's rectangle.
#define GX(c) (SHORT)(kX + (c)*kCol)
// SLIDER passes r + 1 here, so the argument needs its parentheses too: row 8 + 1 gives 8+9*18 =
// 170.
#define GY(r) (SHORT)(kY + (r)*kRow)
// A one-letter macro replaces that token in whatever text follows, headers included, so it has to
// stay below the #include line.
#define V WS_VISIBLE
// For controls the Tab key should stop at. Statics, swatches, group boxes and up-down arrows take
// plain V instead, so Tab passes them by.
#define TAB (WS_VISIBLE | WS_TABSTOP)

// An & in a static's text makes a shortcut that moves the focus on to the next control that can
// take it, so a label has to stand in the array ahead of the control it names. Labels given
// IDC_STATIC share that id and cannot be told apart by it; a label that code must reach needs an
// id of its own.
#define LABEL(id, t, c, r)                                                                                             \
    {                                                                                                                  \
        id, KV_CLASS_STATIC, V | SS_LEFT, t, GX(c), GY(r), 76, 12                                                      \
    }
// The same static as LABEL over three columns, 236 units instead of 76, for lines that stand alone
// in their row.
#define WIDELABEL(id, t, c, r)                                                                                         \
    {                                                                                                                  \
        id, KV_CLASS_STATIC, V | SS_LEFT, t, GX(c), GY(r), 236, 12                                                     \
    }
// A static with no text in the template; what it shows has to be set while the dialog runs. It
// covers three columns, so a button in the same row belongs in column 3 or 4.
#define TEXT(id, c, r)                                                                                                 \
    {                                                                                                                  \
        id, KV_CLASS_STATIC, V | SS_LEFT, nullptr, GX(c), GY(r), 236, 12                                               \
    }
// ES_AUTOHSCROLL lets the text run on past the 60-unit box; without it typing would stop at the
// right edge.
#define EDIT(id, c, r)                                                                                                 \
    {                                                                                                                  \
        id, KV_CLASS_EDIT, TAB | ES_AUTOHSCROLL, nullptr, GX(c), GY(r), 60, 14                                         \
    }
// UDS_AUTOBUDDY makes the arrows adopt the control just before them in the z-order, so an UPDOWN
// has to follow its EDIT directly in the array. An entry put between the two would become the
// buddy, and UDS_SETBUDDYINT would then write the number there. The x position is the edit's right
// edge: in column 1 that is 88+60 = 148.
#define UPDOWN(id, c, r)                                                                                               \
    {                                                                                                                  \
        id, KV_CLASS_UPDOWN, V | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, nullptr, (SHORT)(GX(c) + 60),       \
            GY(r), 12, 14                                                                                              \
    }
// The height of 120 is that of the opened drop-down, not of the closed field, so the rectangle may
// reach over the rows below without hiding them. CBS_DROPDOWNLIST allows a choice from the list
// but no typed text.
#define LIST(id, c, r)                                                                                                 \
    {                                                                                                                  \
        id, KV_CLASS_COMBOBOX, TAB | CBS_DROPDOWNLIST, nullptr, GX(c), GY(r), 156, 120                                 \
    }
// A drop-down list whose items the dialog paints on WM_DRAWITEM. CBS_HASSTRINGS keeps the strings
// in the control even so, so item text can still be read back from it; without it an owner-drawn
// list stores just the item data.
#define ODLIST(id, c, r)                                                                                               \
    {                                                                                                                  \
        id, KV_CLASS_COMBOBOX, TAB | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, nullptr, GX(c), GY(r),    \
            156, 120                                                                                                   \
    }
// BS_CHECKBOX does not change its own mark on a click: it sends BN_CLICKED, and the dialog's code
// must set the new state. Use ACHECK where the box should toggle by itself; swapping one for the
// other means changing the click handling too.
#define CHECK(id, t, c, r)                                                                                             \
    {                                                                                                                  \
        id, KV_CLASS_BUTTON, TAB | BS_CHECKBOX, t, GX(c), GY(r), 156, 12                                               \
    }
// BS_AUTOCHECKBOX has already toggled when BN_CLICKED arrives, so a handler reads the state and
// must not flip it again.
#define ACHECK(id, t, c, r)                                                                                            \
    {                                                                                                                  \
        id, KV_CLASS_BUTTON, TAB | BS_AUTOCHECKBOX, t, GX(c), GY(r), 156, 12                                           \
    }
// The first radio button of a set. WS_GROUP opens a group that runs on to the next control with
// that style, and choosing an automatic radio button clears the others in its group. Put this
// entry first in the set and RADIO entries after it.
#define GRADIO(id, t, c, r)                                                                                            \
    {                                                                                                                  \
        id, KV_CLASS_BUTTON, TAB | WS_GROUP | BS_AUTORADIOBUTTON, t, GX(c), GY(r), 156, 12                             \
    }
// A further member of the group opened by the GRADIO before it. Without that opening entry the
// button would join whatever group came earlier in the array.
#define RADIO(id, t, c, r)                                                                                             \
    {                                                                                                                  \
        id, KV_CLASS_BUTTON, TAB | BS_AUTORADIOBUTTON, t, GX(c), GY(r), 156, 12                                        \
    }
#define BUTTON(id, t, c, r)                                                                                            \
    {                                                                                                                  \
        id, KV_CLASS_BUTTON, TAB | BS_PUSHBUTTON, t, GX(c), GY(r), 76, 14                                              \
    }
// The button the Enter key presses while no other push button has the focus; a dialog should carry
// one at most.
#define DEFBUTTON(id, t, c, r)                                                                                         \
    {                                                                                                                  \
        id, KV_CLASS_BUTTON, TAB | BS_DEFPUSHBUTTON, t, GX(c), GY(r), 76, 14                                           \
    }
// An owner-drawn button used as a colour field: the dialog paints it on WM_DRAWITEM. It has no tab
// stop, so the keyboard reaches the colour through the button placed beside it.
#define SWATCH(id, c, r)                                                                                               \
    {                                                                                                                  \
        id, KV_CLASS_BUTTON, V | BS_OWNERDRAW, nullptr, GX(c), GY(r), 40, 14                                           \
    }
// Just 12 units high, so this is a heading line and not a frame: the controls that belong to it
// stand in the rows beneath, outside its rectangle.
#define GROUPBOX(id, t, c, r)                                                                                          \
    {                                                                                                                  \
        id, KV_CLASS_BUTTON, V | BS_GROUPBOX, t, GX(c), GY(r), 236, 12                                                 \
    }
// An icon is 32 high and needs two rows: at row 2 it runs from 44 to 76, and the next one can
// start at row 4, which is 80. The template names no picture, so the icon has to be set at run
// time.
#define ICON(id, c, r)                                                                                                 \
    {                                                                                                                  \
        id, KV_CLASS_STATIC, V | SS_ICON, nullptr, GX(c), GY(r), 32, 32                                                \
    }
// TBS_AUTOTICKS draws the ticks from the range the control is given at run time; no range is set
// here. The 18-unit height fills a whole row.
#define TRACK(id, c, r)                                                                                                \
    {                                                                                                                  \
        id, KV_CLASS_TRACKBAR, TAB | TBS_AUTOTICKS, nullptr, GX(c), GY(r), 156, 18                                     \
    }
// A scroll bar control reports its moves to the dialog with WM_HSCROLL and leaves its thumb where
// it was; the handler has to store the new position back.
#define SCROLL(id, c, r)                                                                                               \
    {                                                                                                                  \
        id, KV_CLASS_SCROLLBAR, TAB | SBS_HORZ, nullptr, GX(c), GY(r), 156, 12                                         \
    }
// Expands to two entries, in columns 3 and 4 of the given row. The dialog manager sends IDOK for
// Enter and IDCANCEL for Escape, so these two ids give the keys their usual meaning.
#define OK_CANCEL(r) DEFBUTTON(IDOK, u"OK", 3, r), BUTTON(IDCANCEL, u"Cancel", 4, r)

// Takes a real array, because sizeof of a pointer would give a wrong count without an error.
// Bundles count by the entries they expand to: kPaper3000 names nine bundles but holds 27
// controls.
#define COUNT(a) (WORD)(sizeof(a) / sizeof((a)[0]))
// Sheet pages share one size, so a page takes none of its own. The last argument is used twice, as
// the pointer to the entries and for their count, and must therefore be the name of an array.
#define PAGE(id, caption, controls)                                                                                    \
    {                                                                                                                  \
        id, caption, kPageCx, kPageCy, controls, COUNT(controls)                                                       \
    }
// The form for windows of their own size. The caller has to choose a height that covers the last
// row: with OK_CANCEL(17) the buttons end at 8+17*18+14 = 328, inside the 340 of the pen lists.
#define DIALOG(id, caption, cx, cy, controls)                                                                          \
    {                                                                                                                  \
        id, caption, cx, cy, controls, COUNT(controls)                                                                 \
    }

namespace {

// ---- paper pages ----

#define PAPER_SIZE                                                                                                     \
    LABEL(IDC_STATIC, u"Paper &Size:", 0, 0), LIST(IDC_PAPER_SIZE, 1, 0), LABEL(IDC_PLOT_LABEL, u"Plot Area:", 0, 1),  \
        EDIT(IDC_PLOT_WIDTH, 1, 1), EDIT(IDC_PLOT_HEIGHT, 2, 1), LABEL(IDC_STATIC, u"mm", 3, 1)
// The icons stand between the two radio buttons in the array, but they do not break the group,
// since an ICON has no WS_GROUP. Row 4 for the second pair leaves room for the first icon.
#define PAPER_ORIENTATION                                                                                              \
    GRADIO(IDC_PORTRAIT, u"&Portrait", 0, 2), ICON(IDC_PORTRAIT_ICON, 2, 2),                                           \
        RADIO(IDC_LANDSCAPE, u"&Landscape", 0, 4), ICON(IDC_LANDSCAPE_ICON, 2, 4)
// Rows are fixed per bundle: a layout without the paper source keeps row 7 empty and the rows
// below do not move up.
#define PAPER_SOURCE LABEL(IDC_PAPER_SOURCE_LABEL, u"Paper S&ource:", 0, 7), LIST(IDC_PAPER_SOURCE, 1, 7)
#define PAPER_ROTATION LABEL(IDC_ROTATION_LABEL, u"&Rotation:", 0, 8), LIST(IDC_ROTATION, 1, 8)
// The two distances have ids for their labels and units as well as for the edits, so code can
// reach the whole set when the box changes. The box is a CHECK, so its mark is set by code.
#define PAPER_OFFSET                                                                                                   \
    CHECK(IDC_OFFSET, u"O&ffset", 0, 9), LABEL(IDC_OFFSET_X_LABEL, u"X:", 0, 10), EDIT(IDC_OFFSET_X, 1, 10),           \
        LABEL(IDC_OFFSET_X_UNIT, u"mm", 2, 10), LABEL(IDC_OFFSET_Y_LABEL, u"Y:", 0, 11), EDIT(IDC_OFFSET_Y, 1, 11),    \
        LABEL(IDC_OFFSET_Y_UNIT, u"mm", 2, 11)
// The arrows are given the same column as the edit, and UPDOWN itself adds the 60 units that put
// them at its right edge.
#define PAPER_COPIES                                                                                                   \
    LABEL(IDC_COPIES_LABEL, u"&Copies:", 0, 13), EDIT(IDC_COPIES, 1, 13), UPDOWN(IDC_COPIES_UPDOWN, 1, 13)
#define PAPER_BUTTONS BUTTON(IDC_ABOUT, u"A&bout...", 3, 16), BUTTON(IDC_PAPER_DEFAULTS, u"Restore &Defaults", 4, 16)
// An owner-drawn area at x 328 and y 44, to the right of the orientation icons. Its size comes
// from the two IDB_PAPER constants and not from the grid, so a change there changes this
// rectangle.
#define PAPER_PREVIEW                                                                                                  \
    {                                                                                                                  \
        IDC_PAPER_PREVIEW, KV_CLASS_BUTTON, V | BS_OWNERDRAW, nullptr, GX(4), GY(2), IDB_PAPER_CX, IDB_PAPER_CY        \
    }
// The list id is a parameter because the layouts use three: IDC_MARGIN, IDC_MARGIN_JIS and
// IDC_MARGIN_WM63. Code that fills or reads the margin has to use the id of the layout it runs on;
// the label has no id to tell it by.
#define PAPER_MARGIN(id) LABEL(IDC_STATIC, u"&Margin:", 0, 6), LIST(id, 1, 6)
// Also takes its id from the layout: kPaper3306 passes IDC_LONGPLOT_WM63, the other paper layouts
// IDC_LONGPLOT.
#define PAPER_LONGPLOT(id) CHECK(id, u"Lo&ng-axis printing", 0, 12)
// The layouts with this box have no PAPER_ROTATION list, and those with the list have no box; a
// page offers one or the other.
#define PAPER_ROTATED CHECK(IDC_ROTATED, u"90 R&otated", 0, 14)

// The one paper layout without copies; row 13 stays empty on it.
const KVRES_CONTROL kPaper3000[] = {PAPER_SIZE,     PAPER_ORIENTATION, PAPER_MARGIN(IDC_MARGIN),     PAPER_SOURCE,
                                    PAPER_ROTATION, PAPER_OFFSET,      PAPER_LONGPLOT(IDC_LONGPLOT), PAPER_BUTTONS,
                                    PAPER_PREVIEW};
// The controls of kPaper3000 with the copies added.
const KVRES_CONTROL kPaper3200[] = {PAPER_SIZE,     PAPER_ORIENTATION, PAPER_MARGIN(IDC_MARGIN),     PAPER_SOURCE,
                                    PAPER_ROTATION, PAPER_OFFSET,      PAPER_LONGPLOT(IDC_LONGPLOT), PAPER_COPIES,
                                    PAPER_BUTTONS,  PAPER_PREVIEW};
// The shortest paper layout: it has no margin, source, rotation list or preview, so code shared by
// the paper pages must cope with those ids being absent.
const KVRES_CONTROL kPaper3300[] = {PAPER_SIZE,   PAPER_ORIENTATION, PAPER_OFFSET, PAPER_LONGPLOT(IDC_LONGPLOT),
                                    PAPER_COPIES, PAPER_ROTATED,     PAPER_BUTTONS};
// Adds the margin and the paper source to the controls of kPaper3300, with the margin under
// IDC_MARGIN_JIS.
const KVRES_CONTROL kPaper3302[] = {PAPER_SIZE,   PAPER_ORIENTATION, PAPER_MARGIN(IDC_MARGIN_JIS),
                                    PAPER_SOURCE, PAPER_OFFSET,      PAPER_LONGPLOT(IDC_LONGPLOT),
                                    PAPER_COPIES, PAPER_ROTATED,     PAPER_BUTTONS};
// Shows the same controls in the same places as kPaper3200, but margin and long-axis printing have
// ids of their own, so a handler written for the common ids will not see these two.
const KVRES_CONTROL kPaper3306[] = {PAPER_SIZE,     PAPER_ORIENTATION, PAPER_MARGIN(IDC_MARGIN_WM63),     PAPER_SOURCE,
                                    PAPER_ROTATION, PAPER_OFFSET,      PAPER_LONGPLOT(IDC_LONGPLOT_WM63), PAPER_COPIES,
                                    PAPER_BUTTONS,  PAPER_PREVIEW};
// Family 14: the controls of 3200 without the paper source.
const KVRES_CONTROL kPaper3309[] = {PAPER_SIZE,     PAPER_ORIENTATION, PAPER_MARGIN(IDC_MARGIN),
                                    PAPER_ROTATION, PAPER_OFFSET,      PAPER_LONGPLOT(IDC_LONGPLOT),
                                    PAPER_COPIES,   PAPER_BUTTONS,     PAPER_PREVIEW};
// The controls of kPaper3302 without the paper source.
const KVRES_CONTROL kPaper3311[] = {PAPER_SIZE,
                                    PAPER_ORIENTATION,
                                    PAPER_MARGIN(IDC_MARGIN_JIS),
                                    PAPER_OFFSET,
                                    PAPER_LONGPLOT(IDC_LONGPLOT),
                                    PAPER_COPIES,
                                    PAPER_ROTATED,
                                    PAPER_BUTTONS};

// ---- options pages ----

#define OPTIONS_COMMON                                                                                                 \
    LABEL(IDC_SCALE_LABEL, u"&Scaling (%):", 0, 0), EDIT(IDC_SCALE, 1, 0), UPDOWN(IDC_SCALE_UPDOWN, 1, 0),             \
        CHECK(IDC_PRIORITY, u"Dri&ver settings take priority", 0, 17), BUTTON(IDC_REGISTER, u"Re&gister...", 0, 19),   \
        BUTTON(IDC_PEN_ASSIGN, u"P&en Assignment...", 1, 19), BUTTON(IDC_LINE_PITCH, u"L&ine Pitch...", 2, 19),        \
        BUTTON(IDC_OPTIONS_DEFAULTS, u"Restore &Defaults", 4, 19)
// Rows 1 to 3 hold resolution, TrueType and character font in the options layouts that have them;
// a layout that lacks one shows an empty row there.
#define OPT_TRUETYPE LABEL(IDC_TRUETYPE_LABEL, u"&TrueType font:", 0, 2), LIST(IDC_TRUETYPE, 1, 2)
#define OPT_FONT LABEL(IDC_FONT_LABEL, u"Character fo&nt:", 0, 3), EDIT(IDC_FONT, 1, 3)
// IDC_RESOLUTION also names the list on the graphics pages. An id has to be unique within one
// dialog, so this is allowed, but a lookup must start from the right page's window.
#define OPT_RESOLUTION LABEL(IDC_RESOLUTION_LABEL, u"&Resolution:", 0, 1), LIST(IDC_RESOLUTION, 1, 1)
// Starts in row 5, the row OPT_METHOD uses, so a layout takes one of the two. The box comes before
// the GRADIO and thus stays outside the radio group, which holds the page and the free length; the
// length and its unit share row 7 with the second choice.
#define OPT_PEN_FEED                                                                                                   \
    ACHECK(IDC_FEED, u"Paper &Feed", 0, 5), GRADIO(IDC_FEED_PAGE, u"&Page", 1, 6),                                     \
        RADIO(IDC_FEED_FREE, u"F&ree:", 1, 7), EDIT(IDC_FEED_LENGTH, 2, 7), LABEL(IDC_FEED_UNIT, u"mm", 3, 7),         \
        CHECK(IDC_CUTLINE, u"C&ut Line", 0, 8), CHECK(IDC_CLIPPING, u"&CLIPPING", 0, 9)
// The label's id is IDC_MEDIA_LABEL although its text speaks of quality; kColor3501 uses the same
// id for its paper label. The list id varies by layout, and with it what code must look for.
#define OPT_QUALITY(id) LABEL(IDC_MEDIA_LABEL, u"Print &quality:", 0, 4), LIST(id, 1, 4)
// The label keeps one id while the list has IDC_METHOD or IDC_METHOD_CROMA, so code can treat the
// label alike but must know which list it has.
#define OPT_METHOD(id) LABEL(IDC_METHOD_LABEL, u"Print &method:", 0, 5), LIST(id, 1, 5)
// The paper feed and cut boxes of OPT_PENLESS carry the same texts in the same rows 7 and 8 but
// other ids, so the two bundles are alternatives and need separate handling.
#define OPT_INKJET_FEED CHECK(IDC_FEED_INKJET, u"Paper &Feed", 0, 7), CHECK(IDC_PAPER_CUT, u"Paper C&ut", 0, 8)
// Minutes and seconds are two edits in one row, each followed at once by its arrows so that the
// automatic buddy is the right one. Moving both edits to the front would hang both pairs of arrows
// on wrong controls.
#define OPT_DRY_TIME                                                                                                   \
    LABEL(IDC_DRY_LABEL, u"Dr&ying time:", 0, 10), EDIT(IDC_DRY_MIN, 1, 10), UPDOWN(IDC_DRY_MIN_UPDOWN, 1, 10),        \
        LABEL(IDC_STATIC, u"min", 2, 10), EDIT(IDC_DRY_SEC, 3, 10), UPDOWN(IDC_DRY_SEC_UPDOWN, 3, 10),                 \
        LABEL(IDC_STATIC, u"sec", 4, 10)
// Mixes both kinds of box: LAYOUT and BINARY toggle themselves, while feed, cut and CLIPPING wait
// for code to set them. It fills rows 7 to 11 and so cannot stand with either drying time bundle,
// which use row 10.
#define OPT_PENLESS                                                                                                    \
    CHECK(IDC_FEED_PENLESS, u"Paper &Feed", 0, 7), CHECK(IDC_PAPER_CUT_PENLESS, u"Paper C&ut", 0, 8),                  \
        ACHECK(IDC_LAYOUT, u"LA&YOUT", 0, 9), CHECK(IDC_CLIPPING, u"&CLIPPING", 0, 10),                                \
        ACHECK(IDC_BINARY, u"&BINARY", 0, 11)
// Row 6 lies between the method in row 5 and the feed boxes that start in row 7, and is free in
// the layouts that add this.
#define OPT_OUTPUT_SOURCE LABEL(IDC_OUTPUT_SOURCE_LABEL, u"&Output paper source:", 0, 6), LIST(IDC_OUTPUT_SOURCE, 1, 6)
// The drying time as a choice from a list, in the same row 10 as the minutes and seconds of
// OPT_DRY_TIME; a layout has one form or the other.
#define OPT_DRYING_LIST LABEL(IDC_DRYING_LIST_LABEL, u"Dr&ying time:", 0, 10), LIST(IDC_DRYING_LIST, 1, 10)

// Writes out the resolution row instead of using OPT_RESOLUTION, because label and list have ids
// of their own here. The place is the same, row 1.
const KVRES_CONTROL kOptions3001[] = {OPTIONS_COMMON,
                                      LABEL(IDC_RESOLUTION_PRG_LABEL, u"&Resolution:", 0, 1),
                                      LIST(IDC_RESOLUTION_PRG, 1, 1),
                                      OPT_TRUETYPE,
                                      OPT_FONT,
                                      OPT_PEN_FEED};
// Differs from kOptions3001 in the ids of the resolution row and in nothing else.
const KVRES_CONTROL kOptions3050[] = {OPTIONS_COMMON, OPT_RESOLUTION, OPT_TRUETYPE, OPT_FONT, OPT_PEN_FEED};
// The fullest of the layouts built on OPT_INKJET_FEED and OPT_DRY_TIME; the next ones leave out
// rows or change list ids.
const KVRES_CONTROL kOptions3201[] = {
    OPTIONS_COMMON, OPT_QUALITY(IDC_QUALITY), OPT_METHOD(IDC_METHOD), OPT_RESOLUTION, OPT_TRUETYPE, OPT_INKJET_FEED,
    OPT_DRY_TIME};
// kOptions3201 without the resolution.
const KVRES_CONTROL kOptions3203[] = {OPTIONS_COMMON, OPT_QUALITY(IDC_QUALITY), OPT_METHOD(IDC_METHOD),
                                      OPT_TRUETYPE,   OPT_INKJET_FEED,          OPT_DRY_TIME};
// Has neither resolution nor TrueType, so rows 1 to 3 are empty. Its quality and method lists both
// differ in id from those of kOptions3203.
const KVRES_CONTROL kOptions3204[] = {OPTIONS_COMMON, OPT_QUALITY(IDC_QUALITY_RTL), OPT_METHOD(IDC_METHOD_CROMA),
                                      OPT_INKJET_FEED, OPT_DRY_TIME};
// Matches kOptions3204 except for the quality list, which is the common IDC_QUALITY.
const KVRES_CONTROL kOptions3205[] = {OPTIONS_COMMON, OPT_QUALITY(IDC_QUALITY), OPT_METHOD(IDC_METHOD_CROMA),
                                      OPT_INKJET_FEED, OPT_DRY_TIME};
// Matches kOptions3203 except for the id of the quality list.
const KVRES_CONTROL kOptions3206[] = {OPTIONS_COMMON,         OPT_QUALITY(IDC_QUALITY_INKJET9),
                                      OPT_METHOD(IDC_METHOD), OPT_TRUETYPE,
                                      OPT_INKJET_FEED,        OPT_DRY_TIME};
// Family 15: every options layout's controls with the paper feed, print method and drying time.
const KVRES_CONTROL kOptions3207[] = {OPTIONS_COMMON, OPT_METHOD(IDC_METHOD_CROMA),
                                      CHECK(IDC_FEED_INKJET, u"Paper &Feed", 0, 7), OPT_DRY_TIME};
// The base of four layouts that come from two yes-or-no choices: 3303 adds the output paper
// source, 3304 drops the resolution and 3305 does both. A control meant for this group has to go
// into OPT_PENLESS or into four arrays.
const KVRES_CONTROL kOptions3301[] = {OPTIONS_COMMON, OPT_RESOLUTION, OPT_TRUETYPE, OPT_FONT, OPT_PENLESS};
const KVRES_CONTROL kOptions3303[] = {OPTIONS_COMMON, OPT_RESOLUTION, OPT_TRUETYPE,
                                      OPT_FONT,       OPT_PENLESS,    OPT_OUTPUT_SOURCE};
const KVRES_CONTROL kOptions3304[] = {OPTIONS_COMMON, OPT_TRUETYPE, OPT_FONT, OPT_PENLESS};
const KVRES_CONTROL kOptions3305[] = {OPTIONS_COMMON, OPT_TRUETYPE, OPT_FONT, OPT_PENLESS, OPT_OUTPUT_SOURCE};
// Puts another text, Color Head, on the label id of the print method and gives the list its own
// id. Code that sets that label's text would overwrite the caption. There are no feed, cut or
// drying controls here.
const KVRES_CONTROL kOptions3307[] = {OPTIONS_COMMON, OPT_QUALITY(IDC_QUALITY_PJL7),
                                      LABEL(IDC_METHOD_LABEL, u"&Color Head:", 0, 5), LIST(IDC_METHOD_HEAD, 1, 5),
                                      OPT_TRUETYPE};
// The cutting method is a list in row 8 where OPT_INKJET_FEED has its cut box, so the feed box is
// written out separately and moved to row 9. It keeps the id IDC_FEED_INKJET, and code that works
// by id is not affected by the move.
const KVRES_CONTROL kOptions3308[] = {OPTIONS_COMMON,
                                      OPT_QUALITY(IDC_QUALITY_WM63),
                                      LABEL(IDC_STATIC, u"Media &type:", 0, 6),
                                      LIST(IDC_MEDIA_TYPE_WM63, 1, 6),
                                      OPT_METHOD(IDC_METHOD_CROMA),
                                      OPT_TRUETYPE,
                                      LABEL(IDC_CUT_TYPE_LABEL, u"Cu&tting method:", 0, 8),
                                      LIST(IDC_CUT_TYPE, 1, 8),
                                      CHECK(IDC_FEED_INKJET, u"Paper &Feed", 0, 9),
                                      OPT_DRYING_LIST};
// Written out in full because the texts sit inside the bundles and cannot be swapped. Ids and
// places repeat OPTIONS_COMMON, OPT_TRUETYPE, OPT_FONT and OPT_PENLESS, so a change to one of
// those has to be made here by hand. Rows 4 and 5 hold the two lists peculiar to this layout. The
// shortcut letter stands in brackets after a Japanese text, as usual in Japanese Windows.
const KVRES_CONTROL kOptions3312[] = {
    LABEL(IDC_SCALE_LABEL, u"拡大/縮小率(&S) (%):", 0, 0),
    EDIT(IDC_SCALE, 1, 0),
    UPDOWN(IDC_SCALE_UPDOWN, 1, 0),
    CHECK(IDC_PRIORITY, u"Dri&ver settings take priority", 0, 17),
    BUTTON(IDC_REGISTER, u"設定登録(&R)...", 0, 19),
    BUTTON(IDC_PEN_ASSIGN, u"ﾍﾟﾝ設定(&E)...", 1, 19),
    BUTTON(IDC_LINE_PITCH, u"線種ﾋﾟｯﾁ(&I)...", 2, 19),
    BUTTON(IDC_OPTIONS_DEFAULTS, u"標準に戻す(&D)", 4, 19),
    LABEL(IDC_STATIC, u"ﾌﾟﾛｯﾄﾓｰﾄﾞ(&P):", 0, 4),
    LIST(IDC_PLOT_MODE, 1, 4),
    LABEL(IDC_STATIC, u"ｶｯﾀｰﾓｰﾄﾞ(&M):", 0, 5),
    LIST(IDC_CUTTER_MODE, 1, 5),
    LABEL(IDC_TRUETYPE_LABEL, u"TrueTypeﾌｫﾝﾄ(&T):", 0, 2),
    LIST(IDC_TRUETYPE, 1, 2),
    LABEL(IDC_FONT_LABEL, u"文字ﾌｫﾝﾄ(&N):", 0, 3),
    EDIT(IDC_FONT, 1, 3),
    CHECK(IDC_FEED_PENLESS, u"紙送りをする(&F)", 0, 7),
    CHECK(IDC_PAPER_CUT_PENLESS, u"ﾚｲｱｳﾄｶｯﾄ(&U)", 0, 8),
    ACHECK(IDC_LAYOUT, u"ﾚｲｱｳﾄを行う(&Y)", 0, 9),
    CHECK(IDC_CLIPPING, u"CLIPPING(&C)", 0, 10),
    ACHECK(IDC_BINARY, u"BINARY(&B)", 0, 11),
};
// IDC_MEDIA_SAVE here and IDC_SAVE_MEDIA in kOptions3420 are two ids for boxes in the same place
// with nearly the same text; a handler has to name the one of its own page.
const KVRES_CONTROL kOptions3410[] = {OPTIONS_COMMON,
                                      OPT_METHOD(IDC_METHOD_CROMA),
                                      CHECK(IDC_MEDIA_SAVE, u"&Media Save", 0, 7),
                                      LABEL(IDC_FEED_CUT_POS_LABEL, u"Feed cutting &position:", 0, 8),
                                      LIST(IDC_FEED_CUT_POS, 1, 8),
                                      OPT_DRYING_LIST};
// The Cross Cutter box is IDC_PAPER_CUT under another caption, in its usual row 8, so code for the
// cut box of the OPT_INKJET_FEED pages finds it here too. The quality list has a label id that the
// colour pages also use.
const KVRES_CONTROL kOptions3420[] = {OPTIONS_COMMON,
                                      LABEL(IDC_QUALITY_PC_LABEL, u"&Print mode:", 0, 4),
                                      LIST(IDC_QUALITY_PC20, 1, 4),
                                      OPT_METHOD(IDC_METHOD_CROMA),
                                      CHECK(IDC_SAVE_MEDIA, u"Save &Media", 0, 7),
                                      CHECK(IDC_PAPER_CUT, u"Cross Cu&tter", 0, 8),
                                      OPT_DRY_TIME};

// ---- graphics pages ----

#define GRAPHICS_COMMON                                                                                                \
    LABEL(IDC_RESOLUTION_LABEL, u"&Resolution:", 0, 4), LIST(IDC_RESOLUTION, 1, 4),                                    \
        LABEL(IDC_DITHER_LABEL, u"&Dithering:", 0, 5), LIST(IDC_DITHER, 1, 5),                                         \
        LABEL(IDC_MEMORY_LABEL, u"Raster processing &memory:", 0, 8), LABEL(IDC_MEMORY_SMALL, u"Small", 0, 9),         \
        TRACK(IDC_MEMORY, 1, 9), LABEL(IDC_MEMORY_LARGE, u"Large", 3, 9), LABEL(IDC_MEMORY_VALUE, nullptr, 4, 9),      \
        ACHECK(IDC_MONO_COLOR, u"Select &colors for monochrome bit-mapping", 0, 10),                                   \
        BUTTON(IDC_FORE_COLOR, u"&Foreground color...", 0, 11), SWATCH(IDC_FORE_SWATCH, 1, 11),                        \
        BUTTON(IDC_BACK_COLOR, u"&Background color...", 2, 11), SWATCH(IDC_BACK_SWATCH, 3, 11),                        \
        CHECK(IDC_HALFTONE, u"Output Vector to &Halftone", 0, 12),                                                     \
        CHECK(IDC_USER_HATCH, u"U&se user-defined hatching data", 0, 14),                                              \
        BUTTON(IDC_GRAPHICS_DEFAULTS, u"Restore &Defaults", 4, 19)
// Goes into row 13, one of the gaps that GRAPHICS_COMMON leaves: that bundle takes rows 4, 5, 8 to
// 12, 14 and 19, and a layout's own controls have to fit into the others.
#define GRAPHICS_WIDE CHECK(IDC_WIDE_LINE, u"&Emphasize lines of one-dot width", 0, 13)
// The doubled && shows as a single ampersand; the single & before Overlay marks the shortcut
// letter.
#define GRAPHICS_METHOD                                                                                                \
    GRADIO(IDC_VECTOR_ONLY, u"&Vector Only", 0, 0), RADIO(IDC_ALL_RASTER, u"All &Raster", 0, 1),                       \
        RADIO(IDC_VECTOR_RASTER, u"Vector && Raster &Overlay", 0, 2)
#define GRAPHICS_APPLICATION LABEL(IDC_DRIVER_USES_LABEL, u"&Application:", 0, 7), LIST(IDC_DRIVER_USES, 1, 7)
// Its list stands in row 0, where GRAPHICS_METHOD has its first radio button, so a layout uses one
// of the two. The second entry is far from the first, in row 15, below the common controls.
#define GRAPHICS_OUTPUT_MODE                                                                                           \
    LABEL(IDC_STATIC, u"&Output mode:", 0, 0), LIST(IDC_OUTPUT_MODE, 1, 0),                                            \
        CHECK(IDC_REG_MARK, u"Printing of &Registration Marks", 0, 15)

// Adds the transfer data type in row 6, between the dithering of row 5 and the application of row
// 7.
const KVRES_CONTROL kGraphics3400[] = {
    GRAPHICS_COMMON,          GRAPHICS_WIDE,
    GRAPHICS_METHOD,          LABEL(IDC_COMPRESS_LABEL, u"Tra&nsfer Data Type:", 0, 6),
    LIST(IDC_COMPRESS, 1, 6), GRAPHICS_APPLICATION};
// kGraphics3400 without the transfer data type; row 6 stays empty.
const KVRES_CONTROL kGraphics3401[] = {GRAPHICS_COMMON, GRAPHICS_WIDE, GRAPHICS_METHOD, GRAPHICS_APPLICATION};
// Has no method buttons, so rows 0 to 3 are empty and the first controls appear in row 4.
const KVRES_CONTROL kGraphics3402[] = {GRAPHICS_COMMON, GRAPHICS_WIDE, GRAPHICS_APPLICATION};
// The line shading box takes row 15, which the registration mark box of GRAPHICS_OUTPUT_MODE uses
// in other layouts.
const KVRES_CONTROL kGraphics3404[] = {GRAPHICS_COMMON, GRAPHICS_WIDE, GRAPHICS_METHOD, GRAPHICS_APPLICATION,
                                       CHECK(IDC_LINE_SHADING, u"Li&ne shading", 0, 15)};
// Family 14: 3400 with the compression list and the wide-line box of its own.
const KVRES_CONTROL kGraphics3405[] = {GRAPHICS_COMMON,
                                       CHECK(IDC_WIDE_LINE_TIFF, u"&Emphasize lines of one-dot width", 0, 13),
                                       GRAPHICS_METHOD,
                                       LABEL(IDC_COMPRESS_TIFF_LABEL, u"Co&mpression:", 0, 6),
                                       LIST(IDC_COMPRESS_TIFF, 1, 6),
                                       GRAPHICS_APPLICATION};
// The output mode list stands in for the method radio buttons, and there is no application list.
const KVRES_CONTROL kGraphics3412[] = {GRAPHICS_COMMON, GRAPHICS_WIDE, GRAPHICS_OUTPUT_MODE};
// kGraphics3412 with one more box in row 16, right below the registration marks it relates to.
const KVRES_CONTROL kGraphics3421[] = {GRAPHICS_COMMON, GRAPHICS_WIDE, GRAPHICS_OUTPUT_MODE,
                                       CHECK(IDC_ALIGN_MARK, u"Ali&gning of Registration Marks", 0, 16)};

// ---- colour pages ----

#define SLIDER(s, t, minus, plus, r)                                                                                   \
    LABEL(IDC_SLIDER_LABEL(s), t, 0, r), LABEL(IDC_SLIDER_MINUS(s), minus, 1, r), TRACK(s, 1, r + 1),                  \
        LABEL(IDC_SLIDER_PLUS(s), plus, 3, r), LABEL(IDC_SLIDER_VALUE(s), nullptr, 4, r + 1)
// A slider takes two rows: label and end marks in the first, track and value in the second. Row 8
// thus fills 152 to 188 and the next slider starts in row 10. SLIDER expands to five entries and
// derives the ids of the four statics from the slider's own id, so code can get from a track to
// its value text. With the two buttons this bundle makes 17 controls.
#define COLOR_COMMON                                                                                                   \
    SLIDER(IDC_LUMINANCE, u"&Luminance:", u"-", u"+", 8), SLIDER(IDC_CONTRAST, u"&Contrast:", u"-", u"+", 10),         \
        SLIDER(IDC_BRIGHTNESS, u"&Brightness:", u"-", u"+", 12), BUTTON(IDC_COLOR_SPARE, nullptr, 0, 20),              \
        BUTTON(IDC_COLOR_DEFAULTS, u"Restore &Defaults", 4, 20)
// Follows the three common sliders in rows 14 and 15, keeping the step of two rows.
#define COLOR_SATURATION SLIDER(IDC_SATURATION, u"&Saturation:", u"-", u"+", 14)
// The ends of the first slider are marked YMC and K instead of minus and plus, as it shifts
// between two ways to make black. The second one ends in row 19, directly above the buttons of row
// 20, so no further slider fits below.
#define COLOR_BLACK                                                                                                    \
    SLIDER(IDC_BLACK_OUTPUT, u"Blac&k output:", u"YMC", u"K", 16),                                                     \
        SLIDER(IDC_BLACK_INTENSITY, u"Black intensit&y:", u"-", u"+", 18)
// Stands in row 20 between the two buttons of COLOR_COMMON, which are in columns 0 and 4.
#define COLOR_FINE BUTTON(IDC_FINE_ADJUST, u"Fine adjus&tment...", 2, 20)
// Heading, media and file name are stacked in rows 3 to 5. The name is a static and not an edit,
// so a file can be chosen with the button but not typed in. It ends at 8+236 = 244, well before
// the button at 328.
#define COLOR_TABLE_FILE                                                                                               \
    GROUPBOX(IDC_TABLE_GROUP, u"Color table file:", 0, 3), TEXT(IDC_TABLE_MEDIA, 0, 4), TEXT(IDC_TABLE_TEXT, 0, 5),    \
        BUTTON(IDC_TABLE_BROWSE, u"Bro&wse...", 4, 5)
// Row 0 is the paper list's row in kColor3501, so that layout and this bundle do not go together.
#define COLOR_METHOD LABEL(IDC_ADJUST_MODE_LABEL, u"Color adjustment &method:", 0, 0), LIST(IDC_ADJUST_MODE, 1, 0)
// The heading is a parameter because the same three controls serve for an ICC profile in
// kColor3504 and for a print settings file in kColor3503 and kColor3505. The ids do not change, so
// a handler cannot tell from them which kind of file it has.
#define COLOR_PROFILE(t)                                                                                               \
    GROUPBOX(IDC_PROFILE_GROUP, t, 0, 1), TEXT(IDC_PROFILE_TEXT, 0, 2), BUTTON(IDC_PROFILE_BROWSE, u"Bro&wse...", 4, 2)

// The three common sliders and the two buttons alone; rows 0 to 7 are empty.
const KVRES_CONTROL kColor3500[] = {COLOR_COMMON};
// Writes out the table file text and its button because they stand in row 3 here and not in row 5.
// They keep the ids of COLOR_TABLE_FILE, so code for those works on both. The box in row 2 toggles
// itself, while the one in row 6 is set by code.
const KVRES_CONTROL kColor3501[] = {COLOR_COMMON,
                                    LABEL(IDC_MEDIA_LABEL, u"&Paper:", 0, 0),
                                    LIST(IDC_MEDIA, 1, 0),
                                    LABEL(IDC_INK_LABEL, u"&Ink:", 0, 1),
                                    LIST(IDC_INK, 1, 1),
                                    ACHECK(IDC_TABLE_SEL, u"Color &File Sel", 0, 2),
                                    TEXT(IDC_TABLE_TEXT, 0, 3),
                                    BUTTON(IDC_TABLE_BROWSE, u"Bro&wse...", 4, 3),
                                    COLOR_SATURATION,
                                    COLOR_BLACK,
                                    CHECK(IDC_NO_ADJUST, u"&No color adjustment", 0, 6),
                                    COLOR_FINE};
// Replaces the paper and ink lists and the selection box of kColor3501 with the table file group;
// the sliders and the buttons are the same.
const KVRES_CONTROL kColor3502[] = {
    COLOR_COMMON, COLOR_TABLE_FILE, COLOR_SATURATION, COLOR_BLACK, CHECK(IDC_NO_ADJUST, u"&No color adjustment", 0, 6),
    COLOR_FINE};
// Family 15: method, print setting file with its media and ink texts, qualities, four sliders.
const KVRES_CONTROL kColor3503[] = {COLOR_COMMON,
                                    COLOR_METHOD,
                                    COLOR_PROFILE(u"Print Settings File:"),
                                    LABEL(IDC_SOLVANE_MEDIA_LABEL, u"Media type:", 0, 3),
                                    TEXT(IDC_SOLVANE_MEDIA, 1, 3),
                                    LABEL(IDC_SOLVANE_INK_LABEL, u"Ink type:", 0, 4),
                                    TEXT(IDC_SOLVANE_INK, 1, 4),
                                    LABEL(IDC_QUALITY_PC_LABEL, u"Print &quality:", 0, 5),
                                    LIST(IDC_SOLVANE_QUALITY, 1, 5),
                                    COLOR_SATURATION};
// The three bundles above the sliders stack without a gap: method in row 0, profile in rows 1 and
// 2, table file in rows 3 to 5. The page has no IDC_NO_ADJUST box.
const KVRES_CONTROL kColor3504[] = {COLOR_COMMON,     COLOR_METHOD, COLOR_TABLE_FILE, COLOR_PROFILE(u"ICC Profile:"),
                                    COLOR_SATURATION, COLOR_BLACK,  COLOR_FINE};
// Close to kColor3503, but the ink is a list to choose from and not a text, the quality list has
// another id, and the passes in row 6 and the fine adjustment are added. The black sliders are
// absent.
const KVRES_CONTROL kColor3505[] = {COLOR_COMMON,
                                    COLOR_METHOD,
                                    COLOR_PROFILE(u"Print Settings File:"),
                                    LABEL(IDC_SOLVANE_MEDIA_LABEL, u"Media type:", 0, 3),
                                    TEXT(IDC_SOLVANE_MEDIA, 1, 3),
                                    LABEL(IDC_INK_LABEL, u"&Ink:", 0, 4),
                                    LIST(IDC_INK, 1, 4),
                                    LABEL(IDC_QUALITY_PC_LABEL, u"Print &quality:", 0, 5),
                                    LIST(IDC_QUALITY_PC19, 1, 5),
                                    LABEL(IDC_PASSES_LABEL, u"Number of Printing &Passes:", 0, 6),
                                    LIST(IDC_PASSES, 1, 6),
                                    COLOR_SATURATION,
                                    COLOR_FINE};
// Four sliders and two buttons, 22 entries in all; rows 0 to 7 stay empty as in kColor3500.
const KVRES_CONTROL kColor3506[] = {COLOR_COMMON, COLOR_SATURATION};

// ---- cut page ----

const KVRES_CONTROL kCut3411[] = {
    CHECK(IDC_CUT_SOLID, u"Sol&id Line", 0, 0),
    CHECK(IDC_CUT_DOT, u"D&ot", 0, 1),
    CHECK(IDC_CUT_DASH, u"Das&h", 0, 2),
    CHECK(IDC_CUT_DASHDOT, u"DashDo&t", 0, 3),
    CHECK(IDC_CUT_DASHDOTDOT, u"Da&shDotDot", 0, 4),
    LABEL(IDC_CUT_PITCH_LABEL, u"Output Pitch", 2, 0),
    EDIT(IDC_PITCH_DOT, 2, 1),
    LABEL(IDC_PITCH_DOT_UNIT, u"mm", 3, 1),
    EDIT(IDC_PITCH_DASH, 2, 2),
    LABEL(IDC_PITCH_DASH_UNIT, u"mm", 3, 2),
    EDIT(IDC_PITCH_DASHDOT, 2, 3),
    LABEL(IDC_PITCH_DASHDOT_UNIT, u"mm", 3, 3),
    EDIT(IDC_PITCH_DASHDOTDOT, 2, 4),
    LABEL(IDC_PITCH_DASHDOTDOT_UNIT, u"mm", 3, 4),
    LABEL(IDC_STATIC, u"Line &Width:", 0, 6),
    EDIT(IDC_CUT_WIDTH, 1, 6),
    LABEL(IDC_STATIC, u"dot", 2, 6),
    BUTTON(IDC_CUT_COLOR, u"&Color...", 0, 7),
    SWATCH(IDC_CUT_SWATCH, 1, 7),
    LABEL(IDC_CUT_R_LABEL, u"R:", 2, 7),
    TEXT(IDC_CUT_R, 2, 8),
    LABEL(IDC_CUT_G_LABEL, u"G:", 3, 7),
    TEXT(IDC_CUT_G, 3, 8),
    LABEL(IDC_CUT_B_LABEL, u"B:", 4, 7),
    TEXT(IDC_CUT_B, 4, 8),
    LABEL(IDC_STATIC, u"Allowable Color Valu&e Range +/-:", 0, 9),
    EDIT(IDC_CUT_RANGE, 2, 9),
    LABEL(IDC_STEP_PASS_LABEL, u"Step &Pass:", 0, 10),
    LIST(IDC_STEP_PASS, 1, 10),
    LABEL(IDC_STEP_PASS_UNIT, u"mm", 3, 10),
    ACHECK(IDC_CUT_DRAW, u"Printing Cut Li&nes", 0, 11),
    LABEL(IDC_CUT_USER_LABEL, u"C&utting Conditions:", 0, 12),
    LIST(IDC_CUT_USER, 1, 12),
    LABEL(IDC_DOTTED_LABEL, u"Dotted Line Settin&gs:", 0, 13),
    LIST(IDC_DOTTED, 1, 13),
    BUTTON(IDC_CUT_DEFAULTS, u"Restore &Defaults", 4, 19),
};

// ---- dialogs the pages open ----

const KVRES_CONTROL kAbout3100[] = {
    WIDELABEL(IDC_DRIVER_NAME, u"KORVANTA Plotter Driver", 0, 0),
    WIDELABEL(IDC_DRIVER_VERSION, u"Version 7.12", 0, 1),
    DEFBUTTON(IDOK, u"OK", 2, 3),
};
// A page form of the about box: it has no OK button of its own because a property sheet supplies
// the buttons around its pages.
const KVRES_CONTROL kAbout3101[] = {
    WIDELABEL(IDC_DRIVER_NAME, u"KORVANTA Plotter Driver", 0, 0),
    WIDELABEL(IDC_DRIVER_VERSION, u"Version 7.12", 0, 1),
    WIDELABEL(IDC_DEFAULTS_HINT,
              u"Set this driver's default values at the [Document Defaults] menu, which can be accessed from the File "
              u"menu of the Printer folder.",
              0, 3),
};
// Differs from kAbout3101 in the menu name within the hint; a change to the other texts has to be
// made in both, and in kAbout3100 as well.
const KVRES_CONTROL kAbout3102[] = {
    WIDELABEL(IDC_DRIVER_NAME, u"KORVANTA Plotter Driver", 0, 0),
    WIDELABEL(IDC_DRIVER_VERSION, u"Version 7.12", 0, 1),
    WIDELABEL(IDC_DEFAULTS_HINT,
              u"Set this driver's default values at the [Printing Preferences] menu, which can be accessed from the "
              u"File menu of the Printer folder.",
              0, 3),
};

// Width and length reuse the edit ids of the paper pages' plot area, which is possible because
// this is a separate window. The two range texts beside them are empty in the template.
const KVRES_CONTROL kUserPaper3006[] = {
    LABEL(IDC_STATIC, u"Media &Name:", 0, 0),
    EDIT(IDC_MEDIA_NAME, 1, 0),
    LABEL(IDC_STATIC, u"&Width of medium:", 0, 1),
    EDIT(IDC_PLOT_WIDTH, 1, 1),
    TEXT(IDC_WIDTH_RANGE, 2, 1),
    LABEL(IDC_STATIC, u"&Length of medium:", 0, 2),
    EDIT(IDC_PLOT_HEIGHT, 1, 2),
    TEXT(IDC_LENGTH_RANGE, 2, 2),
    OK_CANCEL(4),
};

// Enter sends IDC_CLOSE and not IDOK here, since the default button has that id; Escape still
// sends IDCANCEL. The dialog's code must handle both to close the window.
const KVRES_CONTROL kRegister3004[] = {
    BUTTON(IDC_SAVE_AS, u"&Save As...", 0, 0),
    BUTTON(IDC_OPEN, u"&Open...", 1, 0),
    DEFBUTTON(IDC_CLOSE, u"Close", 2, 2),
    BUTTON(IDCANCEL, u"Cancel", 3, 2),
};

// The list runs from 26 to 186, over rows 1 to 9, and its buttons start in row 11. LBS_NOTIFY
// reports selection and double click to the dialog, and LBS_HASSTRINGS keeps the text in the
// owner-drawn list. Row 0 is left to the layouts, which put their own column headings there.
#define PEN_LIST_COMMON                                                                                                \
    {                                                                                                                  \
        IDC_PEN_LIST,                                                                                                  \
        KV_CLASS_LISTBOX,                                                                                              \
        TAB | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_HASSTRINGS,                                                        \
        nullptr,                                                                                                       \
        GX(0),                                                                                                         \
        GY(1),                                                                                                         \
        396,                                                                                                           \
        160},                                                                                                          \
        BUTTON(IDC_PEN_ADD, u"&Add...", 0, 11), BUTTON(IDC_PEN_MODIFY, u"&Modify...", 1, 11),                          \
        BUTTON(IDC_PEN_DELETE, u"D&elete", 2, 11), BUTTON(IDC_PEN_DEFAULTS, u"Restore &Defaults", 4, 11),              \
        LABEL(IDC_STATIC, u"Allowable color value range:", 0, 12), EDIT(IDC_COLOR_RANGE, 2, 12), OK_CANCEL(17)
// Fills rows 13 to 15 below the common part and adds headings in row 0. Speed has an id of its own
// where the other headings share IDC_STATIC, so code can find it alone, for instance to hide it.
#define PEN_LIST_PLOTTER                                                                                               \
    CHECK(IDC_UNLISTED, u"Plotting Unlisted Colors", 0, 13), LABEL(IDC_STATIC, u"Pen:", 0, 14),                        \
        LIST(IDC_DEFAULT_PEN, 1, 14), LABEL(IDC_STATIC, u"Filling Pitch:", 0, 15), EDIT(IDC_FILL_PITCH, 1, 15),        \
        LABEL(IDC_STATIC, u"mm", 2, 15), ACHECK(IDC_ADJUST_WIDTH, u"Line Width Adjustment", 3, 13),                    \
        LABEL(IDC_STATIC, u"Pen", 0, 0), LABEL(IDC_STATIC, u"Color", 1, 0), LABEL(IDC_STATIC, u"Width", 2, 0),         \
        LABEL(IDC_SPEED_HEADING, u"Speed", 3, 0)

const KVRES_CONTROL kPenList3002[] = {PEN_LIST_COMMON, PEN_LIST_PLOTTER};
// Adds a cutter pen box and its list in column 3, rows 14 and 15, to the right of the default pen
// and the filling pitch.
const KVRES_CONTROL kPenList3007[] = {PEN_LIST_COMMON, PEN_LIST_PLOTTER,
                                      CHECK(IDC_CUTTER_PEN_SET, u"Cutter Pen", 3, 14), LIST(IDC_CUTTER_PEN, 3, 15)};
const KVRES_CONTROL kPenList3008[] = {PEN_LIST_COMMON, PEN_LIST_PLOTTER, LABEL(IDC_STATIC, u"Force", 3, 0),
                                      LABEL(IDC_STATIC, u"Quality", 4, 0)};
// Uses the common part without the plotter rows, so rows 13 to 16 are empty and ids such as
// IDC_DEFAULT_PEN do not exist in this dialog.
const KVRES_CONTROL kPenList3202[] = {
    PEN_LIST_COMMON, LABEL(IDC_STATIC, u"No.", 0, 0), LABEL(IDC_STATIC, u"Screen Color", 1, 0),
    LABEL(IDC_STATIC, u"Output Color", 2, 0), LABEL(IDC_STATIC, u"Width of output lines", 3, 0)};

// The parameter is a complete control entry. Pass it as a macro name or call: a bare entry in
// braces would be split at its commas, as braces do not protect them from the preprocessor.
#define PEN_SETUP_COMMON(disable)                                                                                      \
    BUTTON(IDC_PEN_COLOR, u"Co&lor Setting...", 0, 0), SWATCH(IDC_PEN_SWATCH, 1, 0),                                   \
        LABEL(IDC_STATIC, u"&Width:", 0, 1), EDIT(IDC_PEN_WIDTH, 1, 1), LABEL(IDC_STATIC, u"mm", 2, 1),                \
        LABEL(IDC_PEN_NUMBER_LABEL, u"P&en:", 0, 2), EDIT(IDC_PEN_NUMBER, 1, 2), disable, OK_CANCEL(7)
// The label reuses IDC_SPEED_HEADING, the id of the column heading in the pen list; here it names
// the edit next to it.
#define PEN_SETUP_SPEED                                                                                                \
    LABEL(IDC_SPEED_HEADING, u"&Speed:", 0, 3), EDIT(IDC_PEN_SPEED, 1, 3), LABEL(IDC_SPEED_UNIT, u"cm/s", 2, 3)
// The box toggles itself. kPenSetup3106 has the same id on a CHECK that does not, so code shared
// by both must not rely on the mark having changed when the click arrives.
#define PEN_DISABLE_AUTO ACHECK(IDC_PEN_DISABLE, u"&Disable Output", 0, 5)

const KVRES_CONTROL kPenSetup3103[] = {PEN_SETUP_COMMON(PEN_DISABLE_AUTO), PEN_SETUP_SPEED};
// No speed row, so IDC_PEN_SPEED does not exist here and shared code has to allow for that.
const KVRES_CONTROL kPenSetup3104[] = {PEN_SETUP_COMMON(PEN_DISABLE_AUTO)};
// Force and quality go to columns 3 and 4, beside the pen number and the speed, so the window
// needs no extra height.
const KVRES_CONTROL kPenSetup3105[] = {PEN_SETUP_COMMON(PEN_DISABLE_AUTO),
                                       PEN_SETUP_SPEED,
                                       LABEL(IDC_FORCE_LABEL, u"&Force:", 3, 2),
                                       EDIT(IDC_FORCE, 4, 2),
                                       LABEL(IDC_PEN_QUALITY_LABEL, u"&Quality:", 3, 3),
                                       EDIT(IDC_PEN_QUALITY, 4, 3)};
// Holds two colours, the screen colour in row 0 and the output colour in row 1, each with a button
// and a swatch of its own. It has no pen number, and its width edit is IDC_OUT_WIDTH, so nothing
// of PEN_SETUP_COMMON could be taken over whole.
const KVRES_CONTROL kPenSetup3106[] = {
    BUTTON(IDC_PEN_COLOR, u"Color &Setting...", 0, 0),
    SWATCH(IDC_PEN_SWATCH, 1, 0),
    LABEL(IDC_OUT_COLOR_LABEL, u"Output Color:", 0, 1),
    BUTTON(IDC_OUT_COLOR, u"C&olor Setting...", 1, 1),
    SWATCH(IDC_OUT_SWATCH, 2, 1),
    LABEL(IDC_STATIC, u"&Width of output lines:", 0, 2),
    EDIT(IDC_OUT_WIDTH, 2, 2),
    LABEL(IDC_STATIC, u"mm", 3, 2),
    CHECK(IDC_PEN_DISABLE, u"&Disable Output", 0, 5),
    OK_CANCEL(7),
};

// A channel has a scroll bar and an edit for the same value, and code must keep the two in step.
// The bar in column 1 ends at 88+156 = 244, just before the edit in column 3 at 248.
const KVRES_CONTROL kPenColor3107[] = {
    LABEL(IDC_STATIC, u"&Red:", 0, 0),
    SCROLL(IDC_RED_BAR, 1, 0),
    EDIT(IDC_RED, 3, 0),
    LABEL(IDC_STATIC, u"&Green:", 0, 1),
    SCROLL(IDC_GREEN_BAR, 1, 1),
    EDIT(IDC_GREEN, 3, 1),
    LABEL(IDC_STATIC, u"&Blue:", 0, 2),
    SCROLL(IDC_BLUE_BAR, 1, 2),
    EDIT(IDC_BLUE, 3, 2),
    SWATCH(IDC_RGB_SWATCH, 4, 0),
    BUTTON(IDC_RGB_DEFAULTS, u"Restore &Defaults", 0, 4),
    OK_CANCEL(6),
};

// The edit follows the label directly, so the label's shortcut leads to the pitch. Label and unit
// have ids too, which lets code address a row as a whole.
#define PITCH_ROW(edit, label, unit, t, r) LABEL(label, t, 0, r), EDIT(edit, 2, r), LABEL(unit, u"mm", 3, r)

// The line type lists come after their PITCH_ROW entries in the array; put between label and edit,
// they would catch the shortcut meant for the pitch.
const KVRES_CONTROL kLinePitch3003[] = {
    PITCH_ROW(IDC_PITCH_DOT, IDC_PITCH_DOT_LABEL, IDC_PITCH_DOT_UNIT, u"D&ot:", 0),
    ODLIST(IDC_TYPE_DOT, 1, 0),
    PITCH_ROW(IDC_PITCH_DASH, IDC_PITCH_DASH_LABEL, IDC_PITCH_DASH_UNIT, u"D&ash:", 1),
    ODLIST(IDC_TYPE_DASH, 1, 1),
    PITCH_ROW(IDC_PITCH_DASHDOT, IDC_PITCH_DASHDOT_LABEL, IDC_PITCH_DASHDOT_UNIT, u"Dash-do&t:", 2),
    ODLIST(IDC_TYPE_DASHDOT, 1, 2),
    PITCH_ROW(IDC_PITCH_DASHDOTDOT, IDC_PITCH_DASHDOTDOT_LABEL, IDC_PITCH_DASHDOTDOT_UNIT, u"Dash-dot-&dot:", 3),
    ODLIST(IDC_TYPE_DASHDOTDOT, 1, 3),
    BUTTON(IDC_PITCH_DEFAULTS, u"Restore &Defaults", 0, 5),
    OK_CANCEL(7),
};
// Without the line type lists but with an Auto box in row 4, a CHECK whose mark is set by code.
// The pitch ids are those of kLinePitch3003, and the edits also match the cut page.
const KVRES_CONTROL kLinePitch3005[] = {
    PITCH_ROW(IDC_PITCH_DOT, IDC_PITCH_DOT_LABEL, IDC_PITCH_DOT_UNIT, u"D&ot:", 0),
    PITCH_ROW(IDC_PITCH_DASH, IDC_PITCH_DASH_LABEL, IDC_PITCH_DASH_UNIT, u"D&ash:", 1),
    PITCH_ROW(IDC_PITCH_DASHDOT, IDC_PITCH_DASHDOT_LABEL, IDC_PITCH_DASHDOT_UNIT, u"Dash-do&t:", 2),
    PITCH_ROW(IDC_PITCH_DASHDOTDOT, IDC_PITCH_DASHDOTDOT_LABEL, IDC_PITCH_DASHDOTDOT_UNIT, u"Dash-dot-&dot:", 3),
    CHECK(IDC_PITCH_AUTO, u"A&uto", 0, 4),
    BUTTON(IDC_PITCH_DEFAULTS, u"Restore &Defaults", 0, 5),
    OK_CANCEL(7),
};

// The 21 points in three columns of seven: a label "k%" and its edit.
#define DETAIL_POINT(k)                                                                                                \
    LABEL(IDC_STATIC, u"" #k "%", ((k) / 5 / 7) * 2, 2 + (k) / 5 % 7),                                                 \
        EDIT(IDC_DETAIL_POINT_FIRST + (k) / 5, ((k) / 5 / 7) * 2 + 1, 2 + (k) / 5 % 7)

// The point edits have consecutive ids, so a loop can run over them. DETAIL_POINT(50) is point
// 50/5 = 10: label in column 10/7*2 = 2, edit in column 3, row 2+10%7 = 5, id
// IDC_DETAIL_POINT_FIRST + 10. The argument must be a plain number, since its text becomes the
// label. Points end in row 8 at 166, and the curve area follows from 188 to 388.
const KVRES_CONTROL kDetail3510[] = {
    LABEL(IDC_STATIC, u"&Ink:", 0, 0),
    LIST(IDC_DETAIL_INK, 1, 0),
    {IDC_DETAIL_WAVE, KV_CLASS_BUTTON, V | BS_OWNERDRAW, nullptr, GX(0), GY(10), 256, 200},
    DETAIL_POINT(0),
    DETAIL_POINT(5),
    DETAIL_POINT(10),
    DETAIL_POINT(15),
    DETAIL_POINT(20),
    DETAIL_POINT(25),
    DETAIL_POINT(30),
    DETAIL_POINT(35),
    DETAIL_POINT(40),
    DETAIL_POINT(45),
    DETAIL_POINT(50),
    DETAIL_POINT(55),
    DETAIL_POINT(60),
    DETAIL_POINT(65),
    DETAIL_POINT(70),
    DETAIL_POINT(75),
    DETAIL_POINT(80),
    DETAIL_POINT(85),
    DETAIL_POINT(90),
    DETAIL_POINT(95),
    DETAIL_POINT(100),
    BUTTON(IDC_DETAIL_INK_DEFAULTS, u"Return displayed &color to defaults", 3, 22),
    BUTTON(IDC_DETAIL_ALL_DEFAULTS, u"Return all color to &defaults", 4, 22),
    OK_CANCEL(24),
};

}  // namespace

// The one place where a dialog id meets its layout; an array that is not named here has no dialog.
// The ids choose between variants with the same caption, so captions do not identify an entry. The
// about box appears both as a window of its own and as two sheet pages. To add a variant, define
// its array above and give it a row here.
const KVRES_DIALOG UiDialogs[] = {
    PAGE(IDD_PAPER, u"Paper", kPaper3000),
    PAGE(IDD_PAPER_INKJET, u"Paper", kPaper3200),
    PAGE(IDD_PAPER_PENLESS, u"Paper", kPaper3300),
    PAGE(IDD_PAPER_PENLESS_SOURCE, u"Paper", kPaper3302),
    PAGE(IDD_PAPER_WM63, u"Paper", kPaper3306),
    PAGE(IDD_PAPER_TIFF, u"Paper", kPaper3309),
    PAGE(IDD_PAPER_JAPANESE, u"用紙", kPaper3311),
    PAGE(IDD_OPTIONS, u"Options", kOptions3001),
    PAGE(IDD_OPTIONS_FAMILY5, u"Options", kOptions3050),
    PAGE(IDD_OPTIONS_INKJET, u"Options", kOptions3201),
    PAGE(IDD_OPTIONS_FAMILY4, u"Options", kOptions3203),
    PAGE(IDD_OPTIONS_ROW32, u"Options", kOptions3204),
    PAGE(IDD_OPTIONS_ROW31, u"Options", kOptions3205),
    PAGE(IDD_OPTIONS_FAMILY9, u"Options", kOptions3206),
    PAGE(IDD_OPTIONS_FAMILY15, u"Options", kOptions3207),
    PAGE(IDD_OPTIONS_PENLESS, u"Options", kOptions3301),
    PAGE(IDD_OPTIONS_PENLESS_SOURCE, u"Options", kOptions3303),
    PAGE(IDD_OPTIONS_PENLESS_RASTER, u"Options", kOptions3304),
    PAGE(IDD_OPTIONS_PENLESS_RASTER_SOURCE, u"Options", kOptions3305),
    PAGE(IDD_OPTIONS_FAMILY7, u"Options", kOptions3307),
    PAGE(IDD_OPTIONS_WM63, u"Options", kOptions3308),
    PAGE(IDD_OPTIONS_JAPANESE, u"ｵﾌﾟｼｮﾝ", kOptions3312),
    PAGE(IDD_OPTIONS_PC19, u"Options", kOptions3410),
    PAGE(IDD_OPTIONS_PC20, u"Options", kOptions3420),
    PAGE(IDD_CUT, u"Cut", kCut3411),
    PAGE(IDD_GRAPHICS, u"Graphics", kGraphics3400),
    PAGE(IDD_GRAPHICS_HPGL2, u"Graphics", kGraphics3401),
    PAGE(IDD_GRAPHICS_RTL, u"Graphics", kGraphics3402),
    PAGE(IDD_GRAPHICS_WM63, u"Graphics", kGraphics3404),
    PAGE(IDD_GRAPHICS_TIFF, u"Graphics", kGraphics3405),
    PAGE(IDD_GRAPHICS_PC19, u"Graphics", kGraphics3412),
    PAGE(IDD_GRAPHICS_PC20, u"Graphics", kGraphics3421),
    PAGE(IDD_COLOR, u"Color adjustment", kColor3500),
    PAGE(IDD_COLOR_TABLE, u"Color adjustment", kColor3501),
    PAGE(IDD_COLOR_WM63, u"Color adjustment", kColor3502),
    PAGE(IDD_COLOR_SOLVANE, u"Color adjustment", kColor3503),
    PAGE(IDD_COLOR_ICC, u"Color adjustment", kColor3504),
    PAGE(IDD_COLOR_PC19, u"Color adjustment", kColor3505),
    PAGE(IDD_COLOR_PC20, u"Color adjustment", kColor3506),
    DIALOG(IDD_ABOUT, u"About This Driver", 260, 90, kAbout3100),
    PAGE(IDD_ABOUT_PAGE_NT4, u"About This Driver", kAbout3101),
    PAGE(IDD_ABOUT_PAGE, u"About This Driver", kAbout3102),
    DIALOG(IDD_USER_PAPER, u"Size of medium", 420, 110, kUserPaper3006),
    DIALOG(IDD_REGISTER, u"Register", 420, 70, kRegister3004),
    DIALOG(IDD_PEN_LIST, u"Pen Assignment", 420, 340, kPenList3002),
    DIALOG(IDD_PEN_LIST_CUTTER, u"Pen Assignment", 420, 340, kPenList3007),
    DIALOG(IDD_PEN_LIST_FAMILY1, u"Pen Assignment", 420, 340, kPenList3008),
    DIALOG(IDD_PEN_LIST_HPGL2, u"Pen Assignment", 420, 340, kPenList3202),
    DIALOG(IDD_PEN_SETUP, u"Pen Setting", 420, 150, kPenSetup3103),
    DIALOG(IDD_PEN_SETUP_PENLESS, u"Pen Setting", 420, 150, kPenSetup3104),
    DIALOG(IDD_PEN_SETUP_FAMILY1, u"Pen Setting", 420, 150, kPenSetup3105),
    DIALOG(IDD_PEN_SETUP_HPGL2, u"Pen Setting", 420, 150, kPenSetup3106),
    DIALOG(IDD_PEN_COLOR, u"Color Setting", 420, 130, kPenColor3107),
    DIALOG(IDD_LINE_PITCH, u"Line Pitch", 420, 150, kLinePitch3003),
    DIALOG(IDD_LINE_PITCH_HPGL2, u"Line Pitch", 420, 150, kLinePitch3005),
    DIALOG(IDD_COLOR_DETAIL, u"Fine adjustment", 420, 460, kDetail3510),
};
// Worked out from the table, now 56 entries, so a new row needs no change here. Code that walks
// the table must stop at this count, because there is no closing empty entry.
const DWORD UiDialogCount = sizeof UiDialogs / sizeof UiDialogs[0];
