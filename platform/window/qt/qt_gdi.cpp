// Icons drawn sharp: the double-size image on a device of scale above 1.
#include "platform/window/qt/qt_gdi.h"

const QPixmap& IconPixmap(HICON hIcon, qreal dpr) {
    return dpr > 1.0 && !hIcon->pixmapDouble.isNull() ? hIcon->pixmapDouble : hIcon->pixmap;
}
