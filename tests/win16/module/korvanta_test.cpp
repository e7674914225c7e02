// The KORVANTA deliverable as GDI sees it: it exports exactly the driver's
// entries by name (the export table keeps their ordinals), it loads into one
// process with KVRD, and every model of the 16-bit list plays a job through
// its exports found by name.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/modeldb16.h"
#include "platform/win16/harness16.h"
#include "platform/win16/printerdata16.h"
#include "platform/win16/spool16.h"
#include "win16/driver/entry16.h"

namespace {

// Checks the driver module from outside, through its dynamic symbol table, and from inside, by
// loading it and playing jobs through the harness. The export test compares what nm reports with
// the kExports16 table. The two job tests load the module, store the model string under the device
// name, play a job and unload the driver at the end.
std::vector<std::string> DynamicSymbols(const char* lib)
{
    std::vector<std::string> out;
    // A defined symbol prints as address, type and name, so the third field is the name.
    const std::string cmd = std::string("nm -D --defined-only ") + lib + " | awk '{print $3}' | sort -u";
    FILE* p = popen(cmd.c_str(), "r");
    char line[512];
    while (p && std::fgets(line, sizeof line, p)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        if (!s.empty()) out.push_back(s);
    }
    if (p) pclose(p);
    return out;
}

TEST(Korvanta, ExportsOnlyTheDriverEntries)
{
    std::vector<std::string> want;
    for (const EXPORT16& e : kExports16) want.push_back(e.name);
    // Vector equality depends on order, and the nm list arrives sorted, so the table's names are
    // sorted too.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(DynamicSymbols(KORVANTA_MODULE), want);
    // the ordinals of the 16-bit driver interface
    auto ordinal = [](const char* name) {
        for (const EXPORT16& e : kExports16)
            if (std::string(e.name) == name) return (int)e.ordinal;
        // No expected ordinal is negative, so a name gone from the table fails its check.
        return -1;
    };
    EXPECT_EQ(ordinal("ENABLE"), 5);
    EXPECT_EQ(ordinal("DISABLE"), 4);
    EXPECT_EQ(ordinal("CONTROL"), 3);
}

TEST(Korvanta, LoadsBesideTheRenderingDriver)
{
    // RTLD_LOCAL keeps this library's symbols from resolving references in the module loaded next;
    // RTLD_NOW makes an unresolved function fail here.
    void* kvrd = dlopen(KVRD_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(kvrd, nullptr) << dlerror();
    KVW16_DRIVER drv;
    char err[512];
    ASSERT_TRUE(KvW16LoadDriver(KORVANTA_MODULE, &drv, err, sizeof err)) << err;
    EXPECT_NE(dlsym(kvrd, "DrvEnableDriver"), nullptr);
    EXPECT_EQ(dlsym(kvrd, "ENABLE"), nullptr);
    EXPECT_EQ(drv.libMainResult, 1);
    // 17 counts the 16 characters of the name and its terminating NUL.
    ASSERT_TRUE(KvW16PrinterDataPut("Korvanta Plotter", INT_PD_PRINTER_MODEL16, REG16_SZ, "Korvanta Plotter", 17));
    KVW16_JOB job = {};
    job.device = "Korvanta Plotter";
    job.port = "LPT1:";
    job.docName = "doc";
    KVW16_PAGE page = {nullptr, 0};
    job.pages = &page;
    job.pageCount = 1;
    KVW16_RUN run;
    ASSERT_TRUE(KvW16PlayJob(&drv, &job, &run));
    EXPECT_TRUE(run.completed);
    KvW16UnloadDriver(&drv);
    dlclose(kvrd);
}

TEST(Korvanta, EveryModelPlaysAJob)
{
    // One loaded driver serves every row, so state left by one model's job is still there for the
    // next.
    KVW16_DRIVER drv;
    char err[512];
    ASSERT_TRUE(KvW16LoadDriver(KORVANTA_MODULE, &drv, err, sizeof err)) << err;
    KVW16_PAGE pages[2] = {{nullptr, 0}, {nullptr, 0}};
    for (DWORD row = 0; row < KV16_MODEL_COUNT; row++) {
        SCOPED_TRACE(row);
        const char* model = GetModelName16(row);
        ASSERT_TRUE(KvW16PrinterDataPut(model, INT_PD_PRINTER_MODEL16, REG16_SZ, model, (DWORD)strlen(model) + 1));
        // Earlier jobs stay in the count, so only the growth by one is checked.
        const LONG before = KvW16SpoolJobCount();
        KVW16_JOB job = {};
        job.device = model;
        job.port = "LPT1:";
        job.docName = "doc";
        job.pages = pages;
        job.pageCount = 2;
        KVW16_RUN run;
        ASSERT_TRUE(KvW16PlayJob(&drv, &job, &run));
        EXPECT_TRUE(run.completed);
        EXPECT_EQ(run.pages, 2u);
        EXPECT_EQ(KvW16SpoolJobCount(), before + 1);
        KVW16_JOBINFO info;
        ASSERT_TRUE(KvW16SpoolJobInfo(run.job, &info));
        EXPECT_FALSE(info.open);
        EXPECT_FALSE(info.deleted);
        // Both pages were played, yet the spooler is expected to see one page started and ended.
        EXPECT_EQ(info.pagesStarted, 1);
        EXPECT_EQ(info.pagesEnded, 1);
        DWORD type = 0;
        // The test never puts this value itself.
        EXPECT_EQ(KvW16PrinterDataGet(model, INT_PD_DEFAULT_DEVMODE16, &type, nullptr, 0), 3216) << "defaults stored";
    }
    KvW16UnloadDriver(&drv);
}

}  // namespace
