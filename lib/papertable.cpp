// The paper forms of the model database. PaperTable is built at compile time
// from the 23 papers, the 39 margin classes and the classes' larger margins
// for big papers: paper by paper, and within a paper class by class, leaving
// out the classes that do not carry it.
#include "lib/devmode.h"
#include "lib/modeldb.h"

namespace {

// One paper: its code, form name and size in 0.1 mm.
struct PaperDef {
    WORD Code;
    const WCHAR* Name;
    LONG Width;
    LONG Length;
};

// Which papers a class carries.
enum PaperSet {
    SET_SMALL,     // ISO A4 to A0, "Free Size", "User Size 1"
    SET_WITH_B5,   // all but ANSI 30/42
    SET_WITH_3042  // all but ISO B5
};

// One margin class: margins left, top, right, bottom in 0.1 mm.
struct ClassDef {
    WORD Class;
    LONG Left, Top, Right, Bottom;
    PaperSet Set;
};

// A class's own margins for some of its papers.
struct MarginException {
    WORD Class;
    WORD Code;
    LONG Left, Top, Right, Bottom;
};

constexpr PaperDef kPapers[KV_PAPERS] = {
    {PAPER_ISO_A4, u"ISO A4 210 x 297 mm", 2100, 2970},
    {PAPER_ISO_A3, u"ISO A3 297 x 420 mm", 2970, 4200},
    {PAPER_ISO_A2, u"ISO A2 420 x 594 mm", 4200, 5940},
    {PAPER_ISO_A1, u"ISO A1 594 x 841 mm", 5940, 8410},
    {PAPER_ISO_A0, u"ISO A0 841 x 1189 mm", 8410, 11890},
    {PAPER_ISO_B5, u"ISO B5 182 x 257 mm", 1820, 2570},
    {PAPER_ISO_B4, u"ISO B4 257 x 364 mm", 2570, 3640},
    {PAPER_ISO_B3, u"ISO B3 364 x 515 mm", 3640, 5150},
    {PAPER_ISO_B2, u"ISO B2 515 x 728 mm", 5150, 7280},
    {PAPER_ISO_B1, u"ISO B1 728 x 1030 mm", 7280, 10300},
    {PAPER_DIN_A4, u"DIN A4 240 x 330 mm", 2400, 3300},
    {PAPER_DIN_A3, u"DIN A3 330 x 450 mm", 3300, 4500},
    {PAPER_DIN_A2, u"DIN A2 450 x 625 mm", 4500, 6250},
    {PAPER_DIN_A1, u"DIN A1 625 x 880 mm", 6250, 8800},
    {PAPER_DIN_A0, u"DIN A0 880 x 1230 mm", 8800, 12300},
    {PAPER_ANSI_A, u"ANSI A 9 x 12 in", 2286, 3048},
    {PAPER_ANSI_B, u"ANSI B 12 x 18 in", 3048, 4572},
    {PAPER_ANSI_C, u"ANSI C 18 x 24 in", 4572, 6096},
    {PAPER_ANSI_D, u"ANSI D 24 x 36 in", 6096, 9144},
    {PAPER_ANSI_E, u"ANSI E 36 x 48 in", 9144, 12192},
    {PAPER_ANSI_30_42, u"ANSI 30/42 30 x 42 in", 7620, 10668},
    {PAPER_FREE_SIZE, u"Free Size", 0, 0},
    {PAPER_APPLICATION, u"User Size 1", 0, 0},
};

// Classes in table order. 0x5001 and 0x6001 share their margins as the
// devices' tables have them.
constexpr ClassDef kClasses[KV_PAPER_CLASSES] = {
    {0x0040, 0, 0, 0, 0, SET_WITH_B5},
    {0x0090, 125, 70, 125, 230, SET_WITH_3042},
    {0x0110, 50, 50, 50, 50, SET_WITH_B5},
    {0x0020, 50, 70, 50, 230, SET_WITH_3042},
    {0x0200, 0, 0, 0, 0, SET_SMALL},
    {0x0210, 70, 70, 70, 70, SET_SMALL},
    {0x5000, 150, 150, 150, 350, SET_WITH_3042},
    {0x6000, 50, 50, 50, 350, SET_WITH_3042},
    {0x9000, 150, 150, 150, 150, SET_WITH_3042},
    {0xA000, 50, 50, 50, 50, SET_WITH_3042},
    {0x5400, 125, 300, 125, 50, SET_WITH_3042},
    {0x6400, 66, 300, 66, 50, SET_WITH_3042},
    {0x9400, 125, 260, 125, 50, SET_WITH_3042},
    {0xA400, 66, 260, 66, 50, SET_WITH_3042},
    {0x5800, 59, 159, 59, 209, SET_WITH_3042},
    {0x6800, 59, 59, 59, 209, SET_WITH_3042},
    {0x9800, 59, 150, 59, 50, SET_WITH_3042},
    {0xA800, 59, 50, 59, 50, SET_WITH_3042},
    {0x5001, 150, 170, 150, 170, SET_WITH_3042},
    {0x6001, 150, 170, 150, 170, SET_WITH_3042},
    {0x9001, 150, 190, 150, 170, SET_WITH_3042},
    {0xA001, 150, 100, 150, 100, SET_WITH_3042},
    {0x5082, 150, 300, 150, 550, SET_WITH_3042},
    {0x6082, 50, 300, 50, 550, SET_WITH_3042},
    {0x5102, 150, 300, 150, 500, SET_WITH_3042},
    {0x6102, 150, 300, 150, 350, SET_WITH_3042},
    {0x9082, 150, 300, 150, 50, SET_WITH_3042},
    {0xA082, 50, 300, 50, 50, SET_WITH_3042},
    {0x9102, 150, 50, 150, 50, SET_WITH_3042},
    {0xA102, 50, 50, 50, 50, SET_WITH_3042},
    {0x4014, 150, 300, 150, 460, SET_WITH_3042},
    {0x4024, 150, 300, 150, 300, SET_WITH_3042},
    {0x4044, 50, 50, 50, 460, SET_WITH_3042},
    {0x8014, 150, 300, 150, 0, SET_WITH_3042},
    {0x8024, 150, 300, 150, 0, SET_WITH_3042},
    {0x8044, 50, 50, 50, 0, SET_WITH_3042},
    {0x0048, 0, 0, 0, 0, SET_SMALL},
    {0x0018, 10, 50, 10, 50, SET_SMALL},
    {0x0028, 80, 50, 10, 50, SET_SMALL},
};

// Larger margins of the big papers in classes 0x0090 and 0x0020.
constexpr MarginException kExceptions[] = {
    {0x0090, PAPER_ISO_A0, 125, 120, 125, 270}, {0x0090, PAPER_ISO_A1, 125, 120, 125, 270},
    {0x0090, PAPER_ISO_B1, 125, 120, 125, 270}, {0x0090, PAPER_ISO_B2, 125, 120, 125, 270},
    {0x0090, PAPER_DIN_A0, 125, 120, 125, 270}, {0x0090, PAPER_DIN_A1, 125, 120, 125, 270},
    {0x0090, PAPER_ANSI_E, 125, 120, 125, 270}, {0x0090, PAPER_ANSI_30_42, 125, 120, 125, 270},
    {0x0090, PAPER_ANSI_D, 125, 70, 125, 270},  {0x0020, PAPER_ISO_A0, 50, 70, 50, 250},
    {0x0020, PAPER_ISO_A1, 50, 70, 50, 250},    {0x0020, PAPER_ISO_B1, 50, 70, 50, 250},
    {0x0020, PAPER_ISO_B2, 50, 70, 50, 250},    {0x0020, PAPER_DIN_A0, 50, 70, 50, 250},
    {0x0020, PAPER_DIN_A1, 50, 70, 50, 250},    {0x0020, PAPER_ANSI_D, 50, 70, 50, 250},
    {0x0020, PAPER_ANSI_E, 50, 70, 50, 250},    {0x0020, PAPER_ANSI_30_42, 50, 70, 50, 250},
};

// TRUE when the class carries the paper.
constexpr bool ClassHasPaper(PaperSet set, WORD code)
{
    switch (set) {
    case SET_SMALL:
        return (code >= PAPER_ISO_A0 && code <= PAPER_ISO_A4) || code == PAPER_FREE_SIZE || code == PAPER_APPLICATION;
    case SET_WITH_B5:
        return code != PAPER_ANSI_30_42;
    case SET_WITH_3042:
        return code != PAPER_ISO_B5;
    }
    return false;
}

// The row of one paper in one class.
constexpr PAPERENTRY MakeRow(const PaperDef& paper, const ClassDef& cls)
{
    LONG l = cls.Left, t = cls.Top, r = cls.Right, b = cls.Bottom;
    for (const MarginException& e : kExceptions) {
        if (e.Class == cls.Class && e.Code == paper.Code) {
            l = e.Left;
            t = e.Top;
            r = e.Right;
            b = e.Bottom;
        }
    }
    PAPERENTRY row = {paper.Name, paper.Width, paper.Length, 0, 0, 0, 0, PAPER_KEY(cls.Class, paper.Code)};
    if (paper.Code == PAPER_APPLICATION) {
        // the template of user and application sizes keeps the margins themselves
        row.Left = l;
        row.Top = t;
        row.Right = r;
        row.Bottom = b;
    } else if (paper.Code != PAPER_FREE_SIZE) {
        row.Left = l;
        row.Top = paper.Length - t;
        row.Right = paper.Width - r;
        row.Bottom = b;
    }
    return row;
}

// Rows the papers and classes give.
constexpr int CountRows()
{
    int n = 0;
    for (const PaperDef& paper : kPapers)
        for (const ClassDef& cls : kClasses)
            if (ClassHasPaper(cls.Set, paper.Code)) n++;
    return n;
}
static_assert(CountRows() == KV_PAPER_ROWS, "PaperTable has 783 rows");

struct PaperTableStore {
    PAPERENTRY Rows[KV_PAPER_ROWS + 1];
};

constexpr PaperTableStore BuildPaperTable()
{
    PaperTableStore store = {};
    int n = 0;
    for (const PaperDef& paper : kPapers) {
        for (const ClassDef& cls : kClasses) {
            if (ClassHasPaper(cls.Set, paper.Code)) store.Rows[n++] = MakeRow(paper, cls);
        }
    }
    store.Rows[n] = PAPERENTRY{nullptr, 0, 0, 0, 0, 0, 0, 0};  // end row
    return store;
}

constexpr PaperTableStore kPaperTable = BuildPaperTable();

}  // namespace

const PAPERENTRY (&PaperTable)[KV_PAPER_ROWS + 1] = kPaperTable.Rows;
