// The driver's string table, made from the 16-bit model list's names.
#include "win16/driver/strings16.h"

#include "lib/modeldb16.h"

// Joins model names and user paper names into one table of ids and strings, built on the first
// call and kept for later ones.
static_assert(KV16_MODEL_COUNT_STRINGS == KV16_MODEL_COUNT && KV16_USER_PAPER_STRINGS == KV16_USER_PAPER_NAMES);

namespace {

struct TABLE16 {
    STRINGRES16 Rows[KV16_STRINGS];
};

TABLE16 Build()
{
    TABLE16 t = {};
    UINT16 n = 0;
    for (UINT16 r = 0; r < KV16_MODEL_COUNT; r++) t.Rows[n++] = {(UINT16)(IDS16_MODEL_FIRST + r), GetModelName16(r)};
    // n carries on from the model rows, so papers fill rows 63 to 73.
    for (UINT16 k = 0; k < KV16_USER_PAPER_NAMES; k++)
        t.Rows[n++] = {(UINT16)(IDS16_USER_PAPER_FIRST + k), GetUserPaperName16(k)};
    return t;
}

}  // namespace

const STRINGRES16* DriverStrings(UINT16* pCount)
{
    static const TABLE16 table = Build();
    if (pCount) *pCount = KV16_STRINGS;
    return table.Rows;
}
