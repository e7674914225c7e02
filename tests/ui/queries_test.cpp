// Spooler query tests: device capabilities of several models, the print-queue
// check with its texts and buffer sizes, record conversions with the driver
// default, and the printer upgrade with the printer data it writes.
#include <string>

#include "lib/printerprops.h"
#include "lib/validate.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"
#include "tests/ui/ui_support.h"
#include "ui/queries.h"

namespace {

// Asks the driver the questions a spooler or an application would ask and compares the answers
// with fixed numbers and texts. Caps fills in the printer name for the capability tests; the
// others call the entry points directly. Output buffers are often filled with marker values first,
// so that a write too far or a missing one shows. Missing files and failing allocations are
// switched on in platform state outside the test, which has to put them back.
DWORD Caps(HANDLE printer, WORD cap, PVOID out = nullptr, DEVMODEW* dm = nullptr)
{
    return DrvDeviceCapabilities(printer, kPrinterName, cap, out, dm);
}

struct QueriesTest : UiTest {
    // Swaps the fixture's printer for another model. The old handle is closed before the spooler
    // is reset, and the flush drops cached model objects. The new handle replaces the member, so
    // later calls see the new model.
    void Reinstall(DWORD row)
    {
        ClosePrinter(printer);
        FlushPpdCache();
        KvSpoolerReset();
        printer = InstallPrinter(kPrinterName, row);
    }
};

TEST_F(QueriesTest, DefaultModelAnswersTheFixedCapabilities)
{
    // The mask is 0xF for orientation, paper size, length and width, 0xC00 for print quality and
    // colour, and 0x10000 for the form name. Copies (0x100) and duplex (0x1000) are absent, in
    // line with the answers below.
    EXPECT_EQ(Caps(printer, DC_FIELDS), 0x00010C0Fu);
    EXPECT_EQ((LONG)Caps(printer, DC_BINS), -1);
    EXPECT_EQ(Caps(printer, DC_DUPLEX), 0u);
    EXPECT_EQ(Caps(printer, DC_SIZE), 220u);
    // 220 public bytes and 4464 private ones make 4684, the size the conversion test passes for a
    // full record.
    EXPECT_EQ(Caps(printer, DC_EXTRA), 4464u);
    EXPECT_EQ(Caps(printer, DC_VERSION), 0x0401u);
    EXPECT_EQ(Caps(printer, DC_DRIVER), 0x070Cu);
    EXPECT_EQ((LONG)Caps(printer, DC_BINNAMES), -1);
    EXPECT_EQ(Caps(printer, DC_TRUETYPE), 2u);
    EXPECT_EQ(Caps(printer, DC_ORIENTATION), 270u);
    EXPECT_EQ(Caps(printer, DC_COPIES), 1u);
    EXPECT_EQ((LONG)Caps(printer, 0), -1);
    EXPECT_EQ((LONG)Caps(printer, 19), -1);
    WCHAR dep[2] = {u'x', u'x'};
    // The count is 0, yet one terminator is written, so the caller reads an empty list; the second
    // character stays.
    EXPECT_EQ(Caps(printer, DC_FILEDEPENDENCIES, dep), 0u);
    EXPECT_EQ(dep[0], 0);
    EXPECT_EQ(dep[1], u'x');
}

TEST_F(QueriesTest, PaperListsAgreeAndNumberTheUserSizes)
{
    // The position ties the paper queries together: index 0 is A4, 20 the free size, 21 to 30 the
    // ten user sizes with ids 280 to 289, and 31 the application's size with id 256.
    const WORD expected[32] = {262, 261, 260, 259, 258, 266, 265, 264, 263, 272, 271, 270, 269, 268, 278, 277,
                               276, 275, 274, 273, 279, 280, 281, 282, 283, 284, 285, 286, 287, 288, 289, 256};
    ASSERT_EQ(Caps(printer, DC_PAPERS), 32u);
    std::vector<WORD> papers(33, 0xEEEE);
    ASSERT_EQ(Caps(printer, DC_PAPERS, papers.data()), 32u);
    EXPECT_EQ(std::vector<WORD>(papers.begin(), papers.begin() + 32), std::vector<WORD>(expected, expected + 32));
    EXPECT_EQ(papers[32], 0xEEEE);  // exactly count items written

    // Two LONGs per paper, width then length in tenths of a millimetre: 32 papers fill 64, and the
    // last pair is the guard.
    std::vector<LONG> sizes(66, -7);
    ASSERT_EQ(Caps(printer, DC_PAPERSIZE), 32u);
    ASSERT_EQ(Caps(printer, DC_PAPERSIZE, sizes.data()), 32u);
    EXPECT_EQ(sizes[0], 2100);
    EXPECT_EQ(sizes[1], 2970);
    EXPECT_EQ(sizes[2], 2970);
    EXPECT_EQ(sizes[3], 4200);
    for (int i = 20; i < 32; i++) {  // Free Size, the user sizes and the application's size
        EXPECT_EQ(sizes[2 * i], 2100) << i;
        EXPECT_EQ(sizes[2 * i + 1], 2970) << i;
    }
    EXPECT_EQ(sizes[64], -7);

    std::vector<WCHAR> names(33 * 64, 0x4141);
    ASSERT_EQ(Caps(printer, DC_PAPERNAMES, names.data()), 32u);
    std::u16string first(names.data());
    EXPECT_EQ(first, u"ISO A4 210 x 297 mm");
    for (size_t i = first.size(); i < 64; i++) EXPECT_EQ(names[i], 0) << i;
    EXPECT_EQ(std::u16string(&names[21 * 64]), u"User Size 1");
    EXPECT_EQ(std::u16string(&names[30 * 64]), u"User Size 10");
    EXPECT_EQ(std::u16string(&names[31 * 64]), u"Specify within application");
    EXPECT_EQ(names[32 * 64], 0x4141);
}

TEST_F(QueriesTest, ExtentsAnswerThroughTheOutput)
{
    // Without an output buffer the answer is 0; with one, the call returns the paper count and
    // writes the pair as two LONGs.
    EXPECT_EQ(Caps(printer, DC_MINEXTENT), 0u);
    EXPECT_EQ(Caps(printer, DC_MAXEXTENT), 0u);
    LONG ext[3] = {0, 0, -5};
    ASSERT_EQ(Caps(printer, DC_MINEXTENT, ext), 32u);
    EXPECT_EQ(ext[0], 2100);
    EXPECT_EQ(ext[1], 2970);
    EXPECT_EQ(ext[2], -5);
    ASSERT_EQ(Caps(printer, DC_MAXEXTENT, ext), 32u);
    EXPECT_EQ(ext[0], 9144);
    EXPECT_EQ(ext[1], 12300);
}

TEST_F(QueriesTest, ResolutionsCountWithoutOutput)
{
    ASSERT_EQ(Caps(printer, DC_ENUMRESOLUTIONS), 7u);
    std::vector<LONG> reso(14, 0);
    ASSERT_EQ(Caps(printer, DC_ENUMRESOLUTIONS, reso.data()), 7u);
    const LONG dpi[7] = {100, 200, 254, 400, 508, 1016, 2540};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(reso[2 * i], dpi[i]);
        EXPECT_EQ(reso[2 * i + 1], dpi[i]);
    }
}

TEST_F(QueriesTest, CopiesFollowTheCopyFlagAndClassesChangeTheForms)
{
    const struct {
        DWORD row;
        DWORD copies;
    } cases[] = {{22, 99}, {19, 99}, {53, 1}, {0, 1}};
    for (const auto& c : cases) {
        Reinstall(c.row);
        EXPECT_EQ(Caps(printer, DC_COPIES), c.copies) << c.row;
    }
    Reinstall(ROW_JAPANESE);
    EXPECT_EQ(Caps(printer, DC_PAPERS), 17u);
    LONG ext[2] = {};
    EXPECT_EQ(Caps(printer, DC_MAXEXTENT, ext), 17u);
    EXPECT_EQ(ext[0], 8410);
    EXPECT_EQ(ext[1], 11890);
}

TEST_F(QueriesTest, CallerRecordNamesAndFailures)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_PEN, kPrinterName);
    WCHAR* name = dm.dmExtra.UserPaperSize[2].Name;
    for (int i = 0; i < 40; i++) name[i] = (WCHAR)(u'a' + i % 26);  // runs into the size fields
    std::vector<WCHAR> names(32 * 64, 0x4141);
    ASSERT_EQ(Caps(printer, DC_PAPERNAMES, names.data(), &dm.dmPublic), 32u);
    // User size index 2 sits at list index 21 + 2 = 23. Its unterminated name is cut to 31
    // characters and the rest of the slot is zeroed.
    const WCHAR* slot = &names[23 * 64];
    EXPECT_EQ(std::u16string(slot).size(), 31u);
    for (int i = 31; i < 64; i++) EXPECT_EQ(slot[i], 0) << i;

    DRIVERDEVMODE bad = DefaultRecord(ROW_PEN, kPrinterName);
    // With this size and a zero spec version the record is refused, even for the fixed field mask,
    // and no reference to the model object may remain.
    bad.dmPublic.dmSize = 100;
    bad.dmPublic.dmSpecVersion = 0;
    EXPECT_EQ((LONG)Caps(printer, DC_FIELDS, nullptr, &bad.dmPublic), -1);
    EXPECT_EQ(CachedPpdRefCount(), 0u);
}

TEST_F(QueriesTest, DevQueryPrintExTexts)
{
    DEVQUERYPRINT_INFO info = {sizeof info, 1, printer, nullptr, nullptr, 0, 0};
    EXPECT_TRUE(DevQueryPrintEx(&info));

    DRIVERDEVMODE bad = DefaultRecord(ROW_PEN, kPrinterName);
    bad.dmPublic.dmSize = 100;
    bad.dmPublic.dmSpecVersion = 0;
    WCHAR buf[10];
    // Ten characters hold nine and the terminator, so the text is cut, while cchNeeded reports the
    // whole: 26 characters and a terminator make 27.
    info = {sizeof info, 1, printer, &bad.dmPublic, buf, 10, 0};
    EXPECT_FALSE(DevQueryPrintEx(&info));
    EXPECT_EQ(std::u16string(buf), u"Invalid D");
    EXPECT_EQ(info.cchNeeded, 27u);
    EXPECT_EQ(CachedPpdRefCount(), 0u);

    DRIVERDEVMODE other = DefaultRecord(ROW_PC19, kPrinterName);
    other.dmPublic.dmDriverExtra = 0;  // another driver's record: the public part only
    WCHAR big[64] = {};
    info = {sizeof info, 1, printer, &other.dmPublic, big, 64, 0};
    EXPECT_TRUE(DevQueryPrintEx(&info));

    // An allocation as large as a full record now fails. The record passed is the invalid one, so
    // getting the memory text shows that the allocation comes before the record check.
    KvMemFailAbove(sizeof(DRIVERDEVMODE) - 1);  // the model object is cached by now
    info = {sizeof info, 1, printer, &bad.dmPublic, big, 64, 0};
    EXPECT_FALSE(DevQueryPrintEx(&info));
    KvMemFailAbove(0);
    EXPECT_EQ(std::u16string(big), u"Memory allocation failed");

    KvFilesSetMissing(kDataFile);
    // Without the flush the cached model object would answer despite the missing file. Loading
    // comes before the record check, so its text wins over the one for the bad record.
    FlushPpdCache();
    info = {sizeof info, 1, printer, &bad.dmPublic, big, 64, 0};
    EXPECT_FALSE(DevQueryPrintEx(&info));
    EXPECT_EQ(std::u16string(big), u"Couldn't load printer description file");
    EXPECT_EQ(info.cchNeeded, 39u);
    EXPECT_EQ(CachedPpdRefCount(), 0u);
    KvFilesReset();
}

TEST(DQPsprintfTest, CountsAndCuts)
{
    DWORD needed = 0;
    WCHAR buf[8];
    // Returns the characters stored, 7 of the 11 produced, as the eighth place goes to the
    // terminator.
    EXPECT_EQ(DQPsprintf(nullptr, buf, 8, &needed, u"%d-%x-%X%%%c", -12, 255u, 255u, (int)u'z'), 7);
    EXPECT_EQ(std::u16string(buf), u"-12-ff-");
    EXPECT_EQ(needed, 12u);  // "-12-ff-FF%z" and the terminator
    EXPECT_EQ(DQPsprintf(nullptr, nullptr, 0, &needed, u"ab%s", (const WCHAR*)u"cd"), 0);
    EXPECT_EQ(needed, 5u);
    EXPECT_EQ(DQPsprintf(nullptr, buf, 8, &needed, u"[%s]", (const WCHAR*)nullptr), 3);
    EXPECT_EQ(std::u16string(buf), u"[ ]");
    EXPECT_EQ(needed, 3u);
}

TEST_F(QueriesTest, ConvertDevMode)
{
    DRIVERDEVMODE in = DefaultRecord(ROW_PEN, kPrinterName);
    std::vector<BYTE> out(sizeof(DRIVERDEVMODE), 0);
    SetLastError(0);
    // The size is read and written, so a null pointer to it is a bad parameter (87). Too small a
    // size gives 122 and is replaced by the 188 bytes required.
    EXPECT_FALSE(DrvConvertDevMode(kPrinterName, &in.dmPublic, (DEVMODEW*)out.data(), nullptr, CDM_CONVERT351));
    EXPECT_EQ(GetLastError(), 87u);
    LONG cb = 100;
    EXPECT_FALSE(DrvConvertDevMode(kPrinterName, &in.dmPublic, (DEVMODEW*)out.data(), &cb, CDM_CONVERT351));
    EXPECT_EQ(GetLastError(), 122u);
    EXPECT_EQ(cb, 188);
    cb = 188;
    ASSERT_TRUE(DrvConvertDevMode(kPrinterName, &in.dmPublic, (DEVMODEW*)out.data(), &cb, CDM_CONVERT351));
    const DEVMODEW* o = (const DEVMODEW*)out.data();
    EXPECT_EQ(o->dmSpecVersion, 0x0320);
    EXPECT_EQ(o->dmSize, 188);
    EXPECT_EQ(o->dmDriverVersion, 0x0350);
    EXPECT_EQ(o->dmDriverExtra, 0);

    cb = 4684;
    // A byte the conversion fails to write keeps 0x5A and breaks the comparison below.
    std::fill(out.begin(), out.end(), 0x5A);
    ASSERT_TRUE(DrvConvertDevMode(kPrinterName, nullptr, (DEVMODEW*)out.data(), &cb, CDM_DRIVER_DEFAULT));
    // The default record bears the model's name, not the printer's.
    DRIVERDEVMODE want = DefaultRecord(ROW_PEN, DeviceName_Info[ROW_PEN].ModelName);
    EXPECT_EQ(std::memcmp(out.data(), &want, sizeof want), 0);
    EXPECT_FALSE(DrvConvertDevMode(kPrinterName, &in.dmPublic, (DEVMODEW*)out.data(), &cb, 3));

    WCHAR odd[] = u"Odd printer";
    EXPECT_TRUE(KvSpoolerAddPrinter(odd, u"No such model"));
    // The data file is the usual one, so the unknown model causes the refusal; the output must
    // stay untouched.
    EXPECT_TRUE(KvSpoolerSetDriverFiles(odd, nullptr, kDataFile, nullptr, nullptr));
    std::fill(out.begin(), out.end(), 0x5A);
    cb = 4684;
    EXPECT_FALSE(DrvConvertDevMode(odd, nullptr, (DEVMODEW*)out.data(), &cb, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(GetLastError(), 87u);
    for (BYTE b : out) ASSERT_EQ(b, 0x5A);
}

TEST_F(QueriesTest, UpgradeWritesCurrentProperties)
{
    const ULONG before = KvSpoolerSetValueCount();
    DRIVER_UPGRADE_INFO_1 info = {kPrinterName, nullptr};
    ASSERT_TRUE(DrvUpgradePrinter(1, (LPBYTE)&info));
    ASSERT_EQ(KvSpoolerSetValueCount(), before + 2);
    EXPECT_EQ(std::u16string(KvSpoolerSetValueName(before)), u"PrinterDataSize");
    EXPECT_EQ(std::u16string(KvSpoolerSetValueName(before + 1)), u"PrinterData");
    DWORD type = 0, size = 0;
    ASSERT_EQ(KvSpoolerGetValue(kPrinterName, u"PrinterDataSize", &type, &size, sizeof size), 4);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(size, 36u);
    BYTE data[36];
    ASSERT_EQ(KvSpoolerGetValue(kPrinterName, u"PrinterData", &type, data, sizeof data), 36);
    // Little-endian words: version 0x070C, as DC_DRIVER reports, then the size 0x0024, which is
    // 36. The narrow model name takes the remaining 32 bytes, padded with zeros.
    BYTE want[36] = {0x0C, 0x07, 0x24, 0x00};
    std::strcpy((char*)want + 4, "Korvanta Plotter");
    EXPECT_EQ(std::memcmp(data, want, 36), 0);

    // old version replaced, current kept
    BYTE old[36] = {0x00, 0x06, 0x24, 0x00, 'X'};
    EXPECT_TRUE(KvSpoolerSetValue(kPrinterName, u"PrinterData", REG_BINARY, old, 36));
    ASSERT_TRUE(DrvUpgradePrinter(1, (LPBYTE)&info));
    KvSpoolerGetValue(kPrinterName, u"PrinterData", &type, data, sizeof data);
    EXPECT_EQ(std::memcmp(data, want, 36), 0);
    // Same version and size but a different name: the block counts as current and stays byte for
    // byte.
    BYTE cur[36] = {0x0C, 0x07, 0x24, 0x00, 'Y', 'Z'};
    EXPECT_TRUE(KvSpoolerSetValue(kPrinterName, u"PrinterData", REG_BINARY, cur, 36));
    ASSERT_TRUE(DrvUpgradePrinter(1, (LPBYTE)&info));
    KvSpoolerGetValue(kPrinterName, u"PrinterData", &type, data, sizeof data);
    EXPECT_EQ(std::memcmp(data, cur, 36), 0);

    WCHAR unknown[] = u"Nobody";
    DRIVER_UPGRADE_INFO_1 bad = {unknown, nullptr};
    const struct {
        DWORD level;
        LPBYTE info;
    } refused[] = {{2, (LPBYTE)&info}, {1, nullptr}, {1, (LPBYTE)&bad}};
    for (const auto& r : refused) {
        // Cleared each time, so that an 87 left by the previous case cannot pass for a new one.
        SetLastError(0);
        EXPECT_FALSE(DrvUpgradePrinter(r.level, r.info));
        EXPECT_EQ(GetLastError(), 87u);
    }
    KvFilesSetMissing(kDataFile);
    FlushPpdCache();
    // A marker value: when the model data cannot be loaded, the upgrade fails but leaves the last
    // error as it was.
    SetLastError(1234);
    EXPECT_FALSE(DrvUpgradePrinter(1, (LPBYTE)&info));
    EXPECT_EQ(GetLastError(), 1234u);
    KvFilesReset();
}

}  // namespace
