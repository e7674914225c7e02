// The model list (its rows in modeldb_rows.h), the resolutions, the default
// pen colours, the option lists of the property pages and the texts of the
// database's string ids. The paper forms are built in papertable.cpp.
#include "lib/modeldb.h"

#include "lib/modeldb_rows.h"

// The model list; the row is the ModelIndex of every record.
const DEVICENAME_INFO (&DeviceName_Info)[KV_MODEL_COUNT] = kModelRows.Names;
const DEVICE_INFO (&DeviceInfo)[KV_MODEL_COUNT] = kModelRows.Info;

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
