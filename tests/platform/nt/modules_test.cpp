// Module loader: whole-file mapping at its exact size, read-only, the
// load and map failure switches, and the ledger of loaded modules.
#include "platform/nt/modules.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstring>

#include "platform/ledger.h"
#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"

namespace {

// Follows a module from a stored file, through the load that yields a handle, to the mapping that
// yields a pointer and a size. The file has to be put in place before the load, because the load
// takes its bytes then. Freeing the module ends the handle, after which mapping it gives null. The
// last test touches the mapping at its edges and turns the resulting signals into a plain answer.
WCHAR kModule[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\Table.TBC";

TEST(Modules, MapsTheWholeFileAtItsExactSize)
{
    ASSERT_TRUE(KvFilesPut(kModule, "0123456789", 10));
    WCHAR other[] = u"c:\\windows\\system32\\spool\\drivers\\COLOR\\table.tbc";
    HANDLE h = EngLoadModule(other);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(KvModulesLive(), 1);
    ULONG size = 0;
    const BYTE* p = (const BYTE*)EngMapModule(h, &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::memcmp(p, "0123456789", 10), 0);
    KvFilesPut(kModule, "changed", 7);  // a loaded module keeps what it read
    EXPECT_EQ(std::memcmp(EngMapModule(h, &size), "0123456789", 10), 0);
    EngFreeModule(h);
    EXPECT_EQ(KvModulesLive(), 0);
    EXPECT_EQ(EngMapModule(h, &size), nullptr);
    EngFreeModule(h);  // a stale handle is ignored
    EngFreeModule(nullptr);
}

TEST(Modules, EmptyFileMapsWithSizeZero)
{
    ASSERT_TRUE(KvFilesPut(kModule, "", 0));
    HANDLE h = EngLoadModule(kModule);
    ASSERT_NE(h, nullptr);
    // Preset to a wrong value, so the 0 below must have been written by the call. A non-null
    // pointer tells an empty file from a failed map.
    ULONG size = 99;
    EXPECT_NE(EngMapModule(h, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EngFreeModule(h);
}

TEST(Modules, MissingFileAndUnmappableNames)
{
    WCHAR missing[] = u"C:\\WINDOWS\\nothing.bin";
    WCHAR unc[] = u"\\\\host\\share\\a.wz3";
    EXPECT_EQ(EngLoadModule(missing), nullptr);
    EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(EngLoadModule(unc), nullptr);
    ASSERT_EQ(KvFilesOpenCount(), 2u);
    KVFILES_OPEN e;
    // Entry 0 is the missing file and entry 1 the network name, so a refused name is logged as
    // well.
    ASSERT_TRUE(KvFilesOpenLogEntry(1, &e));
    EXPECT_EQ(e.dwKind, (DWORD)KV_OPEN_MODULE);
    EXPECT_EQ(e.dwError, (DWORD)ERROR_BAD_NETPATH);
    // The mark outlasts the later put: the put succeeds, yet the load still fails.
    KvFilesSetMissing(kModule);
    ASSERT_TRUE(KvFilesPut(kModule, "x", 1));
    EXPECT_EQ(EngLoadModule(kModule), nullptr);
}

TEST(Modules, LoadAndMapSwitches)
{
    ASSERT_TRUE(KvFilesPut(kModule, "abc", 3));
    // Counted from here: loads 1 and 3 succeed, load 2 fails, and the load count of 3 includes the
    // failure.
    KvModulesFailLoadAt(2);
    HANDLE a = EngLoadModule(kModule);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(EngLoadModule(kModule), nullptr);
    HANDLE b = EngLoadModule(kModule);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(KvModulesLoadCount(), 3u);
    KvModulesFailMapAt(1);
    ULONG size = 5;
    EXPECT_EQ(EngMapModule(a, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_NE(EngMapModule(a, &size), nullptr);
    EXPECT_EQ(KvModulesLive(), 2);
    char report[256];
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 2);
    EXPECT_NE(std::strstr(report, "Table.TBC"), nullptr) << report;
    EngFreeModule(a);
    EngFreeModule(b);
}

sigjmp_buf g_probeJump;

// Jumps out, because returning from the handler would run the faulting instruction again.
void OnProbeFault(int) { siglongjmp(g_probeJump, 1); }

// TRUE when touching the byte (reading it, or writing it back) faults.
bool Faults(volatile BYTE* p, bool write)
{
    struct sigaction act, oldSegv, oldBus;
    std::memset(&act, 0, sizeof act);
    act.sa_handler = OnProbeFault;
    sigemptyset(&act.sa_mask);
    sigaction(SIGSEGV, &act, &oldSegv);
    sigaction(SIGBUS, &act, &oldBus);
    bool faulted = true;
    // The nonzero second argument saves the signal mask. The signal is blocked while its handler
    // runs, and without restoring the mask the next probe's fault would kill the process.
    if (sigsetjmp(g_probeJump, 1) == 0) {
        BYTE v = *p;
        if (write) *p = v;
        faulted = false;
    }
    sigaction(SIGSEGV, &oldSegv, nullptr);
    sigaction(SIGBUS, &oldBus, nullptr);
    return faulted;
}

TEST(Modules, MappingIsReadOnlyAndEndsAtAGuardPage)
{
    ASSERT_TRUE(KvFilesPut(kModule, "abc", 3));
    HANDLE h = EngLoadModule(kModule);
    ASSERT_NE(h, nullptr);
    ULONG size = 0;
    volatile BYTE* p = (volatile BYTE*)EngMapModule(h, &size);
    ASSERT_NE(p, nullptr);
    // With size 3, byte 2 is readable and byte 3 faults, so the contents end right at a page
    // boundary.
    EXPECT_FALSE(Faults(p + size - 1, false));
    EXPECT_EQ(p[size - 1], 'c');
    EXPECT_TRUE(Faults(p + size, false));
    EXPECT_TRUE(Faults(p, true));
    EngFreeModule(h);
}

}  // namespace
