// Device characters through the text entry: single-byte labels in the three
// forms, Shift-JIS labels with their JIS codes, half-width katakana, the turns
// of a vertical font, the caches after a later page header, and text whose
// bytes would end a label early, read back label by label.
#include "tests/render/text_fixture.h"

namespace {

const int kRowNative = 0;  // family 0
const int kRowHpgl = 1;    // family 4
const int kRowPjl7 = 33;   // family 7

// The labels of a native text stream of moves, sizes, directions, slants and
// labels ("P" or "K" with one byte, "(&H" with four hexadecimal digits, each
// ended by ETX); false on anything else or a label that does not end.
bool NativeLabels(const std::string& s, std::vector<std::string>* labels, std::string* err)
{
    size_t i = 0;
    auto number = [&]() {
        size_t at = i;
        if (i < s.size() && s[i] == '-') i++;
        while (i < s.size() && isdigit((unsigned char)s[i])) i++;
        if (i == at || i >= s.size() || s[i] != ',') return false;
        i++;
        return true;
    };
    while (i < s.size()) {
        char c = s[i++];
        bool ok = true;
        switch (c) {
        case 'M':
        case 'S':
            ok = number() && number();
            break;
        case 'R':
        case 'I':
            ok = number();
            break;
        case 'P':
        case 'K':
            ok = i + 1 < s.size() && s[i + 1] == '\x03';
            if (ok) labels->push_back(std::string(1, c) + s[i]);
            i += 2;
            break;
        case '(':
            ok = s.compare(i, 2, "&H") == 0 && i + 7 <= s.size() && s[i + 6] == '\x03';
            if (ok) labels->push_back("(" + s.substr(i + 2, 4));
            i += 7;
            break;
        default:
            ok = false;
        }
        if (!ok) {
            *err = "bad command at byte " + std::to_string(i - 1) + ": " + Show(s.substr(i - 1, 12));
            return false;
        }
    }
    return true;
}

// The labels of an HP-GL/2 stream: two-letter mnemonics whose parameters are
// numbers (";" optional), and LB labels up to their ETX (a double-byte label
// without its NUL).
bool HpglLabels(const std::string& s, std::vector<std::string>* labels, std::string* err)
{
    size_t i = 0;
    while (i < s.size()) {
        if (i + 2 > s.size() || !isalpha((unsigned char)s[i]) || !isalpha((unsigned char)s[i + 1])) {
            *err = "bad mnemonic at byte " + std::to_string(i) + ": " + Show(s.substr(i, 12));
            return false;
        }
        std::string m = s.substr(i, 2);
        i += 2;
        if (m == "LB") {
            size_t e = s.find('\x03', i);
            if (e == std::string::npos) {
                *err = "label without ETX";
                return false;
            }
            std::string l = s.substr(i, e - i);
            if (!l.empty() && l.back() == '\0') l.pop_back();
            labels->push_back(l);
            i = e + 1;
            continue;
        }
        while (i < s.size() && (isdigit((unsigned char)s[i]) || s[i] == '.' || s[i] == ',' || s[i] == '-')) i++;
        if (i < s.size() && s[i] == ';') i++;
    }
    return true;
}

// The labels of a binary stream (label text after 04 02 01 or 04 0B 01).
bool BinaryLabels(const std::string& s, std::vector<std::string>* labels, std::string* err)
{
    std::vector<BinOp> ops;
    if (!DecodeBinary(s, &ops, err)) return false;
    for (const BinOp& o : ops)
        if (o.op == 0x04) {
            std::string l;
            for (long v : o.v) l += (char)v;
            labels->push_back(l);
        }
    return true;
}

class DeviceText : public TextTest {};

TEST_F(DeviceText, NativeUprightTextAfterTheFirstHeaderWritesNoDirection)
{
    VecSpec s;
    s.row = kRowNative;
    Setup(s);
    FONTOBJ* f = Font(100);
    Prime(f);
    // per character the move, the size when it changed, "P", the byte and ETX
    ASSERT_TRUE(Text(f, u"HI", 100, 200));
    EXPECT_BYTES(Out(), "M100,1900,S64,65,PH\x03M165,1900,S64,30,PI\x03");
    ClearOut();
    ASSERT_TRUE(Text(f, u"IH", 100, 400));
    EXPECT_BYTES(Out(), "M100,1700,PI\x03M130,1700,S64,65,PH\x03");

    // after a later page header the device forgot direction and slant: both go out again
    DrvSendPage(&so);
    DrvStartPage(&so);
    ClearOut();
    ASSERT_TRUE(Text(f, u"H", 100, 200));
    std::string out = Out();
    const std::string tail = "I0,M100,1900,R0,S64,65,PH\x03";
    ASSERT_GE(out.size(), tail.size()) << Show(out);
    EXPECT_BYTES(out.substr(out.size() - tail.size()), tail);
}

TEST_F(DeviceText, SingleByteLabelsInEachForm)
{
    struct {
        int row;
        ULONG flags;
        std::string expect;
    } cases[] = {
        {kRowHpgl, 0, "PU100,1900;SI0.65,0.64;LBH\x03PU165,1900;SI0.3,0.64;LBI\x03"},
        // families 7, 10, 16 set characters 11 % of their height lower
        {kRowPjl7, 0, "PU100,1892;SI0.65,0.64;LBH\x03PU165,1892;SI0.3,0.64;LBI\x03"},
        {kRowNative, OF_Binary,
         std::string("\x46\x64\x07\x6C\x02\x00\x40\x00\x41\x04\x02\x01H\x80"
                     "\x4A\x00\xA5\x07\x6C\x02\x00\x40\x00\x1E\x04\x02\x01I\x80",
                     29)},
    };
    for (const auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        s.flagsSet = c.flags;
        Setup(s);
        FONTOBJ* f = Font(100);
        Prime(f);
        ASSERT_TRUE(Text(f, u"HI", 100, 200));
        EXPECT_BYTES(Out(), c.expect) << c.row;
    }
}

TEST_F(DeviceText, ShiftJisCharactersGoOutAsJisCodes)
{
    // 0x889F (U+4E9C) is JIS 0x3021; its cell is 100 dots wide and 80 high
    struct {
        int row;
        ULONG flags;
        std::string expect;
    } cases[] = {
        // outside HP-GL/2 a two-byte character sits 6 % of its height lower; 86 % of the larger size
        {kRowNative, 0, "M100,1896,S80,86,(&H3021\x03"},
        {kRowNative, OF_Binary, std::string("\x46\x64\x07\x68\x02\x00\x50\x00\x56\x04\x0B\x01\x30\x21\x80", 15)},
        // HP-GL/2: 94 % of the width, 80 % of the height, the alternate font, NUL ETX
        {kRowHpgl, 0, std::string("PU100,1900;SI0.94,0.64;SALM1LB\x30\x21\x00\x03", 34)},
        // families 7, 10, 16: 85 % of an upright character's height, 11 % lower
        {kRowPjl7, 0, std::string("PU100,1892;SI1,0.68;SALM1LB\x30\x21\x00\x03", 31)},
    };
    for (const auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        s.flagsSet = c.flags;
        Setup(s);
        KvSetAnsiCodePage(KV_CP_SHIFTJIS);
        FONTOBJ* f = Font(100, 0, FO_TYPE_DEVICE, u"Kv Mincho", SHIFTJIS_CHARSET);
        Prime(f);
        ASSERT_TRUE(Text(f, u"\x4E9C", 100, 200));
        EXPECT_BYTES(Out(), c.expect) << c.row;
    }
}

TEST_F(DeviceText, HalfWidthKatakanaTakeFont43InHpgl2)
{
    VecSpec s;
    s.row = kRowHpgl;
    Setup(s);
    KvSetAnsiCodePage(KV_CP_SHIFTJIS);
    FONTOBJ* f = Font(100, 0, FO_TYPE_DEVICE, u"Kv Mincho", SHIFTJIS_CHARSET);
    Prime(f);
    // 0xB1 goes out as 0x31 in font 43; the Latin letter after it brings the standard font back
    ASSERT_TRUE(Text(f,
                     u"\xFF71"
                     u"A",
                     100, 200));
    EXPECT_BYTES(Out(), "PU100,1900;SI0.5,0.64;SD1,43SSLM0LB1\x03"
                        "PU150,1900;SI0.6,0.64;SD1,11SSLM0LBA\x03");
    // the native form marks it with "K" and keeps the byte
    s.row = kRowNative;
    Setup(s);
    KvSetAnsiCodePage(KV_CP_SHIFTJIS);
    f = Font(100, 0, FO_TYPE_DEVICE, u"Kv Mincho", SHIFTJIS_CHARSET);
    Prime(f);
    ASSERT_TRUE(Text(f, u"\xFF71", 100, 200));
    EXPECT_BYTES(Out(), "M100,1900,S64,50,K\xB1\x03");
}

TEST_F(DeviceText, AVerticalFontTurnsItsCharactersByClass)
{
    VecSpec s;
    s.row = kRowNative;
    Setup(s);
    KvSetAnsiCodePage(KV_CP_SHIFTJIS);
    FONTOBJ* f = Font(100, 0, FO_TYPE_DEVICE, u"@Kv Mincho", SHIFTJIS_CHARSET);
    Prime(f);
    // 0x82A0 (class 3) turns by 90 degrees and moves right by its width; 0x815B (class 2) stays;
    // 0x8141 (class 1) turns back by 90 degrees and moves up by its height
    ASSERT_TRUE(Text(f, u"\x3042\x30FC\x3001", 100, 200));
    EXPECT_BYTES(Out(), "M200,1896,R900,S86,80,(&H2422\x03"
                        "M200,1896,R0,S80,86,(&H213C\x03"
                        "M300,1976,R2700,S86,80,(&H2122\x03");
    // without the "@" the same characters all stay upright
    ClearOut();
    FONTOBJ* g = Font(100, 0, FO_TYPE_DEVICE, u"Kv Mincho", SHIFTJIS_CHARSET);
    ASSERT_TRUE(Text(g, u"\x3042\x3001", 100, 200));
    EXPECT_BYTES(Out(), "M100,1896,R0,S80,86,(&H2422\x03M200,1896,(&H2122\x03");
    // a vertical font running down the page (2700) sets its kanji upright, one under the other; the
    // 6 % of a two-byte character move it along the turned down direction, to the left
    ClearOut();
    FONTOBJ* down = Font(100, 2700, FO_TYPE_DEVICE, u"@Kv Mincho", SHIFTJIS_CHARSET);
    ASSERT_TRUE(Text(down, u"\x4E9C\x4E9C", 100, 200));
    EXPECT_BYTES(Out(), "M94,1800,S86,80,(&H3021\x03M94,1700,(&H3021\x03");
}

TEST_F(DeviceText, ANinetyDegreeFontPinsTheDirection)
{
    struct {
        ULONG flags;
        std::string direction;
    } cases[] = {
        {0, "R900,"},                                     // tenths of a degree
        {OF_Binary, std::string("\x03\x00\x23\x28", 4)},  // hundredths: 9,000
    };
    for (const auto& c : cases) {
        VecSpec s;
        s.row = kRowNative;
        s.flagsSet = c.flags;
        Setup(s);
        FONTOBJ* f = Font(100, 900);
        Prime(f);
        ASSERT_TRUE(Text(f, u"HH", 100, 500));
        std::string out = Out();
        EXPECT_EQ(Count(out, c.direction), 1u) << Show(out);
    }
    // the Shift-JIS writer refuses a font of another character set
    VecSpec s;
    Setup(s);
    FONTOBJ* f = Font(100);
    GLYPHPOS gp{KvEngGlyphOf(u'H'), nullptr, {100, 200}};
    EXPECT_FALSE(DrawDeviceKanji(pdev, 1, &gp, f, u"H", FALSE, ANSI_CHARSET));
    EXPECT_BYTES(Out(), "");
}

TEST_F(DeviceText, VerticalHpgl2SizesShrinkByFamily)
{
    struct {
        int row;
        const char* size3;  // the turned character
        const char* size2;  // the upright one
    } cases[] = {
        {kRowHpgl, "SI0.75,0.8;", "SI0.94,0.64;"},  // turned: 80 % of the width, 94 % of the height
        {kRowPjl7, "SI0.8,0.85;", "SI1,0.68;"},     // families 7, 10, 16: 85 %
    };
    for (const auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        Setup(s);
        KvSetAnsiCodePage(KV_CP_SHIFTJIS);
        FONTOBJ* f = Font(100, 0, FO_TYPE_DEVICE, u"@Kv Mincho", SHIFTJIS_CHARSET);
        Prime(f);
        ASSERT_TRUE(Text(f, u"\x3042\x30FC", 100, 200));
        std::string out = Out();
        EXPECT_NE(out.find(c.size3), std::string::npos) << c.row << " " << Show(out);
        EXPECT_NE(out.find(c.size2), std::string::npos) << c.row << " " << Show(out);
        EXPECT_EQ(out.find(c.size3), out.find("DI0,100") + 7) << Show(out);
    }
}

TEST_F(DeviceText, BytesThatWouldEndALabelAreNeverSent)
{
    struct {
        int row;
        ULONG flags;
        UINT cp;
        BYTE charset;
        std::u16string text;
        std::vector<std::string> labels;
    } cases[] = {
        // ETX ends labels of the text forms; 0x80 ("€" in 1252) those of the binary form
        {kRowNative, 0, KV_CP_LATIN1, ANSI_CHARSET, u"H\x0003I\x20AC", {"PH", "PI", "P\x80"}},
        {kRowHpgl, 0, KV_CP_LATIN1, ANSI_CHARSET, u"H\x0003I\x20AC", {"H", "I", "\x80"}},
        {kRowNative, OF_Binary, KV_CP_LATIN1, ANSI_CHARSET, u"H\x0003I\x20AC", {"H", "\x03", "I"}},
        // a two-byte code without a JIS code (U+2170 is 0xFA40) is dropped, as the terminator is
        {kRowNative, 0, KV_CP_SHIFTJIS, SHIFTJIS_CHARSET, u"\x4E9C\x2170\x0003H", {"(3021", "PH"}},
        {kRowHpgl, 0, KV_CP_SHIFTJIS, SHIFTJIS_CHARSET, u"\x4E9C\x2170\x0003H", {"0!", "H"}},
        {kRowNative, OF_Binary, KV_CP_SHIFTJIS, SHIFTJIS_CHARSET, u"\x4E9C\x2170\x0003H", {"0!", "\x03", "H"}},
        // a kanji in a font that is not Shift-JIS has no single byte to send
        {kRowNative,
         0,
         KV_CP_SHIFTJIS,
         ANSI_CHARSET,
         u"\x4E9C"
         u"H",
         {"PH"}},
    };
    for (const auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        s.flagsSet = c.flags;
        Setup(s);
        KvSetAnsiCodePage(c.cp);
        FONTOBJ* f = Font(100, 0, FO_TYPE_DEVICE, u"Kv Sans", c.charset);
        Prime(f);
        ASSERT_TRUE(Text(f, c.text, 100, 200));
        std::string out = Out(), err;
        std::vector<std::string> labels;
        bool ok = c.flags & OF_Binary ? BinaryLabels(out, &labels, &err)
                  : c.row == kRowHpgl ? HpglLabels(out, &labels, &err)
                                      : NativeLabels(out, &labels, &err);
        EXPECT_TRUE(ok) << err << " in " << Show(out);
        EXPECT_EQ(labels, c.labels) << c.row << " " << Show(out);
    }
}

TEST_F(DeviceText, GlyphBatchesWriteWhatWholeStringsWrite)
{
    std::string whole;
    for (ULONG batch : {0u, 1u, 2u}) {
        VecSpec s;
        s.row = kRowHpgl;
        Setup(s);
        FONTOBJ* f = Font(100, 300);
        Prime(f);
        KvEngTextSetBatch(batch);
        ASSERT_TRUE(Text(f, u"HELLO TEXT", 100, 800));
        KvEngTextSetBatch(0);
        std::string out = Out();
        EXPECT_EQ(Count(out, "LB"), 10u);
        if (batch == 0)
            whole = out;
        else
            EXPECT_BYTES(out, whole) << batch;
    }
}

TEST_F(DeviceText, ItalicAndBoldFontsSetSlantAndWidth)
{
    VecSpec s;
    s.row = kRowHpgl;
    Setup(s);
    FONTOBJ* plain = Font(100);
    Prime(plain);
    FONTOBJ* f = Font(100, 0, FO_TYPE_DEVICE, nullptr, ANSI_CHARSET, TRUE, TRUE);
    ASSERT_TRUE(Text(f, u"H", 100, 200));
    EXPECT_EQ(pdev->cgs.lWidth, 20);  // a simulated bold font draws with 0.2 mm
    std::string out = Out();
    EXPECT_NE(out.find("SL0.21PU100,1900;"), std::string::npos) << Show(out);
    ClearOut();
    ASSERT_TRUE(Text(plain, u"H", 100, 200));
    EXPECT_EQ(pdev->cgs.lWidth, 10);
    EXPECT_NE(Out().find("SL0PU100,1900;"), std::string::npos);
}

}  // namespace
