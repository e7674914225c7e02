// kvprint --win16: the same job files played through the 16-bit driver
// KORVANTA, with the 16-bit stand-in as GDI and spooler.
#pragma once

// True when the command line asks for the 16-bit driver.
bool WantsWin16(int argc, char** argv);
// Runs kvprint --win16 ...; the exit status (0, 1 the driver refused or
// failed the job, 2 a bad command line or job).
int RunWin16(int argc, char** argv);
