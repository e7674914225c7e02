// The command form a job writes (native text, native binary or HP-GL/2), read
// from its option flags. The output channel's number writers and every
// command emitter ask it; it stands below both.
#pragma once
#include "lib/devmode.h"
#include "platform/nt/windef.h"
#include "render/pdev.h"

// Command forms.
#define CMDFORM_TEXT 0    // native plotter language
#define CMDFORM_BINARY 1  // native binary form
#define CMDFORM_HPGL2 2   // HP-GL/2

// The form every emitter writes: Binary first, then HPGL2, else native text.
inline LONG CommandForm(const PDEV* pdev)
{
    ULONG fl = pdev->dm.dmExtra.OptionFlags;
    if (fl & OF_Binary) return CMDFORM_BINARY;
    if (fl & OF_HPGL2) return CMDFORM_HPGL2;
    return CMDFORM_TEXT;
}
