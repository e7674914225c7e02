// The rendering build's model object: no data-file check, engine memory.
#include <gtest/gtest.h>

#include <string>

#include "lib/kvmem.h"
#include "lib/ppdobj.h"
#include "platform/nt/files.h"
#include "platform/nt/memory.h"

TEST(PpdCreateRender, SkipsTheDataFileAndUsesEngineMemory)
{
    KvFilesClearLog();
    PPDDATA* ppd = PpdCreate(u"C:\\DRIVERS\\ABSENT.PPD", u"Korvanta Plotter");
    ASSERT_NE(ppd, nullptr);
    EXPECT_EQ(KvFilesOpenCount(), 0u);
    EXPECT_EQ(ppd->cjSize, 16u + 44u + 36u);
    EXPECT_EQ(std::u16string(PpdModelName(ppd)), u"Korvanta Plotter");
    EXPECT_EQ(KvMemLiveCount(KV_MEM_TAG), 1);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_GLOBAL), 0);
    PpdDelete(ppd);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);

    EXPECT_EQ(PpdCreate(u"C:\\DRIVERS\\ABSENT.PPD", u"Korvanta plotter"), nullptr);
}
