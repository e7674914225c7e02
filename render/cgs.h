// The command generator's graphic state (CGS) kept inside the PDEV: pen,
// colour and pattern caches, hatching, current point, page rotation, text and
// plot-window caches, long-plot values, and the line-style, outline and raster
// fields of the raster stroke path that live behind them.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"

struct PDEV;

#define CGS_PEN_CACHE 10             // pens 1 to 10 have speed/force/quality caches
#define CGS_NO_VALUE16 ((SHORT)-1)   // 0xFFFF: nothing written yet
#define CGS_NO_COLOR 0xFFFFFFFFu     // colour cache: nothing written yet
#define CGS_UNKNOWN_POS (-9999)      // ptlCur / ptlStart when undefined
#define CGS_STYLE_NONE 9999          // laLast.cstyle / line-type cache after a reset
#define CGS_STYLE_LIST_MAX 16        // longest line-type list (with its end mark)
#define CGS_LA_CODE_RESET 4          // HP-GL/2 line end/join code cache after a reset
#define CGS_OUTLINE_NO_POINT (-999)  // outline state: no last point
#define CGS_FLDRAW_AREA_OPEN 0x1     // flDraw: an area command is open
#define CGS_FLDRAW_PATTERN 0x2       // flDraw: the area is filled with a pattern brush
#define CGS_FLDRAW_GLYPH 0x8         // flDraw: glyph bitmaps are being drawn into the band

// Line-type engine state of the raster stroke path.
struct CGS_LINESTYLE {
    SHORT sType;                        // line type, negative = adaptive, 0 = solid
    LONG lPitch;                        // pattern pitch in dots
    LONG lTotalShare;                   // sum of the shares of the list
    ULONG aulList[CGS_STYLE_LIST_MAX];  // copy of the selected list, 0xFFFFFFFF-terminated
    LONG iList;                         // place in the list
    LONG lShareLeft;                    // share still to go in this repetition
    LONG lPitchLeft;                    // pitch still to go in this repetition
    LONG lPieceLen;                     // length of the current piece
    BOOL bPieceDrawn;                   // the current piece is drawn (not a gap)
    POINTL ptlCur;                      // current point of the styled stroke
    LONG lDx, lDy, lSegLen;             // current segment
    POINTL ptlLast;                     // last point drawn, -9999 when none
};

// Wide-line outline state of the raster stroke path.
struct CGS_OUTLINE {
    LONG lWidth100;        // width x 100
    LONG lHalf;            // half width, 0.01-dot units
    LONG lRadius;          // arc radius (half width - 10)
    USHORT usCap;          // cap code
    USHORT usJoin;         // join code
    LONG lMiter;           // miter value
    BOOL bClosed;          // closed outline
    POINTL* pptBuf;        // point buffer of the current piece (engine memory)
    LONG cPoints;          // points in the buffer
    POINTL ptlLast;        // last point, -999 when none
    LONG lPrevDir;         // direction of the previous segment
    POINTL ptlPrevOff;     // offsets of the previous segment
    POINTL aptlCorner[4];  // its four outline corners
    BOOL bSkipFill;        // a fill is pending to be skipped
};

struct CGS {
    ULONG flDraw;      // CGS_FLDRAW_* bits
    LINEATTRS laLast;  // line attributes last turned into commands
    ULONG ulPenSent;   // pen (native) or colour (HP-GL/2) last selected
    SHORT awSpeed[CGS_PEN_CACHE];
    SHORT awForce[CGS_PEN_CACHE];
    SHORT awQuality[CGS_PEN_CACHE];
    LONG lWidthSent;  // width last written / of the pen selected
    LONG lWidth;      // requested width, 0.01 mm
    LONG lPenWidth;   // width of the pen matched by colour
    ULONG ulColor;    // current colour, 0x00RRGGBB
    ULONG ulBkColor;  // background colour last written with PC0
    ULONG ulPatColor;
    ULONG ulPatBkColor;
    LONG iHatch;
    LONG cHatchPass;
    LONG lHatchAngle;
    LONG lHatchSpace;
    LONG lHatchAngle2;
    LONG lHatchSpace2;
    POINTL ptlCur;    // surface coordinates, -9999 = unknown
    POINTL ptlStart;  // first point of the current subpath
    SHORT sRotation;  // page rotation, degrees
    SIZEL sizlChar;
    LONG lDirection;
    LONG lSlant;
    RECTL rclWindow;  // plot window last written: left x1, top y2, right x2, bottom y1
    USHORT sClipArea;
    BYTE abPattern[8];
    BYTE abUserHatch[32];
    LONG lPlotStep;
    LONG lPlotOffset;
    LONG lPlotExtent;
    LONG lDevHeight;  // printable height in dots (device y = H - y)

    // Line attribute caches (HP-GL/2 LA codes, line type, transform).
    LONG lEndCode;                        // LA end code last written, 4 after a header
    LONG lJoinCode;                       // LA join code last written, 4 after a header
    LONG lLineType;                       // line-type cache, 9999 after a header
    FLOATOBJ efM11, efM12, efM21, efM22;  // transform last retrieved from the engine

    // Raster stroke path state.
    CGS_LINESTYLE ls;
    CGS_OUTLINE lo;
    LONG cBlankRows;  // raster rows held back for one skip escape
    LONG lRandSeed;   // error-diffusion generator (15-bit)
    LONG cRandSteps;
};

// Resets the graphic state and computes the page rotation from the job's settings.
void init_cgs(PDEV* pdev);
