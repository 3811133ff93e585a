// The result list's rows and marks. In: header and file rows appended by the search,
// clicks, and the rows a move or a delete took. Out: row states (a mark is SELECTED and
// DROPHILITED together) and the removal of taken rows; the drag out of the selected files.
#include "lists/resultlistctrl.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "lists/dropfiles.h"
#include "platform/core/storagetrust.h"
#include "platform/shell/oledrag.h"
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
    for (int r = GetNextItem(-1, LVNI_ALL); r != -1; r = GetNextItem(r, LVNI_ALL)) SetItemState(r, 0, LVIS_MARKED);
}

// A marking pass writes both bits of a row and has the row repainted at once.
static void SetMark(CResultListCtrl& list, int nRow, bool bMarked) {
    list.SetItemState(nRow, bMarked ? LVIS_MARKED : 0, LVIS_MARKED);
    list.Update(nRow);
}

void CResultListCtrl::AutoSelect() {
    // A row that may be the group's first file seen through a view would take the only
    // copy with it: it stays unmarked (the Delete would keep it anyway).
    CStorageTrust trust;
    bool bFirstNext = false;  // the next file row opens its group
    bool bHasFirst = false;   // file rows above the first header have no first
    CString firstPath;
    CFileSeen firstSeen;
    for (int r = GetNextItem(-1, LVNI_ALL); r != -1; r = GetNextItem(r, LVNI_ALL)) {
        if (GetItemData(r) == TAG_HEADER) {
            // A header directly after a header opens an emptied group's successor, whose
            // first file row stays unmarked like every other group's.
            SetMark(*this, r, false);
            bFirstNext = true;
            bHasFirst = false;
            continue;
        }
        const CString path = GetItemText(r, 0);
        if (bFirstNext) {
            SetMark(*this, r, false);
            bFirstNext = false;
            bHasFirst = true;
            firstPath = path;
            firstSeen = SeenOf(path);
            continue;
        }
        const bool bMayBeFirst = bHasFirst && trust.CouldBeOneFile(firstPath, firstSeen.id, path, SeenOf(path).id);
        SetMark(*this, r, !bMayBeFirst);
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
            for (r = GetNextItem(r, LVNI_ALL); r != -1 && GetItemData(r) != TAG_HEADER; r = GetNextItem(r, LVNI_ALL))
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
    // A delete after Auto Select can take hundreds of thousands of rows. Both sides are
    // ordered by a hash of the path, then by the path, and walked once side by side: most
    // comparisons stop at the hash, so each path (scattered over the heap) is read about
    // once, and paths that share a hash still cost no more than a sort.
    struct CKey {
        std::size_t nHash;
        const CString* pPath;
        int nRow;
    };
    const auto hashOf = [](const CString& s) {
        return std::hash<std::string_view>{}(std::string_view(s.GetString(), size_t(s.GetLength())));
    };
    const auto less = [](const CKey& a, const CKey& b) {
        return a.nHash != b.nHash ? a.nHash < b.nHash : *a.pPath < *b.pPath;
    };
    std::vector<CKey> taken;
    taken.reserve(takenPaths.size());
    for (const CString& path : takenPaths) taken.push_back({hashOf(path), &path, -1});
    std::sort(taken.begin(), taken.end(), less);

    std::vector<int> candidates;
    for (int r = GetNextItem(-1, LVNI_SELECTED); r != -1; r = GetNextItem(r, LVNI_SELECTED))
        if (GetItemData(r) == TAG_FILE) candidates.push_back(r);
    std::vector<CString> texts;
    texts.reserve(candidates.size());
    std::vector<CKey> rows;
    rows.reserve(candidates.size());
    for (int r : candidates) {
        texts.push_back(GetItemText(r, 0));
        rows.push_back({hashOf(texts.back()), &texts.back(), r});
    }
    std::sort(rows.begin(), rows.end(), less);

    std::vector<bool> isTaken(size_t(GetItemCount()), false);
    auto t = taken.begin();
    for (const CKey& row : rows) {
        while (t != taken.end() && less(*t, row)) ++t;
        if (t == taken.end()) break;
        if (!less(row, *t)) isTaken[size_t(row.nRow)] = true;
    }
    RemoveSelectedFileRows([&](int nRow) { return isTaken[size_t(nRow)]; });
}

void CResultListCtrl::RemoveTakenRows(const std::vector<int>& takenRows) {
    std::vector<bool> isTaken(size_t(GetItemCount()), false);
    for (int r : takenRows)
        if (r >= 0 && size_t(r) < isTaken.size() && GetItemData(r) == TAG_FILE) isTaken[size_t(r)] = true;
    RemoveSelectedFileRows([&](int nRow) { return isTaken[size_t(nRow)]; });
}

// A header row goes only with the last file row of its group: above a file row that
// stays it would take that row into the group before, where Auto Select marks every row
// but the first, the last copy of its content included.
void CResultListCtrl::RemoveSelectedFileRows(const std::function<bool(int nRow)>& isTaken) {
    // Ascending as they are found: a group's header is put in its place first and struck
    // out again when one of its file rows stays.
    std::vector<int> removed;
    size_t nHeaderSlot = 0;
    bool bInGroup = false;
    bool bFileStays = false;
    const auto closeGroup = [&] {
        if (bInGroup && bFileStays) removed[nHeaderSlot] = -1;
    };
    const int nCount = GetItemCount();
    for (int r = 0; r < nCount; ++r) {
        if (GetItemData(r) == TAG_HEADER) {
            closeGroup();
            nHeaderSlot = removed.size();
            removed.push_back(r);
            bInGroup = true;
            bFileStays = false;
        } else if ((GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) && isTaken(r)) {
            removed.push_back(r);
        } else {
            bFileStays = true;
        }
    }
    closeGroup();
    if (bInGroup && !bFileStays) m_bLastHeaderRemoved = true;
    removed.erase(std::remove(removed.begin(), removed.end(), -1), removed.end());
    // One pass over the rows, however many go.
    DeleteItems(removed);
}

void CResultListCtrl::AppendRow(LPCTSTR lpszText, int nImage, DWORD_PTR dwTag) {
    // The search is still adding to a group whose rows a removal took, header and all.
    if (dwTag != TAG_HEADER && m_bLastHeaderRemoved) AppendRow("", 0, TAG_HEADER);
    m_bLastHeaderRemoved = false;
    const int nCount = GetItemCount();
    const int nIndex = InsertItem(LVIF_TEXT | LVIF_IMAGE, nCount, lpszText, 0, 0, nImage, 0);
    SetItemData(nIndex, dwTag);
}

void CResultListCtrl::AppendFileRow(LPCTSTR lpszPath, const CFileSeen& seen) {
    AppendRow(lpszPath, 1, TAG_FILE);
    if (seen.Known()) m_seen[lpszPath] = seen;
}

void CResultListCtrl::DeleteAllRows() {
    DeleteAllItems();
    m_seen.clear();
}

CFileSeen CResultListCtrl::SeenOf(const CString& path) const {
    const auto it = m_seen.find(std::string(path.GetString(), static_cast<std::size_t>(path.GetLength())));
    return it == m_seen.end() ? CFileSeen{} : it->second;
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
        ShellExecute(pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr, "open", strPath, nullptr, nullptr, SW_SHOWNORMAL);
    }
    CListCtrl::OnLButtonDblClk(nFlags, point);
}

void FreeSelectedFileList(char* pList) { delete[] pList; }

char* CResultListCtrl::BuildSelectedFileList() {
    std::vector<CString> paths;
    size_t nBytes = 1;  // the final NUL byte
    for (int r = GetNextItem(-1, LVNI_SELECTED); r != -1; r = GetNextItem(r, LVNI_SELECTED)) {
        if (GetItemData(r) != TAG_FILE) continue;
        paths.push_back(GetItemText(r, 0));
        nBytes += size_t(paths.back().GetLength()) + 1;
    }
    // Sized to every path: a list cut short would leave confirmed files in place unsaid.
    char* pList = new char[std::max<size_t>(nBytes, 2)]();
    size_t w = 0;
    for (const CString& strPath : paths) {
        std::memcpy(pList + w, strPath.GetString(), size_t(strPath.GetLength()));
        w += size_t(strPath.GetLength()) + 1;
    }
    return pList;
}

void CResultListCtrl::OnBeginDrag(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    COleDataSource dataSource;
    char* pList = BuildSelectedFileList();
    HGLOBAL hBlock = MakeDropFilesBlock(pList);
    // What a move takes is what the list held; selected rows it left out stay.
    const std::vector<CString> listedPaths = SplitPathList(pList);
    FreeSelectedFileList(pList);
    // Without its block the data source would offer nothing: no drag then.
    if (hBlock) {
        dataSource.CacheGlobalData(CF_HDROP, hBlock);
        const DROPEFFECT dropEffect = dataSource.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
        if (dropEffect == DROPEFFECT_MOVE) RemoveSelectedTaken(listedPaths);
    }
    *pResult = 0;
}
