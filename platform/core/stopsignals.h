// The signals that ask a program to stop (SIGINT, SIGTERM, SIGHUP), caught so that a
// file in hand is finished first: once CatchStopSignals has run, each only sets a flag
// the program reads between files, for the rest of the process. System calls under way
// go on (SA_RESTART), so a proof on disk is never broken off with EINTR. No call here
// raises a notification or shows anything.
#pragma once

// Installs the handlers; a second call changes nothing.
void CatchStopSignals();

// The number of the first stop signal caught, or 0.
int CaughtStopSignal();

// "SIGINT", "SIGTERM", "SIGHUP"; "a signal" for any other number.
const char* StopSignalName(int nSignal);
