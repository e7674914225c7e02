// Printer escapes: QUERYESCSUPPORT, SETCOPYCOUNT and PASSTHROUGH. No input is
// read past its size and no output written past its size.
#include <cstring>

#include "lib/filters.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/output.h"

// Answers an escape by checking its number, finding the device record, then switching on the
// request. SETCOPYCOUNT changes the record's copy count, and PASSTHROUGH sends caller bytes into
// the same output buffer as the driver's own commands.
#define KV_COPIES_MAX 99
#define KV_ESCAPE_FAILED 0xFFFFFFFFu  // -1

// 1 for the escapes the driver answers, else 0.
static ULONG isSupported(ULONG iEsc) { return iEsc == QUERYESCSUPPORT || iEsc == SETCOPYCOUNT || iEsc == PASSTHROUGH; }

ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut)
{
    if (!isSupported(iEsc)) return 0;
    PDEV* pdev = PdevFromSurface(pso);
    if (!pdev) return 0;
    BOOL settable = GetValidCopyFlag(&pdev->dm) == COPY_SETTABLE;

    switch (iEsc) {
    case QUERYESCSUPPORT: {
        WORD w;
        if (!pvIn || cjIn < sizeof w) return 0;
        std::memcpy(&w, pvIn, sizeof w);
        // For this escape the answer is the largest copy count, not a plain 1.
        if (w == SETCOPYCOUNT) return settable ? KV_COPIES_MAX : 1;
        return isSupported(w);
    }
    case SETCOPYCOUNT: {
        ULONG n;
        if (!pvIn || cjIn < sizeof n) return KV_ESCAPE_FAILED;
        std::memcpy(&n, pvIn, sizeof n);
        if (!settable)
            n = 1;
        else if (n == 0)
            n = 1;
        else if (n > KV_COPIES_MAX)
            n = KV_COPIES_MAX;
        // When copies are settable, 0 becomes 1 and 250 becomes 99.
        pdev->lCopies = (LONG)n;
        if (pvOut && cjOut >= sizeof n) std::memcpy(pvOut, &n, sizeof n);
        return 1;
    }
    default: {  // PASSTHROUGH
        WORD count;
        if (!pvIn || cjIn < sizeof count) return KV_ESCAPE_FAILED;
        std::memcpy(&count, pvIn, sizeof count);
        // After a failed write the data is dropped but reported as taken; DrvEndDoc reports the
        // error.
        if (pdev->flState & FS_OUTPUTFAILED) return count;
        // From here DrvStartPage and DrvSendPage emit no header or page end.
        pdev->flState |= FS_PASSTHROUGH;
        ULONG avail = cjIn - sizeof count;
        // A count of 100 with 40 bytes present writes 40.
        ULONG cb = count < avail ? count : avail;
        if (!pswrite(pdev, (const BYTE*)pvIn + sizeof count, cb)) return KV_ESCAPE_FAILED;
        return count;
    }
    }
}
