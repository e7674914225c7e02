// Last error is kept per thread and shared by the engine and user-mode calls.
#include <gtest/gtest.h>

#include <thread>

#include "platform/nt/lasterror.h"

TEST(LastError, EngineAndUserCallsShareOneValuePerThread)
{
    EngSetLastError(87);
    EXPECT_EQ(GetLastError(), 87u);
    SetLastError(122);
    EXPECT_EQ(EngGetLastError(), 122u);
    DWORD seen = 1;
    std::thread other([&] { seen = GetLastError(); });
    other.join();
    EXPECT_EQ(seen, 0u);
}
