// Fuzz target of the colour table builders shared by both drivers: any bytes
// as the colour table file, with the black settings, family and resolution
// of the job from the input, through black generation, the conversion tables
// and the family-16 grey curve, for the NT and the 16-bit caller. The file is
// read only within its length (its copy is exactly that large), a file
// shorter than the caller's minimum is refused, and every table stays inside
// its bounds: BlackPoint at most 255 after the conversion tables, the grey
// curve at most 255 x 64 but for its white entry.
//
// Input: BlackIntensity, BlackPrint (words), RasterDpi (word), the caller
// (byte: bit 0 the 16-bit one), then the file.
#include <cstdlib>
#include <vector>

#include "render/raster/colortable.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in = {data, size};
    COLORTABLECTX ctx = {};
    ctx.wFamily = 16;
    ctx.DriverUses = 0;
    ctx.ColorAdjustMode = 1;
    ctx.BlackIntensity = TakeWord(&in);
    ctx.BlackPrint = TakeWord(&in);
    ctx.RasterDpi = (SHORT)TakeWord(&in);
    BOOL win16 = TakeByte(&in) & 1;
    ctx.cbFileMin = win16 ? CT_FILE_MIN_16 : CT_FILE_MIN_NT;
    ctx.jEntryShift = win16 ? CT_ENTRY_SHIFT_16 : CT_ENTRY_SHIFT_NT;
    size_t cb;
    uint8_t* file = TakeExact(&in, in.n, &cb);

    USHORT black[CT_INKS][256], point[CT_INKS];
    std::vector<USHORT> conv[CT_INKS];
    COLORTABLES t;
    t.BlackTable = black;
    t.BlackPoint = point;
    for (int i = 0; i < CT_INKS; i++) {
        conv[i].assign(CT_TABLE_ENTRIES, 0);
        t.pConvert[i] = conv[i].data();
    }
    BOOL made = MakeBlackTable(&ctx, file, (ULONG)cb, &t);
    FuzzCheck(!made || cb >= ctx.cbFileMin, "a short file taken");
    if (made) {
        FuzzCheck(MakeConvertTables(&ctx, file, (ULONG)cb, &t), "conversion tables refused after the black table");
        for (int i = 0; i < CT_INKS; i++) FuzzCheck(point[i] <= 255, "BlackPoint above 255");
    }
    ctx.PrintMethod = 1;
    if (MakeGreyCurve16(&ctx, file, (ULONG)cb, &t)) {
        FuzzCheck(cb >= ctx.cbFileMin, "a short file taken for the grey curve");
        for (size_t n = 0; n + 1 < CT_GREY_ENTRIES; n++)
            FuzzCheck(conv[0][n] <= CT_GREY_CURVE_MAX, "grey curve above 255 x 64");
    }
    std::free(file);
    FuzzEndInput();
    return 0;
}
