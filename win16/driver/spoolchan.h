// The 16-bit driver's output channel: the spool job of the 16-bit GDI,
// opened at STARTDOC and closed at ENDDOC, and the unbuffered writer through
// which every byte of the command and raster streams reaches the spooler.
#pragma once
#include "platform/win16/gdi16.h"

struct PDEVICE;

// Longest piece one WriteSpool call takes (its answer is a 16-bit count).
#define KV16_SPOOL_WRITE_MAX 0x7FFF

// Opens the job on the DOCINFO's output name, else the port given to ENABLE,
// and its one spool page; the job handle (above 0), OpenJob's failure value
// (0 or below) with nothing opened, or -1 when the page cannot be opened.
HPJOB16 OpenSpoolJob(PDEVICE* pdev, const char* docName, const DOCINFO16* docInfo);
// Ends the page and the job when one is open.
void CloseSpoolJob(PDEVICE* pdev);
// Throws away the job that has a handle; no handle and no open job afterwards.
void DeleteSpoolJob(PDEVICE* pdev);
// Writes the bytes to the open job (pieces of at most KV16_SPOOL_WRITE_MAX);
// a failed write closes the job, and nothing is written without one.
void WriteJobData(PDEVICE* pdev, const void* bytes, DWORD count);
