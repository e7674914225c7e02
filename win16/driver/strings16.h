// The driver's string table, handed to the resource loader at LibMain: the
// model names (1000 + row) and the user paper names (1550-1560).
#pragma once
#include "platform/win16/kernel16.h"

#define KV16_STRINGS (KV16_MODEL_COUNT_STRINGS + KV16_USER_PAPER_STRINGS)
#define KV16_MODEL_COUNT_STRINGS 63
#define KV16_USER_PAPER_STRINGS 11

// The table (filled on first use).
const STRINGRES16* DriverStrings(UINT16* pCount);
