// The process-wide search state: two flags and four counters, all 0 at start.
// Read and written by the run, the scanner, the grouping and the main window.
#pragma once

extern int g_bAbort;            // the search in progress must stop as soon as possible
extern int g_bSearching;        // a search is in progress
extern int g_nFilesFound;
extern int g_nSameSizeSets;
extern int g_nDuplicateSets;
extern int g_nDuplicateFiles;
