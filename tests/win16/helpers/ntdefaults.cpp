// A helper of the 16-bit settings tests, linked against the interface build
// of the library: writes the NT default record of every row of the NT model
// list (device name = model name) to the file named on the command line, with
// both default print setting files present (600 dpi, the print-and-cut head).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/defaults.h"
#include "lib/modeldb.h"
#include "lib/ppdobj.h"
#include "platform/nt/files.h"

namespace {

const WCHAR kDataFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\KVPLT.PPD";
const WCHAR kStm[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\STM.TBU";
const WCHAR kWz3[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\PRG.WZ3";
constexpr size_t kTextAt = 400;

std::vector<BYTE> SettingFile()
{
    std::vector<BYTE> f(kTextAt, 0);
    std::memcpy(f.data(), "Korvanta", 8);
    std::memcpy(f.data() + 16, "WZ2275", 6);
    for (unsigned q = 0; q < 6; q++)
        for (int i = 0; i < 4; i++) f[120 + 40 * q + i] = (BYTE)(kTextAt >> (8 * i));
    const std::string text = "@PJL SET RESOLUTION=600\r\n";
    f.insert(f.end(), text.begin(), text.end());
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::vector<BYTE> f = SettingFile();
    if (!KvFilesPut(kDataFile, "PPD", 3) || !KvFilesPut(kStm, f.data(), f.size()) ||
        !KvFilesPut(kWz3, f.data(), f.size()))
        return 1;
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) return 1;
    for (DWORD row = 0; row < KV_MODEL_COUNT; row++) {
        PPDDATA* ppd = PpdCreate(kDataFile, DeviceName_Info[row].ModelName);
        DRIVERDEVMODE dm;
        std::memset(&dm, 0, sizeof dm);
        if (!ppd || !SetDefaultDevMode(&dm, DeviceName_Info[row].ModelName, ppd)) return 1;
        PpdDelete(ppd);
        if (std::fwrite(&dm, sizeof dm, 1, out) != 1) return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
