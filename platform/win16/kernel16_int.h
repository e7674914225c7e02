// Internal links between the files of the 16-bit kernel stand-in.
#pragma once
#include <string>

#include "platform/win16/w16types.h"

namespace kvw16 {

// Closes every 16-bit file and disarms the file switches.
void ResetFiles();
// Puts the ANSI code page back to 1252.
void ResetCodePage();
// The ANSI code page in force.
UINT16 AnsiCodePage();
// An ANSI Windows name as wide characters; FALSE when it does not convert.
bool AnsiNameToWide(const char* name, std::u16string* out);

}  // namespace kvw16
