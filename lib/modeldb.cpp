// The model list (and the 16-bit build's list, made from it at compile time),
// the resolutions, the default pen colours, the option lists of the property
// pages and the texts of the database's string ids. The paper forms are built
// in papertable.cpp.
#include "lib/modeldb.h"

#include "lib/modeldb16.h"

// Model names and polygon limits; the row is the ModelIndex of every record.
constexpr DEVICENAME_INFO DeviceName_Info[KV_MODEL_COUNT] = {
    {u"Korvanta Plotter", 600},                 // 0
    {u"Korvanta Spindrel", 2000},               // 1
    {u"Korvanta BR5831", 600},                  // 2
    {u"Korvanta BK5126", 600},                  // 3
    {u"Korvanta NK7623", 600},                  // 4
    {u"Korvanta SV1327", 600},                  // 5
    {u"Korvanta QV5498", 600},                  // 6
    {u"Korvanta QV5341", 600},                  // 7
    {u"Korvanta QH8691", 600},                  // 8
    {u"Korvanta QR6835-93A", 0},                // 9
    {u"Korvanta QR8917-23/EX", 0},              // 10
    {u"Korvanta QR4575-453", 0},                // 11
    {u"Korvanta QR8428-83", 0},                 // 12
    {u"Korvanta HV2962/1920", 2000},            // 13
    {u"Korvanta HV5454", 2000},                 // 14
    {u"Korvanta HV5454-RAS", 2000},             // 15
    {u"Korvanta YB3237/6222", 600},             // 16
    {u"Korvanta YB1976/2512", 600},             // 17
    {u"Korvanta YB2585/4310(STD)", 600},        // 18
    {u"Korvanta YB2585/4310(BINARY)", 600},     // 19
    {u"Korvanta YB2585/4310(SOLID)", 600},      // 20
    {u"Korvanta YB2585/4310(RASTER)", 600},     // 21
    {u"Korvanta WM7549/6904", 2000},            // 22
    {u"Korvanta WM4634/9523", 2000},            // 23
    {u"Korvanta WM6028/6028-83", 2000},         // 24
    {u"Korvanta HV2962/1920(HP-GL/2)", 2000},   // 25
    {u"Korvanta UD-2M", 0},                     // 26
    {u"Korvanta BR5831/5923", 600},             // 27
    {u"Korvanta QH7773", 600},                  // 28
    {u"Korvanta QR4575-93", 0},                 // 29
    {u"Korvanta YB3904/4497/4143", 2000},       // 30
    {u"Korvanta WM2663-75/2663-93", 2000},      // 31
    {u"Korvanta WT3379/7198", 0},               // 32
    {u"Korvanta WM2371", 0},                    // 33
    {u"Korvanta HV4057", 2000},                 // 34
    {u"Korvanta HV4057(HP-GL/2)", 2000},        // 35
    {u"Korvanta WM2371/2131", 0},               // 36
    {u"Korvanta NK1747", 600},                  // 37
    {u"Korvanta ZL4558-93", 0},                 // 38
    {u"Korvanta QR9660", 0},                    // 39
    {u"Korvanta BK5126/7571", 600},             // 40
    {u"Korvanta WM6343/5211", 0},               // 41
    {u"Korvanta TIFF", 0},                      // 42
    {u"Korvanta NK6957", 600},                  // 43
    {u"Korvanta WM1064-69/1064-87", 0},         // 44
    {u"Korvanta WM3041/9092", 0},               // 45
    {u"Korvanta HV8098", 2000},                 // 46
    {u"Korvanta HV8098(HP-GL/2)", 2000},        // 47
    {u"Korvanta QR4877", 0},                    // 48
    {u"Korvanta ZL5033-93/5033-453", 0},        // 49
    {u"Korvanta ZL5033-93AP/5033-433AP", 600},  // 50
    {u"Korvanta HV5827", 2000},                 // 51
    {u"Korvanta HV5827(HP-GL/2)", 2000},        // 52
    {u"Korvanta WZ7392/3552", 2000},            // 53
    {u"Korvanta HV8422", 2000},                 // 54
    {u"Korvanta HV8422(HP-GL/2)", 2000},        // 55
    {u"Korvanta WZ8048/3807", 2000},            // 56
    {u"Korvanta ZL5033-453AP", 600},            // 57
    {u"Korvanta QR7739", 0},                    // 58
    {u"Korvanta YB2758", 2000},                 // 59
    {u"Korvanta YB9822", 2000},                 // 60
    {u"Korvanta QR8718", 0},                    // 61
};

// {DeviceFamily, initial OptionFlags, TemplateGroup, RasterClass, BinaryClass,
//  PaperFeedClass, LongPlotClass, ColorClass}, parallel to DeviceName_Info.
constexpr DEVICE_INFO DeviceInfo[KV_MODEL_COUNT] = {
    {0, 0x00000000, 0, 0, 0, 3, 1, 0},    // 0
    {4, 0x00002000, 2, 2, 0, 1, 2, 1},    // 1
    {0, 0x00000100, 0, 0, 0, 1, 0, 0},    // 2
    {0, 0xC0000100, 0, 0, 0, 3, 1, 0},    // 3
    {0, 0x00000000, 0, 0, 0, 3, 1, 0},    // 4
    {0, 0x00000100, 0, 0, 0, 1, 0, 0},    // 5
    {0, 0x00000100, 0, 0, 0, 1, 0, 0},    // 6
    {17, 0x00000100, 0, 0, 0, 1, 0, 0},   // 7
    {0, 0x00000100, 0, 0, 0, 1, 0, 0},    // 8
    {1, 0x00040000, 0, 0, 0, 1, 0, 0},    // 9
    {1, 0x00040100, 0, 0, 0, 1, 0, 0},    // 10
    {1, 0x00040000, 0, 0, 0, 1, 0, 0},    // 11
    {1, 0x00040100, 0, 0, 0, 1, 0, 0},    // 12
    {2, 0x08000002, 6, 1, 3, 1, 1, 1},    // 13
    {2, 0x08000000, 3, 0, 2, 2, 0, 0},    // 14
    {2, 0x08000000, 4, 2, 2, 2, 0, 1},    // 15
    {2, 0x08000000, 4, 1, 2, 0, 1, 1},    // 16
    {3, 0x00000000, 3, 0, 0, 0, 0, 0},    // 17
    {2, 0x00000000, 3, 0, 0, 0, 0, 0},    // 18
    {2, 0x00200000, 3, 0, 1, 0, 0, 0},    // 19
    {3, 0x00000000, 3, 0, 0, 0, 0, 0},    // 20
    {2, 0x00000000, 4, 2, 0, 0, 0, 1},    // 21
    {4, 0x00002000, 2, 2, 0, 1, 2, 1},    // 22
    {9, 0x00002000, 12, 2, 0, 1, 2, 1},   // 23
    {9, 0x00002000, 12, 2, 0, 1, 2, 1},   // 24
    {2, 0x08002002, 7, 1, 0, 1, 0, 1},    // 25
    {5, 0x00000100, 8, 0, 0, 1, 0, 0},    // 26
    {0, 0x00000100, 0, 0, 0, 1, 0, 0},    // 27
    {17, 0x00000100, 0, 0, 0, 1, 0, 0},   // 28
    {1, 0x00040000, 0, 0, 0, 1, 0, 0},    // 29
    {2, 0x08000000, 4, 1, 3, 0, 1, 1},    // 30
    {6, 0x00002000, 10, 2, 0, 4, 3, 1},   // 31
    {6, 0x00002000, 9, 2, 0, 1, 3, 1},    // 32
    {7, 0x00002000, 11, 2, 0, 1, 2, 1},   // 33
    {2, 0x08000002, 6, 1, 3, 1, 1, 1},    // 34
    {2, 0x08002002, 7, 1, 0, 1, 0, 1},    // 35
    {7, 0x00002000, 11, 2, 0, 1, 2, 1},   // 36
    {0, 0x00000000, 0, 0, 0, 3, 1, 0},    // 37
    {1, 0x00040000, 0, 0, 0, 1, 0, 0},    // 38
    {1, 0x00040000, 0, 0, 0, 1, 0, 0},    // 39
    {0, 0xC0000100, 0, 0, 0, 3, 1, 0},    // 40
    {10, 0x00002000, 13, 2, 0, 1, 2, 1},  // 41
    {14, 0x00000010, 14, 2, 0, 0, 0, 1},  // 42
    {17, 0x00000000, 0, 0, 0, 3, 1, 0},   // 43
    {15, 0x00002000, 15, 2, 0, 1, 3, 2},  // 44
    {16, 0x00002000, 16, 2, 0, 1, 2, 2},  // 45
    {2, 0x08000002, 6, 1, 3, 1, 1, 1},    // 46
    {2, 0x08002002, 7, 1, 0, 1, 0, 1},    // 47
    {1, 0x00040100, 0, 0, 0, 1, 0, 0},    // 48
    {1, 0x00040000, 0, 0, 0, 1, 0, 0},    // 49
    {0, 0x00000000, 0, 0, 0, 3, 1, 0},    // 50
    {2, 0x08000002, 6, 1, 3, 1, 1, 1},    // 51
    {2, 0x08002002, 7, 1, 0, 1, 0, 1},    // 52
    {19, 0x00002001, 17, 1, 0, 1, 3, 2},  // 53
    {2, 0x08000002, 6, 1, 3, 1, 1, 1},    // 54
    {2, 0x08002002, 7, 1, 0, 1, 0, 1},    // 55
    {20, 0x00002001, 18, 1, 0, 1, 2, 1},  // 56
    {0, 0x00000000, 0, 0, 0, 3, 1, 0},    // 57
    {1, 0x00040100, 0, 0, 0, 1, 0, 0},    // 58
    {21, 0x08000002, 19, 1, 3, 0, 1, 1},  // 59
    {22, 0x08000002, 19, 1, 3, 0, 1, 1},  // 60
    {1, 0x00040000, 0, 0, 0, 1, 0, 0},    // 61
};

// Resolutions in ascending order; the order inside one resolution is kept.
const RESOENTRY ResoTable[KV_RESO_ROWS + 1] = {
    {100, IDS_RESO_100DPI, 0x102},
    {100, IDS_RESO_100DPI, 0x1000},
    {100, IDS_RESO_100DPI, 0x2100},
    {100, IDS_RESO_100DPI, 0x4900},
    {100, IDS_RESO_100DPI, 0x501},
    {100, IDS_RESO_100DPI, 0x101},
    {100, IDS_RESO_100DPI, 0x201},
    {120, IDS_RESO_120DPI, 0x108},
    {120, IDS_RESO_120DPI, 0x908},
    {127, IDS_RESO_0_2MM, 0x401},
    {127, IDS_RESO_0_2MM, 0x2},
    {127, IDS_RESO_0_2MM, 0x8},
    {150, IDS_RESO_150DPI, 0x102},
    {150, IDS_RESO_150DPI, 0x2100},
    {150, IDS_RESO_150DPI, 0x4900},
    {180, IDS_RESO_180DPI, 0x108},
    {180, IDS_RESO_180DPI, 0x908},
    {200, IDS_RESO_200DPI, 0x501},
    {200, IDS_RESO_200DPI, 0x101},
    {200, IDS_RESO_200DPI, 0x201},
    {200, IDS_RESO_200DPI, 0x1000},
    {254, IDS_RESO_0_1MM, 0x1},
    {254, IDS_RESO_0_1MM, 0x401},
    {254, IDS_RESO_0_1MM, 0x2},
    {254, IDS_RESO_0_1MM, 0x4},
    {254, IDS_RESO_0_1MM, 0x8},
    {300, IDS_RESO_300DPI, 0x102},
    {300, IDS_RESO_300DPI, 0x1000},
    {300, IDS_RESO_300DPI, 0x2100},
    {300, IDS_RESO_300DPI, 0x4900},
    {360, IDS_RESO_360DPI, 0x108},
    {360, IDS_RESO_360DPI, 0x908},
    {360, IDS_RESO_360DPI, 0x1000},
    {400, IDS_RESO_400DPI, 0x501},
    {400, IDS_RESO_400DPI, 0x101},
    {400, IDS_RESO_400DPI, 0x201},
    {400, IDS_RESO_400DPI, 0x1000},
    {508, IDS_RESO_0_05MM, 0x1},
    {508, IDS_RESO_0_05MM, 0x401},
    {508, IDS_RESO_0_05MM, 0x2},
    {508, IDS_RESO_0_05MM, 0x4},
    {508, IDS_RESO_0_05MM, 0x8},
    {600, IDS_RESO_600DPI, 0x1000},
    {600, IDS_RESO_600DPI, 0x2100},
    {600, IDS_RESO_600DPI, 0x4900},
    {720, IDS_RESO_720DPI, 0x1000},
    {720, IDS_RESO_720DPI, 0x908},
    {800, IDS_RESO_800DPI, 0x1000},
    {1016, IDS_RESO_0_025MM, 0x1},
    {1016, IDS_RESO_0_025MM, 0x401},
    {1016, IDS_RESO_0_025MM, 0x2},
    {1016, IDS_RESO_0_025MM, 0x4},
    {1016, IDS_RESO_0_025MM, 0x8},
    {1200, IDS_RESO_1200DPI, 0x4900},
    {1693, IDS_RESO_0_015MM, 0x4},
    {2540, IDS_RESO_0_01MM, 0x1},
    {2540, IDS_RESO_0_01MM, 0x4},
    {5080, IDS_RESO_0_005MM, 0x4},
    {0, 0, 0},
};

// Default colours of pens 1 to 10 (0x00BBGGRR).
const COLORREF ColorTable[KV_COLOR_TABLE_PENS] = {
    0x000000,  // black
    0xFF0000,  // blue
    0x0000FF,  // red
    0xFF00FF,  // magenta
    0x00FF00,  // green
    0xFFFF00,  // cyan
    0x00FFFF,  // yellow
    0x808080,  // grey
    0xDCDCDC,  // light grey
    0xFFFFFF,  // white
};

const OPTIONENTRY CompressTable[KV_COMPRESS_ROWS] = {
    {1, IDS_COMPRESS_PCX},
    {2, IDS_COMPRESS_KVA},
};

// Paper sources; a row is offered when its class equals the paper page's class.
const OPTIONCLASSENTRY BinTable[KV_BIN_ROWS] = {
    {257, IDS_BIN_ROLL, BIN_CLASS_ROLL_OR_CUT},       {258, IDS_BIN_CUT, BIN_CLASS_ROLL_OR_CUT},
    {259, IDS_BIN_PLOTTER, BIN_CLASS_PENLESS},        {260, IDS_BIN_AROLL, BIN_CLASS_PENLESS},
    {261, IDS_BIN_BROLL, BIN_CLASS_PENLESS},          {7, IDS_BIN_AUTO, BIN_CLASS_PENLESS},
    {259, IDS_BIN_PLOTTER, BIN_CLASS_PENLESS_BINARY}, {257, IDS_BIN_ROLL, BIN_CLASS_TAKEUP},
    {262, IDS_BIN_TAKEUP, BIN_CLASS_TAKEUP},          {258, IDS_BIN_CUT, BIN_CLASS_TAKEUP},
    {257, IDS_BIN_ROLL, BIN_CLASS_LONGPLOT},          {0, 0, 0},
};

const OPTIONENTRY DitherTable[KV_DITHER_ROWS] = {
    {1, IDS_DITHER_NONE},
    {2, IDS_DITHER_COARSE},
    {3, IDS_DITHER_FINE},
    {257, IDS_DITHER_DIFFUSION},
};

const OPTIONCLASSENTRY MarginTable[KV_MARGIN_ROWS] = {
    {0, IDS_MARGIN_NORMAL, 0},
    {1, IDS_MARGIN_ENHANCED, 0},
    {2, IDS_MARGIN_NONE, 0},
    {0, 0, 0},
};

const OPTIONCLASSENTRY QualityTable[KV_QUALITY_ROWS] = {
    {0, IDS_QUALITY_DRAFT, 0},
    {1, IDS_QUALITY_NORMAL, 0},
    {2, IDS_QUALITY_QUALITY, 0},
    {3, IDS_QUALITY_ENHANCED, 0},
    {4, IDS_QUALITY_PLOTTER, 0},
    {5, IDS_QUALITY_USER, 0},
    {0, 0, 0},
};

const OPTIONCLASSENTRY MethodTable[KV_METHOD_ROWS] = {
    {0, IDS_METHOD_COLOR, 15},
    {1, IDS_METHOD_MONO1, 4},
    {2, IDS_METHOD_MONO4, 3},
};

const OPTIONCLASSENTRY CromaMethodTable[KV_CROMA_METHOD_ROWS] = {
    {0, IDS_METHOD_COLOR, 15},
    {1, IDS_CROMA_MONO, 15},
};

// Rotations; flag ROTATION_NEEDS_TURN rows are left out when the paper may not be turned.
const OPTIONCLASSENTRY RotationTable[KV_ROTATION_ROWS] = {
    {0, IDS_ROTATE_0, 0},
    {90, IDS_ROTATE_90, ROTATION_NEEDS_TURN},
    {180, IDS_ROTATE_180, 0},
    {270, IDS_ROTATE_270, ROTATION_NEEDS_TURN},
    {0, 0, 0},
};

const OPTIONENTRY MirrorTable[KV_MIRROR_ROWS] = {
    {0, IDS_MIRROR_OFF},
    {1, IDS_MIRROR_X},
    {2, IDS_MIRROR_Y},
    {0, 0},
};

const OPTIONENTRY DriverUsesTable[KV_DRIVER_USES_ROWS] = {
    {0, IDS_USES_PHOTO},
    {1, IDS_USES_CAD},
};

const OPTIONENTRY MediaTypeTable[KV_MEDIA_TYPE_ROWS] = {
    {0, IDS_MEDIA_PREMIUMMAT},
    {1, IDS_MEDIA_PHOTOGLOSS},
    {2, IDS_MEDIA_PHOTOSEMIGLOSS},
    {0, 0},
};

const OPTIONENTRY InkTypeTable[KV_INK_TYPE_ROWS] = {
    {0, IDS_INK_GS},
    {1, IDS_INK_GA},
};

const OPTIONENTRY ColDtlSetInkTable[KV_COLDTL_INK_ROWS] = {
    {0, IDS_INKSEL_BLACK},  {1, IDS_INKSEL_CYAN}, {2, IDS_INKSEL_MAGENTA},
    {3, IDS_INKSEL_YELLOW}, {4, IDS_INKSEL_ALL},  {0, 0},
};

const OPTIONENTRY ColorAdjustModeTable[KV_COLOR_ADJUST_ROWS] = {
    {1, IDS_ADJUST_DRIVER},
    {2, IDS_ADJUST_ICC},
    {3, IDS_ADJUST_NONE},
    {4, IDS_ADJUST_ICC_BITMAP},
};

const OPTIONENTRY CutUserTable[KV_CUT_USER_ROWS] = {
    {1, IDS_CUTUSER_1}, {2, IDS_CUTUSER_2}, {3, IDS_CUTUSER_3}, {4, IDS_CUTUSER_4}, {0, 0}, {0, 0},
};

const DBSTRING DatabaseStrings[] = {
    {IDS_RESO_100DPI, u"100dpi"},
    {IDS_RESO_120DPI, u"120dpi"},
    {IDS_RESO_0_2MM, u"0.2mm"},
    {IDS_RESO_150DPI, u"150dpi"},
    {IDS_RESO_180DPI, u"180dpi"},
    {IDS_RESO_200DPI, u"200dpi"},
    {IDS_RESO_0_1MM, u"0.1mm"},
    {IDS_RESO_300DPI, u"300dpi"},
    {IDS_RESO_360DPI, u"360dpi"},
    {IDS_RESO_400DPI, u"400dpi"},
    {IDS_RESO_0_05MM, u"0.05mm"},
    {IDS_RESO_600DPI, u"600dpi"},
    {IDS_RESO_720DPI, u"720dpi"},
    {IDS_RESO_800DPI, u"800dpi"},
    {IDS_RESO_0_025MM, u"0.025mm"},
    {IDS_RESO_1200DPI, u"1200dpi"},
    {IDS_RESO_0_015MM, u"0.015mm"},
    {IDS_RESO_0_01MM, u"0.01mm"},
    {IDS_RESO_0_005MM, u"0.005mm"},
    {IDS_COMPRESS_PCX, u"PCX"},
    {IDS_COMPRESS_KVA, u"Korvanta"},
    {IDS_BIN_ROLL, u"Roll Paper"},
    {IDS_BIN_CUT, u"Cut Paper"},
    {IDS_BIN_PLOTTER, u"Plotter"},
    {IDS_BIN_AROLL, u"A-Roll"},
    {IDS_BIN_BROLL, u"B-Roll"},
    {IDS_BIN_AUTO, u"Auto"},
    {IDS_BIN_TAKEUP, u"Takeup"},
    {IDS_DITHER_NONE, u"None"},
    {IDS_DITHER_COARSE, u"Coarse"},
    {IDS_DITHER_FINE, u"Fine"},
    {IDS_DITHER_DIFFUSION, u"Error Diffusion"},
    {IDS_MARGIN_NORMAL, u"Normal"},
    {IDS_MARGIN_ENHANCED, u"Enhanced"},
    {IDS_MARGIN_NONE, u"None"},
    {IDS_QUALITY_DRAFT, u"Draft"},
    {IDS_QUALITY_NORMAL, u"Normal"},
    {IDS_QUALITY_QUALITY, u"Quality"},
    {IDS_QUALITY_ENHANCED, u"Enhanced"},
    {IDS_QUALITY_PLOTTER, u"Plotter setting"},
    {IDS_QUALITY_USER, u"User Define"},
    {IDS_METHOD_COLOR, u"Color"},
    {IDS_METHOD_MONO1, u"Monochrome 1 Head"},
    {IDS_METHOD_MONO4, u"Monochrome 4 Head"},
    {IDS_CROMA_MONO, u"Monochrome"},
    {IDS_ROTATE_0, u"0"},
    {IDS_ROTATE_90, u"90"},
    {IDS_ROTATE_180, u"180"},
    {IDS_ROTATE_270, u"270"},
    {IDS_MIRROR_OFF, u"OFF"},
    {IDS_MIRROR_X, u"X Mirror"},
    {IDS_MIRROR_Y, u"Y Mirror"},
    {IDS_USES_PHOTO, u"PHOTO/CG"},
    {IDS_USES_CAD, u"CAD/TEXT"},
    {IDS_MEDIA_PREMIUMMAT, u"PremiumMat"},
    {IDS_MEDIA_PHOTOGLOSS, u"PhotoGloss"},
    {IDS_MEDIA_PHOTOSEMIGLOSS, u"PhotoSemiGloss"},
    {IDS_INK_GS, u"GS"},
    {IDS_INK_GA, u"GA"},
    {IDS_INKSEL_BLACK, u"Black"},
    {IDS_INKSEL_CYAN, u"Cyan"},
    {IDS_INKSEL_MAGENTA, u"Magenta"},
    {IDS_INKSEL_YELLOW, u"Yellow"},
    {IDS_INKSEL_ALL, u"All colors"},
    {IDS_ADJUST_DRIVER, u"Use driver for color adjustment"},
    {IDS_ADJUST_ICC, u"Use ICC profiles for color adjustment"},
    {IDS_ADJUST_NONE, u"No color adjustment"},
    {IDS_ADJUST_ICC_BITMAP, u"Use ICC profiles for bitmap data only"},
    {IDS_CUTUSER_1, u"1"},
    {IDS_CUTUSER_2, u"2"},
    {IDS_CUTUSER_3, u"3"},
    {IDS_CUTUSER_4, u"4"},
    {0, nullptr},
};

// Exact wide compare; case counts.
static BOOL SameName(const WCHAR* a, const WCHAR* b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

LONG FindModelIndex(const WCHAR* pwstrModelName)
{
    if (!pwstrModelName) return -1;
    for (LONG i = 0; i < KV_MODEL_COUNT; i++) {
        if (SameName(DeviceName_Info[i].ModelName, pwstrModelName)) return i;
    }
    return -1;
}

const DEVICE_INFO* GetDeviceInfo(DWORD modelIndex)
{
    static const DEVICE_INFO kNoRow = {};
    DWORD row = modelIndex & 0xFFFF;  // readers use the low 16 bits
    return row < KV_MODEL_COUNT ? &DeviceInfo[row] : &kNoRow;
}

const WCHAR* GetDatabaseString(WORD stringId)
{
    for (const DBSTRING* p = DatabaseStrings; p->StringId; p++) {
        if (p->StringId == stringId) return p->Text;
    }
    return nullptr;
}

// The 16-bit build's model list, made at compile time from the rows above:
// rows 0-12 and 14-24 are the NT rows of the same index, row 25 is NT row 13,
// rows 26-62 are NT rows 25-61, row 13 ("Korvanta HV4837") is a row of its
// own; the flags move to the 16-bit positions (NT bits 15 and 31 are not
// carried) and the names are the NT names in ANSI (they are plain ASCII).
namespace {

constexpr char kOwnRowName[] = "Korvanta HV4837";
constexpr DEVICE_INFO kOwnRow = {2, 0x08000002, 6, 1, 3, 1, 1, 1};

constexpr MODELLIST16 MakeModelList16()
{
    MODELLIST16 list = {};
    for (DWORD r = 0; r < KV16_MODEL_COUNT; r++) {
        const LONG nt = NtRowOf16(r);
        DEVICE_INFO info = nt == KV16_NO_NT_ROW ? kOwnRow : DeviceInfo[nt];
        info.OptionFlags = OptionFlagsNtTo16(info.OptionFlags);
        list.Info[r] = info;
        list.InfoNt[r] = info;
        list.InfoNt[r].OptionFlags = OptionFlags16ToNt(info.OptionFlags);
        const WCHAR* wide = nt == KV16_NO_NT_ROW ? nullptr : DeviceName_Info[nt].ModelName;
        for (size_t i = 0; i + 1 < KV_MODEL_NAME_CHARS; i++) {
            const WCHAR c = wide ? wide[i] : (WCHAR)kOwnRowName[i];
            if (c == 0) break;
            list.Names[r][i] = c < 0x80 ? (char)c : '?';
        }
    }
    return list;
}

}  // namespace

constexpr MODELLIST16 ModelList16 = MakeModelList16();

static_assert(ModelList16.Info[13].DeviceFamily == 2 && ModelList16.Info[13].OptionFlags == 0x08000002);
static_assert(ModelList16.Info[19].OptionFlags == 0x00100000, "NT Binary moves to bit 20");
static_assert(ModelList16.Info[3].OptionFlags == 0x40000100 && ModelList16.Info[41].OptionFlags == 0x40000100);
static_assert(ModelList16.Info[25].OptionFlags == DeviceInfo[13].OptionFlags && ModelList16.Info[62].ColorClass == 0);
static_assert(ModelList16.Names[32][9] == 'W' && ModelList16.Names[13][14] == '7' && ModelList16.Names[13][15] == 0);
