// The model object, run against each build: creation by exact model name, the
// data-file check (the interface build opens the file, the rendering build
// takes the name as given), the packed block byte for byte in the build's
// memory, and its string words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/kvsys.h"
#include "lib/modeldb.h"
#include "lib/ppdobj.h"
#include "platform/nt/files.h"
#include "platform/nt/memory.h"
#include "tests/lib/lib_build.h"

namespace {

// Twenty characters.
const WCHAR kDataFile[] = u"C:\\DRIVERS\\KVPLT.PPD";

void PutDataFile() { ASSERT_TRUE(KvFilesPut(kDataFile, "PPD", 3)); }

void AppendWide(std::vector<BYTE>& out, const char16_t* s, size_t padTo)
{
    size_t start = out.size();
    for (; *s; s++) {
        out.push_back((BYTE)(*s & 0xFF));
        out.push_back((BYTE)(*s >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    while ((out.size() - start) % padTo) out.push_back(0);
}

}  // namespace

TEST(PackPwstr, SizeIsTerminatedStringRoundedUpToFour)
{
    struct Case {
        const WCHAR* s;
        ULONG size;
    } cases[] = {{u"", 4}, {u"a", 4}, {u"ab", 8}, {u"abc", 8}, {u"abcd", 12}, {u"abcde", 12}, {nullptr, 0}};
    for (const Case& c : cases) EXPECT_EQ(PackPwstr(nullptr, 16, c.s, nullptr), c.size);

    BYTE block[32];
    memset(block, 0xEE, sizeof block);
    DWORD word = 0;
    EXPECT_EQ(PackPwstr(block, 4, u"abc", &word), 8u);
    EXPECT_EQ(word, 4u);
    const BYTE expect[] = {'a', 0, 'b', 0, 'c', 0, 0, 0};
    EXPECT_EQ(memcmp(block + 4, expect, sizeof expect), 0);
}

TEST(PpdCreate, PackedBlockByteForByte)
{
    PutDataFile();
    PPDDATA* ppd = PpdCreate(kDataFile, u"Korvanta Plotter");
    ASSERT_NE(ppd, nullptr);

    std::vector<BYTE> expected = {0x60, 0, 0, 0,   // cjSize 96
                                  3,    0,         // kind: packed
                                  0,    0,         // ModelIndex 0
                                  0x10, 0, 0, 0,   // data-file name at 16
                                  0x3C, 0, 0, 0};  // model name at 60
    AppendWide(expected, kDataFile, 4);
    AppendWide(expected, u"Korvanta Plotter", 4);
    ASSERT_EQ(expected.size(), 96u);
    ASSERT_EQ(ppd->cjSize, 96u);
    EXPECT_EQ(memcmp(ppd, expected.data(), 96), 0);

    EXPECT_EQ(std::u16string(PpdDataFile(ppd)), kDataFile);
    EXPECT_EQ(std::u16string(PpdModelName(ppd)), u"Korvanta Plotter");
    // the block is one allocation of the build's memory
    EXPECT_EQ(KvMemLiveCount(kBuildMemTag), 1);
    EXPECT_EQ(KvMemLiveCount(kOtherMemTag), 0);
    PpdDelete(ppd);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
}

TEST(PpdCreate, FindsTheRowOfTheName)
{
    PutDataFile();
    const LONG rows[] = {1, 31, 53, 61};
    for (LONG row : rows) {
        PPDDATA* ppd = PpdCreate(kDataFile, DeviceName_Info[row].ModelName);
        ASSERT_NE(ppd, nullptr) << row;
        EXPECT_EQ(ppd->ModelIndex, row);
        EXPECT_EQ(ppd->Kind, PPD_KIND_PACKED);
        EXPECT_EQ(std::u16string(PpdModelName(ppd)), DeviceName_Info[row].ModelName);
        PpdDelete(ppd);
    }
}

TEST(PpdCreate, RefusesUnknownNames)
{
    PutDataFile();
    EXPECT_EQ(PpdCreate(kDataFile, u"korvanta plotter"), nullptr);
    EXPECT_EQ(PpdCreate(kDataFile, u"KORVANTA PLOTTER"), nullptr);
    EXPECT_EQ(PpdCreate(kDataFile, u"Korvanta"), nullptr);
    EXPECT_EQ(PpdCreate(kDataFile, nullptr), nullptr);
}

// A data file that cannot be opened: the interface build refuses the model
// after one open for reading; the rendering build opens nothing and keeps the name.
TEST(PpdCreate, MissingDataFile)
{
    PutDataFile();
    KvFilesSetMissing(kDataFile);
    const WCHAR kAbsent[] = u"C:\\DRIVERS\\ABSENT.PPD";  // 21 characters: 44 bytes packed
    struct Case {
        const WCHAR* file;
        ULONG renderSize;  // of the packed block
        ULONG uiOpens;
    } cases[] = {
        {kAbsent, 16 + 44 + 36, 1},
        {kDataFile, 16 + 44 + 36, 1},
        {nullptr, 16 + 36, 0},
    };
    for (const Case& c : cases) {
        KvFilesClearLog();
        PPDDATA* ppd = PpdCreate(c.file, u"Korvanta Plotter");
        EXPECT_EQ(KvFilesOpenCount(), ByBuild<ULONG>(c.uiOpens, 0));
        if (!kRenderBuild) {
            EXPECT_EQ(ppd, nullptr);
            continue;
        }
        ASSERT_NE(ppd, nullptr);
        EXPECT_EQ(ppd->cjSize, c.renderSize);
        EXPECT_EQ(std::u16string(PpdModelName(ppd)), u"Korvanta Plotter");
        EXPECT_EQ(PpdDataFile(ppd) ? std::u16string(PpdDataFile(ppd)) : u"", c.file ? c.file : u"");
        PpdDelete(ppd);
    }
    if (!kRenderBuild) {
        KvFilesClearLog();
        EXPECT_EQ(PpdCreate(kAbsent, u"Korvanta Plotter"), nullptr);
        KVFILES_OPEN open;
        ASSERT_TRUE(KvFilesOpenLogEntry(0, &open));
        EXPECT_EQ(open.dwAccess, GENERIC_READ);
        EXPECT_EQ(open.dwDisposition, (DWORD)OPEN_EXISTING);
        EXPECT_NE(open.dwError, (DWORD)ERROR_SUCCESS);
    }
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
}

TEST(PpdCreate, DataFileIsOpenedAndClosedAtOnce)
{
    PutDataFile();
    KvFilesClearLog();
    PPDDATA* ppd = PpdCreate(kDataFile, u"Korvanta Plotter");
    ASSERT_NE(ppd, nullptr);
    EXPECT_EQ(KvFilesOpenCount(), ByBuild(1u, 0u));  // the rendering build opens nothing
    EXPECT_EQ(KvFilesOpenHandles(), 0);
    EXPECT_EQ(KvFilesReadCount(), 0u);
    PpdDelete(ppd);
}

TEST(PpdCreate, EveryFailedAllocationFailsCleanly)
{
    PutDataFile();
    LONG before = KvMemAllocationCount();
    PPDDATA* ppd = PpdCreate(kDataFile, u"Korvanta Plotter");
    ASSERT_NE(ppd, nullptr);
    LONG needed = KvMemAllocationCount() - before;
    PpdDelete(ppd);
    ASSERT_GE(needed, 2);  // the heap's block and the packed block
    for (LONG n = 1; n <= needed; n++) {
        KvMemFailAllocation(n);
        EXPECT_EQ(PpdCreate(kDataFile, u"Korvanta Plotter"), nullptr) << n;
        EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0) << n;
    }
    KvMemFailAllocation(0);
}

TEST(OffsetToPointer, OnlyOffsetsInsideTheBlock)
{
    PutDataFile();
    PPDDATA* ppd = PpdCreate(kDataFile, u"Korvanta Plotter");
    ASSERT_NE(ppd, nullptr);
    struct Case {
        DWORD offset;
        bool valid;
    } cases[] = {
        {0, false},  {16, true},          {60, true},
        {62, true},  {94, true},          {95, false},  // odd: not a character boundary
        {96, false},                                    // at cjSize
        {97, false}, {0xFFFFFFFF, false},
    };
    for (const Case& c : cases) {
        DWORD word = c.offset;
        PCWSTR p = OffsetToPointer(ppd, &word);
        EXPECT_EQ(p != nullptr, c.valid) << c.offset;
        if (p) {
            EXPECT_EQ((const BYTE*)p, (const BYTE*)ppd + c.offset);
        }
    }

    // a string that runs to the end of the block without a terminator points nowhere
    BYTE* pb = (BYTE*)ppd;
    for (int i = 60; i < 96; i++) pb[i] = 'x';
    DWORD word = 60;
    EXPECT_EQ(OffsetToPointer(ppd, &word), nullptr);

    // unpacking clears words that point nowhere and keeps good ones
    ppd->offDataFile = 200;
    UnpackPpdData(ppd);
    EXPECT_EQ(ppd->offDataFile, 0u);
    EXPECT_EQ(ppd->offModelName, 0u);
    EXPECT_EQ(PpdDataFile(ppd), nullptr);
    EXPECT_EQ(PpdModelName(ppd), nullptr);
    PpdDelete(ppd);
}

TEST(PPDOBJ, CreateAndPackByHand)
{
    PPDOBJ* obj = PPDOBJ_Create(u"A.PPD", u"Korvanta TIFF");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->ModelIndex, 42);
    EXPECT_EQ(std::u16string(obj->pwstrModelName), u"Korvanta TIFF");
    EXPECT_EQ(std::u16string(obj->pwstrDataFile), u"A.PPD");
    EXPECT_EQ(obj->dwReserved, 0u);
    // 16 + 12 ("A.PPD" + terminator = 12 bytes) + 28 (13 characters + terminator, rounded up)
    EXPECT_EQ(DoPackPpd(nullptr, obj), 56u);
    PPDDATA* ppd = PackPpdData(obj);  // deletes the object
    ASSERT_NE(ppd, nullptr);
    EXPECT_EQ(ppd->cjSize, 56u);
    EXPECT_EQ(ppd->offDataFile, 16u);
    EXPECT_EQ(ppd->offModelName, 28u);
    PpdDelete(ppd);

    EXPECT_EQ(PPDOBJ_Create(u"A.PPD", u"Korvanta tiff"), nullptr);
    PpdDelete(nullptr);
    PPDOBJ_Delete(nullptr);
}
