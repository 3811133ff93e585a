// The search-paths list: folders dropped from the file manager become rows, in drop order.
// Rows cannot be dragged out; label edits always revert. Notifications raised: none
// (dropped rows are inserted without a state).
#pragma once
#include "platform/window/listctrl.h"

class CPathListCtrl : public CListCtrl {
public:
    CPathListCtrl() = default;

    // Appends one row for a path, as a drop does for each dropped item.
    void AppendPath(LPCTSTR pszPath);

    // One handler for the reflected LVN_BEGINDRAG here and the parent's NM_RCLICK:
    // stores 0 as the result and does nothing else.
    static void NoOpNotify(NMHDR* pNMHDR, LRESULT* pResult);

protected:
    void OnDropFiles(HDROP hDropInfo);
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()
};
