// The user hatching file and the hatch styles: reading KORVANTA.HAT from the
// printer-driver directory into the hatch slots of the PDEV (with the
// library's header checks and built-in patterns), and the slot a hatched
// brush is drawn with.
#include "render/hatchfile.h"

#include <cstring>

#include "lib/devmode.h"
#include "platform/nt/modules.h"
#include "platform/nt/spooler.h"
#include "render/pdev.h"

// A file colour (bytes red, green, blue, 0) as 0x00RRGGBB.
static inline ULONG RgbAt(const BYTE* pb) { return ((ULONG)pb[0] << 16) | ((ULONG)pb[1] << 8) | pb[2]; }

static inline LONG I16At(const BYTE* pb) { return (SHORT)(pb[0] | (pb[1] << 8)); }

static_assert(HATCH_BUILTIN == HATCH_PATTERN_STYLES && HATCH_USER_MAX == HATCHFILE_RECORDS_MAX &&
              HATCH_PATTERN_BYTES == HATCH_PATTERN_SIZE_BYTES);

// Copies the records of a mapped file into the user slots; the record count, or 0 when the file is malformed.
static LONG lReadHatchFile(PDEV* pdev, const BYTE* pb, ULONG cb)
{
    if (cb < HATCHFILE_RECORDS_OFFSET || !HatchHeaderMatches(pb)) return 0;
    LONG n = GetHatchDataNum(pb);
    SIZEL size;
    if (n == 0 || !GetHatchSize(pb, &size)) return 0;
    if ((uint64_t)cb < HATCHFILE_RECORDS_OFFSET + (uint64_t)n * HATCHFILE_RECORD_SIZE) return 0;
    for (LONG i = 0; i < n; i++) {
        const BYTE* rec = pb + HATCHFILE_RECORDS_OFFSET + i * HATCHFILE_RECORD_SIZE;
        HATCHSLOT* ps = &pdev->HatchSlot[HATCH_BUILTIN + i];
        ps->sStyle = GetHatchPattern(I16At(rec + HATCHFILE_HEAD_STYLE));
        ps->bAnyColor = rec[HATCHFILE_HEAD_ANYCOLOR];
        ps->bKeepColor = rec[HATCHFILE_HEAD_KEEPCOLOR];
        ps->ulColor = RgbAt(rec + HATCHFILE_HEAD_COLOR);
        ps->ulNewColor = RgbAt(rec + HATCHFILE_HEAD_NEWCOLOR);
        std::memcpy(ps->abPattern, rec + HATCHFILE_HEAD_SIZE, HATCH_PATTERN_BYTES);
    }
    pdev->sHatchWidth = (SHORT)size.cx;
    pdev->sHatchHeight = (SHORT)size.cy;
    return n;
}

// TRUE when the job may use user patterns: Raster or HPGL2, and UserHatching on.
static BOOL bUserHatchingOn(const PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    return (px->OptionFlags & (OF_Raster | OF_HPGL2)) && px->UserHatching;
}

// The file's path: the data file's directory (through its last backslash) and the file name; FALSE when too long.
static BOOL bHatchFilePath(HDEV hdev, WCHAR* pwsz, size_t cch)
{
    const WCHAR* pwszData = EngGetPrinterDataFileName(hdev);
    if (!pwszData) return FALSE;
    size_t n = 0, cut = 0;
    while (pwszData[n] && n < cch) {
        if (pwszData[n] == u'\\') cut = n + 1;
        n++;
    }
    if (cut == 0 || n >= cch) return FALSE;
    static const WCHAR wszName[] = HATCHFILE_NAME;
    size_t cName = sizeof wszName / sizeof wszName[0];  // with its terminator
    if (cut + cName > cch) return FALSE;
    std::memcpy(pwsz, pwszData, cut * sizeof(WCHAR));
    std::memcpy(pwsz + cut, wszName, cName * sizeof(WCHAR));
    return TRUE;
}

void SetUserHatching(PDEV* pdev, HDEV hdev)
{
    pdev->cUserHatch = 0;
    if (bUserHatchingOn(pdev)) {
        WCHAR wszPath[MAX_PATH];
        if (bHatchFilePath(hdev, wszPath, MAX_PATH)) {
            HANDLE h = EngLoadModule(wszPath);
            if (h) {
                ULONG cb = 0;
                const BYTE* pb = (const BYTE*)EngMapModule(h, &cb);
                if (pb) pdev->cUserHatch = lReadHatchFile(pdev, pb, cb);
                EngFreeModule(h);
            }
        }
    }
    if (pdev->cUserHatch == 0) {
        pdev->sHatchWidth = HATCHFILE_PATTERN_SIZE;
        pdev->sHatchHeight = HATCHFILE_PATTERN_SIZE;
    }
    for (LONG s = 0; s < HATCH_BUILTIN; s++) {
        HATCHSLOT* ps = &pdev->HatchSlot[s];
        ps->sStyle = (SHORT)s;
        ps->bAnyColor = 1;
        ps->bKeepColor = 1;
        ps->ulColor = ps->ulNewColor = 0;
        BuiltinHatchPattern(s, ps->abPattern);
    }
}

const BYTE* SetHatchBrushStyle(PDEV* pdev, ULONG* pcolor, ULONG* pstyle)
{
    ULONG s = *pstyle;
    LONG cUser = pdev->cUserHatch;
    if (cUser > HATCH_USER_MAX) cUser = HATCH_USER_MAX;
    if (bUserHatchingOn(pdev) && s < HATCH_BUILTIN) {
        for (LONG i = 0; i < cUser; i++) {
            const HATCHSLOT* ps = &pdev->HatchSlot[HATCH_BUILTIN + i];
            if ((ULONG)ps->sStyle != s) continue;
            if (!(ps->bAnyColor & 1) && ps->ulColor != (*pcolor & 0x00FFFFFF)) continue;
            if (!(ps->bKeepColor & 1)) *pcolor = ps->ulNewColor;
            *pstyle = HATCH_BUILTIN + (ULONG)i;
            return ps->abPattern;
        }
    }
    return pdev->HatchSlot[s >= 1 && s < HATCH_BUILTIN ? s : 0].abPattern;
}
