// Colour table files as the pages see them: the default file name of a
// model, the header check every page runs before the settings are accepted,
// and the media and ink texts of the chosen colour table or print setting file.
#pragma once
#include "ui/pagectx.h"

// Offsets of the header texts, and the bytes of a header check.
#define KV_TABLE_MEDIA_TEXT 64
#define KV_TABLE_INK_TEXT 128
#define KV_TABLE_TEXT_BYTES 32
#define KV_TABLE_HEADER_BYTES 32
#define KV_TABLE_MODEL_OFFSET 16
#define KV_TABLE_MODEL_CHARS 6
// Bytes the NT build reads at a text's offset.
#define KV_COLOR_TABLE_TEXT_READ 64

// The default colour table name into ColorTableFileName (the layout's routine).
void MakeColorTableFileName(KV_PAGECTX* ctx);
// The NT routine: the printer driver's directory and the name by family, paper, ink and model.
void NtMakeColorTableFileName(KV_PAGECTX* ctx);
// TRUE when the record's colour table need not be checked or its header is
// the maker's and not of the refused model; else the message and FALSE.
BOOL ValidateColorTableFile(HWND hDlg, KV_PAGECTX* ctx);
// The 32-byte text at offset of the colour table file (families 15 and 19:
// the print setting file) into cch characters, cut at a whole ANSI character
// and terminated; FALSE when the file cannot be read there.
BOOL GetTypeFromColorTableFile(const KV_PAGECTX* ctx, DWORD offset, PWSTR text, DWORD cch);
// TRUE when the bytes begin with the maker word of the string table (ignoring case).
BOOL IsMakerWord(const KV_PAGECTX* ctx, const BYTE* bytes, DWORD cb);
// TRUE when the first six bytes of the model word equal the word (ignoring case).
BOOL IsModelWord(const BYTE* modelWord, const char* word);
