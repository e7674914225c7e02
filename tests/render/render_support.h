// Helpers of the rendering-driver tests: a device record in plain memory
// bound to a spooler printer (for the output channel and the band and raster
// routines), a whole printer set up for one model, and the spooler's bytes.
#pragma once
#include <string>

#include "platform/nt/engine_job.h"
#include "render/pdev.h"

// A device record outside any heap, with its tags, a printer whose sink
// receives its output, and the given OptionFlags.
struct TestPdev {
    PDEV* pdev;
    HANDLE hPrinter;
};
TestPdev MakeTestPdev(ULONG optionFlags);
void FreeTestPdev(TestPdev& t);

// The bytes a printer's sink holds.
std::string SinkBytes(const char16_t* printer);

// One printer set up for a model, with an engine device bound to the driver
// table (called directly in-process, as the engine does).
struct TestPrinter {
    std::u16string name;  // the model name, also the printer name
    HANDLE hPrinter;
    KVENG_DEVICE dev;
};
// Installs the printer with its driver and data files; FALSE when it cannot.
BOOL SetupPrinter(TestPrinter& tp, const char16_t* model);
// Enables the driver, the device record and the surface; FALSE at the first failure.
BOOL EnableAll(TestPrinter& tp, DEVMODEW* pdm = nullptr);
// Disables what is enabled, closes the printer and frees the engine device.
void TeardownPrinter(TestPrinter& tp);
// The device record behind the engine device.
inline PDEV* Pdev(TestPrinter& tp) { return (PDEV*)tp.dev.dhpdev; }

// Forgets the driver's global semaphore after a test (the ledger must end empty).
void ReleaseDriverGlobals();

// Installs a colour table file of zeros in the printer-driver directory and
// names it in the record: jobs whose colour mode reads the driver's own
// tables then find one when the surface is enabled. Families 15 and 19 take
// the plotter's own quality (0 and 4), which reads no print setting file.
void NameColourTable(DRIVERDEVMODE* pdm);
// A model's default record with the colour table file of NameColourTable.
DRIVERDEVMODE DefaultRecordWithColourTable(int row);

// The model name of a row of the model list, as UTF-16.
std::u16string ModelName(int row);
