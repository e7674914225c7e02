// Colour table builders shared by the NT and 16-bit drivers: the case a job
// takes, the fixed CAD/text tone tables, black generation and grey balance,
// the conversion tables resampled from the file's grid, the family-16 grey
// curve and the dither matrix. All file values and their products are worked
// in 64 bits; a value the tables keep in 16 bits is stored modulo 65,536. A
// read past the file's length gives 0, as the zeroed bytes behind a reader's
// copy do.
#include "render/raster/colortable.h"

// Turns a job's settings and the bytes of a colour table file into lookup tables the caller owns;
// apart from constant tables, no state is kept between calls. ColorTableCase picks the path. For
// the file case MakeBlackTable must run first, because MakeConvertTables reads the BlackTable and
// BlackPoint it leaves and then rewrites BlackPoint at 8 bits. The grey curve, the CAD/text tone
// tables and the dither matrix each come from one independent call. The file-driven builders check
// the file and return FALSE before they write anything.
#define CT_FAMILY_PJL16 16       // HP-GL/2 ink-jet with PJL (its own grey curve)
#define CT_FAMILY_SOLVANE 15     // driven by print setting files
#define CT_FAMILY_PRINTCUT19 19  // print-and-cut
#define CT_COLOR_CLASS_ICC 2     // models whose photo colour goes through ICC or print setting files
#define CT_DITHER_NONE 1
#define CT_DITHER_COARSE 2
#define CT_DITHER_DIFFUSION 257
#define CT_THRESHOLD_NONE 127  // every cell of the matrix without a pattern
#define CT_GREY_STEPS 4080     // steps of the grey curve (5 + 9 + 2) x 255
#define CT_DPI_FINE 720        // raster resolution of the small grey-curve factor
#define CT_GREY_F_FINE 5
#define CT_GREY_F_OTHER 35

// Ink constants of the CAD/text colour curves: K, C, M, Y.
static const int s_aCadCurve[CT_INKS] = {45, 128, 83, 128};

// The coarse pattern: an 8 x 8 clustered-dot cell repeated twice in each direction.
const BYTE dot_16x16_gray[DITHER_CELLS * DITHER_CELLS] = {
    255, 249, 206, 31,  8,   1,   73,  164, 255, 249, 206, 31,  8,   1,   73,  164,  //
    231, 239, 198, 39,  14,  23,  64,  173, 231, 239, 198, 39,  14,  23,  64,  173,  //
    181, 189, 148, 98,  48,  56,  106, 139, 181, 189, 148, 98,  48,  56,  106, 139,  //
    94,  85,  119, 135, 227, 219, 160, 127, 94,  85,  119, 135, 227, 219, 160, 127,  //
    8,   1,   77,  169, 255, 249, 210, 35,  8,   1,   77,  169, 255, 249, 210, 35,   //
    19,  27,  69,  177, 235, 243, 202, 44,  19,  27,  69,  177, 235, 243, 202, 44,   //
    52,  60,  110, 144, 185, 194, 152, 102, 52,  60,  110, 144, 185, 194, 152, 102,  //
    223, 214, 156, 123, 89,  81,  114, 131, 223, 214, 156, 123, 89,  81,  114, 131,  //
    255, 249, 206, 31,  8,   1,   73,  164, 255, 249, 206, 31,  8,   1,   73,  164,  //
    231, 239, 198, 39,  14,  23,  64,  173, 231, 239, 198, 39,  14,  23,  64,  173,  //
    181, 189, 148, 98,  48,  56,  106, 139, 181, 189, 148, 98,  48,  56,  106, 139,  //
    94,  85,  119, 135, 227, 219, 160, 127, 94,  85,  119, 135, 227, 219, 160, 127,  //
    8,   1,   77,  169, 255, 249, 210, 35,  8,   1,   77,  169, 255, 249, 210, 35,   //
    19,  27,  69,  177, 235, 243, 202, 44,  19,  27,  69,  177, 235, 243, 202, 44,   //
    52,  60,  110, 144, 185, 194, 152, 102, 52,  60,  110, 144, 185, 194, 152, 102,  //
    223, 214, 156, 123, 89,  81,  114, 131, 223, 214, 156, 123, 89,  81,  114, 131,  //
};

// Used for Dithering values other than 1, 2 and 257, laid out by rows like the coarse pattern so
// that MakeDitherMatrix can index or transpose either one the same way.
const BYTE bit_patterns_32[DITHER_CELLS * DITHER_CELLS] = {
    238, 110, 222, 94,  230, 102, 214, 86,  237, 109, 221, 93,  229, 101, 213, 85,   //
    46,  174, 30,  158, 38,  166, 22,  150, 45,  173, 29,  157, 37,  165, 21,  149,  //
    206, 78,  254, 126, 198, 70,  246, 118, 205, 77,  253, 125, 197, 69,  245, 117,  //
    14,  142, 62,  190, 6,   134, 54,  182, 13,  141, 61,  189, 5,   133, 53,  181,  //
    226, 98,  210, 82,  234, 106, 218, 90,  225, 97,  209, 81,  233, 105, 217, 89,   //
    34,  162, 18,  146, 42,  170, 26,  154, 33,  161, 17,  145, 41,  169, 25,  153,  //
    194, 66,  242, 114, 202, 74,  250, 122, 193, 65,  241, 113, 201, 73,  249, 121,  //
    2,   130, 50,  178, 10,  138, 58,  186, 1,   129, 49,  177, 9,   137, 57,  185,  //
    236, 108, 220, 92,  228, 100, 212, 84,  239, 111, 223, 95,  231, 103, 215, 87,   //
    44,  172, 28,  156, 36,  164, 20,  148, 47,  175, 31,  159, 39,  167, 23,  151,  //
    204, 76,  252, 124, 196, 68,  244, 116, 207, 79,  255, 127, 199, 71,  247, 119,  //
    12,  140, 60,  188, 4,   132, 52,  180, 15,  143, 63,  191, 7,   135, 55,  183,  //
    224, 96,  208, 80,  232, 104, 216, 88,  227, 99,  211, 83,  235, 107, 219, 91,   //
    32,  160, 16,  144, 40,  168, 24,  152, 35,  163, 19,  147, 43,  171, 27,  155,  //
    192, 64,  240, 112, 200, 72,  248, 120, 195, 67,  243, 115, 203, 75,  251, 123,  //
    1,   128, 48,  176, 8,   136, 56,  184, 3,   131, 51,  179, 11,  139, 59,  187,  //
};

// The byte at off, 0 past the file's length.
static inline int64_t Byte(const BYTE* pb, ULONG cb, uint64_t off) { return off < cb ? pb[off] : 0; }
// The big-endian 16-bit value at off.
static inline int64_t BE16(const BYTE* pb, ULONG cb, uint64_t off)
{
    // The two bytes are bounded separately, so a value that straddles the end keeps its high byte
    // and gets 0 for the low one.
    return (Byte(pb, cb, off) << 8) | Byte(pb, cb, off + 1);
}
typedef __int128 int128_t;  // products of hostile parameters that leave 64 bits
// Going through the unsigned type keeps the low 16 bits of a negative value: -16384 becomes 49152.
// Adding the matching positive amount later and reducing again gives the intended result.
static inline USHORT Low16(int128_t v) { return (USHORT)(unsigned __int128)v; }
static inline int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// Truncating division of the Part's arithmetic; a divisor of 0 gives 0.
static inline int64_t Div(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

// The first test that matches wins, so their order is part of the result. PrintQuality 0 keeps
// family 15 out of the ICC case, and 4 keeps family 19 out of both ICC cases.
int ColorTableCase(const COLORTABLECTX* ctx)
{
    WORD fam = ctx->wFamily, mode = ctx->ColorAdjustMode, pq = ctx->PrintQuality;
    BOOL photo = ctx->DriverUses == 0, cad = ctx->DriverUses == 1, colour = ctx->PrintMethod == 0;
    // Mode 4 counts as ICC here for families 16 and 19 alone; mode 2 does for any family, subject
    // to the tests below.
    BOOL iccMode = mode == 2 || (mode == 4 && (fam == CT_FAMILY_PJL16 || fam == CT_FAMILY_PRINTCUT19));
    if (ctx->ColorClass == CT_COLOR_CLASS_ICC && iccMode && photo &&
        (fam == CT_FAMILY_PJL16 || (fam == CT_FAMILY_SOLVANE && pq != 0) ||
         (fam == CT_FAMILY_PRINTCUT19 && pq != 4 && colour)))
        return CT_CASE_ICC_COLOR;
    // Neither DriverUses nor ColorClass is looked at, so this has to stand before the CAD test: a
    // CAD/text job of family 19 in monochrome with mode 2 is taken here.
    if (mode == 2 && fam == CT_FAMILY_PRINTCUT19 && pq != 4 && !colour) return CT_CASE_ICC_MONO;
    if (cad && mode != 3) return CT_CASE_CAD;
    if (photo && colour && mode == 1) return CT_CASE_FILE;
    if (fam == CT_FAMILY_PJL16 && photo && !colour && mode == 1) return CT_CASE_GREY16;
    return CT_CASE_NONE;
}

// Independent of the case number: with mode 3 such a job falls through to CT_CASE_NONE, while with
// mode 4 it may also have taken the ICC colour case.
BOOL ColorTableCurvesAfter(const COLORTABLECTX* ctx)
{
    WORD fam = ctx->wFamily, mode = ctx->ColorAdjustMode;
    return (fam == CT_FAMILY_PJL16 || fam == CT_FAMILY_PRINTCUT19) && ctx->DriverUses == 0 && ctx->PrintMethod == 0 &&
           (mode == 3 || mode == 4);
}

// One colour curve of CAD/text use for its ink constant g.
static void CadCurve(int g, BYTE* table)
{
    for (int64_t i = 0; i < 256; i++) {
        int64_t v;
        // Both branches blend a straight line with a fourth-power curve, a/256 being the share of
        // the line. Ink constant 45 gives a = 66 and 83 gives 153, so a smaller constant bends the
        // curve more.
        if (g < 128) {
            int64_t a = ((g - 16) * 16) / 7;
            int64_t t = (i * i + 128) >> 8;
            int64_t t2 = (t * t + 128) >> 8;
            int64_t U = (t2 * (256 - a) + a * i + 128) >> 8;
            v = 255 - U;
        } else {
            // For ink constant 128, a is 1796 / 7 = 256, the fourth-power share vanishes and v is
            // exactly 255 - i.
            int64_t a = ((256 - g) * 16 - 252) / 7;
            // Counting down from 256 rather than 255 is balanced by the - 1 below: i = 0 gives U =
            // 256 and v = 255, i = 255 gives U = 1 and v = 0.
            int64_t j = 256 - i;
            int64_t t = (j * j + 128) >> 8;
            int64_t t2 = (t * t + 128) >> 8;
            int64_t U = (j * a + t2 * (256 - a) + 128) >> 8;
            v = U - 1;
        }
        table[i] = (BYTE)Clamp(v, 0, 255);
    }
}

void MakeCadToneTables(const COLORTABLECTX* ctx, BYTE tone[CT_INKS][256])
{
    if (ctx->PrintMethod != 0) {
        // Brightness 50 adds 4 x 50 - 200 = 0, and each step away from it shifts the table by 4.
        // Monochrome leaves the other three tables alone except for their last entry.
        for (int64_t i = 0; i < 256; i++) tone[0][i] = (BYTE)Clamp(i + 4 * (int64_t)ctx->Brightness - 200, 0, 255);
    } else {
        for (int p = 0; p < CT_INKS; p++) CadCurve(s_aCadCurve[p], tone[p]);
    }
    // The curves don't all reach 0 by themselves: at i = 255 the one for ink constant 45 ends at 2
    // and the one for 83 at 1. Full ink needs the exact 0.
    for (int p = 0; p < CT_INKS; p++) tone[p][255] = 0;
}

// A parabola in B through three fixed points: B = 0 gives 640, B = 50 gives P0 itself and B = 100
// gives 128. G is an exponent times 256, so these are powers of 2.5, P0/256 and 0.5.
int64_t BlackCurveG(int64_t P0, int64_t B) { return ((384 - P0) * B + (P0 - 512) * 100) * B / 2500 + 640; }

void BlackPrintCurve(int64_t blackPrint, int64_t fileValue, int64_t* s, int64_t* e)
{
    // 0..100 maps to 0..256; anything above 100 gives more than 256 and selects the file's value
    // instead.
    int64_t p = blackPrint * 256 / 100;
    if (p < 0 || p > 256) p = fileValue;
    // The halves meet at p = 128 with s = 192 and e = 384. Below it only the strength s changes,
    // down to 0; above it s climbs to 256 while the exponent e falls to 0, so BlackPrint 100 gives
    // s = 256 and e = 0.
    if (p <= 128) {
        *s = p * 192 / 128;
        *e = 384;
    } else {
        *s = (p - 128) / 2 + 192;
        *e = (256 - p) * 3;
    }
}

// n times a = step(a); a step that leaves a unchanged ends the loop early,
// since every further step would leave it too.
template <typename F> static int64_t Repeat(int64_t n, int64_t a, F step)
{
    // The count can be huge for extreme settings. The steps used here never raise a value, so from
    // 255 or 256 the early exit comes within about 256 rounds.
    for (int64_t k = 0; k < n; k++) {
        int64_t next = step(a);
        if (next == a) break;
        a = next;
    }
    return a;
}

// For each grey level c, works out the total grey a, the part k printed with black, and the
// remainder a - k handed to cyan, magenta and yellow. Needs BlackTable and BlackPoint; pConvert is
// not touched.
BOOL MakeBlackTable(const COLORTABLECTX* ctx, const BYTE* pb, ULONG cb, const COLORTABLES* t)
{
    if (!pb || cb < ctx->cbFileMin || cb < CT_FILE_BYTES) return FALSE;
    int64_t G = BlackCurveG(BE16(pb, cb, CT_P0_AT), ctx->BlackIntensity);
    // Must precede the division 65536 / G below, and leaves the caller's tables as they were.
    if (G <= 0) return FALSE;
    int64_t s, e;
    BlackPrintCurve(ctx->BlackPrint, BE16(pb, cb, CT_BLACKPRINT_AT), &s, &e);
    int64_t m = BE16(pb, cb, CT_WEIGHT_M_AT);
    int64_t w[3];
    // A weight of 256 stands for 1, so multiplying a remainder by it yields ink x 256, the scale
    // of the tables.
    for (int i = 0; i < 3; i++) w[i] = (BE16(pb, cb, CT_WEIGHT_C_AT + 2 * i) * m + 127) / 256;
    // Peak and divisor follow the black curve: G = 320 leaves them as the file has them, and the
    // divisor takes the factor twice because the boost is quadratic in c.
    int64_t pk = BE16(pb, cb, CT_BOOST_PEAK_AT) * G / 320;
    int128_t pd128 = (int128_t)(BE16(pb, cb, CT_BOOST_DIV_AT) * G / 320) * G / 320;
    // A divisor beyond 64 bits leaves every boost at 0, as the exact value does.
    int64_t pd = pd128 > INT64_MAX ? INT64_MAX : (int64_t)pd128;

    // Exponents below 1 are not computed as roots. The reciprocal power is applied to 255 - c and
    // the result mirrored, so G = 128 gives q = 512, n = 2, f = 0, and c = 128 goes 255, 127, 63
    // and comes out as a = 192.
    BOOL power = G >= 256;
    int64_t n, f;
    if (power) {
        n = G / 256;
        f = G % 256;
    } else {
        int64_t q = 65536 / G;
        n = q / 256;
        f = q % 256;
    }
    int64_t en = e / 256, ef = e % 256;

    for (int64_t c = 0; c < 256; c++) {
        int64_t a;
        if (power) {
            a = Repeat(n, 255, [c](int64_t v) { return (v * c + 127) / 255; });
            // The fractional part of the exponent is approximated by a straight blend between
            // power n and power n + 1.
            a = (((a * c + 127) / 255) * f + (255 - f) * a) / 255;
        } else {
            a = Repeat(n, 255, [c](int64_t v) { return (v * (255 - c) + 127) / 255; });
            a = 255 - ((((255 - c) * a + 127) / 255) * f + (255 - f) * a) / 255;
        }
        // Starts at 256 so that b / 256 is a factor of at most 1; with s also at most 256 on the
        // normal scale, k can't exceed a.
        int64_t b = Repeat(en, 256, [c](int64_t v) { return (v * c + 127) / 255; });
        b = (((b * c + 127) / 255) * ef + b * (255 - ef)) / 255;
        int64_t k = (b * a * s) >> 16;
        // Black is kept as the change from c, not as an amount, and wraps when negative: c = 255
        // with k = 191 stores 49152. Readers add 256 x the level and reduce to 16 bits, here 49152
        // + 65280 giving 48896 = 191 x 256.
        t->BlackTable[0][c] = Low16((k - c) * 256);
        int64_t r = a - k;
        // A parabola that is 0 at c = 0 and c = pk and highest halfway; above pk it is negative
        // and dropped by the test below. Cyan alone gets it, in proportion to the share r / a not
        // printed with black.
        int64_t x = pd > 0 ? ((pk - c) * c * 256) / pd : 0;
        int128_t boost = (x > 0 && a != 0) ? ((int128_t)r * x) / a : 0;
        t->BlackTable[1][c] = Low16((int128_t)r * w[0] + boost);
        t->BlackTable[2][c] = Low16(r * w[1]);
        t->BlackTable[3][c] = Low16(r * w[2]);
    }
    // The darkest grey of the grid is its first black byte. Adding 256 x d turns the stored change
    // back into an amount, so all four BlackPoint values are ink x 256 at this stage.
    int64_t d = Byte(pb, cb, CT_GRID_AT);
    t->BlackPoint[0] = Low16(t->BlackTable[0][d] + 256 * d);
    for (int i = 1; i < CT_INKS; i++) t->BlackPoint[i] = t->BlackTable[i][d];
    return TRUE;
}

// Ink i of grid cell (h, v, s): 0 past the file.
static inline int64_t Cell(const BYTE* pb, ULONG cb, int64_t h, int64_t v, int64_t s, int i)
{
    return Byte(pb, cb,
                (uint64_t)(CT_GRID_AT + CT_GRID_HUE_STEP * h + CT_GRID_VALUE_STEP * v + CT_GRID_SAT_STEP * s + i));
}

// Hue of a colour that is not grey, 0..12287.
static int64_t Hue(int64_t R, int64_t G, int64_t B)
{
    // Picks the sixth of the circle from the order of the channels. The middle channel's place
    // between lowest and highest runs forwards in rising sectors and backwards in falling ones,
    // which keeps hue continuous at the borders.
    int64_t base, mx, md, mn;
    BOOL rising;
    if (R >= G && R >= B && G >= B) {
        base = 0, rising = TRUE, mx = R, md = G, mn = B;
    } else if (R < G && G >= B) {
        if (B < R)
            base = 2048, rising = FALSE, mx = G, md = R, mn = B;
        else
            base = 4096, rising = TRUE, mx = G, md = B, mn = R;
    } else if (R < G) {
        base = 6144, rising = FALSE, mx = B, md = G, mn = R;
    } else if (R < B) {
        base = 8192, rising = TRUE, mx = B, md = R, mn = G;
    } else {
        base = 10240, rising = FALSE, mx = R, md = B, mn = G;
    }
    // For R = 255, G = 128, B = 0 this is 128 x 2048 / 255 = 1028, so the hue is 1028: grid row 4,
    // fraction 4 of 256.
    int64_t q = Div((md - mn) * CT_HUE_SECTOR, mx - mn);
    return rising ? base + q : base + CT_HUE_SECTOR - q;
}

// The value of a stored ink amount in the caller's scale.
static inline USHORT Stored(const COLORTABLECTX* ctx, int64_t v) { return (USHORT)(v >> ctx->jEntryShift); }

// Fills the tables at 9 x 9 red and green levels and all 256 blues. Colours off the grey axis are
// interpolated in hue, value and saturation; greys use the grid's neutral column. Run
// MakeBlackTable before each call, since BlackPoint is read here as ink x 256 but left as plain
// 0..255.
BOOL MakeConvertTables(const COLORTABLECTX* ctx, const BYTE* pb, ULONG cb, const COLORTABLES* t)
{
    if (!pb || cb < ctx->cbFileMin || cb < CT_FILE_BYTES) return FALSE;
    for (int i = 0; i < CT_INKS; i++)
        if (!t->pConvert[i]) return FALSE;
    for (int64_t ri = 0; ri < CT_LEVELS; ri++) {
        for (int64_t gi = 0; gi < CT_LEVELS; gi++) {
            int64_t R = (4 + 255 * ri) / 8, G = (4 + 255 * gi) / 8;
            for (int64_t B = 0; B < 256; B++) {
                size_t at = (size_t)(ri * CT_RED_STEP + gi * CT_GREEN_STEP + B);
                int64_t mx = R > G ? R : G, mn = R < G ? R : G;
                mx = mx > B ? mx : B;
                mn = mn < B ? mn : B;
                int64_t ink[CT_INKS];
                if (mx == mn) {
                    if (mx == 0) {
                        for (int i = 0; i < CT_INKS; i++) ink[i] = t->BlackPoint[i];
                    } else if (mx == 255) {
                        for (int i = 0; i < CT_INKS; i++) ink[i] = 0;
                    } else {
                        // Spreads 1..254 over the seven gaps between value levels, with 256 steps
                        // in each gap; V is then the grid's black amount x 256.
                        int64_t u = (mx * 225) >> 5, v = u >> 8, f = u % 256;
                        int64_t e0 = Cell(pb, cb, 0, v, 0, 0), e1 = Cell(pb, cb, 0, v + 1, 0, 0);
                        int64_t V = (e1 - e0) * f + 256 * e0;
                        int64_t g = Clamp(V >> 8, 0, 255);
                        // V brings its fraction along and the wrapped change in BlackTable cancels
                        // modulo 65,536, so this sum must not be clamped.
                        ink[0] = Low16(t->BlackTable[0][g] + V);
                        for (int i = 1; i < CT_INKS; i++) ink[i] = t->BlackTable[i][g];
                    }
                } else {
                    int64_t H = Hue(R, G, B);
                    int64_t v, vf, s, sf;
                    if (mx == 255) {
                        v = 7, vf = 0;
                    } else {
                        // Level and fraction in 32nds: mx = 128 gives u = 112, so v = 3 and vf =
                        // 16, halfway between levels 3 and 4.
                        int64_t u = (mx * 225) >> 8;
                        v = u >> 5, vf = u % 32;
                    }
                    if (mn == 0) {
                        s = 7, sf = 0;
                    } else {
                        // Saturation relative to the largest channel: mx = 128 with mn = 64 gives
                        // q = 896, so s = 3 and sf = 128, again halfway.
                        int64_t q = ((mx - mn) * 1792) / mx;
                        s = q >> 8, sf = q % 256;
                    }
                    int64_t h = H >> 8, hf = H % 256;
                    int64_t g = 0;
                    // Black has to come first, because the level g found from it selects the
                    // grey-balance entries added to the other three inks.
                    for (int i = 0; i < CT_INKS; i++) {
                        int64_t X[2];
                        for (int r = 0; r < 2; r++) {
                            // At v = 7 or s = 7 the upper neighbour lies in the next level's or
                            // row's bytes, or past the file. Its fraction is 0 there, so whatever
                            // is read drops out. Row h + 1 reaches 48 at most, the last of the 49.
                            int64_t c00 = Cell(pb, cb, h + r, v, s, i), c10 = Cell(pb, cb, h + r, v + 1, s, i);
                            int64_t c01 = Cell(pb, cb, h + r, v, s + 1, i), c11 = Cell(pb, cb, h + r, v + 1, s + 1, i);
                            int64_t A = (c10 - c00) * vf + 32 * c00;
                            int64_t Bv = (c11 - c01) * vf + 32 * c01;
                            // A and Bv are ink x 32 after the value step; this blends them by
                            // saturation and brings the result to ink x 256.
                            X[r] = (((Bv - A) * sf) >> 5) + 8 * A;
                        }
                        int64_t V = X[0] + (((X[1] - X[0]) * hf) >> 8);
                        if (i == 0) {
                            g = Clamp(V >> 8, 0, 255);
                            ink[0] = Low16(t->BlackTable[0][g] + V);
                        } else {
                            // These entries are true amounts, not wrapped changes, so the sum is
                            // limited instead of reduced modulo 65,536.
                            ink[i] = Clamp(V + t->BlackTable[i][g], 0, 65535);
                        }
                    }
                }
                for (int i = 0; i < CT_INKS; i++) t->pConvert[i][at] = Stored(ctx, ink[i]);
            }
        }
    }
    // Waits until the loops are done, since black pixels above took the full 16-bit values.
    // Rounding can reach 256, hence the limit.
    for (int i = 0; i < CT_INKS; i++) {
        int64_t b = ((int64_t)t->BlackPoint[i] + 128) >> 8;
        t->BlackPoint[i] = (USHORT)(b > 255 ? 255 : b);
    }
    return TRUE;
}

// Fills only black: BlackTable[0] and pConvert[0], which needs room for 4,081 entries. BlackPoint
// is not set.
BOOL MakeGreyCurve16(const COLORTABLECTX* ctx, const BYTE* pb, ULONG cb, const COLORTABLES* t)
{
    if (!pb || cb < ctx->cbFileMin || cb < CT_FILE_BYTES || !t->pConvert[0]) return FALSE;
    int64_t P0 = BE16(pb, cb, CT_P0_AT);
    int64_t F = ctx->RasterDpi == CT_DPI_FINE ? CT_GREY_F_FINE : CT_GREY_F_OTHER;
    // The same formula as BlackCurveG, with a factor chosen by raster resolution in place of the
    // user's BlackIntensity.
    int64_t G = ((384 - P0) * F + (P0 - 512) * 100) * F / 2500 + 640;
    if (G <= 0) return FALSE;
    int64_t k = -65536 / G + 256;
    for (int64_t c = 0; c < 256; c++) {
        int64_t q = (256 - c) * (256 - c) / 256;
        int64_t tt = q * q / 256;
        // A multiplier with 256 as 1: it is 256 at c = 0 and moves along a fourth-power curve to
        // 65536 / G near c = 255, so G = 512 ends at 128.
        t->BlackTable[0][c] = Low16(256 - (k * (256 - tt)) / 256);
    }
    USHORT* curve = t->pConvert[0];
    for (int64_t n = 0; n < CT_GREY_STEPS; n++) {
        int64_t x = 7 * n / CT_GREY_STEPS;
        int64_t e0 = Cell(pb, cb, 0, x, 0, 0), e1 = Cell(pb, cb, 0, x + 1, 0, 0);
        // Blends from 16 x e0 to 16 x e1 between the eight grey knots. For n = 2040, x is 3 and
        // the offset 2040 - 1748 = 292 gives 2044 / 255, about 8 of 16 parts.
        int64_t w = 16 * e0 + ((e1 - e0) * (n + (-CT_GREY_STEPS * x) / 7) * 7) / 255;
        // With multiplier 256 this is 256 x 16 x ink / 64 = ink x 64, so an ink of 255 gives the
        // limit 16320.
        curve[n] = (USHORT)Clamp((t->BlackTable[0][n / 16] * w) / 64, 0, CT_GREY_CURVE_MAX);
    }
    curve[CT_GREY_STEPS] = (USHORT)Byte(pb, cb, CT_GREY_TOP_AT);
    return TRUE;
}

// A rotation other than the four right angles also leaves the matrix unchanged, so the caller must
// have something valid in it beforehand.
void MakeDitherMatrix(const COLORTABLECTX* ctx, BYTE matrix[DITHER_CELLS][DITHER_CELLS])
{
    if (ctx->Dithering == CT_DITHER_DIFFUSION) return;
    SHORT rot = ctx->sRotation;
    if (rot != 0 && rot != 90 && rot != 180 && rot != 270) return;
    const BYTE* P = ctx->Dithering == CT_DITHER_COARSE ? dot_16x16_gray : bit_patterns_32;
    // Transposing swaps rows and columns: with the coarse pattern, matrix[0][1] is 249 normally
    // and 231 when transposed. At 90 and 270 degrees the pattern is taken as stored.
    BOOL transpose = ctx->bTransposePhoto && ctx->DriverUses == 0 && (rot == 0 || rot == 180);
    for (int i = 0; i < DITHER_CELLS; i++) {
        for (int j = 0; j < DITHER_CELLS; j++) {
            if (ctx->Dithering == CT_DITHER_NONE)
                matrix[i][j] = CT_THRESHOLD_NONE;
            else
                matrix[i][j] = transpose ? P[DITHER_CELLS * j + i] : P[DITHER_CELLS * i + j];
        }
    }
}
