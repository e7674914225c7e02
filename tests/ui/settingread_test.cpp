// Setting file reader tests: a saved record read back into a fresh default
// record of every model, the acceptance rules key by key on written files,
// the model check with an alias and the refusal through a sheet's block.
#include <string>

#include "lib/kvstring.h"
#include "lib/sanitize.h"
#include "platform/nt/profile.h"
#include "tests/ui/ui_support.h"
#include "ui/settingfile.h"

namespace {

// Writes setting files with SaveConfigurationFile, reads them back with LoadSettingsRecord and
// compares the records. The tests share the path below, and the platform's file and profile state
// outlives a test, so the fixture clears it. For single values, a test saves a default record
// first and then overwrites keys through the private profile call. The last test also loads
// through a sheet's block, where a refusal ends in a message box.
const WCHAR kKvt[] = u"C:\\WINDOWS\\system32\\Read.kvt";

struct ReaderTest : testing::Test {
    void SetUp() override { KvFilesReset(); }
    void TearDown() override
    {
        KvFilesReset();
        KvProfileReset();
    }
};

// Settings every model carries in its file, set away from the defaults.
void ChangeCarried(DRIVERDEVMODE* dm)
{
    DRIVEREXTRA& x = dm->dmExtra;
    const DEVICE_INFO* row = GetDeviceInfo(x.ModelIndex);
    dm->dmPublic.dmOrientation = DMORIENT_PORTRAIT;
    x.Scale = 150;
    x.FontCode = 7;
    x.ColorRange = 99;
    x.TTResolution = 33;
    x.OffsetPoint[0] = 10;
    x.OffsetPoint[1] = -20;
    CopyStringW(x.UserPaperSize[4].Name, u"Mine", KV_USERPAPER_NAME_CHARS);
    x.UserPaperSize[4].Width = 3000;
    x.UserPaperSize[4].Length = 4000;
    CopyStringW(x.AppPaperSize.Name, u"Theirs", KV_USERPAPER_NAME_CHARS);
    x.LineScaleAuto = 0;
    x.LineScale[0] = 2;
    x.LineScale[3] = -5;
    if (x.PenCount) x.Pens[0].Color = 0x123456;
    // Flipped, not set, so it differs from the default whichever way that stands.
    x.OptionFlags ^= OF_OriginOffset;
    if (row->ColorClass) {
        x.Brightness = 40;
        x.Lightness = 60;
    }
    // A field changed here must come back from the file, so anything a model's file lacks has to
    // keep its default. Cut line and pass settings are therefore changed for families 19 and 20
    // alone.
    if (x.DeviceFamily == 19 || x.DeviceFamily == 20) {
        x.CutLineWidth = 5;
        x.CutLineType = 0x15;
        x.StepPass = 7;
    }
}

TEST_F(ReaderTest, RoundTripOnEveryModel)
{
    for (DWORD row = 0; row < KV_MODEL_COUNT; row++) {
        SCOPED_TRACE(row);
        DRIVERDEVMODE saved = DefaultRecord(row, nullptr);
        ChangeCarried(&saved);
        // Removes the previous model's file, so no key of it can linger in this one.
        KvFilesReset();
        ASSERT_TRUE(SaveConfigurationFile(&saved, kKvt));
        DRIVERDEVMODE loaded = DefaultRecord(row, nullptr);
        ASSERT_TRUE(LoadSettingsRecord(&loaded, kKvt));
        // the format does not carry these
        std::memcpy(loaded.dmExtra.MonoCustColors, saved.dmExtra.MonoCustColors, sizeof saved.dmExtra.MonoCustColors);
        // Copied over so that the byte comparison below does not fail on them; another field left
        // out of the format would need the same.
        std::memcpy(loaded.dmExtra.CutLineCustColors, saved.dmExtra.CutLineCustColors,
                    sizeof saved.dmExtra.CutLineCustColors);
        loaded.dmExtra.Mirror = saved.dmExtra.Mirror;
        // recomputed from the form by the reader, not carried
        loaded.dmExtra.PaperWidth = saved.dmExtra.PaperWidth;
        loaded.dmExtra.PaperLength = saved.dmExtra.PaperLength;
        std::memcpy(loaded.dmExtra.PrintableArea, saved.dmExtra.PrintableArea, sizeof saved.dmExtra.PrintableArea);
        EXPECT_EQ(loaded.dmExtra.Scale, 150);
        EXPECT_EQ(loaded.dmPublic.dmOrientation, DMORIENT_PORTRAIT);
        EXPECT_EQ(loaded.dmExtra.OffsetPoint[1], -20);
        if (saved.dmExtra.PenCount) {
            EXPECT_EQ(loaded.dmExtra.Pens[0].Color, 0x123456u);
        }
        EXPECT_EQ(std::memcmp(&loaded.dmExtra, &saved.dmExtra, sizeof saved.dmExtra), 0);
        EXPECT_EQ(std::memcmp(&loaded.dmPublic, &saved.dmPublic, sizeof saved.dmPublic), 0);
        if (std::memcmp(&loaded, &saved, sizeof saved) != 0) {
            const BYTE* a = (const BYTE*)&loaded;
            const BYTE* b = (const BYTE*)&saved;
            // memcmp tells just that the records differ; this finds the offset. The public part
            // comes first with 220 bytes, so offset 230 would be byte 10 of the private part.
            for (size_t i = 0; i < sizeof saved; i++)
                if (a[i] != b[i]) {
                    ADD_FAILURE() << "first difference at byte " << i;
                    break;
                }
        }
    }
}

// One key changed in the saved defaults of a row, read into a fresh default record.
struct EDGE {
    const char* name;
    DWORD row;
    const WCHAR* key;
    const WCHAR* value;  // null removes the key
    // Gets the loaded record and the untouched default. It is a plain function pointer, so the
    // lambdas in the table cannot capture anything.
    bool (*check)(const DRIVERDEVMODE& d, const DRIVERDEVMODE& def);
};

// A value outside its limits does not fail the load; the setting falls back instead. DryTime shows
// the edge: 3599 is taken, while 3600 leaves the default.
const EDGE kEdges[] = {
    {"PORTRAIT", 0, u"Orientation", u"PORTRAIT",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE&) { return d.dmPublic.dmOrientation == DMORIENT_PORTRAIT; }},
    {"no pens", 0, u"Pen1", nullptr,
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE&) {
         // Without Pen1 the whole pen list counts as absent: PenCount drops to 0 and every entry
         // is cleared, except that the width becomes 30.
         for (const PENENTRY& p : d.dmExtra.Pens)
             if (p.PenNumber || p.Color || p.Speed || p.Width != 30 || p.Force || p.Quality) return false;
         return d.dmExtra.PenCount == 0;
     }},
    {"no CutLineType", ROW_PC19, u"CutLineType", nullptr,
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE&) { return d.dmExtra.CutLineType == 0; }},
    {"DryTime 3600", 22, u"DryTime", u"3600",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE& def) { return d.dmExtra.DryTime == def.dmExtra.DryTime; }},
    {"DryTime 3599", 22, u"DryTime", u"3599",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE&) { return d.dmExtra.DryTime == 3599; }},
    {"Copies 100", 22, u"Copies", u"100",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE& def) { return d.dmPublic.dmCopies == def.dmPublic.dmCopies; }},
    {"32-character name", 0, u"UserPaperSize2", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345,3000,3000",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE& def) {
         // 26 letters and 6 digits make 32 characters, one too many with the terminator. The whole
         // entry is refused, so its 3000 x 3000 is dropped too.
         return std::memcmp(&d.dmExtra.UserPaperSize[1], &def.dmExtra.UserPaperSize[1], sizeof(USERPAPER)) == 0;
     }},
    {"31-character name", 0, u"UserPaperSize2", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234,3000,3000",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE&) { return d.dmExtra.UserPaperSize[1].Width == 3000; }},
    {"OffsetPoint outside", 0, u"OffsetPoint", u"99999,5",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE&) {
         // One coordinate out of range zeroes both, so the 5 is lost as well.
         return d.dmExtra.OffsetPoint[0] == 0 && d.dmExtra.OffsetPoint[1] == 0;
     }},
    {"Resolution 0", 0, u"Resolution", u"0",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE&) { return d.dmPublic.dmPrintQuality == 254; }},
    {"Resolution 65536", 0, u"Resolution", u"65536",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE&) { return d.dmPublic.dmPrintQuality == 254; }},
    {"form name in another case", 0, u"PaperSize", u"iso a4 210 x 297 mm",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE&) {
         // The name is matched without regard to case, and the record receives the form's own
         // spelling and id. The clear free-size flag confirms that a listed form was matched.
         return std::u16string(d.dmPublic.dmFormName) == u"ISO A4 210 x 297 mm" && d.dmPublic.dmPaperSize == 262 &&
                !(d.dmExtra.OptionFlags & OF_FreeSizeForm);
     }},
    {"LongPlot without its class", 2, u"LongPlot", u"True",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE&) { return !(d.dmExtra.OptionFlags & OF_LongPlot); }},
    {"Takeup without its class", 0, u"PaperSource", u"Takeup",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE& def) { return d.dmExtra.PaperSource == def.dmExtra.PaperSource; }},
    {"InkTypeNum 2", ROW_PC19, u"InkTypeNum", u"2",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE&) { return d.dmExtra.InkType == 2; }},
    {"UNC profile", ROW_PC19, u"ICC ProfileName", u"\\\\server\\x.wz3",
     [](const DRIVERDEVMODE& d, const DRIVERDEVMODE&) { return d.dmExtra.IccProfileName[0] == 0; }},
};

TEST_F(ReaderTest, AcceptanceRules)
{
    for (const EDGE& e : kEdges) {
        SCOPED_TRACE(e.name);
        KvFilesReset();
        const DRIVERDEVMODE def = DefaultRecord(e.row, nullptr);
        ASSERT_TRUE(SaveConfigurationFile(&def, kKvt));
        ASSERT_TRUE(WritePrivateProfileStringW(KV_SETTING_SECTION, e.key, e.value, kKvt));
        DRIVERDEVMODE d = DefaultRecord(e.row, nullptr);
        ASSERT_TRUE(LoadSettingsRecord(&d, kKvt));
        EXPECT_TRUE(e.check(d, def));
    }
}

TEST_F(ReaderTest, HpglPenWithWhiteOutputGetsItsBit)
{
    DWORD row = 0;
    DRIVERDEVMODE def;
    // Looks for the first model with OF_HPGL2 set; row ends at KV_MODEL_COUNT when there is none,
    // which the assertion catches.
    for (; row < KV_MODEL_COUNT; row++) {
        def = DefaultRecord(row, nullptr);
        if (def.dmExtra.OptionFlags & OF_HPGL2) break;
    }
    ASSERT_LT(row, (DWORD)KV_MODEL_COUNT);
    def.dmExtra.PenCount = 1;
    ASSERT_TRUE(SaveConfigurationFile(&def, kKvt));
    ASSERT_TRUE(WritePrivateProfileStringW(KV_SETTING_SECTION, u"Pen1", u"1,10,20,30,255,255,255,35", kKvt));
    DRIVERDEVMODE d = DefaultRecord(row, nullptr);
    ASSERT_TRUE(LoadSettingsRecord(&d, kKvt));
    // Written as 1 and read as 3: the white second colour, 255,255,255, adds bit 2 to the number.
    EXPECT_EQ(d.dmExtra.Pens[0].PenNumber, 3u);
    EXPECT_EQ(d.dmExtra.Pens[0].Color, 0x1E140Au);
    // On this kind of model the second colour goes into Speed, packed like the first, where 10,
    // 20, 30 became 0x1E140A with red in the low byte.
    EXPECT_EQ(d.dmExtra.Pens[0].Speed, 0xFFFFFF);
    EXPECT_EQ(d.dmExtra.Pens[0].Width, 35);
}

TEST(GetPenColorTest, ThreeComponents)
{
    KV_SPLIT s = {u"1,2,3,256,0,0"};
    COLORREF c = 7;
    EXPECT_TRUE(GetPenColor(&s, &c));
    EXPECT_EQ(c, 0x030201u);
    // Each call goes on where the last one stopped. The first used 1, 2 and 3; this one meets 256,
    // which does not fit a byte, and fails without touching the output.
    EXPECT_FALSE(GetPenColor(&s, &c));
    EXPECT_EQ(c, 0x030201u);
    KV_SPLIT t = {u"4,5"};
    EXPECT_FALSE(GetPenColor(&t, &c));
}

struct ReaderSheetTest : UiTest {};

TEST_F(ReaderSheetTest, AliasAcceptedOnlyForItsModelAndRefusalLeavesTheRecord)
{
    DRIVERDEVMODE file = DefaultRecord(13, nullptr);
    ASSERT_TRUE(SaveConfigurationFile(&file, kKvt));
    // The file was saved for row 13 but now bears another name, which the reader must accept for
    // that row. Scale 77 shows that the values were then read.
    ASSERT_TRUE(WritePrivateProfileStringW(KV_SETTING_SECTION, u"DeviceName", u"Korvanta HV4837", kKvt));
    ASSERT_TRUE(WritePrivateProfileStringW(KV_SETTING_SECTION, u"Scale", u"77", kKvt));
    DRIVERDEVMODE own = DefaultRecord(13, nullptr);
    ASSERT_TRUE(LoadSettingsRecord(&own, kKvt));
    EXPECT_EQ(own.dmExtra.Scale, 77);

    // The fixture's printer is of another model than row 13, so the same file must be refused
    // here.
    DocumentUiData* block = FillUiData(printer, nullptr);
    ASSERT_NE(block, nullptr);
    DRIVERDEVMODE before;
    std::memcpy(&before, block->ctx.pRecord, sizeof before);
    // Cleared so that the one box counted below comes from this load.
    KvUiClearLogs();
    EXPECT_EQ(LoadConfigurationFile(nullptr, block, kKvt), 0);
    EXPECT_EQ(std::memcmp(&before, block->ctx.pRecord, sizeof before), 0);
    std::vector<KVUI_MSGBOX> boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::u16string(boxes[0].caption), u"Load Configration File");
    EXPECT_EQ(std::u16string(boxes[0].text), u"This file does not contain settings for this driver");
    EndUiData(block);
}

}  // namespace
