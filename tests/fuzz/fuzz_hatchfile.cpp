// Fuzz target of the user hatching file reader: any bytes as KORVANTA.HAT in
// the driver directory of a printer, loaded into a device record with user
// hatching on, then a hatch brush of every style 0-7 in a few colours. The
// built-in slots stay as they are without a file, at most 32 records load,
// and a brush gets either a built-in slot, keeping its style and colour, or
// a loaded record of its style with a colour of 24 bits; nothing stays open.
//
// Input: the whole file.
#include <cstdlib>
#include <cstring>

#include "platform/nt/files.h"
#include "platform/nt/spooler.h"
#include "render/hatchfile.h"
#include "render/pdev.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const WCHAR kPrinter[] = u"Hatch Printer";
const WCHAR kHatchFile[] = KV_DRIVER_VERSION_DIRECTORY u"\\KORVANTA.HAT";

// The engine device the printer is bound to; only its address matters.
int g_device;

// The built-in slots 0-5 as a record without user hatching gets them.
HATCHSLOT g_builtin[HATCH_BUILTIN];
bool g_builtinMade;

// A zeroed device record with its tags, HP-GL/2 output and user hatching on.
PDEV* NewPdev()
{
    PDEV* pdev = (PDEV*)std::calloc(1, sizeof(PDEV));
    pdev->dwSignature = pdev->dwSignatureEnd = PDEV_SIGNATURE;
    pdev->dm.dmPublic.dmSize = sizeof(DEVMODEW);
    pdev->dm.dmExtra.OptionFlags = OF_HPGL2;
    pdev->dm.dmExtra.UserHatching = 1;
    return pdev;
}

void MakeBuiltin(HDEV hdev)
{
    PDEV* pdev = NewPdev();
    pdev->dm.dmExtra.UserHatching = 0;
    SetUserHatching(pdev, hdev);
    std::memcpy(g_builtin, pdev->HatchSlot, sizeof g_builtin);
    std::free(pdev);
    g_builtinMade = true;
}

// One brush of a style and colour, checked against the slots it may come from.
void CheckBrush(PDEV* pdev, ULONG style, ULONG color)
{
    ULONG c = color, s = style;
    const BYTE* pat = SetHatchBrushStyle(pdev, &c, &s);
    FuzzCheck(pat != nullptr, "a brush gets a pattern");
    FuzzCheck((c & 0xFF000000u) == 0, "a brush colour of 24 bits");
    if (s == style) {
        bool builtin = false;
        for (LONG i = 0; i < HATCH_BUILTIN; i++) builtin = builtin || pat == pdev->HatchSlot[i].abPattern;
        FuzzCheck(builtin, "a brush keeping its style gets a built-in slot");
        FuzzCheck(c == color, "a brush on a built-in slot keeps its colour");
        return;
    }
    FuzzCheck(style < HATCH_BUILTIN, "only styles 0-5 take a user record");
    FuzzCheck(s >= HATCH_BUILTIN && s < (ULONG)(HATCH_BUILTIN + pdev->cUserHatch), "a user slot that was loaded");
    FuzzCheck(pat == pdev->HatchSlot[s].abPattern, "the pattern of the slot the style names");
    FuzzCheck((ULONG)pdev->HatchSlot[s].sStyle == style, "a user record of the brush's style");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KvLedgerResetAll();
    const HDEV hdev = (HDEV)&g_device;
    FuzzCheck(KvSpoolerAddPrinter(kPrinter, u"KVRD"), "printer added");
    FuzzCheck(KvSpoolerBindDevice(hdev, kPrinter), "device bound");
    if (!g_builtinMade) MakeBuiltin(hdev);
    FuzzCheck(KvFilesPut(kHatchFile, data, size), "hatching file stored");

    PDEV* pdev = NewPdev();
    SetUserHatching(pdev, hdev);
    FuzzCheck(pdev->cUserHatch >= 0 && pdev->cUserHatch <= HATCH_USER_MAX, "0 to 32 user records");
    FuzzCheck(pdev->sHatchWidth == HATCHFILE_PATTERN_SIZE && pdev->sHatchHeight == HATCHFILE_PATTERN_SIZE,
              "16 x 16 patterns");
    FuzzCheck(std::memcmp(pdev->HatchSlot, g_builtin, sizeof g_builtin) == 0, "built-in slots as without a file");

    // Black, white, and the colour the first record asks for, when the file reaches it.
    ULONG colors[3] = {0x000000, 0xFFFFFF, 0x112233};
    const size_t at = HATCHFILE_RECORDS_OFFSET + 16;
    if (size >= at + 3) colors[2] = ((ULONG)data[at] << 16) | ((ULONG)data[at + 1] << 8) | data[at + 2];
    for (ULONG style = 0; style < 8; style++) {
        for (ULONG color : colors) CheckBrush(pdev, style, color);
    }

    std::free(pdev);
    FuzzEndInput();
    return 0;
}
