// Engine semaphores and critical sections: recursion, exclusion, the ledger and the creation switch.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ledger.h"
#include "platform/nt/sync.h"

namespace {

// Proves exclusion with a second thread that blocks on a lock held by the test and sets a flag
// once it gets in. This pause gives that thread time to reach the lock before the flag is read.
// Too short a pause could hide a broken lock but cannot fail a working one, as the flag stays
// false while the lock is held.
constexpr auto kSettle = std::chrono::milliseconds(50);

TEST(Semaphore, RecursiveAndExcludesOtherThreadsUntilFullyReleased)
{
    HSEMAPHORE h = EngCreateSemaphore();
    ASSERT_NE(h, nullptr);
    EngAcquireSemaphore(h);
    EngAcquireSemaphore(h);
    EXPECT_EQ(KvSemDepth(h), 2);

    std::atomic<bool> got{false};
    std::thread other([&] {
        EngAcquireSemaphore(h);
        got = true;
        EngReleaseSemaphore(h);
    });
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(got);
    // This brings the depth from 2 to 1, so the other thread must still be kept out.
    EngReleaseSemaphore(h);
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(got);
    EngReleaseSemaphore(h);
    other.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(KvSemDepth(h), 0);
    EngDeleteSemaphore(h);
    // A deleted semaphore answers -1, which differs from the 0 of a live one that is free.
    EXPECT_EQ(KvSemDepth(h), -1);
}

TEST(Semaphore, CreationFailsWhileSwitchedAndLedgerSeesLiveOnes)
{
    KvSemFailCreate(TRUE);
    EXPECT_EQ(EngCreateSemaphore(), nullptr);
    EXPECT_EQ(KvSemLiveCount(), 0);
    KvSemFailCreate(FALSE);
    HSEMAPHORE h = EngCreateSemaphore();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(KvLedgerLive(nullptr, 0), 1);
    EngDeleteSemaphore(h);
    EXPECT_EQ(KvLedgerLive(nullptr, 0), 0);
}

TEST(CriticalSection, RecursiveAndCountedUntilDeleted)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EXPECT_EQ(KvCritSecLiveCount(), 1);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_EQ(cs.RecursionCount, 2);
    std::atomic<bool> got{false};
    std::thread other([&] {
        EnterCriticalSection(&cs);
        got = true;
        LeaveCriticalSection(&cs);
    });
    LeaveCriticalSection(&cs);
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(got);
    LeaveCriticalSection(&cs);
    // The join has to come before the deletion, since the other thread is using the section until
    // it ends.
    other.join();
    EXPECT_TRUE(got);
    DeleteCriticalSection(&cs);
    EXPECT_EQ(KvCritSecLiveCount(), 0);
}

TEST(SyncDeathTest, ReleasingWhatIsNotHeldStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HSEMAPHORE h = EngCreateSemaphore();
    // The failing release runs in a child process, so the semaphore here is untouched and can
    // still be deleted below.
    EXPECT_DEATH(EngReleaseSemaphore(h), "not held");
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EXPECT_DEATH(LeaveCriticalSection(&cs), "not held");
    DeleteCriticalSection(&cs);
    EngDeleteSemaphore(h);
}

}  // namespace
