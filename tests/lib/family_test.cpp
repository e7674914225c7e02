// The family traits table against the family lists of the rules: each
// column holds its value for exactly the families its rule names, and every
// other family, or a number that is no family, gets the common value.
#include "lib/family.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lib/devmode.h"

namespace {

// Families the table is asked about: every row, and numbers past the last one.
std::vector<DWORD> AskedFamilies()
{
    std::vector<DWORD> f;
    for (DWORD i = 0; i <= FAMILY_MAX; i++) f.push_back(i);
    for (DWORD n : {23u, 100u, 0xFFFFFFFFu}) f.push_back(n);
    return f;
}

bool In(const std::vector<DWORD>& list, DWORD family)
{
    return std::find(list.begin(), list.end(), family) != list.end();
}

TEST(FamilyTraits, SetColumnsHoldExactlyTheirFamilies)
{
    struct Column {
        const char* name;
        BYTE FAMILY_TRAITS::*member;
        std::vector<DWORD> families;
    } columns[] = {
        {"bPjl", &FAMILY_TRAITS::bPjl, {7, 10, 16}},
        {"bPenless", &FAMILY_TRAITS::bPenless, {2, 3, 21, 22}},
        {"bPrintCut", &FAMILY_TRAITS::bPrintCut, {19, 20}},
        {"bPrintCutDefaults", &FAMILY_TRAITS::bPrintCutDefaults, {15, 19, 20}},
        {"bRotateAsSet", &FAMILY_TRAITS::bRotateAsSet, {4, 9, 14, 15, 19, 20}},
        {"bHpgl2PageFeed", &FAMILY_TRAITS::bHpgl2PageFeed, {4, 9, 7, 10, 15, 16, 19, 20, 6}},
        {"bLongPlotStep", &FAMILY_TRAITS::bLongPlotStep, {7, 10, 16, 15, 20}},
    };
    for (const Column& c : columns) {
        for (DWORD f : AskedFamilies()) {
            EXPECT_EQ(FamilyTraits(f)->*c.member, In(c.families, f) ? TRUE : FALSE) << c.name << " family " << f;
        }
    }
    for (DWORD f : AskedFamilies()) {
        EXPECT_EQ(IsPjlFamily(f), FamilyTraits(f)->bPjl) << f;
        EXPECT_EQ(IsPenless(f), FamilyTraits(f)->bPenless) << f;
        EXPECT_EQ(IsPrintCut(f), FamilyTraits(f)->bPrintCut) << f;
    }
}

// A value column: the value of each list, and the common value for the rest.
struct ValueList {
    int value;
    std::vector<DWORD> families;
};

int ValueOf(const std::vector<ValueList>& lists, int common, DWORD family)
{
    for (const ValueList& l : lists)
        if (In(l.families, family)) return l.value;
    return common;
}

TEST(FamilyTraits, HeaderBlocksAndWidthsByFamily)
{
    const std::vector<ValueList> blocks = {
        {HPGL2_BLOCK_PJL7, {7}},  {HPGL2_BLOCK_PJL10, {10, 16}}, {HPGL2_BLOCK_SOLVANE, {15}},
        {HPGL2_BLOCK_PC19, {19}}, {HPGL2_BLOCK_PC20, {20}},      {HPGL2_BLOCK_PENLESS, {2, 3, 21, 22}},
        {HPGL2_BLOCK_RTL, {6}},
    };
    const std::vector<ValueList> minPen = {{7, {7, 10}}, {3, {16}}, {6, {2, 3, 21, 22}}, {2, {19}}};
    const std::vector<ValueList> lineWidth = {{7, {7, 10}}, {3, {16}}, {4, {15}}, {6, {2, 3, 21, 22}}, {2, {19}}};
    for (DWORD f : AskedFamilies()) {
        EXPECT_EQ(FamilyTraits(f)->bHpgl2Block, ValueOf(blocks, HPGL2_BLOCK_QM, f)) << "family " << f;
        EXPECT_EQ(FamilyTraits(f)->sMinPenWidth, ValueOf(minPen, 8, f)) << "family " << f;
        EXPECT_EQ(FamilyTraits(f)->sLineWidth, ValueOf(lineWidth, 8, f)) << "family " << f;
    }
    EXPECT_EQ(FAMILY_WIDTH_DEFAULT, 8);
}

}  // namespace
