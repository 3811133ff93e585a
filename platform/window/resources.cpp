// String, icon and bitmap resources by number; images come as XPM data.
#include "platform/window/resources.h"

#include <map>
#include <memory>

#include "platform/window/qt/qt_gdi.h"

namespace {
std::map<UINT, CString>& Strings() {
    static std::map<UINT, CString> m;
    return m;
}
std::map<UINT, const char* const*>& IconXpms() {
    static std::map<UINT, const char* const*> m;
    return m;
}
std::map<UINT, const char* const*>& BitmapXpms() {
    static std::map<UINT, const char* const*> m;
    return m;
}
// Loaded icons live for the process, as shared icons do.
std::map<UINT, std::unique_ptr<HICON__>>& LoadedIcons() {
    static std::map<UINT, std::unique_ptr<HICON__>> m;
    return m;
}
}  // namespace

void RegisterStringResource(UINT nID, const char* text) { Strings()[nID] = text ? text : ""; }
void RegisterIconResource(UINT nID, const char* const* xpm) { IconXpms()[nID] = xpm; }
void RegisterBitmapResource(UINT nID, const char* const* xpm) { BitmapXpms()[nID] = xpm; }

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
    auto loaded = LoadedIcons().find(nID);
    if (loaded != LoadedIcons().end()) return loaded->second.get();
    auto it = IconXpms().find(nID);
    if (it == IconXpms().end() || !it->second) return nullptr;
    auto icon = std::make_unique<HICON__>();
    icon->pixmap = QPixmap::fromImage(QImage(it->second));
    if (icon->pixmap.isNull()) return nullptr;
    HICON h = icon.get();
    LoadedIcons()[nID] = std::move(icon);
    return h;
}

HBITMAP LoadBitmapResource(UINT nID) {
    auto it = BitmapXpms().find(nID);
    if (it == BitmapXpms().end() || !it->second) return nullptr;
    QImage image(it->second);
    if (image.isNull()) return nullptr;
    auto* b = new HBITMAP__;
    b->image = image.convertToFormat(QImage::Format_ARGB32);
    return b;
}

void DeleteBitmap(HBITMAP hBitmap) { delete hBitmap; }
