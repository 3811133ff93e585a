// A name as it is shown: the characters that would break, hide or garble the line it is
// shown on become visible symbols (qt/qtconv.h's toVisibleText says which), so layers that
// put a text together as bytes show a file name whole. Raises no notifications.
#pragma once
#include "platform/core/cstring.h"

// UTF-8 display text: invalid UTF-8 bytes become replacement characters.
CString VisibleUtf8(const CString& s);
