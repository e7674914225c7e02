// The default 16-bit settings record of a model, made once from the NT
// defaults: the NT setting groups run on an NT-layout record with the 16-bit
// model row, and the result is converted to the 16-bit layout; the 16-bit
// differences come from the build's rules and the 16-bit header.
#pragma once
#include "lib/devmode16.h"

// Builds the default record for the 16-bit row (0 when it is outside the
// list): dmDeviceName from the device name, DeviceName from the model name
// (at most 31 characters each; null leaves them empty). TRUE.
BOOL SetDefaultDevMode16(DRIVERDEVMODE16* pdm, const char* pszDeviceName, const char* pszModelName, DWORD row16);
