// Drag-out of files: a data source holding a drop-files block (CF_HDROP) starts a real
// drag whose data is text/uri-list, and reports the effect the drop target chose.
//
// Notifications: DoDragDrop runs the platform's drag loop, which dispatches pending
// messages until the drop or the cancel.
#pragma once
#include <functional>
#include <map>
#include <vector>

#include "platform/core/cstring.h"
#include "platform/shell/globalmem.h"
#include "platform/core/wintypes.h"
#include "platform/window/dragout.h"  // DROPEFFECT and its values

class COleDataSource {
public:
    COleDataSource();
    ~COleDataSource();  // frees every block it was given
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Takes the block; a second block of the same format replaces (and frees) the first.
    void CacheGlobalData(UINT cfFormat, HGLOBAL hGlobal);

    // Drags the paths of the CF_HDROP block as file: URIs and returns DROPEFFECT_COPY,
    // _MOVE or _LINK as the drop target chose, or DROPEFFECT_NONE when it refused, the
    // user cancelled, or no drag was started: no CF_HDROP block, a block that is no valid
    // single-byte DROPFILES, a block listing no path, or no application to drag in.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);

private:
    std::map<UINT, HGLOBAL> m_blocks;
};

// The paths of a drop-files block, or false when it is no valid DROPFILES: null or shorter
// than the header, pFiles outside it, no double NUL inside it, or fWide set.
bool PathsFromDropFiles(HGLOBAL hGlobal, std::vector<CString>& paths);

// Test seam: while set, DoDragDrop does not start a drag; the hook plays the drop target,
// receiving the paths, the text/uri-list offered and the allowed effects, and returns the
// effect it takes (masked with the allowed ones).
using DragDropHook =
    std::function<DROPEFFECT(const std::vector<CString>& paths, const CString& uriList, DWORD allowed)>;
void SetDragDropHook(DragDropHook hook);
