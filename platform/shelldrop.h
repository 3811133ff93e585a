// Files dropped in, on the Qt side: the window layer's drop glue asks whether a drag
// carries local files and turns the drop into the HDROP of WM_DROPFILES.
// Only text/uri-list is read, and only its local file: URIs, each decoded to the exact
// bytes of its path. Raises no notifications.
#pragma once
#include <vector>

#include "platform/cstring.h"
#include "platform/wintypes.h"

class QMimeData;

// True when the data names at least one local file.
bool MimeDataHasLocalFiles(const QMimeData* pData);
// The local files of the data, in order; null when there are none. Freed by DragFinish.
HDROP HDropFromMimeData(const QMimeData* pData);
// A drop of exactly these paths, an empty list included.
HDROP HDropFromPaths(const std::vector<CString>& paths);
