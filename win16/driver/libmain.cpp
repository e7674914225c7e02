// The library entry of KORVANTA: keeps the module instance, initialises the
// local heap and hands the string table to the resource loader; and the
// table of the driver's exports.
#include "platform/win16/kernel16.h"
#include "win16/driver/entry16.h"
#include "win16/driver/strings16.h"

namespace {

HINSTANCE16 g_hInstance = 0;

}  // namespace

const EXPORT16 kExports16[KV16_EXPORT_COUNT] = {
    {"LibMain", 0},
    {"CONTROL", 3},
    {"DISABLE", 4},
    {"ENABLE", 5},
};

HINSTANCE16 DriverInstance() { return g_hInstance; }

INT16 LibMain(HINSTANCE16 hInstance, UINT16 wDataSeg, UINT16 cbHeapSize, const char* lpszCmdLine)
{
    (void)lpszCmdLine;
    g_hInstance = hInstance;
    LocalInit(wDataSeg, 0, cbHeapSize);
    UINT16 count = 0;
    const STRINGRES16* table = DriverStrings(&count);
    RegisterModuleStrings(hInstance, table, count);
    return 1;
}
