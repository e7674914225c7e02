// Paper forms: the form name of a settings record decides its paper code,
// public paper fields, paper size and printable area; and the list of forms
// of one paper class for the paper pages.
#pragma once
#include "lib/devmode.h"
#include "lib/modeldb.h"

#define KV_FORM_NAME_CHARS 32      // form names are compared within this many characters
#define KV_PUBLIC_PAPER_MAX 32767  // largest size the public 16-bit paper fields carry
#define KV_USER_SIZE_COPIES 11     // a "User Size 1" row stands for ten user sizes and the application's

// Sets dmPaperSize, dmPaperLength, dmPaperWidth with their field bits,
// PaperWidth, PaperLength and PrintableArea from the form name; leaves
// dmFormName alone.
void SetFormSize(DRIVERDEVMODE* pdm, PCWSTR pwstrFormName);
// The same with the public fields' rule given: with bAlwaysStore (the 16-bit
// build's rule) sizes above 32767 are stored as 32767 instead of leaving the
// fields 0, and both field bits follow the code alone.
void SetFormSizeRule(DRIVERDEVMODE* pdm, PCWSTR pwstrFormName, BOOL bAlwaysStore);

// The forms of one paper class (class in the high 16 bits) as a new array
// from the library's memory, each "User Size 1" row eleven times; *pcForms is
// always written; null without memory. The caller frees it with KvFreeMem.
PAPERENTRY* GetDatabaseForms(DWORD* pcForms, DWORD dwClass);

// The PaperTable row of a key (class << 16 | code), or null.
const PAPERENTRY* FindPaperByKey(DWORD key);
