// Reads of the data files the pages check (colour table files, print setting
// files, ICC profiles): a name the path policy refuses is a missing file, and
// every read is checked against the file's size before it is made.
#pragma once
#include "platform/nt/windef.h"

struct KV_DATAFILE {
    HANDLE h;
    DWORD size;
};

// Opens a named data file for reading (shared read, existing only); FALSE for
// a refused, missing or unopenable name.
BOOL DataFileOpen(KV_DATAFILE* f, PCWSTR pwszName);
// Reads cb bytes at offset; FALSE unless all of them lie inside the file and are read.
BOOL DataFileRead(KV_DATAFILE* f, ULONGLONG offset, PVOID buf, DWORD cb);
// A little-endian u32 at offset.
BOOL DataFileU32(KV_DATAFILE* f, ULONGLONG offset, DWORD* out);
void DataFileClose(KV_DATAFILE* f);
