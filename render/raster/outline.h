// The outliner of the raster stroke path for strokes of 6 dots and more:
// each segment's outline with caps and joins in the codes of the HP-GL/2
// line-attribute command, cut into pieces that are filled at once, and the
// integer trigonometry it works with. Coordinates are band dots x 100,
// angles thousandths of a degree.
#pragma once
#include "render/raster/bandfill.h"

#define OL_PIECE_MAX 128    // points of one outline piece
#define OL_NO_POINT (-999)  // no last point
#define OL_CAP_BUTT 1
#define OL_CAP_SQUARE 2
#define OL_CAP_TRIANGLE 3
#define OL_CAP_ROUND 4
#define OL_JOIN_MITER 1
#define OL_JOIN_MITERBEVEL 2
#define OL_JOIN_TRIANGLE 3
#define OL_JOIN_ROUND 4
#define OL_JOIN_BEVEL 5

// y and x to an angle in thousandths of a degree; sqrt(v) x 1000; r x sin or cos of a.
LONG IATAN2(LONG y, LONG x);
LONG ISQRT32(LONG v);
LONG SIN_CAL(LONG r, LONG a);
LONG COS_CAL(LONG r, LONG a);

// The outliner's state and its drawing target.
struct OUTLINE {
    const BANDTARGET* t;
    LONG lWidth100;  // width x 100
    LONG lHalf;      // half width
    LONG lRadius;    // arc radius, half width - 10
    USHORT usCap, usJoin;
    LONG lMiter;
    BOOL bClosed;
    BOOL bSkipFill;  // the next Disp skips its fill (closed outlines)
    POINTL* pptBuf;  // the current piece (OL_PIECE_MAX points), aptPiece once set up
    POINTL aptPiece[OL_PIECE_MAX];
    LONG cPoints;
    LONG cDropped;              // points the piece buffer had no room for
    POINTL ptlLast;             // last point, OL_NO_POINT when none
    BOOL bAfterMove;            // no segment since the last move
    BOOL bHaveSeg;              // the polyline has a segment whose piece is open
    LONG lPrevDir;              // direction of the previous segment
    POINTL ptlPrevOff;          // its offsets
    POINTL ptlPrevA, ptlPrevB;  // its end points
};

BOOL InitLineAttribute(OUTLINE* o, const BANDTARGET* t, LONG width100, USHORT cap, USHORT join, LONG miter,
                       BOOL closed);
// A move (penDown FALSE) or a line to (x, y) (x 100).
BOOL plotd2(OUTLINE* o, LONG x, LONG y, BOOL penDown, const RECTL* clip, const BYTE* color);
// Ends an open polyline with its end cap and fills the last piece.
void laout_1(OUTLINE* o, const RECTL* clip, const BYTE* color);
// Closes the current piece and fills it unless a skip is pending.
void Disp(OUTLINE* o, const RECTL* clip, const BYTE* color);
// Ends the outline (the end cap of an open one) and lets go of the piece buffer.
void CloseDisp(OUTLINE* o, const RECTL* clip, const BYTE* color, BOOL closed);
// Fills a closed outline of count points (x 100) into the band rows.
void la_draw(const BANDTARGET* t, LONG count, const POINTL* points, const RECTL* clip, const BYTE* color);
// Outlines and fills one sub-path of count points (x 100). A closed one (last
// point equal to the first, more than two points) starts at its first corner
// with the segment into it, whose first fill is skipped, and ends by drawing
// the segment out of that corner again so that the corner gets its join.
void OutlinePolyline(OUTLINE* o, LONG count, const POINTL* pts, const RECTL* clip, const BYTE* color);
