// The context every page and dialog works through: the current and committed
// settings records, the layout that reads and writes them, the id map, and
// the printer, instance, model object and help file of the sheet. The NT
// sheet block carries one; a 16-bit block can carry its own.
#pragma once
#include "lib/ppdobj.h"
#include "platform/nt/ui_defs.h"

struct KV_LAYOUT;
struct KV_IDMAP;

struct KV_PAGECTX {
    void* pRecord;     // the record the pages show and edit
    void* pCommitted;  // where an apply commits it
    const KV_LAYOUT* pLayout;
    const KV_IDMAP* pIdMap;
    HANDLE hPrinter;
    HINSTANCE hInstance;
    PCWSTR pHelpFile;
    const PPDDATA* pPpd;
};
