// File store of the stand-in NT platform: Windows paths are normalised as
// Windows does ("." and ".." lexically, trailing dots and spaces dropped),
// then looked up component by component under the sandbox folder without
// regard to case; handles are slots over host file descriptors.
#include "platform/nt/files.h"

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ledger.h"
#include "platform/nt/lasterror.h"

namespace {

// Also the size of g_files, so handles run from kHandleBase to kHandleBase + 4 * 255.
constexpr int kMaxHandles = 256;               // file handles open at once
constexpr size_t kMaxLogEntries = 4096;        // open log entries kept
constexpr size_t kMaxMissing = 64;             // names of the "file missing" switch
constexpr uintptr_t kHandleBase = 0x46490000;  // handle values: base + 4 * slot

// One slot of the handle table, free while used is false. The access and share values of the open
// are kept because ReadFile and WriteFile check the access, and later opens and deletes are
// weighed against both.
struct OpenFile {
    bool used;
    int fd;
    std::string hostPath;
    DWORD access;
    DWORD share;
};

// Guards all the state below. The exported functions take it, directly or through LedgerLive; the
// other helpers in this namespace do not lock and expect the caller to hold it.
std::recursive_mutex g_lock;
std::string g_root;      // sandbox folder on the host, empty until first use
// Decides whether the folder may be deleted: one handed in through KvFilesSetRoot leaves this
// false, and neither a reset nor process exit then touches its contents.
bool g_ownRoot = false;  // the store made the folder (and empties it on reset)
OpenFile g_files[kMaxHandles];
std::vector<std::string> g_missing;  // normalised names (lower case) that look absent
bool g_allMissing = false;
ULONG g_failReadAt = 0;  // countdown; the read that brings it to 0 fails
bool g_allReadsFail = false;
ULONG g_readCount = 0;
std::vector<KVFILES_OPEN> g_log;

// MakeDirs creates parents as well, so the version folder also brings C:\WINDOWS, system32, spool,
// drivers and w32x86 into being.
const char16_t* const kStandardFolders[] = {KV_SYSTEM_DIRECTORY, KV_DRIVER_VERSION_DIRECTORY, KV_COLOR_DIRECTORY};

// A Windows path taken apart: the drive letter and the normalised components.
struct WinPath {
    char drive;                      // upper case
    std::vector<std::string> parts;  // UTF-8, as spelled
};

// Stops at max + 1, so a caller sees "too long" as a result above max without the whole string
// being scanned. With max 1024, a name of 5000 characters gives 1025.
size_t WLen(LPCWSTR s, size_t max)
{
    size_t n = 0;
    while (n <= max && s[n]) n++;
    return n;
}

// UTF-16 to UTF-8; FALSE for a lone surrogate.
bool ToUtf8(const char16_t* s, size_t n, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < n; i++) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= n || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
            // Each half of a surrogate pair carries ten bits. For D83D DE00 this is 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600, which the last branch below writes as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            i++;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            out->push_back((char)c);
        } else if (c < 0x800) {
            // Two bytes: E9 gives C0 | 3 = C3 and 80 | 29 = A9.
            out->push_back((char)(0xC0 | (c >> 6)));
            out->push_back((char)(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out->push_back((char)(0xE0 | (c >> 12)));
            out->push_back((char)(0x80 | ((c >> 6) & 0x3F)));
            out->push_back((char)(0x80 | (c & 0x3F)));
        } else {
            out->push_back((char)(0xF0 | (c >> 18)));
            out->push_back((char)(0x80 | ((c >> 12) & 0x3F)));
            out->push_back((char)(0x80 | ((c >> 6) & 0x3F)));
            out->push_back((char)(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// Folds ASCII letters only. Bytes of a multi-byte UTF-8 character pass unchanged, so accented
// letters that differ in case count as different names.
std::string Lower(const std::string& s)
{
    std::string r = s;
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    }
    return r;
}

// Device names Windows reserves in every folder, with or without an extension.
bool IsDeviceName(const std::string& part)
{
    // Cuts at the first dot, so "NUL.tar.gz" gives "nul". Spaces before the dot are dropped next,
    // which makes "con .txt" a device name too.
    std::string base = Lower(part.substr(0, part.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    static const char* const kNames[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (const char* n : kNames) {
        if (base == n) return true;
    }
    // The digit must be 1 to 9 and the length exactly four: "com1" and "LPT9.txt" match, "com0"
    // and "com10" do not.
    if (base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) && base[3] >= '1' &&
        base[3] <= '9')
        return true;
    return false;
}

// Takes a Windows path apart; 0 or the Win32 error for a name the store does not map.
DWORD ParseWinPath(LPCWSTR path, WinPath* wp)
{
    if (!path) return ERROR_INVALID_PARAMETER;
    size_t n = WLen(path, KV_FILES_MAX_PATH);
    if (n == 0) return ERROR_PATH_NOT_FOUND;
    if (n > KV_FILES_MAX_PATH) return ERROR_INVALID_NAME;
    auto isSep = [](char16_t c) { return c == u'\\' || c == u'/'; };
    // Tested before the drive letter, so that names starting with two separators get this error
    // and not the general "path not found" below.
    if (n >= 2 && isSep(path[0]) && isSep(path[1])) return ERROR_BAD_NETPATH;  // UNC and device forms
    char16_t d = path[0];
    if (n < 2 || path[1] != u':' || !((d >= u'A' && d <= u'Z') || (d >= u'a' && d <= u'z')))
        return ERROR_PATH_NOT_FOUND;                            // relative names: there is no current directory
    // "C:" alone passes and means the root of the drive with no parts, while "C:file" is refused.
    if (n > 2 && !isSep(path[2])) return ERROR_PATH_NOT_FOUND;  // drive-relative
    wp->drive = (char)(d >= u'a' ? d - u'a' + 'A' : d);
    wp->parts.clear();
    size_t i = 2;
    while (i < n) {
        while (i < n && isSep(path[i])) i++;
        size_t start = i;
        while (i < n && !isSep(path[i])) i++;
        // Only separators were left, as in "C:\a\", so a trailing separator adds no part.
        if (i == start) break;
        std::u16string part(path + start, i - start);
        for (char16_t c : part) {
            // The colon is refused here because the one after the drive letter has been skipped
            // already; a name such as "a.txt:x" is therefore invalid.
            if (c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*')
                return ERROR_INVALID_NAME;
        }
        if (part == u".") continue;
        if (part == u"..") {
            // At the root there is nothing to pop and ".." has no effect: "C:\a\..\..\b" becomes
            // "C:\b".
            if (!wp->parts.empty()) wp->parts.pop_back();
            continue;
        }
        while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.pop_back();
        // A part made of dots and spaces only, such as "...", strips down to nothing and is
        // skipped as if it were not there.
        if (part.empty()) continue;
        std::string utf8;
        if (!ToUtf8(part.data(), part.size(), &utf8)) return ERROR_INVALID_NAME;
        wp->parts.push_back(utf8);
    }
    return 0;
}

// The spelling under which g_missing holds names: "C:/Windows//A.icm" gives "c:\windows\a.icm",
// and a drive root gives just "c:". Both sides of the comparison in LooksMissing must come from
// here.
std::string NormalKey(const WinPath& wp)
{
    std::string key(1, (char)(wp.drive - 'A' + 'a'));
    key += ':';
    for (const std::string& p : wp.parts) key += '\\' + Lower(p);
    return key;
}

bool IsDir(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// Declared early because Root calls it, while it needs MakeDirs, which in turn calls Root.
void MakeStandardFolders();

// Removes the sandboxes of processes that ended without cleaning up (a crash).
void SweepStaleSandboxes(const std::string& tmp)
{
    // With the error code form, a temporary folder that cannot be opened gives an empty loop and
    // no exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(tmp, ec)) {
        std::string name = entry.path().filename().string();
        long pid = 0;
        // The process id sits in the folder name that Root builds; entries with another name
        // pattern or without a positive id are left alone.
        if (std::sscanf(name.c_str(), "kvfiles-%ld-", &pid) != 1 || pid <= 0) continue;
        // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH means it
        // is gone; a process of another user gives EPERM, and its folder stays.
        if (kill((pid_t)pid, 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry.path(), ec);
    }
}

// The sandbox folder, made on first use.
const std::string& Root()
{
    if (g_root.empty()) {
        const char* env = std::getenv("TMPDIR");
        std::string tmp = env && *env ? env : "/tmp";
        SweepStaleSandboxes(tmp);
        std::string templ = tmp + "/kvfiles-" + std::to_string((long)getpid()) + "-XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        // mkdtemp replaces the X characters in place, so it needs a writable, terminated copy of
        // the template.
        buf.push_back(0);
        if (mkdtemp(buf.data())) {
            // Must be set before MakeStandardFolders runs: that path comes back into Root through
            // MakeDirs, and an empty g_root would create another folder and recurse.
            g_root = buf.data();
            g_ownRoot = true;
            std::atexit([] {
                std::error_code ec;
                // Reads the globals at exit time, so it removes whichever folder the store owns
                // then, and nothing if a caller's folder has replaced it.
                if (g_ownRoot && !g_root.empty()) std::filesystem::remove_all(g_root, ec);
            });
            MakeStandardFolders();
        }
    }
    return g_root;
}

// Finds the entry of a folder whose name matches without regard to case.
bool FindEntry(const std::string& dir, const std::string& name, std::string* actual)
{
    std::string want = Lower(name);
    DIR* dh = opendir(dir.c_str());
    if (!dh) return false;
    bool found = false;
    while (struct dirent* de = readdir(dh)) {
        if (std::strcmp(de->d_name, ".") == 0 || std::strcmp(de->d_name, "..") == 0) continue;
        if (Lower(de->d_name) == want) {
            *actual = de->d_name;
            found = true;
            if (name == de->d_name) break;  // an exact spelling wins
        }
    }
    closedir(dh);
    return found;
}

// Host path of a parsed name; parentExists tells whether its folder is there.
std::string HostPath(const WinPath& wp, bool* parentExists)
{
    std::string host = Root() + "/" + std::string(1, wp.drive);
    bool ok = IsDir(host);
    for (size_t i = 0; i < wp.parts.size(); i++) {
        // Here ok still describes the folder walked so far, before the last part is looked up,
        // which is exactly the parent.
        if (i + 1 == wp.parts.size() && parentExists) *parentExists = ok;
        std::string actual;
        if (ok && FindEntry(host, wp.parts[i], &actual)) {
            host += "/" + actual;
        } else {
            host += "/" + wp.parts[i];
            ok = false;
        }
        // A plain file in the middle of the path cannot hold the next part, so everything below it
        // counts as not found.
        if (i + 1 < wp.parts.size() && ok && !IsDir(host)) ok = false;
    }
    // For a bare drive the loop never runs; the result then tells whether the drive folder itself
    // exists.
    if (wp.parts.empty() && parentExists) *parentExists = ok;
    return host;
}

// Creates the folders of a Windows path (the path itself too).
bool MakeDirs(const WinPath& wp)
{
    std::string host = Root() + "/" + std::string(1, wp.drive);
    if (!IsDir(host) && mkdir(host.c_str(), 0755) != 0) return false;
    for (const std::string& part : wp.parts) {
        std::string actual;
        // Reuses a folder whose name differs only in case, so that "c:\windows" does not add a
        // second folder beside WINDOWS.
        if (FindEntry(host, part, &actual)) {
            host += "/" + actual;
            if (!IsDir(host)) return false;
        } else {
            host += "/" + part;
            if (mkdir(host.c_str(), 0755) != 0) return false;
        }
    }
    return true;
}

void MakeStandardFolders()
{
    for (const char16_t* f : kStandardFolders) {
        WinPath wp;
        if (ParseWinPath(f, &wp) == 0) MakeDirs(wp);
    }
}

// Compares whole names: listing a folder does not hide the files inside it.
bool LooksMissing(const WinPath& wp)
{
    if (g_allMissing) return true;
    std::string key = NormalKey(wp);
    for (const std::string& m : g_missing) {
        if (m == key) return true;
    }
    return false;
}

void Log(LPCWSTR path, DWORD access, DWORD disposition, DWORD kind, DWORD error)
{
    // Once full, the log keeps its oldest entries and drops new ones, so KvFilesOpenCount stops at
    // 4096.
    if (g_log.size() >= kMaxLogEntries) return;
    KVFILES_OPEN e;
    std::memset(&e, 0, sizeof e);
    if (path) {
        size_t n = WLen(path, MAX_PATH - 1);
        // WLen returns MAX_PATH for a longer name. The cut leaves the last character zero from the
        // memset, so szPath is always terminated.
        if (n > MAX_PATH - 1) n = MAX_PATH - 1;
        std::memcpy(e.szPath, path, n * sizeof(WCHAR));
    }
    e.dwAccess = access;
    e.dwDisposition = disposition;
    e.dwKind = kind;
    e.dwError = error;
    g_log.push_back(e);
}

// Undoes the arithmetic at the end of CreateFileW: 0x4649000C is slot 3. Null lies below the base,
// INVALID_HANDLE_VALUE is not a multiple of 4 away from it, and a closed handle finds its slot
// unused; all three give null.
OpenFile* FromHandle(HANDLE h)
{
    uintptr_t v = (uintptr_t)h;
    if (v < kHandleBase || (v - kHandleBase) % 4 != 0) return nullptr;
    uintptr_t slot = (v - kHandleBase) / 4;
    if (slot >= (uintptr_t)kMaxHandles || !g_files[slot].used) return nullptr;
    return &g_files[slot];
}

// TRUE when a new open with this access and sharing can live beside the open handles.
bool SharingAllows(const std::string& host, DWORD access, DWORD share)
{
    for (const OpenFile& f : g_files) {
        // Host paths can be compared as text because HostPath puts the on-disk spelling in place
        // of the caller's.
        if (!f.used || f.hostPath != host) continue;
        if ((access & GENERIC_READ) && !(f.share & FILE_SHARE_READ)) return false;
        if ((access & GENERIC_WRITE) && !(f.share & FILE_SHARE_WRITE)) return false;
        if ((f.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return false;
        if ((f.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return false;
    }
    return true;
}

HANDLE Fail(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

void CloseAll()
{
    for (OpenFile& f : g_files) {
        if (f.used) {
            close(f.fd);
            f = OpenFile{};
        }
    }
}

// Counts the open handles and, if desc is given, lists their paths separated by commas. The count
// stays complete even when the text runs out of room.
long LedgerLive(char* desc, size_t cb)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    long n = 0;
    size_t used = 0;
    if (desc && cb) desc[0] = 0;
    for (const OpenFile& f : g_files) {
        if (!f.used) continue;
        n++;
        if (desc && used + 1 < cb) {
            // Drops the sandbox folder from the front, leaving for example "/C/WINDOWS/a.icm".
            std::string rel = f.hostPath.size() > g_root.size() ? f.hostPath.substr(g_root.size()) : f.hostPath;
            int w = std::snprintf(desc + used, cb - used, "%s%s", used ? ", " : "", rel.c_str());
            // snprintf returns the length it wanted, not what it wrote. With cb 10 and a path of
            // 15, used becomes 9, the position of the terminator, and the test above then stops
            // further text.
            if (w > 0) used += (size_t)w < cb - used ? (size_t)w : cb - used - 1;
        }
    }
    return n;
}

KvLedgerAutoRegister g_ledger("files", LedgerLive, KvFilesReset);

}  // namespace

// A chain of checks in which the first error wins, since each later step runs only while err is 0.
// All outcomes meet at the Log call, so refused opens are recorded too.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD, HANDLE)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    WinPath wp;
    DWORD err = ParseWinPath(lpFileName, &wp);
    if (err == 0 && (wp.parts.empty() || IsDeviceName(wp.parts.back()))) err = ERROR_FILE_NOT_FOUND;
    if (err == 0 && (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING))
        err = ERROR_INVALID_PARAMETER;
    // Comes before any look at the disk and at the disposition, so a name switched to missing also
    // fails for CREATE_NEW and CREATE_ALWAYS.
    if (err == 0 && LooksMissing(wp)) err = ERROR_FILE_NOT_FOUND;
    bool parentExists = false;
    std::string host;
    if (err == 0) {
        host = HostPath(wp, &parentExists);
        if (!parentExists) err = ERROR_PATH_NOT_FOUND;
    }
    bool exists = err == 0 && Exists(host);
    if (err == 0 && exists && IsDir(host)) err = ERROR_ACCESS_DENIED;
    if (err == 0) {
        switch (dwCreationDisposition) {
        case CREATE_NEW:
            if (exists) err = ERROR_FILE_EXISTS;
            break;
        case OPEN_EXISTING:
            if (!exists) err = ERROR_FILE_NOT_FOUND;
            break;
        case TRUNCATE_EXISTING:
            if (!exists)
                err = ERROR_FILE_NOT_FOUND;
            else if (!(dwDesiredAccess & GENERIC_WRITE))
                err = ERROR_ACCESS_DENIED;
            break;
        // CREATE_ALWAYS and OPEN_ALWAYS accept both a present and an absent file.
        default:
            break;
        }
    }
    // Sharing and a free slot must be settled before the host open, which may create the file or
    // cut it to zero length; a refused call must leave the disk as it was.
    if (err == 0 && !SharingAllows(host, dwDesiredAccess, dwShareMode)) err = ERROR_SHARING_VIOLATION;
    int slot = -1;
    if (err == 0) {
        for (int i = 0; i < kMaxHandles && slot < 0; i++) {
            // Takes the lowest free slot, so the value of a closed handle comes back with a later
            // open.
            if (!g_files[i].used) slot = i;
        }
        if (slot < 0) err = ERROR_TOO_MANY_OPEN_FILES;
    }
    int fd = -1;
    if (err == 0) {
        int flags = O_RDWR;  // the host descriptor may do both; the handle's access is checked per call
        if (!exists) flags |= O_CREAT;
        if (exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING))
            flags |= O_TRUNC;
        fd = open(host.c_str(), flags | O_CLOEXEC, 0644);
        if (fd < 0) fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only host file
        if (fd < 0) err = ERROR_ACCESS_DENIED;
    }
    Log(lpFileName, dwDesiredAccess, dwCreationDisposition, KV_OPEN_CREATEFILE, err);
    if (err != 0) return Fail(err);
    g_files[slot] = OpenFile{true, fd, host, dwDesiredAccess, dwShareMode};
    // Success with a note: for these two dispositions the last error tells the caller whether the
    // file was there before.
    bool existedBefore = exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    SetLastError(existedBefore ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return (HANDLE)(kHandleBase + 4 * (uintptr_t)slot);
}

BOOL ReadFile(HANDLE hFile, PVOID lpBuffer, DWORD nNumberOfBytesToRead, PDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    OpenFile* f = FromHandle(hFile);
    if (!f) return (SetLastError(ERROR_INVALID_HANDLE), FALSE);
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead)) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    if (!(f->access & GENERIC_READ)) return (SetLastError(ERROR_ACCESS_DENIED), FALSE);
    // Counts calls that passed the handle, argument and access checks, including those the
    // switches below make fail.
    g_readCount++;
    bool fail = g_allReadsFail;
    // After KvFilesFailReadAt(2) the first read lowers the count to 1 and works, the second lowers
    // it to 0 and fails. At 0 the switch is off again.
    if (g_failReadAt && --g_failReadAt == 0) fail = true;
    if (fail) return (SetLastError(ERROR_READ_FAULT), FALSE);
    DWORD done = 0;
    // A host read may deliver fewer bytes than asked, so it repeats until the request is filled or
    // the file ends. An error part way leaves the reported count at the 0 set above.
    while (done < nNumberOfBytesToRead) {
        ssize_t r = read(f->fd, (BYTE*)lpBuffer + done, nNumberOfBytesToRead - done);
        if (r < 0) return (SetLastError(ERROR_READ_FAULT), FALSE);
        if (r == 0) break;
        done += (DWORD)r;
    }
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, PCVOID lpBuffer, DWORD nNumberOfBytesToWrite, PDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    OpenFile* f = FromHandle(hFile);
    if (!f) return (SetLastError(ERROR_INVALID_HANDLE), FALSE);
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    if (!(f->access & GENERIC_WRITE)) return (SetLastError(ERROR_ACCESS_DENIED), FALSE);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        ssize_t w = write(f->fd, (const BYTE*)lpBuffer + done, nNumberOfBytesToWrite - done);
        // A result of 0 counts as a failure too; otherwise the loop could spin without progress.
        if (w <= 0) return (SetLastError(ERROR_WRITE_FAULT), FALSE);
        done += (DWORD)w;
    }
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
    return TRUE;
}

BOOL CloseHandle(HANDLE hObject)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    OpenFile* f = FromHandle(hObject);
    if (!f) return (SetLastError(ERROR_INVALID_HANDLE), FALSE);
    close(f->fd);
    *f = OpenFile{};
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, PDWORD lpFileSizeHigh)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    OpenFile* f = FromHandle(hFile);
    struct stat st;
    if (!f || fstat(f->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    uint64_t size = (uint64_t)st.st_size;
    if (lpFileSizeHigh) *lpFileSizeHigh = (DWORD)(size >> 32);
    // A low half of 0xFFFFFFFF equals INVALID_FILE_SIZE, so a cleared last error is what marks a
    // real size. A file of 0x140000000 bytes returns 0x40000000 with 1 in the high part.
    SetLastError(ERROR_SUCCESS);
    return (DWORD)size;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    OpenFile* f = FromHandle(hFile);
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    // With a high part, the two halves form one signed 64-bit distance and the low half must not
    // be sign-extended: high 0 and low -1 move 4294967295 forward. Without it, the same low value
    // moves one byte back.
    int64_t dist = lpDistanceToMoveHigh
                       ? (int64_t)(((uint64_t)(uint32_t)*lpDistanceToMoveHigh << 32) | (uint32_t)lDistanceToMove)
                       : (int64_t)lDistanceToMove;
    int64_t base;
    struct stat st;
    if (dwMoveMethod == FILE_BEGIN) {
        base = 0;
    } else if (dwMoveMethod == FILE_CURRENT) {
        base = (int64_t)lseek(f->fd, 0, SEEK_CUR);
    } else if (dwMoveMethod == FILE_END && fstat(f->fd, &st) == 0) {
        base = (int64_t)st.st_size;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    int64_t pos = base + dist;
    // Without a high part the position must fit the return value, and 0xFFFFFFFF is kept for
    // failure, so 0xFFFFFFFE is the largest allowed.
    if (pos < 0 || (!lpDistanceToMoveHigh && pos > (int64_t)0xFFFFFFFE)) {
        SetLastError(pos < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    lseek(f->fd, (off_t)pos, SEEK_SET);
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = (LONG)(pos >> 32);
    SetLastError(ERROR_SUCCESS);
    return (DWORD)pos;
}

BOOL DeleteFileW(LPCWSTR lpFileName)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    WinPath wp;
    DWORD err = ParseWinPath(lpFileName, &wp);
    if (err == 0 && (wp.parts.empty() || LooksMissing(wp))) err = ERROR_FILE_NOT_FOUND;
    std::string host;
    if (err == 0) {
        bool parentExists = false;
        host = HostPath(wp, &parentExists);
        if (!parentExists)
            err = ERROR_PATH_NOT_FOUND;
        else if (!Exists(host))
            err = ERROR_FILE_NOT_FOUND;
        else if (IsDir(host))
            err = ERROR_ACCESS_DENIED;
    }
    if (err == 0) {
        for (const OpenFile& f : g_files) {
            // Each open handle on the file must have granted FILE_SHARE_DELETE. If all did, the
            // name goes at once, while their host descriptors remain usable until closed.
            if (f.used && f.hostPath == host && !(f.share & FILE_SHARE_DELETE)) err = ERROR_SHARING_VIOLATION;
        }
    }
    if (err == 0 && unlink(host.c_str()) != 0) err = ERROR_ACCESS_DENIED;
    if (err != 0) return (SetLastError(err), FALSE);
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR lpFileName)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    WinPath wp;
    DWORD err = ParseWinPath(lpFileName, &wp);
    std::string host;
    // The drive root is exempt from the "file missing" switch, so "C:\" can still report a
    // directory while every file looks absent.
    if (err == 0 && !wp.parts.empty() && LooksMissing(wp)) err = ERROR_FILE_NOT_FOUND;
    if (err == 0) {
        bool parentExists = false;
        host = HostPath(wp, &parentExists);
        if (!Exists(host)) err = parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    if (err != 0) {
        SetLastError(err);
        return INVALID_FILE_ATTRIBUTES;
    }
    return IsDir(host) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

// ---- host side ----

BOOL KvFilesSetRoot(const char* hostDir)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    // Open handles belong to the old sandbox, so they are closed before the folder is removed or
    // replaced.
    CloseAll();
    std::error_code ec;
    if (g_ownRoot && !g_root.empty()) std::filesystem::remove_all(g_root, ec);
    g_root.clear();
    g_ownRoot = false;
    // g_root is empty at this point, which is what makes Root create a new temporary folder.
    if (!hostDir) return !Root().empty();
    std::filesystem::create_directories(hostDir, ec);
    // Errors of create_directories are not looked at; this test decides. On failure g_root stays
    // empty, and the next use falls back to a temporary folder.
    if (!IsDir(hostDir)) return FALSE;
    g_root = hostDir;
    MakeStandardFolders();
    return TRUE;
}

const char* KvFilesRoot()
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    // The pointer belongs to g_root and holds only until KvFilesSetRoot changes the folder.
    return Root().c_str();
}

LONG KvFilesHostPath(LPCWSTR path, char* out, size_t cb)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    WinPath wp;
    if (ParseWinPath(path, &wp) != 0) return -1;
    std::string host = HostPath(wp, nullptr);
    if (out && cb) {
        size_t n = host.size() < cb - 1 ? host.size() : cb - 1;
        std::memcpy(out, host.data(), n);
        out[n] = 0;
    }
    // The full length, even if the copy was cut to cb - 1 characters: a result of cb or more means
    // truncated, and a null out asks for the length alone.
    return (LONG)host.size();
}

// Works on the host file directly: no sharing check, no "file missing" switch and no log entry. An
// existing file is overwritten.
BOOL KvFilesPut(LPCWSTR path, PCVOID data, size_t cb)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    WinPath wp;
    if (ParseWinPath(path, &wp) != 0 || wp.parts.empty()) return FALSE;
    WinPath dir = wp;
    dir.parts.pop_back();
    // Must precede HostPath, which can then find the new folders in their on-disk spelling.
    if (!MakeDirs(dir)) return FALSE;
    std::string host = HostPath(wp, nullptr);
    if (IsDir(host)) return FALSE;
    FILE* fp = std::fopen(host.c_str(), "wb");
    if (!fp) return FALSE;
    // With cb 0 data is not touched and may be null; the result is an empty file.
    bool ok = cb == 0 || std::fwrite(data, 1, cb, fp) == cb;
    // Buffered bytes may reach the disk only at fclose, so its result counts. It stands on the
    // left so that the file is closed even after a failed write.
    ok = std::fclose(fp) == 0 && ok;
    return ok ? TRUE : FALSE;
}

LONG KvFilesGet(LPCWSTR path, PVOID buf, size_t cb)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    WinPath wp;
    if (ParseWinPath(path, &wp) != 0 || wp.parts.empty()) return -1;
    std::string host = HostPath(wp, nullptr);
    if (!Exists(host) || IsDir(host)) return -1;
    FILE* fp = std::fopen(host.c_str(), "rb");
    if (!fp) return -1;
    std::fseek(fp, 0, SEEK_END);
    long size = std::ftell(fp);
    std::fseek(fp, 0, SEEK_SET);
    if (buf && cb) {
        // Copies no more than fits, yet returns the whole size, so a caller can pass a null buf
        // first to learn how much to allocate.
        size_t want = (size_t)size < cb ? (size_t)size : cb;
        if (std::fread(buf, 1, want, fp) != want) size = -1;
    }
    std::fclose(fp);
    return (LONG)size;
}

BOOL KvFilesExists(LPCWSTR path)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    WinPath wp;
    if (ParseWinPath(path, &wp) != 0) return FALSE;
    // Asks the disk only: folders count as existing, and the "file missing" switch has no effect
    // here.
    return Exists(HostPath(wp, nullptr)) ? TRUE : FALSE;
}

BOOL KvFilesMakeDirectory(LPCWSTR path)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    WinPath wp;
    if (ParseWinPath(path, &wp) != 0) return FALSE;
    return MakeDirs(wp) ? TRUE : FALSE;
}

void KvFilesSetMissing(LPCWSTR path)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!path) {
        g_allMissing = true;
        return;
    }
    WinPath wp;
    // Names that do not parse, or that come after the list holds 64, are ignored without notice.
    // The file itself need not exist.
    if (ParseWinPath(path, &wp) == 0 && g_missing.size() < kMaxMissing) g_missing.push_back(NormalKey(wp));
}

void KvFilesFailReadAt(ULONG n)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_failReadAt = n;
}

void KvFilesFailAllReads(BOOL on)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_allReadsFail = on != FALSE;
}

ULONG KvFilesOpenCount()
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    return (ULONG)g_log.size();
}

BOOL KvFilesOpenLogEntry(ULONG i, KVFILES_OPEN* pEntry)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    // Valid indexes run from 0 to KvFilesOpenCount() - 1, oldest first.
    if (!pEntry || i >= g_log.size()) return FALSE;
    *pEntry = g_log[i];
    return TRUE;
}

void KvFilesClearLog()
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_log.clear();
}

ULONG KvFilesReadCount()
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    return g_readCount;
}

LONG KvFilesOpenHandles() { return (LONG)LedgerLive(nullptr, 0); }

void KvFilesReset()
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    CloseAll();
    g_missing.clear();
    g_allMissing = false;
    g_failReadAt = 0;
    g_allReadsFail = false;
    g_readCount = 0;
    g_log.clear();
    if (g_ownRoot && !g_root.empty()) {
        std::error_code ec;
        // Empties the folder but keeps it, so g_root and the pointer given out by KvFilesRoot stay
        // valid.
        for (const auto& entry : std::filesystem::directory_iterator(g_root, ec))
            std::filesystem::remove_all(entry.path(), ec);
        MakeStandardFolders();
    }
}

// Repeats the checks of CreateFileW for an existing file, but takes no handle slot, does not add
// to the read count and ignores the "read fails" switches.
BOOL KvFilesReadWhole(LPCWSTR path, DWORD dwKind, BYTE** ppData, ULONG* pcb)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (ppData) *ppData = nullptr;
    if (pcb) *pcb = 0;
    WinPath wp;
    DWORD err = ParseWinPath(path, &wp);
    if (err == 0 && (wp.parts.empty() || IsDeviceName(wp.parts.back()) || LooksMissing(wp))) err = ERROR_FILE_NOT_FOUND;
    std::string host;
    if (err == 0) {
        bool parentExists = false;
        host = HostPath(wp, &parentExists);
        if (!parentExists)
            err = ERROR_PATH_NOT_FOUND;
        else if (!Exists(host))
            err = ERROR_FILE_NOT_FOUND;
        else if (IsDir(host))
            err = ERROR_ACCESS_DENIED;
    }
    // Behaves as a reader that shares reading only, so a handle open for writing, or one that does
    // not share reading, blocks it.
    if (err == 0 && !SharingAllows(host, GENERIC_READ, FILE_SHARE_READ)) err = ERROR_SHARING_VIOLATION;
    BYTE* data = nullptr;
    ULONG size = 0;
    if (err == 0) {
        int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        // The size is returned as a ULONG, so files above 4 GiB - 1 are refused.
        if (fd < 0 || fstat(fd, &st) != 0 || (uint64_t)st.st_size > 0xFFFFFFFFull) {
            err = ERROR_ACCESS_DENIED;
        } else {
            size = (ULONG)st.st_size;
            // malloc(0) may return null, which would look like lack of memory; one byte keeps an
            // empty file a success with size 0.
            data = (BYTE*)std::malloc(size ? size : 1);
            ULONG done = 0;
            while (data && done < size) {
                ssize_t r = read(fd, data + done, size - done);
                if (r <= 0) break;
                done += (ULONG)r;
            }
            // Fewer bytes than fstat promised, after an error or an early end, fails the whole
            // call; no partial buffer is handed out.
            if (!data || done != size) {
                err = data ? ERROR_READ_FAULT : ERROR_NOT_ENOUGH_MEMORY;
                std::free(data);
                data = nullptr;
            }
        }
        if (fd >= 0) close(fd);
    }
    Log(path, GENERIC_READ, OPEN_EXISTING, dwKind, err);
    if (err != 0) return (SetLastError(err), FALSE);
    if (ppData)
        *ppData = data;
    else
        std::free(data);
    if (pcb) *pcb = size;
    return TRUE;
}
