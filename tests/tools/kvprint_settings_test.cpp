// kvprint with the interface driver: the installation through its printer
// upgrade, the device capabilities a line per query, setting files saved from
// a job's record and loaded into it, and the streams that stay the same
// whether a job's settings travel through a setting file or not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/nt/files.h"
#include "platform/nt/spooler.h"
#include "platform/nt/ui_driverui.h"
#include "platform/nt/ui_modules.h"
#include "platform/nt/ui_propsheet.h"
#include "tests/tools/kvprint_host.h"
#include "tests/tools/printset_files.h"
#include "tools/kvprint/kvprint.h"
#include "ui/settingfile.h"

namespace {

// KV_TEST_DATA is a string fixed at build time, so the sample job and the checker are found
// wherever the test runs from.
const std::string kSample = std::string(KV_TEST_DATA) + "/../../samples/sample.job";
const std::string kChecker = std::string(KV_TEST_DATA) + "/../ui/check_settings.py";
// SettingFileErrors expects this same text for another model's file, a missing file, an empty file
// and a folder given as the setting file.
const char kNotForDriver[] = "This file does not contain settings for this driver";

// The default model's capabilities, one line per query in code order.
const char kDefaultCapabilities[] =
    "DC_FIELDS 0x00010C0F\n"
    "DC_PAPERS 32 262 261 260 259 258 266 265 264 263 272 271 270 269 268 278 277 276 275 274 273 279 280 281 282 "
    "283 284 285 286 287 288 289 256\n"
    "DC_PAPERSIZE 32 2100x2970 2970x4200 4200x5940 5940x8410 8410x11890 2570x3640 3640x5150 5150x7280 7280x10300 "
    "2400x3300 3300x4500 4500x6250 6250x8800 8800x12300 2286x3048 3048x4572 4572x6096 6096x9144 9144x12192 "
    "7620x10668 2100x2970 2100x2970 2100x2970 2100x2970 2100x2970 2100x2970 2100x2970 2100x2970 2100x2970 "
    "2100x2970 2100x2970 2100x2970\n"
    "DC_MINEXTENT 32 2100x2970\n"
    "DC_MAXEXTENT 32 9144x12300\n"
    "DC_BINS -1\n"
    "DC_DUPLEX 0\n"
    "DC_SIZE 220\n"
    "DC_EXTRA 4464\n"
    "DC_VERSION 0x0401\n"
    "DC_DRIVER 0x070C\n"
    "DC_BINNAMES -1\n"
    "DC_ENUMRESOLUTIONS 7 100x100 200x200 254x254 400x400 508x508 1016x1016 2540x2540\n"
    "DC_FILEDEPENDENCIES 0\n"
    "DC_TRUETYPE 2\n"
    "DC_PAPERNAMES 32 \"ISO A4 210 x 297 mm\" \"ISO A3 297 x 420 mm\" \"ISO A2 420 x 594 mm\" \"ISO A1 594 x 841 mm\" "
    "\"ISO A0 841 x 1189 mm\" \"ISO B4 257 x 364 mm\" \"ISO B3 364 x 515 mm\" \"ISO B2 515 x 728 mm\" \"ISO B1 728 x "
    "1030 mm\" \"DIN A4 240 x 330 mm\" \"DIN A3 330 x 450 mm\" \"DIN A2 450 x 625 mm\" \"DIN A1 625 x 880 mm\" \"DIN "
    "A0 880 x 1230 mm\" \"ANSI A 9 x 12 in\" \"ANSI B 12 x 18 in\" \"ANSI C 18 x 24 in\" \"ANSI D 24 x 36 in\" \"ANSI "
    "E 36 x 48 in\" \"ANSI 30/42 30 x 42 in\" \"Free Size\" \"User Size 1\" \"User Size 2\" \"User Size 3\" \"User "
    "Size 4\" \"User Size 5\" \"User Size 6\" \"User Size 7\" \"User Size 8\" \"User Size 9\" \"User Size 10\" "
    "\"Specify within application\"\n"
    "DC_ORIENTATION 270\n"
    "DC_COPIES 1\n";

// Each test works in a scratch folder of its own. kvprint is run with that folder, so a relative
// name such as a.kvt in the arguments is the file the test later reads as dir + "/a.kvt". Some
// tests also call the tool's functions directly in this process; those have to leave the spooler
// and the sandbox clean for the tests after them.
class KvprintSettings : public testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeScratchDir("kvprint_settings");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { RemoveScratchDir(dir); }
    // Runs kvprint in the test folder; @ in the arguments stands for the folder.
    KvRun Run(std::string args)
    {
        // The search resumes behind the inserted path, so an @ inside the folder's own name is not
        // expanded again and the loop ends.
        for (size_t at = args.find('@'); at != std::string::npos; at = args.find('@', at + dir.size()))
            args.replace(at, 1, dir);
        return RunKvprint(dir, args, dir);
    }
    // The options a model's sample job needs: the colour table for the models
    // whose colour mode reads one and, on family 19, the print setting file.
    std::string JobOptions(int row, bool family19)
    {
        // Built with the count-and-character constructor because the content is NUL bytes, which a
        // plain literal would cut short.
        std::string table(12864, '\0');
        table[256] = 1;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // kvprint opens the table.
        std::ofstream(dir + "/TEST.TBL", std::ios::binary) << table;
        // The text ends in a space because the family 19 options and the callers' "-o ..." are
        // appended to it directly.
        std::string opts =
            "--model '" + Narrow(ModelNameAt(row)) + "' --install '" + dir + "/TEST.TBL' --set colortable=TEST.TBL ";
        return family19 ? opts + printset::Install(dir, "PRG.WZ3", printset::Wz3()) : opts;
    }
    std::string dir;
};

// A file with one line replaced; the line must be there.
std::string Replaced(const std::string& text, const std::string& line, const std::string& with)
{
    // Searching with the line break included makes the match reach the line's end, so a value that
    // merely starts with the wanted text is not taken.
    size_t at = text.find(line + "\r\n");
    EXPECT_NE(at, std::string::npos) << line;
    // A function that returns a value cannot use ASSERT, so the failure is recorded above and the
    // text goes back unchanged; substr at npos would throw.
    if (at == std::string::npos) return text;
    // Only the line's text is cut out. The tail starts at its "\r\n", so the replacement is passed
    // without a line break.
    return text.substr(0, at) + with + text.substr(at + line.size());
}

TEST_F(KvprintSettings, InstallationStoresThePrinterDataThroughTheInterfaceDriver)
{
    // The spooler's values live in this process, and the count of two below holds only when
    // nothing from an earlier installation is left.
    KvSpoolerReset();
    HANDLE h = nullptr;
    std::string err;
    ASSERT_TRUE(InstallPrinter(u"Korvanta Plotter", &h, &err, KVRDUI_MODULE)) << err;
    EXPECT_TRUE(KvModuleIsLoaded(KVPRINT_UI_FILE));
    // Written by DrvUpgradePrinter through the spooler's calls, size first.
    ASSERT_EQ(KvSpoolerSetValueCount(), 2u);
    EXPECT_EQ(std::u16string(KvSpoolerSetValueName(0)), u"PrinterDataSize");
    EXPECT_EQ(std::u16string(KvSpoolerSetValueName(1)), u"PrinterData");
    DWORD type = 0, size = 0;
    // The return value is the number of bytes stored: 4 for this DWORD, and 36 for the binary
    // value read below, which is also the number stored here.
    EXPECT_EQ(KvSpoolerGetValue(u"Korvanta Plotter", u"PrinterDataSize", &type, &size, sizeof size), 4);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(size, 36u);
    BYTE data[64] = {};
    ASSERT_EQ(KvSpoolerGetValue(u"Korvanta Plotter", u"PrinterData", &type, data, sizeof data), 36);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    // The explicit length keeps the NUL in the fourth byte: 4 leading bytes plus the 16 characters
    // of the name make 20. Filling up to 36 then adds 16 zero bytes.
    std::string want("\x0C\x07\x24\x00Korvanta Plotter", 20);
    want.resize(36, '\0');
    EXPECT_EQ(std::string((const char*)data, 36), want);
    ClosePrinter(h);
    RemoveSandbox();
    // The process end detached it, and a second installation in this process loads it afresh.
    EXPECT_FALSE(KvModuleIsLoaded(KVPRINT_UI_FILE));
    KvSpoolerReset();
    ASSERT_TRUE(InstallPrinter(u"Korvanta Plotter", &h, &err, KVRDUI_MODULE)) << err;
    EXPECT_NE(InstalledUiModule(), nullptr);
    ClosePrinter(h);
    RemoveSandbox();
    // The module pointer is cleared along with the sandbox, so no later caller can get a handle to
    // an unloaded module.
    EXPECT_EQ(InstalledUiModule(), nullptr);
    KvSpoolerReset();
}

TEST_F(KvprintSettings, CapabilitiesLineByLine)
{
    KvRun r = Run("--capabilities");
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole text is compared, so the order of the lines and the spacing within them count as
    // well as the values.
    EXPECT_EQ(r.out, kDefaultCapabilities);
    EXPECT_EQ(r.err, "");

    // Copy flag 1: copies up to 99.
    r = Run("--model '" + Narrow(ModelNameAt(19)) + "' --capabilities");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out).back(), "DC_COPIES 99");
    // One line for each of the 18 queries, as in kDefaultCapabilities; the fixed indexes used
    // further down rely on this count.
    ASSERT_EQ(Lines(r.out).size(), 18u);

    // The record of a setting file is the one asked about: its first user size.
    ASSERT_EQ(Run("--save-settings @/a.kvt -o @/out.plt '" + kSample + "'").status, 0);
    // Both the name and the size of the first user paper change, so the names and the sizes can
    // each be seen to come from the file.
    std::string file =
        Replaced(ReadFile(dir + "/a.kvt"), "UserPaperSize1=User Size 1,2100,2970", "UserPaperSize1=Poster,3000,4000");
    std::ofstream(dir + "/poster.kvt", std::ios::binary) << file;
    r = Run("--settings poster.kvt --capabilities");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_NE(lines[15].find("\"Free Size\" \"Poster\" \"User Size 2\""), std::string::npos) << lines[15];
    // In DC_PAPERSIZE the 7620x10668 sheet is followed by the free size, still 2100x2970, then the
    // changed 3000x4000 and the untouched second user size.
    EXPECT_NE(lines[2].find("7620x10668 2100x2970 3000x4000 2100x2970"), std::string::npos) << lines[2];
    // The maximum takes width and height separately, 9144 from the 9144x12192 sheet and 12300 from
    // the 8800x12300 one. A 3000x4000 paper is below both, so the line stays as it was.
    EXPECT_EQ(lines[4], "DC_MAXEXTENT 32 9144x12300");
}

// The record is handed straight to PrintCapabilities in this process, so its content can be chosen
// freely without a setting file.
TEST_F(KvprintSettings, ARecordTheQueriesRefuseEndsTheCapabilitiesWithTheQuerysName)
{
    KvSpoolerReset();
    HANDLE h = nullptr;
    std::string err;
    ASSERT_TRUE(InstallPrinter(u"Korvanta Plotter", &h, &err, KVRDUI_MODULE)) << err;
    DRIVERDEVMODE bad;
    std::memset(&bad, 0, sizeof bad);
    bad.dmPublic.dmSize = 100;  // of no known version
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int rc = PrintCapabilities(h, u"Korvanta Plotter", &bad.dmPublic);
    // Both captures are ended before the checks, so that messages of failing checks reach the real
    // output.
    std::string out = testing::internal::GetCapturedStdout(), errText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, KVPRINT_EXIT_DRIVER);
    // The first query already fails, so not even one capability line comes out.
    EXPECT_EQ(out, "");
    EXPECT_NE(errText.find("DC_FIELDS answered -1"), std::string::npos) << errText;
    ClosePrinter(h);
    RemoveSandbox();
    KvSpoolerReset();
}

TEST_F(KvprintSettings, SavedFileIsTheInterfaceDriversFileOfItsRecord)
{
    const int rows[] = {0, 22, 53};
    for (int row : rows) {
        std::u16string model = ModelNameAt(row);
        SCOPED_TRACE(Narrow(model));
        // What the interface driver gives out for the printer, written by its own writer.
        KvSpoolerReset();
        HANDLE h = nullptr;
        std::string err;
        ASSERT_TRUE(InstallPrinter(model, &h, &err, KVRDUI_MODULE)) << err;
        auto pfn = (PFN_DRVDOCUMENTPROPERTIES)GetProcAddress(InstalledUiModule(), "DrvDocumentProperties");
        ASSERT_NE(pfn, nullptr);
        DRIVERDEVMODE dm;
        std::memset(&dm, 0, sizeof dm);
        // With DM_COPY and no input record the driver writes the printer's own settings into dm; 1
        // is IDOK.
        EXPECT_EQ(pfn(nullptr, h, (LPWSTR)model.c_str(), &dm.dmPublic, nullptr, DM_COPY), 1);
        EXPECT_TRUE(SaveConfigurationFile(&dm, u"C:\\EXPECTED.KVT"));
        // The first call, without a buffer, asks for the size only; the second fills a string of
        // that size. A size of zero or less leaves the string empty.
        LONG cb = KvFilesGet(u"C:\\EXPECTED.KVT", nullptr, 0);
        std::string want(cb > 0 ? (size_t)cb : 0, '\0');
        KvFilesGet(u"C:\\EXPECTED.KVT", want.data(), want.size());
        ClosePrinter(h);
        RemoveSandbox();
        KvSpoolerReset();
        // Checked only after the handle, sandbox and spooler are cleaned up, because a failing
        // ASSERT leaves the test at once.
        ASSERT_FALSE(want.empty());

        KvRun r = Run("--model '" + Narrow(model) + "' --save-settings a.kvt -o out.plt '" + kSample + "'");
        // Family 19 prints only with its print setting file; the file is written before the job plays.
        EXPECT_EQ(r.status, row == 53 ? 1 : 0) << r.err;
        EXPECT_EQ(ReadFile(dir + "/a.kvt"), want);
        // A separate script reads the saved file too, so the check does not rest on the driver's
        // own writer alone. Its exit status is what counts; its normal output is dropped.
        std::string cmd = "python3 '" + kChecker + "' '" + dir + "/a.kvt' >/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

TEST_F(KvprintSettings, StreamsAreTheSameThroughASettingFile)
{
    const int rows[] = {0, 9, 13, 25, 53, 59};
    std::vector<std::string> models = Lines(Run("--list-models").out);
    // Guards the indexing by row below, the highest being 59.
    ASSERT_EQ(models.size(), 62u);
    for (int row : rows) {
        SCOPED_TRACE(Narrow(ModelNameAt(row)));
        // The tabs on both sides make this match a whole column of the model list, not part of
        // another entry.
        std::string opts = JobOptions(row, models[(size_t)row].find("\tfamily 19\t") != std::string::npos);
        // The same job runs three times with the same options: without a setting file, while
        // saving one, and with that file loaded. Saving must not disturb the job, and loading must
        // change nothing.
        KvRun r = Run(opts + "-o plain.plt '" + kSample + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        r = Run(opts + "--save-settings a.kvt -o saved.plt '" + kSample + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        r = Run(opts + "--settings a.kvt -o loaded.plt '" + kSample + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        std::string plain = ReadFile(dir + "/plain.plt");
        // Without this, three empty streams would pass as equal.
        ASSERT_FALSE(plain.empty());
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole streams.
        EXPECT_TRUE(ReadFile(dir + "/saved.plt") == plain);
        EXPECT_TRUE(ReadFile(dir + "/loaded.plt") == plain);
        // Lines splits at the line feed and leaves the carriage return, hence the "\r" at the end
        // of the expected text.
        EXPECT_EQ(Lines(ReadFile(dir + "/a.kvt"))[1], "DeviceName=" + Narrow(ModelNameAt(row)) + "\r");
    }
}

TEST_F(KvprintSettings, FileSettingsReachTheJobAndSetChangesThem)
{
    ASSERT_EQ(Run("--save-settings a.kvt -o plain.plt '" + kSample + "'").status, 0);
    std::ofstream(dir + "/portrait.kvt", std::ios::binary)
        << Replaced(ReadFile(dir + "/a.kvt"), "Orientation=Landscape", "Orientation=Portrait");
    // Portrait is reached by three routes: --set alone, an edited file alone, and a landscape file
    // with --set on top. The last one shows that --set wins over the file.
    ASSERT_EQ(Run("--set orientation=portrait -o set.plt '" + kSample + "'").status, 0);
    ASSERT_EQ(Run("--settings portrait.kvt -o file.plt '" + kSample + "'").status, 0);
    ASSERT_EQ(Run("--settings a.kvt --set orientation=portrait -o both.plt '" + kSample + "'").status, 0);
    std::string plain = ReadFile(dir + "/plain.plt"), portrait = ReadFile(dir + "/set.plt");
    // The orientation has to alter the stream, or the comparisons below would prove nothing.
    ASSERT_NE(plain, portrait);
    EXPECT_TRUE(ReadFile(dir + "/file.plt") == portrait);
    EXPECT_TRUE(ReadFile(dir + "/both.plt") == portrait);
    // Saved after the --set fields are changed.
    ASSERT_EQ(
        Run("--settings a.kvt --set orientation=portrait --save-settings b.kvt -o both.plt '" + kSample + "'").status,
        0);
    // Equal to the hand-edited file, so --set changed the orientation line and no other.
    EXPECT_EQ(ReadFile(dir + "/b.kvt"), ReadFile(dir + "/portrait.kvt"));
}

TEST_F(KvprintSettings, SettingFileErrors)
{
    // Saved for another model; the cases below name no model, so the default one has to refuse
    // this file.
    ASSERT_EQ(Run("--model '" + Narrow(ModelNameAt(59)) + "' --save-settings other.kvt -o setup.plt '" + kSample + "'")
                  .status,
              0);
    std::ofstream(dir + "/empty.kvt") << "";
    // An invalid --set argument of 100 characters, long enough for the message to shorten it: 40
    // characters are quoted, followed by the full length.
    const std::string longSet = "--set " + std::string(100, 'x');
    struct Case {
        std::string args;
        int status;
        std::string err;  // text standard error holds
    } cases[] = {
        {"--settings other.kvt -o out.plt '" + kSample + "'", 2, "other.kvt: " + std::string(kNotForDriver)},
        {"--settings other.kvt --capabilities", 2, "other.kvt: " + std::string(kNotForDriver)},
        {"--settings missing.kvt -o out.plt '" + kSample + "'", 2, "missing.kvt: " + std::string(kNotForDriver)},
        {"--settings empty.kvt --capabilities", 2, "empty.kvt: " + std::string(kNotForDriver)},
        {"--settings @ --capabilities", 2, dir + ": " + kNotForDriver},
        {"--save-settings @/no/such/dir/a.kvt -o out.plt '" + kSample + "'", 2, "cannot write " + dir + "/no/such"},
        {"--capabilities '" + kSample + "'", 2, "--capabilities plays no job"},
        {"--save-settings a.kvt --capabilities", 2, "--save-settings saves a job's settings"},
        {"--ui-driver @/none.so --capabilities", 1, "cannot load the interface driver " + dir + "/none.so"},
        {longSet + " --capabilities", 2, "not \"" + std::string(40, 'x') + "\"... (100 characters)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        KvRun r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // Refused arguments leave standard output empty, so a script reading the capabilities gets
        // no partial list.
        EXPECT_EQ(r.out, "");
    }
    // The case above finds 40 x's in a row; finding no run of 41 shows that the quote stops
    // exactly there.
    EXPECT_EQ(Run(longSet + " --capabilities").err.find(std::string(41, 'x')), std::string::npos);
    EXPECT_FALSE(std::ifstream(dir + "/out.plt").good());  // no job played with a refused file
    // The only case that names this file combines --save-settings with --capabilities, and it must
    // be refused before anything is written.
    EXPECT_FALSE(std::ifstream(dir + "/a.kvt").good());
}

}  // namespace
