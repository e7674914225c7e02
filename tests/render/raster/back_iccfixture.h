// ICC printer profiles for the ICC tests, written by Little CMS: v2 'prtr'
// profiles (Lab to RGB) whose B2A0, B2A1 and B2A2 tags are lut16 tables of
// tabulated input and output curves around a 3-input, 3-output grid, or a
// v4 profile whose tags are written as 'mBA '. Grid contents are functions
// of the node's inputs, each 0..65535.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

typedef std::function<void(const uint16_t in[3], uint16_t out[3])> IccGridFn;

struct IccTagPlan {
    IccGridFn grid;        // empty: no tag
    int points = 17;       // grid points per input
    int inEntries = 512;   // entries of each input table (identity curves)
    int outEntries = 512;  // entries of each output table (identity curves)
};

struct IccProfilePlan {
    double version = 2.1;
    uint32_t intent = 0;  // header rendering intent
    IccTagPlan tags[3];   // B2A0, B2A1, B2A2; written in that order
};

// The profile's bytes; empty when Little CMS refused to write it.
std::vector<uint8_t> MakeIccProfile(const IccProfilePlan& plan);
// A grid that gives one device colour for every Lab value.
IccGridFn ConstantGrid(uint16_t r, uint16_t g, uint16_t b);
// The affine, asymmetric grid: out0 = L, out1 = a / 2 + L / 4, out2 = 65535 - b.
IccGridFn AffineGrid();
// Where the data of the profile's tag with the signature ends (offset + size of its entry); 0 when absent.
uint32_t IccTagEnd(const std::vector<uint8_t>& profile, const char sig[4]);
// Offset of the tag entry with the signature in the tag table; 0 when absent.
uint32_t IccTagEntryAt(const std::vector<uint8_t>& profile, const char sig[4]);
// Writes a big-endian word into the profile.
void IccPutBe32(std::vector<uint8_t>& profile, uint32_t at, uint32_t v);
