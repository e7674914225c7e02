// Print setting files and ICC profiles for kvprint's jobs, written into a
// test's folder for --install: family 19's file with a plot-mode block, an
// embedded profile and a monochrome tone table for ink 0 at qualities 0-2,
// family 15's file with a print-mode block and an embedded profile at its
// qualities, and a plain profile. The profiles are Little CMS's, each giving
// one device colour for every Lab value.
#pragma once
#include <fstream>
#include <string>
#include <vector>

#include "tests/lib/solvane_fixture.h"
#include "tests/render/raster/back_iccfixture.h"

namespace printset {

// The device colour of the fixtures' profiles unless a test asks for another: magenta alone.
constexpr uint16_t kMagenta[3] = {65535, 0, 65535};

inline std::vector<BYTE> Profile(const uint16_t rgb[3])
{
    IccProfilePlan s;
    s.tags[0].grid = ConstantGrid(rgb[0], rgb[1], rgb[2]);
    std::vector<uint8_t> p = MakeIccProfile(s);
    return std::vector<BYTE>(p.begin(), p.end());
}

// Writes the bytes into dir under the name; the options that install it
// and, when profile is set, choose it as the job's profile.
inline std::string Install(const std::string& dir, const std::string& name, const std::vector<BYTE>& bytes,
                           bool profile = true)
{
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return "--install '" + path + "' " + (profile ? "--set profile=" + name + " " : std::string());
}

// Family 19: ink 0 at qualities 0-2 with a plot-mode block (passes 2, 4, 8,
// unidirectional, FINE, 5; monochrome: bidirectional, MONO, 7), the profile
// and a tone table that inks every grey darker than tone (none with tone 0).
inline std::vector<BYTE> Wz3(const uint16_t rgb[3] = kMagenta, int tone = 128)
{
    BYTE table[256];
    for (int i = 0; i < 256; i++) table[i] = (BYTE)(tone > 0 && i >= 256 - tone ? 255 : 0);
    SolvaneWz3Ink ink;
    ink.name = "Test Ink";
    for (int q = 0; q < 3; q++) {
        ink.q[q].plotColour = PlotModeBlock({2, 4, 8}, 1, "FINE", 5);
        ink.q[q].plotMono = PlotModeBlock({2, 4, 8}, 0, "MONO", 7);
        ink.q[q].icc = Profile(rgb);
        ink.q[q].tone = ToneTableWords(table);
    }
    return SolvaneWz3Bytes({ink});
}

// The binary part of the family-15 fixture: 24 bytes, 0xB0 + i (bytes 22 and 23 are 0xC6, 0xC7).
inline std::vector<BYTE> TbuBinary()
{
    std::vector<BYTE> b(24);
    for (int i = 0; i < 24; i++) b[i] = (BYTE)(0xB0 + i);
    return b;
}

// The text part of the family-15 fixture's blocks.
inline std::string TbuText()
{
    return "@PJL SET RESOLUTION=600\r\n@PJL SET MODE=TEST\r\n@PJL PRINTMODE FORMAT:BINARY SIZE= 24\r\n";
}

// Family 15: qualities 1-3, each with the print-mode block and the profile.
inline std::vector<BYTE> Tbu(const uint16_t rgb[3] = kMagenta)
{
    std::vector<SolvaneQualityData> q(3);
    for (SolvaneQualityData& d : q) {
        d.block = PrintModeBlock(TbuText(), TbuBinary());
        d.icc = Profile(rgb);
    }
    return SolvaneTbuBytes(q);
}

}  // namespace printset
