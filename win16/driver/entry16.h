// The entries KORVANTA exports to the 16-bit GDI, by name with C linkage, and
// the table of their export names and the ordinals of the 16-bit driver
// interface (ELF has no ordinals; the table keeps them). The driver's own
// routines behind the entries.
#pragma once
#include "platform/win16/driverapi16.h"

struct PDEVICE;
struct DRIVERDEVMODE16;

#define KV16_EXPORT extern "C" __attribute__((visibility("default")))

KV16_EXPORT INT16 LibMain(HINSTANCE16 hInstance, UINT16 wDataSeg, UINT16 cbHeapSize, const char* lpszCmdLine);
KV16_EXPORT INT16 ENABLE(void* lpDevInfo, UINT16 wStyle, const char* lpDestDevType, const char* lpOutputFile,
                         void* lpData);
KV16_EXPORT void DISABLE(void* lpDestDev);
KV16_EXPORT INT16 CONTROL(void* lpDestDev, INT16 wFunction, void* lpInData, void* lpOutData);

// One export: its name and its ordinal (0: the library entry, which has none).
struct EXPORT16 {
    const char* name;
    UINT16 ordinal;
};
#define KV16_EXPORT_COUNT 4
extern const EXPORT16 kExports16[KV16_EXPORT_COUNT];

// The module instance LibMain was given (0 before).
HINSTANCE16 DriverInstance();

// ENABLE's two branches.
INT16 FillGdiInfo(GDIINFO16* gi, const char* device, const char* port, const void* appRecord);
INT16 EnablePDevice(PDEVICE* pdev, const char* device, const char* port, const void* appRecord);
// The GDIINFO16 of a device with these settings (the capability rules of FillGdiInfo).
void GdiInfoOf(const DRIVERDEVMODE16* pdm, GDIINFO16* gi);
// The device record's geometry from its settings copy (EnablePDevice steps 4-12).
void SetDeviceGeometry(PDEVICE* pdev);
// The template FillGdiInfo starts from.
extern const GDIINFO16 GdiInfoTemplate;

// Reads the user hatching file into the hatch table (slots 0-7 built in).
void SetUserHatching16(PDEVICE* pdev);

// The minimal EXTDEVICEMODE of ENABLE: the printer's stored settings (or
// defaults, then stored), with DM_MODIFY the public fields of the
// application's record merged, with DM_COPY the result copied out. 1 (IDOK),
// or -1 without a device name.
#define DM16_UPDATE 1
#define DM16_COPY 2
#define DM16_PROMPT 4
#define DM16_MODIFY 8
INT16 ExtDeviceModeMinimal(DRIVERDEVMODE16* pdmOut, const char* device, const char* port, const void* pdmIn,
                           const char* profile, UINT16 wMode);
// Loads the stored record of the printer into pdm, or builds, stores and
// takes the defaults; 1.
INT16 LoadDevModeFromPrinterData(DRIVERDEVMODE16* pdm, const char* port, const char* device, const char* profile);
// Merges the public fields an application record carries (bounded by its
// dmSize) into the current record; 1.
INT16 MergePublicFields16(DRIVERDEVMODE16* pdmCur, const void* pdmIn);

// The band machine and the page ends (CONTROL's NEXTBAND and NEWFRAME).
INT16 NextBand16(PDEVICE* pdev, RECT16* pRect);
INT16 NewFrame16(PDEVICE* pdev);
// The band rectangle of band i of c for GDI, with the band state and the cleared band buffers.
void SetBandRect(PDEVICE* pdev, RECT16* pRect, LONG i, LONG c);
