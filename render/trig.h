// Elementary functions on the engine's floating-point objects: arctangent,
// sine, cosine, square root, absolute value and the tangent kernel they share.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"

#define KV_PI_BITS 0x40490FDBu  // float pi, 3.14159274

// The angle of the point (x, y) in radians, -pi ... pi.
FLOATOBJ kv_atan2(FLOATOBJ y, FLOATOBJ x);
FLOATOBJ kv_sin(FLOATOBJ x);
FLOATOBJ kv_cos(FLOATOBJ x);
// Square root; 0 for x <= 0.
FLOATOBJ kv_sqrt(FLOATOBJ x);
FLOATOBJ ffabs(FLOATOBJ x);
// Tangent kernel: tan(r) into *presult and n into *pquadrant, r = x - n * pi/2.
void ur_tan(FLOATOBJ* presult, const FLOATOBJ* px, LONG* pquadrant);
// Float pi as an engine object.
FLOATOBJ kv_pi();
