// HDROP: the paths of one drop, owned by the layer until DragFinish.
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/shellapi.h"
#include "platform/shelldrop.h"

// Keeps each drop as a heap-allocated path list behind an opaque handle and answers count, length
// and copy queries about it. HDropFromPaths enters the handle in a mutex-guarded set,
// DragQueryFile looks it up there before reading, and DragFinish takes it out before deleting it.
struct HDROP__ {
    std::vector<CString> paths;
};

namespace {

// Live handles, so a stale or doubled DragFinish is refused instead of freeing twice.
struct LiveDrops {
    std::mutex lock;
    std::unordered_set<HDROP> live;
};

LiveDrops& Drops() {
    static LiveDrops d;
    return d;
}

const HDROP__* Find(HDROP h) {
    LiveDrops& d = Drops();
    std::lock_guard<std::mutex> g(d.lock);
    return h && d.live.count(h) ? h : nullptr;
}

}  // namespace

HDROP HDropFromPaths(const std::vector<CString>& paths) {
    HDROP h = new HDROP__{paths};
    LiveDrops& d = Drops();
    std::lock_guard<std::mutex> g(d.lock);
    d.live.insert(h);
    return h;
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
    const HDROP__* p = Find(hDrop);
    if (!p) return 0;
    if (iFile == 0xFFFFFFFFu) return UINT(p->paths.size());
    if (iFile >= p->paths.size()) return 0;
    const CString& path = p->paths[iFile];
    const UINT nLength = UINT(path.GetLength());
    if (!lpszFile) return nLength;
    if (cch == 0) return 0;
    // One byte is kept for the NUL: a 10-byte path with cch 5 gives 4 copied bytes, the NUL at
    // index 4 and a result of 4.
    const UINT nCopy = nLength < cch - 1 ? nLength : cch - 1;
    std::memcpy(lpszFile, path.GetString(), nCopy);
    lpszFile[nCopy] = '\0';
    return nCopy;
}

void DragFinish(HDROP hDrop) {
    LiveDrops& d = Drops();
    {
        std::lock_guard<std::mutex> g(d.lock);
        // The erase under the lock decides who deletes: of two calls with the same handle, only
        // one gets a count of 1.
        if (!hDrop || !d.live.erase(hDrop)) return;
    }
    delete hDrop;
}
