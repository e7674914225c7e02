// The record the stand-ins of the 16-bit raster calls and command-generator
// calls keep of what the job control asked of them, and the results they give
// (set by the tests). Compiled into the driver, reachable from the tests
// only (nothing here is exported).
#pragma once
#include <string>
#include <vector>

#include "platform/win16/w16types.h"

// The calls of the record.
enum JOBCALL16 {
    JC_ALLOC,
    JC_FREE,
    JC_DITHER,
    JC_COLORTABLE,
    JC_READSOLVANE,
    JC_READPLOTMODE,
    JC_STARTRASTER,
    JC_DUMP,
    JC_WHITE,
    JC_ENDRASTER,
    JC_STARTDOC,
    JC_PAGELAYOUT,
    JC_SENDPAGE,
    JC_ENDDOC,
    JC_KINDS
};

struct JOBTRACE16_ENTRY {
    JOBCALL16 call;
    INT16 band;  // PlotWhiteData's band, -1 for the others
};

// The calls since the last reset.
const std::vector<JOBTRACE16_ENTRY>& JobTrace16();
// The trace as names ("start white0 white1 dump end ..."), the calls of the given kinds only.
std::string JobTrace16Text(unsigned kinds = ~0u);
#define JT_RASTER_OUTPUT ((1u << JC_STARTRASTER) | (1u << JC_DUMP) | (1u << JC_WHITE) | (1u << JC_ENDRASTER))
#define JT_COMMANDS ((1u << JC_STARTDOC) | (1u << JC_PAGELAYOUT) | (1u << JC_SENDPAGE) | (1u << JC_ENDDOC))
// A set-up call (JC_ALLOC, JC_COLORTABLE, JC_READSOLVANE, JC_READPLOTMODE) answers 0 while on.
void JobTrace16Fail(JOBCALL16 call, bool on);
// Forgets the calls and the failures.
void JobTrace16Reset();
// Notes one call (for the stand-ins).
void JobTrace16Note(JOBCALL16 call, INT16 band = -1);
bool JobTrace16Fails(JOBCALL16 call);
