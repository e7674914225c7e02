// Source reading of the band renderers: the bitmap extents every read is
// checked against, the 4- and 8-bit run-length row decoder, the 16- and
// 32-bit pixel unpackers, the rows of one call, the mask bits and the drawn
// area of the destination in the current band.
#include "render/raster/bmpsrc.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "lib/kvsys.h"
#include "render/pdev.h"

// Gives the band renderers source rows and mask bits whose addresses are checked against the
// bitmap extents taken by BmpExtentOf. OpenSrcRows validates the rectangle, SrcRow then either
// addresses a row directly or decodes it into one shared buffer, and CloseSrcRows frees that
// buffer. Run-length data can only be decoded forward, so its rows must be asked for in ascending
// order. BltArea works separately, on the destination side.
#define RLE_ESCAPE 0  // a pair (0, v) is an escape
#define RLE_END_OF_LINE 0
#define RLE_END_OF_BITMAP 1
#define RLE_DELTA 2
#define RGB555_MAX 31  // a full 5-bit field

void BmpExtentOf(BMPEXTENT* ext, const SURFOBJ* psoSrc, const SURFOBJ* psoMask, const POINTL* pptlSrc,
                 const POINTL* pptlMask)
{
    std::memset(ext, 0, sizeof *ext);
    if (psoSrc) {
        ext->sizlSrc = psoSrc->sizlBitmap;
        ext->pjSrcFirst = (const BYTE*)psoSrc->pvBits;
        ext->cjSrc = psoSrc->cjBits;
    }
    if (psoMask) {
        ext->sizlMask = psoMask->sizlBitmap;
        ext->pjMaskFirst = (const BYTE*)psoMask->pvBits;
        ext->cjMask = psoMask->cjBits;
        POINTL src = pptlSrc ? *pptlSrc : POINTL{0, 0};
        POINTL msk = pptlMask ? *pptlMask : POINTL{0, 0};
        // Added to a source position this gives the mask position: source origin 10 and mask
        // origin 2 give -8, so source column 12 reads mask column 4.
        ext->ptlMaskOffset = POINTL{msk.x - src.x, msk.y - src.y};
    }
}

ULONG BmpFormatBits(ULONG format)
{
    // Indexed by the BMF code; the last two entries are the run-length formats with their decoded
    // depth. An unknown format gives 0.
    static const ULONG s_aBits[] = {0, 1, 4, 8, 16, 24, 32, 4, 8};
    return format < sizeof s_aBits / sizeof s_aBits[0] ? s_aBits[format] : 0;
}

// Rows are padded to 32 bits: 10 pixels of 4 bits are 40 bits, so 8 bytes. The product is 64-bit
// so that a wide row cannot overflow it.
LONG BmpRowBytes(ULONG format, LONG cx) { return (LONG)(((int64_t)cx * BmpFormatBits(format) + 31) / 32 * 4); }

// Writes 4-bit pixels into a row, the first of each byte in its high nibble.
struct NIBBLES {
    BYTE* dst;
    int64_t pos, cap;  // in pixels
    void put(BYTE v)
    {
        if (pos >= cap) return;
        BYTE& b = dst[pos >> 1];
        // An even pixel overwrites the whole byte, clearing the low nibble; the odd pixel after it
        // must keep the high one.
        b = (pos & 1) ? (BYTE)((b & 0xF0) | (v & 0x0F)) : (BYTE)(v << 4);
        pos++;
    }
};

// Decodes one row and returns where the next begins, or null when the bitmap ends, a delta escape
// comes or the data runs out. Pixels beyond the row are dropped, yet their source bytes are still
// consumed so that the next row starts in the right place.
const BYTE* RLEDecode(const BYTE* src, const BYTE* srcEnd, BYTE* dst, LONG cjRow, ULONG format)
{
    // A null src is accepted because SrcRow passes back the null of an earlier call; the row is
    // then left untouched.
    if (!src || !dst || cjRow <= 0) return nullptr;
    BOOL four = format == BMF_4RLE;
    int64_t at = 0;                           // 8-bit: bytes written
    NIBBLES nib{dst, 0, (int64_t)cjRow * 2};  // 4-bit
    while (srcEnd - src >= 2) {
        BYTE n = src[0], v = src[1];
        src += 2;
        if (n != RLE_ESCAPE) {
            for (int k = 0; k < n; k++) {
                // A 4-bit run alternates the two nibbles of v: n = 5 with v = 0x3A writes 3, A, 3,
                // A, 3.
                if (four)
                    nib.put((k & 1) ? (BYTE)(v & 0x0F) : (BYTE)(v >> 4));
                else if (at < cjRow)
                    dst[at++] = v;
            }
            continue;
        }
        if (v == RLE_END_OF_LINE) return src;
        if (v == RLE_END_OF_BITMAP || v == RLE_DELTA) return nullptr;
        // Absolute run of v pixels, padded to a whole 16-bit word.
        int64_t bytes = four ? (v + 1) / 2 : v;
        int64_t have = srcEnd - src;
        int64_t take = bytes < have ? bytes : have;
        for (int64_t k = 0; k < take; k++) {
            if (four) {
                nib.put((BYTE)(src[k] >> 4));
                // With an odd v the last low nibble is filler: v = 5 takes 3 bytes, and at k = 2
                // the test 5 < 5 fails.
                if (2 * k + 1 < v) nib.put((BYTE)(src[k] & 0x0F));
            } else if (at < cjRow) {
                dst[at++] = src[k];
            }
        }
        if (take < bytes) return nullptr;
        src += bytes;
        if (bytes & 1) {
            if (src >= srcEnd) return nullptr;
            src++;
        }
    }
    return nullptr;
}

void Get16RGB555(USHORT pixel, BYTE* out)
{
    for (int i = 0; i < 3; i++) {
        // The lowest field goes to out[0] and bit 15 is ignored. Full scale is mapped apart, since
        // 31 * 8 would give only 248: 0x7C1F becomes 255, 0, 255.
        int f = (pixel >> (5 * i)) & RGB555_MAX;
        out[i] = f == RGB555_MAX ? 255 : (BYTE)(f * 8);
    }
}

void Get32RGB888(const BYTE* pixel, BYTE* out)
{
    out[0] = pixel[0];
    out[1] = pixel[1];
    out[2] = pixel[2];
}

// TRUE when cb bytes at p lie inside [first, first + cj).
static BOOL bInside(const BYTE* p, int64_t cb, const BYTE* first, ULONG cj)
{
    if (!p || !first) return FALSE;
    uintptr_t a = (uintptr_t)p, lo = (uintptr_t)first;
    // Subtracting rather than adding cb to the address avoids wraparound, and the second test
    // keeps the last subtraction from underflowing. Zero bytes exactly at the end are accepted.
    return a >= lo && a - lo <= cj && (uint64_t)cb <= cj - (a - lo);
}

BOOL OpenSrcRows(SRCROWS* rows, const void* pvSrc, LONG lDelta, ULONG format, LONG xSrc, LONG ySrc, LONG cxSrc,
                 LONG cySrc, const BMPEXTENT* ext)
{
    std::memset(rows, 0, sizeof *rows);
    if (!pvSrc || !ext || cxSrc <= 0 || cySrc <= 0 || xSrc < 0 || ySrc < 0) return FALSE;
    if ((int64_t)xSrc + cxSrc > ext->sizlSrc.cx || (int64_t)ySrc + cySrc > ext->sizlSrc.cy) return FALSE;
    const BYTE* pv = (const BYTE*)pvSrc;
    rows->pvSrc = pv;
    rows->lDelta = lDelta;
    rows->format = format;
    rows->ySrc = ySrc;
    rows->bRle = format == BMF_4RLE || format == BMF_8RLE;
    if (rows->bRle) {
        if (!bInside(pv, 0, ext->pjSrcFirst, ext->cjSrc)) return FALSE;
        rows->pjNext = pv;
        rows->pjEnd = ext->pjSrcFirst + ext->cjSrc;
        // The buffer holds a full bitmap row, not just cxSrc pixels, because decoding begins at
        // column 0. Allocation is the last step, so a FALSE return leaves nothing to free.
        rows->cjRow = BmpRowBytes(format, ext->sizlSrc.cx);
        rows->pjRow = (BYTE*)EngAllocMem(FL_ZERO_MEMORY, (ULONG)rows->cjRow, KV_MEM_TAG);
        return rows->pjRow != nullptr;
    }
    // Every row of the rectangle, up to its last pixel, lies inside the bitmap's bytes.
    int64_t need = ((int64_t)(xSrc + cxSrc) * BmpFormatBits(format) + 7) / 8;
    // Row addresses change by a constant step, so checking the first and last row covers those
    // between, also when lDelta is negative.
    for (int64_t y : {(int64_t)ySrc, (int64_t)ySrc + cySrc - 1})
        if (!bInside(pv + y * lDelta, need, ext->pjSrcFirst, ext->cjSrc)) return FALSE;
    return TRUE;
}

// The pointer is to column 0 of the bitmap row, not to xSrc. A run-length row stays valid only
// until the next call decodes over it.
const BYTE* SrcRow(SRCROWS* rows, LONG t)
{
    int64_t y = (int64_t)rows->ySrc + t;
    if (!rows->bRle) return rows->pvSrc + y * rows->lDelta;
    // Rows above the rectangle must be decoded too: with ySrc = 5 the first call runs the decoder
    // six times.
    while (rows->cDecoded <= y) {
        rows->pjNext = RLEDecode(rows->pjNext, rows->pjEnd, rows->pjRow, rows->cjRow, rows->format);
        rows->cDecoded++;
    }
    return rows->pjRow;
}

void CloseSrcRows(SRCROWS* rows)
{
    if (rows->pjRow) EngFreeMem(rows->pjRow);
    rows->pjRow = nullptr;
}

void OpenMask(MASKBITS* mask, const PDEV* pdev, const void* pvMask, LONG lDeltaMask, LONG xSrc, LONG ySrc,
              const BMPEXTENT* ext)
{
    std::memset(mask, 0, sizeof *mask);
    BOOL srcOrder = (pdev->flState & FS_SRCROWORDER) != 0, maskOrder = (pdev->flState & FS_MASKROWORDER) != 0;
    // A mask whose row order differs from the source's is not used. bUse then stays FALSE, which
    // callers must test, since MaskBit gives 0 for such a mask.
    if (!pvMask || !ext || srcOrder != maskOrder) return;
    mask->bUse = TRUE;
    mask->pv = (const BYTE*)pvMask;
    mask->lDelta = lDeltaMask;
    mask->xOff = xSrc + ext->ptlMaskOffset.x;
    mask->yOff = ySrc + ext->ptlMaskOffset.y;
    mask->sizl = ext->sizlMask;
    mask->pjFirst = ext->pjMaskFirst;
    mask->cj = ext->cjMask;
}

int MaskBit(const MASKBITS* mask, LONG s, LONG t)
{
    int64_t x = (int64_t)mask->xOff + s, y = (int64_t)mask->yOff + t;
    if (x < 0 || y < 0 || x >= mask->sizl.cx || y >= mask->sizl.cy) return 0;
    const BYTE* p = mask->pv + y * mask->lDelta + (x >> 3);
    if (!bInside(p, 1, mask->pjFirst, mask->cj)) return 0;
    // The leftmost pixel is the high bit: x = 10 reads byte 1 shifted right by 5.
    return (*p >> (7 - (x & 7))) & 1;
}

BOOL BltArea(const PDEV* pdev, LONG x, LONG y, LONG cx, LONG cy, const RECTL* prclClip, BLTAREA* area)
{
    std::memset(area, 0, sizeof *area);
    int64_t l = x, t = y, r = (int64_t)x + cx, b = (int64_t)y + cy;
    // A negative extent is turned into the same range in ascending order: x = 100 with cx = -20
    // covers 80 to 100.
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    // Kept unclipped, because dR0 and dC0 must count from the edge of the whole destination.
    int64_t dl = l, dt = t, dr = r, db = b;  // the whole destination, page raster dots
    if (prclClip) {
        l = l > prclClip->left ? l : prclClip->left;
        t = t > prclClip->top ? t : prclClip->top;
        r = r < prclClip->right ? r : prclClip->right;
        b = b < prclClip->bottom ? b : prclClip->bottom;
    }
    // Into the band, and inside the band bitmap.
    int64_t bx = pdev->rclBand.left, by = pdev->rclBand.top;
    int64_t bw = (int64_t)pdev->rclBand.right - bx, bh = (int64_t)pdev->rclBand.bottom - by;
    if (bw > pdev->cxBand) bw = pdev->cxBand;
    if (bh > pdev->cyBand) bh = pdev->cyBand;
    l -= bx, r -= bx, t -= by, b -= by;
    dl -= bx, dr -= bx, dt -= by, db -= by;
    if (l < 0) l = 0;
    if (t < 0) t = 0;
    if (r > bw) r = bw;
    if (b > bh) b = bh;
    if (l >= r || t >= b || dl < INT32_MIN || dr > INT32_MAX || dt < INT32_MIN || db > INT32_MAX) return FALSE;
    area->rclDst = RECTL{(LONG)dl, (LONG)dt, (LONG)dr, (LONG)db};
    area->rclDraw = RECTL{(LONG)l, (LONG)t, (LONG)r, (LONG)b};
    area->bTopDown = (pdev->flState & FS_SRCROWORDER) != 0;
    // Rows skipped before the first one drawn, counted from the top or the bottom by row order.
    // For a destination from -30 to 70 in a band 20 high, that is 30 top-down and 50 otherwise.
    area->dR0 = (LONG)(area->bTopDown ? t - dt : db - b);
    area->dC0 = (LONG)(l - dl);
    area->cRows = (LONG)(b - t);
    return TRUE;
}
