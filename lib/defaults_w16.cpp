// The default 16-bit settings record: the NT groups 0, 4, 1, 3, 2, 7, 5, 6 on
// an NT-layout record of the 16-bit row (family 19 takes PrintQuality 2 after
// group 0), converted once, then the 16-bit header.
#include "lib/defaults16.h"

#include <cstring>

#include "lib/convert16.h"
#include "lib/defaults.h"
#include "lib/filters.h"
#include "lib/filters16.h"
#include "lib/kvstring.h"
#include "lib/modeldb16.h"

namespace {

constexpr WORD kQualityPrintCut19 = 2;  // family 19's print quality before the graphics group

const INT kOrder[] = {DEFGROUP_PAPER, DEFGROUP_GRAPHICS, DEFGROUP_OPTIONS, DEFGROUP_LINETYPES,
                      DEFGROUP_PENS,  DEFGROUP_CUTLINE,  DEFGROUP_COLOR,   DEFGROUP_TONECURVE};

// Copies an ANSI name of at most 31 characters into a 32-byte field.
void CopyName(char* dst, const char* src)
{
    std::memset(dst, 0, CCHDEVICENAME);
    if (!src) return;
    for (size_t i = 0; i + 1 < CCHDEVICENAME && src[i]; i++) dst[i] = src[i];
}

}  // namespace

BOOL SetDefaultDevMode16(DRIVERDEVMODE16* pdm16, const char* pszDeviceName, const char* pszModelName, DWORD row16)
{
    if (!pdm16) return FALSE;
    if (row16 >= KV16_MODEL_COUNT) row16 = 0;
    const DEVICE_INFO* row = GetDeviceInfo16Nt(row16);

    // The names go through the 16-bit record so that they are cut as it cuts them.
    std::memset(pdm16, 0, sizeof *pdm16);
    CopyName(pdm16->dmPublic.dmDeviceName, pszDeviceName);
    CopyName(pdm16->dmExtra.DeviceName, pszModelName);
    pdm16->dmExtra.ModelIndex = (WORD)row16;
    pdm16->dmPublic.dmDriverVersion = KV16_DRIVER_VERSION;

    DRIVERDEVMODE nt;
    Dm16ToNt(pdm16, &nt);
    // the shifted codes of a zeroed 16-bit record are no NT zeros
    nt.dmExtra.DriverUses = nt.dmExtra.MediaType = nt.dmExtra.InkType = 0;
    nt.dmPublic.dmFields = 0;
    nt.dmPublic.dmColor = DMCOLOR_COLOR;
    nt.dmExtra.DeviceFamily = row->DeviceFamily;
    nt.dmExtra.OptionFlags = row->OptionFlags;
    for (INT group : kOrder) {
        get_defaults_row(&nt, group, nullptr, row);
        if (group == DEFGROUP_PAPER && row->DeviceFamily == FAMILY_PRINTCUT19)
            nt.dmExtra.PrintQuality = kQualityPrintCut19;
    }
    DmNtTo16(&nt, pdm16);

    DEVMODE16* pub = &pdm16->dmPublic;
    pub->dmSpecVersion = KV16_SPEC_VERSION;
    pub->dmDriverVersion = KV16_DRIVER_VERSION;
    pub->dmSize = KV16_DEVMODE_SIZE;
    pub->dmDriverExtra = KV16_DRIVEREXTRA_SIZE;
    pub->dmColor = DMCOLOR_COLOR;
    pub->dmScale = 0;  // the standard fields the driver does not use stay 0
    pub->dmFields = KV16_DEFAULT_FIELDS;
    if (GetValidCopyFlag16(pdm16) == COPY_SETTABLE) pub->dmFields |= DM_COPIES;
    return TRUE;
}
