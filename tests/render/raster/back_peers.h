// Independent decoders for the raster round trips, run as programs on files
// in a scratch folder: python3-pil (PackBits, PCX), Ghostscript
// (RunLengthDecode, CCITTFaxDecode), netpbm's pcxtoppm and libtiff's tiffcp.
// A test whose peer is missing skips.
#pragma once
#include <string>
#include <vector>

// The Python interpreter that has PIL, or "" when none has.
const std::string& PilPython();
bool GsPresent();
bool PcxToPpmPresent();
bool TiffcpPresent();

// A scratch folder made for one test and removed with everything in it.
struct PeerDir {
    std::string path;
};
bool MakePeerDir(PeerDir* dir);
void RemovePeerDir(PeerDir* dir);

bool WriteBytes(const std::string& path, const std::string& bytes);
bool ReadBytes(const std::string& path, std::string* bytes);
// Runs a shell command; true when it exits with 0.
bool RunCommand(const std::string& cmd);

// One image for PIL: packed rows of w pixels, h rows.
struct PilImage {
    std::string kind;  // "packbits" (rows coded back to back) or "pcx" (a whole PCX file)
    int w, h;
    std::string data;
    std::string decoded;  // out: rows of (w + 7) / 8 bytes, padding bits 0
};
// Decodes every image with one run of PIL; false when it fails.
bool PilDecode(PeerDir* dir, std::vector<PilImage>* images);
// Ghostscript's RunLengthDecode of a whole stream.
bool GsRunLengthDecode(PeerDir* dir, const std::string& code, std::string* out);
// Ghostscript's CCITTFaxDecode << /K -1 /Columns w /Rows h /BlackIs1 true >> of a raw strip.
bool GsGroup4Decode(PeerDir* dir, const std::string& strip, int w, int h, std::string* out);
// pcxtoppm of a whole PCX file into packed rows, 1 where the pixel is not black.
bool PcxToPpmDecode(PeerDir* dir, const std::string& pcx, int w, int h, std::string* out);
// A one-strip Group 4 TIFF of the strip (II or MM, with its real byte count)
// through tiffcp -c none; the uncompressed rows, 1 = black.
bool TiffcpGroup4Decode(PeerDir* dir, const std::string& strip, int w, int h, bool bBigEndian, std::string* out);
// Minimal one-strip bilevel TIFF: width, length, compression (4 or 32773),
// photometric 0, the strip and its real byte count.
std::string MinimalTiff(const std::string& strip, int w, int h, int compression, bool bBigEndian);
// The uncompressed strip of a one-strip TIFF that libtiff wrote; false when not found.
bool TiffStrip(const std::string& tiff, std::string* strip);
