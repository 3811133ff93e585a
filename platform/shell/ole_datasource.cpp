// COleDataSource: a CF_HDROP block in, a text/uri-list drag out, the target's choice back
// as a DROPEFFECT. A block that is not a well-formed single-byte DROPFILES starts nothing.
#include <cstring>

#include "platform/core/touchedfiles.h"
#include "platform/window/dragout.h"
#include "platform/window/fileuri.h"
#include "platform/window/winapp.h"  // AfxOleInit
#include "platform/shell/oledrag.h"

namespace {

DragDropHook& Hook() {
    static DragDropHook hook;
    return hook;
}

}  // namespace

bool PathsFromDropFiles(HGLOBAL hGlobal, std::vector<CString>& paths) {
    paths.clear();
    const std::size_t nSize = GlobalSize(hGlobal);
    if (nSize < sizeof(DROPFILES)) return false;
    const auto* pBytes = static_cast<const char*>(GlobalLock(hGlobal));
    if (!pBytes) return false;
    DROPFILES header;
    std::memcpy(&header, pBytes, sizeof header);

    bool bValid = !header.fWide && header.pFiles >= sizeof(DROPFILES) && header.pFiles < nSize;
    std::vector<CString> found;
    for (std::size_t pos = header.pFiles; bValid;) {
        const void* pNul = std::memchr(pBytes + pos, 0, nSize - pos);
        if (!pNul) {
            bValid = false;
            break;
        }
        const std::size_t nLength = std::size_t(static_cast<const char*>(pNul) - (pBytes + pos));
        if (nLength == 0) {
            // The empty string that ends the list; an empty list still has both NULs.
            if (pos == header.pFiles && (pos + 1 >= nSize || pBytes[pos + 1] != '\0')) bValid = false;
            break;
        }
        found.emplace_back(pBytes + pos, int(nLength));
        pos += nLength + 1;
        if (pos >= nSize) bValid = false;
    }
    GlobalUnlock(hGlobal);
    if (bValid) paths = std::move(found);
    return bValid;
}

void SetDragDropHook(DragDropHook hook) { Hook() = std::move(hook); }

COleDataSource::COleDataSource() = default;

COleDataSource::~COleDataSource() {
    for (auto& [cf, h] : m_blocks) GlobalFree(h);
}

void COleDataSource::CacheGlobalData(UINT cfFormat, HGLOBAL hGlobal) {
    auto it = m_blocks.find(cfFormat);
    if (it != m_blocks.end()) {
        if (it->second != hGlobal) GlobalFree(it->second);
        it->second = hGlobal;
        return;
    }
    m_blocks.emplace(cfFormat, hGlobal);
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects) {
    const DWORD allowed = dwEffects & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    const auto it = m_blocks.find(CF_HDROP);
    std::vector<CString> paths;
    if (!allowed || it == m_blocks.end() || !PathsFromDropFiles(it->second, paths) || paths.empty())
        return DROPEFFECT_NONE;
    const DROPEFFECT effect = Hook()         ? Hook()(paths, UriListFromPaths(paths), allowed) & allowed
                              : AfxOleInit() ? DragPathsOut(paths, allowed)
                                             : DROPEFFECT_NONE;
    // The drop target acts on the files itself, where it likes (a move takes them away,
    // a copy may replace a file of the same name in a searched folder): a search running
    // below this handler looks again at what it read, once.
    if (effect != DROPEFFECT_NONE) NoteFilesTouchedAnywhere();
    return effect;
}
