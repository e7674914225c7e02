// DrvPaint (declared with the other entries): a clip region filled with a
// brush, as a filled box or the region's path on a vector page.
#pragma once
#include "render/entries.h"
