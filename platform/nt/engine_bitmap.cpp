// Bitmaps of the stand-in graphics engine: source and pattern bitmaps the
// host builds from pixel rows, in either memory row order, as the SURFOBJ a
// driver reads (pvScan0 the top row, lDelta negative for bottom-up).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/ledger.h"
#include "platform/nt/engine_objects.h"

#define KVENG_BITMAP_MAX_DIM 65536  // widest and highest bitmap the host may build

namespace {

std::unordered_set<KVENG_BITMAP*> g_live;

long BitmapLive(char* desc, size_t cb)
{
    if (cb) snprintf(desc, cb, "%zu bitmap(s)", g_live.size());
    return (long)g_live.size();
}

void BitmapReset()
{
    for (KVENG_BITMAP* p : g_live) {
        free(p->pjBits);
        free(p);
    }
    g_live.clear();
}

KvLedgerAutoRegister g_reg("nt.engine.bitmaps", BitmapLive, BitmapReset);

// Bits per pixel of a row format, 0 for the others.
ULONG BitsPerPixel(ULONG iFormat)
{
    static const ULONG s_abpp[] = {0, 1, 4, 8, 16, 24, 32};
    return iFormat < sizeof s_abpp / sizeof s_abpp[0] ? s_abpp[iFormat] : 0;
}

}  // namespace

LONG KvEngBitmapPitch(ULONG iFormat, LONG cx)
{
    ULONG bpp = BitsPerPixel(iFormat);
    if (!bpp || cx <= 0) return 0;
    return (LONG)((((ULONGLONG)cx * bpp + 31) / 32) * 4);
}

KVENG_BITMAP* KvEngCreateBitmap(ULONG iFormat, LONG cx, LONG cy, BOOL bTopDown, const void* pv, ULONG cjData)
{
    if (cx <= 0 || cy <= 0 || cx > KVENG_BITMAP_MAX_DIM || cy > KVENG_BITMAP_MAX_DIM) return nullptr;
    BOOL bRows = BitsPerPixel(iFormat) != 0;
    if (!bRows && iFormat != BMF_JPEG && iFormat != BMF_PNG && iFormat != BMF_4RLE && iFormat != BMF_8RLE)
        return nullptr;
    LONG pitch = bRows ? KvEngBitmapPitch(iFormat, cx) : 0;
    size_t cj = bRows ? (size_t)pitch * cy : cjData;
    if (bRows && pv && cjData < cj) return nullptr;
    KVENG_BITMAP* p = (KVENG_BITMAP*)calloc(1, sizeof(KVENG_BITMAP));
    if (!p) return nullptr;
    p->pjBits = (BYTE*)calloc(cj ? cj : 1, 1);
    if (!p->pjBits) {
        free(p);
        return nullptr;
    }
    p->tag = KVENG_TAG_BITMAP;
    p->cRef = 1;
    SURFOBJ& so = p->so;
    so.hsurf = (HSURF)p;
    so.sizlBitmap = SIZEL{cx, cy};
    so.cjBits = (ULONG)cj;
    so.pvBits = p->pjBits;
    so.iBitmapFormat = iFormat;
    so.iType = STYPE_BITMAP;
    if (bRows) {
        const BYTE* pjIn = (const BYTE*)pv;
        for (LONG y = 0; pjIn && y < cy; y++) {
            LONG yMem = bTopDown ? y : cy - 1 - y;
            memcpy(p->pjBits + (size_t)yMem * pitch, pjIn + (size_t)y * pitch, pitch);
        }
        so.pvScan0 = bTopDown ? p->pjBits : p->pjBits + (size_t)(cy - 1) * pitch;
        so.lDelta = bTopDown ? pitch : -pitch;
        so.fjBitmap = bTopDown ? BMF_TOPDOWN : 0;
    } else {
        if (pv && cj) memcpy(p->pjBits, pv, cj);
        so.pvScan0 = p->pjBits;
        so.lDelta = 0;
        so.fjBitmap = bTopDown ? BMF_TOPDOWN : 0;
    }
    g_live.insert(p);
    return p;
}

KVENG_BITMAP* KvEngRetainBitmap(KVENG_BITMAP* pbm)
{
    if (pbm && pbm->tag == KVENG_TAG_BITMAP) pbm->cRef++;
    return pbm;
}

void KvEngReleaseBitmap(KVENG_BITMAP* pbm)
{
    if (!pbm || pbm->tag != KVENG_TAG_BITMAP || --pbm->cRef > 0) return;
    g_live.erase(pbm);
    pbm->tag = 0;
    free(pbm->pjBits);
    free(pbm);
}

LONG KvEngBitmapsLive() { return (LONG)g_live.size(); }
