// The images of an image list (imagelist.h) as Qt pixmaps, kept behind its handle, for the
// list views that draw them; and the lists that borrow image lists, told when one goes.
// Raises no notifications.
#pragma once
#include <vector>

#include <QPixmap>

#include "platform/core/wintypes.h"

class CImageList;

struct CImageListData {
    int cx = 16;
    int cy = 16;
    UINT nFlags = 0;
    COLORREF crBk = CLR_NONE;
    std::vector<QPixmap> images;
    std::vector<QPixmap> imagesDouble;  // per image: twice the size, or null
};

// Image nImage of the image list behind hImageList (CImageList::GetSafeHandle) for a device
// of this pixel ratio, or null when there is none. Drawn in a rectangle of the list's image
// size.
const QPixmap* ImageListPixmap(HANDLE hImageList, int nImage, qreal dpr = 1.0);

// A list that borrows image lists is told, through pfnForget, of each one that goes.
void RegisterImageListUser(void* pUser, void (*pfnForget)(void* pUser, const CImageList* pList));
void UnregisterImageListUser(void* pUser);
// Tells every registered list that pList goes.
void ImageListGone(const CImageList* pList);
