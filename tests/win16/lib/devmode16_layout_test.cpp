// The 16-bit settings record against an independent decoder: a record with a
// distinct value in every field is written to a file and decoded by a python
// struct reader made from the record's field table; every field must come
// back under its name with its value. Also the 16-bit OptionFlags positions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lib/devmode16.h"

namespace {

// Checks the 16-bit settings record from two sides. The first test fills a record, writes its raw
// bytes to a temporary file, lets a python script decode them, and compares the printed "name
// value" lines with lines built from the C++ members. FillDistinct, Expected and the script's
// table therefore have to change together when a field is added, moved or retyped. The second test
// converts single option flags between the NT and the 16-bit positions. Text fields are cut at
// their array length, so a name that fills its array without a terminator is not read past its
// end.
std::string Str(const char* s, size_t n) { return std::string(s, strnlen(s, n)); }

// The record every field of which holds a value of its own.
void FillDistinct(DRIVERDEVMODE16* pdm)
{
    // Clearing first gives the bytes behind each string's terminator, and whatever is not set
    // below, a known value of 0 in the file.
    std::memset(pdm, 0, sizeof *pdm);
    DEVMODE16* pub = &pdm->dmPublic;
    DRIVEREXTRA16* x = &pdm->dmExtra;
    std::strcpy(pub->dmDeviceName, "Printer One");
    pub->dmSpecVersion = 0x0400;
    pub->dmDriverVersion = 0x070C;
    // 148 and 3068 add up to 3216, the length of a whole stored record.
    pub->dmSize = 148;
    pub->dmDriverExtra = 3068;
    pub->dmFields = 0x12345678;
    pub->dmOrientation = 2;
    pub->dmPaperSize = 262;
    pub->dmPaperLength = -2970;
    pub->dmPaperWidth = 2100;
    pub->dmCopies = 7;
    pub->dmPrintQuality = 300;
    pub->dmColor = 2;
    std::strcpy(x->DeviceName, "Model Name");
    x->ModelIndex = 61;
    x->Scale = 150;
    x->DeviceFamily = 0x01020304;
    // The four bytes all differ and the top bit is set, so a wrong byte order or a signed read
    // shows: the decoder must print 2309737967, not a negative number.
    x->OptionFlags = 0x89ABCDEF;
    x->FeedLength = -123456;
    x->DefaultPen = 3;
    x->CutterPen = 8;
    x->PenCount = 64;
    // The index goes into all six members, so a wrong stride between pens shows as well as a wrong
    // offset inside one. Pen 5 must come back as "2147483653 261 -5 35 10 15".
    for (int i = 0; i < KV_MAX_PENS; i++) {
        const PENENTRY e = {0x80000000u + (DWORD)i, 0x100u + (DWORD)i, -i, 30 + i, 2 * i, 3 * i};
        std::memcpy(&x->Pens[i], &e, sizeof e);  // the record's pens are only 2-byte aligned
    }
    x->LineScaleAuto = 1;
    // Four arrays share the index but keep separate ranges: -10 to -13, 20 to 23, 1000 to 4000 and
    // -30 to -33. The negative ones catch a decoder that reads these words as unsigned, which
    // would turn -10 into 65526.
    for (int i = 0; i < 4; i++) {
        x->LineScale[i] = (SHORT)(-10 - i);
        x->LineType[i] = (SHORT)(20 + i);
        x->PrintableArea[i] = 1000 * (i + 1);
        x->CutLinePitch[i] = (SHORT)(-30 - i);
    }
    x->ImageableArea[0] = 11111;
    x->ImageableArea[1] = 22222;
    std::strcpy(x->FormName, "ISO A4");
    x->PaperWidth = 2100;
    x->PaperLength = 2970;
    // The 22 words are numbered by their place in this list, ColorRange 500 up to BlackIntensity
    // 521. The values lie above 255, so both bytes of a word matter. The pointer type also makes
    // the compiler refuse a member that is no longer a WORD.
    WORD* words[] = {&x->ColorRange,      &x->PaperSource,   &x->OutputSource, &x->PaperMargin,  &x->PrintMethod,
                     &x->PrintQuality,    &x->DryTime,       &x->Compression,  &x->Rotate,       &x->TTResolution,
                     &x->DefaultPenWidth, &x->Mirror,        &x->DriverUses,   &x->RasterUseMem, &x->MediaType,
                     &x->InkType,         &x->Brightness,    &x->Contrast,     &x->Lightness,    &x->Saturation,
                     &x->BlackPrint,      &x->BlackIntensity};
    WORD v = 500;
    for (WORD* w : words) *w = v++;
    // Runs from 0 to 83 through the four curves and so still fits a byte; curve 2, point 3 holds 2
    // * 21 + 3 = 45.
    for (int c = 0; c < 4; c++)
        for (int p = 0; p < 21; p++) x->ColorDetail[c][p] = (BYTE)(c * 21 + p);
    std::strcpy(x->ColorTableFileName, "C:\\WINDOWS\\SYSTEM\\COLOR\\TABLE.CTB");
    x->ColorTableFileSel = 1;
    x->MonoBmpColor = {-2, 0x00112233, 0x00445566};
    // The two colour arrays differ in their third byte, so neither can pass for the other if their
    // offsets are mixed up.
    for (int i = 0; i < 16; i++) {
        x->MonoCustColors[i] = 0x10000u + (DWORD)i;
        x->CutLineCustColors[i] = 0x20000u + (DWORD)i;
    }
    x->FontCode = 60;
    for (int k = 0; k < KV_USER_PAPERS; k++) {
        std::snprintf(x->UserPaperSize[k].Name, sizeof x->UserPaperSize[k].Name, "Paper %d", k);
        x->UserPaperSize[k].Width = 1000 + k;
        x->UserPaperSize[k].Length = 2000 + k;
    }
    std::strcpy(x->AppPaperSize.Name, "Application");
    x->AppPaperSize.Width = 3000;
    x->AppPaperSize.Length = 4000;
    x->UserHatching = 1;
    x->OffsetPoint[0] = -5;
    x->OffsetPoint[1] = 6;
    x->Media_Type = 2;
    x->DryingTime = 3;
    x->ColorAdjustMode = 4;
    x->IccFileSel = 1;
    std::strcpy(x->IccProfileName, "C:\\WINDOWS\\SYSTEM\\COLOR\\STM.TBU");
    x->RasterResolution = 600;
    std::strcpy(x->SolvaneQuality, "Quality Name");
    x->Dithering = 5;
    x->OutputMode = 1;
    x->SaveMedia = 1;
    x->CutterMode = 2;
    x->RegistrationMark = 1;
    x->CutLineColor = 0x00ABCDEF;
    x->CutLineType = 3;
    // Reserved bytes get values too, so that a neighbouring field that grows or shifts into them
    // is noticed.
    x->Reserved3150[0] = 0xA1;
    x->Reserved3150[1] = 0xA2;
    for (int i = 0; i < 8; i++) x->Reserved3160[i] = (BYTE)(0xB0 + i);
    x->CutLineWidth = 4;
    x->CutLineRange = 5;
    x->StepPass = 6;
    x->CutLineDraw = 7;
    x->CutUser = 2;
    x->DottedLine = 9;
    std::strcpy(x->InkTypeName, "Ink Name");
    x->PrintPass = 11;
    x->AlignRegistrationMark = 12;
}

// What the decoder must print for the record, in the table's order.
std::vector<std::string> Expected(const DRIVERDEVMODE16& dm)
{
    std::vector<std::string> out;
    // One entry is one output line of the decoder. Array members call this once per element and
    // repeat the name, while pens, papers and MonoBmpColor put their members on a single line.
    auto line = [&out](const char* name, const std::string& value) { out.push_back(std::string(name) + " " + value); };
    // Widening to long long lets one helper print signed and unsigned fields alike: a DWORD with
    // its top bit set stays positive, -123456 stays negative, and a BYTE comes out as a number,
    // not a character.
    auto num = [](long long v) { return std::to_string(v); };
    const DEVMODE16& p = dm.dmPublic;
    const DRIVEREXTRA16& x = dm.dmExtra;
    line("dmDeviceName", Str(p.dmDeviceName, 32));
    line("dmSpecVersion", num(p.dmSpecVersion));
    line("dmDriverVersion", num(p.dmDriverVersion));
    line("dmSize", num(p.dmSize));
    line("dmDriverExtra", num(p.dmDriverExtra));
    line("dmFields", num(p.dmFields));
    line("dmOrientation", num(p.dmOrientation));
    line("dmPaperSize", num(p.dmPaperSize));
    line("dmPaperLength", num(p.dmPaperLength));
    line("dmPaperWidth", num(p.dmPaperWidth));
    line("dmCopies", num(p.dmCopies));
    line("dmPrintQuality", num(p.dmPrintQuality));
    line("dmColor", num(p.dmColor));
    line("DeviceName", Str(x.DeviceName, 32));
    line("ModelIndex", num(x.ModelIndex));
    line("Scale", num(x.Scale));
    line("DeviceFamily", num(x.DeviceFamily));
    line("OptionFlags", num(x.OptionFlags));
    line("FeedLength", num(x.FeedLength));
    line("DefaultPen", num(x.DefaultPen));
    line("CutterPen", num(x.CutterPen));
    line("PenCount", num(x.PenCount));
    // The loop below binds references to the entries, which needs properly aligned objects; hence
    // the copy.
    PENENTRY pens[KV_MAX_PENS];  // the record's pens are only 2-byte aligned
    std::memcpy(pens, x.Pens, sizeof pens);
    for (const PENENTRY& e : pens)
        line("Pens", num(e.PenNumber) + " " + num(e.Color) + " " + num(e.Speed) + " " + num(e.Width) + " " +
                         num(e.Force) + " " + num(e.Quality));
    line("LineScaleAuto", num(x.LineScaleAuto));
    for (SHORT s : x.LineScale) line("LineScale", num(s));
    for (SHORT s : x.LineType) line("LineType", num(s));
    // From here the order departs from that in FillDistinct: ImageableArea precedes the form name,
    // and PrintableArea follows the paper size. Lines are compared by position, so the decoder's
    // order is the one to keep.
    for (LONG l : x.ImageableArea) line("ImageableArea", num(l));
    line("FormName", Str(x.FormName, 32));
    line("PaperWidth", num(x.PaperWidth));
    line("PaperLength", num(x.PaperLength));
    for (LONG l : x.PrintableArea) line("PrintableArea", num(l));
    // Each name is paired with its own member, so exchanging two of them gives a mismatch: the
    // decoder reports Brightness as 516 and Contrast as 517.
    const std::pair<const char*, WORD> words[] = {{"ColorRange", x.ColorRange},
                                                  {"PaperSource", x.PaperSource},
                                                  {"OutputSource", x.OutputSource},
                                                  {"PaperMargin", x.PaperMargin},
                                                  {"PrintMethod", x.PrintMethod},
                                                  {"PrintQuality", x.PrintQuality},
                                                  {"DryTime", x.DryTime},
                                                  {"Compression", x.Compression},
                                                  {"Rotate", x.Rotate},
                                                  {"TTResolution", x.TTResolution},
                                                  {"DefaultPenWidth", x.DefaultPenWidth},
                                                  {"Mirror", x.Mirror},
                                                  {"DriverUses", x.DriverUses},
                                                  {"RasterUseMem", x.RasterUseMem},
                                                  {"MediaType", x.MediaType},
                                                  {"InkType", x.InkType},
                                                  {"Brightness", x.Brightness},
                                                  {"Contrast", x.Contrast},
                                                  {"Lightness", x.Lightness},
                                                  {"Saturation", x.Saturation},
                                                  {"BlackPrint", x.BlackPrint},
                                                  {"BlackIntensity", x.BlackIntensity}};
    for (const auto& w : words) line(w.first, num(w.second));
    for (const auto& curve : x.ColorDetail)
        for (BYTE b : curve) line("ColorDetail", num(b));
    line("ColorTableFileName", Str(x.ColorTableFileName, 260));
    line("ColorTableFileSel", num(x.ColorTableFileSel));
    line("MonoBmpColor",
         num(x.MonoBmpColor.Mode) + " " + num(x.MonoBmpColor.Color0) + " " + num(x.MonoBmpColor.Color1));
    for (COLORREF c : x.MonoCustColors) line("MonoCustColors", num(c));
    line("FontCode", num(x.FontCode));
    // Runs one step past the user papers on purpose. The last turn takes AppPaperSize, which the
    // decoder prints under the same name, as "UserPaperSize Application 3000 4000".
    for (int k = 0; k <= KV_USER_PAPERS; k++) {
        const USERPAPER16& u = k < KV_USER_PAPERS ? x.UserPaperSize[k] : x.AppPaperSize;
        line("UserPaperSize", Str(u.Name, 32) + " " + num(u.Width) + " " + num(u.Length));
    }
    line("UserHatching", num(x.UserHatching));
    for (LONG l : x.OffsetPoint) line("OffsetPoint", num(l));
    line("Media_Type", num(x.Media_Type));
    line("DryingTime", num(x.DryingTime));
    line("ColorAdjustMode", num(x.ColorAdjustMode));
    line("IccFileSel", num(x.IccFileSel));
    line("IccProfileName", Str(x.IccProfileName, 260));
    line("RasterResolution", num(x.RasterResolution));
    line("SolvaneQuality", Str(x.SolvaneQuality, 64));
    line("Dithering", num(x.Dithering));
    line("OutputMode", num(x.OutputMode));
    line("SaveMedia", num(x.SaveMedia));
    line("CutterMode", num(x.CutterMode));
    line("RegistrationMark", num(x.RegistrationMark));
    line("CutLineColor", num(x.CutLineColor));
    for (COLORREF c : x.CutLineCustColors) line("CutLineCustColors", num(c));
    line("CutLineType", num(x.CutLineType));
    // Both reserved runs print as "Reserved"; only their place and values tell them apart, 161 and
    // 162 here, 176 to 183 after the cut line pitches.
    for (BYTE b : x.Reserved3150) line("Reserved", num(b));
    for (SHORT s : x.CutLinePitch) line("CutLinePitch", num(s));
    for (BYTE b : x.Reserved3160) line("Reserved", num(b));
    line("CutLineWidth", num(x.CutLineWidth));
    line("CutLineRange", num(x.CutLineRange));
    line("StepPass", num(x.StepPass));
    line("CutLineDraw", num(x.CutLineDraw));
    line("CutUser", num(x.CutUser));
    line("DottedLine", num(x.DottedLine));
    line("InkTypeName", Str(x.InkTypeName, 32));
    line("PrintPass", num(x.PrintPass));
    line("AlignRegistrationMark", num(x.AlignRegistrationMark));
    return out;
}

// Needs python3 on the path and a POSIX system for mkstemp, fdopen and popen.
TEST(Devmode16Layout, IndependentDecoderReadsEveryFieldAtItsOffset)
{
    auto dm = std::make_unique<DRIVERDEVMODE16>();
    FillDistinct(dm.get());
    // A writable array, because mkstemp replaces the X characters in place with the name it chose.
    char path[] = "/tmp/kvdm16-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The stream takes over the descriptor, so the one fclose below closes both. It has to come
    // before the decoder starts, since buffered bytes might otherwise not be in the file yet.
    FILE* f = fdopen(fd, "wb");
    ASSERT_EQ(std::fwrite(dm.get(), 1, sizeof *dm, f), sizeof *dm);
    std::fclose(f);

    // KV_TEST_DATA must be a string literal, as it is joined to the next one at compile time.
    std::string cmd = std::string("python3 ") + KV_TEST_DATA "/../win16/lib/devmode16_decode.py " + path;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<std::string> got;
    char buf[512];
    // A line of 512 characters or more would be split into two entries and upset the count; the
    // longest fields, the 260-byte file names, stay well below that.
    while (std::fgets(buf, sizeof buf, p)) {
        std::string s(buf);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        got.push_back(s);
    }
    // Waits for the script and yields its exit status. A failure is only recorded, so the file is
    // still removed and the lines are still compared.
    EXPECT_EQ(pclose(p), 0);
    std::remove(path);

    const std::vector<std::string> want = Expected(*dm);
    // Stops the test on a different count, because the loop below indexes both lists up to the
    // size of one.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(got[i], want[i]) << "line " << i;
}

TEST(Devmode16Layout, MovedOptionFlagBits)
{
    // An f16 of 0 marks an NT option that the 16-bit word has no bit for and that the conversion
    // drops. The last three rows keep their position in both layouts.
    struct Case {
        DWORD nt;
        DWORD f16;
    } cases[] = {
        {OF_TrueTypeFilled, OF16_TrueTypeFilled},
        {OF_Clipping, OF16_Clipping},
        {OF_Binary, OF16_Binary},
        {OF_DefaultPenSet, OF16_DefaultPenSet},
        {OF_AdjustWidth, OF16_AdjustWidth},
        {OF_PaperCut, OF16_PaperCut},
        {OF_LongPlot, OF16_LongPlot},
        {OF_Layout, OF16_Layout},
        {OF_Priority, 0},
        {OF_LongFeed, 0},
        {OF_HPGL2, OF_HPGL2},
        {OF_RasterCopies, OF_RasterCopies},
        {OF_CutterPenAvailable, OF_CutterPenAvailable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OptionFlagsNtTo16(c.nt), c.f16) << std::hex << c.nt;
        // A dropped option cannot be recovered from 0, so only flags with a 16-bit position are
        // converted back.
        if (c.f16) {
            EXPECT_EQ(OptionFlags16ToNt(c.f16), c.nt) << std::hex << c.f16;
        }
    }
    // Setting Binary in this layout sets 0x100000, not 0x200000.
    DWORD f = 0;
    f |= OF16_Binary;
    EXPECT_EQ(f, 0x100000u);
    // Neither bit has an NT counterpart, so converting them back must not switch on some unrelated
    // NT option.
    EXPECT_EQ(OptionFlags16ToNt(OF16_FpuPresent | 0x8000u), 0u);
}

}  // namespace
