// Line attributes of a stroke: the requested line width, the HP-GL/2 line
// ends and joins, and the device line type chosen by the engine's style array
// (HP-GL/2 "LT", native "B"/"L", binary 06/05).
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"

struct PDEV;

#define LINE_CLASS_SOLID (-1)  // no line type: a solid line
#define LINE_CLASSES 4         // configured line types (LineType / LineScale entries)

// Turns the stroke's attributes into commands and lWidth; null attributes mean a solid line of the
// default width. FALSE for a style that starts with a gap (nothing is to be drawn) or without memory for
// the style copy; *pbNoMemory (when given) tells the second apart, with the last error set.
BOOL ps_setlineattrs(PDEV* pdev, const LINEATTRS* plineattrs, XFORMOBJ* pxform, const POINTL* pptStart,
                     BOOL* pbNoMemory = nullptr);
// The style class 0-3 of a style array, or LINE_CLASS_SOLID.
LONG LineStyleClass(const LINEATTRS* pla);
// The line width used when the attributes give none, 0.01 mm.
LONG lDefaultLineWidth(const PDEV* pdev);
