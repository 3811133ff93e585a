// String, icon and bitmap resources by number; images come as XPM data.
#include "platform/window/resources.h"

#include <map>
#include <memory>

#include "platform/window/qt/qt_gdi.h"

namespace {
// Maps resource numbers to strings and XPM images, which must be registered before they are
// loaded. Registering stores the image pointers, and decoding waits for the first load. Icons are
// then cached and shared, while each bitmap load builds a new object that the caller owns.
std::map<UINT, CString>& Strings() {
    static std::map<UINT, CString> m;
    return m;
}
// Holds pointers without copying the XPM data, so the arrays must stay valid as long as loads can
// happen.
struct XpmPair {
    const char* const* xpm;
    const char* const* xpmDouble;
};
std::map<UINT, XpmPair>& IconXpms() {
    static std::map<UINT, XpmPair> m;
    return m;
}
std::map<UINT, XpmPair>& BitmapXpms() {
    static std::map<UINT, XpmPair> m;
    return m;
}
// The double-size image, kept only when it is exactly twice the size of the other.
QImage DoubleImage(const char* const* xpmDouble, const QImage& image) {
    // For a 16x16 image, a 32x32 double is kept and a 32x30 one is dropped. The null result means
    // there is no double.
    if (!xpmDouble) return QImage();
    QImage big(xpmDouble);
    return big.size() == image.size() * 2 ? big : QImage();
}
// Loaded icons live for the process, as shared icons do.
std::map<UINT, std::unique_ptr<HICON__>>& LoadedIcons() {
    static std::map<UINT, std::unique_ptr<HICON__>> m;
    return m;
}
}  // namespace

// Null text is stored as an empty string, so LoadString still returns TRUE for that number.
// Registering a number again replaces its text.
void RegisterStringResource(UINT nID, const char* text) { Strings()[nID] = text ? text : ""; }
void RegisterIconResource(UINT nID, const char* const* xpm, const char* const* xpmDouble) {
    IconXpms()[nID] = XpmPair{xpm, xpmDouble};
}
void RegisterBitmapResource(UINT nID, const char* const* xpm, const char* const* xpmDouble) {
    BitmapXpms()[nID] = XpmPair{xpm, xpmDouble};
}

BOOL LoadString(UINT nID, CString& rString) {
    auto it = Strings().find(nID);
    if (it == Strings().end()) {
        rString.Empty();
        return FALSE;
    }
    rString = it->second;
    return TRUE;
}

HICON LoadIconResource(UINT nID) {
    // A cached icon wins over a later registration of the same number. Failed loads are not
    // cached, so they are tried again.
    auto loaded = LoadedIcons().find(nID);
    if (loaded != LoadedIcons().end()) return loaded->second.get();
    auto it = IconXpms().find(nID);
    if (it == IconXpms().end() || !it->second.xpm) return nullptr;
    auto icon = std::make_unique<HICON__>();
    const QImage image(it->second.xpm);
    icon->pixmap = QPixmap::fromImage(image);
    if (icon->pixmap.isNull()) return nullptr;
    icon->pixmapDouble = QPixmap::fromImage(DoubleImage(it->second.xpmDouble, image));
    // With ratio 2, a 32x32 pixmap covers 16x16 logical pixels, the same area as the plain one.
    icon->pixmapDouble.setDevicePixelRatio(2.0);
    // Taken before the move empties icon. The map owns the object by pointer, so the handle stays
    // valid as the map grows.
    HICON h = icon.get();
    LoadedIcons()[nID] = std::move(icon);
    return h;
}

HBITMAP LoadBitmapResource(UINT nID) {
    auto it = BitmapXpms().find(nID);
    if (it == BitmapXpms().end() || !it->second.xpm) return nullptr;
    QImage image(it->second.xpm);
    if (image.isNull()) return nullptr;
    auto* b = new HBITMAP__;
    b->image = image.convertToFormat(QImage::Format_ARGB32);
    const QImage big = DoubleImage(it->second.xpmDouble, image);
    if (!big.isNull()) b->imageDouble = big.convertToFormat(QImage::Format_ARGB32);
    return b;
}

// Null is accepted, as deleting a null pointer does nothing.
void DeleteBitmap(HBITMAP hBitmap) { delete hBitmap; }
