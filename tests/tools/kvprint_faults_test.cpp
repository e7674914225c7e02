// Whole jobs played in this program through the rendering driver, as kvprint
// plays them, while the platform fails one allocation or one spooler write:
// an entry that lost drawing says so (no silent TRUE), the stream is what the
// driver wrote up to the fault, and nothing is left live.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ledger.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"
#include "platform/nt/spooler.h"
#include "tools/kvprint/kvprint.h"

namespace {

// A job that allocates on many paths: styled and wide strokes, fills of every
// brush kind, a clip, a second page and pass-through bytes.
const char kJob[] = "pen 0 0 0\n"
                    "style custom 8 4 2 4\n"
                    "move 10 10\nline 300 10 300 200\nstroke\n"
                    "style dash\npen 255 0 0 3\n"
                    "move 20 20\nbezier 60 0 120 90 200 40\nstroke\n"
                    "brush solid 0 0 255\nrect 40 40 140 120\nfill\n"
                    "brush hatch 3 0 0 0\nclip rect 0 0 200 200\nrect 50 50 250 150\nstrokefill winding\n"
                    "clip none\npage\n"
                    "style solid\npen 0 0 0\nmove 5 5\nline 100 100\nstroke\n"
                    "passthrough ;end\\x0A\n";

// What one play of the job did.
struct Play {
    BOOL ok = TRUE;      // every step answered TRUE
    BOOL endDoc = TRUE;  // DrvEndDoc's answer
    DWORD endDocError = 0;
    std::string stream;
    std::string failure;
    LONG allocations = 0;  // made from the armed point on
    ULONG writes = 0;      // spooler writes of the job
};

class KvprintFaults : public testing::Test {
protected:
    void SetUp() override
    {
        image = dlopen(KVRD_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(image, nullptr) << dlerror();
        pfnEnable = (PFN_DrvEnableDriver)dlsym(image, "DrvEnableDriver");
        ASSERT_NE(pfnEnable, nullptr);
        // The driver's one semaphore lives as long as the module: made here, it is part of the baseline.
        KVENG_DEVICE dev;
        KvEngDeviceInit(&dev);
        ASSERT_TRUE(KvEngEnableDriver(&dev, pfnEnable));
        KvEngDeviceFree(&dev);
        char report[512];
        baseline = KvLedgerLive(report, sizeof report);
        char tmpl[] = "/tmp/kvprint_faults.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::ofstream(dir + "/job.txt") << kJob;
        std::string err;
        ASSERT_TRUE(ReadJobFile((dir + "/job.txt").c_str(), &cmds, &err)) << err;
    }
    void TearDown() override
    {
        if (image) dlclose(image);
        KvLedgerResetAll();  // the semaphore went with the module
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Installs the printer, arms the fault (after the installation), plays the job and removes everything.
    Play Run(const std::u16string& model, void (*arm)(LONG), LONG n)
    {
        Play p;
        KvSpoolerReset();  // no printer from the play before
        HANDLE hPrinter = nullptr;
        std::string err;
        if (!InstallPrinter(model, &hPrinter, &err)) {
            ADD_FAILURE() << err;
            p.ok = FALSE;
            RemoveSandbox();
            return p;
        }
        if (arm) arm(n);
        LONG before = KvMemAllocationCount();
        KVENG_DEVICE dev;
        KvEngDeviceInit(&dev);
        KvSpoolerBindDevice((HDEV)&dev, model.c_str());
        BOOL ok = KvEngEnableDriver(&dev, pfnEnable) &&
                  KvEngEnablePDEV(&dev, nullptr, (LPWSTR)model.c_str(), hPrinter) && KvEngCompletePDEV(&dev) &&
                  KvEngEnableSurface(&dev) && KvEngStartDoc(&dev, (LPWSTR)u"job", 1) && KvEngStartPage(&dev);
        if (ok && !PlayJob(&dev, cmds, &p.failure)) ok = FALSE;
        if (ok && !KvEngEndPage(&dev)) ok = FALSE;
        if (ok) {
            EngSetLastError(0);
            p.endDoc = KvEngEndDoc(&dev, 0);
            p.endDocError = EngGetLastError();
            ok = p.endDoc;
        }
        p.ok = ok;
        p.writes = KvSpoolerWriteCount(model.c_str());
        if (dev.hsurf) KvEngDisableSurface(&dev);
        if (dev.dhpdev) KvEngDisablePDEV(&dev);
        KvEngDeviceFree(&dev);
        p.allocations = KvMemAllocationCount() - before;
        LONG cb = KvSpoolerSinkGet(model.c_str(), nullptr, 0);
        if (cb > 0) {
            p.stream.resize((size_t)cb);
            KvSpoolerSinkGet(model.c_str(), p.stream.data(), p.stream.size());
        }
        ClosePrinter(hPrinter);
        RemoveSandbox();
        KvMemFailAllocation(0);
        KvSpoolerFailWriteAt(0);
        char report[512];
        EXPECT_EQ(KvLedgerLive(report, sizeof report), baseline) << report;
        return p;
    }

    void* image = nullptr;
    long baseline = 0;  // live items of the loaded driver alone
    PFN_DrvEnableDriver pfnEnable = nullptr;
    std::string dir;
    std::vector<JobCommand> cmds;
};

void ArmWrite(LONG n) { KvSpoolerFailWriteAt((ULONG)n); }

// One model of each command form.
const char16_t* const kModels[] = {u"Korvanta Plotter", u"Korvanta YB2585/4310(BINARY)",
                                   u"Korvanta HV2962/1920(HP-GL/2)"};

TEST_F(KvprintFaults, EveryFailingAllocationOfAWholeJobIsReported)
{
    for (const char16_t* model : kModels) {
        SCOPED_TRACE(Narrow(model));
        Play full = Run(model, nullptr, 0);
        ASSERT_TRUE(full.ok) << full.failure;
        ASSERT_FALSE(full.stream.empty());
        LONG made = full.allocations;
        ASSERT_GT(made, 5);
        LONG reported = 0;
        for (LONG n = 1; n <= made; n++) {
            SCOPED_TRACE(testing::Message() << "allocation " << n);
            Play p = Run(model, KvMemFailAllocation, n);
            // Drawing lost without a FALSE anywhere is a failure reported as success.
            if (p.stream != full.stream) {
                EXPECT_FALSE(p.ok) << "stream differs, every entry answered TRUE";
            }
            if (!p.ok) reported++;
        }
        EXPECT_GT(reported, 0);
    }
}

TEST_F(KvprintFaults, AFailedWriteEndsTheJobWithFalseAndAPrefix)
{
    for (const char16_t* model : kModels) {
        SCOPED_TRACE(Narrow(model));
        Play full = Run(model, nullptr, 0);
        ASSERT_TRUE(full.ok) << full.failure;
        EXPECT_TRUE(full.endDoc);
        // Each write of the job failing, the last (DrvEndDoc's flush) included.
        ULONG writes = full.writes;
        ASSERT_GE(writes, 1u);
        for (ULONG n = 1; n <= writes; n++) {
            SCOPED_TRACE(testing::Message() << "write " << n << " of " << writes);
            Play p = Run(model, ArmWrite, (LONG)n);
            EXPECT_FALSE(p.ok);
            EXPECT_EQ(full.stream.compare(0, p.stream.size(), p.stream), 0) << "not a prefix";
            EXPECT_LT(p.stream.size(), full.stream.size());
            if (n == writes) {
                // The last write is the flush of DrvEndDoc: everything before it played.
                EXPECT_FALSE(p.endDoc);
                EXPECT_EQ(p.endDocError, (DWORD)ERROR_WRITE_FAULT);
            }
        }
    }
}

}  // namespace
