// Fuzz target of the run-length row decoder and the band renderers' source
// reads: a bitmap of any format (its bytes, or a run-length code, from the
// input), a source rectangle and a mask that may reach outside it, and a
// destination into a small band drawn by each of the three renderers; the
// decoder is also run row by row on the code alone. Nothing is read or
// written outside the bitmap, the mask, the code or the band (the sanitizers
// watch), a refused call returns -1, and the band planes keep their size.
//
// Input: format (byte, 1-8), width and height (bytes, 1-64), source x, y,
// width, height (signed bytes), destination x, y, width, height (signed
// bytes), the two operations (bytes, picked from the renderer codes), flags
// (byte: bit 0 a mask, bit 1 top-down rows, bit 2 the flagged ROP3 halves),
// mask offset x, y (signed bytes), then the bitmap's bytes or code.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/nt/engine_objects.h"
#include "render/pdev.h"
#include "render/raster/bmpsrc.h"
#include "render/raster/halftone.h"
#include "render/raster/stretch.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

#define BAND_CX 48
#define BAND_CY 24

const ULONG kRops[] = {0x00CC0020u, 19, 0x008800C6u, 20, 22, 17, 18, 0xE2, 0xB8, 0x66, 0x5A, 0x44, 0xFF, 0x12345678u};

typedef LONG (*RENDERER)(PDEV*, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, const void*, const void*, ULONG, LONG,
                         LONG, const RECTL*, const XLATEOBJ*, ULONG, ULONG, const BYTE*, const BMPEXTENT*);

// A band PDEV of each kind: bit planes, byte planes, the colour band.
struct Band {
    PDEV* pdev;
    std::vector<BYTE> planes[4];
    std::vector<ULONG> rgb;
};

void MakeBand(Band* b, WORD uses, WORD dithering)
{
    b->pdev = (PDEV*)std::calloc(1, sizeof(PDEV));
    PDEV* p = b->pdev;
    p->dm.dmExtra.DriverUses = uses;
    p->dm.dmExtra.Dithering = dithering;
    p->dm.dmExtra.ColorAdjustMode = 1;
    p->dm.dmExtra.Brightness = p->dm.dmExtra.Contrast = p->dm.dmExtra.Lightness = p->dm.dmExtra.Saturation = 50;
    p->cPlanes = 4;
    p->cxBand = BAND_CX;
    p->cyBand = BAND_CY;
    p->rclBand = RECTL{4, 2, 4 + BAND_CX, 2 + BAND_CY};
    std::memset(p->DitherMatrix, 100, sizeof p->DitherMatrix);
    if (uses == 0) {
        p->cjBandRow = BAND_CX;
        b->rgb.assign(BAND_CX * BAND_CY, 0x00FFFFFFu);
        p->pulRgbBand = b->rgb.data();
    } else {
        p->cjBandRow = dithering == 257 ? BAND_CX : BAND_CX / 8;
        for (int i = 0; i < 4; i++) {
            b->planes[i].assign((size_t)p->cjBandRow * BAND_CY, 0);
            p->pjPlane[i] = b->planes[i].data();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in = {data, size};
    ULONG format = 1 + TakeByte(&in) % 8;
    LONG cx = 1 + TakeByte(&in) % 64, cy = 1 + TakeByte(&in) % 64;
    LONG xs = (int8_t)TakeByte(&in), ys = (int8_t)TakeByte(&in), cxs = (int8_t)TakeByte(&in),
         cys = (int8_t)TakeByte(&in);
    LONG x = (int8_t)TakeByte(&in), y = (int8_t)TakeByte(&in), w = (int8_t)TakeByte(&in) * 2, h = (int8_t)TakeByte(&in);
    ULONG rop1 = kRops[TakeByte(&in) % (sizeof kRops / sizeof kRops[0])];
    ULONG rop2 = kRops[TakeByte(&in) % (sizeof kRops / sizeof kRops[0])];
    uint8_t flags = TakeByte(&in);
    POINTL maskAt = {(int8_t)TakeByte(&in), (int8_t)TakeByte(&in)};
    BOOL rle = format == BMF_4RLE || format == BMF_8RLE;

    size_t cb, need = rle ? in.n : (size_t)KvEngBitmapPitch(format, cx) * cy;
    uint8_t* bytes = TakeExact(&in, need, &cb);
    // Rows the input does not fill are zeros.
    KVENG_BITMAP* src =
        KvEngCreateBitmap(format, cx, cy, (flags & 2) != 0, (cb && cb == need) ? bytes : nullptr, (ULONG)cb);
    if (rle && src) {
        // The decoder alone over the code, row by row into a row of exactly its size.
        LONG cjRow = BmpRowBytes(format, cx);
        uint8_t* row = ExactBuffer((size_t)cjRow, 0);
        const BYTE* next = bytes;
        for (LONG r = 0; r < cy + 2 && next; r++) next = RLEDecode(next, bytes + cb, row, cjRow, format);
        std::free(row);
    }
    KVENG_BITMAP* mask = (flags & 1) ? KvEngCreateBitmap(BMF_1BPP, cx, cy, (flags & 2) != 0, nullptr, 0) : nullptr;
    ULONG colours[256];
    for (ULONG i = 0; i < 256; i++) colours[i] = i * 0x010101u;
    KVENG_XLATE xlate;
    KvEngXlateInit(&xlate, (format == BMF_16BPP || format == BMF_24BPP || format == BMF_32BPP) ? nullptr : colours,
                   256);
    const BYTE colour[3] = {10, 20, 30};
    if (src) {
        static const struct {
            WORD uses, dithering;
            RENDERER f;
        } kinds[] = {{1, 3, HalfToneToDevice}, {1, 257, StretchData}, {0, 1, StretchRgbData}};
        for (const auto& k : kinds) {
            Band band;
            MakeBand(&band, k.uses, k.dithering);
            PDEV* p = band.pdev;
            if (flags & 4) p->flState |= FS_ROPBACKGROUND | FS_ROPFOREGROUND;
            if (!(flags & 2)) p->flState |= FS_SRCROWORDER;
            if (mask && !(flags & 2)) p->flState |= FS_MASKROWORDER;
            POINTL ptlSrc = {xs, ys};
            BMPEXTENT ext;
            BmpExtentOf(&ext, &src->so, mask ? &mask->so : nullptr, &ptlSrc, &maskAt);
            RECTL clip = {0, 0, 40, 30};
            LONG r = k.f(p, x, y, w, h, xs, ys, cxs, cys, src->so.pvScan0, mask ? mask->so.pvScan0 : nullptr, format,
                         src->so.lDelta, mask ? mask->so.lDelta : 0, (flags & 8) ? &clip : nullptr, &xlate.xo, rop1,
                         rop2, (flags & 16) ? colour : nullptr, &ext);
            FuzzCheck(r >= -1, "a renderer result below -1");
            FuzzCheck(!(p->flState & (FS_SRCROWORDER | FS_MASKROWORDER)), "row-order flags left set");
            std::free(p);
        }
    }
    KvEngReleaseBitmap(mask);
    KvEngReleaseBitmap(src);
    std::free(bytes);
    FuzzEndInput();
    return 0;
}
