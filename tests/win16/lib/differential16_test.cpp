// The 16-bit defaults against the interface build's NT defaults: for each of
// the 62 models both lists share, the 16-bit default record converted to the
// NT layout equals the NT default record field by field, except the row
// number, dmScale (0 in the 16-bit record), the folder of the default print
// setting file and the NT-only LongFeed bit of two rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "lib/convert16.h"
#include "lib/defaults16.h"
#include "lib/modeldb16.h"
#include "tests/win16/lib/records16_support.h"

namespace {

std::u16string Wide(const WCHAR* s, size_t n)
{
    size_t len = 0;
    while (len < n && s[len]) len++;
    return std::u16string(s, len);
}

TEST(Differential16, DefaultsEqualTheInterfaceBuildsThroughTheCodeMap)
{
    char path[] = "/tmp/kvntdef-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(std::system((std::string(W16_NTDEFAULTS_EXE " ") + path).c_str()), 0);
    std::vector<DRIVERDEVMODE> nt(KV_MODEL_COUNT);
    FILE* f = std::fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(nt.data(), sizeof(DRIVERDEVMODE), nt.size(), f), nt.size());
    std::fclose(f);
    std::remove(path);

    ASSERT_TRUE(PutDefaultSettingFiles());
    int fileRows = 0, longFeedRows = 0;
    for (DWORD r = 0; r < KV_MODEL_COUNT; r++) {
        SCOPED_TRACE(r);
        const LONG row16 = Row16OfNt(r);
        ASSERT_GE(row16, 0);
        DRIVERDEVMODE16 dm16;
        ASSERT_TRUE(SetDefaultDevMode16(&dm16, GetModelName16(row16), GetModelName16(row16), (DWORD)row16));
        DRIVERDEVMODE got;
        Dm16ToNt(&dm16, &got);
        const DRIVERDEVMODE& want = nt[r];

        // the listed differences
        EXPECT_EQ(got.dmExtra.ModelIndex, (DWORD)row16);
        got.dmExtra.ModelIndex = r;
        EXPECT_EQ(got.dmPublic.dmScale, 0);
        got.dmPublic.dmScale = want.dmPublic.dmScale;
        const std::u16string wantFile = Wide(want.dmExtra.IccProfileName, MAX_PATH);
        const std::u16string gotFile = Wide(got.dmExtra.IccProfileName, MAX_PATH);
        if (!wantFile.empty()) {
            fileRows++;
            EXPECT_EQ(wantFile.substr(0, 43), u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\");
            EXPECT_EQ(gotFile.substr(0, 24), u"C:\\WINDOWS\\SYSTEM\\COLOR\\");
            EXPECT_EQ(wantFile.substr(43), gotFile.substr(24));
            std::memcpy(got.dmExtra.IccProfileName, want.dmExtra.IccProfileName, sizeof got.dmExtra.IccProfileName);
        }
        if (want.dmExtra.OptionFlags & OF_LongFeed) {
            longFeedRows++;
            EXPECT_EQ(got.dmExtra.OptionFlags & OF_LongFeed, 0u);
            got.dmExtra.OptionFlags |= OF_LongFeed;
        }

        const BYTE* a = (const BYTE*)&got;
        const BYTE* b = (const BYTE*)&want;
        for (size_t i = 0; i < sizeof got; i++) ASSERT_EQ(a[i], b[i]) << "byte " << i;
    }
    EXPECT_EQ(fileRows, 2);      // the models of families 15 and 19
    EXPECT_EQ(longFeedRows, 2);  // NT rows 3 and 40
}

}  // namespace
