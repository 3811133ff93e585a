// The result list's rows and marks. In: header and file rows appended by the search,
// clicks, and the rows a move or a delete took. Out: row states (a mark is SELECTED and
// DROPHILITED together) and the removal of taken rows. The drag-out is in transfer.cpp.
#include "lists/resultlistctrl.h"

#include <algorithm>

#include "platform/shell/shellapi.h"
#include "platform/window/winapp.h"

BEGIN_MESSAGE_MAP(CResultListCtrl, CListCtrl)
    MapNotifyReflect(LVN_BEGINDRAG, &CResultListCtrl::OnBeginDrag),
    MapNotifyReflect(LVN_ITEMCHANGED, &CResultListCtrl::OnItemChanged),
    MapMessage<WM_LBUTTONDOWN>(&CResultListCtrl::OnLButtonDown),
    MapMessage<WM_LBUTTONDBLCLK>(&CResultListCtrl::OnLButtonDblClk),
END_MESSAGE_MAP()

CResultListCtrl::~CResultListCtrl() = default;

void CResultListCtrl::ClearMarks() {
    for (int r = GetNextItem(-1, LVNI_ALL); r != -1; r = GetNextItem(r, LVNI_ALL))
        SetItemState(r, 0, LVIS_MARKED);
}

// A marking pass writes both bits of a row and has the row repainted at once.
static void SetMark(CResultListCtrl& list, int nRow, bool bMarked) {
    list.SetItemState(nRow, bMarked ? LVIS_MARKED : 0, LVIS_MARKED);
    list.Update(nRow);
}

void CResultListCtrl::AutoSelect() {
    int r = GetNextItem(-1, LVNI_ALL);
    while (r != -1) {
        if (GetItemData(r) != TAG_HEADER) {
            SetMark(*this, r, true);
        } else {
            SetMark(*this, r, false);
            const int nNext = GetNextItem(r, LVNI_ALL);
            if (nNext == -1) break;
            if (GetItemData(nNext) == TAG_HEADER) {
                // An emptied group: the next header opens its own group, whose first
                // file row must stay unmarked like every other group's.
                r = nNext;
                continue;
            }
            r = nNext;
            SetMark(*this, r, false);
        }
        r = GetNextItem(r, LVNI_ALL);
    }
    RedrawItems(0, GetItemCount());
    UpdateWindow();
}

void CResultListCtrl::SelectGroup(int nRow) {
    ClearMarks();
    if (GetItemData(nRow) == TAG_HEADER) {
        SetMark(*this, nRow, false);
        int r = GetNextItem(nRow, LVNI_ALL);
        // Only a file row is the group's first; a header here means the group is empty.
        if (r != -1 && GetItemData(r) != TAG_HEADER) {
            SetMark(*this, r, false);
            for (r = GetNextItem(r, LVNI_ALL); r != -1 && GetItemData(r) != TAG_HEADER;
                 r = GetNextItem(r, LVNI_ALL))
                SetMark(*this, r, true);
        }
    }
    RedrawItems(0, GetItemCount());
    UpdateWindow();
}

void CResultListCtrl::RemoveMarked() {
    RemoveSelectedFileRows([](int) { return true; });
}

void CResultListCtrl::RemoveSelectedTaken(const std::vector<CString>& takenPaths) {
    // Sorted, since a delete after Auto Select can take thousands of rows.
    std::vector<CString> taken(takenPaths);
    std::sort(taken.begin(), taken.end());
    RemoveSelectedFileRows([&](int nRow) {
        return GetItemData(nRow) == TAG_FILE && std::binary_search(taken.begin(), taken.end(), GetItemText(nRow, 0));
    });
}

// A header row goes only with the last file row of its group: above a file row that
// stays it would take that row into the group before, where Auto Select marks every row
// but the first, the last copy of its content included.
void CResultListCtrl::RemoveSelectedFileRows(const std::function<bool(int nRow)>& isTaken) {
    std::vector<int> removed;
    int nHeader = -1;
    bool bFileStays = false;
    const auto closeGroup = [&] {
        if (nHeader != -1 && !bFileStays) removed.push_back(nHeader);
    };
    for (int r = GetNextItem(-1, LVNI_ALL); r != -1; r = GetNextItem(r, LVNI_ALL)) {
        if (GetItemData(r) == TAG_HEADER) {
            closeGroup();
            nHeader = r;
            bFileStays = false;
        } else if ((GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) && isTaken(r)) {
            removed.push_back(r);
        } else {
            bFileStays = true;
        }
    }
    closeGroup();
    if (nHeader != -1 && !bFileStays) m_bLastHeaderRemoved = true;
    // From the last row up, so the rows still to go keep their numbers.
    std::sort(removed.begin(), removed.end());
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) DeleteItem(*it);
}

void CResultListCtrl::AppendRow(LPCTSTR lpszText, int nImage, DWORD_PTR dwTag) {
    // The search is still adding to a group whose rows a removal took, header and all.
    if (dwTag != TAG_HEADER && m_bLastHeaderRemoved) AppendRow("", 0, TAG_HEADER);
    m_bLastHeaderRemoved = false;
    const int nCount = GetItemCount();
    const int nIndex = InsertItem(LVIF_TEXT | LVIF_IMAGE, nCount, lpszText, 0, 0, nImage, 0);
    SetItemData(nIndex, dwTag);
}

void CResultListCtrl::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    const NMLISTVIEW* pNMLV = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // A row the list view deselected by itself loses its highlight too, so it no longer
    // looks marked; clearing the bit raises one more notification, which finds it clear.
    if (!(pNMLV->uNewState & LVIS_SELECTED) && pNMLV->iItem >= 0) {
        if (GetItemState(pNMLV->iItem, LVIS_DROPHILITED) & LVIS_DROPHILITED) {
            SetItemState(pNMLV->iItem, 0, LVIS_DROPHILITED);
            Update(pNMLV->iItem);
        }
    }
    *pResult = 0;
}

void CResultListCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
    const int nRow = HitTest(point);
    if (nRow != -1 && GetItemData(nRow) == TAG_HEADER) {
        // The list view sees nothing of this press: a header row is never selected
        // and never starts a drag.
        SelectGroup(nRow);
        return;
    }
    CListCtrl::OnLButtonDown(nFlags, point);
}

void CResultListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
    const int nRow = HitTest(point);
    if (nRow != -1 && GetItemData(nRow) != TAG_HEADER) {
        CWnd* pMainWnd = AfxGetMainWnd();
        const CString strPath = GetItemText(nRow, 0);
        // The result is not examined: the shell reports what it cannot open.
        ShellExecute(pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr, "open", strPath, nullptr, nullptr,
                     SW_SHOWNORMAL);
    }
    CListCtrl::OnLButtonDblClk(nFlags, point);
}

void FreeSelectedFileList(char* pList) {
    delete[] pList;
}
