// The 63-row model list of the 16-bit build: the NT model rows in the 16-bit
// order with their flags in the 16-bit positions, one row of its own (13), the
// ANSI model names behind the string-table entries 1000 + row, the user paper
// names behind 1550-1560, and the look-up of a model name.
#pragma once
#include "lib/devmode16.h"
#include "lib/modeldb.h"

#define IDS16_MODEL_FIRST 1000       // string id of row 0's name
#define IDS16_USER_PAPER_FIRST 1550  // "User Size 1"; 1560 is the application's size
#define KV16_USER_PAPER_NAMES (KV_USER_PAPERS + 1)
#define KV16_OWN_ROW 13  // the row without an NT twin
#define KV16_NO_NT_ROW (-1)

// The NT row of a 16-bit row, KV16_NO_NT_ROW for row 13 and rows outside the list.
constexpr LONG NtRowOf16(DWORD row16)
{
    if (row16 >= KV16_MODEL_COUNT || row16 == KV16_OWN_ROW) return KV16_NO_NT_ROW;
    if (row16 <= 24) return (LONG)row16;
    if (row16 == 25) return 13;
    return (LONG)row16 - 1;
}

// The 16-bit list, made at compile time from the NT model rows (modellist_w16.cpp).
struct MODELLIST16 {
    DEVICE_INFO Info[KV16_MODEL_COUNT];    // 16-bit flag positions
    DEVICE_INFO InfoNt[KV16_MODEL_COUNT];  // NT flag positions, NT bits 15 and 31 dropped
    char Names[KV16_MODEL_COUNT][KV_MODEL_NAME_CHARS];
};
extern const MODELLIST16 ModelList16;
// The 16-bit row of an NT row, -1 outside the NT list.
LONG Row16OfNt(DWORD ntRow);
// The device information of a 16-bit row (flags in the 16-bit positions); a
// zeroed row outside the list.
const DEVICE_INFO* GetDeviceInfo16(DWORD row16);
// The same row with its flags in the NT positions, for library code that runs
// on an NT-layout record; a zeroed row outside the list.
const DEVICE_INFO* GetDeviceInfo16Nt(DWORD row16);
// The ANSI model name of a 16-bit row (string 1000 + row); "" outside the list.
const char* GetModelName16(DWORD row16);
// The ANSI user paper name k (0-9 the user sizes, 10 the application's size; strings 1550 + k).
const char* GetUserPaperName16(DWORD k);
// The first row whose name equals the given one without regard to (ASCII)
// case; 0 when none does or the name is null.
WORD FindModelIndex16(const char* pszModelName);
