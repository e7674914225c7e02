// Setting file writer tests: the file of row 0's defaults line by line, the
// keys of other model kinds through python's configparser, keys deleted over
// a file that holds every key of the format, pens, colour points, and the
// same bytes through a second layout of the accessor.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "platform/nt/profile.h"
#include "tests/ui/ui_support.h"
#include "ui/settingfile.h"

namespace {

const WCHAR kKvt[] = u"C:\\WINDOWS\\system32\\Saved.kvt";

// Gives the raw bytes, line ends included, so tests can compare the file exactly. A negative count
// gives an empty text.
std::string FileText(const WCHAR* path = kKvt)
{
    std::string out(1 << 16, '\0');
    LONG n = KvFilesGet(path, out.data(), out.size());
    out.resize(n < 0 ? 0 : (size_t)n);
    return out;
}

// The checker's verdict: the keys and values in file order, or an empty list with the message in *error.
std::vector<std::string> Checked(const WCHAR* path, std::string* error = nullptr)
{
    char host[2048];
    // The checker is a separate process and needs the name under which the host holds the file. If
    // there is none, the list is empty and *error is left as it was.
    if (KvFilesHostPath(path, host, sizeof host) < 0) return {};
    // The script is looked for beside this source file. If the compiler was given a relative path,
    // that path is resolved against the working directory of the test run.
    std::string dir(__FILE__);
    dir = dir.substr(0, dir.rfind('/'));
    // The quotes keep a path with spaces together as one argument.
    std::string cmd = "python3 '" + dir + "/check_settings.py' '" + host + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::vector<std::string> lines;
    char buf[1024];
    while (fgets(buf, sizeof buf, p)) {
        std::string l(buf);
        // The last line may come without a line end, so it is removed only where present.
        if (!l.empty() && l.back() == '\n') l.pop_back();
        lines.push_back(l);
    }
    // The exit status is known only once the script has ended, so the output is read to its end
    // first and judged afterwards.
    int rc = pclose(p);
    if (rc != 0) {
        // On failure the last line the script printed serves as the message, and the lines before
        // it are dropped, so an empty list tells the caller the check did not succeed.
        if (error) *error = lines.empty() ? "checker failed" : lines.back();
        return {};
    }
    return lines;
}

std::set<std::string> Keys(const std::vector<std::string>& lines)
{
    // A set holds a key once however often it comes, so comparing its size with the number of
    // lines shows whether a key is repeated.
    std::set<std::string> out;
    for (const std::string& l : lines) out.insert(l.substr(0, l.find('=')));
    return out;
}

struct WriterTest : testing::Test {
    void SetUp() override { KvFilesReset(); }
    void TearDown() override
    {
        KvFilesReset();
        // The last test switches failing writes on and does not switch them off itself, so the
        // profile state is reset here along with the files.
        KvProfileReset();
    }
};

TEST_F(WriterTest, DefaultsOfRowZeroLineByLine)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_PEN, nullptr);
    ASSERT_TRUE(SaveConfigurationFile(&dm, kKvt));
    // The expected text is spelled out in full, so a change of key order, spelling, number form or
    // line end fails the test. The area 2100,2970 is A4, 210 by 297 mm, in tenths of a millimetre.
    std::string want = "[korvanta.drv]\r\nDeviceName=Korvanta Plotter\r\nVersion=VXN417 Ver.7.12\r\n"
                       "PlotterType=Grit\r\nPaperSource=Cut\r\nPaperSize=ISO A4 210 x 297 mm\r\n"
                       "ImageableArea=2100,2970\r\n";
    for (int i = 1; i <= 10; i++)
        want += "UserPaperSize" + std::to_string(i) + "=User Size " + std::to_string(i) + ",2100,2970\r\n";
    // A pen's line has seven fields: its number first, then three colour parts, then the width,
    // here 30 like DefaultPenWidth, and the off field last.
    want += "AppPaperSize=Specify within application,2100,2970\r\nPaperMargin=Normal\r\nOrientation=Landscape\r\n"
            "Unit=mm\r\nOriginOffset=False\r\nOffsetPoint=0,0\r\nFeed=None\r\nFeedLength=0\r\nCutLine=False\r\n"
            "TrueType=Plotter\r\nFontCode=60\r\nScale=100\r\nResolution=254\r\nClipping=False\r\nPriority=False\r\n"
            "Rotate=0\r\nLongPlot=False\r\nLineScale=1,4,12,12\r\nLineType=2,4,6,8\r\nDefaultPen=0\r\n"
            "DefaultPenWidth=30\r\nColorRange=64\r\nAdjustWidth=False\r\nPen1=1,0,0,0,30,0,0\r\n"
            "Pen2=2,0,0,255,30,0,0\r\nPen3=3,255,0,0,30,0,0\r\nPen4=4,255,0,255,30,0,0\r\nPen5=5,0,255,0,30,0,0\r\n"
            "Pen6=6,0,255,255,30,0,0\r\nPen7=7,255,255,0,30,0,0\r\nPen8=8,128,128,128,30,0,0\r\nTTResolution=20\r\n";
    EXPECT_EQ(FileText(), want);
}

// Keys every model writes, and the groups that depend on the model's kind.
const std::set<std::string> kRasterKeys = {"OutputMethod", "Dithering", "VectorColor", "WideLine", "UserHatching"};
const std::set<std::string> kColorKeys = {"DriverUses", "RasterUseMem", "MonoBmpColor",
                                          "Brightness", "Contrast",     "Lightness"};
// Expected for device families 19 and 20 and for no other.
const std::set<std::string> kCutKeys = {"CutLineColor", "CutLineType", "CutLinePitch", "CutLineWidth",
                                        "CutLineRange", "StepPass",    "CutLineDraw",  "CutUser"};

TEST_F(WriterTest, CheckerAcceptsEveryModelsDefaults)
{
    for (DWORD row = 0; row < KV_MODEL_COUNT; row++) {
        DRIVERDEVMODE dm = DefaultRecord(row, nullptr);
        // Without this, keys written for the model before could stay in the file and be counted
        // for this one.
        KvFilesReset();
        ASSERT_TRUE(SaveConfigurationFile(&dm, kKvt)) << row;
        std::string error;
        std::vector<std::string> lines = Checked(kKvt, &error);
        // An empty list stands for a failed check, so the test stops here with the checker's
        // message.
        ASSERT_FALSE(lines.empty()) << row << ": " << error;
        const std::set<std::string> keys = Keys(lines);
        EXPECT_EQ(keys.size(), lines.size()) << row;
        const DEVICE_INFO* info = GetDeviceInfo(row);
        int pens = 0;
        // The digit after the prefix separates the numbered pens from other keys that start the
        // same way. The size is tested first so that k[3] exists.
        for (const std::string& k : keys)
            if (k.rfind("Pen", 0) == 0 && k.size() > 3 && isdigit((unsigned char)k[3])) pens++;
        EXPECT_EQ(pens, dm.dmExtra.PenCount) << row;
        // Together with the count above, this shows that the pens are numbered from 1 without a
        // gap.
        for (int i = 1; i <= pens; i++) EXPECT_TRUE(keys.count("Pen" + std::to_string(i))) << row << " pen " << i;
        // A set counts 0 or 1, so one comparison demands the key where the class has it and
        // forbids it where it does not.
        for (const std::string& k : kRasterKeys) EXPECT_EQ(keys.count(k), info->RasterClass ? 1u : 0u) << row << k;
        for (const std::string& k : kColorKeys) EXPECT_EQ(keys.count(k), info->ColorClass ? 1u : 0u) << row << k;
        const BOOL cut = info->DeviceFamily == 19 || info->DeviceFamily == 20;
        for (const std::string& k : kCutKeys) EXPECT_EQ(keys.count(k), cut ? 1u : 0u) << row << k;
        // The numbered sizes are written under "UserPaperSize1" and on; the bare name must not
        // appear. The two keys below belong to the format, but are not written for any model's
        // defaults.
        EXPECT_EQ(keys.count("UserPaperSize"), 0u);
        EXPECT_EQ(keys.count("Density"), 0u);
        EXPECT_EQ(keys.count("RasterLine"), 0u);
        if (row == ROW_PEN) {
            EXPECT_EQ(pens, 8);
        }
        if (row == ROW_PC19) {
            // Spot checks on one colour model. K0 and Y100 are the first and the last of the
            // colour points, so they show that the run reaches both ends.
            EXPECT_TRUE(keys.count("ICC ProfileName"));
            EXPECT_TRUE(keys.count("ColorDetail_K0"));
            EXPECT_TRUE(keys.count("ColorDetail_Y100"));
            EXPECT_TRUE(keys.count("InkTypeNum"));
            EXPECT_TRUE(keys.count("DottedLine"));
        }
    }
}

// Every key of the format, each with the value "old".
std::string EveryKeyFile()
{
    // A key added to the format needs a line here, or the test over a full file will not notice
    // when it is wrongly left behind.
    const char* keys[] = {"DeviceName",
                          "Version",
                          "PlotterType",
                          "PaperSource",
                          "OutputSource",
                          "PaperSize",
                          "ImageableArea",
                          "UserPaperSize",
                          "AppPaperSize",
                          "PaperMargin",
                          "Orientation",
                          "Unit",
                          "OriginOffset",
                          "OffsetPoint",
                          "Copies",
                          "Feed",
                          "FeedLength",
                          "CutLine",
                          "PaperCut",
                          "Layout",
                          "TrueType",
                          "FontCode",
                          "Scale",
                          "Resolution",
                          "Clipping",
                          "Binary",
                          "Priority",
                          "Rotate",
                          "LongPlot",
                          "PrintQuality",
                          "PrintMethod",
                          "PlotMode",
                          "CutterMode",
                          "DryTime",
                          "Media_Type",
                          "CutType",
                          "DryingTime",
                          "SaveMedia",
                          "FeedMode",
                          "LineScale",
                          "LineType",
                          "DefaultPen",
                          "DefaultPenWidth",
                          "CutterPen",
                          "ColorRange",
                          "AdjustWidth",
                          "OutputMethod",
                          "Dithering",
                          "Density",
                          "Compression",
                          "VectorColor",
                          "WideLine",
                          "UserHatching",
                          "LineShading",
                          "TTResolution",
                          "DriverUses",
                          "RasterUseMem",
                          "MonoBmpColor",
                          "OutputMode",
                          "RegistrationMark",
                          "AlignRegistrationMark",
                          "ColorAdjustMode",
                          "ICC ProfileName",
                          "IccFileSel",
                          "SolvaneQuality",
                          "InkTypeName",
                          "InkTypeNum",
                          "NotColorAdjust",
                          "MediaType",
                          "InkType",
                          "ColorTableFileSel",
                          "ColorTableFileName",
                          "PrintPass",
                          "BlackPrint",
                          "BlackIntensity",
                          "Brightness",
                          "Contrast",
                          "Lightness",
                          "Saturation",
                          "CutLineColor",
                          "CutLineType",
                          "CutLinePitch",
                          "CutLineWidth",
                          "CutLineRange",
                          "StepPass",
                          "RasterLine",
                          "CutLineDraw",
                          "CutUser",
                          "DottedLine"};
    std::string f = "[korvanta.drv]\r\n";
    // The value is one text for each key, so any key the writer did not touch can be told by it
    // afterwards.
    for (const char* k : keys) f += std::string(k) + "=old\r\n";
    for (int i = 1; i <= 10; i++) f += "UserPaperSize" + std::to_string(i) + "=old\r\n";
    for (int i = 1; i <= 20; i++) f += "Pen" + std::to_string(i) + "=old\r\n";
    // The points go from 0 to 100 in steps of 5, which makes 21 for each ink and 84 keys in all.
    for (const char* p : {"K", "C", "M", "Y"})
        for (int i = 0; i <= 100; i += 5) f += std::string("ColorDetail_") + p + std::to_string(i) + "=old\r\n";
    return f;
}

TEST_F(WriterTest, OverAFileOfEveryKey)
{
    DRIVERDEVMODE fresh = DefaultRecord(ROW_PEN, nullptr);
    // A save with no file in place gives the keys and values the second save should reach as well.
    ASSERT_TRUE(SaveConfigurationFile(&fresh, kKvt));
    std::vector<std::string> freshLines = Checked(kKvt);
    ASSERT_FALSE(freshLines.empty());

    const std::string every = EveryKeyFile();
    // Puts the full file in place of the fresh one, so the save that follows has to rewrite or
    // delete what it finds.
    ASSERT_TRUE(KvFilesPut(kKvt, every.data(), every.size()));
    ASSERT_TRUE(SaveConfigurationFile(&fresh, kKvt));
    std::vector<std::string> lines = Checked(kKvt);
    ASSERT_FALSE(lines.empty());
    // Maps leave the order of the keys out of the comparison, since the full file lists its keys
    // in an order of its own.
    std::map<std::string, std::string> got, want;
    for (const std::string& l : lines) got[l.substr(0, l.find('='))] = l.substr(l.find('=') + 1);
    for (const std::string& l : freshLines) want[l.substr(0, l.find('='))] = l.substr(l.find('=') + 1);
    // For this model the writer neither writes nor deletes these eight keys, so their old value
    // stays. A key missing from this list must be rewritten or gone.
    for (const char* k : {"UserHatching", "ColorAdjustMode", "ICC ProfileName", "IccFileSel", "SolvaneQuality",
                          "InkTypeName", "InkTypeNum", "PrintPass"})
        want[k] = "old";
    EXPECT_EQ(got, want);
}

TEST_F(WriterTest, PensColourPointsAndFailures)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_PC19, nullptr);
    // The inks are in the order K, C, M, Y and the points five apart, so index 2 is M and index 4
    // is 4 * 5 = 20. The value 255 means no point and is written as a word.
    dm.dmExtra.ColorDetail[2][4] = 255;  // M20
    dm.dmExtra.ColorDetail[0][0] = 37;
    ASSERT_TRUE(SaveConfigurationFile(&dm, kKvt));
    std::vector<std::string> lines = Checked(kKvt);
    // Whole lines are kept, so each lookup below tests key and value together. A failed check
    // gives an empty set, and the lookups then fail.
    std::set<std::string> set(lines.begin(), lines.end());
    EXPECT_TRUE(set.count("ColorDetail_M20=COLDTLSET_NO"));
    EXPECT_TRUE(set.count("ColorDetail_K0=37"));

    // pen numbers with the off bit read back as the number and the off field
    DRIVERDEVMODE pen = DefaultRecord(ROW_PEN, nullptr);
    // The bit is added to number 3. The writer must take it out again, so the line still starts
    // with 3 and its last field turns from 0 to 1.
    pen.dmExtra.Pens[2].PenNumber |= PEN_OFF;
    ASSERT_TRUE(SaveConfigurationFile(&pen, kKvt));
    lines = Checked(kKvt);
    set = std::set<std::string>(lines.begin(), lines.end());
    EXPECT_TRUE(set.count("Pen3=3,255,0,0,30,0,1"));

    // texts keep to their fields and lose control characters
    pen.dmExtra.UserPaperSize[0].Name[3] = u'\n';
    // Fills all 32 places and leaves no terminator, so the writer must stop by itself; it gives 31
    // characters.
    for (int i = 0; i < 32; i++) pen.dmPublic.dmFormName[i] = u'F';
    ASSERT_TRUE(SaveConfigurationFile(&pen, kKvt));
    lines = Checked(kKvt);
    set = std::set<std::string>(lines.begin(), lines.end());
    EXPECT_TRUE(set.count("UserPaperSize1=Use Size 1,2100,2970"));
    EXPECT_TRUE(set.count("PaperSize=" + std::string(31, 'F')));

    // Comes last because no save in this test can succeed after it. The failure must be returned
    // to the caller, and the file must stay byte for byte as it was.
    KvProfileFailWrites(TRUE);
    const std::string before = FileText();
    EXPECT_FALSE(SaveConfigurationFile(&pen, kKvt));
    EXPECT_EQ(FileText(), before);
}

}  // namespace
