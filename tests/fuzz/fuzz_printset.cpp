// Fuzz target of the raster engine's print setting file readers: any file
// bytes, read for any family, quality, ink, print method and print pass: the
// print-mode block (which, when found, lies inside the file with its binary
// part ending before the last byte), the plot-mode block (its name always
// terminated), the monochrome tone table, and the embedded ICC profile,
// whose table is read and evaluated at a few Lab values when found.
//
// Input: family byte (15, 16 or 19 by its value mod 3), quality, ink, print
// method and print pass words, then the file.
#include <cstdlib>

#include "render/raster/icc.h"
#include "render/raster/solvaneread.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const WORD kFamilies[3] = {15, 16, 19};

// Reads the profile at start and evaluates its table at the corners and the middle of the Lab range.
void ReadProfile(const BYTE* pb, ULONG cb, ULONG start, WORD method)
{
    ICCLUT16 lut;
    if (!IccFindLut16(pb, cb, start, &lut)) return;
    FuzzCheck(lut.Grid >= ICC_GRID_MIN && lut.Grid <= ICC_GRID_MAX && lut.Intent < ICC_INTENTS, "lut16 limits");
    USHORT* in = (USHORT*)std::malloc(ICC_CURVES_WORDS * sizeof(USHORT));
    USHORT* out = (USHORT*)std::malloc(ICC_CURVES_WORDS * sizeof(USHORT));
    USHORT* clut = (USHORT*)std::malloc(IccClutWords(lut.Grid) * sizeof(USHORT));
    ICCLUTDATA data{0, in, clut, out};
    if (IccReadLut16(pb, cb, &lut, &data)) {
        const ICCTABLECTX ctx{method, 0};
        const double L[3] = {0, 50, 100}, ab[3] = {-100, 0, 100};
        for (double l : L)
            for (double a : ab)
                for (double b : ab) {
                    const double lab[3] = {l, a, b};
                    LONG rgb[3], inks[ICC_INKS];
                    IccEvalLut16(&data, lab, rgb);
                    for (LONG v : rgb) FuzzCheck(v >= 0 && v <= 65535, "device value within 16 bits");
                    IccDeviceToInks(&ctx, rgb, inks);
                    for (LONG v : inks) FuzzCheck(v >= 0 && v <= 65535, "ink within 16 bits");
                }
    }
    std::free(in);
    std::free(out);
    std::free(clut);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in{data, size};
    const WORD family = kFamilies[TakeByte(&in) % 3];
    const WORD quality = TakeWord(&in), ink = TakeWord(&in), method = TakeWord(&in), pass = TakeWord(&in);
    size_t cb = 0;
    uint8_t* file = TakeExact(&in, in.n, &cb);

    PRINTMODEBLOCK block;
    if (FindPrintModeBlock(file, (ULONG)cb, quality, &block)) {
        FuzzCheck(block.Offset > 0, "a block at offset 0");
        FuzzCheck((uint64_t)block.Offset + block.TextSize + block.DataSize < cb, "block inside the file");
    }
    PLOTMODEREC rec;
    if (ReadPlotModeBlock(file, (ULONG)cb, ink, quality, method, pass, &rec))
        FuzzCheck(rec.Name[PLOTMODE_NAME_BYTES - 1] == 0, "plot-mode name terminated");
    BYTE tone[SOLVANE_TONE_ENTRIES];
    ReadMonoToneTable(file, (ULONG)cb, ink, quality, tone);
    ULONG start = 0;
    if (SolvaneIccStart(file, (ULONG)cb, family, quality, ink, &start)) ReadProfile(file, (ULONG)cb, start, method);

    std::free(file);
    FuzzEndInput();
    return 0;
}
