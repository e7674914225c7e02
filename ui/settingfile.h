// Setting files: one INI section "korvanta.drv" holding a record's settings
// by key, written by SaveConfigurationFile and read by LoadConfigurationFile
// through the settings accessor, so a record of another layout uses the same
// tables with its own dialect.
#pragma once
#include "lib/devmode.h"
#include "ui/layout.h"
#include "ui/units.h"

#define KV_SETTING_SECTION u"korvanta.drv"
#define KV_SETTING_VALUE_CHARS 256  // a value read or written, terminator included
#define KV_SETTING_DEFAULT u"AAA"   // the default of a read: no word and no number
#define KV_SETTING_COLOR_POINTS 21  // ColorDetail points 0, 5, ... 100
#define KV_SETTING_NO_POINT 255     // an unset colour-detail point, "COLDTLSET_NO"

// Where the writer and the reader of a build differ.
struct KV_SETTING_DIALECT {
    BOOL bPriorityKey;           // the record has a Priority bit and the file its key
    BOOL bHatchingDeletedPlain;  // UserHatching is deleted on models without raster output
    BOOL bLongFeedLimit;         // FeedLength may reach the long limit with LongFeed
    UINT idsCaption;             // caption and text of the refused-file message
    UINT idsNotForDriver;
};

extern const KV_SETTING_DIALECT NtSettingDialect;

// Writes every key of the record's model and deletes every other key of the
// format, one profile call per key; the result of the last call.
BOOL SaveConfigurationFile(const DRIVERDEVMODE* pdm, PCWSTR pwstrPath);
BOOL SaveSettingsFile(const KV_PAGECTX* ctx, PCWSTR pwstrPath, const KV_SETTING_DIALECT* dialect);

// The next three numbers of the split, each 0 to 255, as R | G << 8 | B << 16;
// FALSE (out untouched) otherwise.
BOOL GetPenColor(KV_SPLIT* cursor, COLORREF* out);
// Reads a file into the record behind the context, without any dialog:
// FALSE (nothing changed) when the file is not for the record's model.
BOOL LoadSettingsFile(KV_PAGECTX* ctx, PCWSTR pwstrPath, const KV_SETTING_DIALECT* dialect);
// The same into an NT record, which then passes the sanitiser.
BOOL LoadSettingsRecord(DRIVERDEVMODE* pdm, PCWSTR pwstrPath);
struct DocumentUiData;
// Loads a file into the sheet's current record and sanitises it; 1, or 0
// after the message that the file is not for this driver.
INT LoadConfigurationFile(HWND hDlg, DocumentUiData* pUiData, PCWSTR pwstrPath);
