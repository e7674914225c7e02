// Set-up of the interface driver's fuzz targets over a caller's record: a
// printer of one model row installed with its data file and opened, the
// driver's code registered as the driver version folder's KVRDUI.DLL and
// loaded, and the caller's record laid in a buffer as large as its own header
// declares (the bytes after the input are zeros, as the spooler's copies are).
#pragma once
#include <algorithm>
#include <cstring>

#include "lib/devmode.h"
#include "lib/modeldb.h"
#include "platform/nt/files.h"
#include "platform/nt/spooler.h"
#include "platform/nt/ui_modules.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/exports.h"

#define KV_FUZZ_RECORD_HEAD 72  // bytes of a record up to dmFields, the header read for its sizes

inline WCHAR kFuzzPrinter[] = u"Fuzz";

// The open printer and the loaded driver.
struct FUZZ_UI_PRINTER {
    HANDLE hPrinter;
    HMODULE hModule;
};

inline FUZZ_UI_PRINTER FuzzUiOpen(DWORD row)
{
    static const WCHAR kModule[] = KV_DRIVER_VERSION_DIRECTORY u"\\KVRDUI.DLL";
    static const WCHAR kDataFile[] = KV_DRIVER_VERSION_DIRECTORY u"\\KVRD.PPD";
    static const KVUI_EXPORT kExports[] = {{"DllInitialize", (FARPROC)&DllInitialize}};
    FUZZ_UI_PRINTER p = {nullptr, nullptr};
    FuzzCheck(KvFilesPut(kDataFile, "PPD", 3), "data file stored");
    FuzzCheck(KvSpoolerAddPrinter(kFuzzPrinter, DeviceName_Info[row].ModelName), "printer installed");
    KvSpoolerSetDriverFiles(kFuzzPrinter, nullptr, kDataFile, nullptr, nullptr);
    FuzzCheck(OpenPrinterW(kFuzzPrinter, &p.hPrinter, nullptr), "printer opened");
    KvModuleRegisterLinked(kModule, kExports, 1);
    p.hModule = LoadLibraryW(kModule);
    FuzzCheck(p.hModule != nullptr, "module loaded");
    return p;
}

inline void FuzzUiClose(FUZZ_UI_PRINTER* p)
{
    ClosePrinter(p->hPrinter);
    FreeLibrary(p->hModule);
    KvModuleProcessEnd();
}

// The rest of the input as the caller's record, then zeros up to what its
// header declares (dmSize + dmDriverExtra); the buffer's size into *pcb.
inline uint8_t* FuzzCallerRecord(const FuzzInput* in, size_t* pcb)
{
    uint8_t head[KV_FUZZ_RECORD_HEAD] = {};
    std::memcpy(head, in->p, std::min(in->n, sizeof head));
    WORD dmSize, dmExtra;
    std::memcpy(&dmSize, head + offsetof(DEVMODEW, dmSize), sizeof dmSize);
    std::memcpy(&dmExtra, head + offsetof(DEVMODEW, dmDriverExtra), sizeof dmExtra);
    *pcb = std::max({in->n, sizeof head, (size_t)dmSize + dmExtra});
    uint8_t* record = ExactBuffer(*pcb, 0);
    std::memcpy(record, in->p, in->n);
    return record;
}
