// Image lists keep their own copies of the images; the mask colour becomes transparent.
#include "platform/window/imagelist.h"

#include <vector>

#include "platform/window/qt/qt_gdi.h"
#include "platform/window/qt/qt_imagelist.h"
#include "platform/window/qt/qtconv.h"
#include "platform/window/resources.h"

namespace {

// The mask colour becomes transparent.
void ApplyMask(QImage& image, COLORREF crMask) {
    // Pixels are read and written in place as 32-bit values, so the image must hold 32 bits a
    // pixel.
    const QRgb mask = qtconv::toQColor(crMask).rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to full on both sides, so only the colour counts: 0x80FF00FF matches
            // a mask of 0xFFFF00FF.
            if ((line[x] | 0xFF000000u) == (mask | 0xFF000000u)) line[x] = qRgba(0, 0, 0, 0);
        }
    }
}

// Null for a null list and for one without a successful Create, so callers test one pointer for
// both.
CImageListData* Data(const CImageList* p) { return p ? static_cast<CImageListData*>(p->GetSafeHandle()) : nullptr; }
}  // namespace

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() { DeleteObject(); }

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    // The old bitmap goes first, so a failed load leaves the object empty.
    DeleteObject();
    m_hBitmap = LoadBitmapResource(nIDResource);
    return m_hBitmap != nullptr;
}

BOOL CBitmap::DeleteObject() {
    if (!m_hBitmap) return FALSE;
    DeleteBitmap(m_hBitmap);
    m_hBitmap = nullptr;
    return TRUE;
}

CImageList::CImageList() = default;

CImageList::~CImageList() {
    // Lists that still borrow this image list let go of it first.
    ImageListGone(this);
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int) {
    // Any earlier list is dropped before the size is checked; a refused size therefore leaves no
    // list at all.
    DeleteImageList();
    if (cx <= 0 || cy <= 0) return FALSE;
    auto* d = new CImageListData;
    d->cx = cx;
    d->cy = cy;
    d->nFlags = nFlags;
    // A negative count would turn into a huge size_t, so it reserves nothing.
    d->images.reserve(size_t(nInitial > 0 ? nInitial : 0));
    m_hImageList = d;
    return TRUE;
}

COLORREF CImageList::SetBkColor(COLORREF cr) {
    CImageListData* d = Data(this);
    if (!d) return CLR_NONE;
    const COLORREF old = d->crBk;
    d->crBk = cr;
    return old;
}

COLORREF CImageList::GetBkColor() const {
    CImageListData* d = Data(this);
    return d ? d->crBk : CLR_NONE;
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
    CImageListData* d = Data(this);
    if (!d || !pbmImage || !pbmImage->GetSafeHandle()) return -1;
    QImage image = pbmImage->GetSafeHandle()->image.convertToFormat(QImage::Format_ARGB32);
    QImage big = pbmImage->GetSafeHandle()->imageDouble;
    if ((d->nFlags & ILC_MASK) && crMask != CLR_NONE) {
        ApplyMask(image, crMask);
        if (!big.isNull()) ApplyMask(big, crMask);
    }
    // A strip wider than one image adds several images.
    const int n = std::max(1, image.width() / d->cx);
    const int first = int(d->images.size());
    for (int i = 0; i < n; ++i) {
        QImage part = image.copy(i * d->cx, 0, d->cx, d->cy);
        d->images.push_back(QPixmap::fromImage(part));
        QPixmap partBig;
        if (!big.isNull()) {
            // The double-size strip is cut at twice the coordinates: for i = 1 and cx 16 the tile
            // starts at x = 32.
            partBig = QPixmap::fromImage(big.copy(2 * i * d->cx, 0, 2 * d->cx, 2 * d->cy));
            partBig.setDevicePixelRatio(2.0);
        }
        // A null pixmap is stored when there is no double-size image, so both vectors keep the
        // same indexes.
        d->imagesDouble.push_back(partBig);
    }
    return first;
}

int CImageList::GetImageCount() const {
    CImageListData* d = Data(this);
    return d ? int(d->images.size()) : 0;
}

BOOL CImageList::DeleteImageList() {
    CImageListData* d = Data(this);
    if (!d) return FALSE;
    delete d;
    // Clearing the handle lets the destructor call this again after an explicit delete.
    m_hImageList = nullptr;
    return TRUE;
}
