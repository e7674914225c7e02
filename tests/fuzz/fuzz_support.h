// Helpers shared by the fuzz targets: taking fixed-size values off the front
// of an input, copies of input bytes into buffers of exactly their size (so
// that a read past the end is a sanitizer report), a check that aborts with
// its reason, and the end of every input: the platform must hold nothing
// live, then it is reset for the next input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ledger.h"

// The unread rest of a fuzz input.
struct FuzzInput {
    const uint8_t* p;
    size_t n;
};

// The next byte, or 0 once the input is used up.
inline uint8_t TakeByte(FuzzInput* in)
{
    if (in->n == 0) return 0;
    in->n--;
    return *in->p++;
}

// The next little-endian 16- and 32-bit values (missing bytes read as 0).
inline uint16_t TakeWord(FuzzInput* in)
{
    uint16_t lo = TakeByte(in);
    return (uint16_t)(lo | (TakeByte(in) << 8));
}

inline uint32_t TakeDword(FuzzInput* in)
{
    uint32_t lo = TakeWord(in);
    return lo | ((uint32_t)TakeWord(in) << 16);
}

// A malloc'd copy of n bytes (at most what is left), exactly that large; its size into *pcb.
inline uint8_t* TakeExact(FuzzInput* in, size_t n, size_t* pcb)
{
    if (n > in->n) n = in->n;
    uint8_t* p = (uint8_t*)std::malloc(n ? n : 1);
    if (n) std::memcpy(p, in->p, n);
    in->p += n;
    in->n -= n;
    *pcb = n;
    return p;
}

// A malloc'd buffer of exactly cb bytes, every byte set to fill.
inline uint8_t* ExactBuffer(size_t cb, uint8_t fill)
{
    uint8_t* p = (uint8_t*)std::malloc(cb ? cb : 1);
    std::memset(p, fill, cb ? cb : 1);
    return p;
}

// Aborts (a crash for libFuzzer) when a property of the reader does not hold.
inline void FuzzCheck(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Every input ends here: aborts when a block, handle or module outlived the
// reader, then resets every platform service.
inline void FuzzEndInput()
{
    char report[4096];
    if (KvLedgerLive(report, sizeof report) > 0) {
        std::fprintf(stderr, "fuzz check failed: the platform holds live items:\n%s", report);
        std::abort();
    }
    KvLedgerResetAll();
}
