// Test fixture of the shared raster back end: context set-up over owned
// buffers, a capturing writer, row generators and bit helpers.
#include "back_fixture.h"

#include <cstdio>

#include "render/raster/diffusion.h"
#include "render/raster/encoders.h"

// The writer of the tests: keeps every byte and the size of each write.
static BOOL CaptureWrite(void* pv, const void* p, ULONG cb)
{
    BackJob* job = (BackJob*)pv;
    // The explicit length keeps zero bytes, which are ordinary data in encoded rows.
    job->out.append((const char*)p, cb);
    job->writes.push_back(cb);
    return TRUE;
}

void SetUpBackJob(BackJob* job, const BackSettings& s)
{
    // A job may be set up more than once, so the whole context is zeroed first and no field of the
    // earlier set-up survives.
    job->ctx = RASTERCTX{};
    RASTERCTX& c = job->ctx;
    c.wCompression = s.compression;
    c.wFamily = s.family;
    c.flOptions = s.flags;
    c.DriverUses = s.uses;
    c.Dithering = s.dithering;
    c.PrintMethod = s.method;
    c.cPage = 1;
    c.cxRaster = s.cx;
    c.cyRaster = s.cy;
    c.cPlanes = s.method == 0 ? RASTER_PLANES_MAX : 1;
    c.RasterDpi = 300;

    int64_t b16 = ((int64_t)s.cx + 15) / 16;
    // The width counts in units of 16 pixels, rounded up: cx = 37 gives b16 = 3, so one plane
    // takes 3 * 32 + 3 * 16 = 144 bytes.
    job->rowBuffer.assign((size_t)(c.cPlanes * b16 * 32 + b16 * 16), 0);
    c.pRowBuffer = job->rowBuffer.data();
    c.cjRowBuffer = (ULONG)job->rowBuffer.size();
    int64_t comp = 0;
    if (s.compression == 3 || s.compression == 6 || s.compression == 7) comp = PackBitsBufferSize(s.cx);
    if (s.compression == 4 || s.compression == 5) comp = MMRBufferSize(s.cx);
    job->compressBuffer.assign((size_t)comp, 0);
    // Compressions without a work buffer get a null pointer and size 0, not the address of an
    // empty vector.
    c.pCompressBuffer = comp ? job->compressBuffer.data() : nullptr;
    c.cjCompressBuffer = (ULONG)comp;
    for (int k = 0; k < 2; k++) {
        job->mmrLine[k].clear();
        c.pMmrLine[k] = nullptr;
    }
    if (s.compression == 4 || s.compression == 5) {
        for (int k = 0; k < 2; k++) {
            // The lines hold ULONGs, so the byte size is divided by 4, while cjMmrLine stays in
            // bytes. The non-zero fill keeps a coder from passing only because its lines happened
            // to start at zero.
            job->mmrLine[k].assign((size_t)(MMRBufferSize(s.cx) / 4), 0xEEEEEEEEu);
            c.pMmrLine[k] = job->mmrLine[k].data();
        }
        c.cjMmrLine = (ULONG)MMRBufferSize(s.cx);
    }
    for (int p = 0; p < RASTER_PLANES_MAX; p++) {
        job->errorLine[p].clear();
        c.pErrorLine[p] = nullptr;
    }
    // Planes from cPlanes on keep the null pointers set above.
    for (int p = 0; p < c.cPlanes; p++) {
        job->errorLine[p].assign((size_t)ErrorLineEntries(s.cx), 0);
        c.pErrorLine[p] = job->errorLine[p].data();
    }

    job->cRowsSent = job->cBlankRows = job->cMmrBits = 0;
    job->lRandSeed = job->cRandSteps = 1;
    job->pMmrReference = job->pMmrCoding = nullptr;
    job->jMmrPending = 0;
    // The context only points to these counters, so the state carries over from row to row in the
    // job, where tests can read it.
    c.pcRowsSent = &job->cRowsSent;
    c.pcBlankRows = &job->cBlankRows;
    c.ppMmrReference = &job->pMmrReference;
    c.ppMmrCoding = &job->pMmrCoding;
    c.pjMmrPending = &job->jMmrPending;
    c.pcMmrBits = &job->cMmrBits;
    c.plRandSeed = &job->lRandSeed;
    c.pcRandSteps = &job->cRandSteps;
    c.pfnWrite = CaptureWrite;
    c.pvWriter = job;
    ClearOutput(job);
}

void ClearOutput(BackJob* job)
{
    job->out.clear();
    job->writes.clear();
}

std::string BitString(const std::string& bytes)
{
    std::string s;
    for (unsigned char b : bytes)
        for (int k = 7; k >= 0; k--) s += ((b >> k) & 1) ? '1' : '0';
    return s;
}

std::string Hex(const BYTE* pb, size_t cb)
{
    std::string s;
    char t[4];
    for (size_t i = 0; i < cb; i++) {
        // Four chars hold the longest piece: a space, two digits and the terminator.
        std::snprintf(t, sizeof t, i ? " %02X" : "%02X", pb[i]);
        s += t;
    }
    return s;
}

std::string Hex(const std::string& bytes) { return Hex((const BYTE*)bytes.data(), bytes.size()); }

std::string FromHex(const char* hex)
{
    std::string s;
    unsigned v;
    int n;
    // %n stores the characters consumed and is not counted in the result, so 1 means a byte was
    // read. In "FE 41" hex advances by 2, then by 3, and the end of the text stops the loop.
    while (std::sscanf(hex, " %2x%n", &v, &n) == 1) {
        s += (char)v;
        hex += n;
    }
    return s;
}

std::vector<BYTE> RandomRow(std::mt19937& rng, LONG cx, RowKind kind, bool bRandomPadding)
{
    std::vector<BYTE> row((size_t)RowBytes(cx), 0);
    std::uniform_int_distribution<int> coin(0, 1);
    std::geometric_distribution<int> longRun(1.0 / 60);
    std::geometric_distribution<int> shortRun(1.0 / 3);
    LONG x = 0;
    int colour = coin(rng);
    bool noisy = kind == ROW_NOISE;
    while (x < cx) {
        if (kind == ROW_MIXED && std::uniform_int_distribution<int>(0, 5)(rng) == 0) noisy = !noisy;
        // Noisy runs are 1 to 4 pixels long; the others average 60, as the geometric draw has mean
        // 59.
        LONG run = noisy ? 1 + shortRun(rng) % 4 : 1 + longRun(rng);
        // A redrawn colour may repeat, so neighbouring noise runs can merge; the other kinds
        // strictly alternate.
        if (noisy && kind == ROW_NOISE) colour = coin(rng);
        for (LONG k = 0; k < run && x < cx; k++, x++) SetBit(row.data(), x, colour);
        colour = !colour;
    }
    if (bRandomPadding)
        for (LONG p = cx; p < RowBytes(cx) * 8; p++) SetBit(row.data(), p, coin(rng));
    return row;
}

std::vector<BYTE> ClearPadding(std::vector<BYTE> row, LONG cx)
{
    // For cx = 37 in a 5-byte row this clears bits 37 to 39. The row is a copy, so the caller's
    // stays as it was.
    for (LONG p = cx; p < (LONG)row.size() * 8; p++) SetBit(row.data(), p, 0);
    return row;
}
