// HDROP: the paths of one drop, owned by the layer until DragFinish.
#include <cstring>

#include "platform/window/dropfiles.h"
#include "platform/core/live_handles.h"

// Stores the paths of a drop behind a handle that stays valid until DragFinish. HDropFromPaths
// registers the handle with the live-handle registry, which DragQueryFile consults before it
// touches the paths.
struct HDROP__ {
    std::vector<CString> paths;
};

namespace {

CLiveHandles<HDROP>& Drops() {
    static CLiveHandles<HDROP> drops;
    return drops;
}

}  // namespace

std::vector<CString> SplitPathList(LPCSTR pList) {
    std::vector<CString> paths;
    // Each step skips a path and its NUL; the empty string after the last path ends the loop, so
    // "a\0b\0\0" gives two paths.
    for (LPCSTR p = pList; *p; p += std::strlen(p) + 1) paths.emplace_back(p);
    return paths;
}

HDROP HDropFromPaths(const std::vector<CString>& paths) {
    HDROP h = new HDROP__{paths};
    Drops().Add(h);
    return h;
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
    if (!Drops().Contains(hDrop)) return 0;
    const HDROP__* p = hDrop;
    if (iFile == 0xFFFFFFFFu) return UINT(p->paths.size());
    if (iFile >= p->paths.size()) return 0;
    const CString& path = p->paths[iFile];
    const UINT nLength = UINT(path.GetLength());
    if (!lpszFile) return nLength;
    if (cch == 0) return 0;
    const UINT nCopy = nLength < cch - 1 ? nLength : cch - 1;
    std::memcpy(lpszFile, path.GetString(), nCopy);
    lpszFile[nCopy] = '\0';
    return nCopy;
}

void DragFinish(HDROP hDrop) {
    // Deletes only when the registry still held the handle, so a second call does nothing.
    if (Drops().Remove(hDrop)) delete hDrop;
}
