// The model list as the printer installation knows it, with a look-up that
// ignores case and the nearest names for a name that is not in the list.
#include <algorithm>

#include "lib/modeldb.h"
#include "tools/kvprint/kvprint.h"

// Rows run from 0 to this count minus one; FindModel returns such a row or -1, and ModelNameAt
// needs a valid one because it checks no bounds.
int ModelCount() { return KV_MODEL_COUNT; }

std::u16string ModelNameAt(int i) { return std::u16string(DeviceName_Info[i].ModelName); }

// Folds ASCII letters only; any other character must match exactly.
static char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? (char16_t)(c - u'A' + u'a') : c; }

static std::u16string LowerAll(std::u16string s)
{
    for (char16_t& c : s) c = Lower(c);
    return s;
}

int FindModel(const std::u16string& name)
{
    std::u16string want = LowerAll(name);
    for (int i = 0; i < ModelCount(); i++)
        if (LowerAll(ModelNameAt(i)) == want) return i;
    return -1;
}

// Edit distance of two names, case ignored.
static size_t Distance(const std::u16string& a, const std::u16string& b)
{
    // One row serves the whole table: row[j] is the distance from the first i characters of a to
    // the first j of b.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++) row[j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); j++) {
            // Saved before the overwrite, as the next column needs it as its diagonal; "ab"
            // against "b" ends at 1.
            size_t up = row[j];
            size_t sub = diag + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, sub});
            diag = up;
        }
    }
    return row[b.size()];
}

std::vector<std::u16string> NearestModels(const std::u16string& name, int count)
{
    std::vector<std::pair<size_t, int>> ranked;
    for (int i = 0; i < ModelCount(); i++) ranked.push_back({Distance(name, ModelNameAt(i)), i});
    // Pairs order by distance, then by index, so ties keep list order.
    std::stable_sort(ranked.begin(), ranked.end());
    std::vector<std::u16string> out;
    for (int i = 0; i < count && i < (int)ranked.size(); i++) out.push_back(ModelNameAt(ranked[i].second));
    return out;
}

std::string Narrow(const std::u16string& s)
{
    std::string out;
    // Lossy: each UTF-16 unit from 0x80 up becomes one '?'.
    for (char16_t c : s) out.push_back(c < 0x80 ? (char)c : '?');
    return out;
}

std::u16string Widen(const std::string& s)
{
    std::u16string out;
    // The unsigned type keeps bytes from 0x80 up from sign-extending; UTF-8 is not decoded, so a
    // two-byte character becomes two units.
    for (unsigned char c : s) out.push_back((char16_t)c);
    return out;
}
