// The 16-bit reader of the user hatching file: KORVANTA.HAT from the system
// directory, read piece by piece with the 16-bit file calls; any short read
// leaves no user patterns at all. Colours are kept as stored. Slots 0-7 hold
// the solid and empty patterns and the six hatch styles, user records follow.
#include <cstring>

#include "lib/hatchpattern.h"
#include "platform/win16/kernel16.h"
#include "win16/driver/entry16.h"
#include "win16/driver/pdevice.h"

namespace {

constexpr int kSlotSolid = 0;
constexpr int kSlotEmpty = 1;
constexpr int kSlotFirstStyle = 2;

static_assert(HATCH16_USER_MAX == HATCHFILE_RECORDS_MAX && HATCH16_PATTERN_BYTES == HATCH_PATTERN_SIZE_BYTES);
static_assert(HATCH16_BUILTIN == kSlotFirstStyle + HATCH_PATTERN_STYLES);

LONG I16At(const BYTE* pb) { return (SHORT)(pb[0] | (pb[1] << 8)); }
DWORD U32At(const BYTE* pb) { return (DWORD)pb[0] | (DWORD)pb[1] << 8 | (DWORD)pb[2] << 16 | (DWORD)pb[3] << 24; }

bool ReadAll(HFILE16 h, void* buf, UINT16 cb) { return _lread(h, buf, cb) == cb; }

// The records of an open file into the user slots; their count, 0 on any fault.
INT16 ReadRecords(PDEVICE* pdev, HFILE16 h)
{
    BYTE header[HATCHFILE_RECORDS_OFFSET];
    if (!ReadAll(h, header, sizeof header) || !HatchHeaderMatches(header)) return 0;
    const LONG n = GetHatchDataNum(header);
    SIZEL size;
    if (n == 0 || !GetHatchSize(header, &size)) return 0;
    for (LONG i = 0; i < n; i++) {
        BYTE head[HATCHFILE_HEAD_SIZE];
        HATCHSLOT16* ps = &pdev->HatchSlots[HATCH16_BUILTIN + i];
        if (!ReadAll(h, head, sizeof head) || !ReadAll(h, ps->Pattern, HATCH16_PATTERN_BYTES)) return 0;
        ps->Style = GetHatchPattern(I16At(head + HATCHFILE_HEAD_STYLE));
        ps->AnyColor = head[HATCHFILE_HEAD_ANYCOLOR];
        ps->KeepColor = head[HATCHFILE_HEAD_KEEPCOLOR];
        ps->Color = U32At(head + HATCHFILE_HEAD_COLOR);
        ps->NewColor = U32At(head + HATCHFILE_HEAD_NEWCOLOR);
    }
    pdev->HatchWidth = (INT16)size.cx;
    pdev->HatchHeight = (INT16)size.cy;
    return (INT16)n;
}

// The file's name: the system directory and the file name; FALSE when it does not fit.
bool HatchFilePath(char* path, size_t cb)
{
    const UINT16 n = GetSystemDirectory(path, (UINT16)cb);
    const size_t name = sizeof HATCHFILE_NAME_A;  // with its terminator
    if (n == 0 || n >= cb || n + 1 + name > cb) return false;
    path[n] = '\\';
    std::memcpy(path + n + 1, HATCHFILE_NAME_A, name);
    return true;
}

}  // namespace

void SetUserHatching16(PDEVICE* pdev)
{
    pdev->HatchUserCount = 0;
    const DRIVEREXTRA16& x = pdev->dm.dmExtra;
    if ((x.OptionFlags & (OF_Raster | OF_HPGL2)) && x.UserHatching) {
        char path[MAX_PATH];
        if (HatchFilePath(path, sizeof path)) {
            const HFILE16 h = _lopen(path, OF16_READ);
            if (h != HFILE16_ERROR) {
                pdev->HatchUserCount = ReadRecords(pdev, h);
                _lclose(h);
            }
        }
    }
    if (pdev->HatchUserCount == 0) {
        pdev->HatchWidth = HATCHFILE_PATTERN_SIZE;
        pdev->HatchHeight = HATCHFILE_PATTERN_SIZE;
        for (int i = HATCH16_BUILTIN; i < HATCH16_SLOTS; i++) pdev->HatchSlots[i] = {};
    }
    for (int s = 0; s < HATCH16_BUILTIN; s++) {
        HATCHSLOT16* ps = &pdev->HatchSlots[s];
        ps->AnyColor = 1;
        ps->KeepColor = 1;
        ps->Color = ps->NewColor = 0;
        if (s == kSlotSolid || s == kSlotEmpty) {
            ps->Style = HATCH_STYLE_NONE;
            std::memset(ps->Pattern, s == kSlotSolid ? 0xFF : 0, HATCH16_PATTERN_BYTES);
        } else {
            ps->Style = (INT16)(s - kSlotFirstStyle);
            BuiltinHatchPattern(s - kSlotFirstStyle, ps->Pattern);
        }
    }
}
