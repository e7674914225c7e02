// The single row writer and the rows around it, on the shared back end
// alone: PCX inversion, the padding shift of reversed and turned rows, start
// and end dots, the row count, the raw rows of the RTL form, and blank bands
// of their own extent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "back_fixture.h"
#include "render/raster/pageout.h"

namespace {

// One call of Plot1Line: the job it runs on, the row handed in, and the bytes and row count
// expected afterwards.
struct LineCase {
    const char* what;
    WORD family, compression, uses, dithering, outputMode, mirror;
    ULONG flags;  // RCF_*
    SHORT angle;
    // The row has cx bits in whole bytes, so a cx of 13 means 2 bytes with 3 padding bits. With cy
    // at 5, a rowsSentBefore of 4 makes the row the last of the page.
    LONG cx, cy, rowsSentBefore;
    // TRUE for the last plane of a row. In the raw RTL cases it selects the closing letter of the
    // escape, W (57) instead of V (56), and in the long plot cases only that plane sets the dot
    // and counts.
    BOOL last;
    const char* row;  // hex
    // In PCX a byte with both top bits set needs a count byte before it, so FF becomes C1 FF while
    // 00 stands alone. In the KVA case 3C C3 has runs of 2, 4, 2, 2 and 4 bits, coded 9 B 9 9 B;
    // the last 2 bits keep their colour, a 0 nibble fills the byte and 00 ends the row.
    const char* out;  // hex of what is written
    LONG rowsSentAfter;
};

TEST(PageRows, Plot1LineStepsInTheirOrder)
{
    // The shift cases move 13 used bits left by the 3 padding bits: 01 80 becomes 0C 00. For PCX
    // the inversion comes first, giving FE 7F, and the shift then fills with ones: F3 FF, written
    // as C1 F3 C1 FF. The start dot is the top bit of the first byte and has to follow the
    // inversion: FF FF turns into 00 00 and then 80 00, whereas a dot set earlier would be
    // inverted away.
    const LineCase cases[] = {
        {"raw row as it stands", 2, 0, 1, 1, 0, 0, 0, 0, 16, 5, 0, TRUE, "12 34", "12 34", 0},
        {"PCX rows are inverted first", 2, 1, 1, 1, 0, 0, 0, 0, 24, 5, 0, TRUE, "00 FF 0F", "C1 FF 00 C1 F0", 0},
        {"270 degrees: the padding moves to the end", 2, 0, 1, 1, 0, 0, 0, 270, 13, 5, 0, TRUE, "01 80", "0C 00", 0},
        {"180 degrees as well", 2, 0, 1, 1, 0, 0, 0, 180, 13, 5, 0, TRUE, "01 80", "0C 00", 0},
        {"90 degrees keeps the row", 2, 0, 1, 1, 0, 0, 0, 90, 13, 5, 0, TRUE, "01 80", "01 80", 0},
        {"0 degrees mirrored in X shifts", 2, 0, 1, 1, 0, 1, 0, 0, 13, 5, 0, TRUE, "01 80", "0C 00", 0},
        {"270 mirrored in Y keeps the row", 2, 0, 1, 1, 0, 2, 0, 270, 13, 5, 0, TRUE, "01 80", "01 80", 0},
        {"after a vector pass the mirror counts as 0", 2, 0, 1, 1, 0, 1, RCF_VECTORRASTER, 0, 13, 5, 0, TRUE, "01 80",
         "01 80", 0},
        {"a width of whole bytes is not shifted", 2, 0, 1, 1, 0, 0, 0, 270, 16, 5, 0, TRUE, "01 80", "01 80", 0},
        {"PCX fills the vacated bits with ones", 2, 1, 1, 1, 0, 0, 0, 270, 13, 5, 0, TRUE, "01 80", "C1 F3 C1 FF", 0},
        {"no shift for byte planes", 2, 0, 1, 257, 0, 0, 0, 270, 13, 5, 0, TRUE, "01 80", "01 80", 0},
        {"no shift for the colour band", 2, 0, 0, 1, 0, 0, 0, 270, 13, 5, 0, TRUE, "01 80", "01 80", 0},
        {"family 19 long plot: start dot on the first row", 19, 0, 1, 1, 1, 0, RCF_LONGPLOT, 0, 16, 5, 0, TRUE, "00 01",
         "80 01", 1},
        {"not on a plane before the last", 19, 0, 1, 1, 1, 0, RCF_LONGPLOT, 0, 16, 5, 0, FALSE, "00 01", "00 01", 0},
        {"family 19 long plot: end dot on the last row", 19, 0, 1, 1, 1, 0, RCF_LONGPLOT, 0, 16, 5, 4, TRUE, "00 01",
         "80 01", 5},
        {"family 19 printing and cutting only counts", 19, 0, 1, 1, 0, 0, RCF_LONGPLOT, 0, 16, 5, 0, TRUE, "00 01",
         "00 01", 1},
        {"family 19 without a long plot does not count", 19, 0, 1, 1, 1, 0, 0, 0, 16, 5, 0, TRUE, "00 01", "00 01", 0},
        {"family 4 with feed: the last row of the page carries its dot", 4, 0, 1, 1, 0, 0, RCF_FEED, 0, 16, 5, 4, TRUE,
         "00 00", "80 00", 5},
        {"family 4 with feed counts the other rows", 4, 0, 1, 1, 0, 0, RCF_FEED, 0, 16, 5, 2, TRUE, "00 00", "00 00",
         3},
        {"family 4 without feed does not count", 4, 0, 1, 1, 0, 0, 0, 0, 16, 5, 4, TRUE, "00 00", "00 00", 4},
        {"family 16 long plot counts without feed", 16, 0, 1, 1, 0, 0, RCF_LONGPLOT, 0, 16, 5, 4, TRUE, "00 00",
         "80 00", 5},
        {"family 7 counts only in a long plot", 7, 0, 1, 1, 0, 0, RCF_FEED, 0, 16, 5, 4, TRUE, "00 00", "00 00", 4},
        {"family 7 long plot with feed", 7, 0, 1, 1, 0, 0, RCF_FEED | RCF_LONGPLOT, 0, 16, 5, 4, TRUE, "00 00", "80 00",
         5},
        {"the start dot of a PCX row is set after the inversion", 19, 1, 1, 1, 1, 0, RCF_LONGPLOT, 0, 16, 5, 0, TRUE,
         "FF FF", "80 00", 1},
        {"raw RTL rows: transfer escape of the last plane", 4, 0, 1, 1, 0, 0, RCF_HPGL2, 0, 16, 5, 0, TRUE, "12 34",
         "1B 2A 62 32 57 12 34", 0},
        {"and of the other planes", 4, 0, 1, 1, 0, 0, RCF_HPGL2, 0, 16, 5, 0, FALSE, "12 34", "1B 2A 62 32 56 12 34",
         0},
        {"KVA row code", 2, 2, 1, 1, 0, 0, 0, 0, 16, 5, 0, TRUE, "3C C3", "9B 99 B0 00", 0},
        {"PackBits row code in the TIFF form", 14, 6, 1, 1, 0, 0, RCF_TIFF, 0, 32, 5, 0, TRUE, "41 41 41 42",
         "FE 41 00 42", 0},
    };
    for (const LineCase& c : cases) {
        // The checks below don't stop the loop, so the trace tells which case failed.
        SCOPED_TRACE(c.what);
        // A new job for each case keeps output and counters from running into the next one.
        BackJob job;
        BackSettings s;
        s.cx = c.cx;
        s.cy = c.cy;
        s.compression = c.compression;
        s.family = c.family;
        s.flags = c.flags;
        s.uses = c.uses;
        s.dithering = c.dithering;
        SetUpBackJob(&job, s);
        // Written after SetUpBackJob, so the set-up cannot replace the values of the case.
        job.ctx.sRasterRotation = c.angle;
        job.ctx.Mirror = c.mirror;
        job.ctx.OutputMode = c.outputMode;
        job.cRowsSent = c.rowsSentBefore;
        // A local, writable copy, since Plot1Line takes a non-const pointer to the row.
        std::string row = FromHex(c.row);
        Plot1Line(&job.ctx, (BYTE*)row.data(), (LONG)row.size(), c.last);
        // Compared as text, so the table has to use the spacing and upper case that Hex produces.
        EXPECT_EQ(Hex(job.out), c.out);
        EXPECT_EQ(job.cRowsSent, c.rowsSentAfter);
    }
}

// Blank rows are either sent at once or added to cBlankRows. Each case checks both sides, so a row
// that is lost or handled twice shows up.
TEST(PageRows, BlankBandsWriteOrCountTheirOwnRows)
{
    struct Case {
        const char* what;
        WORD family, compression, outputMode;
        ULONG flags;
        // The extent of the band, passed to PlotWhiteData and independent of the page height of
        // 100 set below.
        LONG rows, rowsSentBefore;
        const char* out;
        // Rows still waiting, and the row count. In the family 19 case that only prints, 9 rows
        // come in, one goes out with the start dot as 80 00 00, and 8 remain.
        LONG blankAfter, rowsSentAfter;
    } cases[] = {
        {"PCX: white rows only, whatever their count", 2, 1, 0, 0, 3, 0, "C3 FF C3 FF C3 FF", 0, 0},
        {"raw rows of zero bytes", 2, 0, 0, 0, 2, 0, "00 00 00 00 00 00", 0, 0},
        {"family 15 counts them for the skip escape", 15, 3, 0, RCF_HPGL2, 40, 0, "", 40, 0},
        {"family 15 with feed sends them", 15, 3, 0, RCF_HPGL2 | RCF_FEED, 1, 0,
         "1B 2A 62 32 56 FE 00 1B 2A 62 30 56 "
         "1B 2A 62 30 56 1B 2A 62 30 57",
         0, 0},
        {"family 16 counts them", 16, 3, 0, RCF_HPGL2, 7, 0, "", 7, 0},
        {"family 19 counts them, and in a long plot as rows too", 19, 3, 0, RCF_HPGL2 | RCF_LONGPLOT, 9, 2, "", 9, 11},
        {"family 19 long plot printed only: the first blank band sends the row with the start dot", 19, 0, 1,
         RCF_LONGPLOT, 9, 0, "80 00 00", 8, 0},
        {"a band of no rows writes and counts nothing", 19, 0, 1, RCF_LONGPLOT, 0, 0, "", 0, 0},
        {"nor on family 15", 15, 3, 0, RCF_HPGL2, 0, 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BackJob job;
        BackSettings s;
        // 20 bits make rows of 3 bytes, so a white PCX row is a single run, C3 FF. Runs do not
        // cross rows: 3 rows give it three times.
        s.cx = 20;
        s.cy = 100;
        s.compression = c.compression;
        s.family = c.family;
        s.flags = c.flags;
        SetUpBackJob(&job, s);
        job.ctx.OutputMode = c.outputMode;
        job.cRowsSent = c.rowsSentBefore;
        // The row buffer holds what the last band left; blank rows clear it themselves.
        std::fill(job.rowBuffer.begin(), job.rowBuffer.end(), 0x5A);
        // The buffer was filled with 5A just above, so any row sent without clearing it would show
        // in the output.
        PlotWhiteData(&job.ctx, c.rows);
        EXPECT_EQ(Hex(job.out), c.out);
        EXPECT_EQ(job.cBlankRows, c.blankAfter);
        EXPECT_EQ(job.cRowsSent, c.rowsSentAfter);
    }
}

TEST(PageRows, ColourBlankBandsSendEveryPlane)
{
    BackJob job;
    BackSettings s;
    // 16 bits give 2 bytes per plane, the 2 in the escapes below.
    s.cx = 16;
    s.compression = 0;
    s.family = 4;
    s.flags = RCF_HPGL2;
    s.method = 0;  // four planes
    SetUpBackJob(&job, s);
    PlotWhiteData(&job.ctx, 2);
    // The zero bytes are appended by count, because a string literal would end at the first of
    // them.
    std::string row = "\x1B*b2V" + std::string(2, '\0');
    std::string last = "\x1B*b2W" + std::string(2, '\0');
    // Planes are interleaved by row: three transfers ending in V and a fourth in W, then the same
    // for the second row.
    EXPECT_EQ(job.out, row + row + row + last + row + row + row + last);
}

}  // namespace
