// The 16-bit file calls of the stand-in: ANSI Windows names are converted in
// the ANSI code page and mapped through the NT stand-in's file store, so both
// stand-ins see one sandbox; handles are slots over host file descriptors.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/ledger.h"
#include "platform/nt/files.h"
#include "platform/win16/kernel16.h"
#include "platform/win16/kernel16_int.h"

namespace {

// Maps 16-bit file handles to host descriptors through a fixed table: opening claims the first
// free slot and returns its index plus 5, and the read, seek and close calls turn the handle back
// into its slot. One lock guards the table, the call counters and the countdown that makes a
// chosen read fail. Reads and seeks share the descriptor's own position. The reset closes whatever
// is still open and zeroes the counters.
constexpr int kMaxFiles = 64;
constexpr HFILE16 kFirstFile = 5;  // handles 0-4 belong to the standard devices
constexpr size_t kHostPathMax = 4096;

struct File {
    bool used;
    int fd;
};

std::recursive_mutex g_lock;
File g_files[kMaxFiles];
ULONG g_failReadAt = 0;
LONG g_opens = 0;
LONG g_reads = 0;

// Slot 0 is handle 5 and slot 63 is handle 68; anything else, or a free slot, gives null. The
// caller must hold g_lock.
File* Find(HFILE16 h)
{
    if (h < kFirstFile || h >= kFirstFile + kMaxFiles) return nullptr;
    File* f = &g_files[h - kFirstFile];
    return f->used ? f : nullptr;
}

long Live(char* desc, size_t cb)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    long n = 0;
    size_t at = 0;
    if (cb) desc[0] = 0;
    for (int i = 0; i < kMaxFiles; i++) {
        if (!g_files[i].used) continue;
        n++;
        // snprintf returns the full length even when it cuts the text: with cb 10 the 21-character
        // first line moves at to 21, and later handles are counted but not written.
        if (at + 1 < cb) {
            int w = std::snprintf(desc + at, cb - at, "16-bit file handle %d\n", kFirstFile + i);
            if (w > 0) at += (size_t)w;
        }
    }
    return n;
}

KvLedgerAutoRegister g_register("win16 files", Live, kvw16::ResetFiles);

}  // namespace

void KvW16MakeSystemFolders() { KvFilesMakeDirectory(u"C:\\WINDOWS\\SYSTEM\\COLOR"); }

HFILE16 _lopen(const char* lpPathName, INT16 iReadWrite)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_opens++;
    KvW16MakeSystemFolders();
    std::u16string wide;
    if (!lpPathName || !kvw16::AnsiNameToWide(lpPathName, &wide)) return HFILE16_ERROR;
    char host[kHostPathMax];
    if (KvFilesHostPath(wide.c_str(), host, sizeof host) < 0) return HFILE16_ERROR;
    // Finding the slot before opening the host file means a full table leaves no descriptor to
    // close.
    int slot = 0;
    while (slot < kMaxFiles && g_files[slot].used) slot++;
    if (slot == kMaxFiles) return HFILE16_ERROR;
    // Only the low two bits choose the access; without O_CREAT below, the file must already exist.
    const int access = iReadWrite & 3;
    const int flags = access == OF16_WRITE ? O_WRONLY : access == OF16_READWRITE ? O_RDWR : O_RDONLY;
    int fd = open(host, flags | O_CLOEXEC);
    if (fd < 0) return HFILE16_ERROR;
    g_files[slot] = {true, fd};
    return (HFILE16)(kFirstFile + slot);
}

UINT16 _lread(HFILE16 hFile, void* lpBuffer, UINT16 cbRead)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_reads++;
    File* f = Find(hFile);
    // A request for exactly LREAD16_ERROR bytes is refused, since its full count would read as the
    // error.
    if (!f || (cbRead && !lpBuffer) || cbRead == LREAD16_ERROR) return LREAD16_ERROR;
    // Only calls that passed the checks count down: set to 3, two go through, the third fails, and
    // 0 then leaves later reads alone.
    if (g_failReadAt > 0 && --g_failReadAt == 0) return LREAD16_ERROR;
    size_t got = 0;
    // read may deliver less than asked, so the loop runs on until the request is filled or the
    // file ends.
    while (got < cbRead) {
        ssize_t n = read(f->fd, (char*)lpBuffer + got, cbRead - got);
        if (n < 0) return LREAD16_ERROR;
        if (n == 0) break;
        got += (size_t)n;
    }
    return (UINT16)got;
}

LONG _llseek(HFILE16 hFile, LONG lOffset, INT16 iOrigin)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    File* f = Find(hFile);
    if (!f || iOrigin < 0 || iOrigin > 2) return -1;
    const int whence = iOrigin == 0 ? SEEK_SET : iOrigin == 1 ? SEEK_CUR : SEEK_END;
    off_t pos = lseek(f->fd, (off_t)lOffset, whence);
    if (pos < 0 || pos > 0x7FFFFFFF) return -1;
    return (LONG)pos;
}

HFILE16 _lclose(HFILE16 hFile)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    File* f = Find(hFile);
    if (!f) return HFILE16_ERROR;
    close(f->fd);
    *f = {};
    return 0;
}

void KvW16FilesFailReadAt(ULONG n)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_failReadAt = n;
}

LONG KvW16FilesOpenHandles()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    LONG n = 0;
    for (const File& f : g_files) n += f.used ? 1 : 0;
    return n;
}

LONG KvW16FilesOpenCount()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_opens;
}

LONG KvW16FilesReadCount()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_reads;
}

namespace kvw16 {

void ResetFiles()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // Clearing each slot makes handles from before the reset fail in Find.
    for (File& f : g_files) {
        if (f.used) close(f.fd);
        f = {};
    }
    g_failReadAt = 0;
    g_opens = 0;
    g_reads = 0;
}

}  // namespace kvw16
