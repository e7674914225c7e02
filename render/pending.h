// The raster placeholders moved to render/raster/pending.h; this name stays
// only until render/docflow.cpp, render/devdata.cpp and
// tests/render/driver_test.cpp include the new place.
#pragma once
#include "render/raster/pending.h"
