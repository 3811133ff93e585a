// The process-wide search state: two flags and four counters, all 0 at start.
// Read and written by the run, the scanner, the grouping and the main window.
#pragma once

struct CSearchState {
    int bAbort = 0;      // the search in progress must stop as soon as possible
    int bSearching = 0;  // a search is in progress
    int nFilesFound = 0;
    int nSameSizeSets = 0;
    int nDuplicateSets = 0;
    int nDuplicateFiles = 0;

    // Both flags and the four counters back to 0, as at start.
    void Reset() { *this = CSearchState(); }
};

extern CSearchState g_search;
