// The check of the print setting file (families 15 and 19) or ICC profile
// (the other colour models of ColorClass 2) that every page runs before the
// settings are accepted, and the byte order helper of the profile header.
#pragma once
#include "ui/pagectx.h"

// Layout of a print setting file as the check reads it.
#define KV_PSF_INK_FIRST 96  // family 19: ink entries of 148 bytes from here
#define KV_PSF_INK_SIZE 148
#define KV_PSF_QUALITY_SLOTS 37    // family 19: pointer words per ink
#define KV_PSF_PLOTMODE_COLOR 160  // family 19: pointer bases
#define KV_PSF_ICC 172
#define KV_PSF_PLOTMODE_MONO 196
#define KV_PSF_TONE 212
#define KV_PSF_TONE_BYTES 512
#define KV_PSF_SOLVANE_ICC 156  // family 15: the profile of quality q at 156 + 40 q
#define KV_PSF_SOLVANE_STEP 40
#define KV_ICC_HEADER_BYTES 128

// The four bytes of a value in the other order (big-endian file order to host order).
DWORD LongToCharLong(DWORD value);
// TRUE when the record needs no check or its file passes; else the message and FALSE.
// Browsing checks the header even where the stored quality would not.
BOOL ValidateICCProfile(HWND hDlg, KV_PAGECTX* ctx, BOOL bBrowsing);
