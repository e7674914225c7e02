// Fuzz target of the 16-bit user hatching reader: any bytes as KORVANTA.HAT
// in the system directory, read into a device record with user hatching on.
// The eight built-in slots are always the same, at most 32 records load,
// without records the pattern size is 16 x 16 and the user slots are empty,
// every loaded style is 0-6; nothing stays open.
//
// Input: the whole file.
#include <cstdlib>
#include <cstring>

#include "platform/nt/files.h"
#include "platform/win16/kernel16.h"
#include "tests/fuzz/fuzz_support.h"
#include "win16/driver/entry16.h"
#include "win16/driver/pdevice.h"

namespace {

HATCHSLOT16 g_builtin[HATCH16_BUILTIN];
bool g_builtinMade;

PDEVICE* NewDevice(WORD hatching)
{
    PDEVICE* p = (PDEVICE*)std::calloc(1, sizeof(PDEVICE));
    p->Tag = PDEVICE_TAG;
    p->dm.dmExtra.OptionFlags = OF_Raster;
    p->dm.dmExtra.UserHatching = hatching;
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!g_builtinMade) {
        PDEVICE* p = NewDevice(0);
        SetUserHatching16(p);
        std::memcpy(g_builtin, p->HatchSlots, sizeof g_builtin);
        std::free(p);
        g_builtinMade = true;
    }
    KvFilesPut(u"C:\\WINDOWS\\SYSTEM\\KORVANTA.HAT", data, size);
    PDEVICE* p = NewDevice(1);
    SetUserHatching16(p);
    FuzzCheck(std::memcmp(p->HatchSlots, g_builtin, sizeof g_builtin) == 0, "the built-in slots");
    FuzzCheck(p->HatchUserCount >= 0 && p->HatchUserCount <= HATCH16_USER_MAX, "at most 32 records");
    if (p->HatchUserCount == 0) {
        FuzzCheck(p->HatchWidth == 16 && p->HatchHeight == 16, "16 x 16 without records");
        for (int i = HATCH16_BUILTIN; i < HATCH16_SLOTS; i++) {
            const HATCHSLOT16 zero = {};
            FuzzCheck(std::memcmp(&p->HatchSlots[i], &zero, sizeof zero) == 0, "no user records at all");
        }
    }
    for (int i = 0; i < p->HatchUserCount; i++) {
        const INT16 s = p->HatchSlots[HATCH16_BUILTIN + i].Style;
        FuzzCheck(s >= 0 && s <= 6, "a style of 0-6");
    }
    std::free(p);
    FuzzEndInput();
    return 0;
}
