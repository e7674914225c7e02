// Spooler of the stand-in NT platform: the printers the host installs, their
// printer data, the information blocks the two-step queries return (fixed
// record first, its strings and DEVMODE behind it in the same buffer), the
// engine's printer calls over the same store, and a byte sink per printer.
#include "platform/nt/spooler.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ledger.h"
#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"

namespace {

// Calls from user mode and from the engine meet in shared Do... helpers, which take g_lock, turn
// the handle into a Printer and then read or change that printer's record. A handle is an index
// into a table of raw Printer pointers, and device bindings are a second such table. Information
// queries first build the block in private memory with offsets, then copy it out with real
// addresses. The host must add a printer before it can be opened or bound, and a reset empties the
// printers, handles and bindings together. Helpers such as FindPrinter, FromHandle and PutValue
// expect the caller to hold g_lock already.
constexpr int kMaxHandles = 128;               // printer handles open at once
constexpr int kMaxBindings = 64;               // devices bound to printers
constexpr uintptr_t kHandleBase = 0x50520000;  // handle values: base + 4 * slot
constexpr DWORD kDevModeHeader = 72;           // bytes up to and including dmDriverExtra
constexpr DWORD kDriverVersion = 3;            // cVersion of the driver information
constexpr DWORD kAttributeLocal = 0x40;        // PRINTER_ATTRIBUTE_LOCAL
constexpr size_t kMaxSetLog = 4096;            // printer data writes remembered

struct Value {
    std::u16string name;
    DWORD type;
    std::vector<BYTE> data;
};

// What the host configured for one printer and what was written to it. Strings are owned here, and
// some calls hand out pointers into them, so replacing a string ends the life of those pointers.
struct Printer {
    std::u16string name;
    std::u16string driverName;
    std::u16string driverPath;
    std::u16string dataFile;
    std::u16string configFile;
    std::u16string helpFile;
    bool hasDevMode;
    // Kept exactly as given, even when shorter than a header; PaddedDevMode fills it up each time
    // a block is built.
    std::vector<BYTE> devMode;
    std::vector<Value> values;
    std::vector<BYTE> sink;
    // Sizes asked for, one entry per accepted call, including writes that then failed or were cut
    // short.
    std::vector<DWORD> writes;
    PFN_KVSINKWRITE pfnThrough = nullptr;  // the host's destination; null keeps the stream in sink
    PVOID pvThrough = nullptr;
};

// One slot of the device table; a null printer marks it free, whatever hdev holds.
struct Binding {
    HDEV hdev;
    Printer* printer;
};

// Guards all the state below. It is not recursive, so a function that locks it must not call
// another that does.
std::mutex g_lock;
// Held by unique_ptr so that a Printer keeps its address when the vector grows; g_handles and
// g_bindings point straight at these objects.
std::vector<std::unique_ptr<Printer>> g_printers;
// A null entry is a free slot. One printer may fill several slots, one for each open.
Printer* g_handles[kMaxHandles];
Binding g_bindings[kMaxBindings];
std::vector<std::u16string> g_refused;
// Value names in call order, refused writes included; it stops growing at kMaxSetLog entries, and
// so does the count reported from it.
std::vector<std::u16string> g_setLog;
DWORD g_failGetPrinter = 0;
DWORD g_failGetDriver = 0;
ULONG g_failWriteAt = 0;  // countdowns; the write that brings one to 0 is hit
ULONG g_shortWriteAt = 0;
DWORD g_shortWriteBytes = 0;

size_t WLen(LPCWSTR s)
{
    size_t n = 0;
    while (s[n]) n++;
    return n;
}

// Folds only a to z; an accented letter matches just its own code unit.
char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? (char16_t)(c - u'a' + u'A') : c; }

// Names of printers and values compare without regard to case.
bool SameName(const std::u16string& a, LPCWSTR b)
{
    size_t n = WLen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

// A null name finds nothing, so host calls that pass their name straight here need no null check
// of their own.
Printer* FindPrinter(LPCWSTR name)
{
    if (!name) return nullptr;
    for (auto& p : g_printers) {
        if (SameName(p->name, name)) return p.get();
    }
    return nullptr;
}

// Maps a handle value back to its slot: 0x50520008 is 8 past the base, so slot 2, while 0x50520006
// is refused because 6 is not a multiple of 4. A closed slot yields null too, so callers need one
// test for every kind of bad handle.
Printer* FromHandle(HANDLE h)
{
    uintptr_t v = (uintptr_t)h;
    if (v < kHandleBase || (v - kHandleBase) % 4 != 0) return nullptr;
    uintptr_t slot = (v - kHandleBase) / 4;
    if (slot >= (uintptr_t)kMaxHandles) return nullptr;
    return g_handles[slot];
}

// The result points into p->values and stops being valid when a value is added or removed, so use
// it only under the same hold of g_lock.
Value* FindValue(Printer* p, LPCWSTR name)
{
    for (Value& v : p->values) {
        if (SameName(v.name, name)) return &v;
    }
    return nullptr;
}

// Builds an information block: a fixed record whose string pointers point at
// strings packed behind it, and optionally a blob at an 8-byte boundary.
struct BlockBuilder {
    std::vector<BYTE> bytes;
    std::vector<std::pair<size_t, size_t>> fixups;  // (pointer field offset, target offset)

    // The fixed record is zeroed first, so a pointer field that never gets a fixup reads as null.
    explicit BlockBuilder(size_t fixedSize) : bytes(fixedSize, 0) {}

    // Appends the text with its terminator and records where it landed. Offsets are stored, not
    // addresses, because the next resize may move the buffer. A null s leaves the field null,
    // while an empty string yields a valid pointer to a lone terminator.
    void String(size_t field, const char16_t* s)
    {
        if (!s) return;
        size_t at = bytes.size();
        size_t n = WLen(s);
        bytes.resize(at + (n + 1) * sizeof(WCHAR), 0);
        std::memcpy(bytes.data() + at, s, n * sizeof(WCHAR));
        fixups.push_back({field, at});
    }
    void Blob(size_t field, const std::vector<BYTE>& blob)
    {
        // Rounds up to a multiple of 8 from the start of the block: 213 becomes 216, and 216
        // stays.
        size_t at = (bytes.size() + 7) & ~(size_t)7;
        bytes.resize(at + blob.size(), 0);
        std::memcpy(bytes.data() + at, blob.data(), blob.size());
        fixups.push_back({field, at});
    }
    // Copies the block to its destination with the pointers made absolute.
    void Place(BYTE* dest) const
    {
        std::memcpy(dest, bytes.data(), bytes.size());
        for (const auto& f : fixups) {
            BYTE* target = dest + f.second;
            std::memcpy(dest + f.first, &target, sizeof target);
        }
    }
};

// The stored DEVMODE as the block holds it: the bytes given, then zeros up
// to the header and to the size the header declares.
std::vector<BYTE> PaddedDevMode(const Printer* p)
{
    std::vector<BYTE> dm = p->devMode;
    size_t want = dm.size() < kDevModeHeader ? kDevModeHeader : dm.size();
    if (dm.size() >= kDevModeHeader) {
        // Two little-endian 16-bit fields, dmSize and dmDriverExtra. They can be read only when
        // the full 72-byte header was stored, hence the test above.
        size_t declared = (size_t)(dm[68] | dm[69] << 8) + (size_t)(dm[70] | dm[71] << 8);
        if (declared > want) want = declared;
    }
    dm.resize(want, 0);
    return dm;
}

BlockBuilder PrinterInfo2(const Printer* p)
{
    BlockBuilder b(sizeof(PRINTER_INFO_2W));
    PRINTER_INFO_2W info;
    std::memset(&info, 0, sizeof info);
    info.Attributes = kAttributeLocal;
    info.Priority = 1;
    // The plain fields go in first; Place later writes the pointer fields over the zeros copied
    // here.
    std::memcpy(b.bytes.data(), &info, sizeof info);
    b.String(offsetof(PRINTER_INFO_2W, pPrinterName), p->name.c_str());
    b.String(offsetof(PRINTER_INFO_2W, pPortName), u"LPT1:");
    b.String(offsetof(PRINTER_INFO_2W, pDriverName), p->driverName.c_str());
    // Empty fields still get a string, so readers may dereference them; pServerName and pShareName
    // get none and stay null.
    b.String(offsetof(PRINTER_INFO_2W, pComment), u"");
    b.String(offsetof(PRINTER_INFO_2W, pLocation), u"");
    b.String(offsetof(PRINTER_INFO_2W, pSepFile), u"");
    b.String(offsetof(PRINTER_INFO_2W, pPrintProcessor), u"WinPrint");
    b.String(offsetof(PRINTER_INFO_2W, pDatatype), u"RAW");
    b.String(offsetof(PRINTER_INFO_2W, pParameters), u"");
    // Added last, so that a blob of odd length cannot push a later string to an odd offset.
    if (p->hasDevMode) b.Blob(offsetof(PRINTER_INFO_2W, pDevMode), PaddedDevMode(p));
    return b;
}

// Callers have checked the level already; anything other than 1 or 2 is laid out as level 3.
BlockBuilder DriverInfo(const Printer* p, DWORD level)
{
    size_t fixed = level == 1 ? sizeof(DRIVER_INFO_1W) : level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W);
    BlockBuilder b(fixed);
    if (level == 1) {
        b.String(offsetof(DRIVER_INFO_1W, pName), p->driverName.c_str());
        return b;
    }
    DWORD version = kDriverVersion;
    std::memcpy(b.bytes.data(), &version, sizeof version);
    // Level 2 has the same first six fields as level 3, so the level 3 offsets serve both.
    b.String(offsetof(DRIVER_INFO_3W, pName), p->driverName.c_str());
    b.String(offsetof(DRIVER_INFO_3W, pEnvironment), KV_ENVIRONMENT);
    b.String(offsetof(DRIVER_INFO_3W, pDriverPath), p->driverPath.c_str());
    b.String(offsetof(DRIVER_INFO_3W, pDataFile), p->dataFile.c_str());
    b.String(offsetof(DRIVER_INFO_3W, pConfigFile), p->configFile.c_str());
    if (level == 3) {
        // An empty help file leaves pHelpFile null instead of pointing at an empty string.
        if (!p->helpFile.empty()) b.String(offsetof(DRIVER_INFO_3W, pHelpFile), p->helpFile.c_str());
        b.String(offsetof(DRIVER_INFO_3W, pDefaultDataType), u"RAW");
    }
    return b;
}

bool IsOurEnvironment(LPCWSTR env) { return !env || SameName(KV_ENVIRONMENT, env); }

// The two-step answer: the needed size always, the block only when it fits.
BOOL Answer(const BlockBuilder& b, PBYTE out, DWORD cbBuf, PDWORD pcbNeeded)
{
    if (pcbNeeded) *pcbNeeded = (DWORD)b.bytes.size();
    if (!out || cbBuf < b.bytes.size()) return (SetLastError(ERROR_INSUFFICIENT_BUFFER), FALSE);
    b.Place(out);
    return TRUE;
}

// The checks run in a fixed order: handle, armed failure, level. None of these failures touches
// *pcbNeeded, so its value means something only after success or ERROR_INSUFFICIENT_BUFFER.
BOOL DoGetPrinter(HANDLE hPrinter, DWORD level, PBYTE out, DWORD cbBuf, PDWORD pcbNeeded)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Printer* p = FromHandle(hPrinter);
    if (!p) return (SetLastError(ERROR_INVALID_HANDLE), FALSE);
    if (g_failGetPrinter) return (SetLastError(g_failGetPrinter), FALSE);
    if (level != 2) return (SetLastError(ERROR_INVALID_LEVEL), FALSE);
    return Answer(PrinterInfo2(p), out, cbBuf, pcbNeeded);
}

BOOL DoGetPrinterDriver(HANDLE hPrinter, LPWSTR env, DWORD level, PBYTE out, DWORD cbBuf, PDWORD pcbNeeded)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Printer* p = FromHandle(hPrinter);
    if (!p) return (SetLastError(ERROR_INVALID_HANDLE), FALSE);
    if (g_failGetDriver) return (SetLastError(g_failGetDriver), FALSE);
    // Comes after the armed failure, so a test that arms an error gets that error even with a
    // wrong environment or level.
    if (!IsOurEnvironment(env)) return (SetLastError(ERROR_INVALID_ENVIRONMENT), FALSE);
    if (level < 1 || level > 3) return (SetLastError(ERROR_INVALID_LEVEL), FALSE);
    return Answer(DriverInfo(p, level), out, cbBuf, pcbNeeded);
}

// Reports through its return value and leaves the last error alone. Unlike the block queries it
// clears *pcbNeeded at once, so a failed lookup reads as 0.
DWORD DoGetData(HANDLE hPrinter, LPWSTR name, PDWORD pType, PBYTE pData, DWORD nSize, PDWORD pcbNeeded)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (pcbNeeded) *pcbNeeded = 0;
    Printer* p = FromHandle(hPrinter);
    if (!p) return ERROR_INVALID_HANDLE;
    if (!name) return ERROR_INVALID_PARAMETER;
    Value* v = FindValue(p, name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (pType) *pType = v->type;
    if (pcbNeeded) *pcbNeeded = (DWORD)v->data.size();
    // Type and size are already set at this point: a 12-byte value read into 8 bytes gives
    // ERROR_MORE_DATA with 12 needed and copies nothing. An empty value succeeds even with a null
    // pData.
    if (v->data.size() > nSize || (!pData && !v->data.empty())) return ERROR_MORE_DATA;
    if (!v->data.empty()) std::memcpy(pData, v->data.data(), v->data.size());
    return ERROR_SUCCESS;
}

DWORD PutValue(Printer* p, LPCWSTR name, DWORD type, const void* data, DWORD cb)
{
    // A name may have at most KV_SPOOLER_MAX_NAME - 1 characters, leaving room for the terminator,
    // whereas the data may be exactly KV_SPOOLER_MAX_VALUE bytes. Null data is accepted only with
    // a zero size.
    if (cb > KV_SPOOLER_MAX_VALUE || (cb && !data) || WLen(name) >= KV_SPOOLER_MAX_NAME) return ERROR_INVALID_PARAMETER;
    Value* v = FindValue(p, name);
    // Replacing an existing entry keeps names unique without regard to case, and keeps the
    // spelling first used.
    if (!v) {
        p->values.push_back(Value{name, type, {}});
        v = &p->values.back();
    }
    v->type = type;
    v->data.assign((const BYTE*)data, (const BYTE*)data + cb);
    return ERROR_SUCCESS;
}

DWORD DoSetData(HANDLE hPrinter, LPWSTR name, DWORD type, PBYTE data, DWORD cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Printer* p = FromHandle(hPrinter);
    if (!p) return ERROR_INVALID_HANDLE;
    if (!name) return ERROR_INVALID_PARAMETER;
    // Logged before the refusal and size checks, so attempts that fail there are counted; a bad
    // handle or null name is not.
    if (g_setLog.size() < kMaxSetLog) g_setLog.push_back(name);
    for (const std::u16string& r : g_refused) {
        if (SameName(r, name)) return ERROR_ACCESS_DENIED;
    }
    return PutValue(p, name, type, data, cb);
}

// Counts open handles, not printers, so a printer opened twice is listed twice. The text is
// optional, and running out of room for it does not stop the count.
long LedgerLive(char* desc, size_t cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    long n = 0;
    size_t used = 0;
    if (desc && cb) desc[0] = 0;
    for (Printer* p : g_handles) {
        if (!p) continue;
        n++;
        if (desc && used + 1 < cb) {
            std::string ascii;
            for (char16_t c : p->name) ascii.push_back(c < 0x80 ? (char)c : '?');
            // snprintf returns the length it wanted, so used is capped below. With cb 10 and
            // printers Alpha and Beta, the first takes 5 bytes; the second wants 6 but only 4 fit,
            // used becomes 9, and no more names are added.
            int w = std::snprintf(desc + used, cb - used, "%s%s", used ? ", " : "", ascii.c_str());
            if (w > 0) used += (size_t)w < cb - used ? (size_t)w : cb - used - 1;
        }
    }
    return n;
}

// Defined after the state its callbacks use, so it is constructed after that state and destroyed
// before it. Both callbacks take g_lock themselves and must be called without it.
KvLedgerAutoRegister g_ledger("spooler", LedgerLive, KvSpoolerReset);

}  // namespace

// ---- user-mode spooler calls ----

BOOL OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW*)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Cleared before any other check, so a failed open leaves a null handle behind.
    if (phPrinter) *phPrinter = nullptr;
    if (!phPrinter) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    Printer* p = FindPrinter(pPrinterName);
    if (!p) return (SetLastError(ERROR_INVALID_PRINTER_NAME), FALSE);
    // Takes the lowest free slot, so the value of a closed handle can come back from a later open.
    // With all 128 slots in use the open fails.
    for (int i = 0; i < kMaxHandles; i++) {
        if (!g_handles[i]) {
            g_handles[i] = p;
            *phPrinter = (HANDLE)(kHandleBase + 4 * (uintptr_t)i);
            return TRUE;
        }
    }
    return (SetLastError(ERROR_NOT_ENOUGH_MEMORY), FALSE);
}

BOOL ClosePrinter(HANDLE hPrinter)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!FromHandle(hPrinter)) return (SetLastError(ERROR_INVALID_HANDLE), FALSE);
    // FromHandle has already proved the range and alignment, so this index is within the table.
    g_handles[((uintptr_t)hPrinter - kHandleBase) / 4] = nullptr;
    return TRUE;
}

DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, PDWORD pType, PBYTE pData, DWORD nSize, PDWORD pcbNeeded)
{
    return DoGetData(hPrinter, pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, PBYTE pData, DWORD cbData)
{
    return DoSetData(hPrinter, pValueName, Type, pData, cbData);
}

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, PBYTE pPrinter, DWORD cbBuf, PDWORD pcbNeeded)
{
    return DoGetPrinter(hPrinter, Level, pPrinter, cbBuf, pcbNeeded);
}

BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, PBYTE pDriverInfo, DWORD cbBuf,
                       PDWORD pcbNeeded)
{
    return DoGetPrinterDriver(hPrinter, pEnvironment, Level, pDriverInfo, cbBuf, pcbNeeded);
}

BOOL GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, PBYTE pDriverDirectory, DWORD cbBuf,
                                PDWORD pcbNeeded)
{
    // Only the local machine is served, written as null or an empty name. No lock is needed, since
    // the answer is a constant.
    if (pName && pName[0]) return (SetLastError(ERROR_INVALID_NAME), FALSE);
    if (!IsOurEnvironment(pEnvironment)) return (SetLastError(ERROR_INVALID_ENVIRONMENT), FALSE);
    if (Level != 1) return (SetLastError(ERROR_INVALID_LEVEL), FALSE);
    // Bytes including the terminator: a path of 10 characters needs 22.
    DWORD need = (DWORD)((WLen(KV_DRIVER_DIRECTORY) + 1) * sizeof(WCHAR));
    if (pcbNeeded) *pcbNeeded = need;
    if (!pDriverDirectory || cbBuf < need) return (SetLastError(ERROR_INSUFFICIENT_BUFFER), FALSE);
    std::memcpy(pDriverDirectory, KV_DRIVER_DIRECTORY, need);
    return TRUE;
}

BOOL GetColorDirectoryW(LPCWSTR pMachineName, LPWSTR pBuffer, PDWORD pdwSize)
{
    if ((pMachineName && pMachineName[0]) || !pdwSize) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    DWORD need = (DWORD)((WLen(KV_COLOR_DIRECTORY) + 1) * sizeof(WCHAR));
    // pdwSize carries the buffer size in and the needed size out, so a null buffer is enough to
    // ask for the size.
    if (!pBuffer || *pdwSize < need) {
        *pdwSize = need;
        return (SetLastError(ERROR_INSUFFICIENT_BUFFER), FALSE);
    }
    std::memcpy(pBuffer, KV_COLOR_DIRECTORY, need);
    *pdwSize = need;
    return TRUE;
}

// ---- engine calls ----

BOOL EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, PBYTE pPrinter, DWORD cbBuf, PDWORD pcbNeeded)
{
    return DoGetPrinter(hPrinter, dwLevel, pPrinter, cbBuf, pcbNeeded);
}

DWORD EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, PDWORD pType, PBYTE pData, DWORD cSize, PDWORD pcbNeeded)
{
    return DoGetData(hPrinter, pValueName, pType, pData, cSize, pcbNeeded);
}

DWORD EngSetPrinterData(HANDLE hPrinter, LPWSTR pType, DWORD dwType, PBYTE lpbPrinterData, DWORD cjPrinterData)
{
    return DoSetData(hPrinter, pType, dwType, lpbPrinterData, cjPrinterData);
}

BOOL EngGetPrinterDriver(HANDLE hPrinter, LPWSTR pEnvironment, DWORD dwLevel, PBYTE lpbDrvInfo, DWORD cbBuf,
                         PDWORD pcbNeeded)
{
    return DoGetPrinterDriver(hPrinter, pEnvironment, dwLevel, lpbDrvInfo, cbBuf, pcbNeeded);
}

// Each call with a valid handle and buffer is logged and moves both countdowns, which are shared
// by all printers. The host's function runs with g_lock held, so it must not call back into the
// spooler.
BOOL EngWritePrinter(HANDLE hPrinter, PVOID pBuf, DWORD cbBuf, PDWORD pcWritten)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (pcWritten) *pcWritten = 0;
    Printer* p = FromHandle(hPrinter);
    if (!p) return (EngSetLastError(ERROR_INVALID_HANDLE), FALSE);
    if (cbBuf && !pBuf) return (EngSetLastError(ERROR_INVALID_PARAMETER), FALSE);
    p->writes.push_back(cbBuf);
    // Zero means disarmed and is never decremented. Armed with 3, two writes pass and the third
    // brings the count to 0 and fails; later writes pass again.
    bool fail = g_failWriteAt && --g_failWriteAt == 0;
    DWORD take = cbBuf;
    // Counted even when this write is about to fail, so the two switches stay in step; if both
    // fall on one write, the failure wins. A limit above the requested size changes nothing.
    if (g_shortWriteAt && --g_shortWriteAt == 0 && g_shortWriteBytes < take) take = g_shortWriteBytes;
    if (fail) return (EngSetLastError(ERROR_WRITE_FAULT), FALSE);
    if (p->pfnThrough) {
        // A write cut down to 0 bytes is not passed on and still succeeds.
        if (take && !p->pfnThrough(p->pvThrough, (const BYTE*)pBuf, take))
            return (EngSetLastError(ERROR_WRITE_FAULT), FALSE);
    } else {
        p->sink.insert(p->sink.end(), (const BYTE*)pBuf, (const BYTE*)pBuf + take);
    }
    if (pcWritten) *pcWritten = take;
    return TRUE;
}

// The pointer leads into the printer's own string and outlives the lock: the caller must not write
// to it or free it, and must drop it once the host changes the driver files or resets.
LPWSTR EngGetPrinterDataFileName(HDEV hdev)
{
    std::lock_guard<std::mutex> hold(g_lock);
    for (const Binding& b : g_bindings) {
        // The printer test comes first because a free slot is zeroed, and a null hdev would
        // otherwise match it.
        if (b.printer && b.hdev == hdev) return (LPWSTR)b.printer->dataFile.c_str();
    }
    return nullptr;
}

LPWSTR EngGetDriverName(HDEV hdev)
{
    std::lock_guard<std::mutex> hold(g_lock);
    for (const Binding& b : g_bindings) {
        if (b.printer && b.hdev == hdev) return (LPWSTR)b.printer->driverPath.c_str();
    }
    return nullptr;
}

// ---- host side ----

BOOL KvSpoolerAddPrinter(LPCWSTR pPrinterName, LPCWSTR pDriverName)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // The duplicate check ignores case, which is what lets every later lookup by name have a
    // single answer.
    if (!pPrinterName || !pPrinterName[0] || WLen(pPrinterName) >= KV_SPOOLER_MAX_NAME || FindPrinter(pPrinterName))
        return FALSE;
    if (pDriverName && WLen(pDriverName) >= KV_SPOOLER_MAX_NAME) return FALSE;
    auto p = std::make_unique<Printer>();
    p->name = pPrinterName;
    p->driverName = pDriverName ? pDriverName : u"";
    p->driverPath = std::u16string(KV_DRIVER_VERSION_DIRECTORY) + u"\\KVRD.DLL";
    p->dataFile = std::u16string(KV_DRIVER_VERSION_DIRECTORY) + u"\\KVRD.PPD";
    p->configFile = std::u16string(KV_DRIVER_VERSION_DIRECTORY) + u"\\KVRDUI.DLL";
    p->hasDevMode = false;
    g_printers.push_back(std::move(p));
    return TRUE;
}

BOOL KvSpoolerSetDriverFiles(LPCWSTR pPrinterName, LPCWSTR pDriverPath, LPCWSTR pDataFile, LPCWSTR pConfigFile,
                             LPCWSTR pHelpFile)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Printer* p = FindPrinter(pPrinterName);
    if (!p) return FALSE;
    // All lengths are checked before anything is assigned, so a refused call leaves the old set of
    // files whole.
    for (LPCWSTR s : {pDriverPath, pDataFile, pConfigFile, pHelpFile}) {
        if (s && WLen(s) >= KV_SPOOLER_MAX_NAME) return FALSE;
    }
    if (pDriverPath) p->driverPath = pDriverPath;
    if (pDataFile) p->dataFile = pDataFile;
    if (pConfigFile) p->configFile = pConfigFile;
    if (pHelpFile) p->helpFile = pHelpFile;
    return TRUE;
}

BOOL KvSpoolerSetDevMode(LPCWSTR pPrinterName, PCVOID pDevMode, DWORD cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Printer* p = FindPrinter(pPrinterName);
    if (!p || cb > KV_SPOOLER_MAX_VALUE) return FALSE;
    // Null or zero bytes means no DEVMODE, and the information block then carries a null pDevMode.
    p->hasDevMode = pDevMode && cb;
    if (p->hasDevMode)
        p->devMode.assign((const BYTE*)pDevMode, (const BYTE*)pDevMode + cb);
    else
        p->devMode.clear();
    return TRUE;
}

// Goes straight to the store: refused names do not apply here and the call is not logged, so a
// host can prepare values without disturbing what it later counts.
BOOL KvSpoolerSetValue(LPCWSTR pPrinterName, LPCWSTR pValueName, DWORD type, PCVOID pData, DWORD cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Printer* p = FindPrinter(pPrinterName);
    if (!p || !pValueName) return FALSE;
    // Removal succeeds even when the value is missing. Null data with another type and size 0
    // stores an empty value instead.
    if (!pData && type == REG_NONE) {
        for (size_t i = 0; i < p->values.size(); i++) {
            if (SameName(p->values[i].name, pValueName)) p->values.erase(p->values.begin() + (long)i);
        }
        return TRUE;
    }
    return PutValue(p, pValueName, type, pData, cb) == ERROR_SUCCESS;
}

// Returns the full size even when cb cut the copy short, so a result above cb means the data is
// incomplete.
LONG KvSpoolerGetValue(LPCWSTR pPrinterName, LPCWSTR pValueName, PDWORD pType, PVOID pData, DWORD cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Printer* p = FindPrinter(pPrinterName);
    Value* v = p && pValueName ? FindValue(p, pValueName) : nullptr;
    if (!v) return -1;
    if (pType) *pType = v->type;
    if (pData) std::memcpy(pData, v->data.data(), v->data.size() < cb ? v->data.size() : cb);
    return (LONG)v->data.size();
}

BOOL KvSpoolerBindDevice(HDEV hdev, LPCWSTR pPrinterName)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Printer* p = FindPrinter(pPrinterName);
    if (!p) return FALSE;
    Binding* freeSlot = nullptr;
    // The search runs past free slots, because a later one may already hold this device; rebinding
    // it in place keeps one printer per device.
    for (Binding& b : g_bindings) {
        if (b.printer && b.hdev == hdev) {
            b.printer = p;
            return TRUE;
        }
        if (!b.printer && !freeSlot) freeSlot = &b;
    }
    if (!freeSlot) return FALSE;
    *freeSlot = Binding{hdev, p};
    return TRUE;
}

void KvSpoolerRefuseValue(LPCWSTR pValueName)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (pValueName) g_refused.push_back(pValueName);
}

// Stays armed for every call until set to 0 or reset, unlike the write switches, which hit once.
void KvSpoolerFailGetPrinter(DWORD dwError)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_failGetPrinter = dwError;
}

void KvSpoolerFailGetPrinterDriver(DWORD dwError)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_failGetDriver = dwError;
}

void KvSpoolerFailWriteAt(ULONG n)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_failWriteAt = n;
}

void KvSpoolerShortWriteAt(ULONG n, DWORD k)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_shortWriteAt = n;
    g_shortWriteBytes = k;
}

BOOL KvSpoolerSinkWriteThrough(LPCWSTR pPrinterName, PFN_KVSINKWRITE pfn, PVOID pvContext)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Printer* p = FindPrinter(pPrinterName);
    if (!p) return FALSE;
    p->pfnThrough = pfn;
    // The context is dropped along with the function, so no stale host pointer is kept. Bytes
    // already in the sink stay there.
    p->pvThrough = pfn ? pvContext : nullptr;
    return TRUE;
}

LONG KvSpoolerSinkGet(LPCWSTR pPrinterName, PVOID buf, size_t cb)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Printer* p = FindPrinter(pPrinterName);
    if (!p) return -1;
    if (buf) std::memcpy(buf, p->sink.data(), p->sink.size() < cb ? p->sink.size() : cb);
    return (LONG)p->sink.size();
}

// Also clears the write log, so the write count starts again from 0; a write-through destination
// stays in place.
void KvSpoolerSinkClear(LPCWSTR pPrinterName)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Printer* p = FindPrinter(pPrinterName);
    if (p) {
        p->sink.clear();
        p->writes.clear();
    }
}

ULONG KvSpoolerWriteCount(LPCWSTR pPrinterName)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Printer* p = FindPrinter(pPrinterName);
    return p ? (ULONG)p->writes.size() : 0;
}

// Gives 0 for an unknown printer or an index past the end as well as for a real zero-byte write;
// compare with the count to tell them apart.
DWORD KvSpoolerWriteSize(LPCWSTR pPrinterName, ULONG i)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Printer* p = FindPrinter(pPrinterName);
    return p && i < p->writes.size() ? p->writes[i] : 0;
}

ULONG KvSpoolerSetValueCount()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return (ULONG)g_setLog.size();
}

// The pointer is good only until the next logged write or a reset, since growth of the log may
// move the strings.
LPCWSTR KvSpoolerSetValueName(ULONG i)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return i < g_setLog.size() ? g_setLog[i].c_str() : nullptr;
}

// Takes no lock here because LedgerLive takes it.
LONG KvSpoolerOpenHandles() { return (LONG)LedgerLive(nullptr, 0); }

void KvSpoolerReset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Handles and bindings hold raw pointers to the printers, so they must be cleared along with
    // them; a handle kept from before the reset is then refused as invalid.
    for (Printer*& h : g_handles) h = nullptr;
    for (Binding& b : g_bindings) b = Binding{};
    g_printers.clear();
    g_refused.clear();
    g_setLog.clear();
    g_failGetPrinter = 0;
    g_failGetDriver = 0;
    g_failWriteAt = 0;
    g_shortWriteAt = 0;
    g_shortWriteBytes = 0;
}
