// Helpers of the 16-bit driver tests: the driver's entries as a table for the
// job harness, a printer installed in the printer data, default records, a
// device record made from a settings record, and the job trace.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "lib/defaults16.h"
#include "lib/modeldb16.h"
#include "platform/win16/harness16.h"
#include "platform/win16/printerdata16.h"
#include "win16/driver/entry16.h"
#include "win16/driver/pdevice.h"
#include "win16/raster/jobtrace16.h"

// The statically linked driver's entries, with its LibMain run.
inline KVW16_DRIVER AttachStaticDriver()
{
    KVW16_DRIVER d = {};
    d.LibMain = LibMain;
    d.Enable = ENABLE;
    d.Disable = DISABLE;
    d.Control = CONTROL;
    EXPECT_TRUE(KvW16AttachDriver(&d));
    JobTrace16Reset();
    return d;
}

// A printer named after the model, its model in the printer-model value.
inline void InstallPrinter16(const char* model)
{
    ASSERT_TRUE(KvW16PrinterDataPut(model, INT_PD_PRINTER_MODEL16, REG16_SZ, model, (DWORD)std::strlen(model) + 1));
}

inline DRIVERDEVMODE16 Defaults16Of(DWORD row)
{
    DRIVERDEVMODE16 dm;
    EXPECT_TRUE(SetDefaultDevMode16(&dm, GetModelName16(row), GetModelName16(row), row));
    return dm;
}

// The first row of a family in the 16-bit list.
inline DWORD RowOfFamily(DWORD family)
{
    for (DWORD r = 0; r < KV16_MODEL_COUNT; r++)
        if (GetDeviceInfo16(r)->DeviceFamily == family) return r;
    ADD_FAILURE() << "no row of family " << family;
    return 0;
}

// Stores the record as the printer's settings, so that ENABLE takes it.
inline void StoreSettings16(const DRIVERDEVMODE16& dm)
{
    ASSERT_TRUE(KvW16PrinterDataPut(dm.dmPublic.dmDeviceName, INT_PD_DEFAULT_DEVMODE16, REG16_BINARY, &dm, sizeof dm));
}

// A device record with the settings and the geometry EnablePDevice gives them.
inline std::unique_ptr<PDEVICE> DeviceOf(const DRIVERDEVMODE16& dm)
{
    auto p = std::make_unique<PDEVICE>();
    std::memset(p.get(), 0, sizeof(PDEVICE));
    p->Tag = PDEVICE_TAG;
    p->JobHandle = -1;
    p->dm = dm;
    SetDeviceGeometry(p.get());
    return p;
}
