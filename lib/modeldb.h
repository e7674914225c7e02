// The read-only model database: the model list (DeviceName_Info, DeviceInfo),
// the resolutions (ResoTable), the paper forms (PaperTable), the default pen
// colours (ColorTable), the option lists of the property pages and the texts
// of the database's string ids.
#pragma once
#include "platform/nt/windef.h"

#define KV_MODEL_COUNT 62       // rows of the model list; the row is ModelIndex
#define KV_RESO_ROWS 58         // ResoTable rows before its zero row
#define KV_PAPER_ROWS 783       // PaperTable rows before its end row
#define KV_PAPER_CLASSES 39     // margin classes of PaperTable
#define KV_PAPERS 23            // papers of PaperTable
#define KV_COLOR_TABLE_PENS 10  // pens with a default colour
#define KV_MODEL_NAME_CHARS 32  // DeviceName field, terminator included

// One row of the model names: the name and the point count above which a
// path is thinned (0: never).
struct DEVICENAME_INFO {
    const WCHAR* ModelName;
    LONG PolygonLimit;
};

// One row of the device information, parallel to DeviceName_Info.
struct DEVICE_INFO {
    DWORD DeviceFamily;
    DWORD OptionFlags;  // initial OptionFlags of a default record
    WORD TemplateGroup;
    WORD RasterClass;
    WORD BinaryClass;
    WORD PaperFeedClass;
    WORD LongPlotClass;
    WORD ColorClass;
};

// One resolution: offered when Class equals the class GetValidResolutionFlag gives.
struct RESOENTRY {
    WORD Dpi;
    WORD StringId;
    DWORD Class;
};

// One paper form of one class; lengths in 0.1 mm, the printable rectangle from
// the lower-left corner with y upwards. Key = class << 16 | paper code.
struct PAPERENTRY {
    const WCHAR* FormName;
    LONG Width;
    LONG Length;
    LONG Left;
    LONG Top;
    LONG Right;
    LONG Bottom;
    DWORD Key;
};

#define PAPER_KEY(cls, code) (((DWORD)(cls) << 16) | (DWORD)(code))
#define PAPER_KEY_CLASS(key) ((DWORD)(key) >> 16)
#define PAPER_KEY_CODE(key) ((DWORD)(key)&0xFFFF)

// Option list rows: {value, string id}, or {value, string id, class}.
struct OPTIONENTRY {
    WORD Value;
    WORD StringId;
};
struct OPTIONCLASSENTRY {
    WORD Value;
    WORD StringId;
    DWORD Class;
};

// A text of the database's string ids.
struct DBSTRING {
    WORD StringId;
    const WCHAR* Text;
};

// String ids of the resolution labels and option texts.
enum {
    IDS_RESO_100DPI = 1100,
    IDS_RESO_120DPI,
    IDS_RESO_0_2MM,
    IDS_RESO_150DPI,
    IDS_RESO_180DPI,
    IDS_RESO_200DPI,
    IDS_RESO_0_1MM,
    IDS_RESO_300DPI,
    IDS_RESO_360DPI,
    IDS_RESO_400DPI,
    IDS_RESO_0_05MM,
    IDS_RESO_600DPI,
    IDS_RESO_720DPI,
    IDS_RESO_800DPI,
    IDS_RESO_0_025MM,
    IDS_RESO_1200DPI,
    IDS_RESO_0_015MM,
    IDS_RESO_0_01MM,
    IDS_RESO_0_005MM,

    IDS_COMPRESS_PCX = 1200,
    IDS_COMPRESS_KVA,
    IDS_BIN_ROLL,
    IDS_BIN_CUT,
    IDS_BIN_PLOTTER,
    IDS_BIN_AROLL,
    IDS_BIN_BROLL,
    IDS_BIN_AUTO,
    IDS_BIN_TAKEUP,
    IDS_DITHER_NONE,
    IDS_DITHER_COARSE,
    IDS_DITHER_FINE,
    IDS_DITHER_DIFFUSION,
    IDS_MARGIN_NORMAL,
    IDS_MARGIN_ENHANCED,
    IDS_MARGIN_NONE,
    IDS_QUALITY_DRAFT,
    IDS_QUALITY_NORMAL,
    IDS_QUALITY_QUALITY,
    IDS_QUALITY_ENHANCED,
    IDS_QUALITY_PLOTTER,
    IDS_QUALITY_USER,
    IDS_METHOD_COLOR,
    IDS_METHOD_MONO1,
    IDS_METHOD_MONO4,
    IDS_CROMA_MONO,
    IDS_ROTATE_0,
    IDS_ROTATE_90,
    IDS_ROTATE_180,
    IDS_ROTATE_270,
    IDS_MIRROR_OFF,
    IDS_MIRROR_X,
    IDS_MIRROR_Y,
    IDS_USES_PHOTO,
    IDS_USES_CAD,
    IDS_MEDIA_PREMIUMMAT,
    IDS_MEDIA_PHOTOGLOSS,
    IDS_MEDIA_PHOTOSEMIGLOSS,
    IDS_INK_GS,
    IDS_INK_GA,
    IDS_INKSEL_BLACK,
    IDS_INKSEL_CYAN,
    IDS_INKSEL_MAGENTA,
    IDS_INKSEL_YELLOW,
    IDS_INKSEL_ALL,
    IDS_ADJUST_DRIVER,
    IDS_ADJUST_ICC,
    IDS_ADJUST_NONE,
    IDS_ADJUST_ICC_BITMAP,
    IDS_CUTUSER_1,
    IDS_CUTUSER_2,
    IDS_CUTUSER_3,
    IDS_CUTUSER_4,
    IDS_DB_LAST
};

// BinTable classes and the RotationTable flag.
#define BIN_CLASS_ROLL_OR_CUT 1
#define BIN_CLASS_PENLESS 2
#define BIN_CLASS_TAKEUP 4
#define BIN_CLASS_PENLESS_BINARY 258
#define BIN_CLASS_LONGPLOT 512
#define ROTATION_NEEDS_TURN 1  // left out when the paper may not be rotated

// Row counts of the option lists, zero rows included.
#define KV_COMPRESS_ROWS 2
#define KV_BIN_ROWS 12
#define KV_DITHER_ROWS 4
#define KV_MARGIN_ROWS 4
#define KV_QUALITY_ROWS 7
#define KV_METHOD_ROWS 3
#define KV_CROMA_METHOD_ROWS 2
#define KV_ROTATION_ROWS 5
#define KV_MIRROR_ROWS 4
#define KV_DRIVER_USES_ROWS 2
#define KV_MEDIA_TYPE_ROWS 4
#define KV_INK_TYPE_ROWS 2
#define KV_COLDTL_INK_ROWS 6
#define KV_COLOR_ADJUST_ROWS 4
#define KV_CUT_USER_ROWS 6

extern const DEVICENAME_INFO (&DeviceName_Info)[KV_MODEL_COUNT];
extern const DEVICE_INFO (&DeviceInfo)[KV_MODEL_COUNT];
extern const RESOENTRY ResoTable[KV_RESO_ROWS + 1];
extern const PAPERENTRY (&PaperTable)[KV_PAPER_ROWS + 1];
extern const COLORREF ColorTable[KV_COLOR_TABLE_PENS];

extern const OPTIONENTRY CompressTable[KV_COMPRESS_ROWS];
extern const OPTIONCLASSENTRY BinTable[KV_BIN_ROWS];
extern const OPTIONENTRY DitherTable[KV_DITHER_ROWS];
extern const OPTIONCLASSENTRY MarginTable[KV_MARGIN_ROWS];
extern const OPTIONCLASSENTRY QualityTable[KV_QUALITY_ROWS];
extern const OPTIONCLASSENTRY MethodTable[KV_METHOD_ROWS];
extern const OPTIONCLASSENTRY CromaMethodTable[KV_CROMA_METHOD_ROWS];
extern const OPTIONCLASSENTRY RotationTable[KV_ROTATION_ROWS];
extern const OPTIONENTRY MirrorTable[KV_MIRROR_ROWS];
extern const OPTIONENTRY DriverUsesTable[KV_DRIVER_USES_ROWS];
extern const OPTIONENTRY MediaTypeTable[KV_MEDIA_TYPE_ROWS];
extern const OPTIONENTRY InkTypeTable[KV_INK_TYPE_ROWS];
extern const OPTIONENTRY ColDtlSetInkTable[KV_COLDTL_INK_ROWS];
extern const OPTIONENTRY ColorAdjustModeTable[KV_COLOR_ADJUST_ROWS];
extern const OPTIONENTRY CutUserTable[KV_CUT_USER_ROWS];

// Texts of the resolution labels and option lists, ended by a zero id.
extern const DBSTRING DatabaseStrings[];

// The row whose name equals the given one exactly (case counts), or -1.
LONG FindModelIndex(const WCHAR* pwstrModelName);

// The device information of a row; a zeroed row for an index outside the list.
const DEVICE_INFO* GetDeviceInfo(DWORD modelIndex);

// The text of a database string id, or null.
const WCHAR* GetDatabaseString(WORD stringId);
