// The 16-bit reader of the user hatching file: KORVANTA.HAT from the system
// directory, read piece by piece; colours kept as stored; built-in slots 0-7
// and user records from slot 8; any short read leaves no user patterns.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "lib/hatchpattern.h"
#include "platform/nt/files.h"
#include "platform/win16/kernel16.h"
#include "tests/win16/driver/driver_support.h"

namespace {

const WCHAR kHat[] = u"C:\\WINDOWS\\SYSTEM\\KORVANTA.HAT";

std::vector<BYTE> HatchFile(int count, int records, const char* header = HATCHFILE_HEADER_TEXT, int size = 16)
{
    std::vector<BYTE> f(64, 0);
    std::memcpy(f.data(), header, std::strlen(header));
    f[48] = (BYTE)count;
    f[50] = (BYTE)size;
    f[52] = (BYTE)size;
    for (int i = 0; i < records; i++) {
        std::vector<BYTE> rec(64, 0);
        rec[0] = (BYTE)(i == 0 ? 4 : 9);  // cross, then a style no brush has
        rec[2] = 1;
        rec[3] = 0;
        const BYTE colour[4] = {0x11, 0x22, 0x33, 0}, repl[4] = {0xAA, 0xBB, 0xCC, 0};
        std::memcpy(&rec[16], colour, 4);
        std::memcpy(&rec[20], repl, 4);
        for (int b = 0; b < 32; b++) rec[32 + b] = (BYTE)(i * 32 + b);
        f.insert(f.end(), rec.begin(), rec.end());
    }
    return f;
}

std::unique_ptr<PDEVICE> Read(DWORD flags, WORD hatching)
{
    auto p = std::make_unique<PDEVICE>();
    std::memset(p.get(), 0, sizeof(PDEVICE));
    p->dm.dmExtra.OptionFlags = flags;
    p->dm.dmExtra.UserHatching = hatching;
    SetUserHatching16(p.get());
    EXPECT_EQ(KvW16FilesOpenHandles(), 0);
    return p;
}

TEST(Hatch16, RecordsFollowTheEightBuiltInSlots)
{
    const std::vector<BYTE> f = HatchFile(2, 2);
    ASSERT_TRUE(KvFilesPut(kHat, f.data(), f.size()));
    auto p = Read(OF_HPGL2, 1);
    ASSERT_EQ(p->HatchUserCount, 2);
    const HATCHSLOT16& a = p->HatchSlots[8];
    EXPECT_EQ(a.Style, 4);
    EXPECT_EQ(a.AnyColor, 1);
    EXPECT_EQ(a.KeepColor, 0);
    EXPECT_EQ(a.Color, 0x00332211u) << "as stored, red in the low byte";
    EXPECT_EQ(a.NewColor, 0x00CCBBAAu);
    EXPECT_EQ(a.Pattern[0], 0);
    EXPECT_EQ(p->HatchSlots[9].Style, HATCH_STYLE_NONE);
    EXPECT_EQ(p->HatchSlots[9].Pattern[31], 63);
    // the built-in slots: solid, empty, the six styles
    EXPECT_EQ(p->HatchSlots[0].Pattern[0], 0xFF);
    EXPECT_EQ(p->HatchSlots[1].Pattern[17], 0);
    BYTE cross[HATCH_PATTERN_SIZE_BYTES];
    BuiltinHatchPattern(4, cross);
    EXPECT_EQ(std::memcmp(p->HatchSlots[2 + 4].Pattern, cross, sizeof cross), 0);
    for (int s = 0; s < HATCH16_BUILTIN; s++) EXPECT_EQ(p->HatchSlots[s].AnyColor, 1) << s;
}

TEST(Hatch16, WhatLoadsNoUserPatterns)
{
    struct Case {
        const char* what;
        std::vector<BYTE> file;
        DWORD flags;
        WORD hatching;
    } cases[] = {
        {"user hatching off", HatchFile(1, 1), OF_Raster, 0},
        {"neither raster nor HP-GL/2", HatchFile(1, 1), 0, 1},
        {"a count of 0", HatchFile(0, 1), OF_Raster, 1},
        {"a count of 33", HatchFile(33, 33), OF_Raster, 1},
        {"an 8 x 8 pattern", HatchFile(1, 1, HATCHFILE_HEADER_TEXT, 8), OF_Raster, 1},
        {"another header", HatchFile(1, 1, "KORVANTA USER HATCHING VER 2.00"), OF_Raster, 1},
        {"a file shorter than its records", HatchFile(3, 2), OF_Raster, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(KvFilesPut(kHat, c.file.data(), c.file.size()));
        auto p = Read(c.flags, c.hatching);
        EXPECT_EQ(p->HatchUserCount, 0);
        EXPECT_EQ(p->HatchWidth, 16);
        EXPECT_EQ(p->HatchSlots[8].Style, 0);
        EXPECT_EQ(p->HatchSlots[8].Pattern[0], 0) << "no user record stays";
    }
    // letter case aside, the header is the same
    const std::vector<BYTE> lower = HatchFile(1, 1, "korvanta user hatching ver 1.00");
    ASSERT_TRUE(KvFilesPut(kHat, lower.data(), lower.size()));
    EXPECT_EQ(Read(OF_Raster, 1)->HatchUserCount, 1);
    // a read that fails in the second record's pattern leaves none at all
    const std::vector<BYTE> two = HatchFile(2, 2);
    ASSERT_TRUE(KvFilesPut(kHat, two.data(), two.size()));
    KvW16FilesFailReadAt(5);  // header, head, pattern, head, pattern
    EXPECT_EQ(Read(OF_Raster, 1)->HatchUserCount, 0);
}

}  // namespace
