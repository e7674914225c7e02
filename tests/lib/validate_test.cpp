// Versions, conversion between DEVMODE versions, the spooler's conversion
// worker with its sizes and errors, and the merge of incoming records; run
// against each build, errors read through the build's own last-error call.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lib/kvstring.h"
#include "lib/validate.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"
#include "settings_support.h"
#include "tests/lib/lib_build.h"

namespace {

WORD SpecFor(WORD size) { return size == 188 ? 0x0320 : size == 212 ? 0x0400 : 0x0401; }

// An incoming record in exactly its own bytes: the first publicSize bytes of
// the public part and the first extra bytes of the private part.
std::vector<BYTE> Incoming(const DRIVERDEVMODE& dm, WORD publicSize, WORD extra)
{
    std::vector<BYTE> out(publicSize + extra);
    std::memcpy(out.data(), &dm, publicSize < 220 ? publicSize : 220);
    std::memcpy(out.data() + publicSize, &dm.dmExtra, extra < 4464 ? extra : 4464);
    const WORD specVersion = SpecFor(publicSize);
    std::memcpy(out.data() + 64, &specVersion, 2);
    std::memcpy(out.data() + 68, &publicSize, 2);
    std::memcpy(out.data() + 70, &extra, 2);
    return out;
}

DEVMODEW* Dm(std::vector<BYTE>& v) { return (DEVMODEW*)v.data(); }

// A blank output record with the given header.
std::vector<BYTE> Output(WORD size, WORD driverVersion, WORD extra, size_t cb)
{
    std::vector<BYTE> out(cb, 0xEE);
    const WORD specVersion = SpecFor(size);
    std::memcpy(out.data() + 64, &specVersion, 2);
    std::memcpy(out.data() + 66, &driverVersion, 2);
    std::memcpy(out.data() + 68, &size, 2);
    std::memcpy(out.data() + 70, &extra, 2);
    return out;
}

}  // namespace

TEST(CheckDevmodeVersion, BySizeElseOwnVersion)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_PLOTTER);
    struct Case {
        WORD size;
        WORD specVersion;
        WORD expect;
    } cases[] = {{188, 0x9999, 0x0320}, {212, 0x9999, 0x0400}, {220, 0x9999, 0x0401}, {200, 0x0123, 0x0123},
                 {72, 0x0401, 0x0401},  {71, 0x0401, 0},       {0, 0x0401, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<BYTE> in = Incoming(dm, c.size < 72 ? 72 : c.size, 0);
        std::memcpy(in.data() + 64, &c.specVersion, 2);
        std::memcpy(in.data() + 68, &c.size, 2);
        EXPECT_EQ(CheckDevmodeVersion(Dm(in), in.size()), c.expect);
    }
    EXPECT_EQ(CheckDevmodeVersion(nullptr, 0), 0);
    // Private part claimed beyond the buffer.
    std::vector<BYTE> shortBuf = Incoming(dm, 220, 100);
    EXPECT_EQ(CheckDevmodeVersion(Dm(shortBuf), shortBuf.size() - 1), 0);
    EXPECT_EQ(BuildLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST(MapPaperCode, StandardCodesToTheDriversCodes)
{
    const SHORT from[] = {8, 9, 12, 13, 24, 25, 26, 66, 1, 262, 0, -3};
    const SHORT to[] = {261, 262, 266, 267, 276, 275, 274, 260, 1, 262, 0, -3};
    for (size_t i = 0; i < sizeof from / sizeof from[0]; i++) EXPECT_EQ(MapPaperCode(from[i]), to[i]) << from[i];
}

TEST(ConvertDevmode, CopiesWhatBothSidesHoldUnderTheTargetsHeader)
{
    DRIVERDEVMODE src = DefaultRecord(ROW_PLOTTER);
    struct Case {
        WORD srcSize, srcExtra, dstSize, dstExtra;
        LONG copied;
    } cases[] = {
        {220, 4464, 220, 4464, 220 + 4464}, {212, 4464, 220, 4464, 212 + 4464}, {188, 0, 220, 4464, 188},
        {220, 4464, 188, 0, 188},           {220, 100, 212, 4464, 212 + 100},   {72, 0, 220, 4464, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcSize << "+" << c.srcExtra << " -> " << c.dstSize << "+" << c.dstExtra);
        std::vector<BYTE> in = Incoming(src, c.srcSize, c.srcExtra);
        std::vector<BYTE> out = Output(c.dstSize, 0x1234, c.dstExtra, c.dstSize + c.dstExtra);
        EXPECT_EQ(ConvertDevmode(Dm(in), in.size(), Dm(out), out.size()), c.copied);
        EXPECT_EQ(U16At(out.data(), 64), SpecFor(c.dstSize));
        EXPECT_EQ(U16At(out.data(), 66), 0x1234u);
        EXPECT_EQ(U16At(out.data(), 68), c.dstSize);
        EXPECT_EQ(U16At(out.data(), 70), c.dstExtra);
        const size_t pub = c.srcSize < c.dstSize ? c.srcSize : c.dstSize;
        EXPECT_EQ(std::memcmp(out.data() + 72, in.data() + 72, pub - 72), 0);
        if (pub < c.dstSize) {
            EXPECT_EQ(out[pub], 0xEE);  // past the copy the target is untouched
        }
        const size_t priv = c.srcExtra < c.dstExtra ? c.srcExtra : c.dstExtra;
        EXPECT_EQ(std::memcmp(out.data() + c.dstSize, in.data() + c.srcSize, priv), 0);
    }
    // Unreadable on either side.
    std::vector<BYTE> in = Incoming(src, 220, 4464);
    std::vector<BYTE> out = Output(220, KV_DRIVER_VERSION, 4464, 4684);
    EXPECT_EQ(ConvertDevmode(Dm(in), in.size() - 1, Dm(out), out.size()), -1);
    EXPECT_EQ(ConvertDevmode(Dm(in), in.size(), Dm(out), out.size() - 1), -1);
    EXPECT_EQ(ConvertDevmode(nullptr, 0, Dm(out), out.size()), -1);
}

TEST(ConvertDevmodeOut, ShapedByTheTemplate)
{
    DRIVERDEVMODE cur = DefaultRecord(ROW_PLOTTER);

    // No template: the whole record.
    std::vector<BYTE> out(4684, 0);
    EXPECT_TRUE(ConvertDevmodeOut(&cur, nullptr, 0, Dm(out), out.size()));
    EXPECT_EQ(std::memcmp(out.data(), &cur, 4684), 0);
    std::vector<BYTE> small(4683, 0);
    EXPECT_FALSE(ConvertDevmodeOut(&cur, nullptr, 0, Dm(small), small.size()));

    // A 3.51-style template: 188 bytes, no private part.
    std::vector<BYTE> tmpl = Output(188, 0x0350, 0, 188);
    std::vector<BYTE> out188(188, 0);
    EXPECT_TRUE(ConvertDevmodeOut(&cur, Dm(tmpl), tmpl.size(), Dm(out188), out188.size()));
    EXPECT_EQ(U16At(out188.data(), 64), 0x0320u);
    EXPECT_EQ(U16At(out188.data(), 66), 0x0350u);
    EXPECT_EQ(U16At(out188.data(), 68), 188u);
    EXPECT_EQ(U16At(out188.data(), 70), 0u);
    EXPECT_EQ(std::memcmp(out188.data() + 72, Bytes(&cur) + 72, 188 - 72), 0);

    // A template below 72 bytes counts as none.
    std::vector<BYTE> tiny = Output(188, 0x0350, 0, 188);
    const WORD ten = 10;
    std::memcpy(tiny.data() + 68, &ten, 2);
    std::vector<BYTE> outWhole(4684, 0);
    EXPECT_TRUE(ConvertDevmodeOut(&cur, Dm(tiny), tiny.size(), Dm(outWhole), outWhole.size()));
    EXPECT_EQ(std::memcmp(outWhole.data(), &cur, 4684), 0);
}

// Every mode and version size, with the result, last error and size.
TEST(CommonDrvConvertDevmode, ModesSizesAndErrors)
{
    DRIVERDEVMODE cur = DefaultRecord(ROW_PLOTTER);
    std::vector<BYTE> in220 = Incoming(cur, 220, 4464);
    struct Case {
        const char* what;
        DWORD mode;
        WORD inSize, inExtra;
        WORD outSize, outExtra;
        DWORD given;
        BOOL withOut, withSize;
        LONG result;
        DWORD error, size;
    } cases[] = {
        {"convert 220 to 220", 1, 220, 4464, 220, 4464, 4684, TRUE, TRUE, 1, 0, 4684},
        {"convert 212 to 220", 1, 212, 4464, 220, 4464, 4684, TRUE, TRUE, 1, 0, 4684},
        {"convert 188 to 220", 1, 188, 0, 220, 4464, 4684, TRUE, TRUE, 1, 0, 4684},
        {"convert 220 to 212", 1, 220, 4464, 212, 4464, 4676, TRUE, TRUE, 1, 0, 4676},
        {"convert 220 to 188", 1, 220, 4464, 188, 0, 188, TRUE, TRUE, 1, 0, 188},
        {"convert, output larger than size", 1, 220, 4464, 220, 4464, 4000, TRUE, TRUE, 0, 87, 4000},
        {"convert, no output", 1, 220, 4464, 220, 4464, 4684, FALSE, TRUE, 0, 87, 4684},
        {"convert, input unreadable", 1, 10, 0, 220, 4464, 4684, TRUE, TRUE, 0, 87, 4684},
        {"to 3.51, room", 2, 220, 4464, 220, 4464, 188, TRUE, TRUE, 1, 0, 188},
        {"to 3.51, size 100", 2, 220, 4464, 220, 4464, 100, TRUE, TRUE, 0, 122, 188},
        {"to 3.51, no output", 2, 220, 4464, 220, 4464, 4684, FALSE, TRUE, 0, 122, 188},
        {"to 3.51, input unreadable", 2, 10, 0, 220, 4464, 4684, TRUE, TRUE, 0, 87, 4684},
        {"default, room", 4, 220, 4464, 220, 4464, 4684, TRUE, TRUE, 2, 0, 4684},
        {"default, size 100", 4, 220, 4464, 220, 4464, 100, TRUE, TRUE, 0, 122, 4684},
        {"default, no output", 4, 220, 4464, 220, 4464, 4684, FALSE, TRUE, 0, 122, 4684},
        {"other mode", 3, 220, 4464, 220, 4464, 4684, TRUE, TRUE, 2, 0, 4684},
        {"no size pointer", 1, 220, 4464, 220, 4464, 4684, TRUE, FALSE, 0, 87, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> in = Incoming(cur, c.inSize < 72 ? 72 : c.inSize, c.inExtra);
        if (c.inSize < 72) std::memcpy(in.data() + 68, &c.inSize, 2);
        std::vector<BYTE> out = Output(c.outSize, KV_DRIVER_VERSION, c.outExtra, 4684);
        KvSetLastError(0);
        DWORD size = c.given;
        LONG r = CommonDrvConvertDevmode(u"P", Dm(in), in.size(), c.withOut ? Dm(out) : nullptr,
                                         c.withSize ? &size : nullptr, c.mode, psDriverVersions);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(BuildLastError(), c.error);
        if (c.withSize) {
            EXPECT_EQ(size, c.size);
        }
        if (c.mode == 2 && r == 1) {
            EXPECT_EQ(U16At(out.data(), 64), 0x0320u);
            EXPECT_EQ(U16At(out.data(), 66), 0x0350u);
            EXPECT_EQ(U16At(out.data(), 68), 188u);
            EXPECT_EQ(U16At(out.data(), 70), 0u);
        }
    }
    EXPECT_EQ(psDriverVersions[0], 0x070C);
    EXPECT_EQ(psDriverVersions[1], 4464);
    EXPECT_EQ(psDriverVersions[2], 0x0350);
    EXPECT_EQ(psDriverVersions[3], 0);
}

class ValidateSetDevModeTest : public testing::Test {
protected:
    void SetUp() override { Use(ROW_PLOTTER); }
    void TearDown() override { PpdDelete(ppd); }
    void Use(DWORD row)
    {
        PpdDelete(ppd);
        ppd = MakeModel(row);
        ASSERT_NE(ppd, nullptr);
        ASSERT_TRUE(SetDefaultDevMode(&cur, u"Plotter 1", ppd));
        in = cur;
    }
    BOOL Merge(WORD publicSize = 220, WORD extra = 4464)
    {
        std::vector<BYTE> buf = Incoming(in, publicSize, extra);
        return ValidateSetDevMode(&cur, Dm(buf), buf.size(), ppd);
    }
    PPDDATA* ppd = nullptr;
    DRIVERDEVMODE cur, in;
};

TEST_F(ValidateSetDevModeTest, NullChangesNothing)
{
    DRIVERDEVMODE before = cur;
    EXPECT_TRUE(ValidateSetDevMode(&cur, nullptr, 0, ppd));
    EXPECT_EQ(std::memcmp(&cur, &before, sizeof cur), 0);
}

TEST_F(ValidateSetDevModeTest, PrivatePartOfA212ByteRecordIsTakenWhole)
{
    in.dmExtra.PenCount = 5;
    in.dmExtra.Scale = 150;
    in.dmExtra.Pens[3].Color = 0x123456;
    in.dmExtra.CutLineColor = 0x00FF00;
    in.dmPublic.dmOrientation = 1;
    EXPECT_TRUE(Merge(212, 4464));
    EXPECT_EQ(cur.dmExtra.PenCount, 5);
    EXPECT_EQ(cur.dmExtra.Scale, 150);
    EXPECT_EQ(cur.dmExtra.Pens[3].Color, 0x123456u);
    EXPECT_EQ(cur.dmExtra.CutLineColor, 0x00FF00u);
    EXPECT_EQ(cur.dmPublic.dmOrientation, 1);
    EXPECT_EQ(cur.dmPublic.dmSize, 220);  // the current header stays
    EXPECT_EQ(cur.dmPublic.dmDriverExtra, 4464);
}

TEST_F(ValidateSetDevModeTest, ForeignPrivatePartIsNeverRead)
{
    struct Case {
        const char* what;
        DWORD modelIndex;
        WORD driverVersion;
        const char* signature;
    } cases[] = {
        {"other model", 5, KV_DRIVER_VERSION, "KORVANTA"},
        {"model index above 16 bits", 0x00010000, KV_DRIVER_VERSION, "KORVANTA"},
        {"older driver", 0, 0x0700, "KORVANTA"},
        {"other signature", 0, KV_DRIVER_VERSION, "KORVANTB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(ROW_PLOTTER);
        in.dmExtra.ModelIndex = c.modelIndex;
        in.dmPublic.dmDriverVersion = c.driverVersion;
        std::memcpy(in.dmExtra.Signature, c.signature, 8);
        in.dmExtra.PenCount = 3;
        CopyStringW(in.dmExtra.UserPaperSize[0].Name, u"Mine", 32);
        in.dmPublic.dmPaperSize = PAPER_USER_FIRST;
        in.dmPublic.dmOrientation = 1;
        EXPECT_TRUE(Merge());
        EXPECT_EQ(cur.dmExtra.PenCount, 8);
        EXPECT_EQ(Wide(cur.dmPublic.dmFormName, CCHFORMNAME), u"User Size 1");
        EXPECT_EQ(cur.dmPublic.dmPaperSize, PAPER_USER_FIRST);
        EXPECT_EQ(cur.dmPublic.dmOrientation, 1);  // public fields still merge
    }
}

TEST_F(ValidateSetDevModeTest, PaperCodes)
{
    struct Case {
        const char* what;
        SHORT code;
        BOOL sizes;
        SHORT w, l;
        SHORT expectCode;
        const WCHAR* form;
        LONG appW, appL;
    } cases[] = {
        {"A4 (9)", 9, FALSE, 0, 0, 262, u"ISO A4 210 x 297 mm", 2100, 2970},
        {"A3 (8)", 8, FALSE, 0, 0, 261, u"ISO A3 297 x 420 mm", 2100, 2970},
        {"letter with its size", 1, TRUE, 2159, 2794, 256, u"Specify within application", 2159, 2794},
        {"code 300 with its size", 300, TRUE, 1000, 1500, 256, u"Specify within application", 1000, 1500},
        {"letter, non-positive size", 1, TRUE, -5, 2794, 256, u"Specify within application", 2100, 2970},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(ROW_PLOTTER);
        in.dmExtra.ModelIndex = 7;  // public fields only
        in.dmPublic.dmPaperSize = c.code;
        in.dmPublic.dmPaperWidth = c.w;
        in.dmPublic.dmPaperLength = c.l;
        if (!c.sizes) in.dmPublic.dmFields &= ~(DWORD)(DM_PAPERWIDTH | DM_PAPERLENGTH);
        EXPECT_TRUE(Merge());
        EXPECT_EQ(cur.dmPublic.dmPaperSize, c.expectCode);
        EXPECT_EQ(Wide(cur.dmPublic.dmFormName, CCHFORMNAME), c.form);
        EXPECT_EQ(cur.dmExtra.AppPaperSize.Width, c.appW);
        EXPECT_EQ(cur.dmExtra.AppPaperSize.Length, c.appL);
    }

    // A letter size without size fields or private part leaves the paper alone.
    Use(ROW_PLOTTER);
    in.dmExtra.ModelIndex = 7;
    in.dmPublic.dmPaperSize = 1;
    in.dmPublic.dmFields &= ~(DWORD)(DM_PAPERWIDTH | DM_PAPERLENGTH);
    EXPECT_TRUE(Merge());
    EXPECT_EQ(cur.dmPublic.dmPaperSize, PAPER_ISO_A4);

    // "Free Size" from the public size fields; a zero size keeps the current one.
    Use(ROW_PLOTTER);
    in.dmExtra.ModelIndex = 7;
    in.dmPublic.dmPaperSize = PAPER_FREE_SIZE;
    in.dmPublic.dmPaperWidth = 3000;
    in.dmPublic.dmPaperLength = 0;
    EXPECT_TRUE(Merge());
    EXPECT_EQ(cur.dmPublic.dmPaperSize, PAPER_FREE_SIZE);
    EXPECT_EQ(cur.dmExtra.ImageableArea[0], 2100);
    EXPECT_EQ(cur.dmExtra.ImageableArea[1], 2970);

    // A user size takes the public size too.
    Use(ROW_PLOTTER);
    in.dmExtra.ModelIndex = 7;
    in.dmPublic.dmPaperSize = PAPER_USER_FIRST + 3;
    in.dmPublic.dmPaperWidth = 1234;
    in.dmPublic.dmPaperLength = 5678;
    EXPECT_TRUE(Merge());
    EXPECT_EQ(Wide(cur.dmPublic.dmFormName, CCHFORMNAME), u"User Size 4");
    EXPECT_EQ(cur.dmExtra.UserPaperSize[3].Width, 1234);
    EXPECT_EQ(cur.dmExtra.PaperLength, 1234);  // landscape
}

// With the private part taken, its own sizes win over the public size fields.
TEST_F(ValidateSetDevModeTest, TakenPrivatePartKeepsItsOwnPaperSizes)
{
    struct Case {
        const char* what;
        SHORT code;
        const WCHAR* form;
        LONG paperW, paperL;  // the sheet after the landscape turn
    } cases[] = {
        {"user size 2", PAPER_USER_FIRST + 1, u"Mine", 4000, 3000},
        {"free size", PAPER_FREE_SIZE, u"Free Size", 5000, 6000},
        {"fixed form", PAPER_ISO_A3, u"ISO A3 297 x 420 mm", 4200, 2970},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(ROW_PLOTTER);
        CopyStringW(in.dmExtra.UserPaperSize[1].Name, u"Mine", 32);
        in.dmExtra.UserPaperSize[1].Width = 3000;
        in.dmExtra.UserPaperSize[1].Length = 4000;
        in.dmExtra.ImageableArea[0] = 6000;
        in.dmExtra.ImageableArea[1] = 5000;
        in.dmPublic.dmPaperSize = c.code;
        in.dmPublic.dmPaperWidth = 1111;
        in.dmPublic.dmPaperLength = 2222;
        EXPECT_TRUE(Merge());
        EXPECT_EQ(cur.dmPublic.dmPaperSize, c.code);
        EXPECT_EQ(Wide(cur.dmPublic.dmFormName, CCHFORMNAME), c.form);
        EXPECT_EQ(cur.dmExtra.UserPaperSize[1].Width, 3000);
        EXPECT_EQ(cur.dmExtra.ImageableArea[0], 6000);
        EXPECT_EQ(cur.dmExtra.PaperWidth, c.paperW);
        EXPECT_EQ(cur.dmExtra.PaperLength, c.paperL);
    }
}

TEST_F(ValidateSetDevModeTest, CopiesResolutionOrientationColour)
{
    // The binary penless model lets copies be set.
    struct Copies {
        SHORT in, out;
    } copies[] = {{150, 99}, {0, 1}, {-4, 1}, {42, 42}};
    for (const Copies& c : copies) {
        Use(19);
        ASSERT_TRUE(cur.dmPublic.dmFields & DM_COPIES);
        in.dmPublic.dmCopies = c.in;
        EXPECT_TRUE(Merge());
        EXPECT_EQ(cur.dmPublic.dmCopies, c.out) << c.in;
    }
    // Not settable on the first model, even when the current record carries the field.
    Use(ROW_PLOTTER);
    cur.dmPublic.dmFields |= DM_COPIES;
    in.dmPublic.dmFields |= DM_COPIES;
    in.dmPublic.dmCopies = 50;
    EXPECT_TRUE(Merge());
    EXPECT_EQ(cur.dmPublic.dmCopies, 1);
    EXPECT_FALSE(cur.dmPublic.dmFields & DM_COPIES);

    struct Reso {
        SHORT in, out;
    } resos[] = {{508, 508}, {300, 254}, {2540, 2540}, {-1, 254}};
    for (const Reso& r : resos) {
        Use(ROW_PLOTTER);
        in.dmPublic.dmPrintQuality = r.in;
        EXPECT_TRUE(Merge());
        EXPECT_EQ(cur.dmPublic.dmPrintQuality, r.out) << r.in;
    }

    const SHORT orients[][2] = {{1, 1}, {2, 2}, {0, 1}, {7, 1}};
    for (const auto& o : orients) {
        Use(ROW_PLOTTER);
        in.dmPublic.dmOrientation = o[0];
        in.dmPublic.dmColor = 1;
        EXPECT_TRUE(Merge());
        EXPECT_EQ(cur.dmPublic.dmOrientation, o[1]);
        EXPECT_EQ(cur.dmPublic.dmColor, DMCOLOR_COLOR);
    }
}

// The private part of a whole record is taken through the sanitiser; a record
// shorter than its header says is refused with the build's last error.
TEST_F(ValidateSetDevModeTest, TakenRecordIsSanitisedAndAShortOneRefused)
{
    in.dmExtra.PenCount = 65535;
    in.dmPublic.dmOrientation = 1;
    std::vector<BYTE> buf(sizeof in);
    std::memcpy(buf.data(), &in, sizeof in);
    EXPECT_TRUE(ValidateSetDevMode(&cur, Dm(buf), buf.size(), ppd));
    EXPECT_EQ(cur.dmExtra.PenCount, KV_MAX_PENS);
    EXPECT_EQ(cur.dmPublic.dmOrientation, 1);

    KvSetLastError(0);
    EXPECT_FALSE(ValidateSetDevMode(&cur, Dm(buf), 100, ppd));
    EXPECT_EQ(BuildLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST_F(ValidateSetDevModeTest, RefusalsLeaveTheRecordUnchanged)
{
    DRIVERDEVMODE before = cur;

    // Unknown version.
    std::vector<BYTE> odd = Incoming(in, 200, 0);
    std::memset(odd.data() + 64, 0, 2);
    EXPECT_FALSE(ValidateSetDevMode(&cur, Dm(odd), odd.size(), ppd));

    // No memory for the working copy.
    std::vector<BYTE> ok = Incoming(in, 220, 4464);
    KvMemFailAllocation(1);
    EXPECT_FALSE(ValidateSetDevMode(&cur, Dm(ok), ok.size(), ppd));
    EXPECT_EQ(std::memcmp(&cur, &before, sizeof cur), 0);
}
