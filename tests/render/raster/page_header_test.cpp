// Raster headers of the page in each stream form, with exact bytes: the
// binary raster packet, the RTL escapes by family and setting, the TIFF
// directory (also read back by tiffdump), the native header at 65,535 and
// 65,536 rows, the PCX header and the KVA size words, and the raster ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "back_fixture.h"
#include "back_peers.h"
#include "page_rig.h"
#include "raster_stream.h"
#include "render/raster/pageout.h"
#include "render/raster/raster_nt.h"

namespace {

using rstream::RtlToken;

// The header the job writes at the raster start.
std::string Header(const RigJob& j, const std::function<void(PDEV*)>& tweak = nullptr)
{
    // Opens a job, runs only the raster start and returns the bytes written so far, so no row data
    // or raster end is mixed in. A failed open gives an empty string, which the caller's own
    // checks then report.
    PageRig rig;
    EXPECT_TRUE(OpenRig(&rig, j));
    if (!rig.pdev) return "";
    // The tweak needs an open device record and must come before the context is set up and the
    // start is written, or its settings would not show in the header.
    if (tweak) tweak(rig.pdev);
    RigContext(&rig);
    PlotStartRasterNT(rig.pdev, &rig.ctx);
    // The output belongs to the rig, so it is copied before the rig is closed.
    std::string out = rig.out;
    CloseRig(&rig);
    return out;
}

TEST(PageHeader, BinaryPacketAndTheTailOfEachCompression)
{
    struct Case {
        WORD compression;
        LONG cx, cy;
        const char* packet;
        // Bytes that follow the 24-byte packet: a 128-byte PCX header for compression 1, two
        // 16-bit size words for compression 2, nothing for compression 3. The packet itself
        // differs in the byte after A2: 18, 08 and 00.
        size_t tail;
    } cases[] = {
        {1, 37, 50, "A0 00 00 00 00 00 00 A1 00 00 32 00 25 0F A0 08 00 A2 18 00 00 A7 00 FF", 128},
        {2, 37, 50, "A0 00 00 00 00 00 00 A1 00 00 32 00 25 0F A0 08 00 A2 08 00 00 A7 00 FF", 4},
        {3, 70000, 20, "A0 00 00 00 00 00 00 A1 00 00 14 11 70 0F A0 08 00 A2 00 00 00 A7 00 FF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression);
        RigJob j;
        j.family = 2;
        j.rotate = 90;  // the native families turn by 0 for Rotate 90
        j.flags = OF_Binary;
        j.compression = c.compression;
        j.cxPage = c.cx;
        j.cyPage = c.cy;
        std::string h = Header(j);
        ASSERT_EQ(h.size(), 24 + c.tail);
        EXPECT_EQ(Hex(h.substr(0, 24)), c.packet);
        rstream::BinaryPacket p;
        ASSERT_TRUE(rstream::FindBinaryPacket(h, &p));
        // 70000 is 0x11170, so the packet carries 11 70, which reads back as 4464. The row count
        // is checked in full because the cases stay far below 65,536.
        EXPECT_EQ(p.cx, (uint32_t)c.cx & 0xFFFF);  // the width field keeps its low 16 bits
        EXPECT_EQ(p.cy, (uint32_t)c.cy);
        if (c.compression == 2) {
            // The size words are big-endian with the rows first: 0x0032 is 50 and 0x0025 is 37.
            EXPECT_EQ(Hex(h.substr(24)), "00 32 00 25");
        }
        if (c.compression == 1) {
            rstream::PcxHeader x;
            ASSERT_TRUE(rstream::ReadPcxHeader(h, 24, &x));
            EXPECT_EQ(Hex(h.substr(24, 4)), "0A 03 01 01");
            // PCX limits are inclusive, so 37 columns end at 36 and 50 rows at 49. 37 dots take 5
            // bytes a line.
            EXPECT_EQ(x.xmax, 36u);
            EXPECT_EQ(x.ymax, 49u);
            EXPECT_EQ(x.hdpi, 300u);
            EXPECT_EQ(x.vdpi, 300u);
            EXPECT_EQ(x.planes, 1u);
            EXPECT_EQ(x.bytesPerLine, 5u);
            EXPECT_EQ(rstream::Le16(h, 24 + 68), 1u);
            // The filler runs from offset 70 to the end of the 128-byte header and must be zero.
            EXPECT_EQ(h.substr(24 + 70), std::string(58, '\0'));
        }
    }
    // The binary end.
    BackJob job;
    // The raster end needs no page, only a context with the form flag set, so the lighter back-end
    // job is enough here.
    BackSettings s;
    s.flags = RCF_BINARY;
    SetUpBackJob(&job, s);
    PlotEndRaster(&job.ctx);
    EXPECT_EQ(Hex(job.out), "A8 45 4E 44");
}

TEST(PageHeader, NativeHeaderTakesItsLongFormAbove65535Rows)
{
    struct Case {
        LONG cy;
        // The row count has 16 bits in the short form, and 65,536 does not fit. The long form
        // writes 0 there, then a length of 00 0C, and twelve more bytes whose last four, 00 01 00
        // 00, hold the true count.
        const char* hex;
    } cases[] = {
        {65535, "4B 4F 52 56 41 4E 54 41 01 00 FF FF 00 25 00 00"},
        {65536, "4B 4F 52 56 41 4E 54 41 01 00 00 00 00 25 00 0C 04 00 00 FF 02 00 00 00 00 01 00 00"},
    };
    for (const Case& c : cases) {
        RigJob j;
        j.cxPage = 37;
        j.cyPage = c.cy;
        std::string h = Header(j);
        EXPECT_EQ(Hex(h), c.hex);
        rstream::NativeHeader n;
        ASSERT_TRUE(rstream::FindNativeHeader(h, &n));
        EXPECT_EQ(n.cy, (uint32_t)c.cy);
        EXPECT_EQ(n.cx, 37u);
    }
    // Behind a vector pass on a turned page: the plot window of the raster page first.
    RigJob j;
    j.flags = OF_VectorRaster;
    j.compression = 2;
    j.cxPage = 37;
    j.cyPage = 50;
    // The rotation of the vector pass puts the window commands in front, with the 50 rows and 37
    // columns of the raster page in them. Without it, the second call below starts straight at
    // "&1,1,1,".
    std::string h = Header(j, [](PDEV* pdev) { pdev->cgs.sRotation = 90; });
    EXPECT_EQ(h.substr(0, 31), "\\0,50,Z37,0,^0,0,/0,0,0,&1,1,1,");
    // With compression 2 the byte after 01 is 08, and the two size words follow the header just as
    // they follow the binary packet.
    EXPECT_EQ(Hex(h.substr(31)), "4B 4F 52 56 41 4E 54 41 01 08 00 32 00 25 00 00 00 32 00 25");
    h = Header(j);
    EXPECT_EQ(h.substr(0, 7), "&1,1,1,");
}

TEST(PageHeader, TiffDirectoryOfGroup4AndPackBits)
{
    struct Case {
        WORD compression;
        bool big;
        // The offset is the sum of the parts before the image: 8 bytes of file header, 2 for the
        // entry count, 12 an entry, 4 for the next directory and 16 for two resolutions. 17
        // entries give 234 and 16 give 222.
        unsigned entries, offset, scheme;
    } cases[] = {
        {4, false, 17, 234, 4},
        {5, true, 17, 234, 4},
        {6, false, 16, 222, 32773},
        {7, true, 16, 222, 32773},
    };
    static const unsigned kTags17[] = {254, 255, 256, 257, 258, 259, 262, 266, 273,
                                       274, 277, 278, 279, 282, 283, 293, 296};
    PeerDir dir;
    // The peer directory is made only when tiffdump can be run, so the checks by the test's own
    // reader do not depend on the tool.
    bool dump = std::system("command -v tiffdump >/dev/null 2>&1") == 0 && MakePeerDir(&dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression);
        RigJob j;
        j.flags = OF_TiffOutput;
        j.compression = c.compression;
        j.cxPage = 37;
        // More than 65,535 rows, so the length and the rows of the strip need 32-bit values.
        j.cyPage = 70000;
        j.dpi = 400;
        std::string h = Header(j);
        ASSERT_EQ(h.size(), c.offset);
        rstream::TiffFile t;
        ASSERT_TRUE(rstream::ReadTiff(h, &t));
        EXPECT_EQ(t.bigEndian, c.big);
        EXPECT_EQ(t.ifd, 8u);
        ASSERT_EQ(t.entries.size(), c.entries);
        size_t k = 0;
        for (unsigned tag : kTags17) {
            // Tag 293 holds Group 4 options and is left out for PackBits. The index k moves only
            // for tags that are expected, so the later ones still line up.
            if (tag == 293 && c.entries == 16) continue;
            EXPECT_EQ(t.entries[k].tag, tag);
            EXPECT_EQ(t.entries[k].count, 1u);
            k++;
        }
        EXPECT_EQ(t.Value(256), 37u);
        EXPECT_EQ(t.Value(257), 70000u);
        EXPECT_EQ(t.Value(259), c.scheme);
        EXPECT_EQ(t.Value(262), 0u);
        // The strip starts right where the header ends, and the rows of the whole image lie in
        // that one strip.
        EXPECT_EQ(t.Value(273), c.offset);
        EXPECT_EQ(t.Value(278), 70000u);
        EXPECT_EQ(t.Value(279), 5u * 70000u);  // the uncompressed size
        // The one optional tag, 293, sorts behind 279, so the byte count keeps its index 12
        // whether there are 16 or 17 entries.
        EXPECT_EQ(t.entries[12].tag, 279u);    // always the 13th entry
        EXPECT_EQ(t.Find(282)->values, (std::vector<uint32_t>{400, 1}));
        EXPECT_EQ(t.Find(283)->values, (std::vector<uint32_t>{400, 1}));
        unsigned n = c.entries;
        // The entries end at 10 + 12n, followed by the 4-byte link to a next directory and then
        // the two resolutions of 8 bytes each. For 17 entries their numerators stand at 218 and
        // 226.
        EXPECT_EQ(c.big ? rstream::Be32(h, 10 + 12 * n + 4) : rstream::Le32(h, 10 + 12 * n + 4), 400u);
        EXPECT_EQ(c.big ? rstream::Be32(h, 10 + 12 * n + 12) : rstream::Le32(h, 10 + 12 * n + 12), 400u);
        // Resolution unit 2 is the inch, which makes the 400 above dots per inch.
        EXPECT_EQ(t.Value(296), 2u);
        if (dump) {
            std::string path = dir.path + "/h.tif";
            ASSERT_TRUE(WriteBytes(path, h));
            FILE* f = popen(("tiffdump '" + path + "' 2>&1").c_str(), "r");
            ASSERT_NE(f, nullptr);
            std::string text;
            char buf[512];
            while (fgets(buf, sizeof buf, f)) text += buf;
            pclose(f);
            EXPECT_NE(text.find(c.big ? "<big-endian>" : "<little-endian>"), std::string::npos) << text;
            EXPECT_NE(text.find("ImageWidth (256) LONG (4) 1<37>"), std::string::npos) << text;
            EXPECT_NE(text.find("ImageLength (257) LONG (4) 1<70000>"), std::string::npos) << text;
            EXPECT_NE(text.find("StripOffsets (273) LONG (4) 1<" + std::to_string(c.offset) + ">"), std::string::npos)
                << text;
            EXPECT_NE(text.find("XResolution (282) RATIONAL (5) 1<400>"), std::string::npos) << text;
            // The tag is accepted with its name or with its bare number, since a tiffdump may
            // print either, and it has to be absent for PackBits.
            EXPECT_EQ(text.find("T6Options (293)") != std::string::npos || text.find("(293)") != std::string::npos,
                      c.entries == 17)
                << text;
        }
    }
    if (dump) RemovePeerDir(&dir);
    // The skip comes after the loop, so the checks by the test's own reader have already run and a
    // failure among them still counts.
    if (!dump) GTEST_SKIP() << "tiffdump is not installed; the directory was checked by the test's reader only";
}

TEST(PageHeader, StripByteCountKeepsTheLow32BitsOfA64BitProduct)
{
    // 200,000 dots a row (25,000 bytes) x 200,000 rows: 5,000,000,000 bytes.
    BackJob job;
    BackSettings s;
    s.cx = 200000;
    s.cy = 200000;
    s.compression = 4;
    SetUpBackJob(&job, s);
    PlotTiffHeader(&job.ctx);
    rstream::TiffFile t;
    ASSERT_TRUE(rstream::ReadTiff(job.out, &t));
    // 5,000,000,000 less 4,294,967,296 leaves 705,032,704. The product has to be formed in 64 bits
    // before it is cut to the field.
    EXPECT_EQ(t.Value(279), (uint32_t)(5000000000ull & 0xFFFFFFFFu));
}

// The escapes of the RTL raster start.
std::string RtlStart(const RigJob& j, const std::function<void(PDEV*)>& tweak = nullptr)
{
    // Turns the header into one line of text: escapes get the prefix "E.", plain commands such as
    // RO0; get none, and binary data follows in brackets as hex. A start that writes nothing gives
    // an empty string.
    std::vector<RtlToken> toks;
    std::string h = Header(j, tweak);
    EXPECT_TRUE(rstream::TokenizeRtl(h, &toks));
    std::string s;
    for (const RtlToken& t : toks) {
        if (!s.empty()) s += ' ';
        s += t.esc ? "E." + t.seq : t.seq;
        if (!t.data.empty()) s += "[" + Hex(t.data) + "]";
    }
    return s;
}

TEST(PageHeader, RtlEscapesByFamilyAndSetting)
{
    struct Case {
        const char* what;
        DWORD family;
        ULONG flags;
        WORD compression, method, quality;
        // The row count appears in the expected text as r50T where the family sends one; the
        // width, r37S, is there in each case that writes a header.
        LONG cy;
        std::function<void(PDEV*)> tweak;
        const char* expect;
    } cases[] = {
        {"family 6, quality 0", 6, 0, 3, 1, 0, 50, nullptr,
         "E.E E.%0B E.%0A E.*t5698r25p1V E.*t5698r5p0V E.*t5698r13p0V E.*t5698r21p1V E.*t5698r24p1V "
         "E.*t5698r16p0V E.*t5698r6p0V E.*t300R E.*r37S E.*r50T E.*b2M E.*r0A"},
        {"family 6, quality 3, margin, cut sheet, paper cut, drying", 6, OF_PaperCut, 0, 1, 3, 50,
         [](PDEV* p) {
             // The drying time comes back as it is in r6p12V. The paper source steers r21: 0 for
             // the cut sheet here, 2 for take-up in the next case and 1 where it is left alone.
             p->dm.dmExtra.PaperMargin = 2;
             p->dm.dmExtra.PaperSource = SOURCE_CUT;
             p->dm.dmExtra.DryTime = 12;
         },
         "E.E E.%0B E.%0A E.*t5698r25p4V E.*t5698r5p0V E.*t5698r13p1V E.*t5698r21p0V E.*t5698r24p1V "
         "E.*t5698r16p1V E.*t5698r6p12V E.*t300R E.*r37S E.*r50T E.*b0M E.*r0A"},
        {"family 6, quality 4 writes no r25 setting", 6, 0, 3, 1, 4, 50,
         [](PDEV* p) { p->dm.dmExtra.PaperSource = SOURCE_TAKEUP; },
         "E.E E.%0B E.%0A E.*t5698r13p0V E.*t5698r21p2V E.*t5698r24p1V E.*t5698r16p0V E.*t5698r6p0V E.*t300R "
         "E.*r37S E.*r50T E.*b2M E.*r0A"},
        {"family 6, quality 5", 6, 0, 3, 1, 5, 50, nullptr,
         "E.E E.%0B E.%0A E.*t5698r25p0V E.*t5698r13p0V E.*t5698r21p1V E.*t5698r24p1V E.*t5698r16p0V "
         "E.*t5698r6p0V E.*t300R E.*r37S E.*r50T E.*b2M E.*r0A"},
        {"family 4", 4, 0, 3, 1, 0, 50, nullptr, "E.%0A E.*t300R E.*r37S E.*r50T E.*b2M E.*r0A"},
        {"family 7 with 40,000 rows gets no row count", 7, 0, 3, 1, 0, 40000, nullptr,
         "E.%0A E.*t300R E.*r37S E.*b2M E.*v6W[00 00 01 01 01 01] E.*r0A"},
        {"family 10 colour", 10, 0, 3, 0, 0, 50, nullptr, "E.%0A E.*t300R E.*r37S E.*r50T E.*b2M E.*r-4U E.*r0A"},
        {"family 15 without feed: no row count", 15, 0, 3, 1, 0, 50, nullptr,
         "E.%0A E.*t300R E.*r37S E.*b2M E.*r-4U E.*r0A"},
        {"family 16 with feed", 16, OF_Feed, 3, 1, 0, 50, nullptr,
         "E.%0A E.*t300R E.*r37S E.*r50T E.*b2M E.*v6W[00 00 01 01 01 01] E.*r0A"},
        {"long raster plot, first page", 4, OF_LongPlot, 3, 1, 0, 50, nullptr, "E.%0A E.*t300R E.*r37S E.*b2M E.*r0A"},
        {"penless family on a turned page", 2, 0, 3, 1, 0, 50, [](PDEV* p) { p->sRasterRotation = 90; },
         "RO0; E.%0A E.*t300R E.*r37S E.*r50T E.*b2M E.*r0A"},
        {"page 2 of a long raster plot writes nothing", 4, OF_LongPlot, 1, 1, 0, 50, [](PDEV* p) { p->cPage = 2; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigJob j;
        j.family = c.family;
        j.flags = OF_HPGL2 | c.flags;
        j.compression = c.compression;
        j.method = c.method;
        // Method 0 is the colour case and runs with use 0; the others run with use 1.
        j.uses = c.method == 0 ? 0 : 1;
        j.cxPage = 37;
        j.cyPage = c.cy;
        EXPECT_EQ(RtlStart(j,
                           [&](PDEV* p) {
                               // The quality is written into the open device record, and the
                               // case's own tweak runs after it so that it has the last word.
                               p->dm.dmExtra.PrintQuality = c.quality;
                               if (c.tweak) c.tweak(p);
                           }),
                  c.expect);
    }
    // The RTL end.
    BackJob job;
    BackSettings s;
    s.flags = RCF_HPGL2;
    SetUpBackJob(&job, s);
    PlotEndRaster(&job.ctx);
    // The first escape ends raster graphics and the second goes back to HP-GL/2, the counterpart
    // of the E.%0A that the start sends to leave it.
    EXPECT_EQ(job.out, "\x1B*rC\x1B%0B");
}

TEST(PageHeader, EveryGroup4StartResetsTheCoderAndOnlyTheTiffEndsTheImage)
{
    for (ULONG form : {(ULONG)OF_TiffOutput, (ULONG)0, (ULONG)OF_HPGL2}) {
        SCOPED_TRACE(form);
        RigJob j;
        j.flags = form;
        j.family = form == OF_HPGL2 ? 4 : 14;
        j.compression = 5;
        j.cxPage = 13;
        j.cyPage = 4;
        PageRig rig;
        ASSERT_TRUE(OpenRig(&rig, j));
        // Leftovers as from an earlier page: five pending bits and no reference line. Carried
        // over, they would shift the first code of the new image and leave its first row nothing
        // to be compared with.
        rig.pdev->cMmrBits = 5;
        rig.pdev->jMmrPending = 0xA8;
        rig.pdev->pMmrReference = nullptr;
        RigContext(&rig);
        PlotStartRasterNT(rig.pdev, &rig.ctx);
        EXPECT_EQ(rig.pdev->cMmrBits, 0);
        EXPECT_EQ(rig.pdev->jMmrPending, 0);
        EXPECT_EQ(rig.pdev->pMmrReference, rig.pdev->pMmrLine[0]);
        EXPECT_EQ(rig.pdev->pMmrCoding, rig.pdev->pMmrLine[1]);
        // Four white rows are four V0 bits; the end of the TIFF image adds two EOL codes.
        size_t header = rig.out.size();
        // 13 dots take two bytes, and zero bits are white. A white row equal to its reference
        // costs a single 1 bit, so the header size taken above separates a very short tail.
        BYTE row[2] = {0, 0};
        for (int r = 0; r < 4; r++) Plot1Line(&rig.ctx, row, 2, TRUE);
        PlotEndRaster(&rig.ctx);
        std::string tail = rig.out.substr(header);
        if (form == OF_TiffOutput) {
            // Four 1 bits, twice the 12-bit end code 000000000001, and four zero bits to fill the
            // last byte: 4 + 24 + 4 = 32.
            EXPECT_EQ(BitString(tail), "11110000000000010000000000010000");
        } else if (form == 0) {
            EXPECT_EQ(tail, "");  // the bits wait in the coder; the native form has no end
        }
        CloseRig(&rig);
    }
}

}  // namespace
