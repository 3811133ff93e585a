// Dragging files out: the platform's drag of a list of paths as text/uri-list, and the
// effect the drop target chose.
//
// Notifications: DragPathsOut runs the platform's drag loop, which dispatches pending
// messages until the drop or the cancel.
#pragma once
#include <vector>

#include "platform/core/cstring.h"
#include "platform/core/wintypes.h"

using DROPEFFECT = DWORD;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;

// Drags the paths as file: URIs, offering the allowed effects (copy proposed when allowed,
// else move, else link), and returns DROPEFFECT_COPY, _MOVE or _LINK as the target chose,
// or DROPEFFECT_NONE when it refused or the user cancelled.
DROPEFFECT DragPathsOut(const std::vector<CString>& paths, DROPEFFECT allowed);
