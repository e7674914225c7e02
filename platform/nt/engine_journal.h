// The band journal of the stand-in engine: a banded page's drawing calls as
// small records with their paths' points (and runs and figures where a path
// is more than one polyline), their line attributes and colour tables copied
// into blocks the journal owns, so that the page can be played in every
// band. Engine-internal (engine_job.cpp).
#pragma once
#include <vector>

#include "platform/nt/engine_job.h"

#define KVENG_JOURNAL_BLOCK 262144  // bytes of one journal block (a larger path gets a block of its own)

// Drawing calls the engine plays or keeps.
enum KVENG_CALLKIND { CALL_STROKE, CALL_FILL, CALL_STROKEFILL, CALL_PAINT, CALL_BITBLT, CALL_COPYBITS, CALL_HOSTED };

// One drawing call as the engine plays it: the caller's path, line
// attributes and colour table when played at once, views of the journal's
// copies when replayed. Clip, transform, brushes and bitmap are counted
// references.
struct KVENG_CALL {
    KVENG_CALLKIND kind;
    KVENG_PATH* ppath;
    KVENG_CLIP* pclip;
    KVENG_XFORM* pxf;
    KVENG_BRUSH* pbr;      // stroke brush, or the call's only brush
    KVENG_BRUSH* pbrFill;  // fill brush of a stroke-and-fill
    KVENG_BITMAP* pbm;
    KVENG_XLATE* pxlate;        // null: none
    KVENG_LINEATTRS* pla;       // null: none
    const KVENG_CALLOPS* pops;  // a call another engine file plays (CALL_HOSTED)
    void* pvHosted;
    POINTL ptlBrushOrg;
    RECTL rclTrg;
    POINTL ptlSrc;
    MIX mix;
    FLONG flOptions;
    ROP4 rop4;
};

struct KVENG_JCALL;  // a kept call in the journal's blocks (engine_journal.cpp)

// One block of the journal's copies.
struct KVENG_JBLOCK {
    BYTE* pb;
    size_t cb, cbUsed;
};

struct KVENG_JOURNAL {
    std::vector<KVENG_JCALL*> calls;  // in the order they came
    std::vector<KVENG_JBLOCK> blocks;
    size_t cbBlocks = 0;                  // bytes of every block
    KVENG_LINEATTRS* plaLast = nullptr;   // the last line attributes kept (shared by equal ones that follow)
    KVENG_BRUSH* pbrSolidLast = nullptr;  // the last solid brush kept (stands for equal ones that follow)
};

// Drops a call's references (and a hosted call's data).
void KvEngReleaseCall(KVENG_CALL* pc);
// Keeps a call for the bands: copies its path, line attributes and colour
// table into the journal and takes over its other references; FALSE (the
// call released) when there is no memory for it.
BOOL KvEngJournalAdd(KVENG_JOURNAL* pj, KVENG_CALL* pc);
// Where a replayed call's path lives while it is played: a view over the
// kept points, with the run and figure of a path kept as one polyline.
struct KVENG_JVIEW {
    KVENG_PATH path;
    KVENG_SEG seg;
    KVENG_FIGURE fig;
};
// Kept call i as a call to play; its path, when it has one, is pview->path
// (TRUE returned: KvEngPathViewEnd(&pview->path) once it is played).
BOOL KvEngJournalCall(const KVENG_JOURNAL* pj, size_t i, KVENG_CALL* pc, KVENG_JVIEW* pview);
// Releases every kept call and frees the blocks.
void KvEngJournalClear(KVENG_JOURNAL* pj);
// Bytes the journal holds: its index of calls and its blocks.
size_t KvEngJournalSize(const KVENG_JOURNAL* pj);
