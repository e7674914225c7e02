// Test fixture of the shared raster back end: a context record over buffers
// of the sizes the raster set-up gives, whose writer captures the job, and
// the row generators and bit helpers of the encoder, rotation and diffusion
// tests. Built into both test programs (the driver's raster library and the
// back end's own build).
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "render/raster/rasterctx.h"

struct BackJob {
    RASTERCTX ctx;
    std::string out;            // every byte written
    std::vector<ULONG> writes;  // the size of each write
    std::vector<BYTE> rowBuffer;
    std::vector<BYTE> compressBuffer;
    std::vector<ULONG> mmrLine[2];
    std::vector<SHORT> errorLine[RASTER_PLANES_MAX];
    LONG cRowsSent, cBlankRows, lRandSeed, cRandSteps, cMmrBits;
    ULONG* pMmrReference;
    ULONG* pMmrCoding;
    BYTE jMmrPending;

    BackJob() = default;
    BackJob(const BackJob&) = delete;  // the context points into the job
    BackJob& operator=(const BackJob&) = delete;
};

struct BackSettings {
    LONG cx = 64;
    LONG cy = 16;
    WORD compression = 3;
    WORD family = 4;
    ULONG flags = 0;  // RCF_*
    WORD uses = 1;
    WORD dithering = 3;
    WORD method = 1;  // monochrome
};

// Fills the job's context and takes its buffers: row buffer, compression
// buffer and Group 4 lines, error lines (cPlanes of them); generator seed and
// counter 1, as after the raster set-up.
void SetUpBackJob(BackJob* job, const BackSettings& s);
// Forgets what was written.
void ClearOutput(BackJob* job);

// Bytes of a row of cx pixels.
inline LONG RowBytes(LONG cx) { return (cx + 7) / 8; }
// Pixel x of a packed row, 1 = set.
inline int GetBit(const BYTE* row, LONG x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void SetBit(BYTE* row, LONG x, int v)
{
    if (v)
        row[x >> 3] |= (BYTE)(0x80 >> (x & 7));
    else
        row[x >> 3] &= (BYTE) ~(0x80 >> (x & 7));
}
// The bytes as a string of '0' and '1', most significant bit first.
std::string BitString(const std::string& bytes);
// Hex text of bytes, "FE 41 00 42".
std::string Hex(const std::string& bytes);
std::string Hex(const BYTE* pb, size_t cb);
// Bytes from hex text.
std::string FromHex(const char* hex);

// Kinds of random rows.
enum RowKind { ROW_RUNS, ROW_NOISE, ROW_MIXED, ROW_KINDS };
// A random row of cx pixels: long runs, noise, or runs with noisy stretches;
// the padding bits behind pixel cx are random too when bRandomPadding.
std::vector<BYTE> RandomRow(std::mt19937& rng, LONG cx, RowKind kind, bool bRandomPadding);
// The row with its padding bits (behind pixel cx) cleared.
std::vector<BYTE> ClearPadding(std::vector<BYTE> row, LONG cx);
