// The growable list of polylines the raster stroke path collects its points
// in: every point, and the point count of each sub-path.
#pragma once
#include "platform/nt/windef.h"

#define POINTLIST_FIRST 16   // entries of an array's first block
#define POINTLIST_GROW 1024  // entries added to an array at a time once it is this long

#define PP_START 0  // clear the list and store the first point
#define PP_MOVE 1   // start a new sub-path
#define PP_LINE 2   // append a point
#define PP_CLOSE 3  // end the list
#define PP_FREE 4   // free the arrays

struct POINTLIST {
    LONG cPointsMax;  // capacity of points
    LONG cPoints;     // points held
    POINTL* pptl;
    LONG cPolyMax;   // capacity of sub-paths
    LONG cPoly;      // sub-paths held
    LONG* pcPoly;    // points of each sub-path
    POINTL ptlPrev;  // previous point of the style window clip (plotd)
    BOOL bStarted;   // the list holds a first point
};

// One step of the list; non-zero on success (without memory the list is emptied, 0).
LONG PointPoly(POINTLIST* pl, LONG x, LONG y, SHORT mode);
// Grows a full array (doubling, then by POINTLIST_GROW entries); FALSE without memory.
BOOL GetMemoryPolyParam(POINTLIST* pl);
// Adds a step to (x, y) drawn or moved; with clip, steps beyond one edge of
// the window only move the previous point.
void plotd(POINTLIST* pl, LONG x, LONG y, BOOL penDown, const RECTL* clip);
// Ends the list (PointPoly close).
void closeplotd(POINTLIST* pl);
