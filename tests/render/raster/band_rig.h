// A small band for the stroke and area painter tests: one byte plane, bit
// planes or a colour band, with guard bytes around it that must stay intact.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "render/raster/bandfill.h"

#define RIG_GUARD 64  // guard bytes on each side of a plane
#define RIG_GUARD_BYTE 0xA5

struct BandRig {
    BANDTARGET t;
    std::vector<BYTE> mem[BAND_PLANES_MAX];
    std::vector<ULONG> rgb;
    BYTE matrix[BAND_MATRIX_SIZE][BAND_MATRIX_SIZE];
};

// Byte planes (bytePlanes) or bit planes of cx x cy, cleared to white (no ink).
inline void RigPlanes(BandRig* r, LONG cx, LONG cy, SHORT planes, bool bytePlanes)
{
    std::memset(&r->t, 0, sizeof r->t);
    r->t.cx = cx, r->t.cy = cy, r->t.cPlanes = planes, r->t.bBytePlanes = bytePlanes;
    r->t.cjRow = bytePlanes ? cx : (cx + 7) / 8;
    for (SHORT p = 0; p < planes; p++) {
        r->mem[p].assign(RIG_GUARD * 2 + (size_t)r->t.cjRow * cy, RIG_GUARD_BYTE);
        std::memset(r->mem[p].data() + RIG_GUARD, bytePlanes ? BAND_WHITE : 0, (size_t)r->t.cjRow * cy);
        r->t.pjPlane[p] = r->mem[p].data() + RIG_GUARD;
    }
    for (int i = 0; i < BAND_MATRIX_SIZE; i++)
        for (int j = 0; j < BAND_MATRIX_SIZE; j++) r->matrix[i][j] = (BYTE)(1 + ((i * 16 + j) * 251) % 254);
    r->t.pMatrix = r->matrix;
    r->t.bNoZeroThreshold = TRUE;
}

inline void RigRgb(BandRig* r, LONG cx, LONG cy)
{
    std::memset(&r->t, 0, sizeof r->t);
    r->t.cx = cx, r->t.cy = cy, r->t.cjRow = cx;
    r->rgb.assign(RIG_GUARD * 2 + (size_t)cx * cy, 0xA5A5A5A5u);
    for (size_t i = 0; i < (size_t)cx * cy; i++) r->rgb[RIG_GUARD + i] = 0x00FFFFFFu;
    r->t.pulRgb = r->rgb.data() + RIG_GUARD;
    for (int i = 0; i < BAND_MATRIX_SIZE; i++)
        for (int j = 0; j < BAND_MATRIX_SIZE; j++) r->matrix[i][j] = 128;
    r->t.pMatrix = r->matrix;
}

// TRUE when plane p's pixel (x, y) carries ink.
inline bool RigInk(const BandRig* r, LONG x, LONG y, SHORT p = 0)
{
    const BYTE* row = r->t.pjPlane[p] + (size_t)y * r->t.cjRow;
    if (r->t.bBytePlanes) return row[x] != BAND_WHITE;
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

inline bool RigGuardsIntact(const BandRig* r)
{
    for (SHORT p = 0; p < r->t.cPlanes; p++) {
        const std::vector<BYTE>& m = r->mem[p];
        for (size_t i = 0; i < RIG_GUARD; i++)
            if (m[i] != RIG_GUARD_BYTE || m[m.size() - 1 - i] != RIG_GUARD_BYTE) return false;
    }
    if (!r->rgb.empty())
        for (size_t i = 0; i < RIG_GUARD; i++)
            if (r->rgb[i] != 0xA5A5A5A5u || r->rgb[r->rgb.size() - 1 - i] != 0xA5A5A5A5u) return false;
    return true;
}

// Row y's inked columns as "a-b c-d" runs ("" when none).
inline std::string RigRow(const BandRig* r, LONG y)
{
    std::string s;
    for (LONG x = 0; x < r->t.cx; x++) {
        if (!RigInk(r, x, y)) continue;
        LONG e = x;
        while (e + 1 < r->t.cx && RigInk(r, e + 1, y)) e++;
        if (!s.empty()) s += ' ';
        s += std::to_string(x);
        if (e != x) s += '-' + std::to_string(e);
        x = e;
    }
    return s;
}
