// Window clipping of HP-GL/2 moves and draws: the area codes of a device
// point against the plot window last written, the edge intersections, and the
// clipped move and draw that send only the visible part of a line.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

#define CLIP_RIGHT 0x1   // x > x2
#define CLIP_LEFT 0x2    // x < x1
#define CLIP_TOP 0x4     // y > y2
#define CLIP_BOTTOM 0x8  // y < y1

// The area code of a device point against rclWindow; 0 = inside.
USHORT nCheckPointArea(const PDEV* pdev, const POINTL* pptDevice);
// Where segment P->Q meets x = x2 (the y) or x = x1; P.y when the segment is vertical.
LONG xmax_cal(const PDEV* pdev, const POINTL* p, const POINTL* q);
LONG xmin_cal(const PDEV* pdev, const POINTL* p, const POINTL* q);
// Where segment P->Q meets y = y2 (the x) or y = y1; P.x when the segment is horizontal.
LONG ymax_cal(const PDEV* pdev, const POINTL* p, const POINTL* q);
LONG ymin_cal(const PDEV* pdev, const POINTL* p, const POINTL* q);

// Move clipped to the window: a point outside only becomes the current position (HP-GL/2).
void ps_clipmoveto(PDEV* pdev, const POINTL* ppt);
// Draw clipped to the window: only the visible part is sent (HP-GL/2).
void ps_cliplineto(PDEV* pdev, const POINTL* ppt);
// Clipped draws to each of c points in turn, the bytes of c calls of
// ps_cliplineto: draws that start and end inside the window go out as runs.
void ps_cliplinesto(PDEV* pdev, const POINTL* apt, ULONG c);
