// Fuzz target of the ICC profile reader and conversion: any bytes as a plain
// profile; when its B2A table of the intent is found and read, it is
// evaluated at a few Lab values, or the whole set of conversion tables is
// built from it (colour or monochrome), and every value and the black point
// stay in their ranges.
//
// Input: mode byte (bit 0: monochrome; the whole tables, which take long,
// only when the other bits are 0x02 exactly), then the profile.
#include <cstdlib>

#include "render/raster/icc.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in{data, size};
    const uint8_t mode = TakeByte(&in);
    const WORD method = mode & 1;
    size_t cb = 0;
    uint8_t* file = TakeExact(&in, in.n, &cb);

    ICCLUT16 lut;
    if (IccFindLut16(file, (ULONG)cb, 0, &lut)) {
        FuzzCheck(lut.Grid >= ICC_GRID_MIN && lut.Grid <= ICC_GRID_MAX, "grid within the limits");
        FuzzCheck((uint64_t)lut.DataAt <= cb, "table data inside the file");
        USHORT* curves = (USHORT*)std::malloc(2 * ICC_CURVES_WORDS * sizeof(USHORT));
        USHORT* clut = (USHORT*)std::malloc(IccClutWords(lut.Grid) * sizeof(USHORT));
        ICCLUTDATA d{0, curves, clut, curves + ICC_CURVES_WORDS};
        const ICCTABLECTX ctx{method, 0};
        const BOOL read = IccReadLut16(file, (ULONG)cb, &lut, &d);
        const bool whole = (mode & 0xFE) == 2;
        if (read && !whole) {
            ICCWHITE white;
            IccWhiteFactors(&white);
            const int levels[4] = {0, 1, 128, 255};
            for (int R : levels)
                for (int G : levels)
                    for (int B : levels) {
                        double lab[3];
                        LONG rgb[3], inks[ICC_INKS];
                        IccRgbToLab(&white, R, G, B, lab);
                        FuzzCheck(lab[0] >= 0 && lab[0] <= 100 && lab[1] >= -100 && lab[1] <= 100, "Lab range");
                        IccEvalLut16(&d, lab, rgb);
                        IccDeviceToInks(&ctx, rgb, inks);
                        for (LONG v : inks) FuzzCheck(v >= 0 && v <= 65535, "ink within 16 bits");
                    }
        } else if (read) {
            USHORT* tables = (USHORT*)std::malloc(ICC_INKS * ICC_TABLE_ENTRIES * sizeof(USHORT));
            USHORT* p[ICC_INKS];
            for (int i = 0; i < ICC_INKS; i++) p[i] = tables + i * ICC_TABLE_ENTRIES;
            USHORT black[ICC_INKS];
            IccBuildTables(&ctx, &d, p, black);
            for (int i = 0; i < ICC_INKS; i++) FuzzCheck(black[i] <= 255, "black point of 8 bits");
            if (method != 0)
                for (int i = 1; i < ICC_INKS; i++)
                    FuzzCheck(p[i][0] == 0 && p[i][ICC_TABLE_ENTRIES - 1] == 0, "monochrome prints K only");
            std::free(tables);
        }
        std::free(curves);
        std::free(clut);
    }
    std::free(file);
    FuzzEndInput();
    return 0;
}
