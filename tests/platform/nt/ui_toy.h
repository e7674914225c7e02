// A toy module for the dialog host's tests: its resources (templates of a
// dialog with one control of every kind, a nested dialog, two sheet pages,
// strings, a bitmap and an icon) live in this test program, and the module
// is registered as code linked into it.
#pragma once
#include "platform/nt/ui_defs.h"

#define TOY_PATH u"C:\\TEST\\TOY.DLL"

// Templates.
#define TOY_DIALOG 900
#define TOY_NESTED 901
#define TOY_PAGE1 910
#define TOY_PAGE2 911

// Controls of TOY_DIALOG.
#define TOY_EDIT 100
#define TOY_UPDOWN 101
#define TOY_COMBO 102
#define TOY_AUTOCHECK 103
#define TOY_CHECK 104
#define TOY_RADIO_A 105
#define TOY_RADIO_B 106
#define TOY_RADIO_C 107
#define TOY_RADIO_D 108
#define TOY_SWATCH 109
#define TOY_TRACK 110
#define TOY_SCROLL 111
#define TOY_LIST 112
#define TOY_DISABLED 113
#define TOY_HIDDEN 114
#define TOY_ICON 115
#define TOY_ODCOMBO 116
#define TOY_NEST_BUTTON 120

// Strings, bitmap, icon.
#define TOY_STR_SHORT 1
#define TOY_STR_LONG 2
#define TOY_STR_EMPTY 3
#define TOY_BITMAP 50
#define TOY_ICONID 60

// Registers and loads the toy module; the test frees it.
HMODULE ToyLoad();
