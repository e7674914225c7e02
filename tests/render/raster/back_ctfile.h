// Colour table files for the colour table tests, written from the file's
// layout: the maker and model words, the parameter block at 256 (big-endian
// words) and the 49 x 8 x 8 x 4 grid at 320, filled from a function of the
// cell so that every cell a test reads is known.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "render/raster/colortable.h"

struct CtParams {
    uint16_t P0 = 256;  // black curve exponent 1.0 at BlackIntensity 50
    uint16_t blackPrint = 128;
    uint16_t m = 256;  // weights x m / 256
    uint16_t wC = 64, wM = 32, wY = 16;
    uint16_t boostPeak = 200;
    uint16_t boostDiv = 100;
};

typedef std::function<uint8_t(int h, int v, int s, int i)> CtGrid;

// An analytic grid: every ink of every cell differs, the grey axis included.
inline uint8_t AnalyticCell(int h, int v, int s, int i)
{
    return (uint8_t)((7 * h + 31 * v + 13 * s + 50 * i + 200) & 255);
}

inline void PutBE16(std::vector<uint8_t>& f, size_t at, uint16_t v)
{
    f[at] = (uint8_t)(v >> 8);
    f[at + 1] = (uint8_t)v;
}

// The file of cb bytes (at least the header; the grid is cut at cb).
inline std::vector<uint8_t> MakeCtFile(const CtParams& p = CtParams(), const CtGrid& grid = AnalyticCell,
                                       size_t cb = CT_FILE_BYTES)
{
    std::vector<uint8_t> f(cb > CT_FILE_BYTES ? cb : CT_FILE_BYTES, 0);
    const char maker[] = "KORVANTA", model[] = "TEST TABLE";
    for (size_t i = 0; maker[i]; i++) f[i] = (uint8_t)maker[i];
    for (size_t i = 0; model[i]; i++) f[16 + i] = (uint8_t)model[i];
    PutBE16(f, CT_P0_AT, p.P0);
    PutBE16(f, CT_BLACKPRINT_AT, p.blackPrint);
    PutBE16(f, CT_WEIGHT_M_AT, p.m);
    PutBE16(f, CT_WEIGHT_C_AT, p.wC);
    PutBE16(f, CT_WEIGHT_C_AT + 2, p.wM);
    PutBE16(f, CT_WEIGHT_C_AT + 4, p.wY);
    PutBE16(f, CT_BOOST_PEAK_AT, p.boostPeak);
    PutBE16(f, CT_BOOST_DIV_AT, p.boostDiv);
    for (int h = 0; h < 49; h++)
        for (int v = 0; v < 8; v++)
            for (int s = 0; s < 8; s++)
                for (int i = 0; i < 4; i++) f[CT_GRID_AT + 256 * h + 32 * v + 4 * s + i] = grid(h, v, s, i);
    // Bytes past the grid (a longer file) are noise the builders never read.
    for (size_t i = CT_FILE_BYTES; i < f.size(); i++) f[i] = (uint8_t)(i * 37 + 11);
    f.resize(cb);
    return f;
}

// The file as a reader keeps it: its first 12,864 bytes and 64 zeroed bytes behind them.
inline std::vector<uint8_t> ReaderCopy(const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> copy(CT_FILE_BYTES + CT_FILE_PAD, 0);
    for (size_t i = 0; i < CT_FILE_BYTES && i < file.size(); i++) copy[i] = file[i];
    return copy;
}
