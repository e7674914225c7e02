// Spooler: printers and handles, printer data with Win32 codes and needed
// sizes, the two-step information queries (user mode and engine), the
// directories, the byte sink with its switches, and the device bindings.
#include "platform/nt/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ledger.h"
#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"

namespace {

// Runs the spooler the way a driver does, through a printer handle, and checks the outcome the way
// a host does, by printer name. A printer must be added before it can be opened; the fixture does
// both and closes the handle afterwards. Queries go through the user-mode calls and their engine
// twins, which share the same stored data. Written bytes land in a sink kept per printer, or go to
// a host callback when one is set, and failures are armed in advance by switches.
WCHAR kPrinter[] = u"Korvanta Plotter Queue";

struct SpoolerTest : testing::Test {
    HANDLE h = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(KvSpoolerAddPrinter(kPrinter, u"Korvanta Plotter"));
        ASSERT_TRUE(OpenPrinterW(kPrinter, &h, nullptr));
    }
    void TearDown() override
    {
        // The handle is still null when the setup failed before or during the open.
        if (h) ClosePrinter(h);
    }
};

TEST(Spooler, OpenAndCloseByName)
{
    // This test works without the fixture, because an already open printer would upset the exact
    // handle and ledger counts.
    ASSERT_TRUE(KvSpoolerAddPrinter(u"P1", u"D"));
    EXPECT_FALSE(KvSpoolerAddPrinter(u"p1", u"D"));  // names ignore case
    HANDLE h = nullptr;
    WCHAR unknown[] = u"nobody";
    EXPECT_FALSE(OpenPrinterW(unknown, &h, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PRINTER_NAME);
    WCHAR lower[] = u"p1";
    ASSERT_TRUE(OpenPrinterW(lower, &h, nullptr));
    EXPECT_EQ(KvSpoolerOpenHandles(), 1);
    char report[256];
    // One live item with one handle open: the added printer does not count by itself. The report
    // shows its name as it was added, P1, not as it was opened.
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 1);
    EXPECT_NE(std::strstr(report, "P1"), nullptr) << report;
    EXPECT_TRUE(ClosePrinter(h));
    EXPECT_FALSE(ClosePrinter(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(KvSpoolerOpenHandles(), 0);
}

TEST_F(SpoolerTest, PrinterDataCodesAndSizes)
{
    WCHAR name[] = u"PrinterDataSize";
    DWORD type = 99, needed = 99, value = 0;
    EXPECT_EQ(GetPrinterDataW(h, name, &type, (PBYTE)&value, 4, &needed), (DWORD)ERROR_FILE_NOT_FOUND);
    DWORD stored = 36;
    EXPECT_EQ(SetPrinterDataW(h, name, REG_DWORD, (PBYTE)&stored, 4), (DWORD)ERROR_SUCCESS);
    // Two bytes cannot hold the four stored. The call still reports the type and the size needed,
    // so a caller can retry with a larger buffer.
    EXPECT_EQ(GetPrinterDataW(h, name, &type, (PBYTE)&value, 2, &needed), (DWORD)ERROR_MORE_DATA);
    EXPECT_EQ(needed, 4u);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(value, 0u);  // nothing copied into a short buffer
    WCHAR other[] = u"printerdatasize";
    EXPECT_EQ(GetPrinterDataW(h, other, &type, (PBYTE)&value, 8, &needed), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(value, 36u);
    EXPECT_EQ(needed, 4u);
    EXPECT_EQ(EngGetPrinterData(h, name, &type, (PBYTE)&value, 4, &needed), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(GetPrinterDataW((HANDLE)1, name, &type, (PBYTE)&value, 4, &needed), (DWORD)ERROR_INVALID_HANDLE);
    DWORD hostType = 0;
    // The host side names the printer instead of using a handle, and gets the size of the value in
    // bytes as the result.
    EXPECT_EQ(KvSpoolerGetValue(kPrinter, u"PRINTERDATASIZE", &hostType, &value, 4), 4);
    EXPECT_EQ(hostType, (DWORD)REG_DWORD);
}

TEST_F(SpoolerTest, RefusedValueIsLoggedAndNotStored)
{
    KvSpoolerRefuseValue(u"PrinterDataSize");
    WCHAR size[] = u"PrinterDataSize", data[] = u"PrinterData";
    DWORD v = 36;
    EXPECT_EQ(SetPrinterDataW(h, size, REG_DWORD, (PBYTE)&v, 4), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(EngSetPrinterData(h, data, REG_BINARY, (PBYTE)&v, 4), (DWORD)ERROR_SUCCESS);
    // The refused value left nothing behind, and -1 is the answer for a value that is not there.
    EXPECT_EQ(KvSpoolerGetValue(kPrinter, size, nullptr, nullptr, 0), -1);
    // The log records attempts, so the refused name is entry 0 and the accepted one entry 1.
    ASSERT_EQ(KvSpoolerSetValueCount(), 2u);
    EXPECT_EQ(std::u16string(KvSpoolerSetValueName(0)), u"PrinterDataSize");
    EXPECT_EQ(std::u16string(KvSpoolerSetValueName(1)), u"PrinterData");
}

// Runs the two-step query and returns the block.
template <typename F> std::vector<BYTE> TwoStep(F query)
{
    DWORD needed = 0;
    SetLastError(0);
    EXPECT_FALSE(query(nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_GT(needed, 0u);
    std::vector<BYTE> block(needed);
    DWORD again = 0;
    // One byte less than needed must still fail and report the same size, which shows that the
    // reported size is the exact limit.
    EXPECT_FALSE(query(block.data(), needed - 1, &again));
    EXPECT_EQ(again, needed);
    EXPECT_TRUE(query(block.data(), needed, &again));
    // The structure at the start of the block points into the block itself. Returning the vector
    // hands over its storage, so those pointers stay good; a copy would leave them aimed at the
    // old storage.
    return block;
}

bool Inside(const std::vector<BYTE>& block, const void* p, size_t cb)
{
    const BYTE* b = (const BYTE*)p;
    // The end may touch the end of the block, so a string that fills the last bytes counts as
    // inside.
    return b >= block.data() && b + cb <= block.data() + block.size();
}

TEST_F(SpoolerTest, PrinterInfo2WithAndWithoutDevMode)
{
    auto user = [&](PBYTE p, DWORD cb, PDWORD n) { return GetPrinterW(h, 2, p, cb, n); };
    auto engine = [&](PBYTE p, DWORD cb, PDWORD n) { return EngGetPrinter(h, 2, p, cb, n); };
    std::vector<BYTE> block = TwoStep(user);
    const PRINTER_INFO_2W* info = (const PRINTER_INFO_2W*)block.data();
    EXPECT_EQ(std::u16string(info->pPrinterName), kPrinter);
    EXPECT_EQ(std::u16string(info->pDriverName), u"Korvanta Plotter");
    // Korvanta Plotter is 16 characters; with the terminator that makes 17 * 2 = 34 bytes.
    EXPECT_TRUE(Inside(block, info->pDriverName, 34));
    EXPECT_EQ(info->pDevMode, nullptr);

    // A DEVMODE of 100 bytes that declares 220 + 40: the block holds all 260.
    std::vector<BYTE> dm(100, 0xAB);
    // These are the dmSize and dmDriverExtra words of a DEVMODEW, at offsets 68 and 70, low byte
    // first.
    dm[68] = 220, dm[69] = 0, dm[70] = 40, dm[71] = 0;
    ASSERT_TRUE(KvSpoolerSetDevMode(kPrinter, dm.data(), (DWORD)dm.size()));
    block = TwoStep(engine);
    // The assignment replaced the old block, so the pointer has to be taken again from the new
    // one.
    info = (const PRINTER_INFO_2W*)block.data();
    ASSERT_NE(info->pDevMode, nullptr);
    ASSERT_TRUE(Inside(block, info->pDevMode, 260));
    EXPECT_EQ(std::memcmp(info->pDevMode, dm.data(), dm.size()), 0);
    // Just 100 bytes were supplied, so the last of the 260 must have been filled with zero.
    EXPECT_EQ(((const BYTE*)info->pDevMode)[259], 0);

    EXPECT_FALSE(GetPrinterW(h, 1, nullptr, 0, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_LEVEL);
    // The armed error takes the place of the usual insufficient buffer answer to a size query.
    KvSpoolerFailGetPrinter(ERROR_ACCESS_DENIED);
    DWORD needed = 0;
    EXPECT_FALSE(EngGetPrinter(h, 2, nullptr, 0, &needed));
    EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_ACCESS_DENIED);
}

TEST_F(SpoolerTest, DriverInfoLevels)
{
    // The null entries leave the defaults in place, which is why the driver path below is still
    // the standard one.
    ASSERT_TRUE(KvSpoolerSetDriverFiles(kPrinter, nullptr, u"C:\\D\\K.PPD", nullptr, u"C:\\D\\K.HLP"));
    std::vector<BYTE> block =
        TwoStep([&](PBYTE p, DWORD cb, PDWORD n) { return GetPrinterDriverW(h, nullptr, 3, p, cb, n); });
    const DRIVER_INFO_3W* info = (const DRIVER_INFO_3W*)block.data();
    EXPECT_EQ(info->cVersion, 3u);
    EXPECT_EQ(std::u16string(info->pDataFile), u"C:\\D\\K.PPD");
    EXPECT_EQ(std::u16string(info->pHelpFile), u"C:\\D\\K.HLP");
    EXPECT_EQ(std::u16string(info->pDriverPath), std::u16string(KV_DRIVER_VERSION_DIRECTORY) + u"\\KVRD.DLL");
    EXPECT_EQ(std::u16string(info->pEnvironment), KV_ENVIRONMENT);
    WCHAR env[] = u"Windows 4.0";
    // The environment is judged before the buffer: with no room at all, the error is still the
    // invalid environment.
    EXPECT_FALSE(EngGetPrinterDriver(h, env, 2, nullptr, 0, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_ENVIRONMENT);
    KvSpoolerFailGetPrinterDriver(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 2, nullptr, 0, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
}

TEST(Spooler, DirectoriesAnswerWithSizesInBytes)
{
    std::u16string driverDir = KV_DRIVER_DIRECTORY;
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    // The size is in bytes and includes the terminator, two bytes for each character.
    EXPECT_EQ(needed, (driverDir.size() + 1) * 2);
    WCHAR buf[MAX_PATH];
    WCHAR env[] = u"Windows NT x86";
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, env, 1, (PBYTE)buf, sizeof buf, &needed));
    EXPECT_EQ(std::u16string(buf), driverDir);
    // In and out, in bytes: 4 is too small, so the call replaces it with the size needed, and the
    // second call passes that straight back.
    DWORD size = 4;
    EXPECT_FALSE(GetColorDirectoryW(nullptr, buf, &size));
    EXPECT_EQ(size, (std::u16string(KV_COLOR_DIRECTORY).size() + 1) * 2);
    ASSERT_TRUE(GetColorDirectoryW(nullptr, buf, &size));
    EXPECT_EQ(std::u16string(buf), KV_COLOR_DIRECTORY);
    EXPECT_TRUE(KvFilesExists(buf));  // the sandbox has both folders
    EXPECT_TRUE(KvFilesExists(driverDir.c_str()));
}

TEST_F(SpoolerTest, WritePrinterSinkLogAndSwitches)
{
    DWORD written = 0;
    char a[] = "abcd", b[] = "efgh", c[] = "ijkl";
    // Both switches count from the moment they are armed: this one hits the second write from
    // here, and the short one armed below hits the very next.
    KvSpoolerFailWriteAt(2);
    EXPECT_TRUE(EngWritePrinter(h, a, 4, &written));
    EXPECT_EQ(written, 4u);
    EXPECT_FALSE(EngWritePrinter(h, b, 4, &written));  // write 2 fails, nothing kept
    EXPECT_EQ(written, 0u);
    KvSpoolerShortWriteAt(1, 3);
    // A short write still returns TRUE, so a caller learns of the missing byte from the written
    // count alone.
    EXPECT_TRUE(EngWritePrinter(h, c, 4, &written));
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(EngWritePrinter(h, b, 4, &written));  // the switches fire once
    EXPECT_EQ(written, 4u);
    char sink[32] = {0};
    // 4 + 0 + 3 + 4 = 11: the failed write adds nothing and the short one adds three bytes.
    EXPECT_EQ(KvSpoolerSinkGet(kPrinter, sink, sizeof sink), 11);
    EXPECT_EQ(std::string(sink), "abcdijkefgh");
    // The failed write is in the log too: it is entry 1, with the 4 bytes it was asked to send.
    ASSERT_EQ(KvSpoolerWriteCount(kPrinter), 4u);
    EXPECT_EQ(KvSpoolerWriteSize(kPrinter, 1), 4u);
    KvSpoolerSinkClear(kPrinter);
    EXPECT_EQ(KvSpoolerSinkGet(kPrinter, nullptr, 0), 0);
    EXPECT_FALSE(EngWritePrinter((HANDLE)2, a, 4, &written));
}

// A host destination that keeps what it is given and refuses piece number refuseAt.
struct Destination {
    std::string bytes;
    int calls = 0;
    int refuseAt = 0;
};

BOOL TakePiece(PVOID pv, const BYTE* pb, DWORD cb)
{
    Destination* d = (Destination*)pv;
    // The call is counted before the test, so numbering starts at 1 and a refuseAt of 0 refuses
    // nothing. A refused piece is counted but not kept.
    if (++d->calls == d->refuseAt) return FALSE;
    d->bytes.append((const char*)pb, cb);
    return TRUE;
}

TEST_F(SpoolerTest, WriteThroughSendsEachPieceAndKeepsNothing)
{
    DWORD written = 0;
    char a[] = "abcd", b[] = "efgh";
    Destination d;
    d.refuseAt = 3;
    EXPECT_FALSE(KvSpoolerSinkWriteThrough(u"No Such Printer", TakePiece, &d));
    ASSERT_TRUE(KvSpoolerSinkWriteThrough(kPrinter, TakePiece, &d));
    EXPECT_TRUE(EngWritePrinter(h, a, 4, &written));
    KvSpoolerShortWriteAt(1, 2);
    EXPECT_TRUE(EngWritePrinter(h, b, 4, &written));  // the short piece goes through as taken
    EXPECT_EQ(written, 2u);
    EngSetLastError(0);
    EXPECT_FALSE(EngWritePrinter(h, a, 4, &written));  // the host refuses: a failed write
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(EngGetLastError(), (DWORD)ERROR_WRITE_FAULT);
    EXPECT_EQ(d.bytes, "abcdef");
    // While the pieces go to the host the sink stays empty, yet the write log goes on counting,
    // the refused write included.
    EXPECT_EQ(KvSpoolerSinkGet(kPrinter, nullptr, 0), 0);
    EXPECT_EQ(KvSpoolerWriteCount(kPrinter), 3u);
    // Back to the in-memory capture.
    ASSERT_TRUE(KvSpoolerSinkWriteThrough(kPrinter, nullptr, nullptr));
    EXPECT_TRUE(EngWritePrinter(h, b, 4, &written));
    EXPECT_EQ(KvSpoolerSinkGet(kPrinter, nullptr, 0), 4);
    // The fourth write went to the sink, so the destination still stands at the three calls from
    // before.
    EXPECT_EQ(d.calls, 3);
}

TEST_F(SpoolerTest, DeviceBindingNamesTheDriverFiles)
{
    HDEV dev = (HDEV)0x1234;
    // A device that is not bound to a printer has no data file name.
    EXPECT_EQ(EngGetPrinterDataFileName(dev), nullptr);
    ASSERT_TRUE(KvSpoolerSetDriverFiles(kPrinter, u"C:\\D\\KVRD.DLL", u"C:\\D\\KVRD.PPD", nullptr, nullptr));
    ASSERT_TRUE(KvSpoolerBindDevice(dev, kPrinter));
    EXPECT_EQ(std::u16string(EngGetPrinterDataFileName(dev)), u"C:\\D\\KVRD.PPD");
    EXPECT_EQ(std::u16string(EngGetDriverName(dev)), u"C:\\D\\KVRD.DLL");
    EXPECT_FALSE(KvSpoolerBindDevice(dev, u"no such printer"));
}

}  // namespace
