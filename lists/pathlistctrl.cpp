// The search-paths list. In: dropped items from the file manager (WM_DROPFILES), and
// the folders the program was started with. Out: one row per item, appended at the end
// in the order the shell lists them.
// Dropped: nothing is checked; row drags, right clicks and label edits have no effect.
#include "lists/pathlistctrl.h"

#include "platform/shell/shellapi.h"

BEGIN_MESSAGE_MAP(CPathListCtrl, CListCtrl)
    MapMessage<WM_DROPFILES>(&CPathListCtrl::OnDropFiles), MapNotifyReflect(LVN_BEGINDRAG, &CPathListCtrl::OnBeginDrag),
END_MESSAGE_MAP()

void CPathListCtrl::NoOpNotify(NMHDR* /*pNMHDR*/, LRESULT* pResult) { *pResult = 0; }

void CPathListCtrl::AppendPath(LPCTSTR pszPath) {
    InsertItem(LVIF_TEXT | LVIF_IMAGE, GetItemCount(), pszPath, 0, 0, 0, 0);
}

void CPathListCtrl::OnDropFiles(HDROP hDropInfo) {
    // MAX_PATH is this platform's path limit: a path cut shorter would name another folder.
    char szPath[MAX_PATH];
    const UINT nCount = DragQueryFile(hDropInfo, 0xFFFFFFFF, szPath, MAX_PATH);
    for (UINT i = 0; i < nCount; ++i) {
        DragQueryFile(hDropInfo, i, szPath, MAX_PATH);
        AppendPath(szPath);
    }
    // The base class's handling of the drop is not run: the handle is finished here.
    DragFinish(hDropInfo);
}

void CPathListCtrl::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult) { NoOpNotify(pNMHDR, pResult); }
