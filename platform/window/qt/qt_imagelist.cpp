// Image-list pixmaps by index and scale, and the lists that borrow image lists.
#include "platform/window/qt/qt_imagelist.h"

#include <map>

namespace {
std::map<void*, void (*)(void*, const CImageList*)>& Users() {
    static std::map<void*, void (*)(void*, const CImageList*)> users;
    return users;
}
}  // namespace

const QPixmap* ImageListPixmap(HANDLE hImageList, int nImage, qreal dpr) {
    const auto* d = static_cast<const CImageListData*>(hImageList);
    if (!d || nImage < 0 || nImage >= int(d->images.size())) return nullptr;
    const QPixmap& big = d->imagesDouble[size_t(nImage)];
    return dpr > 1.0 && !big.isNull() ? &big : &d->images[size_t(nImage)];
}

void RegisterImageListUser(void* pUser, void (*pfnForget)(void* pUser, const CImageList* pList)) {
    Users()[pUser] = pfnForget;
}

void UnregisterImageListUser(void* pUser) { Users().erase(pUser); }

void ImageListGone(const CImageList* pList) {
    // A copy: a list told may let go of its registration.
    const auto users = Users();
    for (const auto& [pUser, pfnForget] : users) pfnForget(pUser, pList);
}
