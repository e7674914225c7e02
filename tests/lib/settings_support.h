// Helpers of the settings tests: a model object for a row of the model list
// (with its data file in the driver directory), default records, and reads of
// little-endian values at byte offsets of a record.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lib/defaults.h"
#include "lib/devmode.h"
#include "lib/modeldb.h"
#include "lib/ppdobj.h"
#include "platform/nt/files.h"

inline const WCHAR kTestDataFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\KVPLT.PPD";
inline const WCHAR kTestDriverDir[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3";

// Row numbers of the model list used by the tests.
enum {
    ROW_PLOTTER = 0,   // family 0, class 0x0090
    ROW_SPINDREL = 1,  // family 4, HP-GL/2
    ROW_BR5831 = 2,    // family 0, flat bed
    ROW_HV2962 = 13,   // family 2
    ROW_WM4634 = 23,   // family 9, ink GA
    ROW_WM1064 = 44,   // family 15
    ROW_WZ7392 = 53,   // family 19
    ROW_YB2758 = 59,   // family 21
    ROW_YB9822 = 60,   // family 22
};

// A model object of one row; the test frees it with PpdDelete.
inline PPDDATA* MakeModel(DWORD row)
{
    EXPECT_TRUE(KvFilesPut(kTestDataFile, "PPD", 3));
    PPDDATA* ppd = PpdCreate(kTestDataFile, DeviceName_Info[row].ModelName);
    EXPECT_NE(ppd, nullptr);
    return ppd;
}

// The default record of a row.
inline DRIVERDEVMODE DefaultRecord(DWORD row, const WCHAR* device = u"Plotter 1")
{
    DRIVERDEVMODE dm;
    std::memset(&dm, 0xCC, sizeof dm);
    PPDDATA* ppd = MakeModel(row);
    if (ppd) {
        EXPECT_TRUE(SetDefaultDevMode(&dm, device, ppd));
        PpdDelete(ppd);
    }
    return dm;
}

inline const BYTE* Bytes(const void* p) { return (const BYTE*)p; }
inline unsigned U16At(const void* p, size_t off) { return Bytes(p)[off] | (Bytes(p)[off + 1] << 8); }
inline unsigned long U32At(const void* p, size_t off)
{
    return (unsigned long)U16At(p, off) | ((unsigned long)U16At(p, off + 2) << 16);
}
inline long I32At(const void* p, size_t off) { return (long)(int32_t)U32At(p, off); }

// A wide string literal as it is stored.
inline std::u16string Wide(const WCHAR* s, size_t max)
{
    size_t n = 0;
    while (n < max && s[n]) n++;
    return std::u16string(s, n);
}
