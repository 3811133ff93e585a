// Files dropped in, on the Qt side: the window layer's drop glue asks whether a drag
// carries local files and turns the drop into the HDROP of WM_DROPFILES.
// Only text/uri-list is read, and only its local file: URIs, each decoded to the exact
// bytes of its path. Raises no notifications.
#pragma once
#include <vector>

#include "platform/core/cstring.h"
#include "platform/core/wintypes.h"

class QMimeData;

// True when the data names at least one local file.
bool MimeDataHasLocalFiles(const QMimeData* pData);
// The local files of the data, in order; null when there are none. Freed by DragFinish
// (dropfiles.h).
HDROP HDropFromMimeData(const QMimeData* pData);
