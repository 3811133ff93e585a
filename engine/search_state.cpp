// The process-wide search state; see search_state.h.
#include "engine/search_state.h"

CSearchState g_search;
