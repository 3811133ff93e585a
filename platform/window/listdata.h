// The items of a list-view window, kept by its widget (not by the CListCtrl object) so
// that subclassing hands them over. Plain data; CListCtrl changes it and raises the
// notifications, the widget (qt/qt_listview.h) reads it to draw.
#pragma once
#include <vector>

#include "platform/core/cstring.h"
#include "platform/core/wintypes.h"

class CImageList;

struct CListItem {
    CString text;
    int nImage = 0;
    LPARAM lParam = 0;
    UINT nState = 0;
};

struct CListData {
    std::vector<CListItem> items;
    int nAnchor = -1;       // range anchor of Shift selection
    int nColumnWidth = -1;  // -1: no column yet
    bool bHasColumn = false;
    CImageList* pSmallImages = nullptr;
    CImageList* pNormalImages = nullptr;

    // Mouse tracking of the press in progress.
    bool bTracking = false;  // a left press the default handling took
    int nPressItem = -1;
    POINT ptPress{};
    bool bSelectOnRelease = false;  // press on a selected row: select it alone on release
    bool bToggleOnRelease = false;  // Ctrl press on a selected row: toggle on release
    bool bEditOnRelease = false;    // press on the focused row's label: edit on release
};
