// Files dropped in (HDROP): the list view hands a drop to its window as WM_DROPFILES with
// one of these handles; the handle belongs to the layer until DragFinish.
// Raises no notifications.
#pragma once
#include <vector>

#include "platform/core/cstring.h"
#include "platform/core/wintypes.h"

// iFile == 0xFFFFFFFF: the number of paths. Otherwise path iFile: with a null buffer, its
// length in bytes; else at most cch - 1 bytes of it, NUL-terminated, and the number of
// bytes copied. 0 for a null handle, an index out of range or cch == 0.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
// Frees the handle; every HDROP handed out by the layer is freed here exactly once.
void DragFinish(HDROP hDrop);

// The paths of a list of paths, each NUL-terminated, one more NUL after the last (as a
// drop-files block holds them), in order; none for an empty list.
std::vector<CString> SplitPathList(LPCSTR pList);

// A drop of exactly these paths, an empty list included.
HDROP HDropFromPaths(const std::vector<CString>& paths);
