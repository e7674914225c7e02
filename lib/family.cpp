// The family traits table.
#include "lib/family.h"

#include "lib/devmode.h"

#define FAMILY_ROWS (FAMILY_MAX + 1)

// clang-format off
// The row of a family no rule names (8, 11-13, 18 and anything out of range).
static constexpr FAMILY_TRAITS kOther =
    {FALSE, FALSE, FALSE, FALSE, HPGL2_BLOCK_QM, FALSE, FALSE, FALSE, FAMILY_WIDTH_DEFAULT, FAMILY_WIDTH_DEFAULT};

static constexpr FAMILY_TRAITS kFamilies[FAMILY_ROWS] = {
    //  pjl    penless printcut pcdef  block                 asset  feed   lpstep line min
    /*  0 */ {FALSE, FALSE, FALSE, FALSE, HPGL2_BLOCK_QM,      FALSE, FALSE, FALSE, 8, 8},
    /*  1 */ {FALSE, FALSE, FALSE, FALSE, HPGL2_BLOCK_QM,      FALSE, FALSE, FALSE, 8, 8},
    /*  2 */ {FALSE, TRUE,  FALSE, FALSE, HPGL2_BLOCK_PENLESS, FALSE, FALSE, FALSE, 6, 6},
    /*  3 */ {FALSE, TRUE,  FALSE, FALSE, HPGL2_BLOCK_PENLESS, FALSE, FALSE, FALSE, 6, 6},
    /*  4 */ {FALSE, FALSE, FALSE, FALSE, HPGL2_BLOCK_QM,      TRUE,  TRUE,  FALSE, 8, 8},
    /*  5 */ {FALSE, FALSE, FALSE, FALSE, HPGL2_BLOCK_QM,      FALSE, FALSE, FALSE, 8, 8},
    /*  6 */ {FALSE, FALSE, FALSE, FALSE, HPGL2_BLOCK_RTL,     FALSE, TRUE,  FALSE, 8, 8},
    /*  7 */ {TRUE,  FALSE, FALSE, FALSE, HPGL2_BLOCK_PJL7,    FALSE, TRUE,  TRUE,  7, 7},
    /*  8 */ kOther,
    /*  9 */ {FALSE, FALSE, FALSE, FALSE, HPGL2_BLOCK_QM,      TRUE,  TRUE,  FALSE, 8, 8},
    /* 10 */ {TRUE,  FALSE, FALSE, FALSE, HPGL2_BLOCK_PJL10,   FALSE, TRUE,  TRUE,  7, 7},
    /* 11 */ kOther,
    /* 12 */ kOther,
    /* 13 */ kOther,
    /* 14 */ {FALSE, FALSE, FALSE, FALSE, HPGL2_BLOCK_QM,      TRUE,  FALSE, FALSE, 8, 8},
    // Family 15 draws lines 0.04 mm wide by default but keeps the common smallest pen.
    /* 15 */ {FALSE, FALSE, FALSE, TRUE,  HPGL2_BLOCK_SOLVANE, TRUE,  TRUE,  TRUE,  4, 8},
    /* 16 */ {TRUE,  FALSE, FALSE, FALSE, HPGL2_BLOCK_PJL10,   FALSE, TRUE,  TRUE,  3, 3},
    /* 17 */ {FALSE, FALSE, FALSE, FALSE, HPGL2_BLOCK_QM,      FALSE, FALSE, FALSE, 8, 8},
    /* 18 */ kOther,
    /* 19 */ {FALSE, FALSE, TRUE,  TRUE,  HPGL2_BLOCK_PC19,    TRUE,  TRUE,  FALSE, 2, 2},
    /* 20 */ {FALSE, FALSE, TRUE,  TRUE,  HPGL2_BLOCK_PC20,    TRUE,  TRUE,  TRUE,  8, 8},
    /* 21 */ {FALSE, TRUE,  FALSE, FALSE, HPGL2_BLOCK_PENLESS, FALSE, FALSE, FALSE, 6, 6},
    /* 22 */ {FALSE, TRUE,  FALSE, FALSE, HPGL2_BLOCK_PENLESS, FALSE, FALSE, FALSE, 6, 6},
};
// clang-format on

const FAMILY_TRAITS* FamilyTraits(DWORD family) { return family < FAMILY_ROWS ? &kFamilies[family] : &kOther; }
