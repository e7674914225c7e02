// Internal declarations of the rendering core shared between its files: the
// global semaphore, the device-record helpers, the band set-up and the parts
// of the job flow that other files call.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"
#include "render/pdev.h"

#define KV_PAGE_SIZE_LIMIT 460000  // largest paper width or length, 0.1 mm

// The one global semaphore: held only around model-object creation.
extern HSEMAPHORE hPpdSemaphore;

// The device record behind an engine surface, or null when the surface or its
// record is not valid (last error 87 is set then).
PDEV* PdevFromSurface(SURFOBJ* pso);
// The device record behind an engine handle, or null (last error 87 set).
PDEV* PdevFromHandle(DHPDEV dhpdev);

// Frees the module, the printer properties and the model object, then the heap with the record.
void FreePdevMemory(PDEV* pdev);
// Builds the job's settings and the record's state from the three settings records.
BOOL FillPsDevData(PDEV* pdev, DEVMODEW* pdm, HDEV hdev, PCWSTR pwszDeviceName);
// Reports the device information; FALSE only when the palette cannot be made.
BOOL FillPsDevInfo(PDEV* pdev, ULONG cjDevInfo, DEVINFO* pdi);
// Reports the device capabilities: at most the smaller of cjCaps and 264 bytes.
void FillPsDevCaps(PDEV* pdev, ULONG cjCaps, ULONG* pdevcaps);
// Derives paper size and printable rectangle from the job's form.
BOOL SetFormMetrics(PDEV* pdev);

// Computes the current band from the band index and reports its origin.
void SetBandInfo(PDEV* pdev, POINTL* pptl);

// TRUE for a job with any raster mode bit.
inline BOOL bRasterMode(const PDEV* pdev) { return (pdev->dm.dmExtra.OptionFlags & OF_RASTER_MODES) != 0; }
