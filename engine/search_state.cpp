// The process-wide search state; see search_state.h.
#include "engine/search_state.h"

int g_bAbort = 0;
int g_bSearching = 0;
int g_nFilesFound = 0;
int g_nSameSizeSets = 0;
int g_nDuplicateSets = 0;
int g_nDuplicateFiles = 0;
