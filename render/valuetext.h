// A text chosen by a setting value: tables of value and text, ended by the
// text for every other value, as the page header and the paper commands use
// them for PJL lines, maker settings and paper sources.
#pragma once
#include "platform/nt/windef.h"

struct VALUETEXT {
    LONG value;
    const char* text;
};
#define VT_OTHERWISE (-1)  // value of the last row: the text for every other value

// The text of value in table (ended by its VT_OTHERWISE row, whose text may be null).
inline const char* TextOf(const VALUETEXT* table, LONG value)
{
    for (; table->value != VT_OTHERWISE; table++)
        if (table->value == value) return table->text;
    return table->text;
}
