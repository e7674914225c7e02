// The printer-data store of the 16-bit stand-in: (printer, value) pairs with
// names folded to upper case (ASCII letters) and the predefined ids kept apart
// from every name.
#include "platform/win16/printerdata16.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ledger.h"

namespace {

// Holds printer settings in memory as a list of typed byte values, each found by a printer key and
// a name key. The driver's calls and the host's calls build their keys with the same routine, so
// either side finds what the other stored regardless of ASCII letter case. Both write through
// Store, but only the driver's writes can be refused and are counted. The internal helpers take no
// lock themselves; the public calls hold it around them.
struct Value {
    std::string printer;  // folded
    std::string name;     // folded, or "#1", "#2" for the predefined ids
    DWORD type;
    std::vector<BYTE> data;
};

std::recursive_mutex g_lock;
std::vector<Value> g_values;
bool g_refuse = false;
LONG g_writes = 0;

// A pointer value below 0x10000 is an integer id passed in place of a string and must not be
// dereferenced. Null passes this test too, so Key rejects it separately.
bool IsId(const char* name) { return (uintptr_t)name < 0x10000; }

// A folded key; FALSE for a missing or overlong name.
bool Key(const char* name, bool allowId, std::string* out)
{
    if (IsId(name)) {
        if (!allowId || name == nullptr) return false;
        *out = "#" + std::to_string((unsigned)(uintptr_t)name);
        return true;
    }
    // Reaching the limit means no terminator was found within it, so the longest accepted name is
    // one byte shorter than KV_W16_PD_NAME_CHARS.
    size_t n = strnlen(name, KV_W16_PD_NAME_CHARS);
    if (n == 0 || n == KV_W16_PD_NAME_CHARS) return false;
    out->assign(name, n);
    for (char& c : *out) {
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    }
    // a real name beginning with '#' must not meet an id
    if ((*out)[0] == '#') out->insert(0, "=");
    return true;
}

// The returned pointer goes into g_values and holds only until an entry is added or removed, so it
// must be used under the same lock.
Value* Find(const std::string& printer, const std::string& name)
{
    for (Value& v : g_values) {
        if (v.printer == printer && v.name == name) return &v;
    }
    return nullptr;
}

BOOL Store(const char* printer, const char* name, DWORD type, const void* data, DWORD cb)
{
    std::string p, n;
    // All checks come before any change, so a rejected call leaves the store as it was. Null data
    // is accepted when cb is 0 and stores an empty value.
    if (!Key(printer, false, &p) || !Key(name, true, &n) || cb > KV_W16_PD_MAX_VALUE || (cb && !data)) return FALSE;
    Value* v = Find(p, n);
    if (!v) {
        g_values.push_back({p, n, 0, {}});
        // The pointer is taken after push_back because growth may move the entries.
        v = &g_values.back();
    }
    v->type = type;
    // Replaces the whole value, so a shorter one leaves no bytes of its predecessor.
    v->data.assign((const BYTE*)data, (const BYTE*)data + cb);
    return TRUE;
}

long Live(char* desc, size_t cb)
{
    if (cb) desc[0] = 0;
    return 0;  // stored values are data, not live items
}

KvLedgerAutoRegister g_register("win16 printer data", Live, KvW16PrinterDataReset);

}  // namespace

DWORD DRVGETPRINTERDATA(const char* lpPrinter, const char* lpProfile, DWORD* lpType, BYTE* lpData, DWORD cbData,
                        DWORD* lpNeeded)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    std::string p, n;
    if (!Key(lpPrinter, false, &p) || !Key(lpProfile, true, &n)) return PD16_INVALID_PARAMETER;
    const Value* v = Find(p, n);
    if (!v) return PD16_FILE_NOT_FOUND;
    // Type and size are reported before the buffer is judged, so a caller can ask first and
    // allocate afterwards. For a 12-byte value, cbData 8 sets lpNeeded to 12 and returns
    // PD16_MORE_DATA without copying anything.
    if (lpType) *lpType = v->type;
    if (lpNeeded) *lpNeeded = (DWORD)v->data.size();
    if (!lpData || cbData < v->data.size()) return PD16_MORE_DATA;
    if (!v->data.empty()) std::memcpy(lpData, v->data.data(), v->data.size());
    return PD16_SUCCESS;
}

DWORD DRVSETPRINTERDATA(const char* lpPrinter, const char* lpProfile, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // Refusal is tested first, so even a call with bad arguments gets PD16_ACCESS_DENIED while it
    // is on.
    if (g_refuse) return PD16_ACCESS_DENIED;
    if (!Store(lpPrinter, lpProfile, dwType, lpData, cbData)) return PD16_INVALID_PARAMETER;
    g_writes++;
    return PD16_SUCCESS;
}

BOOL KvW16PrinterDataPut(const char* printer, const char* name, DWORD type, const void* data, DWORD cb)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // Goes past g_refuse and g_writes, so the host can prepare values while the driver's writes
    // are refused, without changing the write count.
    return Store(printer, name, type, data, cb);
}

LONG KvW16PrinterDataGet(const char* printer, const char* name, DWORD* pType, void* buf, DWORD cb)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    std::string p, n;
    if (!Key(printer, false, &p) || !Key(name, true, &n)) return -1;
    const Value* v = Find(p, n);
    if (!v) return -1;
    if (pType) *pType = v->type;
    // Unlike DRVGETPRINTERDATA, a short buffer receives the part that fits: with cb 8 a 12-byte
    // value copies 8 bytes and still returns 12.
    if (buf) std::memcpy(buf, v->data.data(), cb < v->data.size() ? cb : v->data.size());
    return (LONG)v->data.size();
}

BOOL KvW16PrinterDataRemove(const char* printer, const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    std::string p, n;
    if (!Key(printer, false, &p) || !Key(name, true, &n)) return FALSE;
    for (size_t i = 0; i < g_values.size(); i++) {
        if (g_values[i].printer == p && g_values[i].name == n) {
            // Returning right after the erase is enough, as Store reuses an existing entry and so
            // keeps one per key pair.
            g_values.erase(g_values.begin() + (long)i);
            return TRUE;
        }
    }
    return FALSE;
}

void KvW16PrinterDataRefuseWrites(BOOL on)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_refuse = on != FALSE;
}

LONG KvW16PrinterDataWriteCount()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_writes;
}

void KvW16PrinterDataReset()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_values.clear();
    g_refuse = false;
    g_writes = 0;
}
