// What the layer's drawing handles hold: icons and bitmaps as Qt images, a device
// context as the painter of the paint event in progress. Layer-internal.
#pragma once
#include <QImage>
#include <QPixmap>

#include "platform/window/imagelist.h"
#include "platform/core/wintypes.h"

class QPainter;
class QWidget;

struct HICON__ {
    QPixmap pixmap;
};

struct HBITMAP__ {
    QImage image;
};

struct HDC__ {
    QPainter* pPainter = nullptr;
    QWidget* pWidget = nullptr;
};

// Image nImage of an image list, or null when there is none.
const QPixmap* ImageListPixmap(const CImageList* pList, int nImage);
QSize ImageListImageSize(const CImageList* pList);

// Image lists tell the lists that borrow them when they go.
void RegisterImageListUser(void* pUser, void (*pfnForget)(void* pUser, const CImageList* pList));
void UnregisterImageListUser(void* pUser);
