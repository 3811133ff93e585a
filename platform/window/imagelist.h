// Image lists and bitmaps. Images are kept as the image list's own copies.
// Raises no messages; a list that borrows an image list lets go of it when it is destroyed.
#pragma once
#include "platform/core/wintypes.h"

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;

class CBitmap {
public:
    CBitmap();
    ~CBitmap();
    BOOL LoadBitmap(UINT nIDResource);
    BOOL DeleteObject();
    HBITMAP GetSafeHandle() const { return m_hBitmap; }
    operator HBITMAP() const { return m_hBitmap; }

private:
    HBITMAP m_hBitmap = nullptr;
};

class CImageList {
public:
    CImageList();
    ~CImageList();
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    COLORREF SetBkColor(COLORREF cr);
    COLORREF GetBkColor() const;
    // Pixels of crMask become transparent. Returns the new image's index, or -1.
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int GetImageCount() const;
    BOOL DeleteImageList();
    HANDLE GetSafeHandle() const { return m_hImageList; }

private:
    HANDLE m_hImageList = nullptr;  // owned by the layer; freed by DeleteImageList
};
