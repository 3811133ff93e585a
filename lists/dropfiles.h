// The block a drag out of the result list offers the drop target (CF_HDROP).
#pragma once
#include "platform/shell/globalmem.h"

// The DROPFILES header and the list's paths (a double-NUL-terminated path list); a null
// handle when it cannot be allocated.
HGLOBAL MakeDropFilesBlock(const char* pList);
