// The stand-in 16-bit platform's services: global memory and its ledger and
// switches, the spool functions, the printer-data store, the kernel odds
// (string resources, processor flags, folders, the file calls in the shared
// sandbox, the code page), the memory-bitmap recorders and the font engine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ledger.h"
#include "platform/nt/files.h"
#include "platform/win16/dmbitmap16.h"
#include "platform/win16/fontengine16.h"
#include "platform/win16/kernel16.h"
#include "platform/win16/memory16.h"
#include "platform/win16/printerdata16.h"
#include "platform/win16/spool16.h"

namespace {

// Calls the 16-bit services directly and checks both their answers and the state they leave, which
// is read through the KvW16 helper functions. Other helpers inject failures: a test turns a switch
// on, makes the call that has to fail, then shows that calls outside the switch's reach still
// succeed. Memory blocks and open spool jobs also appear in the common ledger, so the memory and
// spool tests release what they take. Expected counts and log positions follow the calls made in
// the same test, so adding a call there can mean adjusting them. The last test compares the symbol
// tables of two built libraries instead.
TEST(Memory16, BlocksLockUnlockAndFree)
{
    HGLOBAL16 h = GlobalAlloc(GHND16, 100);
    ASSERT_NE(h, 0);
    EXPECT_GE(h, 32);
    BYTE* p = (BYTE*)GlobalLock(h);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; i++) ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(KvW16MemLockCount(h), 1);
    // An address inside the block finds its handle; p + 100 is one past the end and already
    // belongs to no block.
    EXPECT_EQ(GlobalHandle(p + 50), h);
    EXPECT_EQ(GlobalHandle(p + 100), 0);
    EXPECT_EQ(GlobalSize(h), 100u);
    EXPECT_EQ(GlobalReAlloc(h, 200, GHND16), 0) << "a locked block does not move";
    // False here means the lock count has reached zero, not that the call failed; only now may the
    // block be resized.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalReAlloc(h, 200, GHND16), h);
    // Locked again because resizing may move the bytes, so the old pointer must not be used. Byte
    // 199 lies in the added half, which GHND16 requires to be zero as well.
    p = (BYTE*)GlobalLock(h);
    EXPECT_EQ(p[199], 0);
    GlobalUnlock(h);
    EXPECT_EQ(KvW16MemLiveCount(), 1);
    // GlobalFree answers 0 on success and hands the handle back on failure.
    EXPECT_EQ(GlobalFree(h), 0);
    EXPECT_EQ(GlobalFree(h), h) << "a freed handle is no block";
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(KvW16MemLiveCount(), 0);
    // without GMEM_ZEROINIT the bytes are not zero
    HGLOBAL16 f = GlobalAlloc(GMEM16_MOVEABLE, 4);
    // New bytes hold the fill value 0xCD, so code that wrongly counts on zeroed memory shows up.
    EXPECT_EQ(((BYTE*)GlobalLock(f))[0], 0xCD);
    GlobalUnlock(f);
    GlobalFree(f);
}

TEST(Memory16, HugeBlockIsOneFlatBuffer)
{
    // 200,000 bytes is more than a 64 KB segment holds, yet plain indexing reaches the last byte
    // and GlobalHandle resolves an address beyond the first 64 KB.
    HGLOBAL16 h = GlobalAlloc(GHND16, 200000);
    ASSERT_NE(h, 0);
    BYTE* p = (BYTE*)GlobalLock(h);
    p[199999] = 7;
    EXPECT_EQ(GlobalHandle(p + 150000), h);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(Memory16, FailureSwitches)
{
    // Only the second request from here on fails; the first and the third get their blocks.
    KvW16MemFailAllocation(2);
    HGLOBAL16 a = GlobalAlloc(GHND16, 10);
    EXPECT_NE(a, 0);
    EXPECT_EQ(GlobalAlloc(GHND16, 10), 0);
    HGLOBAL16 c = GlobalAlloc(GHND16, 10);
    EXPECT_NE(c, 0);
    // The limit itself is still allowed: 1001 bytes fail, 1000 succeed.
    KvW16MemFailAbove(1000);
    EXPECT_EQ(GlobalAlloc(GHND16, 1001), 0);
    HGLOBAL16 d = GlobalAlloc(GHND16, 1000);
    EXPECT_NE(d, 0);
    KvW16MemFailAll(TRUE);
    EXPECT_EQ(GlobalAlloc(GHND16, 1), 0);
    KvW16MemFailAll(FALSE);
    // Refused requests count too: a, the second one, c, the 1001 bytes, d and the single byte make
    // six, three of them refused.
    EXPECT_EQ(KvW16MemAllocationCount(), 6);
    EXPECT_EQ(KvW16MemFailedCount(), 3);
    char report[256];
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 3);  // the ledger sees the live blocks
    for (HGLOBAL16 h : {a, c, d}) GlobalFree(h);
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 0);
}

// Copies the whole call log at once, so a test can index the calls in the order they were made.
std::vector<KVW16_SPOOLCALL> SpoolLog()
{
    std::vector<KVW16_SPOOLCALL> log(KvW16SpoolLogCount());
    for (size_t i = 0; i < log.size(); i++) KvW16SpoolLogEntry((LONG)i, &log[i]);
    return log;
}

TEST(Spool16, JobsKeepTheirBytesAndTheLogTheCalls)
{
    HPJOB16 j = OpenJob("LPT1:", "Document", 0x4000);
    ASSERT_GT(j, 0);
    EXPECT_GT(StartSpoolPage(j), 0);
    EXPECT_EQ(WriteSpool(j, "abc", 3), 3);
    EXPECT_EQ(WriteSpool(j, "de", 2), 2);
    EXPECT_GT(EndSpoolPage(j), 0);
    EXPECT_EQ(CloseJob(j), 1);
    EXPECT_EQ(WriteSpool(j, "x", 1), SP_ERROR16) << "a closed job takes nothing";

    HPJOB16 k = OpenJob("FILE:", "Second", 0);
    WriteSpool(k, "zz", 2);
    EXPECT_EQ(DeleteJob(k, 0), 1);

    ASSERT_EQ(KvW16SpoolJobCount(), 2);
    DWORD cb = 0;
    // Jobs are numbered from 0 in the order of opening, and the data of separate writes is joined:
    // "abc" and "de" give "abcde".
    const BYTE* d = KvW16SpoolJobData(0, &cb);
    EXPECT_EQ(std::string((const char*)d, cb), "abcde");
    KVW16_JOBINFO info;
    ASSERT_TRUE(KvW16SpoolJobInfo(1, &info));
    EXPECT_TRUE(info.deleted);
    EXPECT_FALSE(info.open);
    EXPECT_STREQ(info.szOutput, "FILE:");
    d = KvW16SpoolJobData(1, &cb);
    EXPECT_EQ(std::string((const char*)d, cb), "zz") << "a deleted job's bytes stay readable";

    const std::vector<KVW16_SPOOLCALL> log = SpoolLog();
    // Seven calls concern the first job and three the second. Entry 6 is the write after CloseJob,
    // so refused calls are logged as well; the KvW16 queries add nothing.
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[2].kind, KV_W16_SPOOL_WRITE);
    EXPECT_EQ(log[2].size, 3u);
    EXPECT_EQ(log[6].result, SP_ERROR16);
}

TEST(Spool16, Switches)
{
    // While the switch is on, OpenJob returns the given value and creates no job, hence the job
    // count of 0 after two attempts.
    KvW16SpoolSetOpenResult(TRUE, 0);
    EXPECT_EQ(OpenJob("LPT1:", "d", 0), 0);
    KvW16SpoolSetOpenResult(TRUE, -5);
    EXPECT_EQ(OpenJob("LPT1:", "d", 0), -5);
    KvW16SpoolSetOpenResult(FALSE, 0);
    EXPECT_EQ(KvW16SpoolJobCount(), 0);

    HPJOB16 j = OpenJob("LPT1:", "d", 0);
    KvW16SpoolFailStartPage(TRUE);
    EXPECT_EQ(StartSpoolPage(j), SP_ERROR16);
    KvW16SpoolFailStartPage(FALSE);
    // Counts writes from this point: "a" passes, "b" fails, and "c" passes again, so a single
    // failure does not stop the job.
    KvW16SpoolFailWriteAt(2);
    EXPECT_EQ(WriteSpool(j, "a", 1), 1);
    EXPECT_EQ(WriteSpool(j, "b", 1), SP_ERROR16);
    EXPECT_EQ(WriteSpool(j, "c", 1), 1);
    char report[256];
    EXPECT_EQ(KvLedgerLive(report, sizeof report), 1) << "an open job is live";
    CloseJob(j);

    // True means carry on. The first two queries say so; the third and those after it report the
    // abort.
    KvW16SpoolAbortFrom(3);
    EXPECT_TRUE(QueryAbort(0, 0));
    EXPECT_TRUE(QueryAbort(0, 0));
    EXPECT_FALSE(QueryAbort(0, 0));
    EXPECT_FALSE(QueryAbort(0, 0));
}

TEST(PrinterData16, NamesAndIdsWithoutRegardToCase)
{
    const BYTE rec[4] = {1, 2, 3, 4};
    EXPECT_EQ(DRVSETPRINTERDATA("Printer A", INT_PD_DEFAULT_DEVMODE16, REG16_BINARY, rec, 4), PD16_SUCCESS);
    EXPECT_EQ(DRVSETPRINTERDATA("PRINTER a", "Profile", REG16_BINARY, rec, 2), PD16_SUCCESS);
    BYTE buf[8] = {};
    DWORD type = 0, needed = 0;
    // Two bytes of room for a four-byte value give PD16_MORE_DATA, but the type and the full size
    // are still reported, so a caller can retry with a large enough buffer.
    EXPECT_EQ(DRVGETPRINTERDATA("printer A", INT_PD_DEFAULT_DEVMODE16, &type, buf, 2, &needed), PD16_MORE_DATA);
    EXPECT_EQ(needed, 4u);
    EXPECT_EQ(type, (DWORD)REG16_BINARY);
    EXPECT_EQ(DRVGETPRINTERDATA("printer A", INT_PD_DEFAULT_DEVMODE16, &type, buf, 8, &needed), PD16_SUCCESS);
    EXPECT_EQ(std::memcmp(buf, rec, 4), 0);
    EXPECT_EQ(DRVGETPRINTERDATA("Printer A", "PROFILE", &type, buf, 8, &needed), PD16_SUCCESS);
    EXPECT_EQ(needed, 2u);
    EXPECT_EQ(DRVGETPRINTERDATA("Printer A", INT_PD_PRINTER_MODEL16, &type, buf, 8, &needed), PD16_FILE_NOT_FOUND);
    EXPECT_EQ(DRVGETPRINTERDATA("Printer A", "#1", &type, buf, 8, &needed), PD16_FILE_NOT_FOUND)
        << "a name never meets an id";
    EXPECT_EQ(DRVGETPRINTERDATA("Printer B", "Profile", &type, buf, 8, &needed), PD16_FILE_NOT_FOUND);

    KvW16PrinterDataRefuseWrites(TRUE);
    EXPECT_EQ(DRVSETPRINTERDATA("Printer A", "Profile", REG16_BINARY, rec, 4), PD16_ACCESS_DENIED);
    KvW16PrinterDataRefuseWrites(FALSE);
    // Only the two successful writes count; the refused one does not.
    EXPECT_EQ(KvW16PrinterDataWriteCount(), 2);
    EXPECT_TRUE(KvW16PrinterDataRemove("printer a", "profile"));
    // -1 marks a missing value, while a stored one answers its size. Removing the profile leaves
    // the other value of the same printer alone.
    EXPECT_EQ(KvW16PrinterDataGet("Printer A", "Profile", nullptr, nullptr, 0), -1);
    EXPECT_EQ(KvW16PrinterDataGet("Printer A", INT_PD_DEFAULT_DEVMODE16, &type, buf, 8), 4);
}

TEST(Kernel16, StringResourcesFlagsAndFolders)
{
    HINSTANCE16 h = KvW16CreateInstance();
    ASSERT_GE(h, 32);
    static const STRINGRES16 table[] = {{1000, "Korvanta Plotter"}, {1550, "User Size 1"}};
    EXPECT_TRUE(RegisterModuleStrings(h, table, 2));
    char buf[8];
    // The buffer holds eight bytes, so seven characters and the terminator fit; the result counts
    // the characters only.
    EXPECT_EQ(LoadString(h, 1000, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "Korvant");
    EXPECT_EQ(LoadString(h, 1001, buf, sizeof buf), 0);
    EXPECT_EQ(LoadString(h + 1, 1000, buf, sizeof buf), 0);
    KvW16FreeInstance(h);

    EXPECT_TRUE(GetWinFlags() & WF16_80x87);
    KvW16SetCoprocessor(FALSE);
    EXPECT_FALSE(GetWinFlags() & WF16_80x87);

    char dir[64];
    // A success returns the length without the terminator, 17. With room for only 17 bytes the
    // terminator does not fit, and the answer becomes 18, the size including it.
    EXPECT_EQ(GetSystemDirectory(dir, sizeof dir), 17);
    EXPECT_STREQ(dir, "C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(GetSystemDirectory(dir, 17), 18) << "too small: the size needed";
    EXPECT_TRUE(KvFilesExists(u"C:\\WINDOWS\\SYSTEM\\COLOR"));
    EXPECT_TRUE(LocalInit(1, 0, 0x400));
    EXPECT_EQ(KvW16LastLocalHeapEnd(), 0x400);
}

TEST(Files16, OneSandboxWithTheNtStore)
{
    const char data[] = "0123456789";
    // Stored through the NT side in capitals and opened below through the 16-bit call in lower
    // case: both see one store, and case does not matter. The length 10 leaves out the literal's
    // terminator.
    ASSERT_TRUE(KvFilesPut(u"C:\\WINDOWS\\SYSTEM\\KORVANTA.HAT", data, 10));
    HFILE16 f = _lopen("c:\\windows\\system\\korvanta.hat", OF16_READ);
    ASSERT_NE(f, HFILE16_ERROR);
    char buf[16] = {};
    EXPECT_EQ(_lread(f, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(_llseek(f, 8, 0), 8);
    // After the seek to 8, two of the ten bytes are left; the next read returns 0, which is the
    // end of the file and not an error.
    EXPECT_EQ(_lread(f, buf, 16), 2) << "a short read at the end";
    EXPECT_EQ(_lread(f, buf, 16), 0);
    // The count starts here, so the very next read fails whatever was read before. The handle
    // stays open and still has to be closed.
    KvW16FilesFailReadAt(1);
    EXPECT_EQ(_lread(f, buf, 1), LREAD16_ERROR);
    EXPECT_EQ(KvW16FilesOpenHandles(), 1);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(_lclose(f), HFILE16_ERROR);
    EXPECT_EQ(_lopen("C:\\WINDOWS\\SYSTEM\\NONE.HAT", OF16_READ), HFILE16_ERROR);
    EXPECT_EQ(_lopen("\\\\server\\share\\x", OF16_READ), HFILE16_ERROR);
}

TEST(CodePage16, ConversionsKeepWholeCharacters)
{
    WCHAR w[8];
    char a[8];
    EXPECT_EQ(GetKBCodePage(), 1252);
    EXPECT_EQ(AnsiToWide16("A\xE9", -1, w, 8), 2);
    EXPECT_EQ(w[1], 0xE9);
    ASSERT_TRUE(KvW16SetAnsiCodePage(932));
    EXPECT_EQ(GetKBCodePage(), 932);
    EXPECT_TRUE(IsDBCSLeadByte(0x82));
    // "A" and HIRAGANA A (0x82 0xA0)
    EXPECT_EQ(AnsiToWide16("A\x82\xA0", -1, w, 8), 2);
    EXPECT_EQ(w[1], 0x3042);
    // "A" takes one byte and the kana two, so with the terminator four would be needed. Conversion
    // stops there and does not go on to "B", although that would fit.
    EXPECT_EQ(WideToAnsi16(u"A\u3042B", -1, a, 3), 1) << "the double-byte character does not fit whole";
    EXPECT_STREQ(a, "A");
    EXPECT_EQ(WideToAnsi16(u"A\u3042B", -1, a, 8), 4);
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // "\xA0B" would be read as one escape.
    EXPECT_EQ(std::string(a), "A\x82\xA0"
                              "B");
    EXPECT_EQ(WideToAnsi16(u"\u0E01", -1, a, 8), 1) << "no mapping gives '?'";
    EXPECT_STREQ(a, "?");
    EXPECT_FALSE(KvW16SetAnsiCodePage(437));
}

TEST(MemoryBitmaps16, RecordersKeepArgumentsAndAnswer)
{
    POINT16 pts[2] = {{1, 2}, {3, 4}};
    KvW16DmSetResult(KV_W16_DM_OUTPUT, 5);
    EXPECT_EQ(DMOUTPUT(pts, OS_POLYLINE, 2, pts, nullptr, nullptr, nullptr, nullptr), 5);
    KVW16_DMCALL c;
    ASSERT_TRUE(KvW16DmLastCall(KV_W16_DM_OUTPUT, &c));
    EXPECT_EQ(c.wStyle, OS_POLYLINE);
    // The recorder keeps the pointer it was given, so the check compares addresses, not points.
    EXPECT_EQ(c.lpIn, pts);
    DWORD phys = 0;
    EXPECT_EQ(DMCOLORINFO(nullptr, 0x123456, &phys), 0x123456u);
    EXPECT_EQ(phys, 0x123456u);
    BYTE obj[64] = {};
    EXPECT_EQ(DMREALIZEOBJECT(nullptr, OBJ_PEN, pts, nullptr, nullptr), (DWORD)KV_W16_DM_OBJECT_SIZE);
    // The block starts inside the zeroed buffer so that the bytes on either side, 45 and the one
    // just past the object, show a write outside it.
    DMREALIZEOBJECT(nullptr, OBJ_PEN, pts, obj + 46, nullptr);
    EXPECT_EQ(obj[45], 0);
    EXPECT_EQ(obj[46], KV_W16_DM_MARKER);
    EXPECT_EQ(obj[46 + KV_W16_DM_OBJECT_SIZE - 1], KV_W16_DM_MARKER);
    EXPECT_EQ(obj[46 + KV_W16_DM_OBJECT_SIZE], 0);
    // The call that only asked for the size is counted too.
    EXPECT_EQ(KvW16DmCallCount(KV_W16_DM_REALIZEOBJECT), 2);
}

INT16 CountFaces(const LOGFONT16* lf, const TEXTMETRIC16*, INT16 type, void* data)
{
    EXPECT_EQ(type, FONTTYPE16_ENGINE);
    ((std::vector<std::string>*)data)->push_back(lf->lfFaceName);
    // A nonzero answer keeps the enumeration going; with 0 the second face would not arrive.
    return 1;
}

TEST(FontEngine16, FacesRealizeWidthsAndGlyphs)
{
    std::vector<std::string> faces;
    EXPECT_EQ(ENGINEENUMERATEFONT(nullptr, CountFaces, &faces), 1);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0], "Kvtest Roman");

    LOGFONT16 lf = {};
    std::strcpy(lf.lfFaceName, "Kvtest Roman");
    TEXTXFORM16 xf = {};
    xf.txfHeight = 200;
    // Without a font block the call only reports the size needed. It creates no font, which is why
    // one live font is counted further down.
    ASSERT_EQ(ENGINEREALIZEFONT(&lf, &xf, nullptr), (DWORD)KV_W16_ENGINE_FONT_SIZE);
    alignas(8) BYTE block[KV_W16_ENGINE_FONT_SIZE];
    FONTINFO16* font = (FONTINFO16*)block;
    ASSERT_EQ(ENGINEREALIZEFONT(&lf, &xf, font), (DWORD)KV_W16_ENGINE_FONT_SIZE);
    EXPECT_EQ(block[1] & 1, 1) << "the engine-font marker";
    // The range includes both ends, so 'M' to 'O' fills three entries.
    INT16 widths[3];
    ASSERT_TRUE(ENGINEGETCHARWIDTH(font, 'M', 'O', widths));
    EXPECT_EQ(widths[0], 180);
    EXPECT_EQ(widths[2], 100);
    EXPECT_TRUE(ENGINESETFONTCONTEXT(font, 0));

    BYTE outline[KV_W16_ENGINE_OUTLINE_SIZE];
    GLYPHMETRICS16 gm;
    ASSERT_EQ(ENGINEGETGLYPHOUTLINE(font, 'O', &gm, outline, sizeof outline), (DWORD)KV_W16_ENGINE_OUTLINE_SIZE);
    TTPOLYGONHEADER16 head;
    std::memcpy(&head, outline, sizeof head);
    EXPECT_EQ(head.cb, (DWORD)KV_W16_ENGINE_OUTLINE_SIZE);
    UINT16 rec[2];
    std::memcpy(rec, outline + sizeof head, 4);
    EXPECT_EQ(rec[0], TT_PRIM_LINE16);
    EXPECT_EQ(rec[1], 2);
    // The first record is 4 bytes of type and count followed by its two points, so the second
    // starts right after them. memcpy is used because a byte array gives no alignment for wider
    // types.
    std::memcpy(rec, outline + sizeof head + 4 + 2 * sizeof(POINTFX16), 4);
    EXPECT_EQ(rec[0], TT_PRIM_QSPLINE16);
    EXPECT_EQ(rec[1], 3);
    BYTE bits[KV_W16_ENGINE_BITMAP_SIZE];
    EXPECT_EQ(ENGINEGETGLYPHBITMAP(font, 'A', &gm, bits, sizeof bits), (DWORD)KV_W16_ENGINE_BITMAP_SIZE);
    EXPECT_EQ(bits[0], 0xFF);
    EXPECT_EQ(gm.gmBlackBoxX, KV_W16_ENGINE_GLYPH_SIZE);

    EXPECT_EQ(KvW16EngineLiveFonts(), 1);
    EXPECT_TRUE(ENGINEDELETEFONT(font));
    // Once deleted, the font is unknown to the engine: a second delete and a width query both
    // fail, though the memory is still the test's own.
    EXPECT_FALSE(ENGINEDELETEFONT(font));
    EXPECT_FALSE(ENGINEGETCHARWIDTH(font, 'M', 'M', widths));
    std::strcpy(lf.lfFaceName, "Arial");
    EXPECT_EQ(ENGINEREALIZEFONT(&lf, &xf, nullptr), 0u);
}

// The two stand-ins share a process in kvprint: none of the 16-bit stand-in's
// dynamic symbols may be one of the NT stand-in's.
TEST(Symbols16, NoExportEqualsAnNtExport)
{
    auto symbols = [](const std::string& lib) {
        std::vector<std::string> out;
        // Weak and unique symbols (inline variables, template instances of the
        // standard library) are merged by the loader and cannot collide.
        std::string cmd = "nm -D --defined-only " + lib + " | awk '$2 !~ /^[uVvWw]$/ {print $3}' | sort -u";
        // If the pipe cannot be opened, the list comes back empty.
        FILE* p = popen(cmd.c_str(), "r");
        char line[1024];
        while (p && std::fgets(line, sizeof line, p)) {
            std::string s(line);
            if (!s.empty() && s.back() == '\n') s.pop_back();
            if (!s.empty()) out.push_back(s);
        }
        if (p) pclose(p);
        return out;
    };
    const std::vector<std::string> w16 = symbols(KV_BINARY_DIR "/platform/libkvwin16.so");
    const std::vector<std::string> nt = symbols(KV_BINARY_DIR "/platform/libkvnt.so");
    // An empty or very short list would let the comparison below pass without checking anything,
    // so both libraries must give more than 50 names first.
    ASSERT_GT(w16.size(), 50u);
    ASSERT_GT(nt.size(), 50u);
    for (const std::string& s : w16) EXPECT_FALSE(std::binary_search(nt.begin(), nt.end(), s)) << s;
}

}  // namespace
