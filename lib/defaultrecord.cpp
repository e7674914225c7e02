// The whole default record of a model for the builds that carry the model
// object: the header, the model's row and the eight setting groups in the
// order 0, 4, 1, 3, 2, 7, 5, 6.
#include <cstring>

#include "lib/defaults.h"
#include "lib/filters.h"
#include "lib/kvstring.h"
#include "lib/modeldb.h"
#include "lib/ppdobj.h"
#include "lib/sanitize.h"

// Zeroes the caller's record, fills in the public header and the model's identity, then lets
// get_defaults write the setting groups on top. The groups find the private part through dmSize
// and branch on DeviceFamily and OptionFlags, so all of these must be in place before the loop. A
// null record or model object gives FALSE with nothing written.
BOOL SetDefaultDevMode(DRIVERDEVMODE* pdm, PCWSTR pwstrDeviceName, const PPDDATA* pPpd)
{
    if (!pdm || !pPpd) return FALSE;
    std::memset(pdm, 0, sizeof *pdm);
    DEVMODEW* pub = &pdm->dmPublic;
    if (pwstrDeviceName) CopyStringW(pub->dmDeviceName, pwstrDeviceName, CCHDEVICENAME);
    pub->dmDriverVersion = KV_DRIVER_VERSION;
    pub->dmSpecVersion = DM_SPECVERSION;
    pub->dmSize = DEVMODE_SIZE_0401;
    pub->dmDriverExtra = KV_DRIVEREXTRA_SIZE;
    pub->dmScale = KV_DEFAULT_SCALE;
    pub->dmColor = DMCOLOR_COLOR;

    DRIVEREXTRA* pdx = &pdm->dmExtra;
    std::memcpy(pdx->Signature, KV_SIGNATURE, KV_SIGNATURE_SIZE);
    PCWSTR model = PpdModelName(pPpd);
    if (model) CopyStringW(pdx->DeviceName, model, CCHDEVICENAME);
    pdx->ModelIndex = pPpd->ModelIndex;
    const DEVICE_INFO* row = GetDeviceInfo(pdx->ModelIndex);
    pdx->DeviceFamily = row->DeviceFamily;
    pdx->OptionFlags = row->OptionFlags;

    // Graphics goes before options because group 1 reads the raster bits that group 4 sets.
    static const INT kOrder[] = {DEFGROUP_PAPER, DEFGROUP_GRAPHICS, DEFGROUP_OPTIONS, DEFGROUP_LINETYPES,
                                 DEFGROUP_PENS,  DEFGROUP_CUTLINE,  DEFGROUP_COLOR,   DEFGROUP_TONECURVE};
    for (INT group : kOrder) get_defaults(pdm, group, group == DEFGROUP_COLOR ? PpdDataFile(pPpd) : nullptr);

    // This replaces the whole mask, including the copy bit that groups 1 and 4 maintain, so that
    // bit is decided again below.
    pub->dmFields = KV_DEFAULT_FIELDS;
    if (GetValidCopyFlag(pdm) == COPY_SETTABLE) pub->dmFields |= DM_COPIES;
    return TRUE;
}
