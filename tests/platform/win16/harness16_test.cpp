// The job harness against a driver table of the test's own: the order of the
// calls GDI makes, the replay of a page's drawing calls in every band clipped
// to it, the non-banding page, escapes made at once, entries the driver lacks,
// and a driver that stops a page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win16/harness16.h"
#include "platform/win16/kernel16.h"

namespace {

// Plays a small print job through KvW16PlayJob against a driver made of plain functions, then
// compares the calls that reached it with an expected list. The fake entries share g_fake: a test
// sets its switches, the entries append lines to the trace and copy the clip rectangles, and the
// test reads both back afterwards. JobFixture clears g_fake and rebuilds the job before its tests,
// so switches have to be set inside the test body, before the job is played.
struct Fake {
    BOOL banding;
    int bands;       // non-empty bands per page
    int failBandAt;  // NEXTBAND number (from 1) that fails, 0 none
    int nextBand;
    std::vector<std::string> trace;
    std::vector<RECT16> outputClips;
};
Fake g_fake;

constexpr UINT16 kDeviceSize = 64;

INT16 FakeLibMain(HINSTANCE16, UINT16, UINT16, const char*)
{
    g_fake.trace.push_back("LibMain");
    return 1;
}

INT16 FakeEnable(void* info, UINT16 style, const char*, const char*, void*)
{
    g_fake.trace.push_back("ENABLE " + std::to_string(style));
    // The inquiry only fills a GDIINFO16, and its dpDEVICEsize tells the caller how large a block
    // the later enabling call needs. The trace shows that order as ENABLE 1, then ENABLE 0.
    if (style == ENABLE_STYLE_INQUIRE) {
        GDIINFO16* gi = (GDIINFO16*)info;
        gi->dpDEVICEsize = kDeviceSize;
        gi->dpHorzRes = 1000;
        gi->dpVertRes = 700;
        gi->dpRaster = g_fake.banding ? RC_BANDING : 0;
        return sizeof(GDIINFO16);
    }
    std::memset(info, 0x11, kDeviceSize);  // the whole block is ours
    return kDeviceSize;
}

void FakeDisable(void*) { g_fake.trace.push_back("DISABLE"); }

INT16 FakeControl(void*, INT16 escape, void*, void* out)
{
    g_fake.trace.push_back("CONTROL " + std::to_string(escape));
    if (escape == NEXTBAND) {
        RECT16* r = (RECT16*)out;
        // Band n covers rows (n - 1) * 300 to n * 300, so band 2 is 300 to 600. The call after the
        // last band answers an empty rectangle, which ends the page, and restarts the count for a
        // following page.
        int n = ++g_fake.nextBand;
        // A failed call leaves the rectangle unwritten and the counter where it stands; SetUp
        // clears it for the next test.
        if (g_fake.failBandAt && n == g_fake.failBandAt) return 0;
        if (n > g_fake.bands) {
            *r = {0, 0, 0, 0};
            g_fake.nextBand = 0;
        } else {
            *r = {0, (INT16)((n - 1) * 300), 1000, (INT16)(n * 300)};
        }
    }
    return escape == STARTDOC ? 7 : 1;
}

DWORD FakeRealize(void*, INT16 kind, void* in, void* out, TEXTXFORM16*)
{
    g_fake.trace.push_back("REALIZE " + std::to_string(kind) + (out ? " out" : ""));
    // A negative kind releases an object, so there is nothing to measure or copy.
    if (kind < 0) return 1;
    // Without an output block the call only reports the size, 8 bytes; the caller then calls again
    // with a block of that size.
    if (out) std::memcpy(out, in, 4);
    return 8;
}

INT16 FakeOutput(void*, INT16 style, INT16 count, POINT16*, void* pen, void*, DRAWMODE16* dm, RECT16* clip)
{
    // A pen shows in the trace only if the item had one, which tells the two OUTPUT items of the
    // fixture apart. The text colour 0x123 prints as 291.
    g_fake.trace.push_back("OUTPUT " + std::to_string(style) + " " + std::to_string(count) + (pen ? " pen" : "") + " " +
                           std::to_string(dm->TextColor));
    // The draw mode and the clip are read without a null check, so the harness has to pass both on
    // every OUTPUT call.
    g_fake.outputClips.push_back(*clip);
    return 1;
}

KVW16_DRIVER FakeDriver(bool withOutput)
{
    // Entries not assigned below stay null, which is how the harness sees that a driver lacks
    // them.
    KVW16_DRIVER d = {};
    d.LibMain = FakeLibMain;
    d.Enable = FakeEnable;
    d.Disable = FakeDisable;
    d.Control = FakeControl;
    d.RealizeObject = FakeRealize;
    d.Output = withOutput ? FakeOutput : nullptr;
    return d;
}

std::vector<std::string> Trace() { return g_fake.trace; }

// One page with three items: a polyline with a pen, an escape, and the same polyline clipped and
// without a pen. The job points into the fixture's own members, so it is valid only while the
// fixture lives.
struct JobFixture : testing::Test {
    POINT16 pts[2] = {{10, 10}, {900, 650}};
    LOGPEN16 pen = {PS_SOLID, {1, 0}, 0x0000FF, 0};
    KVW16_ITEM items[3] = {};
    KVW16_PAGE page = {items, 3};
    KVW16_JOB job = {};
    void SetUp() override
    {
        g_fake = Fake{};
        items[0].kind = KVW16_ITEM_OUTPUT;
        items[0].style = OS_POLYLINE;
        items[0].points = pts;
        items[0].count = 2;
        items[0].pen = 0;
        items[0].brush = -1;
        items[0].textColor = 0x123;
        items[1].kind = KVW16_ITEM_ESCAPE;
        items[1].escape = SETCOPYCOUNT;
        // Copied once items[0] is complete; the lines below change just the clip and the pen.
        items[2] = items[0];
        items[2].hasClip = TRUE;
        items[2].clip = {0, 0, 500, 400};
        items[2].pen = -1;
        job.device = "Korvanta Plotter";
        job.port = "LPT1:";
        job.docName = "doc";
        job.pens = &pen;
        job.penCount = 1;
        job.pages = &page;
        job.pageCount = 1;
    }
};

TEST_F(JobFixture, BandingPageIsReplayedInEveryBandClippedToIt)
{
    g_fake.banding = TRUE;
    g_fake.bands = 3;
    KVW16_DRIVER drv = FakeDriver(true);
    ASSERT_TRUE(KvW16AttachDriver(&drv));
    KVW16_RUN run;
    ASSERT_TRUE(KvW16PlayJob(&drv, &job, &run));
    EXPECT_TRUE(run.completed);
    EXPECT_EQ(run.bands, 3u);
    EXPECT_EQ(run.startDocResult, 7);
    // The escape stands second in the page but is sent once, before the first band, while the
    // OUTPUT items are replayed per band. Four CONTROL 3 calls serve three bands, because the
    // fourth gets the empty rectangle.
    const std::vector<std::string> want = {"LibMain",
                                           "ENABLE 1",
                                           "ENABLE 0",
                                           "REALIZE 1",
                                           "REALIZE 1 out",
                                           "CONTROL 9",
                                           "CONTROL 10",
                                           "CONTROL 17",
                                           "CONTROL 3",
                                           "OUTPUT 18 2 pen 291",
                                           "OUTPUT 18 2 291",
                                           "CONTROL 3",
                                           "OUTPUT 18 2 pen 291",
                                           "OUTPUT 18 2 291",
                                           "CONTROL 3",
                                           "OUTPUT 18 2 pen 291",
                                           "CONTROL 3",
                                           "CONTROL 11",
                                           "REALIZE -1",
                                           "DISABLE"};
    EXPECT_EQ(Trace(), want);
    // band 1 (0-300), band 2 (300-600) for both calls; band 3 (600-900) only for the unclipped one
    ASSERT_EQ(g_fake.outputClips.size(), 5u);
    // Clips are stored in call order: 0 and 1 belong to band 1, 2 and 3 to band 2, and 4 to band
    // 3.
    EXPECT_EQ(g_fake.outputClips[1].bottom, 300);
    EXPECT_EQ(g_fake.outputClips[1].right, 500);
    // Rows 300 to 600 of the band meet rows 0 to 400 of the item's clip, leaving 300 to 400.
    EXPECT_EQ(g_fake.outputClips[3].top, 300);
    EXPECT_EQ(g_fake.outputClips[3].bottom, 400);
    EXPECT_EQ(g_fake.outputClips[4].top, 600);
    EXPECT_EQ(g_fake.outputClips[4].bottom, 900);
    KvW16UnloadDriver(&drv);
}

TEST_F(JobFixture, PageWithoutBandingEndsWithNewFrame)
{
    KVW16_DRIVER drv = FakeDriver(true);
    ASSERT_TRUE(KvW16AttachDriver(&drv));
    KVW16_RUN run;
    ASSERT_TRUE(KvW16PlayJob(&drv, &job, &run));
    EXPECT_EQ(run.pages, 1u);
    const std::vector<std::string> t = Trace();
    // SetUp left banding off, so the driver reports no RC_BANDING; the tail holds a single pass of
    // drawing calls and CONTROL 1 in place of the band requests.
    const std::vector<std::string> tail(t.end() - 6, t.end());
    const std::vector<std::string> want = {"OUTPUT 18 2 pen 291", "OUTPUT 18 2 291", "CONTROL 1",
                                           "CONTROL 11",          "REALIZE -1",      "DISABLE"};
    EXPECT_EQ(tail, want);
    EXPECT_EQ(g_fake.outputClips[0].right, 1000) << "the page is the clip";
    KvW16UnloadDriver(&drv);
}

TEST_F(JobFixture, MissingEntriesAreSkippedAndLogged)
{
    KVW16_DRIVER drv = FakeDriver(false);
    drv.RealizeObject = nullptr;
    ASSERT_TRUE(KvW16AttachDriver(&drv));
    KVW16_RUN run;
    ASSERT_TRUE(KvW16PlayJob(&drv, &job, &run));
    EXPECT_TRUE(run.completed);
    // The total leaves no room for a second realizing call or a release: once the realization is
    // skipped, there is no object to fill or delete.
    EXPECT_EQ(run.skipped, 3u);  // one realization, two OUTPUT calls
    ULONG outputs = 0;
    for (ULONG i = 0; i < run.callCount; i++) {
        if (std::string(run.calls[i].entry) == KV_W16_EXPORT_OUTPUT) {
            EXPECT_TRUE(run.calls[i].skipped);
            outputs++;
        }
    }
    EXPECT_EQ(outputs, 2u);
    KvW16UnloadDriver(&drv);
}

TEST_F(JobFixture, AStoppedPageAbortsTheDocument)
{
    g_fake.banding = TRUE;
    g_fake.bands = 3;
    g_fake.failBandAt = 2;
    KVW16_DRIVER drv = FakeDriver(true);
    ASSERT_TRUE(KvW16AttachDriver(&drv));
    KVW16_RUN run;
    // Playing still returns true when the driver stops the page; only run.completed and the page
    // count tell of it.
    ASSERT_TRUE(KvW16PlayJob(&drv, &job, &run));
    EXPECT_FALSE(run.completed);
    EXPECT_EQ(run.pages, 0u);
    const std::vector<std::string> t = Trace();
    const std::vector<std::string> tail(t.end() - 4, t.end());
    // The failed band request is followed by CONTROL 2 where a finished document has CONTROL 11,
    // and the pen and the device are still released.
    const std::vector<std::string> want = {"CONTROL 3", "CONTROL 2", "REALIZE -1", "DISABLE"};
    EXPECT_EQ(tail, want);
    KvW16UnloadDriver(&drv);
}

TEST(Harness16, LoadingAModuleWithoutEnableFails)
{
    KVW16_DRIVER drv;
    char err[256];
    EXPECT_FALSE(KvW16LoadDriver("/nonexistent/KORVANTA.so", &drv, err, sizeof err));
    // A failed load has to leave a message, so the first character of the buffer is no terminator.
    EXPECT_NE(err[0], 0);
}

}  // namespace
