// ICC profile conversion: the profile's B2A lut16 table found through its
// header and tag table and read into native-order copies, the sRGB-to-Lab
// stage with the driver's own white correction and Lab scales, the table
// evaluated with its input tables, a trilinear grid and its output tables,
// and the device RGB turned into inks. Every offset taken from the file is
// checked in 64 bits; a table may end exactly at the end of the file. The
// conversion runs in double precision, its truncations kept as they are.
#include "render/raster/icc.h"

#include <cstring>

#define ICC_TYPE_LUT16 "mft2"
#define ICC_TAG_B2A "B2A"   // followed by the intent's digit
#define ICC_LEVELS 9        // red and green levels of the conversion tables
#define ICC_RED_STEP 2304   // entries per red level
#define ICC_GREEN_STEP 256  // entries per green level
#define ICC_BLUE_VALUES 256
#define ICC_WORD_MAX 65535
#define ICC_OUT_STEP_SHIFT 7  // an output table step spans 128 values
#define ICC_OUT_STEP_MASK 127
#define ICC_LAB_L_MAX 100.0
#define ICC_LAB_AB_LIMIT 100.0

namespace {

// The nine levels of the red and green axes: (4 + 255 k) / 8.
const int kLevels[ICC_LEVELS] = {0, 32, 64, 96, 128, 159, 191, 223, 255};

// RGB to XYZ, the D65 white and the driver's Lab scales.
const double kMatrix[3][3] = {
    {0.436066, 0.385147, 0.143066},
    {0.222488, 0.716873, 0.060608},
    {0.013916, 0.097076, 0.714096},
};
const double kWhite[3] = {0.950455, 1.0, 1.08905};
const double kLabL = 116.0, kLabL0 = 16.0, kLabA = 380.0, kLabB = 165.0;
const double kLinearBelow = 0.008856, kLinearSlope = 7.787;
// Input table positions per unit of L, and of a + 100 or b + 100.
const double kStepL = 5.12, kStepAB = 2.56;

ULONG Be32(const BYTE* p) { return (ULONG)p[0] << 24 | (ULONG)p[1] << 16 | (ULONG)p[2] << 8 | (ULONG)p[3]; }
USHORT Be16(const BYTE* p) { return (USHORT)(p[0] << 8 | p[1]); }

// The f of CIE Lab, with its linear segment near black.
double LabF(double t) { return t >= kLinearBelow ? cuberoot(t) : kLinearSlope * t + 16.0 / 116.0; }

// f of X, Y and Z for an RGB triple.
void RgbToF(int R, int G, int B, double f[3])
{
    const double lin[3] = {TRC[R & 255] / 65535.0, TRC[G & 255] / 65535.0, TRC[B & 255] / 65535.0};
    for (int i = 0; i < 3; i++) {
        double v = kMatrix[i][0] * lin[0] + kMatrix[i][1] * lin[1] + kMatrix[i][2] * lin[2];
        f[i] = LabF(v / kWhite[i]);
    }
}

double Clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// Grid coordinate of one input through its input table: g - 1 at the table's top.
double GridCoordinate(const USHORT* curve, double t, int g)
{
    if (!(t > 0)) t = 0;  // a rounding below 0 reads the first entry
    double whole = (double)(LONG)t;
    LONG i = (LONG)whole;
    double f = (double)(LONG)((t - whole) * 256.0);
    LONG i0 = i > ICC_CURVE_ENTRIES - 1 ? ICC_CURVE_ENTRIES - 1 : i;
    LONG i1 = i + 1 > ICC_CURVE_ENTRIES - 1 ? ICC_CURVE_ENTRIES - 1 : i + 1;
    double v = curve[i0] + ((double)curve[i1] - curve[i0]) * f / 256.0;
    return v * (g - 1) / 65536.0;
}

double Cut(double v) { return (double)(LONGLONG)v; }

}  // namespace

const USHORT TRC[ICC_TRC_ENTRIES] = {
    // The sRGB transfer curve x 65535, passing through the fixed rows 1, 10,
    // 50, 128 and 200 (the differences interpolated linearly between them).
    0,     20,    40,    60,    79,    99,    119,   139,   158,   178,   198,   218,   240,   262,   286,   311,
    337,   365,   393,   424,   455,   488,   522,   557,   594,   632,   672,   713,   755,   799,   845,   892,
    940,   990,   1041,  1094,  1148,  1204,  1262,  1321,  1382,  1444,  1508,  1574,  1641,  1710,  1780,  1852,
    1926,  2002,  2079,  2158,  2239,  2321,  2405,  2491,  2579,  2668,  2760,  2853,  2948,  3044,  3143,  3243,
    3345,  3449,  3555,  3663,  3773,  3884,  3998,  4113,  4230,  4349,  4471,  4594,  4719,  4846,  4975,  5106,
    5239,  5373,  5510,  5649,  5790,  5933,  6078,  6226,  6375,  6526,  6679,  6835,  6992,  7152,  7313,  7477,
    7643,  7811,  7981,  8154,  8328,  8505,  8683,  8864,  9048,  9233,  9420,  9610,  9802,  9996,  10193, 10391,
    10592, 10795, 11001, 11208, 11418, 11630, 11845, 12061, 12280, 12502, 12725, 12951, 13180, 13410, 13643, 13878,
    14116, 14356, 14599, 14843, 15091, 15340, 15592, 15847, 16104, 16363, 16624, 16888, 17155, 17424, 17695, 17969,
    18245, 18524, 18805, 19089, 19375, 19664, 19955, 20248, 20544, 20843, 21144, 21448, 21754, 22063, 22374, 22688,
    23004, 23323, 23644, 23968, 24295, 24624, 24956, 25290, 25627, 25967, 26309, 26654, 27001, 27351, 27704, 28059,
    28417, 28778, 29141, 29507, 29875, 30246, 30620, 30997, 31376, 31758, 32143, 32530, 32920, 33313, 33708, 34107,
    34508, 34911, 35318, 35727, 36139, 36553, 36971, 37391, 37814, 38241, 38670, 39102, 39537, 39975, 40415, 40858,
    41304, 41753, 42205, 42660, 43117, 43577, 44040, 44506, 44975, 45447, 45921, 46399, 46879, 47362, 47848, 48337,
    48829, 49323, 49821, 50322, 50825, 51331, 51841, 52353, 52868, 53386, 53907, 54431, 54958, 55487, 56020, 56556,
    57095, 57636, 58181, 58729, 59279, 59833, 60390, 60949, 61512, 62078, 62646, 63218, 63793, 64370, 64951, 65535,
};

double cuberoot(double x)
{
    if (x == 0) return 0;
    if (x < 0) return -cuberoot(-x);
    double y = x > 1 ? x : 1;
    for (;;) {
        double next = (x / (y * y) + 2 * y) / 3;
        if (!(next < y)) return y;
        y = next;
    }
}

BOOL get_block(USHORT* dst, ULONG n, const BYTE* src, ULONGLONG* pos, ULONG size)
{
    const ULONGLONG bytes = (ULONGLONG)n * 6;
    if (*pos > size || bytes > size - *pos) return FALSE;
    const BYTE* p = src + *pos;
    for (ULONGLONG i = 0; i < (ULONGLONG)n * 3; i++) dst[i] = Be16(p + 2 * i);
    *pos += bytes;
    return TRUE;
}

ULONG IccClutWords(BYTE g) { return (ULONG)g * g * g * ICC_CHANNELS; }

BOOL IccFindLut16(const BYTE* pb, ULONG cb, ULONG start, ICCLUT16* pLut)
{
    std::memset(pLut, 0, sizeof *pLut);
    const ULONGLONG P = start;
    if (!pb || P + ICC_TAG_TABLE_AT > cb) return FALSE;
    const WORD intent = (WORD)Be32(pb + P + ICC_INTENT_AT);
    if (intent >= ICC_INTENTS) return FALSE;
    const char want[4] = {ICC_TAG_B2A[0], ICC_TAG_B2A[1], ICC_TAG_B2A[2], (char)('0' + intent)};
    const ULONG count = Be32(pb + P + ICC_TAG_COUNT_AT);
    ULONGLONG lut = 0;
    BOOL found = FALSE;
    for (ULONG i = 0; i < count && !found; i++) {
        const ULONGLONG e = P + ICC_TAG_TABLE_AT + (ULONGLONG)i * ICC_TAG_ENTRY_BYTES;
        if (e + ICC_TAG_ENTRY_BYTES > cb) return FALSE;
        if (std::memcmp(pb + e, want, sizeof want) == 0) {
            lut = P + Be32(pb + e + 4);
            found = TRUE;
        }
    }
    if (!found || lut + ICC_LUT16_HEADER_BYTES > cb) return FALSE;
    const BYTE* h = pb + lut;
    const BYTE g = h[ICC_LUT16_GRID_AT];
    if (std::memcmp(h, ICC_TYPE_LUT16, 4) != 0 || h[ICC_LUT16_INPUTS_AT] != ICC_CHANNELS ||
        h[ICC_LUT16_OUTPUTS_AT] != ICC_CHANNELS || g < ICC_GRID_MIN || g > ICC_GRID_MAX ||
        Be16(h + ICC_LUT16_IN_ENTRIES_AT) != ICC_CURVE_ENTRIES ||
        Be16(h + ICC_LUT16_OUT_ENTRIES_AT) != ICC_CURVE_ENTRIES)
        return FALSE;
    if (lut + ICC_LUT16_HEADER_BYTES > 0xFFFFFFFFull) return FALSE;
    pLut->DataAt = (ULONG)(lut + ICC_LUT16_HEADER_BYTES);
    pLut->Intent = intent;
    pLut->Grid = g;
    return TRUE;
}

BOOL IccReadLut16(const BYTE* pb, ULONG cb, const ICCLUT16* pLut, ICCLUTDATA* pData)
{
    if (!pb || pLut->Grid < ICC_GRID_MIN || pLut->Grid > ICC_GRID_MAX) return FALSE;
    const ULONG points = (ULONG)pLut->Grid * pLut->Grid * pLut->Grid;
    ULONGLONG pos = pLut->DataAt;
    pData->Grid = pLut->Grid;
    return get_block(pData->pInputCurves, ICC_CURVE_ENTRIES, pb, &pos, cb) &&
           get_block(pData->pClut, points, pb, &pos, cb) &&
           get_block(pData->pOutputCurves, ICC_CURVE_ENTRIES, pb, &pos, cb);
}

void IccWhiteFactors(ICCWHITE* pWhite)
{
    double f[3];
    RgbToF(255, 255, 255, f);
    pWhite->fx255 = (f[1] - f[0]) / f[0];
    pWhite->fy255 = 0;
    pWhite->fz255 = (f[1] - f[2]) / f[2];
}

void IccRgbToLab(const ICCWHITE* pWhite, int R, int G, int B, double lab[3])
{
    double f[3];
    RgbToF(R, G, B, f);
    f[0] += f[0] * pWhite->fx255;
    f[1] += pWhite->fy255;
    f[2] += f[2] * pWhite->fz255;
    // L cannot fall below 0 but by a rounding of the last bit.
    lab[0] = Clamp(kLabL * f[1] - kLabL0, 0, ICC_LAB_L_MAX);
    lab[1] = Clamp(kLabA * (f[0] - f[1]), -ICC_LAB_AB_LIMIT, ICC_LAB_AB_LIMIT);
    lab[2] = Clamp(kLabB * (f[1] - f[2]), -ICC_LAB_AB_LIMIT, ICC_LAB_AB_LIMIT);
}

void IccEvalLut16(const ICCLUTDATA* pData, const double lab[3], LONG out[3])
{
    const int g = pData->Grid;
    if (g < ICC_GRID_MIN || g > ICC_GRID_MAX) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const double t[3] = {kStepL * lab[0], kStepAB * (lab[1] + 100), kStepAB * (lab[2] + 100)};
    LONG cell[3];
    double frac[3];
    for (int i = 0; i < 3; i++) {
        double G = GridCoordinate(pData->pInputCurves + i * ICC_CURVE_ENTRIES, t[i], g);
        LONG c = (LONG)G;
        // The cell's far corner stays inside the grid.
        if (c > g - 2) c = g - 2;
        cell[i] = c;
        frac[i] = G - c;
    }
    // Grid point (l, a, b), the last input fastest.
    auto at = [&](int dl, int da, int db, int ch) {
        ULONG i = (((ULONG)(cell[0] + dl) * g + (ULONG)(cell[1] + da)) * g + (ULONG)(cell[2] + db)) * ICC_CHANNELS;
        return (double)pData->pClut[i + ch];
    };
    for (int ch = 0; ch < ICC_CHANNELS; ch++) {
        double q[2];
        for (int db = 0; db < 2; db++) {
            double p[2];
            for (int dl = 0; dl < 2; dl++) {
                double c0 = at(dl, 0, db, ch), c1 = at(dl, 1, db, ch);
                p[dl] = Cut(c0 + (c1 - c0) * frac[1]);
            }
            q[db] = Cut(p[0] + (p[1] - p[0]) * frac[0]);
        }
        double r = Cut(q[0] + (q[1] - q[0]) * frac[2] + 0.5);
        LONG v = r > ICC_WORD_MAX ? ICC_WORD_MAX : r < 0 ? 0 : (LONG)r;
        const USHORT* oc = pData->pOutputCurves + ch * ICC_CURVE_ENTRIES;
        LONG k = v >> ICC_OUT_STEP_SHIFT;
        LONG k1 = k + 1 > ICC_CURVE_ENTRIES - 1 ? ICC_CURVE_ENTRIES - 1 : k + 1;
        out[ch] = oc[k] + ((LONG)oc[k1] - (LONG)oc[k]) * (v & ICC_OUT_STEP_MASK) / 128;
    }
}

void IccDeviceToInks(const ICCTABLECTX* ctx, const LONG rgb[3], LONG inks[ICC_INKS])
{
    const LONG R = rgb[0], G = rgb[1], B = rgb[2];
    if (ctx->PrintMethod == 0) {
        LONG m = R > G ? R : G;
        m = m > B ? m : B;
        inks[0] = ICC_WORD_MAX - m;
        inks[1] = m - R;
        inks[2] = m - G;
        inks[3] = m - B;
    } else {
        inks[0] = ICC_WORD_MAX - ((9 * G + 5 * R + 2 * B) >> 4);
        inks[1] = inks[2] = inks[3] = 0;
    }
}

void MakeIccConvertTable(const ICCTABLECTX* ctx, const ICCLUTDATA* pData, BOOL whiteOnly, ICCWHITE* pWhite,
                         USHORT* const pConvert[ICC_INKS])
{
    if (whiteOnly) {
        IccWhiteFactors(pWhite);
        return;
    }
    for (int ri = 0; ri < ICC_LEVELS; ri++)
        for (int gi = 0; gi < ICC_LEVELS; gi++)
            for (int b = 0; b < ICC_BLUE_VALUES; b++) {
                double lab[3];
                LONG rgb[3], inks[ICC_INKS];
                IccRgbToLab(pWhite, kLevels[ri], kLevels[gi], b, lab);
                IccEvalLut16(pData, lab, rgb);
                IccDeviceToInks(ctx, rgb, inks);
                const ULONG e = (ULONG)ri * ICC_RED_STEP + (ULONG)gi * ICC_GREEN_STEP + (ULONG)b;
                for (int p = 0; p < ICC_INKS; p++) {
                    LONG v = inks[p] < 0 ? 0 : inks[p] > ICC_WORD_MAX ? ICC_WORD_MAX : inks[p];
                    pConvert[p][e] = (USHORT)(v >> ctx->jEntryShift);
                }
            }
}

void IccBlackPoint(const ICCTABLECTX* ctx, USHORT* const pConvert[ICC_INKS], USHORT BlackPoint[ICC_INKS])
{
    for (int p = 0; p < ICC_INKS; p++) {
        ULONG v = ((ULONG)pConvert[p][0] << ctx->jEntryShift) + 128;
        BlackPoint[p] = (USHORT)((v >> 8) > 255 ? 255 : (v >> 8));
    }
}

void IccBuildTables(const ICCTABLECTX* ctx, const ICCLUTDATA* pData, USHORT* const pConvert[ICC_INKS],
                    USHORT BlackPoint[ICC_INKS])
{
    ICCWHITE white;
    MakeIccConvertTable(ctx, pData, TRUE, &white, pConvert);
    MakeIccConvertTable(ctx, pData, FALSE, &white, pConvert);
    IccBlackPoint(ctx, pConvert, BlackPoint);
}
