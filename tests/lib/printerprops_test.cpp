// Printer properties in the printer data, run against each build (the
// spooler's calls or the engine's, which reach the same store): the 36-byte
// default record, the write of size then block, the read back, every stored
// state that must give the defaults without touching the store, and the
// two-step info fetches into the build's memory.
#include "lib/printerprops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/kvsys.h"
#include "platform/nt/files.h"
#include "platform/nt/memory.h"
#include "platform/nt/spooler.h"
#include "tests/lib/lib_build.h"

namespace {

// Drives the saving and loading of the printer record against a test spooler whose values can be
// set, refused and counted. The fixture opens one printer and creates one model object; each test
// then stores bytes directly or through SavePrinterProperties and looks at what
// GetPrinterProperties hands back. Returned blocks belong to the caller and are freed with
// KvFreeMem, so the live allocation count falls back to 1, the model object, when a test has
// released its own.
WCHAR kPrinter[] = u"Plotter Queue";
const WCHAR kDataFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\KVPLT.PPD";

// SetUp has an order to keep: the printer must exist before it is opened, and the data file must
// be in place before PpdCreate, because the interface build opens it. The model object stays alive
// for the whole test and is part of every live count below.
struct PrinterPropsTest : testing::Test {
    HANDLE h = nullptr;
    PPDDATA* ppd = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(KvSpoolerAddPrinter(kPrinter, u"Korvanta Plotter"));
        ASSERT_TRUE(OpenPrinterW(kPrinter, &h, nullptr));
        ASSERT_TRUE(KvFilesPut(kDataFile, "PPD", 3));
        ppd = PpdCreate(kDataFile, u"Korvanta Plotter");
        ASSERT_NE(ppd, nullptr);
    }
    void TearDown() override
    {
        PpdDelete(ppd);
        ClosePrinter(h);
    }
    // Writes both values straight into the store, so the declared size can disagree with the
    // block's real length. These writes do not show up in KvSpoolerSetValueCount, which lets a
    // test expect 0 after calling this.
    void Store(DWORD declared, const std::vector<BYTE>& block)
    {
        ASSERT_TRUE(KvSpoolerSetValue(kPrinter, u"PrinterDataSize", REG_DWORD, &declared, 4));
        ASSERT_TRUE(KvSpoolerSetValue(kPrinter, u"PrinterData", REG_BINARY, block.data(), (DWORD)block.size()));
    }
};

// Lays out a record by hand: version in bytes 0 and 1, low byte first, the size 36 in bytes 2 and
// 3, then the name from byte 4. The size field stays 36 whatever cb is. The name is cut to cb - 4
// bytes, and a terminator is there only if zeros are left after it.
std::vector<BYTE> Record(WORD version, const char* name, size_t cb = PRINTERPROPERTIES_SIZE)
{
    std::vector<BYTE> r(cb, 0);
    r[0] = (BYTE)version, r[1] = (BYTE)(version >> 8), r[2] = 36, r[3] = 0;
    std::memcpy(r.data() + 4, name, std::strlen(name) < cb - 4 ? std::strlen(name) : cb - 4);
    return r;
}

const std::vector<BYTE> kDefault = Record(0x070C, "Korvanta Plotter");

std::vector<BYTE> BytesOf(const void* p, size_t cb) { return std::vector<BYTE>((const BYTE*)p, (const BYTE*)p + cb); }

TEST_F(PrinterPropsTest, DefaultRecordBytes)
{
    PrinterProperties* props = DefaultPrinterProperties(h, ppd);
    ASSERT_NE(props, nullptr);
    std::vector<BYTE> want = {0x0C, 0x07, 0x24, 0x00, 'K', 'o', 'r', 'v', 'a', 'n',
                              't',  'a',  ' ',  'P',  'l', 'o', 't', 't', 'e', 'r'};
    // Four header bytes and sixteen name characters make 20; the rest of the 36 must be zero, not
    // leftover memory.
    want.resize(36, 0);
    EXPECT_EQ(BytesOf(props, 36), want);
    KvFreeMem(props);
}

TEST_F(PrinterPropsTest, BlocksAreTheBuildsMemory)
{
    PrinterProperties* props = GetPrinterProperties(h, ppd);  // nothing stored: the defaults
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(KvMemLiveCount(kBuildMemTag), 2);  // the model object and the record
    PRINTER_INFO_2W* info = (PRINTER_INFO_2W*)MyGetPrinter(h, 2);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->pDevMode, nullptr);  // no settings stored with the printer
    // One more than before: the structure and the strings it points to share a single block, so
    // one KvFreeMem releases them all.
    EXPECT_EQ(KvMemLiveCount(kBuildMemTag), 3);
    EXPECT_EQ(KvMemLiveCount(kOtherMemTag), 0);
    KvFreeMem(info);
    KvFreeMem(props);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 1);
}

TEST_F(PrinterPropsTest, SaveWritesSizeThenBlockAndReadsBack)
{
    // A name unlike the model's own, so a fallback to the defaults could not pass for a successful
    // read back.
    std::vector<BYTE> mine = Record(0x070C, "Other Model");
    ASSERT_TRUE(SavePrinterProperties(h, mine.data(), 36));
    ASSERT_EQ(KvSpoolerSetValueCount(), 2u);
    EXPECT_EQ(std::u16string(KvSpoolerSetValueName(0)), u"PrinterDataSize");
    EXPECT_EQ(std::u16string(KvSpoolerSetValueName(1)), u"PrinterData");
    DWORD type = 0, size = 0;
    EXPECT_EQ(KvSpoolerGetValue(kPrinter, u"PrinterDataSize", &type, &size, 4), 4);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(size, 36u);
    // Larger than the record, so the 36 returned is the stored length and not the limit of the
    // buffer.
    BYTE stored[64];
    EXPECT_EQ(KvSpoolerGetValue(kPrinter, u"PrinterData", &type, stored, sizeof stored), 36);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    EXPECT_EQ(BytesOf(stored, 36), mine);

    PrinterProperties* props = GetPrinterProperties(h, ppd);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(BytesOf(props, 36), mine);
    KvFreeMem(props);
}

TEST_F(PrinterPropsTest, UnusableStoredDataGivesDefaultsAndLeavesTheStore)
{
    // Each row leaves one reason to reject. The 20-byte record declares its true size, so only its
    // shortness counts; the oversized block also matches its declaration, so only the cap can
    // refuse it. The two rows declaring 36 show that a mismatch is rejected in both directions.
    struct Case {
        const char* what;
        bool present;
        DWORD declared;
        std::vector<BYTE> block;
    } cases[] = {
        {"nothing stored", false, 0, {}},
        {"declared size 0", true, 0, Record(0x070C, "Other")},
        {"older version", true, 36, Record(0x0700, "Other")},
        {"short record", true, 20, Record(0x070C, "Other", 20)},
        {"declares 36, holds 20", true, 36, Record(0x070C, "Other", 20)},
        {"declares 36, holds 40", true, 36, Record(0x070C, "Other", 40)},
        {"declares 4 GiB", true, 0xFFFFFFFF, Record(0x070C, "Other")},
        {"declares more than the cap", true, PRINTERDATA_MAX_SIZE + 1,
         Record(0x070C, "Other", PRINTERDATA_MAX_SIZE + 1)},
    };
    for (const Case& c : cases) {
        // Both values are reset first so that nothing an earlier row stored reaches this one.
        KvSpoolerSetValue(kPrinter, u"PrinterDataSize", REG_NONE, nullptr, 0);
        KvSpoolerSetValue(kPrinter, u"PrinterData", REG_NONE, nullptr, 0);
        if (c.present) Store(c.declared, c.block);
        PrinterProperties* props = GetPrinterProperties(h, ppd);
        ASSERT_NE(props, nullptr) << c.what;
        EXPECT_EQ(BytesOf(props, 36), kDefault) << c.what;
        KvFreeMem(props);
        // Eight spare bytes let a block that had grown show up as a larger count instead of being
        // cut to the expected length.
        std::vector<BYTE> after(c.block.size() + 8);
        LONG n = KvSpoolerGetValue(kPrinter, u"PrinterData", nullptr, after.data(), (DWORD)after.size());
        if (c.present) {
            EXPECT_EQ(n, (LONG)c.block.size()) << c.what;
            after.resize(c.block.size());
            EXPECT_EQ(after, c.block) << c.what;
        } else {
            EXPECT_EQ(n, -1);
        }
        // The defaults are only returned, not written back over the stored data.
        EXPECT_EQ(KvSpoolerSetValueCount(), 0u) << c.what;
        EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 1) << c.what;  // the model object only
    }
}

TEST_F(PrinterPropsTest, LargerNewerRecordIsKeptWithItsNameTerminated)
{
    // The 36 name characters fill bytes 4 to 39 and so run past the 32-byte name field, which ends
    // at byte 35. Reading it as a string needs the zero that GetPrinterProperties puts in the
    // field's last byte, leaving 31 characters.
    std::vector<BYTE> big = Record(0x0800, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 48);
    Store(48, big);
    DWORD cb = 0;
    BYTE* raw = (BYTE*)GetPrinterDataFromRegistry(h, &cb, 0);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(cb, 48u);
    KvFreeMem(raw);
    PrinterProperties* props = GetPrinterProperties(h, ppd);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->Version, 0x0800);
    EXPECT_EQ(std::string(props->ModelName), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    KvFreeMem(props);
    EXPECT_EQ(GetPrinterDataFromRegistry(h, &cb, 1), nullptr);  // only pair 0 exists
}

TEST_F(PrinterPropsTest, LongModelNameIsCutToTheField)
{
    // A packed model object whose model name has 40 characters.
    std::u16string name = u"ModelNameOfFortyCharactersXXXXXXXXXXXXX";
    // The literal has 39 characters; one Y brings it to 40.
    name.resize(40, u'Y');
    // 16 + 4 + 84 = 104 bytes. The name starts at 20 and its 80 bytes end at 100, so the last four
    // zeros terminate it inside the block. The data-file offset in the header is 0, meaning no
    // data file.
    std::vector<BYTE> block(16 + 4 + (name.size() + 2) * 2, 0);
    PPDDATA hdr{(DWORD)block.size(), PPD_KIND_PACKED, 0, 0, 20};
    std::memcpy(block.data(), &hdr, sizeof hdr);
    std::memcpy(block.data() + 20, name.data(), name.size() * 2);
    PrinterProperties* props = DefaultPrinterProperties(h, (const PPDDATA*)block.data());
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(std::string(props->ModelName), "ModelNameOfFortyCharactersXXXXX");
    EXPECT_EQ(props->ModelName[31], 0);
    KvFreeMem(props);
}

TEST_F(PrinterPropsTest, RefusedSizeValueWritesNothingElse)
{
    KvSpoolerRefuseValue(u"PrinterDataSize");
    EXPECT_FALSE(SavePrinterProperties(h, kDefault.data(), 36));
    // The count includes refused attempts: the size was tried, and its refusal kept the block from
    // being tried at all.
    ASSERT_EQ(KvSpoolerSetValueCount(), 1u);
    EXPECT_EQ(KvSpoolerGetValue(kPrinter, u"PrinterData", nullptr, nullptr, 0), -1);
    // After the reset the printer is added and opened again, so h is the new handle for the second
    // save and for TearDown. The size is now accepted and the block refused, which makes two
    // attempts.
    KvSpoolerReset();
    KvSpoolerAddPrinter(kPrinter, u"D");
    OpenPrinterW(kPrinter, &h, nullptr);
    KvSpoolerRefuseValue(u"PrinterData");
    EXPECT_FALSE(SavePrinterProperties(h, kDefault.data(), 36));
    EXPECT_EQ(KvSpoolerSetValueCount(), 2u);
}

TEST_F(PrinterPropsTest, OnlyAFailedAllocationGivesNull)
{
    // With nothing stored, the first allocation is the default record itself, and there is nothing
    // left to fall back on.
    KvMemFailAllocation(1);
    EXPECT_EQ(GetPrinterProperties(h, ppd), nullptr);
    Store(36, Record(0x070C, "Other"));
    KvMemFailAllocation(2);  // the stored block comes, the fallback is not needed
    PrinterProperties* props = GetPrinterProperties(h, ppd);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(std::string(props->ModelName), "Other");
    KvFreeMem(props);
    KvMemFailAllocation(1);  // no stored block: the defaults take its place
    props = GetPrinterProperties(h, ppd);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(BytesOf(props, 36), kDefault);
    KvFreeMem(props);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 1);
}

TEST_F(PrinterPropsTest, MyGetPrinterAndDriverFetchOneBlock)
{
    std::vector<BYTE> dm(220 + 16, 0x11);
    // dmSize and dmDriverExtra, low byte first: 220 public and 16 private bytes, together the 236
    // of the buffer. The comparison below therefore covers the private part too.
    dm[68] = 220, dm[69] = 0, dm[70] = 16, dm[71] = 0;
    ASSERT_TRUE(KvSpoolerSetDevMode(kPrinter, dm.data(), (DWORD)dm.size()));
    PRINTER_INFO_2W* info = (PRINTER_INFO_2W*)MyGetPrinter(h, 2);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::u16string(info->pPrinterName), kPrinter);
    ASSERT_NE(info->pDevMode, nullptr);
    EXPECT_EQ(std::memcmp(info->pDevMode, dm.data(), dm.size()), 0);
    KvFreeMem(info);
    DRIVER_INFO_2W* drv = (DRIVER_INFO_2W*)MyGetPrinterDriver(h, 2);
    ASSERT_NE(drv, nullptr);
    EXPECT_EQ(std::u16string(drv->pName), u"Korvanta Plotter");
    KvFreeMem(drv);

    EXPECT_EQ(MyGetPrinter(h, 1), nullptr);  // the first call fails with another error
    KvSpoolerFailGetPrinter(ERROR_ACCESS_DENIED);
    EXPECT_EQ(MyGetPrinter(h, 2), nullptr);
    KvSpoolerFailGetPrinterDriver(ERROR_ACCESS_DENIED);
    EXPECT_EQ(MyGetPrinterDriver(h, 3), nullptr);
    // Lifts the forced error so that the failed allocation is the only reason left for the null.
    KvSpoolerFailGetPrinter(0);
    KvMemFailAllocation(1);
    EXPECT_EQ(MyGetPrinter(h, 2), nullptr);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 1);
}

}  // namespace
