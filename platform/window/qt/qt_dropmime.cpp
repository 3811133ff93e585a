// Drop glue helpers: text/uri-list bytes straight from the mime data. QMimeData::urls()
// is not used: QUrl decodes paths as UTF-8 text and would lose bytes that are not.
#include "platform/window/qt/qt_dropmime.h"

#include <QMimeData>

#include "platform/window/dropfiles.h"
#include "platform/window/fileuri.h"

namespace {

constexpr const char* kUriListMime = "text/uri-list";

std::vector<CString> LocalFiles(const QMimeData* pData) {
    if (!pData || !pData->hasFormat(kUriListMime)) return {};
    const QByteArray list = pData->data(kUriListMime);
    return LocalPathsFromUriList(list.constData(), std::size_t(list.size()));
}

}  // namespace

bool MimeDataHasLocalFiles(const QMimeData* pData) { return !LocalFiles(pData).empty(); }

HDROP HDropFromMimeData(const QMimeData* pData) {
    const std::vector<CString> paths = LocalFiles(pData);
    return paths.empty() ? nullptr : HDropFromPaths(paths);
}
