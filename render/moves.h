// The unclipped moves, draws, bare area points and Bezier segments of the
// three command forms: what the window clipping (render/clipcmd.h), the
// subpath closing and the area writers build on.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

// TRUE when the two points are the same.
inline BOOL SamePoint(const POINTL* a, const POINTL* b) { return a->x == b->x && a->y == b->y; }

// Pen-up move; nothing when the point is the current position.
void ps_moveto(PDEV* pdev, const POINTL* ppt);
// Draw from the current position (always written).
void ps_lineto(PDEV* pdev, const POINTL* ppt);
// Draws from the current position to each of c points in turn: the bytes of c
// calls of ps_lineto, with the form chosen once and the draws written straight
// into the output buffer while it has room.
void ps_linesto(PDEV* pdev, const POINTL* apt, ULONG c);
// HP-GL/2 draws to apt[0], apt[1], ... while their device points lie in the
// window *prclWin (the sides as rclWindow holds them: x1 left, y2 top, x2
// right, y1 bottom): the window test and the command in one loop. Returns the
// number of points drawn, the bytes of as many calls of ps_lineto.
ULONG ps_hpgl2drawsinside(PDEV* pdev, const POINTL* apt, ULONG c, const RECTL* prclWin);
// One more point of an open native area command; nothing when it is the current position.
void ps_point(PDEV* pdev, const POINTL* ppt);
// Cubic Bezier from the current position (native text only).
void ps_curveto(PDEV* pdev, const POINTL* ppt1, const POINTL* ppt2, const POINTL* ppt3);
