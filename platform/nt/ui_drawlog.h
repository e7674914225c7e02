// The thread's drawing log that the recording device contexts write to.
#pragma once

struct KVUI_DRAWOP;

// Adds a drawing record to this thread's log.
void UiLogDraw(const KVUI_DRAWOP& op);
