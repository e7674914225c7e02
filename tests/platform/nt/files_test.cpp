// File store: path mapping and case rules, the Win32 file calls and their
// errors, sharing, the open log, the switches and the handle ledger.
#include "platform/nt/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ledger.h"
#include "platform/nt/lasterror.h"

namespace {

// Checks a file store that maps Windows paths onto a folder of the host and answers the Win32 file
// calls from there. Tests place files with KvFilesPut, open them through CreateFileW, mostly by
// way of OpenRead, and compare the results and the last error with what Windows gives. The root
// folder, the failure switches, the open log and the read counter are state shared by the whole
// store, and KvFilesReset clears the files and switches. Several tests compare absolute counts, so
// they need to start from a clean store.
const WCHAR kFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\Data.Bin";

// Opens an existing file for reading only. The caller closes the handle, and on failure gets
// INVALID_HANDLE_VALUE with the reason in GetLastError.
HANDLE OpenRead(LPCWSTR path, DWORD share = FILE_SHARE_READ)
{
    return CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads from the current position in pieces of up to 7 bytes until a call succeeds with 0 bytes,
// which is the end of file. A failed read ends the loop too, so the caller sees it as shorter
// text.
std::string ReadAll(HANDLE h)
{
    std::string out;
    char buf[7];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    return out;
}

TEST(Files, LookupIgnoresCaseAndNormalisesLikeWindows)
{
    ASSERT_TRUE(KvFilesPut(kFile, "hello", 5));
    // In turn: other case, forward slashes, dot parts with a doubled separator, and trailing dots
    // and spaces, which Windows drops.
    const WCHAR* spellings[] = {
        u"c:\\windows\\SYSTEM32\\spool\\DRIVERS\\w32x86\\3\\data.bin",
        u"C:/WINDOWS/system32/spool/drivers/w32x86/3/DATA.BIN",
        u"C:\\WINDOWS\\system32\\spool\\..\\spool\\.\\drivers\\w32x86\\3\\\\Data.Bin",
        u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\Data.Bin. .",
    };
    for (const WCHAR* p : spellings) {
        HANDLE h = OpenRead(p);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(ReadAll(h), "hello");
        EXPECT_TRUE(CloseHandle(h));
    }
}

TEST(Files, DotDotNeverLeavesTheSandbox)
{
    char host[4096];
    ASSERT_GT(KvFilesHostPath(u"C:\\..\\..\\..\\etc\\passwd", host, sizeof host), 0);
    std::string root = KvFilesRoot();
    // Compares only the first root.size() characters, so it tests that the host path begins with
    // the sandbox root.
    EXPECT_EQ(std::string(host).compare(0, root.size(), root), 0) << host;
    // The extra ".." parts stop at the drive's root, which leaves C:\etc\passwd; the sandbox has
    // no such folder, hence a path error and not a file error.
    EXPECT_EQ(OpenRead(u"C:\\..\\..\\..\\etc\\passwd"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST(Files, OpenErrorsAsWindowsGivesThem)
{
    // A missing last part gives ERROR_FILE_NOT_FOUND, a missing folder before it
    // ERROR_PATH_NOT_FOUND. Paths without both a drive and a root are not resolved against a
    // current folder. Reserved device names count as missing files, even with an extension as in
    // com1.txt, and opening a folder is denied.
    struct Case {
        const WCHAR* path;
        DWORD error;
    } cases[] = {
        {u"C:\\WINDOWS\\system32\\nofile.dat", ERROR_FILE_NOT_FOUND},
        {u"C:\\WINDOWS\\nofolder\\x.dat", ERROR_PATH_NOT_FOUND},
        {u"\\\\host\\share\\a.wz3", ERROR_BAD_NETPATH},
        {u"\\\\.\\PhysicalDrive0", ERROR_BAD_NETPATH},
        {u"relative\\x.dat", ERROR_PATH_NOT_FOUND},
        {u"\\WINDOWS\\x.dat", ERROR_PATH_NOT_FOUND},
        {u"C:x.dat", ERROR_PATH_NOT_FOUND},
        {u"C:\\WINDOWS\\system32\\NUL", ERROR_FILE_NOT_FOUND},
        {u"C:\\WINDOWS\\system32\\com1.txt", ERROR_FILE_NOT_FOUND},
        {u"C:\\WINDOWS\\system32\\a*.dat", ERROR_INVALID_NAME},
        {u"C:\\WINDOWS\\system32\\a.dat:stream", ERROR_INVALID_NAME},
        {u"C:\\WINDOWS\\system32", ERROR_ACCESS_DENIED},
        {u"", ERROR_PATH_NOT_FOUND},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Clears the code of the case before, so that a call that sets no error cannot pass with
        // an old one.
        SetLastError(0);
        EXPECT_EQ(OpenRead(c.path), INVALID_HANDLE_VALUE) << "case " << i;
        EXPECT_EQ(GetLastError(), c.error) << "case " << i;
        i++;
    }
    // Refused opens are logged too, so the count equals the number of cases, while no handle may
    // remain.
    EXPECT_EQ(KvFilesOpenCount(), sizeof cases / sizeof cases[0]);
    EXPECT_EQ(KvFilesOpenHandles(), 0);
}

TEST(Files, DispositionsCreateTruncateAndRefuse)
{
    const WCHAR* path = u"C:\\WINDOWS\\out.txt";
    // CREATE_NEW works only while the name is free; the same call further down must fail and leave
    // the file as it is.
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "abcdef", 6, &written, nullptr));
    EXPECT_EQ(written, 6u);
    EXPECT_TRUE(CloseHandle(h));
    // Zero-filled, so that the 6 bytes read back end in a terminator for the string comparison.
    char buf[16] = {0};
    EXPECT_EQ(KvFilesGet(path, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "abcdef");

    EXPECT_EQ(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);

    h = CreateFileW(u"c:\\windows\\OUT.TXT", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS succeeds on an existing file, empties it and still sets this code. A caller
    // must judge by the handle, not by the last error.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    EXPECT_TRUE(CloseHandle(h));

    h = CreateFileW(u"C:\\WINDOWS\\new.txt", GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A file newly made by OPEN_ALWAYS must set success, as otherwise the code from the
    // CREATE_ALWAYS above could still be read.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_TRUE(KvFilesExists(u"C:\\WINDOWS\\NEW.TXT"));
}

TEST(Files, ReadSeekAndSize)
{
    ASSERT_TRUE(KvFilesPut(kFile, "0123456789", 10));
    HANDLE h = OpenRead(kFile);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Starts at a value other than 0 to show that the call really writes the high half.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 10u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
    // Relative to the 4 set before, so 6; the two bytes read from there are "67".
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_CURRENT), 6u);
    char c[4] = {0};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, c, 2, &got, nullptr));
    EXPECT_EQ(std::string(c, got), "67");
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_END), 9u);
    EXPECT_TRUE(ReadFile(h, c, 4, &got, nullptr));
    // From position 9 only one of the four bytes asked for is left; a short read is still a
    // success.
    EXPECT_EQ(got, 1u);
    EXPECT_TRUE(ReadFile(h, c, 4, &got, nullptr));  // end of file: TRUE, nothing read
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(SetFilePointer(h, 100, nullptr, FILE_BEGIN), 100u);  // past the end is allowed
    EXPECT_TRUE(ReadFile(h, c, 4, &got, nullptr));
    EXPECT_EQ(got, 0u);
    // The reads past the end did not move the position, so this would be 100 - 200 = -100.
    EXPECT_EQ(SetFilePointer(h, -200, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
    EXPECT_FALSE(WriteFile(h, "x", 1, &got, nullptr));  // opened for reading only
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(h));
    // A handle closed once must be recognised as stale by later calls instead of being closed or
    // read again.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReadFile(h, c, 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST(Files, SharingModesAreEnforced)
{
    ASSERT_TRUE(KvFilesPut(kFile, "x", 1));
    // Sharing is checked both ways: each side's share mode must allow the other's access. In the
    // third case the writer shares reading, but the reader does not share writing, so the second
    // open fails; the fourth adds that flag and succeeds.
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool allowed;
    } cases[] = {
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ, false},
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},  // second must share writing
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
    };
    for (const Case& c : cases) {
        HANDLE a = CreateFileW(kFile, c.firstAccess, c.firstShare, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(a, INVALID_HANDLE_VALUE);
        HANDLE b = CreateFileW(kFile, c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.allowed);
        if (b != INVALID_HANDLE_VALUE)
            CloseHandle(b);
        else
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
        // The first handle must go before the next case, or its share mode would affect the opens
        // there.
        CloseHandle(a);
    }
}

TEST(Files, DeleteAndAttributes)
{
    ASSERT_TRUE(KvFilesPut(kFile, "x", 1));
    EXPECT_EQ(GetFileAttributesW(KV_DRIVER_DIRECTORY), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(kFile), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = OpenRead(kFile);
    // An open handle that does not share deletion blocks the delete, even though it only reads.
    EXPECT_FALSE(DeleteFileW(kFile));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    CloseHandle(h);
    EXPECT_TRUE(DeleteFileW(u"C:\\windows\\system32\\spool\\drivers\\W32X86\\3\\DATA.BIN"));
    EXPECT_FALSE(KvFilesExists(kFile));
    EXPECT_FALSE(DeleteFileW(kFile));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(kFile), INVALID_FILE_ATTRIBUTES);
}

TEST(Files, MissingSwitchHidesNamedFilesOrAll)
{
    const WCHAR* other = u"C:\\WINDOWS\\other.bin";
    ASSERT_TRUE(KvFilesPut(kFile, "x", 1));
    ASSERT_TRUE(KvFilesPut(other, "y", 1));
    // The name is matched without regard to case, as in a normal lookup.
    KvFilesSetMissing(u"c:\\windows\\system32\\spool\\drivers\\w32x86\\3\\DATA.bin");
    EXPECT_EQ(OpenRead(kFile), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    BYTE* data = nullptr;
    ULONG cb = 0;
    // The switch also covers whole-file reads, not just CreateFileW.
    EXPECT_FALSE(KvFilesReadWhole(kFile, KV_OPEN_MODULE, &data, &cb));
    HANDLE h = OpenRead(other);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(KvFilesExists(kFile));  // the host still sees it
    // Null hides all files, not none; only the reset below lifts the switch.
    KvFilesSetMissing(nullptr);
    EXPECT_EQ(OpenRead(other), INVALID_HANDLE_VALUE);
    KvFilesReset();
    h = OpenRead(u"C:\\WINDOWS\\system32\\x");  // the reset dropped the files and the switch
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(KvFilesExists(kFile));
    // A reset does not leave an empty disk: the standard folders exist again without a KvFilesPut.
    EXPECT_TRUE(KvFilesExists(KV_COLOR_DIRECTORY));
}

TEST(Files, ReadSwitchesFailTheChosenReads)
{
    ASSERT_TRUE(KvFilesPut(kFile, "abc", 3));
    HANDLE h = OpenRead(kFile);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Counts reads from 1, so the first one works and the second fails.
    KvFilesFailReadAt(2);
    char c;
    DWORD got = 9;
    EXPECT_TRUE(ReadFile(h, &c, 1, &got, nullptr));
    EXPECT_FALSE(ReadFile(h, &c, 1, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_READ_FAULT);
    EXPECT_TRUE(ReadFile(h, &c, 1, &got, nullptr));  // once only
    // The failed read did not move the position: "a" was read first, so "b" comes next.
    EXPECT_EQ(c, 'b');
    KvFilesFailAllReads(TRUE);
    EXPECT_FALSE(ReadFile(h, &c, 1, &got, nullptr));
    KvFilesFailAllReads(FALSE);
    EXPECT_TRUE(ReadFile(h, &c, 1, &got, nullptr));
    // Three reads around the single failure and two around the general switch; failed reads are
    // counted as well.
    EXPECT_EQ(KvFilesReadCount(), 5u);
    CloseHandle(h);
}

TEST(Files, OpenLogRecordsEveryAttempt)
{
    ASSERT_TRUE(KvFilesPut(kFile, "x", 1));
    HANDLE h = OpenRead(kFile);
    CloseHandle(h);
    // No handle comes back, but the attempt takes entry 1 of the log with its error.
    OpenRead(u"\\\\host\\share\\a.wz3");
    BYTE* data = nullptr;
    ULONG cb = 0;
    ASSERT_TRUE(KvFilesReadWhole(kFile, KV_OPEN_MODULE, &data, &cb));
    // The caller owns the block that KvFilesReadWhole hands out and releases it with free.
    free(data);
    ASSERT_EQ(KvFilesOpenCount(), 3u);
    KVFILES_OPEN e;
    // Entries are numbered from 0 in the order of the attempts, so with three of them index 3
    // returns FALSE.
    ASSERT_TRUE(KvFilesOpenLogEntry(0, &e));
    EXPECT_EQ(std::u16string(e.szPath), std::u16string(kFile));
    EXPECT_EQ(e.dwAccess, GENERIC_READ);
    EXPECT_EQ(e.dwDisposition, (DWORD)OPEN_EXISTING);
    EXPECT_EQ(e.dwKind, (DWORD)KV_OPEN_CREATEFILE);
    EXPECT_EQ(e.dwError, (DWORD)ERROR_SUCCESS);
    ASSERT_TRUE(KvFilesOpenLogEntry(1, &e));
    EXPECT_EQ(e.dwError, (DWORD)ERROR_BAD_NETPATH);
    ASSERT_TRUE(KvFilesOpenLogEntry(2, &e));
    EXPECT_EQ(e.dwKind, (DWORD)KV_OPEN_MODULE);
    EXPECT_FALSE(KvFilesOpenLogEntry(3, &e));
    KvFilesClearLog();
    EXPECT_EQ(KvFilesOpenCount(), 0u);
}

TEST(Files, LedgerCountsOpenHandles)
{
    ASSERT_TRUE(KvFilesPut(kFile, "x", 1));
    HANDLE h = OpenRead(kFile);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char report[512];
    // The ledger must hold nothing else at this point: the result is the number of live items, and
    // the report names the file behind each handle.
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 1);
    EXPECT_NE(std::strstr(report, "Data.Bin"), nullptr) << report;
    CloseHandle(h);
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 0);
    // Left open on purpose, so that the reset has a handle to close.
    h = OpenRead(kFile);
    KvFilesReset();  // the reset closes what a test left open
    EXPECT_EQ(KvFilesOpenHandles(), 0);
}

TEST(Files, HostRootCanBeChosen)
{
    // A folder beside the current sandbox root. The name is copied before the root changes, as it
    // is needed again for the checks and the clean-up.
    std::string dir = std::string(KvFilesRoot()) + "-host";
    ASSERT_TRUE(KvFilesSetRoot(dir.c_str()));
    EXPECT_EQ(std::string(KvFilesRoot()), dir);
    ASSERT_TRUE(KvFilesPut(u"C:\\WINDOWS\\system32\\a.txt", "z", 1));
    // The drive letter becomes a folder named C below the root, and the parent folders are made by
    // KvFilesPut.
    EXPECT_TRUE(std::filesystem::exists(dir + "/C/WINDOWS/system32/a.txt"));
    KvFilesReset();  // a host's folder is kept
    EXPECT_TRUE(std::filesystem::exists(dir + "/C/WINDOWS/system32/a.txt"));
    // Null leaves the host's folder and goes back to a sandbox of the store's own.
    ASSERT_TRUE(KvFilesSetRoot(nullptr));
    EXPECT_NE(std::string(KvFilesRoot()), dir);
    // Neither the reset nor the change of root removes a host's folder, so the test has to do it.
    std::filesystem::remove_all(dir);
}

}  // namespace
