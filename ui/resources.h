// The interface driver's resources: the string table, the dialog templates,
// the paper preview bitmaps and the icons, in one directory that the image
// registers with the platform when it is loaded.
#pragma once
#include "platform/nt/ui_resources.h"
#include "ui/resource_ids.h"

extern const KVRES_STRING UiStrings[];
extern const DWORD UiStringCount;
extern const KVRES_DIALOG UiDialogs[];
extern const DWORD UiDialogCount;
extern const KVRES_DIRECTORY UiResourceDirectory;
