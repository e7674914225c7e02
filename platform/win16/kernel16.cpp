// Kernel odds of the 16-bit stand-in: module instances with the string tables
// their modules hand over, the local heap call, the processor flags and the
// Windows folders.
#include "platform/win16/kernel16.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/ledger.h"
#include "platform/win16/kernel16_int.h"

namespace {

// Hands out module instance handles from a fixed table and answers small kernel queries about
// strings, processor flags and folders. The host creates an instance, the module registers its
// string table under that handle, and LoadString searches that table until the instance is freed.
// The coprocessor flag and the heap figures belong to no instance. Calls that touch this state
// take one lock, and the reset puts all of it back to its starting values.
constexpr int kMaxInstances = 64;
constexpr HINSTANCE16 kFirstInstance = 0x1000;  // instance handles are well above 32

struct Instance {
    bool used;
    // Borrowed, not copied: the table must stay valid until the instance is freed, another table
    // is registered or the kernel is reset.
    const STRINGRES16* strings;
    UINT16 count;
};

std::recursive_mutex g_lock;
Instance g_instances[kMaxInstances];
bool g_coprocessor = true;
LONG g_localInits = 0;
UINT16 g_lastHeapEnd = 0;

// The caller holds g_lock. The range test precedes the indexing, so a foreign handle cannot reach
// outside the table: 0x1000 is slot 0, 0x103F is slot 63, and 0x1040 gives null.
Instance* Find(HINSTANCE16 h)
{
    if (h < kFirstInstance || h >= kFirstInstance + kMaxInstances) return nullptr;
    Instance* in = &g_instances[h - kFirstInstance];
    return in->used ? in : nullptr;
}

// Copies a folder name the way the directory calls answer.
UINT16 AnswerFolder(const char* folder, char* lpBuffer, UINT16 cbSize)
{
    KvW16MakeSystemFolders();
    const UINT16 n = (UINT16)std::strlen(folder);
    // The length must stay below cbSize to leave room for the terminator: the 17 characters of the
    // system directory need 18 bytes, so cbSize 17 copies nothing and returns 18.
    if (!lpBuffer || cbSize <= n) return (UINT16)(n + 1);
    std::memcpy(lpBuffer, folder, n + 1u);
    return n;
}

long Live(char* desc, size_t cb)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    long n = 0;
    size_t at = 0;
    if (cb) desc[0] = 0;
    for (int i = 0; i < kMaxInstances; i++) {
        if (!g_instances[i].used) continue;
        n++;
        // snprintf returns the untruncated length, so a cut line pushes at past cb and stops
        // further writing, while the count still covers every instance.
        if (at + 1 < cb) {
            int w = std::snprintf(desc + at, cb - at, "module instance 0x%04X\n", kFirstInstance + i);
            if (w > 0) at += (size_t)w;
        }
    }
    return n;
}

KvLedgerAutoRegister g_register("win16 kernel", Live, KvW16KernelReset);

}  // namespace

BOOL16 LocalInit(UINT16 wSegment, UINT16 pStart, UINT16 pEnd)
{
    (void)wSegment;
    (void)pStart;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_localInits++;
    g_lastHeapEnd = pEnd;
    return TRUE;
}

BOOL16 RegisterModuleStrings(HINSTANCE16 hInstance, const STRINGRES16* table, UINT16 count)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Instance* in = Find(hInstance);
    // A null table is accepted with count 0, which leaves the instance without strings.
    if (!in || (count && !table)) return FALSE;
    in->strings = table;
    in->count = count;
    return TRUE;
}

INT16 LoadString(HINSTANCE16 hInstance, UINT16 id, char* lpBuffer, INT16 cchMax)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    const Instance* in = Find(hInstance);
    if (!in || !lpBuffer || cchMax <= 0) return 0;
    for (UINT16 i = 0; i < in->count; i++) {
        // An entry with null text is passed over, so a later entry with the same id can still
        // answer.
        if (in->strings[i].id != id || !in->strings[i].text) continue;
        size_t n = std::strlen(in->strings[i].text);
        if (n > (size_t)cchMax - 1) n = (size_t)cchMax - 1;
        std::memcpy(lpBuffer, in->strings[i].text, n);
        lpBuffer[n] = 0;
        return (INT16)n;
    }
    lpBuffer[0] = 0;
    return 0;
}

DWORD GetWinFlags()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return WF16_PMODE | WF16_CPU386 | (g_coprocessor ? WF16_80x87 : 0);
}

UINT16 GetSystemDirectory(char* lpBuffer, UINT16 cbSize)
{
    return AnswerFolder(KV_W16_SYSTEM_DIRECTORY, lpBuffer, cbSize);
}

UINT16 GetWindowsDirectory(char* lpBuffer, UINT16 cbSize)
{
    return AnswerFolder(KV_W16_WINDOWS_DIRECTORY, lpBuffer, cbSize);
}

HINSTANCE16 KvW16CreateInstance()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    for (int i = 0; i < kMaxInstances; i++) {
        if (g_instances[i].used) continue;
        // The lowest free slot is taken, so the handle of a freed instance can be issued again.
        g_instances[i] = {true, nullptr, 0};
        return (HINSTANCE16)(kFirstInstance + i);
    }
    return 0;
}

void KvW16FreeInstance(HINSTANCE16 hInstance)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Instance* in = Find(hInstance);
    if (in) *in = {};
}

LONG KvW16LocalInitCount()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_localInits;
}

UINT16 KvW16LastLocalHeapEnd()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_lastHeapEnd;
}

void KvW16SetCoprocessor(BOOL present)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_coprocessor = present != FALSE;
}

void KvW16KernelReset()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    for (Instance& in : g_instances) in = {};
    g_coprocessor = true;
    g_localInits = 0;
    g_lastHeapEnd = 0;
    kvw16::ResetFiles();
    kvw16::ResetCodePage();
}
