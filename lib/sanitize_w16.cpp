// The repair of 16-bit settings records is the NT repair on the record's NT
// form: the 16-bit record goes to the NT layout (where an unknown code
// becomes 0 and OptionFlags lose bits 15 and 31), the NT repair runs without
// a model row of its own, and the repaired record comes back; the 16-bit
// header is kept as it was given.
#include <cstring>

#include "lib/convert16.h"
#include "lib/kvsys.h"
#include "lib/modeldb16.h"
#include "lib/sanitize.h"
#include "lib/sanitize16.h"

namespace {

constexpr DWORD kNoRow = 0xFFFFFFFFu;  // the NT repair keeps name and family
constexpr SHORT kPenDpi = 254;         // a resolution every model offers in its vector form

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

}  // namespace

BOOL SameNameNoCase16(const char* a, const char* b, size_t n)
{
    const UINT cp = KvAnsiCodePage();
    for (size_t i = 0; i < n; i++) {
        if (a[i] == 0 || b[i] == 0) return a[i] == b[i];
        if (KvIsLeadByte(cp, (BYTE)a[i])) {
            // a double-byte character compares whole and exactly
            if (a[i] != b[i] || i + 1 >= n || a[i + 1] != b[i + 1]) return FALSE;
            i++;
            continue;
        }
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return FALSE;
    }
    return TRUE;
}

BOOL IsValidStoredDevmode16(const void* pData, DWORD cb, const char* pszModelName)
{
    if (!pData || !pszModelName || cb != KV16_DRIVERDEVMODE_SIZE) return FALSE;
    DRIVERDEVMODE16 dm;
    std::memcpy(&dm, pData, sizeof dm);
    const DEVMODE16& p = dm.dmPublic;
    if (p.dmSpecVersion != KV16_SPEC_VERSION || p.dmDriverVersion != KV16_DRIVER_VERSION ||
        p.dmSize != KV16_DEVMODE_SIZE || p.dmDriverExtra != KV16_DRIVEREXTRA_SIZE)
        return FALSE;
    if (dm.dmExtra.ModelIndex >= KV16_MODEL_COUNT) return FALSE;
    return SameNameNoCase16(dm.dmExtra.DeviceName, pszModelName, CCHDEVICENAME);
}

void SanitizeDevmode16(DRIVERDEVMODE16* pdm)
{
    DRIVEREXTRA16* x = &pdm->dmExtra;
    if (x->ModelIndex >= KV16_MODEL_COUNT) x->ModelIndex = 0;
    x->DeviceFamily = GetDeviceInfo16(x->ModelIndex)->DeviceFamily;

    const DEVMODE16 header = pdm->dmPublic;
    DRIVERDEVMODE nt;
    Dm16ToNt(pdm, &nt);
    SanitizeDevmode(&nt, kNoRow);
    DmNtTo16(&nt, pdm);
    DEVMODE16* p = &pdm->dmPublic;
    p->dmSpecVersion = header.dmSpecVersion;
    p->dmDriverVersion = header.dmDriverVersion;
    p->dmSize = header.dmSize;
    p->dmDriverExtra = header.dmDriverExtra;
    p->dmFields = header.dmFields & ~(DWORD)DM_FORMNAME;  // this layout has no form-name field
    // the resolution divides every size of the device record
    if (p->dmPrintQuality <= 0)
        p->dmPrintQuality =
            x->RasterResolution > 0 && x->RasterResolution <= 0x7FFF ? (SHORT)x->RasterResolution : kPenDpi;
}
