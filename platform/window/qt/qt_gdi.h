// What the layer's drawing handles hold: icons and bitmaps as Qt images, a device
// context as the painter of the paint event in progress. Layer-internal.
#pragma once
#include <QImage>
#include <QPixmap>

#include "platform/core/wintypes.h"

class QPainter;
class QWidget;

// An image comes with a double-size one where the resources have it, so that screens
// of scale 2 draw it sharp rather than blown up.
struct HICON__ {
    QPixmap pixmap;
    QPixmap pixmapDouble;  // twice the size, device pixel ratio 2; null when none
};

struct HBITMAP__ {
    QImage image;
    QImage imageDouble;  // twice the size; null when none
};

// The image to draw in a rectangle of the icon's own size on a device of this pixel ratio.
const QPixmap& IconPixmap(HICON hIcon, qreal dpr);

struct HDC__ {
    QPainter* pPainter = nullptr;
    QWidget* pWidget = nullptr;
};
