// The record of the 16-bit raster and command-generator stand-ins.
#include "win16/raster/jobtrace16.h"

#include <cstdio>

namespace {

// Keeps an ordered list of noted calls and one failure switch per kind, both global to the
// program. Noting a call and asking whether it fails are separate steps, so a failing call still
// appears in the trace.
std::vector<JOBTRACE16_ENTRY> g_trace;
bool g_fail[JC_KINDS];

// Indexed by JOBCALL16, so the names must stay in the order of the enum.
const char* const kNames[JC_KINDS] = {"alloc",        "free",       "dither",   "colortable", "readsolvane",
                                      "readplotmode", "start",      "dump",     "white",      "end",
                                      "startdoc",     "pagelayout", "sendpage", "enddoc"};

}  // namespace

const std::vector<JOBTRACE16_ENTRY>& JobTrace16() { return g_trace; }

std::string JobTrace16Text(unsigned kinds)
{
    std::string s;
    for (const JOBTRACE16_ENTRY& e : g_trace) {
        // Bit e.call selects the kind: JC_WHITE is 8, so its mask is 0x100.
        if (!(kinds & (1u << e.call))) continue;
        if (!s.empty()) s += ' ';
        s += kNames[e.call];
        if (e.call == JC_WHITE) {
            char band[8];
            std::snprintf(band, sizeof band, "%d", e.band);
            s += band;
        }
    }
    return s;
}

void JobTrace16Fail(JOBCALL16 call, bool on) { g_fail[call] = on; }

void JobTrace16Reset()
{
    g_trace.clear();
    for (bool& f : g_fail) f = false;
}

void JobTrace16Note(JOBCALL16 call, INT16 band) { g_trace.push_back({call, band}); }

bool JobTrace16Fails(JOBCALL16 call) { return g_fail[call]; }
