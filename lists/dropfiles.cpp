// The CF_HDROP block of a drag out: the DROPFILES header, then the paths of a
// double-NUL-terminated list as they are.
#include "lists/dropfiles.h"

#include <cstring>

namespace {

// Offset of the first NUL byte that another NUL byte follows: the paths' length.
size_t PathBytes(const char* pList) {
    size_t n = 0;
    while (pList[n] != '\0' || pList[n + 1] != '\0') ++n;
    return n;
}

}  // namespace

HGLOBAL MakeDropFilesBlock(const char* pList) {
    const size_t n = PathBytes(pList);
    // The header, the paths and their two closing NUL bytes.
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, sizeof(DROPFILES) + n + 2);
    if (!hBlock) return nullptr;
    DROPFILES* pDropFiles = static_cast<DROPFILES*>(GlobalLock(hBlock));
    if (!pDropFiles) {
        GlobalFree(hBlock);
        return nullptr;
    }
    pDropFiles->pFiles = sizeof(DROPFILES);
    pDropFiles->fWide = FALSE;
    char* pPaths = reinterpret_cast<char*>(pDropFiles) + sizeof(DROPFILES);
    std::memcpy(pPaths, pList, n);
    pPaths[n] = '\0';
    pPaths[n + 1] = '\0';
    GlobalUnlock(hBlock);
    return hBlock;
}
