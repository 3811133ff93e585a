// COleDataSource: a CF_HDROP block in, a text/uri-list drag out, the target's choice back
// as a DROPEFFECT. A block that is not a well-formed single-byte DROPFILES starts nothing.
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QWidget>
#include <cstring>

#include "platform/window/fileuri.h"
#include "platform/shell/oledrag.h"
#include "platform/window/winapp.h"  // AfxOleInit
#include "platform/window/qt/qtconv.h"

namespace {

DragDropHook& Hook() {
    static DragDropHook hook;
    return hook;
}

// The drag itself: Qt's drag loop over the uri-list, its result mapped back.
class COleDragGlue {
public:
    static DROPEFFECT Run(const CString& uriList, DWORD allowed) {
        auto* pData = new QMimeData;  // the drag takes it
        pData->setData(QStringLiteral("text/uri-list"), qtconv::toBytes(uriList));

        // A drag needs a source object; the window under the mouse is the natural one.
        QObject* pSource = QApplication::widgetAt(QCursor::pos());
        if (!pSource) pSource = QApplication::activeWindow();
        if (!pSource) pSource = qApp;
        QDrag drag(pSource);
        drag.setMimeData(pData);

        Qt::DropActions actions;
        if (allowed & DROPEFFECT_COPY) actions |= Qt::CopyAction;
        if (allowed & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
        if (allowed & DROPEFFECT_LINK) actions |= Qt::LinkAction;
        // Without modifiers the safe choice is a copy; the target or the user's keys decide.
        const Qt::DropAction proposed = (allowed & DROPEFFECT_COPY)   ? Qt::CopyAction
                                        : (allowed & DROPEFFECT_MOVE) ? Qt::MoveAction
                                                                      : Qt::LinkAction;
        switch (drag.exec(actions, proposed)) {
        case Qt::CopyAction: return DROPEFFECT_COPY;
        case Qt::MoveAction:
        case Qt::TargetMoveAction: return DROPEFFECT_MOVE;
        case Qt::LinkAction: return DROPEFFECT_LINK;
        default: return DROPEFFECT_NONE;
        }
    }
};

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
    const CString uriList = UriListFromPaths(paths);
    if (Hook()) return Hook()(paths, uriList, allowed) & allowed;
    if (!AfxOleInit()) return DROPEFFECT_NONE;
    return COleDragGlue::Run(uriList, allowed);
}
