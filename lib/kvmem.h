// The library's memory, now declared with the rest of what differs between
// the builds in lib/kvsys.h; kept for the files that still include it here.
#pragma once
#include "lib/kvsys.h"
